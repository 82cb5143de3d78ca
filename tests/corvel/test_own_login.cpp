// The base platform delegate and the own-account login screen against the loopback developer server: the
// cached-token login, the login screen's faces, requests, tips, alerts, return keys, pastes and keyboard
// avoidance (goldens), logout, purchases through the payment delegate, the helpers, and a build that names no
// platform class.
#include "StartupTestBase.h"

#include "support/ClientClosing.h"
#include "support/MegabyteRuns.h"
#include "support/ImageCompare.h"
#include "support/PasteThroughKeys.h"
#include "support/PointerClick.h"

#include "UI/CVLoginViewController.h"
#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"
#include "dispatch/GlobalQueue.h"
#include "http/HttpClient.h"
#include "operation/BusinessManager.h"
#include "operation/CorvelDelegate.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "platform/CorvelPlatform.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/Keyboard.h"
#include "ui/ProgressIndicator.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"

#include "LoopbackHttpServer.h"

#include <json/reader.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using host::ui::Window;
using devserver::DeveloperServer;

namespace {

// The authValue doubles as the account typed in most tests, and "tok-9" is the token that must
// turn up in the session but not in the log.
const char *const kLoginReply = "{\"returnStatus\":0,\"userId\":\"u42\",\"accessToken\":\"tok-9\",\"sdkUserId\":\"s1\","
                                "\"authValue\":\"player@x\",\"authValueType\":24}";
// The message means "account already exists"; the registration test expects the alert to show it
// word for word.
const char *const kTakenReply = "{\"returnStatus\":1,\"errorCode\":7,\"errorMessage\":\"账号已存在\"}";

BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

CorvelDelegate *base()
{
    return CorvelDelegate::ShareSelf();
}

// Binary mode keeps the bytes as they are, for comparing the stored defaults before and after a
// failed login. A missing file reads as an empty string.
std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes events until the queue answers null, so a second call returns only what was raised in
// between.
std::vector<int> takeEvents()
{
    std::vector<int> events;
    while (PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent())
        events.push_back(event->eventType);
    return events;
}

// A payment delegate that records what it is given; the platform delegate owns each one it makes.
struct RecordingPay : CorvelPayDelegate
{
    // Static, because the instances are made by the registered factory and owned by the platform
    // delegate, so a test has no object of its own to ask.
    static int made;
    static std::vector<std::string> bought;
    // A null PayInfo is recorded as "null", which lets a test see that the call was passed on.
    void buy(const PayInfo *payInfo) override { bought.push_back(payInfo ? payInfo->orderNO : "null"); }
    bool openURL(const std::string &url, const std::string &, const std::string &) override
    {
        bought.push_back("url " + url);
        return true;
    }
};
// These run on for the whole process and nothing here sets them back; a further test that buys
// through this class should compare with the values it started from.
int RecordingPay::made = 0;
std::vector<std::string> RecordingPay::bought;

// Each test starts with the start screen on the window and the base delegate named in Info.plist.
// `login` is filled by openLogin(), or by a test that presents the screen itself, and tip() reads
// it, so tip() needs one of the two first.
class OwnLoginTest : public StartupTestBase
{
protected:
    void SetUp() override
    {
        StartupTestBase::SetUp();
        // Registration only ties the name to a factory. Nothing is made until a plist names
        // RecordingPay under Platform_Pay_Type and a purchase asks for it.
        CorvelPayDelegate::registerClass("RecordingPay", [] {
            ++RecordingPay::made;
            return new RecordingPay();
        });
        configure("<key>Platform_Type</key><string>CorvelDelegate</string>\n");
        writeBundleFile("res/version", "13\n");
        startScreen = installStartScreen();
        // Throws away events raised during set-up, so that a test's own takeEvents() starts from
        // an empty queue.
        takeEvents();
    }
    void TearDown() override
    {
        // The screens are released before the base class tears down what they were built on.
        login.reset();
        startScreen.reset();
        StartupTestBase::TearDown();
    }

