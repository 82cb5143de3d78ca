// The account login screen against the gateway stand-in: typing and pasting limits (and the cuts of every
// limited field of the registration it leads to, which keep whole characters), validation, the login and
// its answer (body, record, session, remembered accounts, events, no secrets in the log), the failures and
// the editing keys the retry alert holds, the ways out, and the frames of both layouts on four devices.
#include "LimitCuts.h"
#include "LoginScreenTest.h"

#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Register/RegistrationInput.h"
#include "Business/Register/TZMGRegisterService.h"
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"
#include "Common/RememberedAccounts.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGUserDefaultConfig.h"

#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/Screen.h"
#include "ui/UrlOpener.h"

#include "support/PasteThroughKeys.h"

#include <filesystem>

namespace {

using host::ui::Rect;
using host::ui::TextField;
using host::ui::Window;
using publishergateway::GatewayReply;

// Six characters with no space, comma or quote, so it passes the length and character rules that
// the validation test checks, wherever the password itself is not the subject.
const char *const kPassword = "pw9753";

// Appends the unit whole each time, so a multi-byte character stays intact. A count of zero or
// less gives an empty string.
std::string repeat(const std::string &unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Binary mode keeps each byte as stored. A file that cannot be opened reads as an empty string
// rather than as an error.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins the content of the entries directly inside the preferences directory, without descending
// further. Their order is unspecified, which is enough for a caller that only searches the result
// for a substring.
std::string defaultsFiles()
{
    std::string all;
    for (const auto &entry : std::filesystem::directory_iterator(host::AppPaths::preferencesDir()))
        all += readAll(entry.path().string());
    return all;
}

// Each row puts a text in the field and then replaces an empty range at its end, as a typed
// character would. The limits, 49 for the account and 16 for the password, count UTF-16 units: 48
// letters plus an emoji would make 50, so the emoji is dropped and 48 remain.
TEST_F(LoginScreenTest, TypingIsCutAtTheLimitsOnWholeCharacters)
{
    open();
    TextField &account = *screen->txtLogin;
    TextField &password = *screen->txtPassword;
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    const struct
    {
        TextField *field;
        std::string before, typed, after;
    } cases[] = {
        {&account, repeat("a", 48), "b", repeat("a", 48) + "b"},
        {&account, repeat("a", 49), "b", repeat("a", 49)},
        {&account, "", repeat("x", 60), repeat("x", 49)},
        {&account, repeat("a", 48), emoji, repeat("a", 48)}, // the pair would be split at 49: left out whole
        {&password, repeat("p", 15), "q", repeat("p", 15) + "q"},
        {&password, repeat("p", 16), "q", repeat("p", 16)},
        {&password, repeat("p", 15), emoji, repeat("p", 15)},
        {&password, "", repeat("密", 20), repeat("密", 16)},
    };
    for (const auto &c : cases) {
        c.field->setText(c.before);
        // The position is counted in UTF-16 units, not in bytes, hence the conversion of the text
        // that is already there.
        c.field->replaceCharacters(TextField::utf16Length(c.before), 0, c.typed);
        EXPECT_EQ(c.field->text(), c.after) << c.before << " + " << c.typed;
    }
    // The keyboard's typing goes the same way.
    account.setText(repeat("k", 47));
    ASSERT_TRUE(account.becomeFirstResponder());
    // From 47 characters the first two keys reach 49, and the third finds no room.
    for (const char *key : {"1", "2", "3"})
        host::ui::Keyboard::shared().insertText(key);
    EXPECT_EQ(account.text(), repeat("k", 47) + "12");
}

// Ctrl+V goes through the same rule as typing, with the range it replaces: the head of the combined text
// within the limit, on whole characters.
TEST_F(LoginScreenTest, APasteIsCutAtTheLimitsWithTheRangeItReplaces)
{
    open();
    TextField &account = *screen->txtLogin;
    TextField &password = *screen->txtPassword;
    const std::string emoji = "\xF0\x9F\x98\x80";
    // The cut applies to the combined text, so a paste in the middle pushes out the tail. With 40
    // letters, the caret at 20 and 10 pasted, the total is 50 and the last old letter goes: 20 +
    // 10 + 19. In the same way "pw" leaves room for 14 of the 20 pasted characters. The last row
    // shows that a paste stops at its line break.
    const struct
    {
        TextField *field;
        std::string before;
        std::optional<host::ui::TextRange> selected; // none: the caret at the end, where the keys put it
        std::string pasted, after;
    } cases[] = {
        {&account, "", {}, repeat("x", 60), repeat("x", 49)},
        {&account, "vantor01", host::ui::TextRange{0, 8}, repeat("y", 60), repeat("y", 49)},
        {&account, repeat("a", 48), host::ui::TextRange{0, 0}, "bc", "bc" + repeat("a", 47)},
        {&account, repeat("a", 40), host::ui::TextRange{20, 0}, repeat("b", 10), repeat("a", 20) + repeat("b", 10) + repeat("a", 19)},
        {&account, repeat("a", 47), {}, "b" + emoji, repeat("a", 47) + "b"},
        {&account, "vantor01", host::ui::TextRange{6, 2}, "02", "vantor02"},
        {&password, "", {}, repeat("p", 20), repeat("p", 16)},
        {&password, "pw", {}, repeat("密", 20), "pw" + repeat("密", 14)},
        {&password, "", {}, "secret\nmore", "secret"},
    };
    for (const auto &c : cases) {
        // A false result ends the test here, since the comparison below means nothing if the paste
        // did not go through.
        ASSERT_TRUE(testsupport::pasteInto(*c.field, c.before, c.selected, c.pasted));
        EXPECT_EQ(c.field->text(), c.after) << c.before << " + " << c.pasted;
    }
}

// Every field the login and the registration it leads to limit, typed as a person types: a flag, an
// accented letter or a joined family that would pass the limit is left out whole, the password fields'
// too, and digits are cut where they always were.
TEST_F(LoginScreenTest, ACutToALimitKeepsWholeCharactersOnTheLoginAndBothRegistrationTabs)
{
    // Runs the shared set of cuts for one limit through one field. The limits passed in are the
    // screens' own constants, so the cases follow if a limit changes.
    const auto expectCuts = [](const char *name, TextField &field, size_t limit) {
        for (const vesktest::LimitCut &cut : vesktest::limitCuts(limit))
            EXPECT_EQ(vesktest::typeCut(field, cut), cut.kept) << name << ", " << cut.what;
    };
    open();
    expectCuts("account", *screen->txtLogin, TZMGLoginViewController::kAccountLimit);
    expectCuts("password", *screen->txtPassword, TZMGLoginViewController::kPasswordLimit);

    // The answer is queued before the tap, because opening the registration screen sends the
    // request for a proposed name.
    gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath, GatewayReply::json(200, "{\"cn\":\"vk1\"}"));
    // The pointer returned by lock() lives until the end of the whole expression, so the button
    // stays alive through the tap.
    ASSERT_TRUE(Window::main().tap(*screen->quickEntryButton.lock()));
    step(1.0);
    // The proposed name in before the typing, so that it lands in no row.
    ASSERT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
    // Once the request threads have ended, their results may still wait on the main queue.
    // Draining it runs them now instead of in the middle of the typing.
    host::MainQueue::shared().drain();
    // The cast also checks the navigation: it gives null if any other kind of screen is on top,
    // and the assertion then stops the test before the fields are used.
    auto *registration = dynamic_cast<TZMGRegisterViewController *>(loginNavigation->topViewController());
    ASSERT_TRUE(registration);
    expectCuts("user name", *registration->emailTextField, vesk::registration::kFieldLimit);
    expectCuts("registration password", *registration->passwordTextField, vesk::registration::kFieldLimit);

    // Segment 1 is the phone tab. Its fields may be read only after the layout and display passes
    // that follow.
    ASSERT_TRUE(registration->segmentedControl->tapSegment(1));
    Window::main().layoutIfNeeded();
    Window::main().displayIfNeeded(); // the phone view makes its fields at its first display pass
    ASSERT_TRUE(registration->phoneRegisterView->iphoneTextField);
    TZMGIphoneRegisterView &phone = *registration->phoneRegisterView;
    expectCuts("phone number", *phone.iphoneTextField, TZMGIphoneRegisterView::kNumberLimit);
    expectCuts("phone password", *phone.passwordTextField, TZMGIphoneRegisterView::kPasswordLimit);
    expectCuts("code", *phone.testTextField, TZMGIphoneRegisterView::kCodeLimit);
    // The keyboard is one shared object, so it is put away rather than left up when the test ends.
    host::ui::Keyboard::shared().hide();
}

// While the retry alert holds the window, none of the editing keys reaches the field behind it; once the
// alert has gone they reach it again.
TEST_F(LoginScreenTest, NoEditingKeyReachesTheFieldBehindTheRetryAlert)
{
    open();
    TextField &account = *screen->txtLogin;
    fill("player", kPassword);
    ASSERT_TRUE(account.becomeFirstResponder());
    // Selects "ay" in "player". With a selection in the middle, cut, delete and each caret move
    // would all leave a visible change if they got through.
    account.setSelectedRange(host::ui::TextRange{2, 2});
    // The dropped connection is what brings up the retry alert.
    gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::drop());
    screen->Login();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    // The field still has the focus under the alert, so the refusals below come from the alert and
    // not from a missing first responder.
    ASSERT_EQ(Window::main().firstResponder(), &account);

    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    // Something must be on the pasteboard, or a refused paste would prove nothing. It also differs
    // from the selection, so a cut or copy that got through would show as a changed pasteboard.
    host::ui::Pasteboard::general().setString("pasted");
    const struct
    {
        const char *name;
        // Returns what the keyboard reports: false while the alert holds the key back, true once
        // the field takes it.
        std::function<bool()> press;
    } held[] = {
        {"Ctrl+V", [&] { return keys.paste(); }},
        {"Ctrl+X", [&] { return keys.cut(); }},
        {"Ctrl+C", [&] { return keys.copy(); }},
        {"Ctrl+A", [&] { return keys.selectAll(); }},
        {"Delete", [&] { return keys.deleteForward(); }},
        {"Left", [&] { return keys.moveCaret(host::ui::CaretMove::Left, false); }},
        {"Right", [&] { return keys.moveCaret(host::ui::CaretMove::Right, false); }},
        {"Shift+Home", [&] { return keys.moveCaret(host::ui::CaretMove::Home, true); }},
        {"End", [&] { return keys.moveCaret(host::ui::CaretMove::End, false); }},
    };
    // Text, selection and pasteboard are checked after every key, so each row starts from the same
    // state and a failure names the key that caused it.
    for (const auto &key : held) {
        EXPECT_FALSE(key.press()) << key.name;
        EXPECT_EQ(account.text(), "player") << key.name;
        EXPECT_EQ(account.selectedRange().location, 2u) << key.name;
        EXPECT_EQ(account.selectedRange().length, 2u) << key.name;
        EXPECT_EQ(host::ui::Pasteboard::general().string(), std::optional<std::string>("pasted")) << key.name;
    }

