// A node's timers, updates and actions through the director's scheduler and action manager, and the node
// events it sends to the script engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "support/RecordingScriptEngine.h"

using namespace tern2d;
using testsupport::ScopedRecordingEngine;

namespace {

// Drives nodes by hand through their enter, exit and cleanup calls and steps the scheduler with
// fixed times, then checks what ran. Timers, updates and actions may be added at any moment but
// advance only between onEnter and onExit, and cleanup removes them. The script tests compare the
// recorded engine calls instead, where a node must be made while the engine exists to send events.
// This list is shared by all tests and collects the names of updated nodes in call order, so SetUp
// empties it.
std::vector<std::string> g_calls;

// Counts its timer calls and update steps.
class Ticker : public CCNode
{
public:
    explicit Ticker(std::string name = "ticker") : name(std::move(name)) {}
    // The node belongs to the autorelease pool, so tests use the pointer without releasing it,
    // until TearDown pops the pool.
    static Ticker *make(const std::string &name = "ticker")
    {
        Ticker *node = new Ticker(name);
        node->autorelease();
        return node;
    }

    void tick(float dt)
    {
        ++ticks;
        lastElapsed = dt;
    }
    void update(float dt) override
    {
        g_calls.push_back(name);
        ++updates;
        lastUpdate = dt;
        // Still calls the base version, so the override adds the recording without cutting off
        // what CCNode does with an update.
        CCNode::update(dt);
    }

    std::string name;
    int ticks = 0;
    int updates = 0;
    float lastElapsed = 0.0f;
    float lastUpdate = 0.0f;
};

// Slides its target from x = 0 to x = 100 over its duration.
class SlideX : public CCActionInterval
{
public:
    // The action is autoreleased as well, so a test can still compare its pointer after the node
    // has dropped it.
    static SlideX *make(float duration, int tag = kCCActionTagInvalid)
    {
        SlideX *action = new SlideX();
        action->initWithDuration(duration);
        action->setTag(tag);
        action->autorelease();
        return action;
    }
    // Sets an absolute position from the progress t, so x shows directly how far the action has
    // come: t = 0.5 gives 50, whatever x was before.
    void update(float t) override { getTarget()->setPositionX(100.0f * t); }
};

class NodeScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    // Advances the shared scheduler by a chosen time instead of the real clock. This one call
    // moves timers, updates and actions alike. The default 0.25 is exact in binary, so sums of
    // steps carry no rounding error.
    static void step(float dt = 0.25f) { CCDirector::sharedDirector()->getScheduler()->update(dt); }
};

// --- Timers and updates ------------------------------------------------------------------------------------------

TEST_F(NodeScheduleTest, TimersRunOnlyWhileTheNodeRunsAndCleanupRemovesThem)
{
    Ticker *node = Ticker::make();
    node->schedule(schedule_selector(Ticker::tick));
    step();
    step();
    EXPECT_EQ(node->ticks, 0); // scheduled paused: the node is not running

    node->onEnter();
    step(); // the first step only starts the timer
    step(0.5f);
    EXPECT_EQ(node->ticks, 1);
    EXPECT_FLOAT_EQ(node->lastElapsed, 0.5f);

    node->onExit();
    step();
    EXPECT_EQ(node->ticks, 1);
    // One step after resuming is enough for the next call. The pause kept the timer as started, so
    // it needs no second starting step.
    node->onEnter();
    step();
    EXPECT_EQ(node->ticks, 2);

    // The node is still running here, so the missing calls come from the removal and not from a
    // pause. Two steps are taken because a newly started timer would have fired by the second.
    node->cleanup();
    step();
    step();
    EXPECT_EQ(node->ticks, 2);
    node->onExit();
}

