// The remembered-account drop-down of the login screen: newest first, picking, deleting (a stale tag
// included), the arrow following the list, and one delete button per row after scrolling.
#include "LoginScreenTest.h"

#include "Common/RememberedAccounts.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGUserDefaultConfig.h"

#include <set>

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

} // namespace