    // The login screen the start screen presents, or null.
    std::shared_ptr<CVLoginViewController> presented() const
    {
        // Null covers two cases: nothing is presented, or what is presented is some other
        // controller, for which the dynamic_cast fails. shared_from_this() is typed for a base
        // class, hence the cast back.
        host::ui::ViewController *shown = startScreen->presentedViewController();
        auto *screen = dynamic_cast<CVLoginViewController *>(shown);
        return screen ? std::static_pointer_cast<CVLoginViewController>(screen->shared_from_this()) : nullptr;
    }
    // Logs in with no cached token and answers the screen presented.
    std::shared_ptr<CVLoginViewController> openLogin()
    {
        base()->login();
        // The presentation slides in, so the clock is moved past it before the screen is looked
        // up.
        settleAnimations();
        login = presented();
        EXPECT_NE(login, nullptr);
        login->view();
        return login;
    }
    // Lets the text tips' second pass (the clock ticks until the background work is done: a tip's
    // wait may start after any one step), then hands the results to the main thread.
    void finish()
    {
        std::atomic<bool> idle{false};
        // waitUntilIdle() holds this thread while a tip's wait ends by the test clock, so another
        // thread keeps that clock moving, one tip length per tick.
        std::thread ticker([&] {
            while (!idle) {
                clock.advance(CVViewController::kTipSeconds);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        host::GlobalQueue::shared().waitUntilIdle();
        idle = true;
        // The ticker ends before the main thread goes on, so no timer below sees the clock move by
        // itself.
        ticker.join();
        pump();
        // A login's result may start a dismissal; letting it finish here means presented() can be
        // checked straight after finish().
        settleAnimations();
    }
    // Lets a presentation or dismissal slide to its end.
    void settleAnimations()
    {
        clock.advance(1.0);
        pump();
    }
    std::string tip() const
    {
        // No indicator and a hidden one both give an empty string, so comparing with "" means that
        // no tip is showing.
        auto indicator = login->progressTip();
        return indicator && indicator->isVisible() ? indicator->text() : std::string();
    }
    void cacheToken(const std::string &token, const CVText &type)
    {
        // Writes the stored defaults directly, as an earlier run would have left them, and does
        // not touch the session object. A fatal assertion in a helper leaves only the helper; the
        // test itself goes on.
        ASSERT_TRUE(CVCommonUtils::setUserDefaultsValues(
            {{CVUserSession::kAccessTokenKey, token}, {CVUserSession::kAuthValueTypeKey, type}}));
    }
    bool logFree(const std::vector<std::string> &secrets) const
    {
        // Stops at the first secret found, so a failure says that one leaked but not which.
        for (const std::string &secret : secrets) {
            if (logMentions(secret))
                return false;
        }
        return true;
    }

    std::shared_ptr<Login_Frame> startScreen;
    std::shared_ptr<CVLoginViewController> login;
};

} // namespace

TEST_F(OwnLoginTest, ACachedTokenLogsInByItselfAndARefusedOneOpensTheScreen)
{
    server.setReply(CVWebApi::HTTP_LOGIN_ACCESSTOKEN, kLoginReply);
    cacheToken("tok-7", std::string("24"));
    business()->setState(BusinessManager::kStateInit);
    // Connecting alone is enough: with no Button Login entry in the plist the delegate goes on to
    // log in by itself.
    base()->initConnection();
    auto indicator = host::ui::ProgressIndicator::topIndicator(*startScreen->view());
    ASSERT_NE(indicator, nullptr);
    // The tip means "fetching user information".
    EXPECT_EQ(indicator->text(), "获取用户信息");
    finish();
    const auto requests = server.requestsTo(CVWebApi::HTTP_LOGIN_ACCESSTOKEN);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(DeveloperServer::formField(requests[0], "accessToken"), "tok-7");
    EXPECT_EQ(DeveloperServer::formField(requests[0], "authValueType"), "24");
    EXPECT_EQ(CVUserSession::sharedInstance()->userId(), "u42");
    EXPECT_EQ(business()->state(), BusinessManager::kStateRunning);
    // With an accepted token no login screen is shown at any point the test looks at.
    EXPECT_EQ(presented(), nullptr);

    // The server refuses the token: the login screen, and the stale token stays cached.
    business()->setState(BusinessManager::kStateInit);
    server.setReply(CVWebApi::HTTP_LOGIN_ACCESSTOKEN, "{\"returnStatus\":1,\"errorCode\":401,\"errorMessage\":\"expired\"}");
    // Cached again because the successful login above replaced the session, and the refusal has to
    // meet a known token.
    cacheToken("tok-7", std::string("24"));
    base()->login();
    finish();
    EXPECT_NE(presented(), nullptr);
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAccessTokenKey), "tok-7");
    EXPECT_TRUE(logFree({"tok-7", "tok-9"}));
}

// The window closed while a login's request waits for its reply: the close shuts the HTTP client, which
// ends the request, and that is no failure. The cached token's login opens no login screen, the login
// face shows no alert, and nothing is logged.
TEST_F(OwnLoginTest, ALoginTheWindowsCloseEndsShowsNoFailureAndLogsNothing)
{
    testsupport::ClientClosing closing;
    loopbackhttp::ScriptedReply reply{200, {}, kLoginReply};
    // The reply is held until the client is closing, so the request is certain to be still waiting
    // when closeForTermination() runs.
    reply.faults.holdReply = true;
    reply.faults.release = closing.release();

    const struct
    {
        const char *what;
        const char *path;
        std::function<void()> start;
    } cases[] = {
        {"the cached token's login", CVWebApi::HTTP_LOGIN_ACCESSTOKEN,
         [&] {
             cacheToken("tok-7", std::string("24"));
             base()->login();
         }},
        {"the login face", CVWebApi::HTTP_LOGIN_URL,
         [&] {
             // The case before leaves a token cached; without emptying it login() would use that
             // token and present no form to fill in.
             cacheToken("", std::nullopt);
             openLogin();
             login->loginAuthValueTF()->setText("player@x");
             login->loginpPasswordTF()->setText("s3cret-pw");
             login->loginBtn()->tap();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case ends with the client closed, so the next one has to open it again before it
        // can send anything.
        host::HttpClient::reopen();
        server.setReply(c.path, reply);
        c.start();
        // Waits for the request to arrive; closing earlier would test a login that was never sent.
        ASSERT_TRUE(runUntil([&] { return server.requestsTo(c.path).size() == 1; }));
        // Null for the cached token's login and the open form for the other, so one comparison
        // after the close serves both cases.
        const host::ui::ViewController *shown = startScreen->presentedViewController();
        host::HttpClient::closeForTermination();
        finish();
        EXPECT_EQ(frontAlert(), nullptr);
        EXPECT_EQ(startScreen->presentedViewController(), shown) << "a login screen opened for the failure";
        EXPECT_FALSE(logMentions("Exception Caught"));
    }
}

TEST_F(OwnLoginTest, NoUsableTokenOpensTheScreenAtOnceAndOnlyOnce)
{
    // Two forms of an unusable login: a token whose type is "0", and a token with no type.
    for (const CVText &type : {CVText(std::string("0")), CVText()}) {
        cacheToken("tok-7", type);
        base()->login();
        // Looked up without moving the clock or waiting for background work, which is what "at
        // once" in the test's name stands for.
        std::shared_ptr<CVLoginViewController> screen = presented();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->modalPresentationStyle(), host::ui::ViewController::PresentationStyle::FormSheet);
        EXPECT_EQ(screen->nibName(), CVLoginViewController::kPhoneLayout);

        // A second trigger while it is up is refused: screens never stack.
        base()->login();
        // The same object must still be on show, and it must not have presented another on top of
        // itself.
        EXPECT_EQ(presented(), screen);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        // Dismissed without animation, so that the second type starts with nothing presented.
        startScreen->dismissViewController(false);
    }
    finish();
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_LOGIN_ACCESSTOKEN).empty());
}

TEST_F(OwnLoginTest, TheLoginFaceTipsForMissingInputThenLogsIn)
{
    server.setReply(CVWebApi::HTTP_LOGIN_URL, kLoginReply);
    openLogin();
    EXPECT_EQ(login->loginAuthValueTF()->text(), "");
    EXPECT_TRUE(login->loginpPasswordTF()->isSecureTextEntry());

    // Both fields are empty, and the account is asked for first ("please enter the account"). With
    // the account filled in, the next tap asks for the password.
    login->loginBtn()->tap();
    EXPECT_EQ(tip(), "请输入账号");
    login->loginAuthValueTF()->setText("player@x");
    login->loginBtn()->tap();
    EXPECT_EQ(tip(), "请输入密码");
    finish();
    // Checked after finish(), when any request that a tap had started would have arrived.
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_LOGIN_URL).empty());

    business()->setState(BusinessManager::kStateInit);
    login->loginpPasswordTF()->setText("s3cret-pw");
    login->loginBtn()->tap();
    // "Logging in": the tip appears at the tap, before the reply has been handled.
    EXPECT_EQ(tip(), "登录中");
    finish();
    const auto requests = server.requestsTo(CVWebApi::HTTP_LOGIN_URL);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(DeveloperServer::formField(requests[0], "authValue"), "player@x");
    EXPECT_EQ(DeveloperServer::formField(requests[0], "passwd"), "s3cret-pw");
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(CVUserSession::sharedInstance()->accessToken(), "tok-9");
    EXPECT_EQ(business()->state(), BusinessManager::kStateRunning);
    EXPECT_TRUE(logFree({"s3cret-pw", "tok-9"}));
}

