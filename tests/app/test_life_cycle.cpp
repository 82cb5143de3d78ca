// The application's life cycle on a headless surface with a stepped clock: the native launch and its
// Info.plist settings, the delayed start behind the logo, the life-cycle table (also reached through the
// window's focus and iconify), and share results.
#include "CCDirector.h"
#include "GameSession.h"
#include "InterimDeveloperLayer.h"
#include "LaunchTestSupport.h"
#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "dispatch/MainQueue.h"
#include "dispatch/NotificationCenter.h"
#include "fs/AppPaths.h"
#include "platform/CorvelPlatform.h"
#include "platform/linux/CCInfoPlist.h"
#include "platform/linux/OCPlatform_Delegate.h"
#include "sdk/AnalyticsServiceSdk.h"
#include "sdk/MessagingSdk.h"
#include "support/HeadlessGL.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Activity = host::GLSurface::Activity;

namespace {

// SetUp adds one observer for each of these names. The order here carries no meaning; the tests
// compare the order in which notifications arrive, and a name left out of this list would go
// unnoticed by them.
const char *const kLifeCycleNotifications[] = {
    host::UIApplicationDidFinishLaunchingNotification, host::UIApplicationDidBecomeActiveNotification,
    host::UIApplicationWillResignActiveNotification,   host::UIApplicationDidEnterBackgroundNotification,
    host::UIApplicationWillEnterForegroundNotification, host::UIApplicationWillTerminateNotification,
    host::UIApplicationDidReceiveMemoryWarningNotification,
};

// The interim layer, recording what the controller asks of it and when the start came.
class RecordingLayer : public InterimDeveloperLayer
{
public:
    void start() override
    {
        // Stamped before the base class starts the game, so it is the time of the controller's
        // call. The stepped clock makes it exactly comparable with launchedAt.
        startedAt = host::Clock::current().nowSeconds();
        InterimDeveloperLayer::start();
    }
    void onShareSuccess() override { calls.push_back("onShareSuccess"); }
    // The image name becomes part of the entry, so a launch that asks for Login_Logo records
    // "background Login_Logo".
    void changeStartScreenBackground(const std::string &image) override { calls.push_back("background " + image); }
    void statisticsWillResignActive() override { calls.push_back("statistics resign"); }
    void statisticsDidBecomeActive() override { calls.push_back("statistics active"); }
    void statisticsDidEnterBackground() override { calls.push_back("statistics background"); }
    void statisticsWillTerminate() override { calls.push_back("statistics terminate"); }

