// The registration screen's user-name tab against the gateway stand-in: the proposed name, the typing
// limit and name check through the view tree, the password rules and validation table, success with the
// remembered name and the delayed verification record, the failures and the retry; the tab switch, the
// phone view's host calls, the agreement page and "enterGame"; on both tabs, the fields kept above the
// keyboard panel, and brought back into sight by typing after the wheel took them out of it.
#include "SdkBundles.h"
#include "WebScreenTest.h"
#include "WheelToTheEnd.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/Account/ViewControllers/TZMGProtoclViewController.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Register/RegistrationInput.h"
#include "Business/Register/TZMGRegisterService.h"
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"
#include "Common/RememberedAccounts.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Core/TZMGGameInfo.h"

#include "support/ImageCompare.h"
#include "support/PasteThroughKeys.h"

#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "fs/AppPaths.h"
#include "gl/GLSurface.h"
#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/ProgressIndicator.h"
#include "ui/Screen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using host::ui::AlertView;
using host::ui::Keyboard;
using host::ui::Window;
using publishergateway::GatewayReply;
using host::ui::ProgressIndicator;
namespace reg = vesk::registration;

// limitedText answers for an edit that has not happened yet: no value means that the field may
// apply it, a value is the text to set instead.
TEST(RegistrationInput, TypingLimitCutsAtSixteenUnitsAndWholeCharacters)
{
    // Location and length count UTF-16 units. The spaced row "a … o" has 15 letters in 29 units,
    // so adding "p" makes 16 letters and is let through. Adding "q" to the 31 units that follow
    // makes 17 letters, and the cut then takes the first 16 units, spaces included: "a b c d e f g
    // h ". In the last row, 2 plus SIZE_MAX would wrap round to 1, so the range has to be refused
    // without relying on that sum.
    const struct
    {
        std::string text;
        size_t location, length;
        std::string replacement;
        std::optional<std::string> cut;
    } cases[] = {
        {"abcdefghijklmno", 15, 0, "p", std::nullopt},
        {"abcdefghijklmnop", 16, 0, "q", std::string("abcdefghijklmnop")},
        {"abcdefghijklmnop", 0, 1, "x", std::nullopt}, // a replacement keeps the count
        // Spaces do not count towards the limit but do count in the cut.
        {"a b c d e f g h i j k l m n o", 29, 0, "p", std::nullopt},
        {"a b c d e f g h i j k l m n o p", 31, 0, "q", std::string("a b c d e f g h ")},
        // A pasted tail is cut too.
        {"abc", 3, 0, "defghijklmnopqrstu", std::string("abcdefghijklmnop")},
        // An emoji is two units: it does not fit as the 16th, and is never split.
        {"abcdefghijklmno", 15, 0, "\xF0\x9F\x98\x80", std::string("abcdefghijklmno")},
        {"abcdefghijklmn", 14, 0, "\xF0\x9F\x98\x80", std::nullopt},
        // A range inside a character is left to the field, which refuses it.
        {"\xF0\x9F\x98\x80", 1, 0, "x", std::nullopt},
        {"abc", 2, SIZE_MAX, "x", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reg::limitedText(c.text, c.location, c.length, c.replacement), c.cut) << c.text << " + " << c.replacement;
}

TEST(RegistrationInput, NameCheckPasswordRulesAndValidation)
{
    // Latin letters with accents pass, while Chinese characters, emoji and broken UTF-8 do not.
    // Empty text passes this check; validate reports it with a message of its own.
    for (const char *name : {"player01", "José12", "ab_c-d", "ÄÖÜäöü", ""})
        EXPECT_TRUE(reg::isValidUserName(name)) << name;
    for (const char *name : {"张三abc", "abc张", "ab\xF0\x9F\x98\x80", "ab\xFF", "ab\xC3"})
        EXPECT_FALSE(reg::isValidUserName(name)) << name;

    // True means that the password is good enough, in spite of the function's name. Refused are
    // texts whose steps are all 0, all +1 or all -1, and those too short to have a step.
    for (const char *simple : {"1111", "1234", "dcba", "a", "", "aa", "9876543210"})
        EXPECT_FALSE(reg::checkSimplePassword(simple)) << simple;
    // "1235" breaks its run at the last step, from 3 to 5, and "1212" changes direction. The
    // doubled emoji is the units D83D DE00 D83D DE00, so as units it is neither equal nor a run.
    for (const char *fine : {"1235", "1212", "abcf", "pw9753", "13", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"})
        EXPECT_TRUE(reg::checkSimplePassword(fine)) << fine;

    // The literals are split before "cd" because a hex escape takes every hex digit that follows
    // it: "\x8Ccd" would be read as one escape. The wide comma and the curly quotes are refused
    // like the plain ones.
    for (const char *bad : {"ab\xEF\xBC\x8C" "cd", "ab\xE2\x80\x99" "cd", "ab\xE2\x80\x98", "ab\xE2\x80\x9C", "ab\xE2\x80\x9D",
                            "a b", "a,b", "a'b", "a\"b", "", "ab\xFF"})
        EXPECT_FALSE(reg::checkPassword(bad)) << bad;
    for (const char *good : {"a\\b", "pw9753", "密码ab", "a;b"})
        EXPECT_TRUE(reg::checkPassword(good)) << good;

    EXPECT_TRUE(reg::IsContains("a@b"));
    EXPECT_FALSE(reg::IsContains("ab"));

    // The rows follow the order of the checks, and the first one to fail gives the message. "play"
    // has 4 characters where 5 are needed, "pw9" has 3 where 4 are needed, and "1234" is long
    // enough but a run. A fault in the name leaves the fields in editing; a fault in the password
    // ends it.
    const struct
    {
        const char *user, *password, *message;
        bool resigns;
    } rows[] = {
        {"", "pw9753", "请输入用户名", false},
        {"play", "pw9753", "请输入5～16位用户名", false},
        {"player01", "", "请输入密码", true},
        {"player01", "pw9", "请输入4～16位密码", true},
        {"player01", "player01", "密码不能与用户名相同", true},
        {"player01", "1234", "您的密码过于简单，请重新输入", true},
        {"player01", "pw 9753", "密码不能含有空格、逗号、单双引号", true},
    };
    for (const auto &row : rows) {
        const auto failure = reg::validate(row.user, row.password);
        ASSERT_TRUE(failure) << row.message;
        EXPECT_EQ(failure->message, row.message);
        EXPECT_EQ(failure->resignsFields, row.resigns) << row.message;
    }
    // No failure is the good result. The second pair sits at both lower limits: five characters
    // for the name and four for the password.
    EXPECT_FALSE(reg::validate("player01", "pw9753"));
    EXPECT_FALSE(reg::validate("José1", "a\\b9"));
}

// Stands in for the game: it keeps the records it is given, so a test can tell how many came and
// what was in them.
class RecordingAccountDelegate : public TZMGUserAccountDelegate
{
public:
    struct Call
    {
        Json::Value record;
        // Has to be noted inside the callback, since the thread cannot be found out afterwards.
        bool mainThread = false;
    };
    std::vector<Call> calls;
    void userLoginSuccessWithVerifyData(const Json::Value &record) override
    {
        calls.push_back({record, host::MainQueue::shared().isMainThread()});
    }
};

// Adds to the web fixture what registration needs: the SDK's bundles, a recording account delegate
// and a counter of "enterGame". open() then puts a fresh screen on the stack, as often as a test
// wants one.
class UserNameRegistrationTest : public WebScreenTest
{
protected:
    // Seven characters long. The paste test counts on this when it selects the whole name with the
    // range 0, 7.
    static constexpr const char *kProposed = "vk20480";
    static constexpr const char *kPassword = "pw9753";

    void SetUp() override
    {
        WebScreenTest::SetUp();
        vesktest::copySdkBundles();
        // The fixture keeps its own reference, so the calls can still be read after a test has
        // taken the delegate away from the game info.
        accountDelegate = std::make_shared<RecordingAccountDelegate>();
        TZMGGameInfo::sharedInstance()->setDelegate(accountDelegate);
        // The observer captures this fixture, so it must be removed in TearDown; a later post
        // would otherwise run on a fixture that is gone.
        enterObserver = host::NotificationCenter::defaultCenter().addObserver("enterGame", [this] { ++enterGame; });
    }

    void TearDown() override
    {
        // Undone here is what outlives a test: the observer, the delegate, the web addresses and
        // the bar orientation. The screen is let go before the base fixture is taken down, since
        // it was built on top of it.
        host::NotificationCenter::defaultCenter().removeObserver(enterObserver);
        TZMGGameInfo::sharedInstance()->setDelegate({});
        screen.reset();
        vesk::WebScreenAddresses::reset();
        host::ui::Screen::setStatusBarOrientation(1);
        WebScreenTest::TearDown();
    }

    // Pushes the screen with the proposal answered by `proposal`, and waits for the answer.
    void open(GatewayReply proposal = GatewayReply::json(200, std::string("{\"cn\":\"") + kProposed + "\"}"))
    {
        // Queued before the push, because the screen asks for a name by itself once it is up.
        gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath, proposal);
        // Taken before the push, so that the wait below works on a second or third open() in the
        // same test, when earlier requests are already in the gateway's list.
        const size_t before = requestsTo(TZMGRegisterService::kProposedAccountPath);
        screen = TZMGRegisterViewController::create();
        navigation->pushViewController(screen, false);
        Window::main().layoutIfNeeded();
        // The request having arrived is not enough: the answer has to be read as well, which is
        // why no HTTP thread may still be running. A failing ASSERT leaves this helper only, and
        // the test that called it goes on.
        ASSERT_TRUE(drainUntil([&] { return requestsTo(TZMGRegisterService::kProposedAccountPath) == before + 1 &&
                                            host::HttpClient::shared().runningThreads() == 0; }));
        // Runs what the finished request has put on the main queue, so the answer is in the field
        // when open() returns. The second on the clock then covers the push.
        host::MainQueue::shared().drain();
        step(1.0);
    }

    size_t requestsTo(const std::string &path) const
    {
        size_t count = 0;
        // The service's paths are written without the leading slash that the gateway records.
        for (const auto &request : gateway.requests())
            count += request.path == "/" + path;
        return count;
    }

    static int events(const std::string &code)
    {
        // If there is no log yet the stream fails to open, the loop does not run and the count is
        // 0.
        std::ifstream in(host::AppPaths::documentsDir() + "/NEWRVX/Log/event.log", std::ios::binary);
        int count = 0;
        // Counts the lines whose last field is exactly the code. The separator before it is
        // checked too, so "MZC" would not count a line that ends in "PA02_MZC".
        for (std::string line; std::getline(in, line);)
            count += line.size() >= code.size() && line.compare(line.size() - code.size(), code.size(), code) == 0 &&
                     line[line.size() - code.size() - 1] == '\x01';
        return count;
    }

    // Searches the whole window by text and not just the toasts, so a label with the same words
    // would count as well.
    static bool toastShows(const std::string &text) { return Window::main().findViewByText(text) != nullptr; }

    // Null while no alert stands directly on the window, which lets a test use this as a condition
    // to wait for.
    static std::shared_ptr<AlertView> alert()
    {
        for (const auto &subview : Window::main().subviews()) {
            if (auto shown = std::dynamic_pointer_cast<AlertView>(subview))
                return shown;
        }
        return nullptr;
    }

    void fill(const std::string &name, const std::string &password)
    {
        // Set by program, without the keyboard and without making either field the first
        // responder.
        screen->emailTextField->setText(name);
        screen->passwordTextField->setText(password);
    }

    // Goes through the window as a touch does, so the test also fails if something covers the
    // button.
    void tapEnter() { ASSERT_TRUE(Window::main().tap(*screen->view()->findViewByText("进入游戏"))); }

    // Types one character at a time into the field through the keyboard.
    static void type(host::ui::TextField &field, const std::vector<std::string> &characters)
    {
        // The characters come as strings and not as char, because one of them can be several
        // bytes: "张" is three in UTF-8.
        ASSERT_TRUE(field.becomeFirstResponder());
        for (const std::string &c : characters)
            Keyboard::shared().insertText(c);
    }

    // Tests that open several screens reset this after popping. Until then the fixture's reference
    // would keep the old screen alive.
    std::shared_ptr<TZMGRegisterViewController> screen;
    std::shared_ptr<RecordingAccountDelegate> accountDelegate;
    int enterGame = 0;
    // The handle that TearDown needs to remove the observer again.
    int enterObserver = 0;
};

TEST_F(UserNameRegistrationTest, ProposalFillsTheFieldAndReturnsAfterTheAgreementPage)
{
    open();
    EXPECT_EQ(screen->title(), "注册");
    EXPECT_EQ(screen->emailTextField->text(), kProposed);
    // The proposal is also stored under "inputValue", which is where the screen takes it from when
    // it comes back into view.
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("inputValue"), std::optional<std::string>(kProposed));
    EXPECT_EQ(events("PA02"), 1);
    EXPECT_EQ(screen->segmentedControl->selectedSegmentIndex(), 0);
    EXPECT_TRUE(screen->phoneRegisterView->isHidden());
    EXPECT_FALSE(screen->emailRegisterView->isHidden());

    // The typed name is there to be lost: on return from the agreement page the field shows the
    // stored proposal again, while the password is left as typed.
    fill("typed01", kPassword);
    // Points the page at this machine, so the tap needs no outside server. Whether the page loads
    // does not matter here; TearDown puts the address back.
    vesk::WebScreenAddresses::memberSite() = "http://127.0.0.1:1/";
    ASSERT_TRUE(Window::main().tap(*screen->view()->findViewByText("《诺凡用户协议》")));
    step(1.0);
    ASSERT_TRUE(dynamic_cast<TZMGProtoclViewController *>(navigation->topViewController()));
    navigation->popViewController(false);
    step(1.0);
    EXPECT_EQ(navigation->topViewController(), screen.get());
    EXPECT_EQ(screen->emailTextField->text(), kProposed);
    EXPECT_EQ(screen->passwordTextField->text(), kPassword);
    // The event is logged each time the screen appears, so the return counts as a second one.
    EXPECT_EQ(events("PA02"), 2);
}

TEST_F(UserNameRegistrationTest, ProposalWithoutNameOrWithoutNetwork)
{
    // Put in the store first, so that an answer without "cn" has something to fall back on. It
    // must show the stored name and leave the store alone.
    TZMGUserDefaultConfig::setKey("inputValue", "earlier1");
    open(GatewayReply::json(200, "{\"status\":1}"));
    EXPECT_EQ(screen->emailTextField->text(), "earlier1");
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("inputValue"), std::optional<std::string>("earlier1"));
    navigation->popViewController(false);

    // The connection is dropped without an answer. The screen is pushed by hand because the toast
    // is what to wait for here.
    gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath, GatewayReply::drop());
    screen = TZMGRegisterViewController::create();
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(drainUntil([&] { return toastShows("网络出问题了，稍后再试试吧！"); }));
    // With no answer at all the field stays empty, although "earlier1" is still stored. This
    // differs from the answer without a name above.
    EXPECT_EQ(screen->emailTextField->text(), "");
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("inputValue"), std::optional<std::string>("earlier1"));
}

