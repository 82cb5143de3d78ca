// The phone registration view against the gateway stand-in: typing and pasting limits, validation messages,
// the SMS code request and its countdown on the stepped clock, registration followed by login and the delayed
// hand-over of the verification record, the error table, the retries, the scroll-size calls and the analytics
// page actions.
#include "SdkBundles.h"
#include "WebScreenTest.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/Account/Services/TZMGAccountService.h"
#include "Business/Register/TZMGRegisterService.h"
#include "Business/Register/Views/TZMGIphoneRegisterView.h"
#include "Common/RememberedAccounts.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"

#include "support/ImageCompare.h"
#include "support/PasteThroughKeys.h"

#include "defaults/UserDefaultsStore.h"
#include "dispatch/NotificationCenter.h"
#include "fs/AppPaths.h"
#include "ui/AlertView.h"

#include <filesystem>
#include <thread>

namespace {

using host::ui::AlertView;
using host::ui::Window;
using publishergateway::GatewayReply;

// A set that passes the checks: 11 digits, a password with no simple run, and a code of 6. The
// refused cases replace one of them at a time.
const char *const kNumber = "13800138000";
const char *const kPassword = "pw1357";
const char *const kCode = "246810";

// Each callback leaves one short word in `calls`, so a test can compare the order of different
// callbacks in a single list.
class RecordingRegisterHost : public TZMGRegisterDelegate
{
public:
    std::vector<std::string> calls;
    void gotoProtocolViewController() override { calls.push_back("protocol"); }
    void changeBigScrollViewContentSize() override { calls.push_back("big"); }
    void changeSmallScrollViewContentSize() override { calls.push_back("small"); }
    void backLoginViewController() override { calls.push_back("back"); }
};

// Records each record it gets, with what the game information and the thread were at that moment.
class RecordingAccountDelegate : public TZMGUserAccountDelegate
{
public:
    // Token and uid are copied while the callback runs. Read later, they could not show whether
    // the login was already stored when the record arrived.
    struct Call
    {
        Json::Value record;
        vesk::Text token, uid;
        bool mainThread = false;
    };
    std::vector<Call> calls;
    void userLoginSuccessWithVerifyData(const Json::Value &record) override
    {
        TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
        calls.push_back({record, info->token(), info->uid(), host::MainQueue::shared().isMainThread()});
    }
};

class PhoneRegistrationTest : public WebScreenTest
{
protected:
    void SetUp() override
    {
        // The base comes first, as `root` and the gateway belong to it.
        WebScreenTest::SetUp();
        vesktest::copySdkBundles();
        view = TZMGIphoneRegisterView::init();
        view->setFrame(host::ui::Rect{0, 0, 320, 400});
        registerHost = std::make_shared<RecordingRegisterHost>();
        view->delegate = registerHost;
        root->view()->addSubview(view);
        // The display pass creates the fields. Without it `fill` and the taps would follow null
        // pointers.
        view->displayIfNeeded();
        accountDelegate = std::make_shared<RecordingAccountDelegate>();
        TZMGGameInfo::sharedInstance()->setDelegate(accountDelegate);
        closeObserver = host::NotificationCenter::defaultCenter().addObserver("closeModalWindow", [this] {
            ++closeModal;
            // True when the window closes while no record has been delivered yet, which is the
            // order the hand-over promises.
            closedBeforeRecord = accountDelegate->calls.empty();
        });
    }

    void TearDown() override
    {
        // The observer captures this fixture, so it has to go before the fixture does. The
        // delegate is taken off the shared game information for the same reason, and the view is
        // released before the base takes its window contents apart.
        host::NotificationCenter::defaultCenter().removeObserver(closeObserver);
        TZMGGameInfo::sharedInstance()->setDelegate({});
        view.reset();
        WebScreenTest::TearDown();
    }

    // The order here is number, code, password, while `validationMessage` takes the password
    // before the code. All three are strings, so a mix-up would still compile.
    void fill(const std::string &number, const std::string &code, const std::string &password)
    {
        view->iphoneTextField->setText(number);
        view->testTextField->setText(code);
        view->passwordTextField->setText(password);
    }

    // A real touch through the window, so a toast or an alert lying over the button makes the tap
    // miss.
    void tapRegister() { ASSERT_TRUE(Window::main().tap(*view->findViewByText("进入游戏"))); }
    // The result of the tap is dropped on purpose: one test taps the button while it is disabled
    // and expects nothing to happen.
    void tapCode() { Window::main().tap(*view->VerifyButton); }

