// The remembered-account drop-down of the login screen: newest first, picking, deleting (a stale tag
// included), the arrow following the list, one delete button per row after scrolling, and a quick double
// click on a row, which picks once and presses nothing the list uncovered.
#include "LoginScreenTest.h"

#include "support/PointerClick.h"

#include "Common/RememberedAccounts.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGUserDefaultConfig.h"

#include "Business/Register/TZMGRegisterService.h"

#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "http/HttpClient.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using host::ui::Window;

class AccountListTest : public LoginScreenTest
{
protected:
    void remember(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            vesk::RememberedAccounts::remember(name);
    }

    // The texts of the rows that show, top first.
    std::vector<std::string> rows()
    {
        Window::main().layoutIfNeeded();
        std::vector<std::string> out;
        for (const auto &entry : screen->tableview->visibleCells())
            out.push_back(entry.second->textLabel().text());
        return out;
    }

    bool arrowPointsUp() const
    {
        const auto shown = screen->chooseCountBtn->image(host::ui::Button::State::Normal);
        const auto up = vesk::imageNamedFromTZMGBundle("callcenter_upArrow.png");
        return shown && up && shown->pixels().pixels == up->pixels().pixels;
    }

    std::shared_ptr<host::ui::Button> deleteButtonOfRow(int row)
    {
        Window::main().layoutIfNeeded();
        auto cell = screen->tableview->cellForRowAtIndexPath(host::ui::IndexPath{0, row});
        return cell ? std::dynamic_pointer_cast<host::ui::Button>(cell->contentView()->viewWithTag(row + 4000)) : nullptr;
    }

    void tapArrow() { ASSERT_TRUE(Window::main().tap(*screen->chooseCountBtn)); }
};

