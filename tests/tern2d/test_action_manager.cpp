// The action manager: the per-frame pass, re-entrant changes made by a stepping action, pausing,
// lookups by tag and refused input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCAction.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCSet.h"

using namespace tern2d;

namespace {

// An action whose step and stop run test code. It writes to itself after the step hook has run, so an
// action freed by its own step shows up under the address sanitizer.
class Probe : public CCAction
{
public:
    // The log is shared by the probes of a test and not owned. It may be null, in which case steps
    // are counted but not logged.
    Probe(std::string name, std::vector<std::string> *log) : name(std::move(name)), log(log) {}

    void startWithTarget(CCNode *target) override
    {
        ++starts;
        CCAction::startWithTarget(target);
    }
    // The counter goes up only after the hook, so inside onStep the value of steps is the number
    // of earlier, finished steps: 0 during the first one. Hooks that act once or count passes
    // depend on this order.
    void step(float dt) override
    {
        lastDt = dt;
        if (log)
            log->push_back(name);
        if (onStep)
            onStep();
        ++steps;
    }
    bool isDone() override { return done; }
    // The base stop runs before the hook, so the target is already cleared when onStop changes the
    // manager.
    void stop() override
    {
        ++stops;
        CCAction::stop();
        if (onStop)
            onStop();
    }

    std::string name;
    std::vector<std::string> *log;
    std::function<void()> onStep;
    std::function<void()> onStop;
    int starts = 0;
    int steps = 0;
    int stops = 0;
    // Negative until the first step, so a real time of 0 can be told from no step at all.
    float lastDt = -1.0f;
    bool done = false;
};

// Drives a manager of its own by hand, one pass at a time. Each probe and node carries one
// reference held by the fixture, so anything above that belongs to the manager or the autorelease
// pool.
class ActionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector();
        manager = new CCActionManager();
        x = newNode();
        y = newNode();
        z = newNode();
        // Taken from x but also used for y: nodes are made the same way and so start with the same
        // count. It includes the pool's reference, so it no longer holds once a test pops the
        // pool.
        baseline = x->retainCount();
    }
    // The manager goes first, because its references must be gone before each probe can be
    // expected to have just the test's one left. A test that destroys the manager itself sets the
    // pointer to null.
    void TearDown() override
    {
        if (manager)
            manager->release();
        for (Probe *p : probes) {
            EXPECT_EQ(1u, p->retainCount()) << p->name << " leaked or over-released";
            p->release();
        }
        for (CCNode *n : nodes)
            n->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // The extra reference keeps the node alive when a test pops the pool halfway through.
    CCNode *newNode()
    {
        CCNode *n = CCNode::create();
        n->retain();
        nodes.push_back(n);
        return n;
    }
    // Owned by the test (one reference), released in TearDown.
    Probe *probe(const std::string &name)
    {
        Probe *p = new Probe(name, &log);
        probes.push_back(p);
        return p;
    }
    // Leaves the probe with two references, the test's and the manager's, unless the manager
    // refuses it.
    Probe *run(const std::string &name, CCNode *target, bool paused = false)
    {
        Probe *p = probe(name);
        manager->addAction(p, target, paused);
        return p;
    }
    // Clears the log first, so the result holds just the names stepped by this one update, in
    // order. Returned by value, it survives the next clear.
    std::vector<std::string> pass()
    {
        log.clear();
        manager->update(1.0f / 30);
        return log;
    }

    CCActionManager *manager = nullptr;
    CCNode *x = nullptr, *y = nullptr, *z = nullptr;
    unsigned int baseline = 0;
    std::vector<std::string> log;
    std::vector<Probe *> probes;
    std::vector<CCNode *> nodes;
};

using Names = std::vector<std::string>;