TEST_F(UserNameRegistrationTest, TabsSwitchViewsCloseTheKeyboardAndEndInEnterGame)
{
    open();
    // Read before the tabs change, since the content sizes below are given relative to the view's
    // own size.
    const float height = screen->view()->frame().height, width = screen->view()->frame().width;
    ASSERT_TRUE(screen->emailTextField->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(events("PA02_MZH"), 1);
    // The switch does four things at once: it hides one view, shows the other, brings that one to
    // the front and closes the keyboard. Being last among the subviews is what being in front
    // means.
    ASSERT_TRUE(screen->segmentedControl->tapSegment(1));
    EXPECT_EQ(events("PA02_MSJ"), 1);
    EXPECT_TRUE(screen->emailRegisterView->isHidden());
    EXPECT_FALSE(screen->phoneRegisterView->isHidden());
    EXPECT_EQ(screen->scrollView->contentView()->subviews().back(), screen->phoneRegisterView);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(screen->scrollView->contentSize().x, width);
    EXPECT_EQ(screen->scrollView->contentSize().y, height + 44);
    // Hiding the form does not empty it, so a user who looks at the other tab finds the name
    // again.
    EXPECT_EQ(screen->emailTextField->text(), kProposed);

    // 3 is a turned screen and 1 an upright one. The content sizes are fixed numbers when turned,
    // so they can be checked here without the window itself having been turned.
    host::ui::Screen::setStatusBarOrientation(3);
    ASSERT_TRUE(screen->segmentedControl->tapSegment(0));
    EXPECT_EQ(events("PA02_MYH"), 1);
    EXPECT_FALSE(screen->emailRegisterView->isHidden());
    EXPECT_TRUE(screen->phoneRegisterView->isHidden());
    EXPECT_EQ(screen->scrollView->contentView()->subviews().back(), screen->emailRegisterView);
    EXPECT_EQ(screen->scrollView->contentSize().y, 280);
    // The large size makes room to scroll while the keyboard is up: 525 turned and 600 upright.
    // The small one, 385 turned, belongs to the time after.
    screen->changeBigScrollViewContentSize();
    EXPECT_EQ(screen->scrollView->contentSize().y, 525);
    screen->changeSmallScrollViewContentSize();
    EXPECT_EQ(screen->scrollView->contentSize().y, 385);
    host::ui::Screen::setStatusBarOrientation(1);
    screen->changeBigScrollViewContentSize();
    EXPECT_EQ(screen->scrollView->contentSize().y, 600);

    // The screen answers this notification by posting "enterGame", which the fixture counts.
    host::NotificationCenter::defaultCenter().postNotification("closeModalWindow");
    EXPECT_EQ(enterGame, 1);

    // The phone view's way back goes to the first screen; a gone screen hears nothing.
    screen->backLoginViewController();
    step(1.0);
    EXPECT_EQ(navigation->topViewController(), root.get());
    // Drops the last reference that the test holds. The count then staying at 1 shows that the
    // screen's observer went with it.
    screen.reset();
    host::NotificationCenter::defaultCenter().postNotification("closeModalWindow");
    EXPECT_EQ(enterGame, 1);
}

TEST_F(UserNameRegistrationTest, TypingIsLimitedAndTheNameCheckedAtTheEnd)
{
    open();
    screen->emailTextField->setText("");
    std::vector<std::string> keys;
    // 'a' to 'q' makes 17 keys. The 17th is over the limit, so the text stays at the first 16.
    for (char c = 'a'; c <= 'q'; ++c)
        keys.push_back(std::string(1, c));
    type(*screen->emailTextField, keys);
    EXPECT_EQ(screen->emailTextField->text(), "abcdefghijklmnop");
    screen->passwordTextField->setText("");
    // Of these 18 keys one is a space. After 17 of them the field holds 16 digits in 17 units,
    // which is allowed. The last "7" would make 17 digits, and the cut then takes the first 16
    // units with the space among them, so the "6" typed before is lost too.
    type(*screen->passwordTextField, {"1", " ", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3", "4", "5", "6", "7"});
    EXPECT_EQ(screen->passwordTextField->text(), "1 23456789012345");

    screen->emailTextField->setText("");
    // The Chinese characters are accepted while typing. The name check runs when editing ends, and
    // then empties the whole field, the valid "abc" included.
    type(*screen->emailTextField, {"张", "三", "a", "b", "c"});
    ASSERT_TRUE(screen->emailTextField->resignFirstResponder());
    EXPECT_EQ(screen->emailTextField->text(), "");
    EXPECT_TRUE(toastShows("请输入有效的用户名"));
    EXPECT_FALSE(Keyboard::shared().isVisible());

    // Lets the first toast go. The last check of this test asks that it is not shown, and would
    // otherwise find the old one.
    step(3.0);
    screen->emailTextField->setText("");
    type(*screen->emailTextField, {"J", "o", "s", "é", "1", "2"});
    ASSERT_TRUE(screen->emailTextField->resignFirstResponder());
    EXPECT_EQ(screen->emailTextField->text(), "José12");
    EXPECT_FALSE(toastShows("请输入有效的用户名"));
}

// Ctrl+V into the user-name field: 16 characters not counting spaces, the cut counting them, with the range
// the paste replaces.
TEST_F(UserNameRegistrationTest, APasteIsCutAtSixteenCharactersNotCountingSpaces)
{
    open();
    host::ui::TextField &name = *screen->emailTextField;
    // The whole new text is cut, not just the pasted part. "x" pasted in front of 16 letters makes
    // 17, so the old "p" falls off the end. Eight digits pasted into the middle of eight letters
    // make exactly 16 and stay whole. When a selection is replaced, the replaced characters no
    // longer count.
    const struct
    {
        std::string before;
        std::optional<host::ui::TextRange> selected; // none: the caret at the end
        std::string pasted, after;
    } cases[] = {
        {"", {}, "abcdefghijklmnopqrstu", "abcdefghijklmnop"},
        {"", {}, "a b c d e f g h i j k l m n o p", "a b c d e f g h i j k l m n o p"},
        {"", {}, "a b c d e f g h i j k l m n o p q", "a b c d e f g h "},
        {kProposed, host::ui::TextRange{0, 7}, "player01", "player01"},
        {"abcdefghijklmnop", host::ui::TextRange{0, 0}, "x", "xabcdefghijklmno"},
        {"abcdefgh", host::ui::TextRange{4, 0}, "12345678", "abcd12345678efgh"},
    };
    for (const auto &c : cases) {
        // The field is given its text and selection anew for every row, so no row depends on the
        // one before it.
        ASSERT_TRUE(testsupport::pasteInto(name, c.before, c.selected, c.pasted));
        EXPECT_EQ(name.text(), c.after) << c.before << " + " << c.pasted;
    }
}

// The password field offers neither paste nor selection: Ctrl+V, Ctrl+A and Shift with an arrow or Home
// leave it as it was. Being secure, it gives nothing to Ctrl+C or Ctrl+X, even with its whole text selected
// by program, and takes no paste over that either. A plain arrow still moves its caret.
TEST_F(UserNameRegistrationTest, ThePasswordFieldRefusesPasteSelectionCopyAndCut)
{
    open();
    host::ui::TextField &password = *screen->passwordTextField;
    // Eight characters: the range 0, 8 in the table selects all of it, and 8, 0 is the caret at
    // its end.
    password.setText("secret12");
    ASSERT_TRUE(password.becomeFirstResponder());
    Keyboard &keys = Keyboard::shared();
    // A known text on the clipboard serves both directions. A paste that got through would show it
    // in the field, and a copy or cut that got through would replace it.
    host::ui::Pasteboard::general().setString("clip");
    const struct
    {
        const char *name;
        std::optional<host::ui::TextRange> selected; // none: the caret at the end
        std::function<void()> press;
    } refused[] = {
        {"Ctrl+V", {}, [&] { keys.paste(); }},
        {"Ctrl+A", {}, [&] { keys.selectAll(); }},
        {"Shift+Left", {}, [&] { keys.moveCaret(host::ui::CaretMove::Left, true); }},
        {"Shift+Home", {}, [&] { keys.moveCaret(host::ui::CaretMove::Home, true); }},
        {"Ctrl+C over all", host::ui::TextRange{0, 8}, [&] { keys.copy(); }},
        {"Ctrl+X over all", host::ui::TextRange{0, 8}, [&] { keys.cut(); }},
        {"Ctrl+V over all", host::ui::TextRange{0, 8}, [&] { keys.paste(); }},
    };
    for (const auto &key : refused) {
        const host::ui::TextRange before = key.selected.value_or(host::ui::TextRange{8, 0});
        // Sets the range by program before every key, since the field lets no key make a
        // selection.
        password.setSelectedRange(before);
        key.press();
        EXPECT_EQ(password.text(), "secret12") << key.name;
        EXPECT_EQ(password.selectedRange(), before) << key.name;
        EXPECT_EQ(host::ui::Pasteboard::general().string(), std::optional<std::string>("clip")) << key.name;
    }
    // The clipboard is not part of the screen, so it is emptied here and no later test finds
    // "clip" on it.
    host::ui::Pasteboard::general().clear();
    // The last row left the whole text selected, and an insert would replace it. End puts the
    // caret behind the "2" and Left in front of it, so the "x" lands between "1" and "2".
    keys.moveCaret(host::ui::CaretMove::End, false);
    keys.moveCaret(host::ui::CaretMove::Left, false);
    keys.insertText("x");
    EXPECT_EQ(password.text(), "secret1x2");
}

TEST_F(UserNameRegistrationTest, EachValidationRowToastsEmptiesThePasswordAndSendsNothing)
{
    open();
    const struct
    {
        const char *name, *password, *toast;
    } rows[] = {
        {"", kPassword, "请输入用户名"},
        {"play", kPassword, "请输入5～16位用户名"},
        {"player01", "", "请输入密码"},
        {"player01", "pw9", "请输入4～16位密码"},
        {"player01", "player01", "密码不能与用户名相同"},
        {"player01", "dcba", "您的密码过于简单，请重新输入"},
        {"player01", "pw\xEF\xBC\x8C" "97", "密码不能含有空格、逗号、单双引号"},
    };
    // Counted so that the events can be compared at the end: a tap on the button is logged even
    // when the input is refused.
    int taps = 0;
    for (const auto &row : rows) {
        fill(row.name, row.password);
        tapEnter();
        ++taps;
        EXPECT_TRUE(toastShows(row.toast)) << row.toast;
        // A refused input costs the user the password, even where the fault lies in the name. The
        // name stays as it was.
        EXPECT_EQ(screen->passwordTextField->text(), "") << row.toast;
        EXPECT_EQ(screen->emailTextField->text(), row.name);
        // If an indicator is up at all, it must be the toast and not the registration's spinner,
        // as nothing has been sent.
        EXPECT_TRUE(ProgressIndicator::allIndicators(Window::main()).empty() ||
                    ProgressIndicator::topIndicator(Window::main())->text() == row.toast);
        // Past the toast's life. Without it a message from the row before could still be on
        // screen, and so could the indicator checked above.
        step(3.0);
    }
    EXPECT_EQ(events("PA02_MZC"), taps);
    EXPECT_EQ(requestsTo(TZMGRegisterService::kAccountRegisterPath), 0u);
}

TEST_F(UserNameRegistrationTest, SuccessRemembersTheSentNameAndHandsTheRecordOverOnTheMainThread)
{
    open();
    // Comes back further down as the record's "channelid".
    dataSource->channel = "2001";
    // The list starts empty and is filled with ten names. The new one would be the eleventh, so
    // the oldest, "old0", has to go.
    TZMGUserDefaultConfig::setKey(vesk::RememberedAccounts::kDefaultsKey, Json::Value(Json::arrayValue));
    for (int i = 0; i < 10; ++i)
        vesk::RememberedAccounts::remember("old" + std::to_string(i));
    gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath,
                    GatewayReply::json(200, "{\"uid\":\"u-501\",\"token\":\"tk-secret-501\",\"cn\":\"player01\"}"));
    fill("player01", kPassword);
    // Both streams are captured from before the tap until the answer, so that the password and the
    // token can be looked for in whatever was written meanwhile.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    tapEnter();
    EXPECT_EQ(ProgressIndicator::topIndicator(Window::main())->text(), "正在注册，请稍候");
    // The field changes while the request runs: the name sent is the one remembered.
    screen->emailTextField->setText("changed9");
    // Kept in a variable and asserted after both captures have ended. An ASSERT at this point
    // would leave the test with the captures still open.
    const bool answered = drainUntil([&] { return toastShows("恭喜您，注册成功"); });
    const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered);
    // The encrypted password is looked for as well as the plain one, since it is what goes to the
    // server.
    for (const std::string &secret : {std::string(kPassword), TZMGDesUtil::DESEncrypt(kPassword), std::string("tk-secret-501")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log";

    // The service's own parser is used on the request here. A body that cannot be read becomes a
    // null value, and the comparisons below then fail without a crash.
    const auto body = TZMGBaseService::parseAnswer(gateway.requests().back().body).value_or(Json::Value());
    EXPECT_EQ(body["cn"].asString(), "player01");
    EXPECT_EQ(body["password"].asString(), TZMGDesUtil::DESEncrypt(kPassword));
    EXPECT_FALSE(body["device_id"].asString().empty());

    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>("player01"));
    std::vector<std::string> expected;
    for (int i = 1; i < 10; ++i)
        expected.push_back("old" + std::to_string(i));
    expected.push_back("player01");
    EXPECT_EQ(vesk::RememberedAccounts::stored(), expected);
    std::string defaults;
    // Reads the preference files as raw bytes, so a password is found whatever key it might be
    // stored under. The search for the name comes first and proves that the stored data really is
    // in what was read.
    for (const auto &entry : std::filesystem::directory_iterator(host::AppPaths::preferencesDir()))
        defaults += readFile(entry.path().string());
    EXPECT_NE(defaults.find("player01"), std::string::npos);
    EXPECT_EQ(defaults.find(kPassword), std::string::npos);
    EXPECT_EQ(defaults.find(TZMGDesUtil::DESEncrypt(kPassword)), std::string::npos);

    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    EXPECT_EQ(info->token(), vesk::Text("tk-secret-501"));
    EXPECT_EQ(info->uid(), vesk::Text("u-501"));
    EXPECT_EQ(info->userAccount(), vesk::Text("player01"));
    // For an account registered by name the login type is 0.
    EXPECT_EQ(info->loginType(), 0);

    // The hand-over runs on the clock, counted from the answer. At 1.95 s nothing has happened, at
    // 2.05 s "enterGame" has been posted, and the record follows within the next second. The main
    // queue is drained after every step, so that work which the step has put there also runs.
    step(1.95);
    host::MainQueue::shared().drain();
    EXPECT_EQ(enterGame, 0);
    step(0.1);
    host::MainQueue::shared().drain();
    EXPECT_EQ(enterGame, 1);
    EXPECT_TRUE(accountDelegate->calls.empty());
    // Until the record is handed over, the login's indicator says that the login runs.
    const auto waiting = vesk::loginHandOverIndicator();
    // Held by pointer, so that after the hand-over the test can show that this very indicator has
    // left its view.
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->text(), vesk::kLoginHandOverText);
    step(1.0);
    host::MainQueue::shared().drain();
    ASSERT_EQ(accountDelegate->calls.size(), 1u);
    EXPECT_FALSE(vesk::loginHandOverIndicator());
    EXPECT_EQ(waiting->superview(), nullptr);
    const auto &call = accountDelegate->calls[0];
    EXPECT_TRUE(call.mainThread);
    // getMemberNames lists the names in alphabetical order, not in the order they were written,
    // and so does the expected list.
    EXPECT_EQ(call.record.getMemberNames(), (std::vector<std::string>{"channelid", "data", "opcode"}));
    EXPECT_EQ(call.record["opcode"].asString(), "10001");
    EXPECT_EQ(call.record["channelid"].asString(), "2001");
    Json::Value wrapper, members;
    // The record is nested: "data" is JSON held as text, its "validateInfo" is encrypted text, and
    // decrypting that gives JSON again. Every layer is asserted, because the next one cannot be
    // read without it.
    ASSERT_TRUE(Json::Reader().parse(call.record["data"].asString(), wrapper));
    const vesk::Text inner = TZMGDesUtil::DESDecrypt(wrapper["validateInfo"].asString());
    ASSERT_TRUE(inner);
    ASSERT_TRUE(Json::Reader().parse(*inner, members));
    // Checked on the raw text, because the parsed value no longer knows the order: "uid" comes
    // first and "token" second.
    EXPECT_EQ(inner->find("{\"uid\":\"u-501\",\"token\":\"tk-secret-501\","), 0u) << *inner;
    EXPECT_EQ(members.getMemberNames(), (std::vector<std::string>{"deviceid", "gamechannel", "sdkversion", "system",
                                                                  "token", "type", "uid", "userip"}));
    EXPECT_EQ(members["type"].asString(), "c");

    // The same name again leaves the list as it is.
    gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath,
                    GatewayReply::json(200, "{\"uid\":\"u-502\",\"token\":\"tk-502\"}"));
    fill("player01", kPassword);
    tapEnter();
    // Waits for the new uid as well as for the second request. The request is counted when it
    // arrives, which is before its answer has been handled.
    ASSERT_TRUE(drainUntil([&] { return requestsTo(TZMGRegisterService::kAccountRegisterPath) == 2 &&
                                        info->uid() == vesk::Text("u-502"); }));
    EXPECT_EQ(vesk::RememberedAccounts::stored(), expected);
    // Longer than the roughly three seconds that the first hand-over took, so the second record
    // must be in by now.
    step(4.0);
    host::MainQueue::shared().drain();
    EXPECT_EQ(accountDelegate->calls.size(), 2u);
}