    // Button 0 closes the alert without sending the login again.
    alert()->dismissWithClickedButtonIndex(0);
    step(1.0);
    ASSERT_EQ(Window::main().firstResponder(), &account);
    // The selection has survived the alert, so the paste replaces "ay": "pl" + "pasted" + "er"
    // gives "plpasteder".
    EXPECT_TRUE(keys.paste());
    host::ui::Pasteboard::general().clear();
    EXPECT_EQ(account.text(), "plpasteder");
}

TEST_F(LoginScreenTest, ValidationToastsAndSendsNothing)
{
    open();
    // An empty account leaves the password as typed, while a password that is too short or holds a
    // forbidden character is cleared from its field. The literals ending in "12" are split in two
    // because a hex escape takes in every hex digit that follows it, and would swallow the 1 and
    // the 2.
    const struct
    {
        std::string account, password, toast, passwordAfter;
    } rows[] = {
        {"", kPassword, "请输入有效的帐号", kPassword},
        {"player", "", "请输入有效的密码", ""},
        {"player", "abc", "输入4～16位密码", ""},
        {"player", "a b12", "密码不能含有空格、逗号、单双引号", ""},
        {"player", "ab\xEF\xBC\x8C" "12", "密码不能含有空格、逗号、单双引号", ""},
        {"player", "ab\xE2\x80\x9C" "12", "密码不能含有空格、逗号、单双引号", ""},
    };
    for (const auto &row : rows) {
        fill(row.account, row.password);
        tapLogin();
        EXPECT_TRUE(toastShows(row.toast)) << row.toast;
        EXPECT_EQ(screen->txtPassword->text(), row.passwordAfter) << row.toast;
        EXPECT_EQ(screen->txtLogin->text(), row.account);
        // Gives the toast time to go. The last three rows expect the same text, so a toast left
        // over from one row could pass for the next one's.
        step(3.0);
    }
    // Checked once after the loop, so it covers every row: a rejected entry must not reach the
    // gateway.
    EXPECT_EQ(loginRequests(), 0u);

    // A backslash, an at sign and Chinese characters are allowed in a password; this one has five
    // characters. An account of blanks alone also passes, as only an empty one is refused.
    EXPECT_TRUE(screen->validateWithUser("player", "a\\@中文"));
    EXPECT_TRUE(screen->validateWithUser("   ", kPassword));
    // Empty text counts as a number, since it holds no character that is not a digit.
    EXPECT_TRUE(TZMGLoginViewController::isNumText(""));
    EXPECT_TRUE(TZMGLoginViewController::isNumText("0123"));
    EXPECT_FALSE(TZMGLoginViewController::isNumText("12a"));
}