TEST_F(OwnLoginTest, ServerAndTransportErrorsShowAnAlertAndKeepTheForm)
{
    server.setReply(CVWebApi::HTTP_LOGIN_URL, "{\"returnStatus\":1,\"errorCode\":3,\"errorMessage\":\"密码错误\"}");
    openLogin();
    login->loginAuthValueTF()->setText("player@x");
    login->loginpPasswordTF()->setText("wrong-pw");
    login->loginBtn()->tap();
    finish();
    std::shared_ptr<host::ui::AlertView> alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    // The alert has no title at all, which is not the same as an empty one; its single button says
    // "OK".
    EXPECT_EQ(alert->title(), std::nullopt);
    EXPECT_EQ(alert->message(), "密码错误");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    // A failed login keeps the same screen with both texts in place, so the player can correct one
    // field and try again.
    EXPECT_EQ(presented(), login);
    EXPECT_EQ(login->loginAuthValueTF()->text(), "player@x");
    EXPECT_EQ(login->loginpPasswordTF()->text(), "wrong-pw");
    // The progress tip has to be gone, or it would still cover the form behind the alert and show
    // in the golden image.
    EXPECT_EQ(tip(), "");
    EXPECT_TRUE(testsupport::matchesGolden(host::ui::Compositor::renderTree(Window::main(), 320, 480, 1.0f),
                                           "corvel/own_login_error_alert.png", 24));
    // Taken away so that the next frontAlert() can only find the alert of the second failure.
    alert->removeFromSuperview();

    // Nothing listens on the port any more.
    server.http().stop();
    // The form was kept, so a second tap sends the same account and password without typing them
    // again.
    login->loginBtn()->tap();
    finish();
    alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "connect error");
    EXPECT_TRUE(logFree({"wrong-pw"}));
}

TEST_F(OwnLoginTest, HostileLoginRepliesStartTheGameOrShowTheFailure)
{
    // The brackets balance, 100,000 open and 100,000 closed, so only the depth can be at fault.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A complete success answer, token included. Whatever is added to it in the cases below is the
    // only reason for a failure.
    const std::string fields =
        "\"returnStatus\":0,\"userId\":\"u42\",\"accessToken\":\"tok-9\",\"authValue\":\"player@x\"";
    business()->setState(BusinessManager::kStateInit);
    openLogin();
    login->loginAuthValueTF()->setText("player@x");
    login->loginpPasswordTF()->setText("s3cret-pw");

    // A reply the JSON reader cannot take is a failed login, shown on the form that stays.
    const struct
    {
        const char *what;
        std::string reply;
    } unreadable[] = {
        {"a reply nested 100,000 deep", deep},
        {"10 MB of brackets for a manifest",
         "{" + fields + ",\"gameVersionInfos\":\"" + std::string(10u << 20, '[') + "\"}"},
        {"a manifest object nested 100,000 deep", "{" + fields + ",\"gameVersionInfos\":" + deep + "}"},
    };
    // One form serves all three rounds, since each failure leaves it as it was; the alert is
    // removed so that the next round finds its own.
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.what);
        server.setReply(CVWebApi::HTTP_LOGIN_URL, c.reply);
        login->loginBtn()->tap();
        finish();
        std::shared_ptr<host::ui::AlertView> alert = frontAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), "json error");
        alert->removeFromSuperview();
        EXPECT_EQ(presented(), login);
        EXPECT_EQ(business()->state(), BusinessManager::kStateInit);
        // Two of the replies do contain this token. It must not be taken from a reply that could
        // not be read as a whole.
        EXPECT_NE(CVUserSession::sharedInstance()->accessToken(), "tok-9");
    }

    // A manifest text nested 100,000 deep is no manifest: logged in, the game starts without an update.
    server.setReply(CVWebApi::HTTP_LOGIN_URL, "{" + fields + ",\"gameVersionInfos\":\"" + deep + "\"}");
    // Here the nested text is inside a JSON string, so the reply itself is flat and readable, and
    // 200,000 characters long in that field against the 10,485,760 refused above. The depth
    // matters only when the manifest text is parsed later, after the login has succeeded.
    login->loginBtn()->tap();
    finish();
    EXPECT_EQ(frontAlert(), nullptr);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(CVUserSession::sharedInstance()->accessToken(), "tok-9");
    EXPECT_EQ(business()->state(), BusinessManager::kStateRunning);
    // The manifest reader gives up past 256 levels and treats the text as no update, so the game
    // starts.
    EXPECT_TRUE(logged("the update manifest cannot be read (nested deeper than 256 levels); no update"));
    EXPECT_TRUE(logMentions("StartGame"));
    EXPECT_TRUE(logFree({"s3cret-pw", "tok-9"}));
}

TEST_F(OwnLoginTest, RegistrationPostsToCreateAndAnExistingNameShowsTheServersMessage)
{
    server.setReply(CVWebApi::HTTP_CREATE_URL, kTakenReply);
    openLogin();
    // Shows the registration face, whose fields and button are separate from those of the login
    // face.
    login->goRegister();
    login->regAuthValueTF()->setText("taken@x");
    login->regPasswordTF()->setText("new-pw");
    login->regBtn()->tap();
    // The tip means "registering".
    EXPECT_EQ(tip(), "注册中");
    finish();
    ASSERT_EQ(server.requestsTo(CVWebApi::HTTP_CREATE_URL).size(), 1u);
    EXPECT_EQ(DeveloperServer::formField(server.requestsTo(CVWebApi::HTTP_CREATE_URL)[0], "authValue"), "taken@x");
    ASSERT_NE(frontAlert(), nullptr);
    EXPECT_EQ(frontAlert()->message(), "账号已存在");
    // After a failure the registration face stays in front, with what was typed, and does not fall
    // back to the login face.
    EXPECT_TRUE(login->loginView()->isHidden());
    EXPECT_FALSE(login->registerView()->isHidden());
    EXPECT_EQ(login->regAuthValueTF()->text(), "taken@x");
    EXPECT_EQ(login->regPasswordTF()->text(), "new-pw");
    frontAlert()->removeFromSuperview();

    // The same form sent again with a success answer: a registration logs the player in directly,
    // so the screen closes and the session holds the new user.
    server.setReply(CVWebApi::HTTP_CREATE_URL, kLoginReply);
    login->regBtn()->tap();
    finish();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(CVUserSession::sharedInstance()->userId(), "u42");
    EXPECT_TRUE(logFree({"new-pw", "tok-9"}));
}