TEST_F(UserNameRegistrationTest, WithoutAnAccountDelegateNoRecordAndNoLoginFields)
{
    open();
    // Taken away after the screen is up, so the registration itself finds no delegate.
    TZMGGameInfo::sharedInstance()->setDelegate({});
    // A known token from before makes it visible that the answer's token was not taken over; with
    // no token set there would be less to compare.
    TZMGGameInfo::sharedInstance()->setToken(std::string("tk-before"));
    gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath,
                    GatewayReply::json(200, "{\"uid\":\"u-7\",\"token\":\"tk-7\"}"));
    fill("player02", kPassword);
    tapEnter();
    ASSERT_TRUE(drainUntil([&] { return toastShows("恭喜您，注册成功"); }));
    // The name is remembered with or without a delegate. What depends on the delegate is the
    // token, the uid and the record.
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>("player02"));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->token(), vesk::Text("tk-before"));
    EXPECT_NE(TZMGGameInfo::sharedInstance()->uid(), vesk::Text("u-7"));
    step(4.0);
    host::MainQueue::shared().drain();
    // "enterGame" is still posted, so the screen closes for the player although no record is
    // handed over.
    EXPECT_EQ(enterGame, 1);
    EXPECT_TRUE(accountDelegate->calls.empty());
}