    // The alert on the window, if one shows.
    static std::shared_ptr<AlertView> alert()
    {
        for (const auto &subview : Window::main().subviews()) {
            if (auto shown = std::dynamic_pointer_cast<AlertView>(subview))
                return shown;
        }
        return nullptr;
    }

    // The form's messages show over the window.
    static bool toastShows(const std::string &text) { return Window::main().findViewByText(text) != nullptr; }

    // The path constants have no leading slash and the recorded paths do, hence the "/" put in
    // front. Each match adds one, as the comparison is worked out before the addition.
    size_t requestsTo(const std::string &path) const
    {
        size_t count = 0;
        for (const auto &request : gateway.requests())
            count += request.path == "/" + path;
        return count;
    }

    // Gives the body of the first request to that path; a retry has to be read from the request
    // list itself. With no such request, or a body that does not parse, the result is a null
    // value.
    Json::Value bodyOf(const std::string &path) const
    {
        for (const auto &request : gateway.requests()) {
            if (request.path == "/" + path)
                return TZMGBaseService::parseAnswer(request.body).value_or(Json::Value());
        }
        return Json::Value();
    }

    // How many page actions with `code` the analytics wrote.
    static int pageActions(const std::string &code)
    {
        // The log is searched as plain text, so a code that begins a longer code would count that
        // one too.
        const std::string log = readFile(host::AppPaths::documentsDir() + "/NEWRVX/Log/event.log");
        int count = 0;
        for (size_t at = log.find("PA02_" + code); at != std::string::npos; at = log.find("PA02_" + code, at + 1))
            ++count;
        return count;
    }

    // Moves the clock, running the main queue's delayed tasks and timers as the run loop would.
    void advance(double seconds)
    {
        // Small steps let work that schedules further work fall due in turn. The 1e-9 is there
        // because repeated additions of 0.1 do not meet a total such as 2.5 exactly and could
        // otherwise add one step too many; the last step is cut to what remains, so 0.25 runs as
        // 0.1, 0.1 and 0.05.
        for (double done = 0; done + 1e-9 < seconds; done += 0.1) {
            clock.advance(std::min(0.1, seconds - done));
            host::MainQueue::shared().drain();
            host::Timer::fireDueTimers();
        }
    }