    // Empty until the start comes, which keeps "not started" apart from a start at clock time
    // zero.
    std::optional<double> startedAt;
    std::vector<std::string> calls;
};

// Launches a fixture bundle through a real GameSession and watches it from three sides: the
// notifications posted, the calls made on the layer, and the director's frame count. Time moves
// only when a test steps the clock.
class LifeCycleTest : public testsupport::HeadlessGLTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {32, 48}; }

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // Clock and main queue are set up before any launch, so that delayed work such as the
        // logo's start is timed by the stepped clock and runs on the test's thread.
        host::Clock::setCurrent(&clock);
        host::MainQueue::shared().bindToCurrentThread();
        for (const char *name : kLifeCycleNotifications) {
            // The callbacks capture this fixture, so the returned ids are kept and TearDown
            // removes every observer before the fixture goes.
            observers.push_back(host::NotificationCenter::defaultCenter().addObserver(
                name, [this, name] { posted.push_back(name); }));
        }
        // Both services are shared by the whole process and would otherwise show the registration
        // of an earlier test.
        host::MessagingSdk::shared().resetRegistration();
        host::AnalyticsServiceSdk::shared().reset();
        // Each call hands over one queued event until null comes back. Emptying the queue here
        // keeps an earlier test's event from being taken for the one a share response raises.
        while (CorvelPlatform::GetCurrentEvent() != nullptr) {
        }
    }

    void TearDown() override
    {
        // The session refers to the layer and calls it while ending, so it goes first. The
        // observers are still there at that moment and are removed next; the clock is uninstalled
        // before the fixture that owns it is destroyed.
        session.reset();
        layer.reset();
        for (int id : observers)
            host::NotificationCenter::defaultCenter().removeObserver(id);
        host::Clock::setCurrent(nullptr);
        launchtest::resetLaunch();
        HeadlessGLTest::TearDown();
    }

    // Launches the fixture bundle as the runner would, on a device of the given system version.
    void launch(const std::string &bundle, const std::string &systemVersion = "7.0")
    {
        launchtest::prepareLaunch(launchtest::fixtureBundle(bundle), surface().width(), surface().height(),
                                  systemVersion);
        // Read just before the session is made and launched. The clock stands still during the
        // launch, so a start that comes at once has exactly this time.
        launchedAt = clock.nowSeconds();
        // Assigning a new layer destroys the old one, which a live session would still refer to. A
        // test that launches in a loop therefore resets the session at the end of each pass.
        layer = std::make_unique<RecordingLayer>();
        session = std::make_unique<GameSession>(surface(), *layer);
        session->launch();
    }

    // Display refreshes at 60 a second; the engine draws every second one.
    void refresh(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.advance(1.0 / 60);
            session->refresh();
        }
    }

    unsigned frames() const { return tern2d::CCDirector::sharedDirector()->getTotalFrames(); }
    // Hands over what was posted since the last call and leaves the list empty, so each comparison
    // covers only the step just taken. Calling it without using the result drops the notifications
    // of the launch.
    std::vector<std::string> takePosted()
    {
        std::vector<std::string> out;
        out.swap(posted);
        return out;
    }
    AppController &controller() { return session->controller(); }

    host::ManualClock clock;
    std::vector<int> observers;
    std::vector<std::string> posted;
    std::unique_ptr<RecordingLayer> layer;
    std::unique_ptr<GameSession> session;
    double launchedAt = 0;
};

TEST_F(LifeCycleTest, ResigningPausesTheDirectorAndBecomingActiveResumesIt)
{
    launch("lifecycle");
    refresh(4);
    EXPECT_EQ(takePosted(), (std::vector<std::string>{host::UIApplicationDidFinishLaunchingNotification,
                                                      host::UIApplicationDidBecomeActiveNotification}));
    tern2d::CCDirector *director = tern2d::CCDirector::sharedDirector();
    controller().applicationWillResignActive();
    EXPECT_TRUE(director->isPaused());
    EXPECT_EQ(takePosted(), std::vector<std::string>{host::UIApplicationWillResignActiveNotification});
    controller().applicationDidBecomeActive();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(takePosted(), std::vector<std::string>{host::UIApplicationDidBecomeActiveNotification});
    // Unlike the notifications, the layer's calls are never emptied: the first "statistics active"
    // is from the launch, the other two entries are from the resign and the return above.
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"statistics active", "statistics resign", "statistics active"}));

    controller().applicationDidReceiveMemoryWarning();
    EXPECT_EQ(takePosted(), std::vector<std::string>{host::UIApplicationDidReceiveMemoryWarningNotification});

    OCPlatform_Delegate::SetRootViewTouchEnable(false);
    EXPECT_FALSE(director->getTouchDispatcher()->isDispatchEvents());
    OCPlatform_Delegate::SetRootViewTouchEnable(true);
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());
}