// A careless or hostile server answers a login without an access token: an empty object, or an HTTP 500
// whose body reads as success. Every path that logs in fails as a refused login does, and the stored login
// stays byte for byte.
TEST_F(OwnLoginTest, ALoginReplyWithoutATokenFailsOnEveryPathAndTheStoredLoginStays)
{
    CVUserSession *session = CVUserSession::sharedInstance();
    session->setAccessToken(std::string("tok-7"));
    session->setAuthValue(std::string("player@x"));
    session->setAuthValueType(std::string("24"));
    session->persistSession();
    const std::string prefs = host::UserDefaultsStore::standard().filePath();
    // The stored file as it is before any failure; comparing whole files later catches a change to
    // any key, not only to the token.
    const std::string stored = readBytes(prefs);
    // Guards the comparisons below: if the token had not been written, an unchanged file would
    // prove nothing.
    ASSERT_NE(stored.find("tok-7"), std::string::npos);

    // The empty object arrives with status 200, and the 500 has a body that claims success, so
    // neither the HTTP status alone nor returnStatus alone is enough to tell that the login
    // failed.
    const loopbackhttp::ScriptedReply replies[] = {loopbackhttp::ScriptedReply(200, {}, "{}"),
                                                  loopbackhttp::ScriptedReply(500, {}, "{\"returnStatus\":0}")};
    for (const loopbackhttp::ScriptedReply &reply : replies) {
        SCOPED_TRACE(reply.status);
        for (const char *path : {CVWebApi::HTTP_LOGIN_ACCESSTOKEN, CVWebApi::HTTP_LOGIN_URL, CVWebApi::HTTP_CREATE_URL})
            server.setReply(path, reply);
        business()->setState(BusinessManager::kStateInit);

        // The stored token's login: the login screen, as for a refused token.
        base()->login();
        // The token's login fails in the background, so the screen is there only after this.
        finish();
        login = presented();
        ASSERT_NE(login, nullptr);
        login->view();
        EXPECT_EQ(readBytes(prefs), stored);

        // The typed login and the registration: an alert that the login failed, the form kept.
        const auto submit = [&](const std::shared_ptr<host::ui::TextField> &account, const std::shared_ptr<host::ui::TextField> &password,
                                const std::shared_ptr<host::ui::Button> &button) {
            account->setText("player@x");
            password->setText("pw-1");
            button->tap();
            finish();
            std::shared_ptr<host::ui::AlertView> alert = frontAlert();
            // A fatal assertion inside the lambda leaves the lambda alone; the caller goes on with
            // the next form.
            ASSERT_NE(alert, nullptr);
            // The reason comes from the business manager's constant, since neither reply carries
            // an error message of its own.
            EXPECT_EQ(alert->message(), BusinessManager::kNoAccessTokenReason);
            EXPECT_EQ(presented(), login);
            EXPECT_EQ(account->text(), "player@x");
            EXPECT_EQ(password->text(), "pw-1");
            alert->removeFromSuperview();
        };
        submit(login->loginAuthValueTF(), login->loginpPasswordTF(), login->loginBtn());
        // The registration fields are filled after the flip, on the same screen as the login that
        // has just failed.
        login->goRegister();
        submit(login->regAuthValueTF(), login->regPasswordTF(), login->regBtn());

        EXPECT_EQ(business()->state(), BusinessManager::kStateInit);
        EXPECT_EQ(session->accessToken(), "tok-7");
        EXPECT_EQ(readBytes(prefs), stored);
        startScreen->dismissViewController(false);
        // Drops the test's reference as well, so the second reply is tried on a newly made screen.
        login.reset();
    }
    // Two replies, each tried once on each path, give two requests per path.
    for (const char *path : {CVWebApi::HTTP_LOGIN_ACCESSTOKEN, CVWebApi::HTTP_LOGIN_URL, CVWebApi::HTTP_CREATE_URL})
        EXPECT_EQ(server.requestsTo(path).size(), 2u) << path;
    EXPECT_TRUE(logMentions("Exception Caught login error: 登录失败"));
    EXPECT_TRUE(logFree({"tok-7", "pw-1"}));
}

TEST_F(OwnLoginTest, FlippingFacesKeepsTheAccountAndEmptiesThePasswords)
{
    CVUserSession::sharedInstance()->setAuthValue(std::string("last@x"));
    // The account of the persisted session is what the login face shows when it opens.
    CVUserSession::sharedInstance()->persistSession();
    openLogin();
    EXPECT_EQ(login->loginAuthValueTF()->text(), "last@x");
    login->loginpPasswordTF()->setText("pw");
    login->regAuthValueTF()->setText("stale");
    // Leaving the login face empties its password but keeps its account. The registration account,
    // set beforehand, is untouched, because only the face being left is emptied.
    login->goRegister();
    ASSERT_EQ(login->view()->transitions().size(), 1u);
    EXPECT_EQ(login->view()->transitions()[0].kind, "flip");
    EXPECT_EQ(login->view()->transitions()[0].direction, "fromRight");
    EXPECT_DOUBLE_EQ(login->view()->transitions()[0].duration, 0.5);
    EXPECT_EQ(login->loginAuthValueTF()->text(), "last@x");
    EXPECT_EQ(login->loginpPasswordTF()->text(), "");
    EXPECT_EQ(login->regAuthValueTF()->text(), "stale");
    EXPECT_TRUE(testsupport::matchesGolden(host::ui::Compositor::renderTree(Window::main(), 320, 480, 1.0f),
                                           "corvel/own_login_register_phone.png", 24));

    login->regPasswordTF()->setText("pw2");
    // Leaving the registration face empties its account and its password; the login account is
    // still there from before.
    login->goLogin();
    EXPECT_EQ(login->view()->transitions().back().direction, "fromLeft");
    EXPECT_FALSE(login->loginView()->isHidden());
    EXPECT_EQ(login->regAuthValueTF()->text(), "");
    EXPECT_EQ(login->regPasswordTF()->text(), "");
    EXPECT_EQ(login->loginAuthValueTF()->text(), "last@x");
    EXPECT_TRUE(testsupport::matchesGolden(host::ui::Compositor::renderTree(Window::main(), 320, 480, 1.0f),
                                           "corvel/own_login_phone.png", 24));
}