    std::shared_ptr<TZMGIphoneRegisterView> view;
    std::shared_ptr<RecordingRegisterHost> registerHost;
    std::shared_ptr<RecordingAccountDelegate> accountDelegate;
    int closeModal = 0;
    bool closedBeforeRecord = false;
    int closeObserver = 0;
};

TEST_F(PhoneRegistrationTest, ContentWaitsForTheFirstDisplayPass)
{
    auto fresh = TZMGIphoneRegisterView::init();
    // `init` alone builds no fields, so code that reaches for them must wait for the first display
    // pass.
    EXPECT_FALSE(fresh->iphoneTextField);
    fresh->setFrame(host::ui::Rect{0, 0, 320, 400});
    root->view()->addSubview(fresh);
    fresh->displayIfNeeded();
    ASSERT_TRUE(fresh->iphoneTextField && fresh->testTextField && fresh->passwordTextField && fresh->VerifyButton);
    EXPECT_EQ(fresh->VerifyButton->frame().width, 303);
    EXPECT_EQ(fresh->iphoneTextField->placeholder(), "手机号");
    EXPECT_TRUE(fresh->passwordTextField->isSecureTextEntry());
}

TEST_F(PhoneRegistrationTest, TypingKeepsTheHeadWithinEachLimit)
{
    const std::string emoji = "\xF0\x9F\x98\x80"; // one character, two UTF-16 units
    // Pointers to members name the field without a view, and the loop applies them to the view of
    // the running test. The limits are 11 for the number, 6 for the code and 16 for the password.
    const struct
    {
        std::shared_ptr<host::ui::TextField> TZMGIphoneRegisterView::*field;
        std::string before;
        size_t location, length;
        // Lengths count UTF-16 units and a character is never split. "12345" plus the emoji would
        // be 7 units, so the emoji is dropped whole, while "1234" plus the emoji is exactly 6 and
        // stays. Fifteen letters plus the emoji would be 17 of 16, so it is dropped as well. The
        // Chinese characters count one unit each.
        std::string typed, after;
    } cases[] = {
        {&TZMGIphoneRegisterView::iphoneTextField, "13800138000", 11, 0, "5", "13800138000"},
        {&TZMGIphoneRegisterView::iphoneTextField, "", 0, 0, "138001380001234", "13800138000"},
        {&TZMGIphoneRegisterView::iphoneTextField, "1380013800", 10, 0, "0", "13800138000"},
        {&TZMGIphoneRegisterView::testTextField, "123456", 6, 0, "7", "123456"},
        {&TZMGIphoneRegisterView::testTextField, "12345", 5, 0, emoji, "12345"},
        {&TZMGIphoneRegisterView::testTextField, "1234", 4, 0, emoji, "1234" + emoji},
        {&TZMGIphoneRegisterView::passwordTextField, std::string(16, 'a'), 16, 0, "b", std::string(16, 'a')},
        {&TZMGIphoneRegisterView::passwordTextField, std::string(15, 'a'), 15, 0, emoji, std::string(15, 'a')},
        {&TZMGIphoneRegisterView::passwordTextField, "ab", 1, 0, "找回", "a找回b"},
    };
    for (const auto &c : cases) {
        host::ui::TextField &field = *(view.get()->*c.field);
        field.setText(c.before);
        field.replaceCharacters(c.location, c.length, c.typed);
        EXPECT_EQ(field.text(), c.after) << c.before << " + " << c.typed;
    }
}

// Ctrl+V into each field: an overlong paste keeps the head of the combined text, over a selection or at a
// caret in the middle as at the end, and the code the stand-in printed goes into its field whole.
TEST_F(PhoneRegistrationTest, APasteKeepsTheHeadOfTheCombinedTextWithinEachLimit)
{
    using host::ui::TextRange;
    // The combined text is cut at its end, not the pasted part. "1380000" with "9999" at caret 3
    // gives 11 digits and fits; with "99999" it gives 138999990000, and the last old digit falls
    // off. A selection is replaced before the length counts, so pasting 11 digits over 11 loses
    // none.
    const struct
    {
        std::shared_ptr<host::ui::TextField> TZMGIphoneRegisterView::*field;
        std::string before;
        // A range of length 0 is a bare caret: {3, 0} inserts after the third character, {0, 11}
        // replaces the whole number.
        std::optional<TextRange> selected; // none: the caret at the end
        std::string pasted, after;
    } cases[] = {
        {&TZMGIphoneRegisterView::iphoneTextField, "", {}, "138001380001234", "13800138000"},
        {&TZMGIphoneRegisterView::iphoneTextField, "13900000000", TextRange{0, 11}, "13800138000", "13800138000"},
        {&TZMGIphoneRegisterView::iphoneTextField, "1380000", TextRange{3, 0}, "9999", "13899990000"},
        {&TZMGIphoneRegisterView::iphoneTextField, "1380000", TextRange{3, 0}, "99999", "13899999000"},
        {&TZMGIphoneRegisterView::testTextField, "", {}, kCode, kCode},
        {&TZMGIphoneRegisterView::testTextField, "", {}, "246810 is your code", "246810"},
        {&TZMGIphoneRegisterView::testTextField, "111111", TextRange{0, 6}, kCode, kCode},
        {&TZMGIphoneRegisterView::testTextField, "12", TextRange{1, 0}, "34567", "134567"},
        {&TZMGIphoneRegisterView::passwordTextField, "", {}, std::string(20, 'p'), std::string(16, 'p')},
        {&TZMGIphoneRegisterView::passwordTextField, "abcd", TextRange{2, 0}, std::string(14, 'x'), "ab" + std::string(14, 'x')},
    };
    for (const auto &c : cases) {
        host::ui::TextField &field = *(view.get()->*c.field);
        ASSERT_TRUE(testsupport::pasteInto(field, c.before, c.selected, c.pasted));
        EXPECT_EQ(field.text(), c.after) << c.before << " + " << c.pasted;
    }
}

TEST_F(PhoneRegistrationTest, ValidationMessagesInOrder)
{
    // An empty message means that the input is accepted. The code is checked for its length alone,
    // so "abcdef" passes. A password is too simple when its characters are all the same or run up
    // or down one by one: "1234" and "4321" are refused, "1235" and "1212" are not. Space,
    // full-width comma and curly quote are forbidden, the backslash is allowed.
    const struct
    {
        // The literals with byte escapes are written in two pieces because a hex escape takes in
        // as many hex digits as follow: without the break, the 1357 would become part of the
        // escape.
        const char *number, *code, *password, *message;
    } cases[] = {
        {"1380013800a", kCode, kPassword, "请输入有效的手机号"},
        {"1380013800", kCode, kPassword, "请输入有效的手机号"},
        {"", kCode, kPassword, "请输入有效的手机号"},
        {kNumber, "12345", kPassword, "请输入有效的验证码"},
        {kNumber, "", kPassword, "请输入有效的验证码"},
        {kNumber, "abcdef", kPassword, ""},
        {kNumber, kCode, "", "请输入有效的密码"},
        {kNumber, kCode, "135", "请输入4～16位密码"},
        {kNumber, kCode, kNumber, "密码不能与手机号相同"},
        {kNumber, kCode, "1111", "您的密码过于简单，请重新输入"},
        {kNumber, kCode, "1234", "您的密码过于简单，请重新输入"},
        {kNumber, kCode, "abcd", "您的密码过于简单，请重新输入"},
        {kNumber, kCode, "4321", "您的密码过于简单，请重新输入"},
        {kNumber, kCode, "1235", ""},
        {kNumber, kCode, "1212", ""},
        {kNumber, kCode, "pw 1357", "密码不能含有空格、逗号、单双引号"},
        {kNumber, kCode, "pw\xEF\xBC\x8C" "1357", "密码不能含有空格、逗号、单双引号"},
        {kNumber, kCode, "pw\xE2\x80\x9C" "13", "密码不能含有空格、逗号、单双引号"},
        {kNumber, kCode, "pw\\1357", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZMGIphoneRegisterView::validationMessage(c.number, c.password, c.code), c.message)
            << c.number << " / " << c.code << " / " << c.password;
}

TEST_F(PhoneRegistrationTest, RefusedTapsToastEmptyThePasswordAndSendNothing)
{
    fill("1380013800a", kCode, kPassword);
    tapRegister();
    EXPECT_TRUE(toastShows("请输入有效的手机号"));
    // The password is emptied although the number was at fault, so the player has to type it again
    // after any of the refusals tried here.
    EXPECT_EQ(view->passwordTextField->text(), "");
    // The toast takes the touches while it shows; once it is gone the next tap reaches the view.
    advance(2.5);
    EXPECT_FALSE(toastShows("请输入有效的手机号"));
    // All three fields are filled again, since the refusal before this one emptied the password.
    fill(kNumber, kCode, "4321");
    tapRegister();
    EXPECT_TRUE(toastShows("您的密码过于简单，请重新输入"));
    advance(2.5);
    fill("1380013800", kCode, kPassword);
    // Asking for a code checks the number too, and a refusal here empties the password just as one
    // of the registration does.
    tapCode();
    EXPECT_EQ(view->passwordTextField->text(), "");
    EXPECT_TRUE(gateway.requests().empty());
    // Recorded before the validation, so refused taps count too.
    EXPECT_EQ(pageActions("MZC"), 2);
    EXPECT_EQ(pageActions("MYZ"), 1);
}

TEST_F(PhoneRegistrationTest, CodeRequestStartsA59SecondCountdown)
{
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneVerifyPath, GatewayReply::json(200, "{\"status\":1}"));
    fill(kNumber, "", "");
    tapCode();
    // The countdown starts when the answer has come and shows 59 at once, before any second has
    // passed.
    ASSERT_TRUE(drainUntil([&] { return view->VerifyButton->text() == "重新获取验证码(59)"; }));
    Json::Value account;
    account["account"] = kNumber;
    EXPECT_EQ(bodyOf(TZMGRegisterService::kCellphoneVerifyPath), account);
    EXPECT_TRUE(toastShows("请稍候"));
    // The button is disabled for the whole countdown, which is what keeps a second code from being
    // requested.
    EXPECT_FALSE(view->VerifyButton->isUserInteractionEnabled());
    tapCode(); // taken by nothing while it waits
    // Second 1 shows 58 and second 58 shows 01, padded to two digits. The 59th second is stepped
    // after the loop, because it brings back the plain title instead of a zero.
    for (int second = 1; second <= 58; ++second) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "重新获取验证码(%02d)", 59 - second);
        // The clock may move only once the countdown is waiting on it again. A step taken earlier
        // would be missed and the title would stay one second behind.
        ASSERT_TRUE(drainUntil([&] { return clock.waiterCount() == 1; }));
        clock.advance(1.0);
        ASSERT_TRUE(drainUntil([&] { return view->VerifyButton->text() == expected; })) << expected;
    }
    EXPECT_FALSE(view->VerifyButton->isUserInteractionEnabled());
    ASSERT_TRUE(drainUntil([&] { return clock.waiterCount() == 1; }));
    clock.advance(1.0);
    ASSERT_TRUE(drainUntil([&] { return view->VerifyButton->text() == "获取验证码"; }));
    EXPECT_TRUE(view->VerifyButton->isUserInteractionEnabled());
    // Still one request, so the tap made during the countdown sent nothing.
    EXPECT_EQ(requestsTo(TZMGRegisterService::kCellphoneVerifyPath), 1u);
}