TEST_F(AccountListTest, NewestFirstAndDeletingPrunesTheStore)
{
    remember({"A", "B", "C"});
    open();
    EXPECT_TRUE(screen->tableview->isHidden());
    EXPECT_FALSE(arrowPointsUp());
    tapArrow();
    EXPECT_FALSE(screen->tableview->isHidden());
    EXPECT_TRUE(arrowPointsUp());
    EXPECT_EQ(rows(), (std::vector<std::string>{"C", "B", "A"}));

    auto top = deleteButtonOfRow(0);
    ASSERT_TRUE(top);
    ASSERT_TRUE(Window::main().tap(*top));
    EXPECT_EQ(vesk::RememberedAccounts::stored(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(screen->tableview->isHidden());

    // A tag left from the longer list names no entry now.
    auto stale = host::ui::Button::create("x");
    stale->setTag(4002);
    screen->deleteUserAcount(*stale);
    EXPECT_EQ(vesk::RememberedAccounts::stored(), (std::vector<std::string>{"A", "B"}));

    for (int i = 0; i < 2; ++i) {
        auto button = deleteButtonOfRow(0);
        ASSERT_TRUE(button);
        ASSERT_TRUE(Window::main().tap(*button));
    }
    const Json::Value stored = TZMGUserDefaultConfig::getValueForKey(vesk::RememberedAccounts::kDefaultsKey);
    EXPECT_TRUE(stored.isArray() && stored.empty());
    EXPECT_TRUE(screen->tableview->isHidden());
    EXPECT_FALSE(arrowPointsUp());
    screen->deleteUserAcount(*stale); // nothing stored: nothing happens
    EXPECT_TRUE(TZMGUserDefaultConfig::getValueForKey(vesk::RememberedAccounts::kDefaultsKey).empty());
}

TEST_F(AccountListTest, PickingFillsTheAccountAndTheArrowFollowsTheList)
{
    remember({"A", "B", "C"});
    open();
    screen->txtLogin->setText("typed");
    screen->txtPassword->setText("secret1");
    tapArrow();
    Window::main().layoutIfNeeded();
    auto middle = screen->tableview->cellForRowAtIndexPath(host::ui::IndexPath{0, 1});
    ASSERT_TRUE(middle);
    ASSERT_TRUE(Window::main().tapAt(middle->convertToWindow(host::ui::Point{60, 24})));
    EXPECT_EQ(screen->txtLogin->text(), "B");
    EXPECT_EQ(screen->txtPassword->text(), "secret1");
    EXPECT_TRUE(screen->tableview->isHidden());
    EXPECT_FALSE(arrowPointsUp());
    tapArrow();
    EXPECT_FALSE(screen->tableview->isHidden());

    // Editing the account field closes it; so does a touch on the screen itself.
    ASSERT_TRUE(screen->txtLogin->becomeFirstResponder());
    EXPECT_TRUE(screen->tableview->isHidden());
    EXPECT_FALSE(arrowPointsUp());
    EXPECT_EQ(screen->view()->subviews().back(), screen->tableview);
    tapArrow();
    // Above the keyboard, which takes the touches over the lower part of the window.
    ASSERT_TRUE(Window::main().tapAt(host::ui::Point{5, 340}));
    EXPECT_TRUE(screen->tableview->isHidden());
    EXPECT_FALSE(arrowPointsUp());
    tapArrow();
    EXPECT_TRUE(arrowPointsUp());
}

TEST_F(AccountListTest, EveryRowHasOneDeleteButtonAfterScrolling)
{
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("acct" + std::to_string(i));
    remember(ten);
    open();
    tapArrow();
    EXPECT_EQ(screen->tableview->numberOfRowsInSection(0), 10);
    std::set<int> seen;
    for (float offset : {0.0f, 144.0f, 288.0f, 96.0f, 0.0f, 288.0f}) {
        screen->tableview->setContentOffset(host::ui::Point{0, offset});
        Window::main().layoutIfNeeded();
        for (const auto &entry : screen->tableview->visibleCells()) {
            std::vector<int> tags;
            for (const auto &part : entry.second->contentView()->subviews()) {
                if (part->isKindOfClass("Button"))
                    tags.push_back(part->tag());
            }
            EXPECT_EQ(tags, std::vector<int>{entry.first.row + 4000}) << "row " << entry.first.row;
            EXPECT_EQ(entry.second->textLabel().text(), ten[9 - entry.first.row]);
            seen.insert(entry.first.row);
        }
    }
    EXPECT_EQ(seen.size(), 10u);
}

// Picking a row hides the list, which lies over the 密码 field, 登录 and 一秒注册 (quick entry). Clicks at a
// row's centre, each press held 0.08 s, the window laid out and the due timers fired every 10 ms as frames
// would: the double click's later press lands on what the hidden list uncovered and takes nothing; a click
// 0.6 s after presses it.
TEST_F(AccountListTest, AQuickDoubleClickOnARowPicksOnceAndPressesNothingTheListUncovered)
{
    enum class Under { Password, Login, QuickEntry };
    struct Case
    {
        const char *what;
        int row;
        Under under;
        std::vector<double> gaps; // from each release to the next press
        // What each press did: 's' picked the row, 'p' gave the 密码 field the keys, 'l' began a login, 'q'
        // pushed the registration screen, '?' was taken and did none of these, '-' was dropped.
        std::string acted;
    };
    const Case cases[] = {
        {"the row over 密码: a double click, then a click 0.6 s after", 0, Under::Password, {0.12, 0.6}, "s-p"},
        {"the row over 登录: a double click, then a click 0.6 s after", 1, Under::Login, {0.12, 0.6}, "s-l"},
        {"the row over 一秒注册: a double click, then a click 0.6 s after", 2, Under::QuickEntry, {0.12, 0.6}, "s-q"},
        {"the row over 登录: a double click with presses 0.28 s apart", 1, Under::Login, {0.2}, "s-"},
    };
    constexpr float kScale = 2;
    const auto wait = [this](double seconds) {
        for (; seconds > 1e-9; seconds -= 0.01) {
            clock.advance(std::min(seconds, 0.01));
            host::MainQueue::shared().drain();
            host::Timer::fireDueTimers();
            Window::main().layoutIfNeeded();
        }
    };
    const auto viewUnder = [this](Under under) -> std::shared_ptr<host::ui::View> {
        switch (under) {
        case Under::Password:
            return screen->txtPassword;
        case Under::Login:
            return screen->loginButton.lock();
        case Under::QuickEntry:
            return screen->quickEntryButton.lock();
        }
        return nullptr;
    };
    remember({"A", "B", "C"});
    const std::vector<std::string> shown = {"C", "B", "A"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.acted.size(), c.gaps.size() + 1);
        open();
        const size_t loginsBefore = loginRequests();
        if (c.under == Under::Login) {
            // A refusal: the login answers and leaves the screen up.
            gateway.enqueue(
                "POST", TZMGAccountService::kLoginPath,
                publishergateway::GatewayReply::json(400, "{\"error_code\":\"40001\",\"client_message\":\"密码错误\"}"));
        } else if (c.under == Under::QuickEntry) {
            gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath,
                            publishergateway::GatewayReply::json(200, "{\"cn\":\"vk1\"}"));
        }
        screen->txtLogin->setText("typed");
        screen->txtPassword->setText("secret1");
        tapArrow();
        wait(1); // the list shown a second ago: nothing new to the clicks
        auto cell = screen->tableview->cellForRowAtIndexPath(host::ui::IndexPath{0, c.row});
        ASSERT_TRUE(cell);
        const host::ui::Point at =
            cell->convertToWindow(host::ui::Point{cell->frame().width / 2, cell->frame().height / 2});
        const std::shared_ptr<host::ui::View> under = viewUnder(c.under);
        ASSERT_TRUE(under && under->pointInside(under->convertFromWindow(at))) << "the row lies elsewhere";
        const std::shared_ptr<host::ui::View> hit = Window::main().hitTest(at);
        ASSERT_TRUE(hit && (hit == cell || hit->isDescendantOf(cell.get()))) << "the list lies over it";

        std::string acted;
        for (size_t i = 0; i < c.acted.size(); ++i) {
            if (i > 0)
                wait(c.gaps[i - 1]);
            const std::string account = screen->txtLogin->text();
            const host::ui::View *responder = Window::main().firstResponder();
            const size_t loading = indicatorCount(*screen->view());
            const size_t pages = loginNavigation->viewControllers().size();
            const bool taken = testsupport::pointerClick(at, kScale, [&] { wait(0.08); });
            Window::main().layoutIfNeeded();
            std::string did;
            if (screen->txtLogin->text() != account)
                did += 's';
            const host::ui::View *password = screen->txtPassword.get();
            if (responder != password && Window::main().firstResponder() == password)
                did += 'p';
            if (indicatorCount(*screen->view()) > loading)
                did += 'l';
            if (loginNavigation->viewControllers().size() > pages)
                did += 'q';
            acted += !did.empty() ? did : std::string(taken ? "?" : "-");
        }
        EXPECT_EQ(acted, c.acted);
        EXPECT_EQ(screen->txtLogin->text(), shown[c.row]);
        EXPECT_EQ(screen->txtPassword->text(), "secret1");
        EXPECT_TRUE(screen->tableview->isHidden());

        // What the gateway and the game saw once every transfer has ended: one login where 登录 was pressed
        // (refused), none elsewhere.
        runOutBackgroundWaits();
        EXPECT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
        host::MainQueue::shared().drain();
        EXPECT_EQ(loginRequests() - loginsBefore, c.acted.find('l') != std::string::npos ? 1u : 0u);
        EXPECT_TRUE(host->records.empty());
        EXPECT_FALSE(closed());
        if (Window::main().firstResponder())
            Window::main().firstResponder()->resignFirstResponder();
        navigation->dismissViewController(false);
        wait(1);
    }
}

} // namespace
