/*
 * Drives the director tick by tick and compares what happened with an ordered log. Scenes, a
 * scheduler target and a view append to a log owned by the fixture; frame advances a manual clock
 * and runs the main loop once, and the log is then checked. The first fixture has no view and
 * covers scene switches, time, pausing and the application's frame driver, while the second puts a
 * view over a small GL surface for sizes, projections and shutdown. Both purge the director before
 * and after each test, because it is a singleton whose state would otherwise carry over.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCString.h"
#include "kazmath/GL/matrix.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransitionScene.h"
#include "platform/CCFileUtils.h"
#include "platform/CCTime.h"
#include "platform/linux/CCApplication.h"
#include "platform/linux/CCEGLView.h"
#include "support/HeadlessDirector.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;

namespace {

using Log = std::vector<std::string>;

// A scene that writes its life-cycle calls to a log as "name.call".
class LogScene : public CCScene
{
public:
    // The scene comes back autoreleased, so the caller holds no reference. It dies when the
    // director and the pool have both let go, which is what places the ".dealloc" entries in the
    // expected logs.
    static LogScene *create(const std::string &name, Log &log)
    {
        LogScene *scene = new LogScene(name, log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~LogScene() override { log.push_back(name + ".dealloc"); }

    // Each life-cycle override logs before it calls the base class, so the entries stand in the
    // order in which the calls began.
    void onEnter() override { log.push_back(name + ".onEnter"); CCScene::onEnter(); }
    void onEnterTransitionDidFinish() override
    {
        log.push_back(name + ".onEnterTransitionDidFinish");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        log.push_back(name + ".onExitTransitionDidStart");
        CCScene::onExitTransitionDidStart();
    }
    void onExit() override { log.push_back(name + ".onExit"); CCScene::onExit(); }
    void cleanup() override { log.push_back(name + ".cleanup"); CCScene::cleanup(); }
    // Draws nothing and does not call the base; the entry alone shows that the scene was visited,
    // and where in the order.
    void draw() override { log.push_back(name + ".draw"); }

private:
    LogScene(const std::string &name, Log &log) : name(name), log(log) {}
    std::string name;
    // Refers to the fixture's log, so the scenes have to be gone before the fixture is destroyed.
    Log &log;
};

// An update target of the scheduler: logs each step with the running scene it saw, and its own end.
class Probe : public CCObject
{
public:
    Probe(Log &log) : log(log) {}
    ~Probe() override { log.push_back("probe.dealloc"); }
    void update(float dt) override
    {
        deltas.push_back(dt);
        // Records whether a scene was already running at this step, which shows on which side of a
        // scene switch the scheduler ran.
        log.push_back(CCDirector::sharedDirector()->getRunningScene() ? "tick(scene)" : "tick(none)");
        // Zero means that time stands still during the update. With any other value the clock must
        // have been set first, as it is used without a check.
        if (advanceDuringUpdate) {
            clock->advance(advanceDuringUpdate);
        }
    }
    Log &log;
    std::vector<float> deltas;
    CCManualTimeSource *clock = nullptr;
    double advanceDuringUpdate = 0.0;
};

// An application that records the intervals the director hands to its frame driver.
class RecordingApp : public CCApplication
{
public:
    // The answer given at launch; false makes run() leave the main loop off.
    bool launches = true;
    std::vector<double> intervals;
    bool applicationDidFinishLaunching() override { return launches; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // Records first and then passes the interval on, so the application's own getAnimationInterval
    // stays correct.
    void setAnimationInterval(double interval) override
    {
        intervals.push_back(interval);
        CCApplication::setAnimationInterval(interval);
    }
};

// A view that logs its end, which destroys it.
class LogView : public CCEGLView
{
public:
    LogView(host::GLSurface *surface, Log &log) : CCEGLView(surface), log(log) {}
    void end() override
    {
        // The entry has to be written before the base call: after it the object is gone, and with
        // it the reference to the log.
        log.push_back("view.end");
        CCEGLView::end();
    }

private:
    Log &log;
};

using testsupport::purgeDirector;

class DirectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock goes in before the director is created, so the new director measures from
        // manual time from the beginning.
        CCTime::setTimeSource(&clock);
        purgeDirector();
        director = CCDirector::sharedDirector();
    }
    void TearDown() override
    {
        // The director goes while the clock is still installed. The clock is a member of the
        // fixture, so it must be taken out before the fixture is destroyed.
        purgeDirector();
        CCTime::setTimeSource(nullptr);
    }

    // One display-link tick after `seconds` have passed.
    void frame(double seconds = 1.0 / 60)
    {
        clock.advance(seconds);
        // Looks the director up each time instead of using the member, because a tick can end the
        // director and leave the member pointing at a dead one.
        CCDirector::sharedDirector()->mainLoop();
    }
    LogScene *scene(const std::string &name) { return LogScene::create(name, log); }
    // The log since the last call, then cleared.
    Log take()
    {
        Log out;
        // Swapping with an empty list returns the entries and clears the log in one step.
        out.swap(log);
        return out;
    }

    CCManualTimeSource clock;
    CCDirector *director = nullptr;
    Log log;
};

// ---- Scene stack ----------------------------------------------------------------------------------------

TEST_F(DirectorTest, RunWithSceneSwitchesAfterTheSchedulerAtTheFirstFrame)
{
    Probe *probe = new Probe(log);
    director->getScheduler()->scheduleUpdateForTarget(probe, 0, false);
    // The scheduler has retained the probe, so the test can give up its own reference at once.
    probe->release();

    LogScene *a = scene("a");
    director->runWithScene(a);
    EXPECT_EQ(director->getRunningScene(), nullptr) << "the switch waits for the next frame";

    frame();
    // "tick(none)" comes first: the scheduler ran before the switch. The new scene is still
    // entered and drawn within the same frame.
    EXPECT_EQ(take(), (Log{"tick(none)", "a.onEnter", "a.onEnterTransitionDidFinish", "a.draw"}));
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopCleansUpTheTop)
{
    director->runWithScene(scene("a"));
    frame();
    take();

    director->pushScene(scene("b"));
    frame();
    // The scene below exits but is neither cleaned up nor freed, as it will be entered again after
    // the pop.
    EXPECT_EQ(take(), (Log{"a.onExitTransitionDidStart", "a.onExit", "b.onEnter", "b.onEnterTransitionDidFinish",
                           "b.draw"}));
    EXPECT_FALSE(director->isSendCleanupToScene());

    director->popScene();
    frame();
    // The top scene is cleaned up and destroyed before the one below is entered again.
    EXPECT_EQ(take(), (Log{"b.onExitTransitionDidStart", "b.onExit", "b.cleanup", "b.dealloc", "a.onEnter",
                           "a.onEnterTransitionDidFinish", "a.draw"}));
}

TEST_F(DirectorTest, ReplaceCleansUpAndReleasesTheOldScene)
{
    director->runWithScene(scene("a"));
    frame();
    take();

    LogScene *c = scene("c");
    director->replaceScene(c);
    // The flag is already set by the call, although the switch itself happens in the next frame.
    EXPECT_TRUE(director->isSendCleanupToScene());
    frame();
    EXPECT_EQ(take(), (Log{"a.onExitTransitionDidStart", "a.onExit", "a.cleanup", "a.dealloc", "c.onEnter",
                           "c.onEnterTransitionDidFinish", "c.draw"}));
    EXPECT_EQ(director->getRunningScene(), c);
}

TEST_F(DirectorTest, PopToSceneStackLevelExitsTheRunningSceneOnce)
{
    director->runWithScene(scene("a"));
    frame();
    director->pushScene(scene("b"));
    frame();
    director->pushScene(scene("c"));
    frame();
    take();

    // The stack holds a, b and c, so level 5 does not exist and the next frame just draws c.
    director->popToSceneStackLevel(5); // above the stack's size: nothing
    frame();
    EXPECT_EQ(take(), (Log{"c.draw"}));

    // Level 1 leaves one scene on the stack, a, so both c and b have to go.
    director->popToSceneStackLevel(1);
    // The running scene exits now; the one below was not running and is only cleaned up.
    EXPECT_EQ(take(), (Log{"c.onExitTransitionDidStart", "c.onExit", "c.cleanup", "b.cleanup", "b.dealloc"}));
    // The director holds c as its running scene until the switch, so c is freed only now, while b,
    // which nothing else held, was freed at once.
    frame();
    EXPECT_EQ(take(), (Log{"c.dealloc", "a.onEnter", "a.onEnterTransitionDidFinish", "a.draw"}));

    director->popToRootScene(); // already at the root
    frame();
    EXPECT_EQ(take(), (Log{"a.draw"}));
}

TEST_F(DirectorTest, PoppingTheLastSceneOrLevelZeroEndsAtTheNextTick)
{
    for (int viaLevelZero = 0; viaLevelZero < 2; ++viaLevelZero) {
        // Fetched anew in each pass, because the first pass ends the director it worked with.
        CCDirector *current = CCDirector::sharedDirector();
        current->runWithScene(scene("a"));
        frame();
        take();

        if (viaLevelZero) {
            current->popToSceneStackLevel(0);
        } else {
            current->popScene();
        }
        EXPECT_TRUE(take().empty()) << "nothing happens before the tick";
        frame();
        // The last scene goes through its full exit and cleanup, and no other scene is entered or
        // drawn.
        EXPECT_EQ(take(), (Log{"a.onExitTransitionDidStart", "a.onExit", "a.cleanup", "a.dealloc"}));
        // A new director starts empty.
        EXPECT_EQ(CCDirector::sharedDirector()->getRunningScene(), nullptr);
    }
}

TEST_F(DirectorTest, EmptyStackAndNullScenesAreRefused)
{
    // On an empty stack there is nothing to replace, so x is not taken over and stays with the
    // autorelease pool.
    director->replaceScene(scene("x"));
    director->popScene();
    // A negative level is refused, unlike level 0, which ends the director.
    director->popToSceneStackLevel(-1);
    director->runWithScene(nullptr);
    director->pushScene(nullptr);
    // Empties the pool that holds x. Its "dealloc" entry below proves that the refused call kept
    // no reference.
    CCPoolManager::sharedPoolManager()->pop();
    frame();
    EXPECT_EQ(CCDirector::sharedDirector(), director) << "the refused pop must not end the director";
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(take(), (Log{"x.dealloc"}));

    // The stack still works.
    director->runWithScene(scene("a"));
    frame();
    EXPECT_EQ(take(), (Log{"a.onEnter", "a.onEnterTransitionDidFinish", "a.draw"}));
}

TEST_F(DirectorTest, ATransitionEntersAndExitsItsScenesItself)
{
    LogScene *a = scene("a");
    a->retain(); // looked at after the transition let it go
    director->runWithScene(a);
    frame();
    take();

    LogScene *b = scene("b");
    CCTransitionScene *transition = CCTransitionScene::create(0.5f, b);
    ASSERT_NE(transition, nullptr);
    // The transition was given b alone and took the running scene as its other half, so it has to
    // be created while that scene is running.
    EXPECT_EQ(transition->getOutScene(), a);
    director->replaceScene(transition);
    CCTouchDispatcher *touches = director->getTouchDispatcher();
    // Switched on by hand, so that the check after the frame shows the transition turning it off.
    touches->setDispatchEvents(true);
    frame();
    // The director tells the outgoing scene nothing: the transition does, and draws both scenes.
    EXPECT_EQ(take(), (Log{"a.onExitTransitionDidStart", "b.onEnter", "a.draw", "b.draw"}));
    EXPECT_FALSE(touches->isDispatchEvents()) << "no touches while two scenes are on stage";

    // Ends the transition by hand instead of letting its half second pass.
    transition->finish();
    // The hand-over may take more than one frame. The limit of 3 makes a transition that hangs
    // fail at the assertion below instead of looping for ever.
    for (int i = 0; i < 3 && director->getRunningScene() != b; ++i) {
        frame();
    }
    ASSERT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(touches->isDispatchEvents());
    // b is not entered a second time.
    Log expected{"a.onExit", "b.onEnterTransitionDidFinish", "a.cleanup"};
    Log got = take();
    // The number of draws depends on how many frames the loop above needed, so they are taken out
    // and the life-cycle calls alone are compared, in order.
    got.erase(std::remove_if(got.begin(), got.end(), [](const std::string &s) { return s.find(".draw") != std::string::npos; }),
              got.end());
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(a->isVisible()) << "the out scene is shown again after the hand-over";
    // Gives back the reference taken at the start, which kept a readable after its cleanup.
    a->release();
}

TEST_F(DirectorTest, ATransitionRefusesANullOrRunningScene)
{
    LogScene *a = scene("a");
    director->runWithScene(a);
    frame();
    EXPECT_EQ(CCTransitionScene::create(1.0f, nullptr), nullptr);
    // The running scene would be both the outgoing and the incoming one, so no transition is made.
    EXPECT_EQ(CCTransitionScene::create(1.0f, a), nullptr);
}

TEST_F(DirectorTest, TheNotificationNodeIsDrawnAboveTheScene)
{
    director->runWithScene(scene("a"));
    director->setNotificationNode(scene("note"));
    frame();
    // The notification node is drawn after the scene. It gets no onEnter entry, because it is
    // drawn without being entered as a scene.
    EXPECT_EQ(take(), (Log{"a.onEnter", "a.onEnterTransitionDidFinish", "a.draw", "note.draw"}));
}

// ---- Time, pause and the frame driver ---------------------------------------------------------------------

TEST_F(DirectorTest, DeltaTimeComesFromTheInjectedClockAndIsNeverNegative)
{
    Probe *probe = new Probe(log);
    director->getScheduler()->scheduleUpdateForTarget(probe, 0, false);
    director->runWithScene(scene("a"));

    frame(0.25);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.25f);
    frame(-1.0); // a clock stepping back gives 0, not a negative step
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    // Counted from the start the clock reads 0.25, then -0.75, then 99.25. A step of 100 shows
    // that the reference time moved back along with the clock; had it stayed at 0.25, the step
    // would be 99.
    frame(100.0); // a suspended application sees the whole gap
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 100.0f);
    EXPECT_EQ(probe->deltas, (std::vector<float>{0.25f, 0.0f, 100.0f}));
    // Released last, because the test reads the recorded steps after the frames have run.
    probe->release();
}

TEST_F(DirectorTest, PauseTwiceThenResumeRestoresTheInterval)
{
    // Constructing the object is enough to make it the shared application, so the director's
    // intervals reach it although run() is not called.
    RecordingApp app;
    Probe *probe = new Probe(log);
    director->getScheduler()->scheduleUpdateForTarget(probe, 0, false);
    director->runWithScene(scene("a"));
    // Different from the default of 1/60, so the check after resume can tell a restored interval
    // from one that was merely reset.
    director->setAnimationInterval(1.0 / 30);
    frame();
    ASSERT_EQ(probe->deltas.size(), 1u);

    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    EXPECT_DOUBLE_EQ(app.getAnimationInterval(), 0.25) << "the frame driver slows to 4 frames a second";
    // A second pause must not save the slowed interval as the one to restore; otherwise resume
    // would stay at 0.25.
    director->pause();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);

    const unsigned int drawn = director->getTotalFrames();
    frame(0.25);
    frame(0.25);
    EXPECT_EQ(director->getTotalFrames(), drawn + 2) << "paused frames still draw";
    EXPECT_EQ(probe->deltas.size(), 1u) << "but the scheduler stands still";

    // Thirty seconds pass without a frame. Resume takes a new reference time, so the next step is
    // 0.1 and not 30.1.
    clock.advance(30.0);
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
    EXPECT_DOUBLE_EQ(app.intervals.back(), 1.0 / 30);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    frame(0.1);
    ASSERT_EQ(probe->deltas.size(), 2u);
    EXPECT_FLOAT_EQ(probe->deltas[1], 0.1f) << "the time spent paused is not handed to the scheduler";
    probe->release();
}

TEST_F(DirectorTest, StoppedAnimationDrawsNothingUntilStarted)
{
    RecordingApp app;
    director->runWithScene(scene("a"));
    EXPECT_DOUBLE_EQ(app.intervals.back(), 1.0 / 60);
    director->stopAnimation();
    director->setAnimationInterval(1.0 / 30); // stored, the driver is not told while stopped
    // One recorded interval, the one from runWithScene: neither stopping nor the new setting
    // reached the driver.
    EXPECT_EQ(app.intervals.size(), 1u);
    frame();
    EXPECT_EQ(director->getTotalFrames(), 0u);
    director->startAnimation();
    // Starting hands over the interval stored in the meantime, 1/30, not the one used before the
    // stop.
    EXPECT_DOUBLE_EQ(app.intervals.back(), 1.0 / 30);
    frame();
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

TEST_F(DirectorTest, SecondsPerFrameIsMeasuredOnlyWhileStatisticsShow)
{
    Probe *probe = new Probe(log);
    probe->clock = &clock;
    // The clock moves inside the frame, between its start and its end, so the measured duration is
    // exact and does not depend on the speed of the machine.
    probe->advanceDuringUpdate = 0.125; // the frame's work takes 1/8 s
    director->getScheduler()->scheduleUpdateForTarget(probe, 0, false);
    director->runWithScene(scene("a"));

    frame();
    // The frame took 1/8 s here too, but with the statistics hidden nothing is measured and the
    // value stays 0.
    EXPECT_EQ(director->getSecondsPerFrame(), 0.0f);
    director->setDisplayStats(true);
    frame();
    EXPECT_FLOAT_EQ(director->getSecondsPerFrame(), 0.125f);
    probe->release();
}

TEST_F(DirectorTest, TheApplicationDrivesFramesOnlyAfterASuccessfulLaunch)
{
    RecordingApp refused;
    refused.launches = false;
    // The return value is 0 even when the launch is refused, so isMainLoopRunning is what tells
    // success from refusal.
    EXPECT_EQ(refused.run(), 0);
    EXPECT_FALSE(refused.isMainLoopRunning());
    director->runWithScene(scene("a"));
    // A call from the host is ignored while the loop is off, even with a scene waiting.
    refused.doCaller();
    EXPECT_EQ(director->getTotalFrames(), 0u);
}

TEST_F(DirectorTest, ADrivenApplicationRunsOneFramePerCall)
{
    RecordingApp app;
    EXPECT_EQ(CCApplication::sharedApplication(), &app);
    // run() comes back at once instead of looping: it marks the loop as running, and each doCaller
    // then runs one frame.
    EXPECT_EQ(app.run(), 0);
    ASSERT_TRUE(app.isMainLoopRunning());
    director->runWithScene(scene("a"));
    app.doCaller();
    app.doCaller();
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, UnknownProjectionTextKeepsTheDefault)
{
    struct Case
    {
        const char *text;
        ccDirectorProjection expected;
    };
    // The first two texts are recognised. "4d" and the empty text are not, and both end in the 3D
    // projection.
    const Case cases[] = {{"2d", kCCDirectorProjection2D},
                          {"custom", kCCDirectorProjectionCustom},
                          {"4d", kCCDirectorProjection3D},
                          {"", kCCDirectorProjection3D}};
    for (const Case &c : cases) {
        // The director reads this setting when it is created, so the key has to be set after the
        // purge and before the next sharedDirector call.
        purgeDirector(); // the configuration goes with it
        CCConfiguration::sharedConfiguration()->setObject("tern2d.x.gl.projection", CCString::create(c.text));
        EXPECT_EQ(CCDirector::sharedDirector()->getProjection(), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(DirectorTest, FrameRateSettingGivesTheInterval)
{
    purgeDirector();
    CCConfiguration::sharedConfiguration()->setObject("tern2d.x.fps", CCString::create("30"));
    EXPECT_DOUBLE_EQ(CCDirector::sharedDirector()->getAnimationInterval(), 1.0 / 30);

    purgeDirector();
    // A rate of 0 has no interval, so the default of 1/60 is used.
    CCConfiguration::sharedConfiguration()->setObject("tern2d.x.fps", CCString::create("0"));
    EXPECT_DOUBLE_EQ(CCDirector::sharedDirector()->getAnimationInterval(), 1.0 / 60) << "no division by zero";
}

// ---- With a GL view ---------------------------------------------------------------------------------------

class DirectorViewTest : public testsupport::HeadlessGLTest
{
protected:
    // Width and height differ, so a test notices when the two are swapped or the aspect ratio of
    // 1.5 is left out.
    std::pair<int, int> surfaceSize() const override { return {96, 64}; }

    void SetUp() override
    {
        // The base fixture goes first, because the view below is built over its surface.
        HeadlessGLTest::SetUp();
        CCTime::setTimeSource(&clock);
        purgeDirector();
        director = CCDirector::sharedDirector();
        view = new LogView(&surface(), log);
        director->setOpenGLView(view);
    }
    void TearDown() override
    {
        // The view refers to the surface: the director lets go of both before the surface goes.
        purgeDirector();
        CCTime::setTimeSource(nullptr);
        HeadlessGLTest::TearDown();
    }

    void frame(double seconds = 1.0 / 60)
    {
        clock.advance(seconds);
        CCDirector::sharedDirector()->mainLoop();
    }
    static kmMat4 matrix(kmGLEnum mode)
    {
        kmMat4 m;
        kmGLGetMatrix(mode, &m);
        return m;
    }
    // Taking the array by reference fixes its size, so a list that is not 16 numbers does not
    // compile.
    static void expectMatrix(const kmMat4 &actual, const float (&expected)[16], const char *what)
    {
        for (int i = 0; i < 16; ++i) {
            // The tolerance grows with the expected value, as float rounding does: 1e-5 up to
            // magnitude 1, and 4.8e-4 for an element of 48.
            EXPECT_NEAR(actual.mat[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i])))
                << what << " element " << i;
        }
    }

    CCManualTimeSource clock;
    CCDirector *director = nullptr;
    LogView *view = nullptr;
    Log log;
};

TEST_F(DirectorViewTest, TheViewGivesTheWindowSizeAndViewport)
{
    EXPECT_EQ(director->getOpenGLView(), view);
    EXPECT_FLOAT_EQ(director->getWinSize().width, 96.0f);
    EXPECT_FLOAT_EQ(director->getWinSize().height, 64.0f);
    EXPECT_FLOAT_EQ(director->getVisibleSize().width, 96.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 96, 64}));
    EXPECT_EQ(view->getTouchDelegate(), director->getTouchDispatcher());
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());

    // The size in pixels is the size in points times the factor: 96 * 2 = 192 and 64 * 2 = 128.
    director->setContentScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(director->getWinSizeInPixels().width, 192.0f);
    EXPECT_FLOAT_EQ(director->getWinSizeInPixels().height, 128.0f);
}

TEST_F(DirectorViewTest, ADesignResolutionWithFixedWidthResizesTheWindow)
{
    // The game's canvas on a small frame: the height follows the frame's proportions.
    view->setDesignResolutionSize(640, 960, kResolutionKeepWidth);
    EXPECT_FLOAT_EQ(director->getWinSize().width, 640.0f);
    // The scale is 96 / 640 = 0.15, and 64 / 0.15 = 426.67, rounded up to 427. The requested
    // height of 960 plays no part under this policy.
    EXPECT_FLOAT_EQ(director->getWinSize().height, std::ceil(64 / (96 / 640.0f)));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport is in frame pixels, so it still covers the 96 by 64 surface whatever the design
    // size.
    EXPECT_EQ(viewport[2], 96);
    EXPECT_EQ(viewport[3], 64);
    EXPECT_FLOAT_EQ(CCScene::create()->getContentSize().height, director->getWinSize().height);

    // The call is refused as a whole: the valid height and the new policy are not taken over
    // either.
    view->setDesignResolutionSize(0, 320, kResolutionShowAll);
    EXPECT_EQ(view->getResolutionPolicy(), kResolutionKeepWidth) << "a zero size changes nothing";
}

TEST_F(DirectorViewTest, TheFrameIsClearedToOpaqueBlack)
{
    // Paints the surface red, so black can only come from the frame's own clear.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Sets the clear colour again. It is GL state that the test has just changed, and the frame
    // would otherwise clear to red.
    director->setGLDefaultValues();
    director->runWithScene(CCScene::create());
    frame();
    const auto pixel = pixelAt(10, 10);
    EXPECT_EQ(std::vector<int>(pixel.begin(), pixel.end()), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(DirectorViewTest, TwoDimensionalProjectionIsAnOrthographicWindow)
{
    director->setProjection(kCCDirectorProjection2D);
    EXPECT_EQ(director->getProjection(), kCCDirectorProjection2D);
    const float w = 96, h = 64;
    // Column by column, with the translation in the last four numbers. For x, 0 gives -1 and 96
    // gives 2 / 96 * 96 - 1 = 1; depth has a scale of 2 / 2048 and no offset, so it runs from
    // -1024 to 1024.
    const float ortho[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -2.0f / 2048, 0, -1, -1, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectMatrix(matrix(KM_GL_PROJECTION), ortho, "projection");
    expectMatrix(matrix(KM_GL_MODELVIEW), identity, "model-view");
}

TEST_F(DirectorViewTest, DefaultProjectionIsTheSixtyDegreePerspective)
{
    EXPECT_EQ(director->getProjection(), kCCDirectorProjection3D);
    const float w = 96, h = 64;
    // 64 / 1.1566 is about 55.33, the distance from which a 60 degree view just covers a height of
    // 64.
    const float zEye = h / 1.1566f;
    EXPECT_FLOAT_EQ(director->getZEye(), zEye);

    // Half the field of view, in radians as the matrix library converts degrees.
    const float f = 1.0f / std::tan(30.0f * kmPIOver180);
    // The far plane lies at twice the eye distance, so the plane z = 0, where the scene is, falls
    // halfway.
    const float zNear = 0.1f, zFar = zEye * 2;
    const float perspective[16] = {f / (w / h), 0, 0, 0, 0, f, 0, 0, 0, 0, (zFar + zNear) / (zNear - zFar), -1,
                                   0, 0, 2 * zFar * zNear / (zNear - zFar), 0};
    // Looking straight down -z from (w/2, h/2, zEye): a pure translation.
    const float lookAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w / 2, -h / 2, -zEye, 1};
    expectMatrix(matrix(KM_GL_PROJECTION), perspective, "projection");
    expectMatrix(matrix(KM_GL_MODELVIEW), lookAt, "model-view");

    // The eye distance makes the window fill the view: its corners land on the clip corners.
    kmMat4 t;
    const kmMat4 p = matrix(KM_GL_PROJECTION), mv = matrix(KM_GL_MODELVIEW);
    // The product applies the model-view matrix first and the projection second.
    kmMat4Multiply(&t, &p, &mv);
    kmVec3 corner = {w, h, 0}, clip;
    kmVec3TransformCoord(&clip, &corner, &t);
    // The tolerance is wide on purpose: 1.1566 is not exactly 2 * tan(30 degrees), about 1.1547,
    // so the corner lands near 1.0016 on both axes.
    EXPECT_NEAR(clip.x, 1.0f, 0.01f);
    EXPECT_NEAR(clip.y, 1.0f, 0.01f);
}

TEST_F(DirectorViewTest, CustomProjectionLeavesTheMatricesAlone)
{
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    // A scale of 3 marks the projection matrix. If setProjection loaded anything of its own, the
    // first element would no longer be 3.
    kmGLScalef(3, 3, 3);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    director->setProjection(kCCDirectorProjectionCustom);
    EXPECT_EQ(director->getProjection(), kCCDirectorProjectionCustom);
    EXPECT_FLOAT_EQ(matrix(KM_GL_PROJECTION).mat[0], 3.0f);
}

TEST_F(DirectorViewTest, ConvertToGLUndoesConvertToUI)
{
    for (ccDirectorProjection projection : {kCCDirectorProjection2D, kCCDirectorProjection3D}) {
        director->setProjection(projection);
        if (projection == kCCDirectorProjection2D) {
            // GL's origin is bottom-left, UI's top-left.
            const CCPoint ui = director->convertToUI(CCPoint(0, 0));
            // In the flat projection only y is turned over, as 64 - y: GL's (0, 0) becomes (0,
            // 64), and UI's (10, 0) becomes (10, 64).
            EXPECT_NEAR(ui.x, 0.0f, 1e-3f);
            EXPECT_NEAR(ui.y, 64.0f, 1e-3f);
            const CCPoint gl = director->convertToGL(CCPoint(10, 0));
            EXPECT_NEAR(gl.x, 10.0f, 1e-3f);
            EXPECT_NEAR(gl.y, 64.0f, 1e-3f);
        }
        // A corner, an inner point, one close to the right edge and the centre. Going there and
        // back must return each of them under both projections.
        for (const CCPoint &p : {CCPoint(0, 0), CCPoint(10, 20), CCPoint(95.5f, 1), CCPoint(48, 32)}) {
            const CCPoint back = director->convertToGL(director->convertToUI(p));
            EXPECT_NEAR(back.x, p.x, 1e-2f) << "projection " << projection;
            EXPECT_NEAR(back.y, p.y, 1e-2f) << "projection " << projection;
        }
    }
}

TEST_F(DirectorViewTest, EndPurgesEverythingAtTheNextTickInOrder)
{
    LogScene *a = LogScene::create("a", log);
    director->runWithScene(a);
    Probe *probe = new Probe(log);
    director->getScheduler()->scheduleUpdateForTarget(probe, 0, false);
    probe->release(); // the scheduler holds the only reference
    // This flag and the search path below are changed so that the checks after the end can tell
    // fresh singletons from surviving ones.
    director->setNeedEncrypt(true);
    CCFileUtils::sharedFileUtils()->addSearchPath("/nowhere/");
    const auto &before = CCFileUtils::sharedFileUtils()->getSearchPaths();
    // The path must be present now, or its absence at the end would prove nothing. The same holds
    // for the vendor text below.
    ASSERT_EQ(std::count(before.begin(), before.end(), std::string("/nowhere/")), 1);
    // Makes the scene the running one. The entries of this start are then dropped, so that the log
    // holds the shutdown alone.
    frame();
    log.clear();
    ASSERT_NE(CCConfiguration::sharedConfiguration()->getCString("gl.vendor"), nullptr);

    director->end();
    EXPECT_TRUE(a->isRunning()) << "end waits for the next tick";
    frame();
    // Timers go first, then the running scene, then the view.
    EXPECT_EQ(log, (Log{"probe.dealloc", "a.onExitTransitionDidStart", "a.onExit", "a.cleanup", "a.dealloc",
                        "view.end"}));

    // Singletons start afresh, the new director has no view, scene or switch state.
    EXPECT_EQ(CCConfiguration::sharedConfiguration()->getCString("gl.vendor"), nullptr);
    // Asked for again, because the reference taken earlier belongs to the instance that went with
    // the old director.
    const auto &paths = CCFileUtils::sharedFileUtils()->getSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string("/nowhere/")), 0);
    CCDirector *fresh = CCDirector::sharedDirector();
    EXPECT_EQ(fresh->getOpenGLView(), nullptr);
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_FALSE(fresh->isNeedEncrypt());
    // Keeps the member from pointing at the director that has ended.
    director = fresh;
}

TEST_F(DirectorViewTest, EndingTheViewStopsTheFrameDriver)
{
    RecordingApp app;
    app.run();
    ASSERT_TRUE(app.isMainLoopRunning());
    director->runWithScene(CCScene::create());
    app.doCaller();
    // Only marks the end. The next doCaller carries it out, and ending the view there switches the
    // application's loop off.
    director->end();
    app.doCaller();
    EXPECT_FALSE(app.isMainLoopRunning());
    // The scene is a plain CCScene that logs nothing, so the view's end is the one entry.
    EXPECT_EQ(log, (Log{"view.end"}));
}

} // namespace