// Starting happens inside addAction and stepping waits for the next update, hence one start and no
// steps before the first pass.
TEST_F(ActionManagerTest, AddStartsAtOnceAndRetainsActionAndTarget)
{
    Probe *a = run("a", x);
    EXPECT_EQ(1, a->starts);
    EXPECT_EQ(x, a->getTarget());
    EXPECT_EQ(0, a->steps);
    EXPECT_EQ(2u, a->retainCount());
    // The manager keeps the target alive while it holds an action for it.
    EXPECT_EQ(baseline + 1, x->retainCount());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(x));

    EXPECT_EQ(Names{"a"}, pass());
    EXPECT_FLOAT_EQ(1.0f / 30, a->lastDt);
}

TEST_F(ActionManagerTest, DoneActionIsStoppedAndRemovedInTheSamePass)
{
    Probe *instant = run("instant", x);
    instant->done = true;
    Probe *third = run("third", y);
    // The counter lags by one inside the hook: in the third step it reads 2, and 2 + 1 == 3 sets
    // done. The manager asks isDone after the step, so that same pass stops and removes the
    // action.
    third->onStep = [&] { third->done = third->steps + 1 == 3; };

    EXPECT_EQ((Names{"instant", "third"}), pass());
    EXPECT_EQ(1, instant->stops);
    EXPECT_EQ(nullptr, instant->getTarget());
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(baseline, x->retainCount()) << "the element of an emptied target is deleted";

    // The first pass made one step, so two of these three bring it to 3 and the last must add
    // nothing.
    pass();
    pass();
    pass();
    EXPECT_EQ(3, third->steps);
    EXPECT_EQ(1, third->stops);
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(y));
}

TEST_F(ActionManagerTest, ActionRemovingItselfAtIndexZeroLetsTheNextOneStep)
{
    Probe *a = probe("a");
    manager->addAction(a, x, false);
    Probe *b = run("b", x);
    // Only the manager owns a: its step must still finish safely after removing it.
    a->release();
    // The fixture's list must forget a as well, or TearDown would read a freed object. It is the
    // first probe made, so it sits at the front.
    probes.erase(probes.begin());
    // The hook lives inside the action it removes, so the manager has to keep a alive until its
    // step has returned. After the pass the pointer is dangling and must not be used.
    a->onStep = [&] { manager->removeAction(a); };

    // Removing index 0 moves b into its place. An index that still advanced would step past b.
    EXPECT_EQ((Names{"a", "b"}), pass());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(Names{"b"}, pass());
    EXPECT_EQ(0, b->stops);
}

TEST_F(ActionManagerTest, RemovingAnEarlierActionStillStepsTheRestOnce)
{
    Probe *a = run("a", x);
    Probe *b = run("b", x);
    run("c", x);
    // When b at index 1 removes a at index 0, b moves to 0 and c to 1. Without correcting its
    // index the pass would go on to 2 and miss c.
    b->onStep = [&] { manager->removeAction(a); };

    EXPECT_EQ((Names{"a", "b", "c"}), pass());
    EXPECT_EQ(0, a->stops) << "removal by another operation does not stop";
    EXPECT_EQ((Names{"b", "c"}), pass());
}

TEST_F(ActionManagerTest, RemoveAllOfTheTargetDuringAStep)
{
    run("a", x);
    Probe *b = run("b", x);
    run("c", x);
    run("d", y);
    // By now a has had its step, b is in the middle of its own and c is still waiting. Only c
    // loses its turn, and the pass then goes on to y.
    b->onStep = [&] { manager->removeAllActionsFromTarget(x); };

    EXPECT_EQ((Names{"a", "b", "d"}), pass()) << "actions after the remover are not stepped";
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(baseline, x->retainCount());
    EXPECT_EQ(Names{"d"}, pass());
}