// Each face's link hides it and unhides the other face, whose link stands in the same place. Clicks at
// that place, each press held 0.08 s, the window laid out and the due timers fired every 10 ms as frames
// would: a later press of a quick double or triple click lands on the face its first press brought into
// sight and takes nothing, so the faces flip once and stay; a click 0.6 s after the double click flips back.
TEST_F(OwnLoginTest, AQuickDoubleOrTripleClickOnAFacesLinkFlipsOnce)
{
    // One row is a series of clicks at the same spot. There is one gap fewer than there are
    // presses, and `acted` has one character for each press.
    struct Case
    {
        const char *what;
        bool onRegistration; // the clicks begin on the registration face's 已有账号，去登录
        std::vector<double> gaps; // from each release to the next press
        // What each press did: 'r' flipped to the registration face, 'l' to the login face, '?' was taken
        // and flipped nothing, '-' was dropped.
        std::string acted;
    };
    // A press is held for 0.08 s, so a gap of 0.12 puts presses 0.2 s apart and a gap of 0.2 puts
    // them 0.28 s apart. In "r-l" the first press flips to the registration face, the second is
    // dropped, and the third, 0.6 s after the second is released, flips back.
    const Case cases[] = {
        {"注册新账号: a double click, presses 0.2 s apart", false, {0.12}, "r-"},
        {"注册新账号: a double click, presses 0.28 s apart", false, {0.2}, "r-"},
        {"注册新账号: a triple click, presses 0.2 s apart", false, {0.12, 0.12}, "r--"},
        {"注册新账号: a triple click, presses 0.28 s apart", false, {0.2, 0.2}, "r--"},
        {"注册新账号: a double click, then a click 0.6 s after", false, {0.12, 0.6}, "r-l"},
        {"已有账号，去登录: a double click, presses 0.2 s apart", true, {0.12}, "l-"},
        {"已有账号，去登录: a double click, presses 0.28 s apart", true, {0.2}, "l-"},
        {"已有账号，去登录: a triple click, presses 0.2 s apart", true, {0.12, 0.12}, "l--"},
        {"已有账号，去登录: a triple click, presses 0.28 s apart", true, {0.2, 0.2}, "l--"},
        {"已有账号，去登录: a double click, then a click 0.6 s after", true, {0.12, 0.6}, "l-r"},
    };
    constexpr float kScale = 2;
    // Steps of 10 ms imitate frames, so 0.12 s is twelve rounds. The small tolerance stops
    // rounding in the subtraction from adding one more.
    const auto wait = [this](double seconds) {
        for (; seconds > 1e-9; seconds -= 0.01) {
            clock.advance(std::min(seconds, 0.01));
            pump();
            Window::main().layoutIfNeeded();
        }
    };
    // The links have no accessor of their own, so they are found by title among the face's direct
    // subviews; null when there is none.
    const auto link = [](const host::ui::View &face, const std::string &title) {
        for (const std::shared_ptr<host::ui::View> &part : face.subviews()) {
            const auto button = std::dynamic_pointer_cast<host::ui::Button>(part);
            if (button && button->title() == title)
                return button;
        }
        return std::shared_ptr<host::ui::Button>();
    };
    // The centre is worked out in the view's own coordinates, then converted, because clicks are
    // given in window coordinates.
    const auto centreOf = [](const host::ui::View &view) {
        return view.convertToWindow(host::ui::Point{view.frame().width / 2, view.frame().height / 2});
    };

    openLogin();
    const std::shared_ptr<host::ui::Button> toRegistration = link(*login->loginView(), "注册新账号");
    const std::shared_ptr<host::ui::Button> toLogin = link(*login->registerView(), "已有账号，去登录");
    ASSERT_NE(toRegistration, nullptr);
    ASSERT_NE(toLogin, nullptr);
    // This one point is used for all clicks on both faces, which is valid only because the two
    // links coincide; the next two checks hold that.
    const host::ui::Point at = centreOf(*toRegistration);
    EXPECT_FLOAT_EQ(centreOf(*toLogin).x, at.x);
    EXPECT_FLOAT_EQ(centreOf(*toLogin).y, at.y) << "the links stand in one place";
    host::ui::View &screenView = *login->view();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Catches a row whose gaps and results do not match, before the loop indexes gaps[i - 1].
        ASSERT_EQ(c.acted.size(), c.gaps.size() + 1);
        if (c.onRegistration)
            login->goRegister();
        else
            login->goLogin();
        // What a flip would empty: the passwords of the face left, the registration face's account.
        login->loginAuthValueTF()->setText("player@x");
        login->loginpPasswordTF()->setText("pw-login");
        login->regAuthValueTF()->setText("new@x");
        login->regPasswordTF()->setText("pw-new");
        // Gives the set-up's own flip time to grow old, so that the first click is not dropped as
        // landing on a face that has just appeared.
        wait(1); // the face shown a second ago: nothing new to the clicks
        ASSERT_EQ(login->registerView()->isHidden(), !c.onRegistration);

        std::string acted;
        for (size_t i = 0; i < c.acted.size(); ++i) {
            if (i > 0)
                wait(c.gaps[i - 1]);
            // The transitions list grows over the whole test, so only entries from this index on
            // belong to the coming press.
            const size_t flips = screenView.transitions().size();
            const bool taken = testsupport::pointerClick(at, kScale, [&] { wait(0.08); });
            Window::main().layoutIfNeeded();
            std::string did;
            for (size_t t = flips; t < screenView.transitions().size(); ++t)
                did += screenView.transitions()[t].direction == "fromRight" ? 'r' : 'l';
            // A press that caused a flip is written as its letter; otherwise "?" means that some
            // view took it and "-" that none did. Two flips from one press would add two letters
            // and so fail the comparison.
            acted += !did.empty() ? did : std::string(taken ? "?" : "-");
        }
        EXPECT_EQ(acted, c.acted);

        // Where the clicks left it, with what one flip (or a flip and one back) empties.
        const bool onRegistration = c.acted[c.acted.find_last_of("rl")] == 'r';
        // The last letter that is a flip decides the face: "r--" ends on registration, "r-l" on
        // login.
        EXPECT_EQ(login->registerView()->isHidden(), !onRegistration);
        EXPECT_EQ(login->loginView()->isHidden(), onRegistration);
        EXPECT_EQ(login->loginAuthValueTF()->text(), "player@x");
        // An 'r' means that the login face was left and its password emptied; an 'l' means that
        // the registration face was left and both its fields emptied. For "r-l" both hold, so
        // three of the four fields are empty and the login account remains.
        const bool leftLogin = c.acted.find('r') != std::string::npos;
        const bool leftRegistration = c.acted.find('l') != std::string::npos;
        EXPECT_EQ(login->loginpPasswordTF()->text(), leftLogin ? "" : "pw-login");
        EXPECT_EQ(login->regAuthValueTF()->text(), leftRegistration ? "" : "new@x");
        EXPECT_EQ(login->regPasswordTF()->text(), leftRegistration ? "" : "pw-new");
        // No click may have landed on a text field and brought up the keyboard.
        EXPECT_EQ(Window::main().firstResponder(), nullptr);
        wait(1);
    }
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_LOGIN_URL).empty());
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_CREATE_URL).empty());
}

