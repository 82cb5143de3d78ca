// The whole developer-layer flow behind the running app, headless against the loopback developer
// server: start screen, login typed into the login screen, one patch downloaded and unpacked, the
// engine drawing, an area chosen through the game's bridge, and a payment reported by the payment
// delegate that ends in the game's payment event and an accepted charge.
#include "CCDirector.h"
#include "LayerLaunchTest.h"
#include "GameManager.h"
#include "GameSession.h"
#include "LaunchTestSupport.h"
#include "UI/CVLoginViewController.h"
#include "UI/Login_Frame.h"
#include "common/utils/CVCommonUtils.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "http/HttpClient.h"
#include "net/NetworkState.h"
#include "operation/BusinessManager.h"
#include "operation/CorvelDelegate.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "operation/PayManager.h"
#include "operation/Platform_Manager.h"
#include "platform/CorvelPlatform.h"
#include "DeveloperServer.h"
#include "support/HeadlessGL.h"
#include "support/ZipMaker.h"
#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <chrono>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

namespace {

std::vector<std::string> g_bought;

// Pays at once and reports the payment with a receipt, as a store would.
class ReceiptPayDelegate : public CorvelPayDelegate
{
public:
    void buy(const PayInfo *pay) override
    {
        g_bought.push_back(pay ? pay->orderNO : "null");
        if (pay)
            _CorvelDelegate->chargeForPayInfo(*pay, std::string("receipt-77"));
    }
    bool openURL(const std::string &, const std::string &, const std::string &) override { return true; }
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DeveloperFlowTest : public LayerLaunchTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {64, 96}; }

    void SetUp() override
    {
        LayerLaunchTest::SetUp();
        CorvelPayDelegate::registerClass("ReceiptPayDelegate", [] { return new ReceiptPayDelegate(); });
        g_bought.clear();
        while (CorvelPlatform::GetCurrentEvent() != nullptr) {
        }
    }

    void TearDown() override
    {
        // A reply held back is let go, so that the server can stop.
        held->store(true);
        LayerLaunchTest::TearDown();
    }

    // A copy of the launch bundle, at resource version 3, set for the developer layer against the server.
    Options prepareBundle(const std::string &copyName)
    {
        const std::string bundle = launchtest::copyOfFixtureBundle("launch", copyName);
        EXPECT_TRUE(launchtest::writeFile(bundle + "/res/version", "3\n"));
        EXPECT_TRUE(launchtest::writeFile(
            bundle + "/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>Platform_Host</key><string>127.0.0.1</string>"
            "<key>Platform_Port</key><integer>" + std::to_string(server.port()) + "</integer>"
            "<key>GameSet</key><dict><key>gameCode</key><string>vt</string><key>site</key><string>test</string>"
            "<key>channel</key><string>appstore</string><key>appVersion</key><string>1.0</string></dict>"
            "<key>Platform_Type</key><string>CorvelDelegate</string>"
            "<key>Platform_Pay_Type</key><string>ReceiptPayDelegate</string>"
            "</dict></plist>\n"));
        return launchtest::prepareLaunch(bundle, surface().width(), surface().height(), "7.0");
    }

    // The login screen the layer presents when no login is remembered; null when it never comes.
    CVLoginViewController *loginScreen()
    {
        CVLoginViewController *screen = nullptr;
        runUntil([&] {
            screen = dynamic_cast<CVLoginViewController *>(layer->startScreen()->presentedViewController());
            return screen != nullptr;
        });
        return screen;
    }

    std::vector<int> events()
    {
        std::vector<int> types;
        while (PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent())
            types.push_back(event->eventType);
        return types;
    }

    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
    devserver::DeveloperServer server;
};

} // namespace