TEST_F(ActionManagerTest, RemoveAllThenAddDuringAStepKeepsTheTarget)
{
    Probe *a = run("a", x);
    run("b", x);
    Probe *fresh = probe("fresh");
    // The list is emptied and refilled while the pass is inside it. The element for x must not be
    // deleted as empty at the end, since it now holds the new action.
    a->onStep = [&] {
        manager->removeAllActionsFromTarget(x);
        manager->addAction(fresh, x, false);
    };

    // Clearing the list ends the turn of this target, so the new action starts at once but has its
    // first step in the next pass. A plain add during a step is different: that action still runs
    // in the current pass.
    EXPECT_EQ(Names{"a"}, pass());
    EXPECT_EQ(1, fresh->starts);
    EXPECT_EQ(x, fresh->getTarget());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(Names{"fresh"}, pass());
}

TEST_F(ActionManagerTest, ActionsAddedDuringThePassRunInIt)
{
    Probe *a = run("a", x);
    run("b", z);
    a->onStep = [&] {
        // True only in the first step, so the second pass adds nothing and must give the same
        // names.
        if (a->steps == 0) {
            manager->addAction(probe("new-on-x"), x, false);
            manager->addAction(probe("new-on-y"), y, false);
        }
    };
    // The new element for y is appended after z's.
    EXPECT_EQ((Names{"a", "new-on-x", "b", "new-on-y"}), pass());
    EXPECT_EQ((Names{"a", "new-on-x", "b", "new-on-y"}), pass());
}

// A target's first few actions are kept in its entry; a list that outgrows that room, even during its
// own turn in the pass, keeps its order, steps each action once, and releases every action it held.
TEST_F(ActionManagerTest, ListGrowingDuringItsOwnStepKeepsOrderAndReferences)
{
    Probe *a = run("a", x);
    Probe *b = run("b", x);
    run("c", x);
    run("d", x);
    // Four actions grow to nine during b's step, then a goes, which leaves eight. The removal
    // shifts b from index 1 to 0 just after the list has grown, so both changes meet in one step.
    b->onStep = [&] {
        if (b->steps == 0) {
            for (const char *name : {"e", "f", "g", "h", "i"})
                manager->addAction(probe(name), x, false);
            manager->removeAction(a);
        }
    };

    // Here a is still listed because it was stepped before b removed it.
    EXPECT_EQ((Names{"a", "b", "c", "d", "e", "f", "g", "h", "i"}), pass());
    EXPECT_EQ(8u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ((Names{"b", "c", "d", "e", "f", "g", "h", "i"}), pass());

    // The probes are stored in the order made, a to i: the last is i, index 4 is e and index 2 is
    // c.
    probes.back()->done = true;
    probes[4]->setTag(7);
    EXPECT_EQ(probes[4], manager->getActionByTag(7, x));
    manager->removeAction(probes[2]);
    // Being done does not spare i its step: it is stepped once more, then stopped and dropped.
    EXPECT_EQ((Names{"b", "d", "e", "f", "g", "h", "i"}), pass());
    EXPECT_EQ(1, probes.back()->stops);
    EXPECT_EQ((Names{"b", "d", "e", "f", "g", "h"}), pass());
    manager->removeAllActionsFromTarget(x);
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(baseline, x->retainCount());
}

TEST_F(ActionManagerTest, RemoveAllActionsDuringAStep)
{
    Probe *a = run("a", x);
    run("b", x);
    run("c", y);
    // This removes the element being stepped and the one still to come, so neither b nor c may be
    // reached.
    a->onStep = [&] { manager->removeAllActions(); };

    EXPECT_EQ(Names{"a"}, pass());
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(y));
    EXPECT_EQ(baseline, x->retainCount());
    EXPECT_EQ(baseline, y->retainCount());
    EXPECT_EQ(Names{}, pass());
}

TEST_F(ActionManagerTest, RemovingTheNextTargetDuringAStepSkipsIt)
{
    Probe *a = run("a", x);
    run("b", y);
    run("c", z);
    // The element for y is the one the pass would visit next. It has to look up its successor
    // after the step, or it would continue with an element that is gone.
    a->onStep = [&] { manager->removeAllActionsFromTarget(y); };
    EXPECT_EQ((Names{"a", "c"}), pass());
    EXPECT_EQ(baseline, y->retainCount());
}

