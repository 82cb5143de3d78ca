// The developer layer's own start-up behind the application controller's seam, on a headless surface
// with a stepped clock: the start screen shows before the engine runs, the initialisation completes,
// and the game start puts the engine's view in the start screen's place (as root from system version
// 6.0, added to the window below it), tells the platform delegate and runs the engine.
#include "CCDirector.h"
#include "GameSession.h"
#include "LayerLaunchTest.h"
#include "LaunchTestSupport.h"
#include "UI/Login_Frame.h"
#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "fs/AppPaths.h"
#include "net/NetworkState.h"
#include "operation/BusinessManager.h"
#include "operation/CorvelDelegate.h"
#include "operation/Corvel_Singleton.h"
#include "operation/Platform_Manager.h"
#include "platform/linux/CCInfoPlist.h"
#include "platform/linux/OCPlatform_Delegate.h"
#include "support/HeadlessGL.h"
#include "ui/Compositor.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Filled by the delegate and read by the test. It sits outside the delegate because that object
// outlives a launch, so SetUp and each pass of the version loop empty the list before comparing it
// in full.
std::vector<std::string> g_delegateCalls;

// Stands in for the platform's delegate and records the order of the calls it gets, so that a
// repeated or misplaced call shows up as a difference between two lists.
class StartDelegate : public CorvelDelegate
{
public:
    static StartDelegate *instance()
    {
        // Made on first use and never deleted. The registered factory returns this same object,
        // which lets the test read rootAtGameStart from the very delegate that was called.
        static StartDelegate *delegate = new StartDelegate();
        return delegate;
    }
    void initConnection() override { g_delegateCalls.push_back("initConnection"); }
    void onGameViewInited(host::ui::ViewController *root) override
    {
        g_delegateCalls.push_back("onGameViewInited");
        rootAtGameStart = root;
    }
    // Not owned, and not cleared between launches: it holds the controller passed at the latest
    // game start, so it is to be compared with the window's root while that session still lives.
    host::ui::ViewController *rootAtGameStart = nullptr;
};

class DeveloperStartTest : public LayerLaunchTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {32, 48}; }

    void SetUp() override
    {
        LayerLaunchTest::SetUp();
        // The name must match the Platform_Type text that launch() writes into Info.plist, and it
        // has to be registered before launchLayer() runs.
        CorvelDelegate::registerClass("StartDelegate", [] { return StartDelegate::instance(); });
        g_delegateCalls.clear();
    }

    // Works on a copy of the fixture bundle, since it writes a resource version and an Info.plist
    // naming the recording delegate. Both files must be in place before prepareLaunch and
    // launchLayer are called.
    void launch(const std::string &systemVersion)
    {
        const std::string bundle = launchtest::copyOfFixtureBundle("launch", "developer-start");
        ASSERT_TRUE(launchtest::writeFile(bundle + "/res/version", "3\n"));
        ASSERT_TRUE(launchtest::writeFile(bundle + "/Info.plist",
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                          "<key>Platform_Type</key><string>StartDelegate</string>"
                                          "</dict></plist>\n"));
        launchtest::prepareLaunch(bundle, surface().width(), surface().height(), systemVersion);
        launchLayer();
    }

    // The clock moves before each pass, so each refresh sees a time one sixtieth of a second
    // later; a count of 30 is half a second of clock time, however long the test really takes.
    void refresh(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.advance(1.0 / 60);
            session->refresh();
        }
    }

};

} // namespace

TEST_F(DeveloperStartTest, TheStartScreenShowsUntilTheGameStartPutsTheEngineInItsPlace)
{
    host::ui::Window &window = host::ui::Window::main();
    // One version on each side of 6.0: "7.0" expects the game view under the window's root
    // controller, "5.1" checks only that the view was added to the window.
    for (const char *version : {"7.0", "5.1"}) {
        SCOPED_TRACE(version);
        g_delegateCalls.clear();
        launch(version);
        const bool rootPath = std::string(version) == "7.0";
        // Holding the view here keeps it alive after the game start takes it off the window, so
        // its null superview can still be checked.
        const std::shared_ptr<host::ui::View> startView = layer->startScreen()->view();
        refresh(30);
        // The start screen stays while the login is pending; the engine has not run.
        EXPECT_EQ(startView->superview(), &window);
        EXPECT_EQ(tern2d::CCDirector::sharedDirector()->getTotalFrames(), 0u);
        EXPECT_EQ(g_delegateCalls, std::vector<std::string>{"initConnection"});
        EXPECT_TRUE(startView->isUserInteractionEnabled()) << "the completion lets the start screen take touches";
        EXPECT_EQ(Corvel_Singleton<BusinessManager>::GetInstancePtr()->state(), BusinessManager::kStateInit);

        // Called directly in place of a finished login, which is what the start screen is still
        // waiting for at this point.
        Corvel_Singleton<BusinessManager>::GetInstancePtr()->StartGame();
        const std::shared_ptr<host::ui::View> gameView = OCPlatform_Delegate::GetView();
        ASSERT_NE(gameView, nullptr);
        EXPECT_EQ(gameView->superview(), &window);
        EXPECT_EQ(startView->superview(), nullptr);
        if (rootPath) {
            ASSERT_NE(window.rootViewController(), nullptr);
            EXPECT_EQ(window.rootViewController()->view(), gameView);
        }
        EXPECT_EQ(g_delegateCalls, (std::vector<std::string>{"initConnection", "onGameViewInited"}));
        EXPECT_EQ(StartDelegate::instance()->rootAtGameStart, window.rootViewController());
        refresh(10);
        EXPECT_GT(tern2d::CCDirector::sharedDirector()->getTotalFrames(), 0u) << "the engine draws";
        EXPECT_TRUE(session->isRunning());

        // The game starts once.
        Corvel_Singleton<BusinessManager>::GetInstancePtr()->StartGame();
        // Still the two calls from before: the second StartGame reached the delegate with nothing.
        EXPECT_EQ(g_delegateCalls.size(), 2u);
        // The session ends first, then the two managers are reset. They are shared by the whole
        // process, so without this the 5.1 pass would begin with the state that the 7.0 pass left
        // behind.
        session.reset();
        Corvel_Singleton<BusinessManager>::GetInstancePtr()->reset();
        Platform_Manager::sharePlatformManager()->reset();
    }
}
