// The developer layer's adapter to the publisher SDK, with both the developer server and the publisher
// gateway stand-ins on loopback and an Info.plist naming the adapter's classes: start-up, the login on
// the "3003" channel through to the developer server's auto-login (success and refusal), logout, buy,
// the data source's answers and the payment callbacks' masked log.
#include "StartupTestBase.h"

#include "NorvaneShell/NorvaneManager.h"
#include "NorvaneShell/NorvaneStatistics.h"

#include "Business/AllChannel/TZMGAppStoreChannelSingleton.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/AllChannel/TZMGPPChannelSingleton.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"
#include "OuterInterface/TZMGSDK.h"
#include "Tzlib/Tzlib.h"
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonUtils.h"
#include "defaults/UserDefaultsStore.h"
#include "common/utils/CVCommonData.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "http/HttpClient.h"
#include "dispatch/NotificationCenter.h"
#include "fs/AppPaths.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "sdk/PPAppPlatformKit.h"
#include "GatewayHelpers.h"
#include "PublisherGateway.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"
#include "support/ClosedPort.h"

#include <atomic>
#include <fstream>
#include <thread>

using devserver::DeveloperServer;
using publishergateway::GatewayReply;

namespace {

const char *const kKey = "100231";
const char *const kSecret = "s3cr3t-b7f1e2";
// configRequests compares a recorded request's path with this text for exact equality; a path that
// differs by one character counts as nothing.
const char *const kConfigPath = "/gateway/vesk/sys/maintainmap/query.json";
// SetUp installs this as the auto-login answer. The success tests wait until the stored "userid"
// equals the authValue in it, not the userId "u42", so a new authValue here needs the same change
// in those waits.
const char *const kLoginReply = "{\"returnStatus\":0,\"userId\":\"u42\",\"accessToken\":\"tok-9\",\"sdkUserId\":\"s1\","
                                "\"authValue\":\"player@x\",\"authValueType\":26}";
// What makes this a refusal is the body: returnStatus is 1 where the success reply has 0.
const char *const kRefusal = "{\"returnStatus\":1,\"errorCode\":401,\"errorMessage\":\"expired\"}";

BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

NorvaneManager *manager()
{
    return NorvaneManager::ShareSelf();
}

// The file is read afresh on each call, so lines written since the last call are seen. A file that
// does not exist gives an empty list, since the stream fails to open and getline stops at once; a
// non-empty answer therefore proves that the log was written.
std::vector<std::string> logLinesOf(const std::string &file)
{
    std::ifstream in(host::AppPaths::documentsDir() + "NEWRVX/Log/" + file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A plain, case-sensitive substring search; a missing log file answers false, the same as a log
// without the text.
bool anyLineHas(const std::string &file, const std::string &text)
{
    for (const std::string &line : logLinesOf(file))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Action ids recorded in the game-event log, in order.
std::vector<std::string> actions()
{
    std::vector<std::string> out;
    for (const std::string &line : logLinesOf("gameevent.log")) {
        // An id stands between the marker (byte 1, then an underscore) and the next byte 1. In
        // "ab", byte 1, "_4", byte 1 the marker is at 2, the id starts at 4 and the closing byte
        // is at 5, so the length is 5 - 2 - 2 = 1 and the id is "4". Lines without the marker are
        // skipped.
        const auto start = line.find("\x01_");
        if (start == std::string::npos)
            continue;
        // The search starts after the two marker characters; from `start` itself it would find the
        // marker's own byte 1. With no closing byte the rest of the line is the id.
        const auto end = line.find('\x01', start + 2);
        out.push_back(line.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2));
    }
    return out;
}

class NorvaneShellTest : public StartupTestBase
{
protected:
    void SetUp() override
    {
        StartupTestBase::SetUp();
        Tzlib::resetForTesting();
        // The analytics' uploads stay on this machine.
        m_savedAdTracking = TZFileASIUpload::adTrackingBaseUrl();
        TZFileASIUpload::setAdTrackingBaseUrl(testsupport::closedPortUrl());
        host::PPAppPlatformKit::sharedInstance().resetForTesting();
        TZMGPPChannelSingleton::sharedInstance()->resetForTesting();
        // A fatal failure in SetUp makes the test framework skip the test's body, so no login runs
        // without its gateway.
        ASSERT_TRUE(gateway.start());
        gateway.addApp(kKey, kSecret);
        // Copied by value, because start() switches on debug mode and replaces baseUrl in the
        // shared object itself; TearDown assigns the copy back.
        m_savedGloble = *TZMGDebugGloble::sharedInstance();
        root = host::ui::ViewController::create();
        host::ui::Window::main().setRootViewController(root);
        // A test that wants another answer calls setReply again in its body, as the refusal test
        // does before start().
        server.setReply(CVWebApi::HTTP_AUTOLOGIN_URL, kLoginReply);
    }

    void TearDown() override
    {
        // Draining comes first: a login still waiting or a request still in flight would otherwise
        // deliver its result to singletons that the lines below have already reset, or to a
        // gateway already stopped.
        drainUntilIdle();
        StartupTestBase::TearDown();
        host::ui::Window::main().setRootViewController(nullptr);
        gateway.stop();
        // Start-up makes the manager the data source and buy() makes it the payment delegate;
        // empty pointers undo both.
        TZMGGameInfo::sharedInstance()->setDatasource({});
        TZMGGameInfo::sharedInstance()->setDelegate({});
        TZMGGameInfo::sharedInstance()->setPaymentDelegate({});
        // buy() leaves a role and a group behind in these two optionals.
        TZMGGameInfo::sharedInstance()->roleID.reset();
        TZMGGameInfo::sharedInstance()->groupID.reset();
        TZMGPPChannelSingleton::sharedInstance()->resetForTesting();
        TZMGAppStoreChannelSingleton::sharedInstance()->resetLoginForTesting();
        host::PPAppPlatformKit::sharedInstance().resetForTesting();
        *TZMGDebugGloble::sharedInstance() = m_savedGloble;
        Tzlib::resetForTesting();
        // thirdPartyChannel_AppID() fills APP_ID as a side effect, and the manager lives on
        // between tests.
        manager()->APP_ID.clear();
        TZFileASIUpload::setAdTrackingBaseUrl(m_savedAdTracking);
    }

    // The bundle of a build with the publisher SDK on channel `channel`.
    void configureShell(const std::string &channel)
    {
        // The port is read from the running developer server, so this cannot be a fixed file.
        // Platform_Type and Statistics_Delegate hold the class names by which GetNowDelegate()
        // finds the adapter and the statistics. GameSet's channel, "promo7", is a different
        // setting from TZChannel, which takes the argument.
        writeInfoPlist("<key>Platform_Host</key><string>127.0.0.1</string>\n"
                       "<key>Platform_Port</key><integer>" +
                       std::to_string(server.port()) +
                       "</integer>\n"
                       "<key>GameSet</key><dict><key>gameCode</key><string>G1</string>"
                       "<key>site</key><string>S1</string><key>channel</key><string>promo7</string>"
                       "<key>appVersion</key><string>1.2.0</string></dict>\n"
                       "<key>CFBundleShortVersionString</key><string>1.2.0</string>\n"
                       "<key>SDK Version</key><string>2.1</string>\n"
                       "<key>TZAppKey</key><string>" +
                       std::string(kKey) + "</string>\n<key>TZSecret</key><string>" + kSecret +
                       "</string>\n"
                       "<key>TZChannel</key><string>" +
                       channel +
                       "</string>\n"
                       "<key>AppID</key><string>12345</string>\n"
                       "<key>AppKey</key><string>ppkey</string>\n"
                       "<key>KYAppKey</key><string>ky-9</string>\n"
                       "<key>Platform_Type</key><string>NorvaneManager</string>\n"
                       "<key>Statistics_Delegate</key><string>NorvaneStatistics</string>\n");
        // This has to follow the write, since initData() is what takes up the values of the new
        // plist.
        CVCommonData::sharedInstance()->initData();
    }

    // The layer's start-up calls, as the platform manager makes them; the SDK then talks to the stand-in.
    void start(const std::string &channel)
    {
        // The plist must be in place before the first GetNowDelegate() call, which chooses its
        // object by the names in it.
        configureShell(channel);
        StatisticsDelegate::GetNowDelegate()->didFinishLaunchingWithOptions();
        CorvelDelegate::GetNowDelegate()->didFinishLaunchingWithOptions();
        TZMGDebugGloble::sharedInstance()->TZMGSetDebugMode(true);
        TZMGDebugGloble::sharedInstance()->baseUrl = gateway.baseUrl();
    }

    // Moves the clock by `seconds` in small steps, running the timers and tasks due at each. A background
    // wait ends at a deadline taken when it was posted, so it needs no time of its own to keep up; what
    // it hands back afterwards the test waits for with runUntil.
    void advance(double seconds)
    {
        const double step = 0.05;
        // The tolerance keeps a rounding error in the summed steps from adding a tiny extra step
        // at the end, and min() trims the last one: 0.12 seconds runs as 0.05, 0.05 and 0.02.
        for (double done = 0; done + 1e-9 < seconds; done += step) {
            clock.advance(std::min(step, seconds - done));
            // Pumping after each step lets a timer started by one callback count from about the
            // moment it was started, not from the end of the whole jump.
            pump();
        }
    }

    // Lets requests and background work finish, the clock moving on so that waits end.
    void drainUntilIdle()
    {
        std::atomic<bool> idle{false};
        // waitUntilIdle() blocks this thread while background waits end by the test clock, so a
        // second thread has to move that clock. Each tick adds half a second of test time for
        // about a millisecond of real time. The flag is atomic because both threads use it.
        std::thread ticker([&] {
            while (!idle) {
                clock.advance(0.5);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        host::GlobalQueue::shared().waitUntilIdle();
        idle = true;
        // Joined before the pump, so that the clock stands still again while main-thread work
        // runs.
        ticker.join();
        pump();
        // Main-thread work can start new requests, and a finished request can queue main-thread
        // work, so both have to be empty at the same moment.
        runUntil([] {
            return host::HttpClient::shared().runningThreads() == 0 && host::MainQueue::shared().pendingCount() == 0;
        });
    }

    std::size_t configRequests() const
    {
        std::size_t count = 0;
        for (const auto &request : gateway.requests())
            count += request.path == kConfigPath;
        return count;
    }

    // Selectors come in call order: front() is the first call and back() the latest. Both need a
    // non-empty list, which start("3003") provides by setting the app id and key.
    static std::vector<std::string> ppSelectors()
    {
        std::vector<std::string> out;
        for (const auto &call : host::PPSdkCallLog::calls())
            out.push_back(call.selector);
        return out;
    }

    publishergateway::PublisherGateway gateway;
    std::shared_ptr<host::ui::ViewController> root;

private:
    TZMGDebugGloble m_savedGloble;
    std::string m_savedAdTracking;
};

TEST_F(NorvaneShellTest, StartUpStartsTheAnalyticsAndTheSdkUnderThePlistNames)
{
    start("3003");
    // The casts matter: the manager has several base classes, and a base's address inside the
    // object may differ from the object's own, so each comparison is made as the interface in
    // question.
    EXPECT_EQ(CorvelDelegate::GetNowDelegate(), static_cast<CorvelDelegate *>(manager()));
    EXPECT_EQ(StatisticsDelegate::GetNowDelegate(), NorvaneStatistics::SharedDelegate());
    // The id comes from GameSet's channel; the "3003" passed to start() is not used for it.
    EXPECT_EQ(Tzlib::popularizeChannelID(), "promo7");
    EXPECT_EQ(CVCommonData::sharedInstance()->uniqueKey(), CVText(Tzlib::TZDeviceID()));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->datasource().get(), static_cast<TZMGGameInfoDataSource *>(manager()));
    EXPECT_TRUE(anyLineHas("event.log", "110001"));
    EXPECT_EQ(ppSelectors().front(), "setAppId:AppKey:") << "the channel's adapter was started";
}

TEST_F(NorvaneShellTest, APpLoginBecomesTheDeveloperServersLogin)
{
    start("3003");
    business()->setState(BusinessManager::kStateInit);
    manager()->initConnection();
    // The recorded ids tell the stages apart: "4" appears when the login opens, and "5" and "6"
    // join it once the channel hands over a token.
    EXPECT_EQ(actions(), std::vector<std::string>{"4"});
    EXPECT_FALSE(logLinesOf("sdkstart.log").empty());
    EXPECT_FALSE(logLinesOf("loginbut.log").empty());
    EXPECT_TRUE(anyLineHas("event.log", "110011"));
    EXPECT_TRUE(gateway.waitForRequests(1, std::chrono::seconds(10)));
    EXPECT_EQ(configRequests(), 1u);
    ASSERT_EQ(ppSelectors().back(), "PPUIKit checkGameUpdate");
    // The test plays the channel SDK's part by calling its callbacks. The update check comes
    // first, and the login page is shown only after the callback that the check has passed.
    TZMGPPChannelSingleton::sharedInstance()->ppVerifyingUpdatePassCallBack();
    ASSERT_EQ(ppSelectors().back(), "showLogin");

    TZMGPPChannelSingleton::sharedInstance()->ppLoginStrCallBack("pp-token-77");
    EXPECT_EQ(actions(), (std::vector<std::string>{"4", "5", "6"}));
    // 1.9 and then 0.2 seconds bracket the wait: nothing is sent at 1.9, and 2.1 is past the limit
    // of 2.
    advance(1.9);
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).empty()) << "the request waits 2 seconds";
    advance(0.2);
    ASSERT_TRUE(runUntil([&] { return !server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).empty(); }));
    // The request reaching the server is not the end of the login; the reply still has to be
    // handled, and the saved "userid" shows that it was.
    ASSERT_TRUE(runUntil([] { return TZMGUserDefaultConfig::getTextForKey("userid") == vesk::Text("player@x"); }));
    const auto sent = server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL);
    ASSERT_EQ(sent.size(), 1u);
    // The channel's token is not sent bare: the accessToken field is a record, and the token sits
    // under token_key in the JSON inside it.
    const std::string accessToken = DeveloperServer::formField(sent[0], "accessToken");
    const auto inner = publishergateway::innerOfRecord(accessToken);
    ASSERT_TRUE(inner) << accessToken;
    const auto record = publishergateway::parseJsonObject(*inner);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["token_key"].asString(), "pp-token-77");
    EXPECT_EQ(DeveloperServer::formField(sent[0], "authValue"), "");
    EXPECT_EQ(DeveloperServer::formField(sent[0], "appId"), "") << "APP_ID is empty from initConnection on";
    EXPECT_EQ(manager()->userID(), vesk::Text("player@x"));
    EXPECT_FALSE(logMentions("pp-token-77"));
}