TEST_F(LifeCycleTest, TheBackgroundDrawsNoFramesAndTheForegroundDrawsAgain)
{
    launch("lifecycle");
    refresh(4);
    ASSERT_GT(frames(), 0u);
    takePosted();
    controller().applicationDidEnterBackground();
    // Taken after the background call, so a frame drawn while entering it would not count against
    // the twenty refreshes that follow.
    const unsigned drawn = frames();
    refresh(20);
    EXPECT_EQ(frames(), drawn);
    controller().applicationWillEnterForeground();
    refresh(4);
    // Four refreshes with a frame on every second one give two more frames. A larger number would
    // mean that the refreshes spent in the background were being caught up.
    EXPECT_EQ(frames(), drawn + 2);
    EXPECT_EQ(takePosted(), (std::vector<std::string>{host::UIApplicationDidEnterBackgroundNotification,
                                                      host::UIApplicationWillEnterForegroundNotification}));
    // The statistics delegate hears of the background, not of the foreground.
    EXPECT_EQ(layer->calls.back(), "statistics background");
}

// A paused director draws every fifteenth refresh: a window exposed right after one of its frames gets
// the next at once; in the background the engine draws nothing, exposed or not.
TEST_F(LifeCycleTest, AnExposedWindowIsDrawnAgainAtOnceWhilePausedButNotInTheBackground)
{
    launch("lifecycle");
    refresh(4);
    controller().applicationWillResignActive();
    unsigned drawn = frames();
    // Steps one refresh at a time and stops right after a frame. Thirty refreshes are twice the
    // paused spacing of fifteen, so one must fall within the loop, and the next regular frame is
    // then far enough off that an immediate one can only come from the exposure.
    for (int i = 0; i < 30 && frames() == drawn; ++i)
        refresh(1);
    ASSERT_GT(frames(), drawn) << "the paused director draws no frames";
    drawn = frames();
    surface().reportExposure();
    // The step of refresh(1) written out, because the result of session->refresh() is wanted here.
    clock.advance(1.0 / 60);
    EXPECT_TRUE(session->refresh()) << "a frame drawn in the pass";
    EXPECT_EQ(frames(), drawn + 1);
    refresh(1);
    // The exposure is used up by the one frame; the following refresh goes back to the paused
    // spacing.
    EXPECT_EQ(frames(), drawn + 1) << "once";

    controller().applicationDidEnterBackground();
    surface().reportExposure();
    // Twenty refreshes are more than the paused spacing of fifteen, so a director that was merely
    // paused would have drawn within them.
    refresh(20);
    EXPECT_EQ(frames(), drawn + 1);
}

TEST_F(LifeCycleTest, WindowFocusAndIconifyMapOntoTheTable)
{
    launch("lifecycle");
    refresh(2);
    takePosted();
    const std::string resign = host::UIApplicationWillResignActiveNotification;
    const std::string active = host::UIApplicationDidBecomeActiveNotification;
    const std::string background = host::UIApplicationDidEnterBackgroundNotification;
    const std::string foreground = host::UIApplicationWillEnterForegroundNotification;
    // One report from the window and the notifications it must post, in order; an empty list means
    // that the report changes nothing.
    struct Step
    {
        Activity activity;
        std::vector<std::string> posted;
    };
    // The rows run on one session, each from the state the previous one left. A repeated report
    // posts nothing, and focus changes while iconified are ignored. Iconifying an active app
    // resigns before it enters the background, and restoring mirrors that with the foreground
    // before active. The last row leaves the app in the background for the quit below.
    const Step steps[] = {
        {Activity::FocusLost, {resign}},
        {Activity::FocusLost, {}},
        {Activity::FocusGained, {active}},
        {Activity::Iconified, {resign, background}},
        {Activity::FocusLost, {}},
        {Activity::FocusGained, {}},
        {Activity::Restored, {foreground, active}},
        {Activity::Restored, {}},
        {Activity::Iconified, {resign, background}},
    };
    for (const Step &step : steps) {
        surface().reportActivity(step.activity);
        EXPECT_EQ(takePosted(), step.posted) << "after activity " << static_cast<int>(step.activity);
    }
    // Quitting from the background terminates without resigning again.
    session.reset();
    // The resign was already posted by the last Iconified step, so only the termination is left.
    EXPECT_EQ(takePosted(), std::vector<std::string>{host::UIApplicationWillTerminateNotification});
}