TEST_F(NodeScheduleTest, ScheduleForwardsIntervalRepeatAndDelay)
{
    Ticker *node = Ticker::make();
    node->onEnter();
    // Repeat 1: two calls in all, the first after a delay of 0.5 s.
    node->schedule(schedule_selector(Ticker::tick), 0.25f, 1, 0.5f);
    step(0.25f); // starts
    step(0.25f);
    EXPECT_EQ(node->ticks, 0);
    step(0.25f); // 0.5 s: the delayed first call
    EXPECT_EQ(node->ticks, 1);
    step(0.25f);
    EXPECT_EQ(node->ticks, 2);
    step(0.25f);
    step(0.25f);
    EXPECT_EQ(node->ticks, 2); // done after the one repeat

    // The finished timer left the selector free to be scheduled again. The new timer uses one step
    // to start and fires on the next, which takes the count from 2 to 3.
    node->schedule(schedule_selector(Ticker::tick), 0.0f);
    step();
    step();
    EXPECT_EQ(node->ticks, 3);
    node->unschedule(schedule_selector(Ticker::tick));
    // A null selector is accepted and does nothing.
    node->unschedule(nullptr);
    step();
    EXPECT_EQ(node->ticks, 3);
    node->onExit();
}

TEST_F(NodeScheduleTest, UpdatesFollowPriorityAndTheRunningState)
{
    Ticker *late = Ticker::make("late");
    Ticker *early = Ticker::make("early");
    late->scheduleUpdate();
    // The node scheduled second gets priority -1, so the order early, late can come only from the
    // priority and not from the order of the calls.
    early->scheduleUpdateWithPriority(-1);
    step();
    EXPECT_TRUE(g_calls.empty());

    late->onEnter();
    early->onEnter();
    step(0.125f);
    // Both updates ran on the first step after onEnter. Unlike a timer, an update has no starting
    // step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early", "late"}));
    EXPECT_FLOAT_EQ(late->lastUpdate, 0.125f);

    late->unscheduleUpdate();
    g_calls.clear();
    step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early"}));

    early->onExit();
    early->cleanup();
    late->onExit();
}

TEST_F(NodeScheduleTest, SettingAnotherSchedulerDropsTheOldTimers)
{
    Ticker *node = Ticker::make();
    node->onEnter();
    node->schedule(schedule_selector(Ticker::tick));
    CCScheduler *other = new CCScheduler();
    // Changing the scheduler removes the node's timers from the old one and does not carry them
    // over, so the selector has to be scheduled again below.
    node->setScheduler(other);
    EXPECT_EQ(node->getScheduler(), other);
    node->setScheduler(nullptr); // refused
    EXPECT_EQ(node->getScheduler(), other);
    // Two steps of the old scheduler would start and fire a timer left behind there, so a count of
    // 0 shows that it is gone.
    step();
    step();
    EXPECT_EQ(node->ticks, 0);

    node->schedule(schedule_selector(Ticker::tick));
    other->update(0.1f);
    other->update(0.1f);
    EXPECT_EQ(node->ticks, 1);
    // Puts the shared scheduler back before the test gives up its own reference to the other one,
    // so that onExit below works with the shared one.
    node->setScheduler(CCDirector::sharedDirector()->getScheduler());
    other->release();
    node->onExit();
}

// --- Actions -----------------------------------------------------------------------------------------------------

TEST_F(NodeScheduleTest, ActionsRunWhileTheNodeRunsAndStopOnCleanup)
{
    CCNode *node = CCNode::create();
    SlideX *slide = SlideX::make(1.0f, 3);
    EXPECT_EQ(node->runAction(slide), slide);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(3), slide);
    step();
    step();
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f); // paused: the node is not running

    node->onEnter();
    step(0.5f); // first step: update(0)
    // Half of the one-second duration has now passed, since the first step counted as time zero: x
    // = 100 x 0.5.
    step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);

    node->onExit(); // pauses the node's actions
    step(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    node->onEnter();
    // Progress goes on from where it was paused. 0.5 + 0.25 of a second gives 75; the step taken
    // while the node was out does not count.
    step(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 75.0f);

    // Cleanup drops the action but does not undo it: x keeps its last value of 75.
    node->cleanup();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    step(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 75.0f);
    node->onExit();
}