TEST_F(UserNameRegistrationTest, FailuresToastOrOfferARetry)
{
    open();
    // The error code may come as a number or as text. Two codes have a message of their own here,
    // which replaces the server's "x"; for "50000" the server's client_message is shown as it is.
    const struct
    {
        GatewayReply reply;
        const char *toast;
    } cases[] = {
        {GatewayReply::json(400, "{\"error_code\":30001,\"client_message\":\"x\"}"), "请输入用户名"},
        {GatewayReply::json(400, "{\"error_code\":\"22016\",\"client_message\":\"x\"}"), "请输入用户名"},
        {GatewayReply::json(400, "{\"error_code\":\"50000\",\"client_message\":\"用户名已存在\"}"), "用户名已存在"},
    };
    for (const auto &c : cases) {
        gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath, c.reply);
        fill("player03", kPassword);
        tapEnter();
        ASSERT_TRUE(drainUntil([&] { return toastShows(c.toast); })) << c.toast;
        // After a refusal by the server the password stays in the field, whereas a failed check
        // before sending empties it.
        EXPECT_EQ(screen->passwordTextField->text(), kPassword);
        step(3.0);
    }

    gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath, GatewayReply::drop());
    // The fields still hold what the last row filled in, so this tap sends a complete
    // registration.
    tapEnter();
    // A lost connection brings up an alert with a choice and not a toast.
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->tag(), 1);
    const int before = events("PA02_MZC");
    // Queued before the button is pressed, because the retry sends its request straight from
    // there.
    gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath,
                    GatewayReply::json(200, "{\"uid\":\"u-9\",\"token\":\"tk-9\"}"));
    alert()->dismissWithClickedButtonIndex(1);
    // The retry is logged like a tap on the button, though the button was not touched.
    EXPECT_EQ(events("PA02_MZC"), before + 1);
    ASSERT_TRUE(drainUntil([&] { return toastShows("恭喜您，注册成功"); }));
    // Three refused, one dropped and one repeated make five.
    EXPECT_EQ(requestsTo(TZMGRegisterService::kAccountRegisterPath), 5u);
    // The clock has not been moved since the success, so the delayed "enterGame" is still to come.
    EXPECT_EQ(enterGame, 0);
}