TEST_F(NorvaneShellTest, ARefusedDeveloperLoginOpensThePublisherLoginAgainWithoutTheSavedSession)
{
    server.setReply(CVWebApi::HTTP_AUTOLOGIN_URL, kRefusal);
    start("3003");
    manager()->login();
    // The count is taken before the token arrives. More than checks + 1 calls afterwards means at
    // least two new ones, the last of them a fresh update check.
    const std::size_t checks = ppSelectors().size();
    TZMGPPChannelSingleton::sharedInstance()->ppLoginStrCallBack("pp-token-1");
    // Covers both the 2-second wait before the request and the reply, with no exact times needed.
    drainUntilIdle();
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).size(), 1u);
    EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("userid"), std::nullopt);
    ASSERT_GT(ppSelectors().size(), checks + 1);
    EXPECT_EQ(ppSelectors().back(), "PPUIKit checkGameUpdate") << "the login opened again";
    EXPECT_EQ(actions(), (std::vector<std::string>{"4", "5", "6"})) << "no second action 4: not the layer's login";
    // One configuration request for each opening: the login() above and the one after the refusal.
    EXPECT_EQ(configRequests(), 2u);
}

// The developer's server answers the publisher record's login without an access token (an empty object, or
// an HTTP 500 whose body reads as success): the login failed, so the publisher login opens again, and the
// stored logins stay.
TEST_F(NorvaneShellTest, ADeveloperLoginReplyWithoutATokenOpensThePublisherLoginAgain)
{
    start("3003");
    CVUserSession *session = CVUserSession::sharedInstance();
    session->setAccessToken(std::string("tok-5"));
    session->setAuthValue(std::string("old-player"));
    session->setAuthValueType(std::string("26"));
    // Writes the old login to the stored defaults, which the loop then compares key by key.
    session->persistSession();
    ASSERT_TRUE(TZMGUserDefaultConfig::setKey("userid", std::string("old-player")));
    // The second reply has a returnStatus of success in its body, so it fails only if the HTTP
    // status or the absent token is looked at.
    const loopbackhttp::ScriptedReply replies[] = {loopbackhttp::ScriptedReply(200, {}, "{}"),
                                                  loopbackhttp::ScriptedReply(500, {}, "{\"returnStatus\":0}")};
    // The server's request list grows over both rounds, so the expected size is 1 and then 2.
    size_t attempts = 0;
    for (const loopbackhttp::ScriptedReply &reply : replies) {
        SCOPED_TRACE(reply.status);
        server.setReply(CVWebApi::HTTP_AUTOLOGIN_URL, reply);
        business()->setState(BusinessManager::kStateInit);
        manager()->login();
        const std::size_t checks = ppSelectors().size();
        TZMGPPChannelSingleton::sharedInstance()->ppLoginStrCallBack("pp-token-1");
        drainUntilIdle();
        EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).size(), ++attempts);
        ASSERT_GT(ppSelectors().size(), checks + 1);
        EXPECT_EQ(ppSelectors().back(), "PPUIKit checkGameUpdate") << "the login opened again";
        EXPECT_EQ(business()->state(), BusinessManager::kStateInit);
        EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("userid"), vesk::Text("old-player"));
        // Reloading before the three reads makes them look at what was persisted, not at values
        // still held in memory.
        host::UserDefaultsStore::standard().reload();
        EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAccessTokenKey), "tok-5");
        EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAuthValueKey), "old-player");
        EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAuthValueTypeKey), "26");
    }
    // The Chinese text means "login failed".
    EXPECT_TRUE(logMentions("Exception Caught login error: 登录失败"));
    EXPECT_FALSE(logMentions("tok-5"));
}