TEST_F(LifeCycleTest, QuittingWhileActiveResignsFirst)
{
    launch("lifecycle");
    refresh(2);
    takePosted();
    // Ending the session is the quit. The app is still active here, so the resign has to come
    // before the termination, in contrast to quitting from the background.
    session.reset();
    EXPECT_EQ(takePosted(), (std::vector<std::string>{host::UIApplicationWillResignActiveNotification,
                                                      host::UIApplicationWillTerminateNotification}));
}

TEST_F(LifeCycleTest, TheLoginLogoStartsTheGameTwoSecondsLaterOnTheClock)
{
    launch("logo");
    // The first call on the layer: the logo is asked for before any statistics call and well
    // before the start.
    EXPECT_EQ(layer->calls.front(), "background Login_Logo");
    EXPECT_FALSE(layer->startedAt.has_value());
    EXPECT_TRUE(session->isRunning()) << "the run waits for the start";
    // 119 refreshes come to about 1.983 seconds, just short of the delay; the next one reaches 2.0
    // and the start must come with it.
    refresh(119);
    EXPECT_FALSE(layer->startedAt.has_value());
    EXPECT_EQ(frames(), 0u);
    refresh(1);
    ASSERT_TRUE(layer->startedAt.has_value());
    // The time is a sum of 120 steps of a sixtieth, which need not be exactly 2.0 in floating
    // point, so one refresh of difference is allowed.
    EXPECT_NEAR(*layer->startedAt - launchedAt, 2.0, 1.0 / 60);
    refresh(4);
    EXPECT_GT(frames(), 0u);
}

TEST_F(LifeCycleTest, WithoutTheLogoTheGameStartsAtOnce)
{
    launch("lifecycle");
    ASSERT_TRUE(layer->startedAt.has_value());
    // No refresh has run since the launch, so the clock has not moved and the two times can be
    // compared as equal.
    EXPECT_DOUBLE_EQ(*layer->startedAt, launchedAt);
    EXPECT_EQ(layer->starts(), 1);
}