// While a field of either form is edited it lies wholly above the keyboard panel, in the product's window
// of 320 x 480 points and turned: the form's scroll view moves, its content sizes staying the written
// screen's, and the password shows "进入游戏" too where there is room. Tab and Shift+Tab go between the
// first field and the password, each coming into sight. The wheel moves the form, and ends where
// "进入游戏" stands 8 points above the panel and at the form's top; once the keyboard goes the form is
// back at its top.
TEST_F(UserNameRegistrationTest, EditedFieldsStandAboveTheKeyboardPanelAndTheWheelMovesTheForm)
{
    using host::ui::View;
    // The last two flags say for each tab whether "进入游戏" must be in sight together with the
    // password field. Turned, the window is 320 points high and the button is not asked for.
    const struct
    {
        const char *name;
        int orientation;
        host::ui::Rect window;
        bool enterFitsPhone, enterFitsName;
    } cases[] = {
        {"portrait", 1, {0, 0, 320, 480}, true, true},
        {"landscape", 3, {0, 0, 480, 320}, false, false},
    };
    // A view's top and bottom edge in window coordinates. The form scrolls under the window, so
    // frames in the form's own coordinates would not change and would prove nothing.
    const auto span = [](const View &view) {
        const float top = view.convertToWindow(host::ui::Point{0, 0}).y;
        return std::pair<float, float>{top, top + view.frame().height};
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Window, navigation view and orientation are set before open(), so the screen is built
        // and laid out at the size under test.
        Window::main().setFrame(c.window);
        navigation->view()->setFrame(c.window);
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        open();
        const bool portrait = c.orientation == 1;
        const float height = screen->view()->frame().height;
        host::ui::ScrollView &scroll = *screen->scrollView;
        const float scrollTop = span(scroll).first;
        // Above the panel and below the form's top edge, where a person sees it.
        const auto expectShown = [&](const View &view, const char *what) {
            const std::shared_ptr<View> &panel = Keyboard::shared().panel();
            // Without the panel in the window there is no edge to compare with. In a lambda the
            // ASSERT leaves just the lambda, not the test.
            ASSERT_TRUE(panel && panel->superview());
            const auto [top, bottom] = span(view);
            EXPECT_LE(bottom, panel->frame().y) << what << " lies under the keyboard panel";
            EXPECT_GE(top, scrollTop) << what << " went above the form's top";
        };
        // A turn of the wheel over `field` toward the form's top: the form moves with the offset.
        const auto wheelBack = [&](const View &field) {
            const float offset = scroll.contentOffset().y, top = span(field).first;
            // A form that already stands at its top could not move further, and the checks below
            // would then say nothing.
            ASSERT_GT(offset, 0);
            host::WheelEvent turn;
            turn.x = c.window.width / 2;
            turn.y = (span(field).first + span(field).second) / 2;
            turn.notchesY = -1;
            EXPECT_TRUE(Window::main().sendWheel(turn, 1));
            // One notch lowers the offset by kWheelNotch but not below 0, so an offset smaller
            // than one notch ends at the top.
            EXPECT_EQ(scroll.contentOffset().y, std::max(0.0f, offset - View::kWheelNotch));
            // The offset and the picture must agree: the field comes down by as much as the offset
            // has gone back.
            EXPECT_EQ(span(field).first - top, offset - scroll.contentOffset().y) << "the form did not move";
        };
        // The wheel turned over the form until it stops, down, then up.
        const auto wheelToBothEnds = [&](const View &enter, const View &first, std::pair<float, float> resting) {
            // The wheel is turned 10 points below the form's top edge, a place in the form that
            // lies clear of the panel at the bottom.
            ASSERT_TRUE(vesktest::wheelToTheEnd(scroll, c.window.width / 2, scrollTop + 10, 1));
            expectShown(enter, "进入游戏 at the wheel's end");
            // The far end of the scroll is exact: with the keyboard up it stops when the button's
            // lower edge is 8 points above the panel.
            EXPECT_EQ(span(enter).second, Keyboard::shared().panel()->frame().y - 8);
            ASSERT_TRUE(vesktest::wheelToTheEnd(scroll, c.window.width / 2, scrollTop + 10, -1));
            EXPECT_EQ(scroll.contentOffset().y, 0);
            EXPECT_EQ(span(first), resting) << "the form is at its top";
        };
        const auto hideKeyboard = [&](const View &field, std::pair<float, float> resting) {
            EXPECT_TRUE(Keyboard::shared().hide());
            // Both the offset and the extra room at the bottom have to go back to 0. Inset left
            // behind would let the form scroll past its end with no keyboard there.
            EXPECT_EQ(scroll.contentOffset().y, 0);
            EXPECT_EQ(scroll.contentInset().bottom, 0);
            EXPECT_EQ(span(field), resting) << "the form is back at its top";
        };
        // Tab from the field before the password to it, Shift+Tab back, Tab again.
        const auto tabBothWays = [&](const View &before, const View &password, const View &enter, bool enterFits) {
            // Ends on the password field, which is where the wheel check that follows each call
            // expects the editing to be.
            for (bool backwards : {false, true, false}) {
                ASSERT_TRUE(Keyboard::shared().pressTab(backwards));
                const View &now = backwards ? before : password;
                ASSERT_TRUE(now.isFirstResponder());
                expectShown(now, backwards ? "the field before the password" : "the password field");
                if (!backwards && enterFits)
                    expectShown(enter, "进入游戏");
            }
        };

        // The phone tab: a click on the code field, Tab to the password.
        ASSERT_TRUE(screen->segmentedControl->tapSegment(1));
        // The phone view's fields are looked up only after a layout and a display pass; the ASSERT
        // below makes sure that they exist by then.
        Window::main().layoutIfNeeded();
        Window::main().displayIfNeeded();
        TZMGIphoneRegisterView &phone = *screen->phoneRegisterView;
        ASSERT_TRUE(phone.testTextField);
        const View &phoneEnter = *phone.findViewByText("进入游戏");
        // Measured before the tap. Once the keyboard is up the form has scrolled, and the place to
        // return to could no longer be read.
        const auto codeResting = span(*phone.testTextField);
        ASSERT_TRUE(Window::main().tap(*phone.testTextField));
        ASSERT_TRUE(phone.testTextField->isFirstResponder());
        // While a phone field is edited the content has the large size, 600 upright or 525 turned.
        // It must be the same after all the wheeling, so the room for the keyboard does not come
        // from the content size.
        EXPECT_EQ(scroll.contentSize().y, portrait ? 600 : 525);
        expectShown(*phone.testTextField, "the code field");
        tabBothWays(*phone.testTextField, *phone.passwordTextField, phoneEnter, c.enterFitsPhone);
        wheelBack(*phone.passwordTextField);
        wheelToBothEnds(phoneEnter, *phone.testTextField, codeResting);
        EXPECT_EQ(scroll.contentSize().y, portrait ? 600 : 525);
        hideKeyboard(*phone.testTextField, codeResting);
        // The small size again, which shows that closing the keyboard has switched it back.
        EXPECT_EQ(scroll.contentSize().y, portrait ? height + 44 : 385);

        // The user-name tab: the name, Tab to the password.
        ASSERT_TRUE(screen->segmentedControl->tapSegment(0));
        Window::main().layoutIfNeeded();
        const View &nameEnter = *screen->emailRegisterView->findViewByText("进入游戏");
        const auto nameResting = span(*screen->emailTextField);
        ASSERT_TRUE(Window::main().tap(*screen->emailTextField));
        // The user-name tab has sizes of its own: turned it is 360 during editing, where the phone
        // tab has 525.
        EXPECT_EQ(scroll.contentSize().y, portrait ? height + 44 : 360);
        expectShown(*screen->emailTextField, "the name field");
        tabBothWays(*screen->emailTextField, *screen->passwordTextField, nameEnter, c.enterFitsName);
        wheelBack(*screen->passwordTextField);
        wheelToBothEnds(nameEnter, *screen->emailTextField, nameResting);
        hideKeyboard(*screen->emailTextField, nameResting);

        // The next pass needs a new screen, built for the other orientation.
        navigation->popToRootViewController(false);
        screen.reset();
    }
}