TEST_F(NorvaneShellTest, TheAppStoreChannelLogsInFromTheSavedSessionFourSecondsLater)
{
    start("2001");
    ASSERT_TRUE(TZMGUserDefaultConfig::setKey("userid", std::string("old-player")));
    // On this channel no callback brings the token; it comes from this saved session, whose uid is
    // later found in the record sent.
    TZMGGameInfo::LoginSession session;
    session.uid = std::string("U7");
    session.token = std::string("saved-token-5");
    session.loginType = 0;
    ASSERT_TRUE(TZMGGameInfo::sharedInstance()->setLoginSession(session));

    manager()->login();
    EXPECT_EQ(actions(), std::vector<std::string>{"4"});
    EXPECT_TRUE(anyLineHas("event.log", "110011"));
    advance(3.9);
    EXPECT_EQ(actions(), std::vector<std::string>{"4"}) << "the saved session waits 4 seconds";
    advance(0.2);
    EXPECT_EQ(actions(), (std::vector<std::string>{"4", "5", "6"}));
    // The auto-login's own 2-second wait starts only when the saved session is used, at about 4
    // seconds, so the request is due at about 6; the clock now stands near 6.2.
    advance(2.1);
    ASSERT_TRUE(runUntil([] { return TZMGUserDefaultConfig::getTextForKey("userid") == vesk::Text("player@x"); }));
    const auto sent = server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL);
    ASSERT_EQ(sent.size(), 1u);
    const auto inner = publishergateway::innerOfRecord(DeveloperServer::formField(sent[0], "accessToken"));
    ASSERT_TRUE(inner);
    const auto record = publishergateway::parseJsonObject(*inner);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["uid"].asString(), "U7");
    EXPECT_FALSE(logMentions("saved-token-5"));
}