TEST_F(PhoneRegistrationTest, FailedCodeRequestAlertsAndRetries)
{
    // The replies are used in the order they are queued: the first try loses its connection and
    // the retry gets the refusal.
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneVerifyPath, GatewayReply::drop());
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneVerifyPath,
                    GatewayReply::json(400, "{\"error_code\":22016,\"client_message\":\"号码不对\"}"));
    fill(kNumber, "", "");
    tapCode();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    // The tag says which request failed, and so which one the alert's button has to send again.
    EXPECT_EQ(alert()->tag(), TZMGIphoneRegisterView::kCodeAlertTag);
    EXPECT_EQ(alert()->message(), std::optional<std::string>("网络出问题了，请稍候再试"));
    // A failed request starts no countdown, so the player can ask again immediately.
    EXPECT_EQ(view->VerifyButton->text(), "获取验证码");
    EXPECT_TRUE(view->VerifyButton->isUserInteractionEnabled());
    alert()->dismissWithClickedButtonIndex(1);
    // Error 22016 has a text of its own, which is shown instead of the server's "号码不对".
    ASSERT_TRUE(drainUntil([&] { return toastShows("请输入有效的手机号"); }));
    EXPECT_EQ(requestsTo(TZMGRegisterService::kCellphoneVerifyPath), 2u);
    // The retry from the alert is recorded like a tap on the button, which makes two.
    EXPECT_EQ(pageActions("MYZ"), 2);
}