// A field of either tab clicked, then the wheel turned until it stops: toward the form's top it leaves the
// field under the keyboard panel, toward the form's end it takes it above the form's top edge (at 320 x 480,
// or turned where the field stays in sight there). A character typed into it brings it back wholly between
// the form's top edge and the panel's top edge, by the least scroll, where it holds the character; after
// the wheel took it away again, Backspace brings it back the same way and takes the character out.
TEST_F(UserNameRegistrationTest, TypingIntoAFieldTheWheelTookOutOfSightBringsItBack)
{
    using host::ui::TextField;
    using host::ui::View;
    using Screen = TZMGRegisterViewController;
    using Field = TextField &(*)(Screen &);
    // The fields are given as functions of the screen and not as references, because every case
    // opens a new screen and the old fields are gone by then. Lambdas without captures convert to
    // the plain function pointer that the table holds.
    const Field number = [](Screen &s) -> TextField & { return *s.phoneRegisterView->iphoneTextField; };
    const Field code = [](Screen &s) -> TextField & { return *s.phoneRegisterView->testTextField; };
    const Field phonePassword = [](Screen &s) -> TextField & { return *s.phoneRegisterView->passwordTextField; };
    const Field name = [](Screen &s) -> TextField & { return *s.emailTextField; };
    const Field namePassword = [](Screen &s) -> TextField & { return *s.passwordTextField; };
    // The values are also the wheel's direction, so a case can pass its own straight on to
    // wheelToTheEnd.
    enum Wheel { TowardTop = -1, TowardEnd = 1 };
    const host::ui::Rect portrait{0, 0, 320, 480}, landscape{0, 0, 480, 320};
    const struct
    {
        const char *name;
        host::ui::Rect window;
        bool phoneTab;
        Field field;
        Wheel wheel;
        Field clicked = nullptr; // set where the field lies below the window until the keyboard comes: Tab from it
    } cases[] = {
        {"phone number", landscape, true, number, TowardTop},
        {"phone number", portrait, true, number, TowardEnd},
        {"code", portrait, true, code, TowardTop},
        {"code", portrait, true, code, TowardEnd},
        {"phone password", portrait, true, phonePassword, TowardTop},
        {"phone password", landscape, true, phonePassword, TowardEnd, code},
        {"name", landscape, false, name, TowardTop},
        {"name", portrait, false, name, TowardEnd},
        {"name password", landscape, false, namePassword, TowardTop},
        {"name password", landscape, false, namePassword, TowardEnd},
    };
    const auto span = [](const View &view) {
        const float top = view.convertToWindow(host::ui::Point{0, 0}).y;
        return std::pair<float, float>{top, top + view.frame().height};
    };
    // A lambda, so that a failing ASSERT ends that one case. The loop below still hides the
    // keyboard, pops the screen and goes on with the next.
    const auto run = [&](const auto &c) {
        if (c.phoneTab) {
            ASSERT_TRUE(screen->segmentedControl->tapSegment(1));
            Window::main().layoutIfNeeded();
            Window::main().displayIfNeeded();
            ASSERT_TRUE(screen->phoneRegisterView->iphoneTextField);
        }
        TextField &field = c.field(*screen);
        host::ui::ScrollView &scroll = *screen->scrollView;
        // The scroll view itself does not move when its content scrolls, so its top edge can be
        // read once.
        const float formTop = span(scroll).first;
        // Called when a check fails, so the message gives the places at that moment.
        const auto where = [&] {
            const auto [top, bottom] = span(field);
            return ::testing::Message() << "the field lies at " << top << ".." << bottom << ", the form's top at "
                                        << formTop << " and the panel's at " << Keyboard::shared().panel()->frame().y;
        };
        // Wholly between the form's top edge and the panel's, moved by the least: from above to the form's top
        // edge, from under the panel to 8 points clear of it (less where the room between them is short).
        const auto broughtBack = [&]() -> ::testing::AssertionResult {
            const auto [top, bottom] = span(field);
            const float panelTop = Keyboard::shared().panel()->frame().y;
            // The usual gap is 8 points, less where the room does not allow it. With 35 points
            // between the form's top and the panel and a field 30 high, the gap is 35 - 30 = 5.
            const float gap = std::min(8.0f, panelTop - formTop - field.frame().height);
            // Coming back into sight is not enough; it must be by the shortest way. A field that
            // had gone off above stops at the form's top edge, and one that was under the panel
            // stops just clear of it.
            const bool least = c.wheel == TowardEnd ? top == formTop : bottom == panelTop - gap;
            if (top >= formTop && bottom <= panelTop && least)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << where();
        };
        // The wheel turned over the form until it stops: the field where the case says.
        const auto wheelAway = [&]() -> ::testing::AssertionResult {
            if (auto stopped = vesktest::wheelToTheEnd(scroll, c.window.width / 2, formTop + 10, c.wheel); !stopped)
                return stopped;
            const auto [top, bottom] = span(field);
            // Makes sure that the field really went out of sight, at least in part. If it had
            // stayed, typing would have nothing to bring back and the test would pass for no
            // reason.
            if (c.wheel == TowardTop ? bottom > Keyboard::shared().panel()->frame().y : top < formTop)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the wheel left the field in sight: " << where();
        };

        // Tapping needs the field inside the window. Where it lies below until the form scrolls, a
        // field above it is tapped and Tab goes on from there.
        if (c.clicked) {
            ASSERT_TRUE(Window::main().tap(c.clicked(*screen)));
            ASSERT_TRUE(Keyboard::shared().pressTab());
        } else {
            ASSERT_TRUE(Window::main().tap(field));
        }
        ASSERT_TRUE(field.isFirstResponder());
        ASSERT_TRUE(Keyboard::shared().isVisible());
        // The name field already holds the proposal, so the text is compared with what was there
        // and not with a fixed one. Its seven characters leave room for one more under the limit
        // of 16.
        const std::string before = field.text();
        ASSERT_TRUE(wheelAway());
        ASSERT_TRUE(Keyboard::shared().insertText("7"));
        EXPECT_EQ(field.text(), before + "7");
        EXPECT_TRUE(broughtBack()) << "after a character";

        // Sent away a second time, because the first character has brought the field back.
        // Deleting has to do this as well as inserting.
        ASSERT_TRUE(wheelAway());
        ASSERT_TRUE(Keyboard::shared().deleteBackward());
        EXPECT_EQ(field.text(), before);
        EXPECT_TRUE(broughtBack()) << "after Backspace";
    };
    for (const auto &c : cases) {
        const bool turned = c.window.width > c.window.height;
        SCOPED_TRACE(std::string(c.name) + (c.wheel == TowardTop ? ", wheeled to the top" : ", wheeled to the end") +
                     (turned ? ", turned" : ""));
        Window::main().setFrame(c.window);
        navigation->view()->setFrame(c.window);
        host::ui::Screen::setStatusBarOrientation(turned ? 3 : 1);
        open();
        run(c);
        // The keyboard is shared by all screens, so it is put away before this one goes.
        Keyboard::shared().hide();
        navigation->popToRootViewController(false);
        screen.reset();
    }
}