TEST_F(NorvaneShellTest, LogoutEmptiesTheUserTellsTheGameAndLogsInAgain)
{
    start("3003");
    ASSERT_TRUE(TZMGUserDefaultConfig::setKey("userid", std::string("player@x")));
    CVUserSession::sharedInstance()->setAuthValue(std::string("20001"));
    CVUserSession::sharedInstance()->setAccessToken(std::string("token-20001"));
    // Set to running so that the change to logged out can be seen.
    business()->setState(BusinessManager::kStateRunning);
    manager()->PlatFormLoginout();
    // The stored user is emptied, not removed: the answer is an empty text, whereas authValue
    // below has no value at all.
    EXPECT_EQ(manager()->userID(), vesk::Text(""));
    EXPECT_FALSE(CVUserSession::sharedInstance()->authValue()) << "the game is not told of the logged-out account";
    EXPECT_FALSE(CVUserSession::sharedInstance()->accessToken());
    EXPECT_EQ(business()->state(), BusinessManager::kStateLoggedOut);
    // The clock has not been moved since the logout, so the new login depends on no timer.
    EXPECT_EQ(actions(), std::vector<std::string>{"4"}) << "logged in again at once";
    EXPECT_EQ(ppSelectors().back(), "PPUIKit checkGameUpdate");
}