TEST_F(DeveloperFlowTest, StartLoginPatchGameAreaAndPayment)
{
    const Options options = prepareBundle("developer-flow");

    const std::string patch = options.homeDir + "-p1.zip";
    ASSERT_TRUE(testsupport::makeZip(patch, {{"res/version", "4"}, {"res/patched.txt", "patched", false, true}}));
    server.http().serveFile("/p1.zip", loopbackhttp::ServedFile(readFile(patch)));
    const std::string manifest = "{\"appNeedUpdate\":false,\"resourceUpdateConfigs\":[{\"updatePackageUrl\":\"" +
                                 server.baseUrl() + "/p1.zip\",\"updateFileName\":\"p1.zip\"}]}";
    Json::Value login(Json::objectValue);
    login["returnStatus"] = 0;
    login["userId"] = "u1";
    login["accessToken"] = "tok-flow";
    login["sdkUserId"] = "s1";
    login["authValue"] = "player@x";
    login["authValueType"] = 24;
    login["gameAreaPropses"] = "[{\"id\":3}]";
    login["gameVersionInfos"] = manifest;
    Json::StreamWriterBuilder writer;
    server.setReply("/user/login", Json::writeString(writer, login));
    server.setReply("/game/get_role", "{\"returnStatus\":0,\"roleId\":\"r3\",\"roleName\":\"Ann\",\"loginSign\":\"sg\"}");
    server.setReply("/bill/gameprices",
                    "{\"returnStatus\":0,\"gamePrices\":\"[{\\\"productId\\\":\\\"gold30\\\",\\\"productName\\\":"
                    "\\\"30金\\\",\\\"amount\\\":30.0,\\\"discount\\\":0.2}]\"}");
    server.setReply("/order/get_charge_forpay", "{\"returnStatus\":0,\"orderNO\":\"A1\"}");

    testing::internal::CaptureStdout();
    launchLayer();
    host::ui::Window &window = host::ui::Window::main();
    // The start screen first, and the run goes on while the layer starts.
    ASSERT_NE(layer->startScreen(), nullptr);
    EXPECT_EQ(window.rootViewController(), layer->startScreen().get());
    EXPECT_TRUE(session->isRunning());

    // No remembered login: the login screen, filled in and sent through its views.
    CVLoginViewController *screen = loginScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(tern2d::CCDirector::sharedDirector()->getTotalFrames(), 0u);
    screen->loginAuthValueTF()->setText("player@x");
    screen->loginpPasswordTF()->setText("pw-flow");
    screen->loginBtn()->tap();

    // The patch is fetched and unpacked, then the engine draws.
    ASSERT_TRUE(runUntil([] { return tern2d::CCDirector::sharedDirector()->getTotalFrames() > 3; }));
    EXPECT_EQ(server.requestsTo("/user/login").size(), 1u);
    EXPECT_EQ(readFile(options.homeDir + "/Documents/res/patched.txt"), "patched");
    EXPECT_EQ(readFile(options.homeDir + "/Documents/res/version"), "4");
    events();

    // The game chooses area 3 through its bridge: the role logs in and the price list reaches the game.
    GameManager::GetSingleton().clearProducts();
    CorvelPlatform::onAreaSelected(3);
    EXPECT_EQ(GameManager::GetSingleton().getProductNum(), 1);
    GameManager::GetSingleton().clearProducts();
    ASSERT_EQ(server.requestsTo("/game/get_role").size(), 1u);
    EXPECT_EQ(devserver::DeveloperServer::formField(server.requestsTo("/game/get_role")[0], "area"), "3");

    // A purchase: the order, the payment with its receipt, event 6, the charge accepted and forgotten.
    CorvelPlatform::onPay("gold30");
    ASSERT_TRUE(runUntil([] {
        return CVCommonUtils::getUserDefaultsForKey(PayManager::kMissingOrderKey) == std::string("[]");
    }));
    host::GlobalQueue::shared().waitUntilIdle();
    EXPECT_EQ(g_bought, std::vector<std::string>{"A1"});
    const std::vector<int> payEvents = events();
    EXPECT_NE(std::find(payEvents.begin(), payEvents.end(), 6), payEvents.end());
    const auto charge = server.requestsTo("/bill/charge");
    ASSERT_EQ(charge.size(), 1u);
    EXPECT_EQ(devserver::DeveloperServer::formField(charge[0], "orderNO"), "A1");
    EXPECT_EQ(devserver::DeveloperServer::formField(charge[0], "receipt"), "receipt-77");

    // No password, token or receipt reached the log.
    const std::string log = testing::internal::GetCapturedStdout();
    for (const char *secret : {"pw-flow", "tok-flow", "receipt-77"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// The window closed while a typed login waits for a server that never answers: the app's end ends the
// login's request, so the background queue it blocks is free soon (not a minute later, when the request
// would time out) and the exit, which joins that queue, is not held up.
TEST_F(DeveloperFlowTest, EndingTheAppDuringALoginNobodyAnswersFreesTheQueueItBlocks)
{
    prepareBundle("developer-hung-login");
    loopbackhttp::ScriptedReply never{200, {}, "{\"returnStatus\":0,\"accessToken\":\"late\"}"};
    never.faults.holdReply = true;
    never.faults.release = [held = held] { return held->load(); };
    server.setReply("/user/login", never);

    launchLayer();
    CVLoginViewController *screen = loginScreen();
    ASSERT_NE(screen, nullptr);
    screen->loginAuthValueTF()->setText("player@x");
    screen->loginpPasswordTF()->setText("pw-hung");
    screen->loginBtn()->tap();
    ASSERT_TRUE(runUntil([&] { return server.requestsTo("/user/login").size() == 1; }));
    runFor(0.5);
    EXPECT_FALSE(host::GlobalQueue::shared().isIdle()) << "the login waits for its reply";

    // What the runner does when the window closes.
    session.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!host::GlobalQueue::shared().isIdle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(host::GlobalQueue::shared().isIdle()) << "the login still blocks its queue";
    EXPECT_TRUE(host::HttpClient::isClosed());
}