TEST_F(ActionManagerTest, StopThatRemovesTheActionDoesNotLeakIt)
{
    Probe *a = run("a", x);
    a->done = true;
    // The manager is already ending this action when the hook asks to remove it too. Its reference
    // must be dropped once, not twice or not at all, and b must still get its step.
    a->onStop = [&] { manager->removeAction(a); };
    run("b", x);
    EXPECT_EQ((Names{"a", "b"}), pass());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(x));
    // TearDown checks a's reference count.
}

TEST_F(ActionManagerTest, PausedTargetsAreNeitherSteppedNorCleared)
{
    Probe *a = run("a", x, true);
    // Done from the start, yet it stays: a paused target is skipped whole, so isDone has no effect
    // until it is resumed.
    a->done = true;
    EXPECT_EQ(Names{}, pass());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(x)) << "paused actions count";

    // An existing element keeps its own flag: a later unpaused add does not resume it, and a paused add
    // to a running target runs.
    run("b", x, false);
    EXPECT_EQ(Names{}, pass());
    run("c", y, false);
    run("d", y, true);
    EXPECT_EQ((Names{"c", "d"}), pass());

    manager->resumeTarget(x);
    // The element for x kept its place through the pause, so its actions come before those of y.
    // In this pass a is finally seen as done and stopped.
    EXPECT_EQ((Names{"a", "b", "c", "d"}), pass());
    EXPECT_EQ(1, a->stops);
}

TEST_F(ActionManagerTest, PauseAllThenResumeRestoresOnlyTheRunningTargets)
{
    run("a", x);
    run("b", y);
    run("c", z);
    manager->pauseTarget(y);

    CCSet *paused = manager->pauseAllRunningActions();
    ASSERT_NE(nullptr, paused);
    // The set holds the targets this call paused. As y was paused before, it is left out, and
    // resuming from the set leaves y paused.
    EXPECT_EQ(2, paused->count());
    EXPECT_TRUE(paused->containsObject(x));
    EXPECT_TRUE(paused->containsObject(z));
    EXPECT_EQ(Names{}, pass());

    manager->resumeTargets(paused);
    EXPECT_EQ((Names{"a", "c"}), pass());
}

// Runs a callback from inside an engine sequence's step: the pass steps such actions inline, without the
// virtual step and isDone, so changes made from there must be handled as for any other action.
class Hook : public CCObject
{
public:
    // An empty callback is allowed, so the hook can be built into a sequence before its callback
    // is known.
    void fire()
    {
        if (callback)
            callback();
    }
    std::function<void()> callback;
};