TEST_F(OwnLoginTest, ReturnMovesToThePasswordAndSubmitsAndATapOutsideHidesTheKeyboard)
{
    openLogin();
    ASSERT_TRUE(login->loginAuthValueTF()->becomeFirstResponder());
    EXPECT_TRUE(host::ui::Keyboard::shared().isVisible());
    // The line break stands for the return key: it moves the focus on and is not sent as part of
    // the account.
    login->loginAuthValueTF()->insertText("player@x\n");
    EXPECT_EQ(Window::main().firstResponder(), login->loginpPasswordTF().get());
    // Return in the password field submits as the button would. The account has been typed and the
    // password has not, so the tip asks for the password.
    login->loginpPasswordTF()->insertText("\n");
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    EXPECT_EQ(tip(), "请输入密码");

    login->goRegister();
    ASSERT_TRUE(login->regAuthValueTF()->becomeFirstResponder());
    login->regAuthValueTF()->insertText("\n");
    EXPECT_EQ(Window::main().firstResponder(), login->regPasswordTF().get());
    login->regPasswordTF()->insertText("\n");
    // Both registration fields are empty, so the account is asked for first, the same order as on
    // the login face.
    EXPECT_EQ(tip(), "请输入账号");

    // Once the tip has gone, a tap on the face (outside the fields) takes the keyboard away.
    finish();
    ASSERT_TRUE(login->regAuthValueTF()->becomeFirstResponder());
    // The tap is aimed at the face's own view, not at a field, and has to be taken by it.
    EXPECT_TRUE(Window::main().tap(*login->registerView()));
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    EXPECT_FALSE(host::ui::Keyboard::shared().isVisible());
    finish();
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_LOGIN_URL).empty());
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_CREATE_URL).empty());
}

// The account fields have no limit: a megabyte pasted into the login's account field, and one pasted over
// the whole of the registration's after Ctrl+A, are taken whole.
TEST_F(OwnLoginTest, TheAccountFieldsTakeAMegabytePasteWhole)
{
    openLogin();
    std::string megabyte;
    // The running number makes the pieces differ ("player0@x ", "player1@x "), so a lost, doubled
    // or reordered part would show in the comparison. The loop stops at the first length of at
    // least 1,048,576 bytes.
    for (int i = 0; megabyte.size() < (1u << 20); ++i)
        megabyte += "player" + std::to_string(i) + "@x ";
    ASSERT_TRUE(login->loginAuthValueTF()->becomeFirstResponder());
    testsupport::pasteThroughKeys(megabyte);
    EXPECT_EQ(login->loginAuthValueTF()->text(), megabyte);

    login->goRegister();
    login->regAuthValueTF()->setText("taken@x");
    ASSERT_TRUE(login->regAuthValueTF()->becomeFirstResponder());
    // With the whole text selected the paste replaces it; "taken@x" must not be left in front.
    ASSERT_TRUE(host::ui::Keyboard::shared().selectAll());
    // The added "new" sets this text apart from the first paste, so text carried over from there
    // could not pass.
    testsupport::pasteThroughKeys("new" + megabyte);
    EXPECT_EQ(login->regAuthValueTF()->text(), "new" + megabyte);
}

// A face left on the window after its screen went (a later game in one process finds the first one's
// there) takes a tap as nothing rather than calling on the screen that is gone.
TEST_F(OwnLoginTest, AFaceThatOutlivesItsScreenTakesATapAsNothing)
{
    openLogin();
    const std::shared_ptr<host::ui::View> face = login->view();
    // These references keep the views alive on their own, while the screen is held only weakly, so
    // the next steps can destroy the screen and leave its views.
    const std::shared_ptr<host::ui::View> fields = login->loginAuthValueTF();
    const std::shared_ptr<host::ui::View> button = login->loginBtn();
    const std::weak_ptr<CVLoginViewController> gone = login;
    startScreen->dismissViewController(false);
    settleAnimations();
    login.reset();
    // Proves that the screen is really gone; if something still held it, the taps below would test
    // nothing.
    ASSERT_TRUE(gone.expired());
    Window::main().addSubview(face);
    // Its background, a field and its login button.
    EXPECT_TRUE(Window::main().tapAt(face->convertToWindow(host::ui::Point{2, 2})));
    // The taps are still taken by the views, but they must neither bring up the keyboard nor reach
    // a controller.
    for (const auto &view : std::vector<std::shared_ptr<host::ui::View>>{fields, button})
        EXPECT_TRUE(Window::main().tap(*view));
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    // The main window is shared by the tests, so the leftover face is taken off it again.
    face->removeFromSuperview();
}

TEST_F(OwnLoginTest, TheViewMovesAboveTheKeyboardOnlyWhenNeeded)
{
    host::DeviceProfile profile = host::DeviceProfile::phone();
    // 640 by 1136 pixels is 320 by 568 points at two pixels a point. With a keyboard 216 high, 352
    // points stay free above it.
    profile.pixelWidth = 640;
    profile.pixelHeight = 1136;
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    openLogin();
    // Only the top and the height are set, so the button's lower edge is y + 44 in the sums below.
    const auto buttonAt = [&](float y) {
        auto frame = login->loginBtn()->frame();
        login->loginBtn()->setFrame(host::ui::Rect{frame.x, y, frame.width, 44});
    };
    buttonAt(300);
    ASSERT_TRUE(login->loginAuthValueTF()->becomeFirstResponder());
    // 352 - (300 + 44 + 20) = -12: the button with its margin of 20 would reach 12 points under
    // the keyboard, so the view moves up by 12.
    EXPECT_EQ(login->viewOffset(), -12);
    EXPECT_FLOAT_EQ(login->view()->frame().y, -12);
    EXPECT_TRUE(logged("keyboard height: 216"));
    login->dismissKeyboard();
    EXPECT_FLOAT_EQ(login->view()->frame().y, 0);

    buttonAt(250);
    ASSERT_TRUE(login->loginAuthValueTF()->becomeFirstResponder());
    // 352 - (250 + 44 + 20) = 38: a positive offset means there is room to spare, and the view
    // stays at 0.
    EXPECT_EQ(login->viewOffset(), 38);
    EXPECT_FLOAT_EQ(login->view()->frame().y, 0);
    login->dismissKeyboard();

    // Landscape measures the editing field instead of the button: the password row lies at 150 + 44
    // in the screen's view, 44 high: 352 - (194 + 44 + 20) = 94.
    host::ui::Screen::setStatusBarOrientation(3);
    // At 400 the button would give 352 - (400 + 44 + 20) = -112, so the 94 expected below can only
    // come from measuring the field.
    buttonAt(400);
    ASSERT_TRUE(login->loginpPasswordTF()->becomeFirstResponder());
    EXPECT_EQ(login->viewOffset(), 94);
    login->dismissKeyboard();
}