// The phone form's messages while a field is edited, portrait and turned: the spinner while the code is
// asked for and while the number registers, "请稍候" once the code is on its way, and a refusal. Each is
// seen wholly: in the window, unclipped, and in front of the keyboard panel or above its top edge.
TEST_F(UserNameRegistrationTest, ThePhoneFormsMessagesAreSeenOverTheKeyboardPanel)
{
    using host::ui::View;
    // These two cases set the window's frame and the orientation before the screen opens, so the
    // messages are placed in the window they are judged by.
    const struct
    {
        const char *name;
        int orientation;
        host::ui::Rect window;
    } cases[] = {
        {"portrait", 1, {0, 0, 320, 480}},
        {"landscape", 3, {0, 0, 480, 320}},
    };
    // The visible indicator saying `text`, anywhere in the window.
    std::function<std::shared_ptr<ProgressIndicator>(View &, const std::string &)> find =
        [&](View &root, const std::string &text) -> std::shared_ptr<ProgressIndicator> {
        // The view's own indicators first, then its children, down through the tree. The lambda is
        // held in a std::function because it calls itself, which one declared with auto could not
        // do by that name.
        for (const auto &indicator : ProgressIndicator::allIndicators(root))
            if (indicator->isVisible() && indicator->text() == text)
                return indicator;
        for (const auto &child : root.subviews())
            if (auto found = find(*child, text))
                return found;
        return nullptr;
    };
    const auto expectSeen = [&](const std::string &text) {
        SCOPED_TRACE(text);
        const std::shared_ptr<ProgressIndicator> indicator = find(Window::main(), text);
        ASSERT_TRUE(indicator) << "not shown";
        const std::shared_ptr<View> &panel = Keyboard::shared().panel();
        // The messages are to be seen while editing, so a keyboard that closed would make the test
        // pointless. The panel must also stand directly on the window, as its place among the
        // window's subviews is compared below.
        ASSERT_TRUE(panel && panel->superview() == &Window::main()) << "the keyboard went";
        ASSERT_FALSE(indicator->subviews().empty());
        // The indicator itself can be as large as the view it covers. What a person sees is the
        // box inside it, so the box is what gets measured.
        const View &box = *indicator->subviews().front();
        const host::ui::Point corner = box.convertToWindow(host::ui::Point{0, 0});
        const host::ui::Rect shown{corner.x, corner.y, box.frame().width, box.frame().height};
        // Within the window and every view around it that clips.
        for (const View *around = indicator.get(); around; around = around->superview()) {
            // A view that does not clip cannot cut the box off and is passed over. The window is
            // checked in any case, since nothing is seen outside it.
            if (around != &Window::main() && !around->clipsToBounds())
                continue;
            const host::ui::Point at = around->convertToWindow(host::ui::Point{0, 0});
            EXPECT_TRUE(shown.x >= at.x && shown.y >= at.y && shown.x + shown.width <= at.x + around->frame().width &&
                        shown.y + shown.height <= at.y + around->frame().height)
                << "cut off at " << at.y << " by a view " << around->frame().height << " high";
        }
        // In front of the panel, or above it.
        const View *holder = indicator.get();
        // Climbs to the view that stands directly on the window. Which of two views is in front
        // can be read only from their order under the same parent, and the panel's parent is the
        // window.
        while (holder->superview() != &Window::main())
            holder = holder->superview();
        const auto &order = Window::main().subviews();
        const auto indexOf = [&](const View *view) {
            return std::find_if(order.begin(), order.end(), [&](const auto &each) { return each.get() == view; }) -
                   order.begin();
        };
        // A later place among the subviews is further in front. Standing behind the panel is fine
        // too, as long as the box ends above the panel's top edge.
        EXPECT_TRUE(indexOf(holder) > indexOf(panel.get()) || shown.y + shown.height <= panel->frame().y)
            << "the box reaches from " << shown.y << " to " << shown.y + shown.height
            << " behind the panel, whose top is at " << panel->frame().y;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window::main().setFrame(c.window);
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        open();
        ASSERT_TRUE(screen->segmentedControl->tapSegment(1));
        Window::main().layoutIfNeeded();
        Window::main().displayIfNeeded();
        TZMGIphoneRegisterView &phone = *screen->phoneRegisterView;
        ASSERT_TRUE(phone.iphoneTextField);

        // `send` run with the keyboard up and answered by `reply`: its spinner, then `answer`.
        const auto sendWhileEditing = [&](const char *path, GatewayReply reply, const std::function<void()> &send,
                                          const std::string &answer) {
            // The answer is in the queue before the request goes out. The spinner is then checked
            // before the main queue is drained, since handling the answer would take it away.
            gateway.enqueue("POST", path, std::move(reply));
            send();
            ASSERT_TRUE(Keyboard::shared().isVisible());
            expectSeen("加载中...");
            ASSERT_TRUE(drainUntil([&] { return find(Window::main(), answer) != nullptr; }));
            expectSeen(answer);
            // Lets the message go, so that it is not still on the window when the next request is
            // made.
            step(2.5);
        };
        // The number typed, the code asked for.
        ASSERT_TRUE(Window::main().tap(*phone.iphoneTextField));
        ASSERT_TRUE(Keyboard::shared().insertText("13800138000"));
        // Called directly and not through a tap, so that the number field stays in editing and the
        // keyboard stays up.
        sendWhileEditing(TZMGRegisterService::kCellphoneVerifyPath, GatewayReply::json(200, "{\"status\":1}"),
                         [&] { phone.getVerifyResult(); }, "请稍候");
        // The code and the password typed, the number registered and refused.
        ASSERT_TRUE(Keyboard::shared().pressTab());
        // Tab has moved from the number to the code, and the next one moves on to the password.
        // The text goes to whichever field is edited at that moment.
        ASSERT_TRUE(Keyboard::shared().insertText("246810"));
        ASSERT_TRUE(Keyboard::shared().pressTab());
        ASSERT_TRUE(Keyboard::shared().insertText("pw1357"));
        // The form answers this code with its own words: the reply says "验证码错误", and the toast
        // shown is "请输入有效的验证码".
        sendWhileEditing(TZMGRegisterService::kCellphoneRegisterPath,
                         GatewayReply::refusal(30001, "验证码错误", "wrong code"), [&] { phone.registInfoRequest(); },
                         "请输入有效的验证码");

        // True means that the keyboard was still up, so neither message had closed it.
        EXPECT_TRUE(Keyboard::shared().hide());
        navigation->popToRootViewController(false);
        screen.reset();
    }
}