TEST_F(LoginScreenTest, SuccessHandsOverTheRecordStoresTheSessionAndCloses)
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    // An earlier session is put in place so that the host's callback can be seen to run before the
    // new one replaces it.
    info->setUid(std::string("u-old"));
    info->setToken(std::string("tk-old"));
    // Fills the remembered list with ten names, old0 to old9, so that the login below has to push
    // one out.
    for (int i = 0; i < 10; ++i)
        vesk::RememberedAccounts::remember("old" + std::to_string(i));
    open();
    // The leading blanks and the inner one are deliberate: the account must be sent, stored and
    // shown again exactly as typed, without trimming.
    const std::string account = "  Play er@qq.com";
    const std::string password = "a\\@中文x";
    gateway.enqueue("POST", TZMGAccountService::kLoginPath,
                    GatewayReply::json(200, "{\"uid\":\"u-801\",\"token\":\"tk-secret-801\"}"));
    fill(account, password);
    // Capturing starts just before the tap and lasts until the success toast, so the text searched
    // for secrets covers the whole exchange.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    tapLogin();
    const bool answered = drainUntil([&] { return toastShows("登录成功"); });
    // Both captures end before the assertion that follows, which could otherwise leave the test
    // with its output still held back.
    const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered);

    // A body that does not parse becomes a null value, whose members read as empty, so the checks
    // below fail with a message instead of ending in an exception.
    const Json::Value body = TZMGBaseService::parseAnswer(gateway.requests().back().body).value_or(Json::Value());
    EXPECT_FALSE(body["device_id"].asString().empty());
    EXPECT_EQ(publishergateway::desDecryptHex(body["password"].asString()), std::optional<std::string>(password));
    EXPECT_EQ(body["phone"], Json::Value(""));
    EXPECT_EQ(body["username"].asString(), account);

    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_EQ(host->uidsSeen[0], vesk::Text("u-old")) << "the host sees the previous session in its callback";
    const Json::Value &record = host->records[0];
    // Unwraps the record as its receiver would: first the inner text from "data", then its JSON
    // object. Each step can fail, so each is asserted before its result is dereferenced.
    const std::optional<std::string> inner = publishergateway::innerOfRecord(record["data"].asString());
    ASSERT_TRUE(inner);
    const std::optional<Json::Value> members = publishergateway::parseJsonObject(*inner);
    ASSERT_TRUE(members);
    // Position 0 means that the raw text starts with uid and then token. The parsed object cannot
    // show this, because it does not keep the order of the members.
    EXPECT_EQ(inner->find("{\"uid\":\"u-801\",\"token\":\"tk-secret-801\","), 0u);
    EXPECT_EQ((*members)["type"].asString(), "c");

    EXPECT_EQ(info->uid(), vesk::Text("u-801"));
    EXPECT_EQ(info->token(), vesk::Text("tk-secret-801"));
    EXPECT_EQ(info->loginType(), 0);
    EXPECT_EQ(info->userAccount(), vesk::Text(account));
    // A second object knows nothing of what the shared one holds in memory, so the values it
    // returns must come from storage, as after a restart.
    TZMGGameInfo restarted;
    EXPECT_EQ(restarted.uid(), vesk::Text("u-801"));
    EXPECT_EQ(restarted.token(), vesk::Text("tk-secret-801"));
    EXPECT_EQ(restarted.userAccount(), vesk::Text(account));

    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>(account));
    // The account is kept under "name", but no password may be stored. The search through the raw
    // preference files below also catches one saved under another key.
    EXPECT_FALSE(TZMGUserDefaultConfig::getValueForKey("password").isString());
    // The list holds ten names, oldest first. Adding the account drops old0, which leaves old1 to
    // old9 followed by the new name.
    std::vector<std::string> expected;
    for (int i = 1; i < 10; ++i)
        expected.push_back("old" + std::to_string(i));
    expected.push_back(account);
    EXPECT_EQ(vesk::RememberedAccounts::stored(), expected);
    const std::string stored = defaultsFiles();
    EXPECT_EQ(stored.find(password), std::string::npos);

    const std::vector<std::string> codes = eventCodes();
    const std::vector<std::string> order = {"PA01", "110021", "PA01_MDL", "120021"};
    // Each search starts where the previous code was found, so other events may lie between the
    // codes but their order must hold. After a missing code, the later ones are reported as well.
    auto from = codes.begin();
    for (const std::string &code : order) {
        from = std::find(from, codes.end(), code);
        EXPECT_NE(from, codes.end()) << code << " missing or out of order";
    }
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "PA01_MGB"), 0) << "success closes without the close action";

    // The encrypted password and the record's data count as secrets too, not only the plain
    // password and the token.
    for (const std::string &secret : {password, TZMGDesUtil::DESEncrypt(password), std::string("tk-secret-801"),
                                      record["data"].asString()})
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret in the log";

    step(1.0);
    EXPECT_TRUE(closed());

    // A remembered name stays where it is; the reopened screen shows it and an empty password.
    gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::json(200, "{\"uid\":\"u-802\",\"token\":\"tk-802\"}"));
    open();
    EXPECT_EQ(screen->txtLogin->text(), account);
    EXPECT_EQ(screen->txtPassword->text(), "");
    // "old3" is already in the list, so the list must stay the same, without a duplicate or a move
    // to the end, while "name" changes to the account just used.
    fill("old3", kPassword);
    tapLogin();
    ASSERT_TRUE(drainUntil([&] { return info->uid() == vesk::Text("u-802"); }));
    EXPECT_EQ(vesk::RememberedAccounts::stored(), expected);
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>("old3"));
}