TEST_F(OwnLoginTest, TheTabletLayoutRoundsItsFieldGroups)
{
    ASSERT_TRUE(host::DeviceProfile::set(host::DeviceProfile::pad()));
    const host::DeviceProfile pad = host::DeviceProfile::current();
    // The window is shared by the tests, so its phone frame is kept and put back at the end.
    const host::ui::Rect phoneWindow = Window::main().frame();
    Window::main().setFrame(host::ui::Rect{0, 0, pad.pointWidth(), pad.pointHeight()});
    // Installed again after the change of profile and window size, so that the login is presented
    // from a start screen made for the tablet.
    startScreen = installStartScreen();
    openLogin();
    EXPECT_EQ(login->nibName(), CVLoginViewController::kPadLayout);
    for (const auto *group : {login->loginFieldsView().get(), login->regFieldsView().get()}) {
        EXPECT_FLOAT_EQ(group->borderWidth(), 0.5f);
        EXPECT_FLOAT_EQ(group->cornerRadius(), 8);
    }
    // Rendered at half scale, so the image's width and height are half the tablet's points.
    EXPECT_TRUE(testsupport::matchesGolden(
        host::ui::Compositor::renderTree(Window::main(), static_cast<int>(pad.pointWidth() / 2),
                                         static_cast<int>(pad.pointHeight() / 2), 0.5f),
        "corvel/own_login_pad.png", 24));
    startScreen->dismissViewController(false);
    Window::main().setFrame(phoneWindow);
}

TEST_F(OwnLoginTest, LogoutFromThePlatformClearsTheSessionTellsTheGameAndLogsInAgain)
{
    CVUserSession *session = CVUserSession::sharedInstance();
    session->setAccessToken(std::string("tok-9"));
    session->setAuthValueType(std::string("24"));
    session->setUserId(std::string("u42"));
    session->persistSession();

    // While initialising the game hears nothing and the state stays.
    business()->setState(BusinessManager::kStateInit);
    // Logging out this early must raise no event and leave the state alone; the same session is
    // then used for the real logout below.
    base()->GameLoginout();
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(business()->state(), BusinessManager::kStateInit);

    business()->setState(BusinessManager::kStateRunning);
    base()->PlatFormLoginout();
    // The order of the two events is checked as well as their presence.
    EXPECT_EQ(takeEvents(), (std::vector<int>{102, 103}));
    EXPECT_EQ(business()->state(), BusinessManager::kStateLoggedOut);
    EXPECT_EQ(session->userId(), std::nullopt);
    // The token is stored as an empty text, not removed. That counts as no usable token, which is
    // why the login that follows opens the screen instead of asking the server.
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAccessTokenKey), "");
    EXPECT_NE(presented(), nullptr);
    finish();
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_LOGIN_ACCESSTOKEN).empty());
}

TEST_F(OwnLoginTest, PurchasesGoToThePaymentDelegateInfoPlistNames)
{
    PayInfo pay;
    pay.orderNO = "O-7";
    pay.productId = "gold60";
    pay.amountFen = 600;

    // No such class: nothing is made and nothing bought.
    configure("<key>Platform_Type</key><string>CorvelDelegate</string>\n"
              "<key>Platform_Pay_Type</key><string>NoSuchPay</string>\n");
    // The class name is looked up when something is bought; an unknown name is logged and leaves
    // the delegate null.
    base()->buy(&pay);
    EXPECT_EQ(base()->payDelegate(), nullptr);
    EXPECT_TRUE(logMentions("no payment delegate"));
    // Without a payment delegate the call still answers true.
    EXPECT_TRUE(base()->openURL("x://pay", "src", ""));

    configure("<key>Platform_Type</key><string>CorvelDelegate</string>\n"
              "<key>Platform_Pay_Type</key><string>RecordingPay</string>\n");
    // Once the plist names a registered class, a purchase makes the delegate, although the
    // purchase before found none.
    base()->buy(&pay);
    base()->buy(nullptr);
    EXPECT_TRUE(base()->openURL("x://pay", "src", ""));
    // The two purchases and the URL share one delegate: it is made at the first use and kept.
    EXPECT_EQ(RecordingPay::made, 1);
    EXPECT_EQ(RecordingPay::bought, (std::vector<std::string>{"O-7", "null", "url x://pay"}));

    // Reporting a payment raises one event for the game; the receipt passed along must stay out of
    // the log.
    base()->chargeForPayInfo(pay, std::string("receipt-secret"));
    EXPECT_EQ(takeEvents(), std::vector<int>{6});
    EXPECT_FALSE(logMentions("receipt-secret"));
}

TEST_F(OwnLoginTest, HelpersAnswerFromTheSiteTheSessionAndTheConfiguration)
{
    // The last two rows are a site not in the mapping and an empty one; both give 0, the value of
    // an unusable login type.
    const std::pair<const char *, int> sites[] = {
        {"mobile_ios_91", 17},        {"mobile_ios_pp", 26},   {"mobile_ios_tongbu", 27},
        {"mobile_ios_kuaiyong", 28},  {"mobile_ios_dorv", 24}, {"mobile_ios_appstore", 24},
        {"test", 24},                 {"cn01", 0},             {"", 0},
    };
    for (const auto &[site, type] : sites)
        EXPECT_EQ(CorvelDelegate::authValueTypeForSite(site), type) << site;
    // Without an argument the answer goes through the configured site, which is the table's
    // unmapped "cn01".
    EXPECT_EQ(base()->getAuthValueTypeByCurrentSite(), 0); // the configured site "cn01"

    // SDK version 2.1 (above 1): the token record.
    CVCommonData::sharedInstance()->setUniqueKey("dev-1");
    Json::Value record;
    std::istringstream in(base()->dealToken("tk", "u42", "app-3"));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &record, nullptr));
    // JsonCpp returns member names in sorted order, so this list checks which fields there are,
    // not the order in which they were written.
    EXPECT_EQ(record.getMemberNames(), (std::vector<std::string>{"appid", "deviceid", "oid", "token", "userip"}));
    EXPECT_EQ(record["userip"].asString(), CorvelDelegate::kTokenRecordAddress);
    EXPECT_EQ(record["deviceid"].asString(), "dev-1");
    EXPECT_EQ(record["appid"].asString(), "app-3");
    EXPECT_EQ(record["token"].asString(), "tk");
    EXPECT_EQ(record["oid"].asString(), "u42");

    writeInfoPlist("<key>SDK Version</key><string>1.0</string>\n<key>Button Login</key><true/>\n");
    CVCommonData::sharedInstance()->initData();
    // Version 1.0 is not above 1, so the token comes back unchanged instead of wrapped in a
    // record.
    EXPECT_EQ(base()->dealToken("tk", "u42", "app-3"), "tk");
    // Button Login set to true switches off the login that otherwise follows initConnection(); the
    // plist written below has no such entry, and the automatic login is back.
    EXPECT_FALSE(base()->autoLoginAfterInit());
    EXPECT_FALSE(base()->isDebug());
    EXPECT_EQ(base()->getModeValue(), "release");
    configure("<key>Platform_Type</key><string>CorvelDelegate</string>\n");
    EXPECT_TRUE(base()->autoLoginAfterInit());
    EXPECT_EQ(base()->getCurrentHost(), "127.0.0.1");

    CVUserSession *session = CVUserSession::sharedInstance();
    session->setRoleId(std::string("r9"));
    session->setAreaId(5);
    session->setSdkUserId(std::string("s1"));
    session->setAuthValue(std::string("player@x"));
    EXPECT_EQ(base()->getRoleId(), "r9");
    // The area is a number in the session and a text in the answer.
    EXPECT_EQ(base()->getAreaId(), "5");
    EXPECT_EQ(base()->getSDKUserId(), "s1");
    EXPECT_EQ(base()->getCurrentAuthValue(), "player@x");
    EXPECT_EQ(base()->getSDKVersion(), "");
    business()->setState(BusinessManager::kStateInit);
    EXPECT_TRUE(base()->isInInit());
    EXPECT_FALSE(base()->IsInRunning());
}