TEST_F(UserNameRegistrationTest, TabSwitchAndPhoneViewFollowTheDevice)
{
    // The rows differ in system version, screen height and device kind. Profiles other than the
    // two ready-made ones are built by a lambda that changes one value of the phone's, so each row
    // shows what a single difference does.
    const struct
    {
        const char *name;
        host::DeviceProfile profile;
        host::ui::Rect window;
        bool stretches, border;
        host::ui::Rect landscapePhone; // width 0: the view's bounds
    } cases[] = {
        {"phone 7.0", host::DeviceProfile::phone(), {0, 0, 480, 320}, true, false, {0, 0, 480, 440}},
        {"phone 6.1", [] { auto p = host::DeviceProfile::phone(); p.systemVersion = "6.1"; return p; }(),
         {0, 0, 480, 320}, true, true, {0, 0, 480, 440}},
        {"phone 10.0", [] { auto p = host::DeviceProfile::phone(); p.systemVersion = "10.0"; return p; }(),
         {0, 0, 480, 320}, true, false, {0, 0, 480, 440}},
        {"640 x 1136", [] { auto p = host::DeviceProfile::phone(); p.pixelHeight = 1136; return p; }(),
         {0, 0, 568, 320}, true, false, {0, 0, 568, 440}},
        {"pad", host::DeviceProfile::pad(), {0, 0, 1024, 768}, false, false, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // Set before the window and the screen, since the screen reads the device while it is
        // being built.
        ASSERT_TRUE(host::DeviceProfile::set(c.profile)) << c.name;
        Window::main().setFrame(c.window);
        host::ui::Screen::setStatusBarOrientation(3);
        open();
        const auto &tabs = *screen->segmentedControl;
        // Made at its width; from then on a phone's control follows the view's width, a pad's keeps it.
        const float width = tabs.frame().width, viewWidth = screen->view()->frame().width;
        // A phone's control starts 301 wide in a view of the window's width and then keeps its
        // distance from the view's width. For a 480 window the difference is 301 - 480 = -179,
        // whatever the view's width has become. For a pad viewWidth cancels out on both sides,
        // which leaves a plain check for 520.
        EXPECT_EQ(width - viewWidth, c.stretches ? 301 - host::ui::Window::main().frame().width : 520 - viewWidth)
            << c.name;
        EXPECT_EQ((tabs.autoresizingMask() & host::ui::View::kFlexibleWidth) != 0, c.stretches) << c.name;
        // The three settings come together: on 6.1 the control draws its own border with round
        // corners and clips to it, on the others it does not.
        EXPECT_EQ(tabs.borderWidth() == 1 && tabs.cornerRadius() == 4 && tabs.clipsToBounds(), c.border) << c.name;
        EXPECT_EQ(tabs.titleForSegment(0), "用户名");
        EXPECT_EQ(tabs.titleForSegment(1), "手机");
        // Asks for a fresh layout, so that the sizes below come from the turned orientation and
        // not from the moment the screen was pushed.
        screen->view()->setNeedsLayout();
        Window::main().layoutIfNeeded();
        const host::ui::Rect bounds{0, 0, screen->view()->frame().width, screen->view()->frame().height};
        // On the phones the form is 440 high in a window of 320, so it is larger than what is
        // seen. The pad has room, and there the form simply takes the view's bounds.
        const host::ui::Rect expected = c.landscapePhone.width == 0 ? bounds : c.landscapePhone;
        EXPECT_EQ(screen->phoneRegisterView->frame().width, expected.width) << c.name;
        EXPECT_EQ(screen->phoneRegisterView->frame().height, expected.height) << c.name;
        EXPECT_EQ(screen->emailRegisterView->frame().width, bounds.width) << c.name;
        // The layout itself leaves 100 points more than the view when turned, and 50 when upright.
        EXPECT_EQ(screen->scrollView->contentSize().y, bounds.height + 100) << c.name;

        // Only the orientation value changes here; the window keeps its wide frame. The new sizes
        // therefore follow from that value and not from the shape of the window.
        host::ui::Screen::setStatusBarOrientation(1);
        screen->view()->setNeedsLayout();
        Window::main().layoutIfNeeded();
        EXPECT_EQ(screen->phoneRegisterView->frame().width, screen->view()->frame().width) << c.name;
        EXPECT_EQ(screen->scrollView->contentSize().y, screen->view()->frame().height + 50) << c.name;
        navigation->popToRootViewController(false);
        screen.reset();
        // Back to the standard profile, so that neither the next row nor a later test starts on
        // this one's device.
        host::DeviceProfile::reset();
    }
}

} // namespace