TEST_F(ActionManagerTest, InlineSteppedActionChangingTheListDuringItsStep)
{
    struct Case
    {
        const char *name;
        // Given the sequence, the probe before it and a probe made for adding.
        std::function<void(CCAction *self, Probe *before, Probe *fresh)> change;
        // Names expected from the first and the second pass. The sequence does not write to the
        // log, so it never appears here, though it does count in left, which is read between the
        // two passes.
        Names first, second;
        unsigned int left;
    };
    const std::vector<Case> cases = {
        {"removes itself", [&](CCAction *self, Probe *, Probe *) { manager->removeAction(self); },
         {"a", "c"}, {"a", "c"}, 2},
        {"removes the action before it", [&](CCAction *, Probe *before, Probe *) { manager->removeAction(before); },
         {"a", "c"}, {"c"}, 2},
        {"removes all of its target", [&](CCAction *, Probe *, Probe *) { manager->removeAllActionsFromTarget(x); },
         {"a"}, {}, 0},
        {"adds one to its target", [&](CCAction *, Probe *, Probe *fresh) { manager->addAction(fresh, x, false); },
         {"a", "c", "fresh"}, {"a", "c", "fresh"}, 4},
        {"ends itself and is stopped in the same pass", [&](CCAction *self, Probe *, Probe *) {
             // With a duration of 0 the elapsed time already reaches the end, so the sequence is
             // done right after this step instead of after 100 s.
             static_cast<CCActionInterval *>(self)->setDuration(0.0f);
         }, {"a", "c"}, {"a", "c"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hook *hook = new Hook();
        // Made with new so that the pool has no share in it; the release further down then leaves
        // the manager as sole owner.
        auto *sequence = new CCSequence();
        sequence->initWithTwoActions(CCCallFunc::create(hook, callfunc_selector(Hook::fire)),
                                     CCDelayTime::create(100.0f));
        // Nothing else holds the parts: the call and the delay leave the pool, which x's count then lacks too.
        CCPoolManager::sharedPoolManager()->pop();
        // Measured again in each round, because popping the pool took a reference from x and the
        // fixture's baseline is too high from here on.
        const unsigned int xCount = x->retainCount();
        Probe *a = run("a", x);
        manager->addAction(sequence, x, false);
        Probe *c3 = run("c", x);
        Probe *fresh = probe("fresh");
        // The pointers are copied and the case is captured by reference, which holds because both
        // passes run within this round of the loop. The function is stored in the hook, which the
        // test owns, so it survives removal of the sequence that called it.
        hook->callback = [&, sequence, a, fresh] { c.change(sequence, a, fresh); };
        // The manager holds the only reference, so a use after its removal shows under the address sanitizer.
        sequence->release();

        EXPECT_EQ(c.first, pass());
        EXPECT_EQ(c.left, manager->numberOfRunningActionsInTarget(x));
        EXPECT_EQ(c.second, pass());

        // Empties x for the next case. Removal does not stop actions, so the last probe must still
        // show no stops.
        manager->removeAllActionsFromTarget(x);
        EXPECT_EQ(xCount, x->retainCount());
        EXPECT_EQ(0, c3->stops);
        EXPECT_EQ(1u, hook->retainCount()) << "the sequence, holding the hook through its call, was freed";
        hook->release();
    }
}

// A class derived from one the pass steps inline keeps its own step and isDone.
TEST_F(ActionManagerTest, DerivedIntervalActionKeepsItsOwnStepAndIsDone)
{
    // Overrides both functions the pass could bypass: the counter shows whether its step was
    // called, the flag whether its isDone was asked.
    class HeldMove : public CCMoveBy
    {
    public:
        void step(float dt) override
        {
            ++steps;
            CCMoveBy::step(dt);
        }
        bool isDone() override { return !held && CCMoveBy::isDone(); }
        int steps = 0;
        bool held = true;
    };
    auto *move = new HeldMove();
    move->initWithDuration(0.1f, CCPoint(30.0f, 0.0f));
    manager->addAction(move, x, false);
    // Ten passes of 1/30 s go well beyond the 0.1 s move. Had the manager judged by elapsed time
    // alone, the action would have been removed early and counted fewer than 10 steps.
    for (int i = 0; i < 10; ++i)
        pass();
    EXPECT_EQ(10, move->steps);
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(x)) << "held past its duration";
    EXPECT_FLOAT_EQ(30.0f, x->getPosition().x);

    // The move itself ended long ago, so the next pass finds it done.
    move->held = false;
    pass();
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(nullptr, move->getTarget()) << "stopped";
    EXPECT_EQ(1u, move->retainCount());
    move->release();
}

TEST_F(ActionManagerTest, TagLookupsTakeTheFirstMatch)
{
    Probe *a = run("a", x);
    Probe *b = run("b", x);
    Probe *c = run("c", x);
    a->setTag(5);
    b->setTag(5);
    c->setTag(6);

    EXPECT_EQ(a, manager->getActionByTag(5, x));
    EXPECT_EQ(c, manager->getActionByTag(6, x));
    EXPECT_EQ(nullptr, manager->getActionByTag(7, x));
    EXPECT_EQ(nullptr, manager->getActionByTag(5, y));

    // Only the first match, a, is removed; b has the same tag and is what the next lookup finds.
    manager->removeActionByTag(5, x);
    EXPECT_EQ(2u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(b, manager->getActionByTag(5, x));
    manager->removeActionByTag(9, x);
    manager->removeActionByTag(5, y);
    EXPECT_EQ(2u, manager->numberOfRunningActionsInTarget(x));
}

TEST_F(ActionManagerTest, StoppedActionIsStillFoundThroughItsOriginalTarget)
{
    Probe *a = run("a", x);
    // Stopping clears the target but not the original target, and the manager must search by the
    // latter. Otherwise the action would stay in the list and keep x retained.
    a->stop();
    ASSERT_EQ(nullptr, a->getTarget());
    manager->removeAction(a);
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(baseline, x->retainCount());
}

TEST_F(ActionManagerTest, NullsAndUnknownsAreIgnored)
{
    Probe *a = probe("a");
    manager->addAction(nullptr, x, false);
    manager->addAction(a, nullptr, false);
    EXPECT_EQ(0, a->starts);
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(baseline, x->retainCount());

    manager->removeAction(nullptr);
    // This probe was never accepted, so it has no target to look under. TearDown then confirms
    // that its reference count was left alone.
    manager->removeAction(a);
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(y);
    manager->removeActionByTag(1, nullptr);
    manager->pauseTarget(nullptr);
    manager->resumeTarget(nullptr);
    manager->resumeTargets(nullptr);
    EXPECT_EQ(nullptr, manager->getActionByTag(1, nullptr));
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(nullptr));
    EXPECT_EQ(Names{}, pass());
}

TEST_F(ActionManagerTest, AnActionAlreadyRunningIsNotAddedAgain)
{
    Probe *a = run("a", x);
    manager->addAction(a, x, false);
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(x));
    EXPECT_EQ(1, a->starts);
    EXPECT_EQ(Names{"a"}, pass()) << "stepped once per pass";

    // Nor on another target: it would leave x's list pointing at an action running on y.
    manager->addAction(a, y, false);
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(y));
    EXPECT_EQ(x, a->getTarget());

    // Once removed it may run again, restarted.
    manager->removeAction(a);
    manager->addAction(a, y, false);
    EXPECT_EQ(2, a->starts);
    EXPECT_EQ(y, a->getTarget());
    EXPECT_EQ(Names{"a"}, pass());
}