TEST_F(OwnLoginTest, NoPlatformClassMeansNoLoginAndTheStartScreenStays)
{
    // Two ways to have no platform class: no Platform_Type entry at all, and one naming a class
    // that is not registered.
    for (const std::string &entry : {std::string(), std::string("<key>Platform_Type</key><string>Nope</string>\n")}) {
        configure(entry);
        CorvelDelegate *none = CorvelDelegate::GetNowDelegate();
        // The caller still gets an object, one that is not the base delegate, so the four calls
        // below need no null check and simply have no effect.
        ASSERT_NE(none, nullptr);
        EXPECT_NE(none, base());
        // A usable token is cached on purpose: the base delegate would log in with it, so the
        // absence of a request shows that this object does nothing.
        cacheToken("tok-7", std::string("24"));
        none->initConnection();
        none->login();
        none->PlatFormLoginout();
        none->buy(nullptr);
        finish();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_EQ(Window::main().rootViewController(), startScreen.get());
    }
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_LOGIN_ACCESSTOKEN).empty());
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAccessTokenKey), "tok-7");
    int notes = 0;
    for (const std::string &line : logLines())
        notes += line.find("no platform delegate") != std::string::npos;
    // The note may appear once at most over both configurations, however many calls found no
    // delegate.
    EXPECT_LE(notes, 1);
}

namespace {

// The dark pixels of `field` drawn at scale 1 below the middle of its line, from `left` to `right` points of it.
int darkBelowTheMiddle(const host::RgbaImage &image, const host::ui::TextField &field, float left, float right)
{
    // At scale 1 a point is a pixel, so window coordinates can index the image directly.
    const host::ui::Point at = field.convertToWindow(host::ui::Point{0, 0});
    int dark = 0;
    for (int y = static_cast<int>(at.y + field.frame().height / 2); y < static_cast<int>(at.y + field.frame().height); ++y) {
        // A left edge below 0 is moved to the field's own edge, so a caller may pass a position
        // near the start of the text.
        for (int x = static_cast<int>(at.x + std::max(left, 0.0f)); x < static_cast<int>(at.x + right); ++x) {
            // Rows follow each other with four bytes a pixel. The cast to size_t comes before the
            // multiplication so that the product is not computed as an int.
            const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            // All three colours must be below 100, so the caret, whose blue is 255, is not counted
            // as dark.
            dark += p[0] < 100 && p[1] < 100 && p[2] < 100;
        }
    }
    return dark;
}

// The left of the caret drawn in `field` at scale 1, in points of the field; -1 where none is.
float caretLeft(const host::RgbaImage &image, const host::ui::TextField &field)
{
    // Only the row of pixels at half the field's height is searched, since the caret crosses it.
    const host::ui::Point at = field.convertToWindow(host::ui::Point{0, field.frame().height / 2});
    for (int x = static_cast<int>(at.x); x < static_cast<int>(at.x + field.frame().width); ++x) {
        const uint8_t *p = &image.pixels[(static_cast<size_t>(at.y) * image.width + x) * 4];
        // An exact match with the caret's colour; the first such pixel from the left is its left
        // edge.
        if (p[0] == 0 && p[1] == 122 && p[2] == 255)
            return x - at.x;
    }
    return -1;
}

} // namespace

// A megabyte of marks on one letter, or of zero-width spaces, pasted into the login's account field: each
// step after (the paste and its draw, Home, End, a letter typed, Backspace, a notch of the wheel) comes back
// in a time a hang would miss; after End the field shows no lone dotted circle, and the letter typed shows
// beside the caret.
TEST_F(OwnLoginTest, AMegabyteOfMarksOrZeroWidthSpacesPastedKeepsEachKeyShort)
{
    openLogin();
    const std::shared_ptr<host::ui::TextField> field = login->loginAuthValueTF();
    for (const testsupport::MegabyteRun &pasted : testsupport::megabyteRuns()) {
        SCOPED_TRACE(pasted.what);
        const std::string &text = pasted.text;
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        // Times the action together with a full drawing, by real time and not the test clock,
        // since a text this long may cost its time in layout as well as in the key itself. The
        // image is returned so that the same drawing can be examined.
        const auto step = [&](const std::function<void()> &act, const char *what) {
            const auto start = std::chrono::steady_clock::now();
            act();
            host::RgbaImage image = host::ui::Compositor::renderTree(Window::main(), 320, 480, 1.0f);
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0)
                << what << ", drawn, takes seconds at most";
            return image;
        };
        step([&] { testsupport::pasteThroughKeys(text); }, "the paste");
        EXPECT_EQ(field->text(), text);
        step([] { host::ui::Keyboard::shared().moveCaret(host::ui::CaretMove::Home, false); }, "Home");
        // Drawn after End, when the field shows the last part of the text, which is where a mark
        // cut off from its letter would appear with a dotted circle.
        const host::RgbaImage atEnd =
            step([] { host::ui::Keyboard::shared().moveCaret(host::ui::CaretMove::End, false); }, "End");
        const host::RgbaImage typed = step([] { host::ui::Keyboard::shared().insertText("b"); }, "a letter");
        // Marks show above the middle of the line, a letter or a dotted circle below it.
        EXPECT_EQ(darkBelowTheMiddle(atEnd, *field, 0, field->frame().width), 0) << "no lone dotted circle";
        const float caret = caretLeft(typed, *field);
        ASSERT_GE(caret, 0.0f);
        // Looks at the 12 points to the left of the caret, where the letter just typed must have
        // left dark pixels below the middle of the line.
        EXPECT_GT(darkBelowTheMiddle(typed, *field, caret - 12, caret), 0) << "the letter beside the caret";
        step([] { host::ui::Keyboard::shared().deleteBackward(); }, "Backspace");
        // One Backspace removes the typed letter and nothing of the pasted text, although marks
        // may join it on the screen.
        EXPECT_EQ(field->text(), text);
        // The wheel event is aimed at the middle of the field, so that the field with the long
        // text is what lies under it.
        const host::ui::Point middle = field->convertToWindow(host::ui::Point{field->frame().width / 2, field->frame().height / 2});
        host::WheelEvent notch;
        notch.x = middle.x;
        notch.y = middle.y;
        notch.notchesY = 1;
        step([&] { Window::main().sendWheel(notch, 1); }, "a notch of the wheel");
    }
}