TEST_F(LifeCycleTest, InfoPlistConfiguresTheMessagingAndAnalyticsServices)
{
    struct Case
    {
        const char *bundle;
        std::string messagingId;
        // Empty when the bundle must not start the service at all. This differs from a started
        // service whose channel is empty, as in the "logo" row.
        std::optional<host::AnalyticsServiceStart> analytics;
    };
    const Case cases[] = {
        {"lifecycle", "wx-sample", host::AnalyticsServiceStart{"ym-key", 6, std::string("store")}},
        // "wechatID" is the empty text; "GameSet" has no channel.
        {"logo", "", host::AnalyticsServiceStart{"ym-key", 6, std::nullopt}},
        // No Info.plist: no key, no service.
        {"launch", "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bundle);
        // Repeated for each bundle, as SetUp runs only once for the whole loop; otherwise the
        // "launch" bundle, which registers nothing, would still show the values of the one before.
        host::MessagingSdk::shared().resetRegistration();
        host::AnalyticsServiceSdk::shared().reset();
        launch(c.bundle);
        EXPECT_EQ(host::MessagingSdk::shared().registeredAppId(), c.messagingId);
        const auto started = host::AnalyticsServiceSdk::shared().started();
        // Stops the test on a mismatch, since the block below reads c.analytics whenever the
        // service was started.
        ASSERT_EQ(started.has_value(), c.analytics.has_value());
        if (started) {
            EXPECT_EQ(started->appKey, c.analytics->appKey);
            EXPECT_EQ(started->reportPolicy, c.analytics->reportPolicy);
            EXPECT_EQ(started->channel, c.analytics->channel);
        }
        // Opened URLs go to the messaging SDK whether or not it was registered.
        EXPECT_EQ(controller().handleOpenURL("wx-sample://share"), c.messagingId == "wx-sample");
        // Exactly one entry in each pass, even for the two bundles where handleOpenURL returns
        // false: the URL is handed on first and the answer depends on the registered id.
        EXPECT_EQ(host::MessagingSdk::shared().handledUrls(), std::vector<std::string>{"wx-sample://share"});
        session.reset();
    }
}

TEST_F(LifeCycleTest, FromSystemVersion6TheStartScreenIsTheRootViewController)
{
    host::ui::Window &window = host::ui::Window::main();
    // 6.0 is the lowest version that takes the root controller path, and 5.1 lies below it.
    for (const char *version : {"6.0", "5.1"}) {
        SCOPED_TRACE(version);
        launch("logo", version);
        // Held past the game start, so that the view can still be asked for its superview once it
        // has left the window.
        const std::shared_ptr<host::ui::View> startView = controller().rootView()->view();
        const bool rootPath = std::string(version) == "6.0";
        // Checks both directions at once: on 6.0 the start screen's controller is the window's
        // root, on 5.1 it must not be.
        EXPECT_EQ(window.rootViewController() == controller().rootView().get(), rootPath);
        EXPECT_EQ(startView->superview(), &window);
        // No touches while the delayed start is still to come.
        EXPECT_FALSE(startView->isUserInteractionEnabled());

        // The game start puts the game view in the start screen's place, by the same path.
        refresh(120);
        const std::shared_ptr<host::ui::View> gameView = OCPlatform_Delegate::GetView();
        ASSERT_NE(gameView, nullptr);
        EXPECT_EQ(gameView->superview(), &window);
        EXPECT_EQ(startView->superview(), nullptr);
        if (rootPath) {
            ASSERT_NE(window.rootViewController(), nullptr);
            EXPECT_EQ(window.rootViewController()->view(), gameView);
        } else {
            // On 5.1 the game view is added to the window directly, so no root controller appears
            // even after the game start.
            EXPECT_EQ(window.rootViewController(), nullptr);
        }
        session.reset();
    }
}

TEST_F(LifeCycleTest, AShareResponseRaisesEventSevenWithItsResult)
{
    launch("lifecycle");
    struct Case
    {
        host::MessagingResponse::Kind kind;
        int errorCode;
        const char *payload; // null: no event
    };
    // Only error code 0 counts as success: it gives result 1, while both the negative and the
    // positive code give 0. The last row also has code 0 but another kind, so it shows that the
    // kind is checked before an event is raised.
    const Case cases[] = {
        {host::MessagingResponse::Kind::SendMessage, 0, "{\"result\":1}"},
        {host::MessagingResponse::Kind::SendMessage, -2, "{\"result\":0}"},
        {host::MessagingResponse::Kind::SendMessage, 1, "{\"result\":0}"},
        {host::MessagingResponse::Kind::Other, 0, nullptr},
    };
    for (const Case &c : cases) {
        host::MessagingResponse response;
        response.kind = c.kind;
        response.errorCode = c.errorCode;
        response.errorText = "cancelled";
        controller().onResp(response);
        // Taken in every pass, so the queue is empty again before the next response and each event
        // belongs to its own case.
        PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent();
        if (c.payload == nullptr) {
            EXPECT_EQ(event, nullptr);
            continue;
        }
        ASSERT_NE(event, nullptr) << c.errorCode;
        EXPECT_EQ(event->eventType, 7);
        EXPECT_EQ(event->paramCode, c.payload);
    }
    // Only the successful share is reported to the developer layer.
    int reported = 0;
    // Adds 1 for each matching entry. The list also holds the statistics call from the launch, so
    // its size would not give the number of shares; of the four cases, only the first may count.
    for (const std::string &call : layer->calls)
        reported += call == "onShareSuccess";
    EXPECT_EQ(reported, 1);
}

} // namespace