TEST_F(NodeScheduleTest, StoppingActionsByObjectTagOrAll)
{
    CCNode *node = CCNode::create();
    SlideX *a = SlideX::make(1.0f, 1);
    SlideX *b = SlideX::make(1.0f, 2);
    node->runAction(a);
    node->runAction(b);
    // A second action with tag 2, so that stopping by tag has two candidates.
    node->runAction(SlideX::make(1.0f, 2));
    // A null action is handed back as null and not added, so the count stays at 3.
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 3u);

    // Stops one action per call, the first one added with that tag. That is b, so looking up the
    // tag now finds the other action.
    node->stopActionByTag(2);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    EXPECT_NE(node->getActionByTag(2), b);
    // No action has this tag, and the call must leave the remaining two alone.
    node->stopActionByTag(99);
    node->stopAction(a);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(NodeScheduleTest, SettingAnotherActionManagerDropsTheOldActions)
{
    CCNode *node = CCNode::create();
    CCActionManager *original = node->getActionManager();
    node->runAction(SlideX::make(1.0f));
    CCActionManager *other = new CCActionManager();
    node->setActionManager(other);
    // Asks the old manager directly, because the node's own count looks only at its current
    // manager and would read 0 even if the action had stayed behind.
    EXPECT_EQ(original->numberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->runAction(SlideX::make(1.0f));
    EXPECT_EQ(other->numberOfRunningActionsInTarget(node), 1u);
    node->setActionManager(nullptr); // refused
    EXPECT_EQ(node->getActionManager(), other);
    // Moving back drops the action from the second manager too, and has to come before the release
    // that gives up the test's reference to it.
    node->setActionManager(original);
    EXPECT_EQ(other->numberOfRunningActionsInTarget(node), 0u);
    other->release();
}

// --- Script node events ------------------------------------------------------------------------------------------

TEST_F(NodeScheduleTest, NodeEventsReachTheEngineInTreeOrder)
{
    // The engine has to be in place before the nodes are made, because a node takes its script
    // type when it is created.
    ScopedRecordingEngine engine;
    CCNode *parent = CCNode::create();
    CCNode *child = CCNode::create();
    engine->label(parent, "parent");
    engine->label(child, "child");
    EXPECT_EQ(parent->getScriptType(), kScriptTypeLua);
    parent->addChild(child);

    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    parent->onExitTransitionDidStart();
    parent->onExit();
    parent->cleanup();
    EXPECT_EQ(engine->log("executeNodeEvent"),
              (std::vector<std::string>{
                  "executeNodeEvent(parent, 0)", "executeNodeEvent(child, 0)",  // enter, parent first
                  "executeNodeEvent(parent, 2)", "executeNodeEvent(child, 2)",  // transition finished
                  "executeNodeEvent(child, 3)", "executeNodeEvent(parent, 3)",  // exit transition, children first
                  "executeNodeEvent(child, 1)", "executeNodeEvent(parent, 1)",  // exit, children first
                  "executeNodeEvent(parent, 4)", "executeNodeEvent(child, 4)",  // cleanup, parent first
              }));
}

TEST_F(NodeScheduleTest, AddingAndRemovingUnderARunningNodeSendsTheEvents)
{
    ScopedRecordingEngine engine;
    CCNode *parent = CCNode::create();
    CCNode *child = CCNode::create();
    engine->label(child, "child");
    parent->onEnter();
    // Forgets the parent's own enter event, so the log below holds only what adding and removing
    // the child sends.
    engine->clear();

    // The parent already runs, so the child gets enter (0) and transition finished (2) at once,
    // inside addChild.
    parent->addChild(child);
    // Passing true asks for cleanup as well: the child gets exit transition (3), exit (1) and then
    // cleanup (4).
    parent->removeChild(child, true);
    EXPECT_EQ(engine->log("executeNodeEvent"),
              (std::vector<std::string>{"executeNodeEvent(child, 0)", "executeNodeEvent(child, 2)",
                                        "executeNodeEvent(child, 3)", "executeNodeEvent(child, 1)",
                                        "executeNodeEvent(child, 4)"}));
    parent->onExit();
}

TEST_F(NodeScheduleTest, NodesMadeBeforeTheEngineNeverSendEvents)
{
    CCNode *before = CCNode::create();
    EXPECT_EQ(before->getScriptType(), kScriptTypeNone);
    ScopedRecordingEngine engine;
    CCNode *after = CCNode::create();
    // Joining a parent that does send events does not change the script type the child was created
    // with.
    after->addChild(before);

    before->onEnter();
    before->onEnterTransitionDidFinish();
    before->onExitTransitionDidStart();
    before->onExit();
    before->cleanup();
    EXPECT_EQ(engine->count("executeNodeEvent"), 0u);

    // Entering and leaving pass through the silent child as well, so a count of 2 also shows that
    // it stays silent under such a parent.
    after->onEnter();
    after->onExit();
    EXPECT_EQ(engine->count("executeNodeEvent"), 2u); // only `after`'s own enter and exit
}

TEST_F(NodeScheduleTest, HandlerIdsAreGivenBackExactlyOnce)
{
    ScopedRecordingEngine engine;
    // Made with new and not autoreleased, so the release further down destroys the node inside the
    // test, while the engine can still record it.
    CCNode *node = new CCNode();
    node->registerScriptHandler(5);
    EXPECT_EQ(node->getScriptHandler(), 5);
    // Registering a new id gives the old one, 5, back to the engine first, so replaced handlers do
    // not pile up there.
    node->registerScriptHandler(6);
    EXPECT_EQ(engine->log("removeScriptHandler"), (std::vector<std::string>{"removeScriptHandler(5)"}));
    node->unregisterScriptHandler();
    // A repeated call is allowed: the id already reads 0.
    node->unregisterScriptHandler();
    EXPECT_EQ(node->getScriptHandler(), 0);

    node->registerScriptHandler(7);
    node->scheduleUpdateWithPriorityLua(8, 0);
    node->cleanup(); // drops the scheduler's reference, but keeps the update handler id
    // Empties the log so that what follows comes from the destruction alone: first the node
    // handler 7, then the update handler 8.
    engine->clear();
    node->release();
    EXPECT_EQ(engine->log("removeScriptHandler"),
              (std::vector<std::string>{"removeScriptHandler(7)", "removeScriptHandler(8)"}));
}

TEST_F(NodeScheduleTest, ScriptUpdateHandlerGetsEachStep)
{
    ScopedRecordingEngine engine;
    CCNode *node = CCNode::create();
    engine->label(node, "node");
    node->onEnter();
    node->scheduleUpdateWithPriorityLua(9, 0);
    step(0.5f);
    EXPECT_EQ(engine->log("executeSchedule"), (std::vector<std::string>{"executeSchedule(9, 0.5, node)"}));

    // A new handler replaces (and gives back) the old one.
    node->scheduleUpdateWithPriorityLua(10, 0);
    EXPECT_EQ(engine->log("removeScriptHandler"), (std::vector<std::string>{"removeScriptHandler(9)"}));
    engine->clear();
    step(0.25f);
    // Gives handler 10 back at once, so the next step adds no call. The log is read without a
    // filter here, which would reveal an extra entry of whatever kind.
    node->unscheduleUpdate();
    step(0.25f);
    EXPECT_EQ(engine->log(), (std::vector<std::string>{"executeSchedule(10, 0.25, node)",
                                                       "removeScriptHandler(10)"}));
    node->onExit();
}

TEST_F(NodeScheduleTest, RemovedEngineIsNotCalledByNodesMadeUnderIt)
{
    CCNode *node = new CCNode();
    {
        ScopedRecordingEngine engine;
        // Drops the node made before the engine. Its replacement is created under the engine and
        // so has the Lua script type that this test needs.
        node->release();
        node = new CCNode();
        node->registerScriptHandler(4);
    }
    // The engine was removed at the end of the block, but the node still has its Lua type and
    // handler 4. Each of these calls therefore has to check that an engine exists, not just the
    // type.
    node->onEnter();
    node->onExit();
    node->cleanup();
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getScriptType(), kScriptTypeLua);
    node->release(); // gives back nothing: there is no engine to give it to
}

} // namespace