TEST_F(LoginScreenTest, NetworkFailureOffersARetryAndARefusalOnlyToasts)
{
    open();
    fill("player", kPassword);
    gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::drop());
    tapLogin();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->tag(), TZMGLoginViewController::kRetryAlertTag);
    EXPECT_EQ(alert()->message(), std::optional<std::string>("网络出问题了，请稍候再试"));
    step(1.0);
    EXPECT_EQ(indicatorCount(*screen->view()), 0u) << "the loading overlay is gone";
    // Button 0 declines the retry, so the request count stays at one.
    alert()->dismissWithClickedButtonIndex(0);
    step(1.0);
    EXPECT_EQ(loginRequests(), 1u);

    gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::drop());
    tapLogin();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    // Pressing button 1 sends the login again at once, so the refusal has to be queued first. The
    // three requests are the declined attempt, the second dropped one and this retry.
    gateway.enqueue("POST", TZMGAccountService::kLoginPath,
                    GatewayReply::json(400, "{\"error_code\":\"40001\",\"client_message\":\"密码错误\"}"));
    alert()->dismissWithClickedButtonIndex(1);
    // The toast shows the server's own client_message. An answered refusal offers no retry alert,
    // unlike a dropped connection.
    ASSERT_TRUE(drainUntil([&] { return toastShows("密码错误"); }));
    EXPECT_EQ(loginRequests(), 3u);

    // A refusal keeps what was typed, so the player can correct it, and leaves no trace: no record
    // for the host, no name, no remembered account and no uid.
    EXPECT_EQ(screen->txtLogin->text(), "player");
    EXPECT_EQ(screen->txtPassword->text(), kPassword);
    EXPECT_TRUE(host->records.empty());
    EXPECT_FALSE(TZMGUserDefaultConfig::getTextForKey("name"));
    EXPECT_TRUE(vesk::RememberedAccounts::stored().empty());
    EXPECT_FALSE(TZMGUserDefaultConfig::getTextForKey("uid"));
    // Waits well past the toast, so that a delayed close would be noticed.
    step(3.0);
    EXPECT_FALSE(closed());
}