TEST_F(ActionManagerTest, DestructionReleasesWithoutStopping)
{
    Probe *a = run("a", x);
    Probe *b = run("b", y);
    manager->release();
    // Keeps TearDown from releasing the manager a second time.
    manager = nullptr;
    EXPECT_EQ(0, a->stops);
    EXPECT_EQ(0, b->stops);
    EXPECT_EQ(baseline, x->retainCount());
    EXPECT_EQ(baseline, y->retainCount());
}

// The director's scheduler steps its action manager, and nodes pause their actions while not running.
TEST_F(ActionManagerTest, DirectorSchedulerStepsNodeActions)
{
    CCDirector *director = CCDirector::sharedDirector();
    CCNode *n = newNode();
    Probe *a = probe("a");
    // The node has not entered a scene, so its action is added paused and the first scheduler
    // update does not step it.
    n->runAction(a);
    director->getScheduler()->update(0.5f);
    EXPECT_EQ(0, a->steps);

    n->onEnter();
    director->getScheduler()->update(0.5f);
    EXPECT_EQ(1, a->steps);
    n->onExit();
    // The director is shared and outlives this test, so its manager must not keep the node or the
    // probe. TearDown would otherwise find an extra reference on the probe.
    n->stopAllActions();
    EXPECT_EQ(0u, director->getActionManager()->numberOfRunningActionsInTarget(n));
}

} // namespace