TEST_F(NorvaneShellTest, BuyOpensTheStoreForTheRoleAndTheDataSourceAnswersFromThePlist)
{
    start("3003");
    CVUserSession::sharedInstance()->setRoleId(std::string("role-5"));
    CVUserSession::sharedInstance()->setAreaId(12);
    ASSERT_TRUE(TZMGUserDefaultConfig::setKey("userid", std::string("")));
    // A null PayInfo is accepted: the role comes from the session, not from the purchase.
    manager()->buy(nullptr);
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->roleID, vesk::Text("role-5"));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->groupID, vesk::Text("1"));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->paymentDelegate().get(), static_cast<TZMGPaymentDelegate *>(manager()));

    // Compared as text, so the key order and the spaces after the commas are part of what is
    // checked. The area is the session's number 12 written as a string.
    EXPECT_EQ(manager()->orderPushInfo(),
              vesk::Text("{\"gameCode\":\"G1\", \"site\":\"S1\", \"mode\":\"release\", \"area\":\"12\"}"));
    EXPECT_EQ(manager()->appKey(), vesk::Text(kKey));
    EXPECT_EQ(manager()->appSecrect(), vesk::Text(kSecret));
    EXPECT_EQ(manager()->channelID(), vesk::Text("3003"));
    EXPECT_EQ(manager()->thirdPartyChannel_AppKey(), vesk::Text("ppkey"));
    EXPECT_EQ(manager()->thirdPartyChannel_loginID(), vesk::Text("ky-9"));
    EXPECT_EQ(manager()->appIDForQQ(), std::nullopt);
    // Emptied first to show that the getter below fills it from the plist's AppID as well as
    // returning it.
    manager()->APP_ID.clear();
    EXPECT_EQ(manager()->thirdPartyChannel_AppID(), vesk::Text("12345"));
    EXPECT_EQ(manager()->APP_ID, "12345");
    // This is the adapter's own version text, not the plist's "SDK Version", which is 2.1.
    EXPECT_EQ(manager()->getSDKVersion(), "1.08.015");

    // The statistics object and the manager share the user id: a login reported to the first is
    // answered by the second.
    NorvaneStatistics::SharedDelegate()->onLogin("acc-3");
    EXPECT_EQ(manager()->userID(), vesk::Text("acc-3"));
}

TEST_F(NorvaneShellTest, PaymentResultsAreLoggedWithTheReceiptMaskedAndReachNothingElse)
{
    start("3003");
    Json::Value info(Json::objectValue);
    info["goods_register_id"] = "com.vesk.d60";
    info["receipt"] = "eyJvcmRlcklkIjoiMTIzIn0=";
    manager()->paymentSuccessedOrderInfo(info);
    manager()->paymentFailedOrderInfo(info);
    // The receipt must be absent while the goods id, from the same object, is present; together
    // the checks show that one field is masked and the rest still logged.
    EXPECT_FALSE(logMentions("eyJvcmRlcklkIjoiMTIzIn0="));
    EXPECT_TRUE(logMentions("payment Info:"));
    EXPECT_TRUE(logMentions("com.vesk.d60"));
    EXPECT_TRUE(actions().empty());
}

} // namespace