TEST_F(PhoneRegistrationTest, RegistrationLogsInAndHandsTheRecordOverThreeSecondsLater)
{
    // An account from before shows that the new one is added behind it and does not replace the
    // list. The old token set below must likewise give way to the one from the login.
    vesk::RememberedAccounts::remember("old-account");
    dataSource->qqAppId = "qq-app-7";
    TZMGGameInfo::sharedInstance()->setToken(std::string("tk-before"));
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneRegisterPath, GatewayReply::json(200, "{\"status\":1}"));
    gateway.enqueue("POST", TZMGAccountService::kLoginPath,
                    GatewayReply::json(200, "{\"uid\":\"u-77\",\"token\":\"tk-77\"}"));
    fill(kNumber, kCode, kPassword);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    tapRegister();
    const bool closed = drainUntil([&] { return closeModal > 0; });
    // The captured output is collected before the ASSERT, which would otherwise leave the test
    // with the capture still running.
    const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closedBeforeRecord);
    for (const std::string &secret : {std::string(kPassword), TZMGDesUtil::DESEncrypt(kPassword), std::string("tk-77")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log:\n" << log;

    // The two requests name the player differently, `account` here and `username` in the login,
    // but carry the same encrypted password.
    const Json::Value registration = bodyOf(TZMGRegisterService::kCellphoneRegisterPath);
    EXPECT_EQ(registration["account"].asString(), kNumber);
    EXPECT_EQ(registration["captcha"].asString(), kCode);
    EXPECT_EQ(registration["password"].asString(), TZMGDesUtil::DESEncrypt(kPassword));
    const Json::Value login = bodyOf(TZMGAccountService::kLoginPath);
    EXPECT_EQ(login["username"].asString(), kNumber);
    EXPECT_EQ(login["password"].asString(), TZMGDesUtil::DESEncrypt(kPassword));
    EXPECT_EQ(login["phone"].asString(), "");
    EXPECT_EQ(gateway.requests().front().path, std::string("/") + TZMGRegisterService::kCellphoneRegisterPath);

    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>(kNumber));
    EXPECT_EQ(vesk::RememberedAccounts::stored(), (std::vector<std::string>{"old-account", kNumber}));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->userAccount(), vesk::Text(kNumber));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->token(), vesk::Text("tk-77"));
    EXPECT_TRUE(toastShows("登录成功"));

    // 2.9 s and then 0.2 s step over the three seconds between the closing of the window and the
    // record. The token and the account are already stored before that delay is over.
    advance(2.9);
    EXPECT_TRUE(accountDelegate->calls.empty());
    // The registration's screens are gone: the login's indicator says that the login runs on.
    const auto waiting = vesk::loginHandOverIndicator();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->text(), vesk::kLoginHandOverText);
    advance(0.2);
    ASSERT_EQ(accountDelegate->calls.size(), 1u);
    EXPECT_FALSE(vesk::loginHandOverIndicator()) << "it goes as the record is handed over";
    // `waiting` still holds the indicator, so it can be seen that it was taken off its parent and
    // not merely hidden.
    EXPECT_EQ(waiting->superview(), nullptr);
    const auto &call = accountDelegate->calls[0];
    EXPECT_TRUE(call.mainThread);
    EXPECT_EQ(call.token, vesk::Text("tk-77"));
    EXPECT_EQ(call.uid, vesk::Text("u-77"));
    EXPECT_EQ(call.record["opcode"].asString(), "10001");
    Json::Value wrapper;
    // The record is nested: `data` is JSON kept as text, its `validateInfo` is encrypted, and
    // decrypting that gives the JSON with the members.
    ASSERT_TRUE(Json::Reader().parse(call.record["data"].asString(), wrapper));
    const vesk::Text inner = TZMGDesUtil::DESDecrypt(wrapper["validateInfo"].asString());
    ASSERT_TRUE(inner);
    Json::Value members;
    ASSERT_TRUE(Json::Reader().parse(*inner, members));
    EXPECT_EQ(members.getMemberNames(),
              (std::vector<std::string>{"appid", "deviceid", "token", "type", "uid", "userip"}));
    // The parsed names come back sorted and say nothing about the order in the text, so that is
    // checked on the text itself: position 1 is right behind the opening brace.
    EXPECT_EQ(inner->find("\"uid\""), 1u) << "uid comes first: " << *inner;
    EXPECT_EQ(members["type"].asString(), "c");
    EXPECT_EQ(members["appid"].asString(), "qq-app-7");
    EXPECT_EQ(members["token"].asString(), "tk-77");
    // Five more seconds bring no second record.
    advance(5.0);
    EXPECT_EQ(accountDelegate->calls.size(), 1u);
}