TEST_F(LoginScreenTest, WaysOutCloseRecoverOrRegister)
{
    open();
    // Keeps the argument of every call, so one comparison checks both how often the block ran and
    // what it was given.
    std::vector<bool> blockGot;
    screen->setAblock([&](bool flag) { blockGot.push_back(flag); });
    ASSERT_TRUE(Window::main().tap(*screen->toGameButton.lock()));
    EXPECT_EQ(blockGot, std::vector<bool>{false});
    const std::vector<std::string> codes = eventCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "PA01_MGB"), 1);
    step(1.0);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(host->records.empty());

    // "enterGame" from the pushed registration screen takes both screens away.
    blockGot.clear();
    open();
    screen->setAblock([&](bool flag) { blockGot.push_back(flag); });
    gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath, GatewayReply::json(200, "{\"cn\":\"vk1\"}"));
    ASSERT_TRUE(Window::main().tap(*screen->quickEntryButton.lock()));
    step(1.0);
    ASSERT_TRUE(dynamic_cast<TZMGRegisterViewController *>(loginNavigation->topViewController()));
    EXPECT_FALSE(loginNavigation->isNavigationBarHidden()) << "the registration screen has its bar";
    const std::vector<std::string> afterQuick = eventCodes();
    EXPECT_EQ(std::count(afterQuick.begin(), afterQuick.end(), "110031"), 1);
    EXPECT_EQ(std::count(afterQuick.begin(), afterQuick.end(), "PA01_MKS"), 1);
    // The block is checked before the clock moves, so it must run while the notification is being
    // posted. Only the closing itself needs the second that follows.
    host::NotificationCenter::defaultCenter().postNotification("enterGame");
    EXPECT_EQ(blockGot, std::vector<bool>{false});
    step(1.0);
    EXPECT_TRUE(closed());
    // Lets the request for the proposed name finish, so that its answer does not arrive while the
    // next screen is under test.
    drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; });

    open();
    // Replaces the site's base address, so the opened link is predictable: the base followed by
    // the recovery path. Password recovery leaves the login screen open behind it.
    vesk::WebScreenAddresses::memberSite() = "http://127.0.0.1:1/";
    ASSERT_TRUE(Window::main().tap(*screen->forgetButton.lock()));
    EXPECT_EQ(host::ui::UrlOpener::openedURLs().back(), "http://127.0.0.1:1/common/codeAdmin.do");
    EXPECT_FALSE(closed());
    const std::vector<std::string> afterForget = eventCodes();
    EXPECT_EQ(std::count(afterForget.begin(), afterForget.end(), "PA01_MWJ"), 1);
    // The address is shared state, so the override is taken back as soon as it has served.
    vesk::WebScreenAddresses::reset();

    // "weibodidlogin" only closes: no block, no close action.
    blockGot.clear();
    screen->setAblock([&](bool flag) { blockGot.push_back(flag); });
    host::NotificationCenter::defaultCenter().postNotification("weibodidlogin");
    step(1.0);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(blockGot.empty());
    const std::vector<std::string> afterWeibo = eventCodes();
    // The event list runs through the whole test: one close action came from the close button and
    // one from "enterGame", so a total of two means that this way out added none.
    EXPECT_EQ(std::count(afterWeibo.begin(), afterWeibo.end(), "PA01_MGB"), 2);
}