TEST_F(PhoneRegistrationTest, ErrorTableOfTheRegistration)
{
    // The error code may be a number or a text and is treated alike. 30001 and 22016 have fixed
    // messages, and the other codes here show the server's own. The last case is a refusal
    // although its status is 200, so the status alone does not mean success.
    const struct
    {
        GatewayReply reply;
        const char *toast;
    } cases[] = {
        {GatewayReply::json(400, "{\"error_code\":30001,\"client_message\":\"验证码错\"}"), "请输入有效的验证码"},
        {GatewayReply::json(400, "{\"error_code\":\"30001\",\"client_message\":\"验证码错\"}"), "请输入有效的验证码"},
        {GatewayReply::json(400, "{\"error_code\":22016,\"client_message\":\"号码错\"}"), "请输入有效的手机号"},
        {GatewayReply::json(400, "{\"error_code\":400404,\"client_message\":\"服务忙\"}"), "服务忙"},
        {GatewayReply::json(200, "{\"error_code\":\"50000\",\"client_message\":\"已注册\"}"), "已注册"},
    };
    for (const auto &c : cases) {
        gateway.enqueue("POST", TZMGRegisterService::kCellphoneRegisterPath, c.reply);
        fill(kNumber, kCode, kPassword);
        tapRegister();
        ASSERT_TRUE(drainUntil([&] { return toastShows(c.toast); })) << c.toast;
        EXPECT_FALSE(alert()) << c.toast;
        EXPECT_EQ(view->passwordTextField->text(), kPassword) << "a server refusal keeps the fields";
        // The toast has to be gone before the next round, because it would take the tap meant for
        // the button.
        advance(3.0);
    }
    EXPECT_EQ(requestsTo(TZMGAccountService::kLoginPath), 0u);
    EXPECT_EQ(closeModal, 0);

    // A lost connection raises an alert with a retry where a refusal by the server shows a toast.
    // The fields still hold the last round's texts, so they are not filled again.
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneRegisterPath, GatewayReply::drop());
    tapRegister();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->tag(), TZMGIphoneRegisterView::kRegisterAlertTag);
    alert()->dismissWithClickedButtonIndex(0);
    // Five refusals and the dropped request make six: button 0 closes the alert without sending
    // again.
    EXPECT_EQ(requestsTo(TZMGRegisterService::kCellphoneRegisterPath), 6u);
}