TEST_F(LoginScreenTest, LayoutsFollowDeviceAndOrientation)
{
    // Frames are x, y, width and height in points; orientation 1 is portrait, 3 and 4 are
    // landscape. From the 480 to the 568 landscape, the panel and logo move right by 44, half of
    // the extra 88 points, while the forget button keeps its place.
    const struct
    {
        const char *name;
        host::DeviceProfile profile;
        Rect window;
        int orientation;
        Rect panel, logo, account, arrow, password, login, quick, forget, list;
    } cases[] = {
        {"320 x 568 portrait", [] { auto p = host::DeviceProfile::phone(); p.pixelHeight = 1136; return p; }(),
         {0, 0, 320, 568}, 1, {16, 96, 288, 217}, {20, 33, 110, 46}, {82, 111, 169, 48}, {241, 111, 44, 48},
         {82, 159, 151, 40}, {32, 214, 255, 32}, {32, 256, 255, 32}, {215, 73, 52, 20}, {32, 159, 255, 192}},
        {"568 x 320 landscape", [] { auto p = host::DeviceProfile::phone(); p.pixelHeight = 1136; return p; }(),
         {0, 0, 568, 320}, 3, {82, 47, 401, 220}, {99, 69, 96, 40}, {262, 63, 174, 48}, {421, 63, 44, 48},
         {262, 114, 151, 40}, {211, 179, 256, 32}, {211, 221, 256, 32}, {326, 75, 52, 20}, {212, 111, 255, 192}},
        {"480 x 320 landscape", host::DeviceProfile::phone(), {0, 0, 480, 320}, 4, {38, 47, 401, 220},
         {55, 69, 96, 40}, {203, 63, 174, 48}, {362, 63, 44, 48}, {203, 114, 151, 40}, {167, 179, 256, 32},
         {167, 221, 256, 32}, {326, 75, 52, 20}, {168, 111, 255, 192}},
        {"pad portrait", host::DeviceProfile::pad(), {0, 0, 768, 1024}, 1, {121, 146, 288, 217}, {125, 83, 110, 46},
         {172, 161, 169, 48}, {346, 161, 44, 48}, {172, 209, 151, 40}, {137, 264, 255, 32}, {137, 306, 255, 32},
         {215, 73, 52, 20}, {137, 209, 255, 192}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Device, orientation and both frames are set before the screen opens, so that it is built
        // for this row's device and not for the previous one's.
        ASSERT_TRUE(host::DeviceProfile::set(c.profile));
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        Window::main().setFrame(c.window);
        navigation->view()->setFrame(c.window);
        open();
        // Forces a fresh layout pass, so the frames read below are those of the layout code.
        screen->view()->setNeedsLayout();
        Window::main().layoutIfNeeded();
        // Frames are compared as text, so that a failure prints both rectangles in readable form.
        EXPECT_EQ(rectText(screen->backgroundImgView.lock()->frame()), rectText(c.panel));
        EXPECT_EQ(rectText(screen->tzlogoImgView.lock()->frame()), rectText(c.logo));
        EXPECT_EQ(rectText(screen->txtLogin->frame()), rectText(c.account));
        EXPECT_EQ(rectText(screen->chooseCountBtn->frame()), rectText(c.arrow));
        EXPECT_EQ(rectText(screen->txtPassword->frame()), rectText(c.password));
        EXPECT_EQ(rectText(screen->loginButton.lock()->frame()), rectText(c.login));
        EXPECT_EQ(rectText(screen->quickEntryButton.lock()->frame()), rectText(c.quick));
        EXPECT_EQ(rectText(screen->forgetButton.lock()->frame()), rectText(c.forget));
        EXPECT_EQ(rectText(screen->tableview->frame()), rectText(c.list));
        // The close button stays in the top right corner of the window, not of the panel: x is 536
        // in a window 568 wide.
        EXPECT_EQ(rectText(screen->toGameButton.lock()->frame()), rectText((Rect{c.window.width - 32, 10, 32, 32})));
        EXPECT_EQ(screen->tzlogoLabel.lock()->fontSize(), c.orientation == 1 ? 14 : 10);
        // The account list must be the last subview, and so drawn on top, because its frame
        // overlaps the password field and the buttons.
        EXPECT_EQ(screen->view()->subviews().back(), screen->tableview);
        // Dismissed without animation, so the next row can open its own screen at once.
        navigation->dismissViewController(false);
    }
    // Orientation and device profile are shared by the whole process, so they are set back for the
    // tests that follow.
    host::ui::Screen::setStatusBarOrientation(1);
    host::DeviceProfile::reset();
}

} // namespace