TEST_F(PhoneRegistrationTest, RefusedLoginReturnsToTheLoginScreen)
{
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneRegisterPath, GatewayReply::json(200, "{\"status\":1}"));
    gateway.enqueue("POST", TZMGAccountService::kLoginPath,
                    GatewayReply::json(400, "{\"error_code\":30001,\"client_message\":\"账号被锁定\"}"));
    fill(kNumber, kCode, kPassword);
    tapRegister();
    ASSERT_TRUE(drainUntil([&] { return !registerHost->calls.empty(); }));
    // The account exists by now but the login was refused, so the player is taken back to log in
    // by hand. The number stays stored under "name", the window is not closed and no record
    // follows.
    EXPECT_EQ(registerHost->calls, std::vector<std::string>{"back"});
    EXPECT_TRUE(toastShows("账号被锁定"));
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>(kNumber));
    EXPECT_EQ(closeModal, 0);
    advance(5.0);
    EXPECT_TRUE(accountDelegate->calls.empty());
}

TEST_F(PhoneRegistrationTest, RetryAfterAFailedLoginSendsOnlyTheLoginAgain)
{
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneRegisterPath, GatewayReply::json(200, "{\"status\":1}"));
    gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::drop());
    gateway.enqueue("POST", TZMGAccountService::kLoginPath,
                    GatewayReply::json(200, "{\"uid\":\"u-8\",\"token\":\"tk-8\"}"));
    fill(kNumber, kCode, kPassword);
    tapRegister();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    // The alert carries the login's own tag, since the registration went through and must not be
    // sent a second time.
    EXPECT_EQ(alert()->tag(), TZMGIphoneRegisterView::kLoginAlertTag);
    // The player edits the fields meanwhile; the retry sends the texts of the registration.
    view->passwordTextField->setText("changed");
    alert()->dismissWithClickedButtonIndex(1);
    ASSERT_TRUE(drainUntil([&] { return closeModal > 0; }));
    EXPECT_EQ(requestsTo(TZMGRegisterService::kCellphoneRegisterPath), 1u);
    EXPECT_EQ(requestsTo(TZMGAccountService::kLoginPath), 2u);
    // Request 0 is the registration, 1 the failed login and 2 the retry. Equal bodies prove that
    // the "changed" password typed in between was not used.
    EXPECT_EQ(gateway.requests().back().body, gateway.requests()[1].body);
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->uid(), vesk::Text("u-8"));
}

TEST_F(PhoneRegistrationTest, ScrollSizeCallsFollowTheFields)
{
    // As taps on the fields start editing.
    view->iphoneTextField->becomeFirstResponder();
    view->testTextField->becomeFirstResponder();
    view->passwordTextField->becomeFirstResponder();
    view->BackgroundTap();
    view->testTextField->becomeFirstResponder();
    view->testTextField->resignFirstResponder();
    // One "big" for each of the three fields, "small" for the tap on the background, "big" for the
    // field entered again, and one more "big" when that field gives up the focus directly. Only
    // the background tap brings the small size back.
    EXPECT_EQ(registerHost->calls, (std::vector<std::string>{"big", "big", "big", "small", "big", "big"}));
    ASSERT_TRUE(Window::main().tap(*view->findViewByText("《诺凡用户协议》")));
    EXPECT_EQ(registerHost->calls.back(), "protocol");
}

} // namespace
