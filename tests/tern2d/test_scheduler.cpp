// The scheduler: update order, timer arithmetic, script timers, pausing and changes made from callbacks.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CCScheduler.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"
#include "support/RecordingScriptEngine.h"

using namespace tern2d;
using testsupport::ScopedRecordingEngine;

namespace {

// One line per call, in order: "<name>.update <dt>" or "<name>.tick <elapsed>".
std::vector<std::string> g_calls;

// With %g a float prints with at most six significant digits and no trailing zeros, so 1.0f gives
// "1" and 0.1f gives "0.1" although the float is not exactly a tenth. The expected strings rely on
// this.
std::string line(const std::string &what, float value)
{
    // snprintf cuts a text that does not fit and still ends it with a zero, so a long name
    // shortens the line but cannot overrun the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %g", what.c_str(), static_cast<double>(value));
    return buffer;
}

// An update target with three timer callbacks; each may run a hook after logging.
class Target : public CCObject
{
public:
    // In the initialiser the outer name is the member and the inner one the parameter, which is
    // moved from.
    explicit Target(std::string name) : name(std::move(name)) {}

    void update(float dt) override { call("update", dt, onUpdate); }
    void tick(float elapsed) { call("tick", elapsed, onTick); }
    void tock(float elapsed) { call("tock", elapsed, onTock); }
    void tack(float elapsed) { call("tack", elapsed, onTack); }

    std::string name;
    // A hook stays installed and runs on every later call until it is set to nullptr. Several
    // tests clear it between steps so that an earlier scenario does not act again in the next one.
    std::function<void()> onUpdate, onTick, onTock, onTack;

private:
    void call(const char *what, float value, const std::function<void()> &hook)
    {
        // Logged before the hook runs, so the call is on record whatever the hook then
        // unschedules.
        g_calls.push_back(line(name + "." + what, value));
        if (hook) {
            hook();
        }
    }
};

// Gives each test its own scheduler, autorelease pool and targets. Tests judge the scheduler by
// two things: the lines in g_calls and the targets' retain counts.
class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCPoolManager::purgePoolManager();
        // Autoreleased objects made by the test collect in this pool until drainPool pops it,
        // which lets a test choose when they lose that reference.
        CCPoolManager::sharedPoolManager()->push();
        g_calls.clear();
        scheduler = new CCScheduler();
    }
    void TearDown() override
    {
        // Null when the test has released the scheduler itself. Otherwise the scheduler goes first
        // and gives up its references, then the fixture drops the last ones.
        if (scheduler) {
            scheduler->release();
        }
        for (Target *target : targets) {
            target->release();
        }
        CCPoolManager::purgePoolManager();
        // Comes after the pools, because script entries that die with a pool still look for an
        // engine to give their handler back to.
        CCScriptEngineManager::purgeSharedManager();
    }

    // Owned by the fixture; the scheduler only adds its own references.
    Target *target(const std::string &name)
    {
        // A new object starts with one reference, held here. A retain count of 1 therefore means
        // the scheduler has let go completely, and anything above 1 is what it still holds.
        targets.push_back(new Target(name));
        return targets.back();
    }

    // Steps and returns the calls made during the step.
    std::vector<std::string> step(float dt)
    {
        // Lines from earlier steps are dropped, so a test may ignore the result of a step that
        // only serves to start timers.
        g_calls.clear();
        scheduler->update(dt);
        return g_calls;
    }

    // Script entries are created autoreleased, so one that the scheduler has dropped still lives
    // until this call.
    void drainPool() { CCPoolManager::sharedPoolManager()->pop(); }

    CCScheduler *scheduler = nullptr;
    std::vector<Target *> targets;
};

using Calls = std::vector<std::string>;

// Lower priorities run first and equal ones keep their scheduling order: minus5a comes before
// minus5b although four other targets were scheduled between them.
TEST_F(SchedulerTest, UpdatesRunByPriorityThenInOrderOfScheduling)
{
    struct Entry {
        const char *name;
        int priority;
    };
    // Scheduled in this order; the system target (the action manager's place) comes last but runs first.
    const Entry entries[] = {{"p10", 10}, {"zeroFirst", 0}, {"minus5a", -5}, {"p3", 3},
                             {"minus1", -1}, {"zeroSecond", 0}, {"minus5b", -5}, {"system", INT_MIN}};
    for (const Entry &e : entries) {
        scheduler->scheduleUpdateForTarget(target(e.name), e.priority, false);
    }

    EXPECT_EQ((Calls{"system.update 0.5", "minus5a.update 0.5", "minus5b.update 0.5", "minus1.update 0.5",
                     "zeroFirst.update 0.5", "zeroSecond.update 0.5", "p3.update 0.5", "p10.update 0.5"}),
              step(0.5f));
    // One reference is the fixture's and one the scheduler's, whichever priority the target was
    // given.
    for (Target *t : targets) {
        EXPECT_EQ(2u, t->retainCount()) << t->name;
    }
}

TEST_F(SchedulerTest, TimerFiresOnItsScheduleWithTheAccumulatedTime)
{
    struct Case {
        const char *what;
        float interval;
        // Counts the calls after the first one, so 2 means three calls and 0 means one.
        unsigned int repeat;
        // Replaces the interval for the first call only.
        float delay;
        std::vector<float> dts;
        Calls expected; // per step: "" or the elapsed time the callback received
    };
    // A timer's first step only starts it and its dt is not counted. In the last case step 1
    // starts it, step 2 reaches 0.75, passes the delay of 0.5 and keeps 0.25, and step 3 adds 0.25
    // to make exactly one interval. That was the one repeat, so steps 4 and 5 stay silent.
    const Case cases[] = {
        // Starts in step 1; 1.125 at step 4 keeps 0.125; 0.125 + 0.375 = 0.5 at step 5; then every second
        // step with 0.75, since the overshoot is dropped.
        {"delay 1, interval 0.5, forever", 0.5f, kCCRepeatForever, 1.0f,
         {0.375f, 0.375f, 0.375f, 0.375f, 0.375f, 0.375f, 0.375f, 0.375f, 0.375f},
         {"", "", "", "t.tick 1.125", "t.tick 0.5", "", "t.tick 0.75", "", "t.tick 0.75"}},
        {"interval 0: every step after the first, with that step's dt", 0.0f, kCCRepeatForever, 0.0f,
         {0.1f, 0.25f, 0.5f, 0.125f},
         {"", "t.tick 0.25", "t.tick 0.5", "t.tick 0.125"}},
        {"repeat 2: three calls, then gone", 0.5f, 2, 0.0f,
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {"", "t.tick 0.5", "t.tick 0.5", "t.tick 0.5", "", ""}},
        {"repeat 0 after a delay: one call", 0.25f, 0, 1.0f,
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {"", "", "t.tick 1", "", ""}},
        {"repeat 1 after a delay: the interval counts from the delayed call's remainder", 0.5f, 1, 0.5f,
         {0.5f, 0.75f, 0.25f, 0.5f, 0.5f},
         {"", "t.tick 0.75", "t.tick 0.5", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh target with the same name, so no elapsed time carries over and
        // the expected lines all read "t.tick".
        Target *t = target("t");
        scheduler->scheduleSelector(schedule_selector(Target::tick), t, c.interval, c.repeat, c.delay, false);
        Calls fired;
        for (float dt : c.dts) {
            Calls calls = step(dt);
            // The row has one string per step, so a second call within a step would be lost in
            // calls[0]. The test stops here instead.
            ASSERT_LE(calls.size(), 1u);
            fired.push_back(calls.empty() ? "" : calls[0]);
        }
        EXPECT_EQ(c.expected, fired);
        // Timers that repeat forever are still scheduled at this point and finished ones are
        // already gone. Both must end with only the fixture's reference, and no case may leak
        // calls into the next.
        scheduler->unscheduleAllForTarget(t);
        EXPECT_EQ(1u, t->retainCount());
    }
}

TEST_F(SchedulerTest, FinishedTimerReleasesItsTarget)
{
    Target *t = target("t");
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, 0, 0.0f, false);
    EXPECT_EQ(2u, t->retainCount());
    // Starts the timer. This 0.1 is not counted, so the call in the next step reports 0.1 and not
    // 0.2.
    step(0.1f);
    EXPECT_EQ((Calls{"t.tick 0.1"}), step(0.1f));
    // The reference is given back within the step that made the last call, without waiting for
    // another one.
    EXPECT_EQ(1u, t->retainCount());
    EXPECT_TRUE(step(0.1f).empty());
}

TEST_F(SchedulerTest, SchedulingAgainChangesOnlyTheIntervalOrThePausedFlag)
{
    Target *t = target("t");
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 1.0f, kCCRepeatForever, 0.0f, false);
    // Only starts the timer, which is why the elapsed time is 0.5 and not 1 after the second step.
    step(0.5f);
    step(0.5f); // elapsed 0.5
    // Repeat, delay and the elapsed time stay: fires now with 0.5 and keeps repeating.
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 0.25f, 0, 5.0f, false);
    // A step of zero is enough, because the 0.5 already gathered exceeds the new interval of 0.25.
    // Had the delay of 5 been taken over, nothing would fire here.
    EXPECT_EQ((Calls{"t.tick 0.5"}), step(0.0f));
    step(0.125f);
    // Counting began again at 0 after the last call: 0.125 + 0.125 reaches 0.25. A repeat of 0
    // taken from the second scheduling would have ended the timer before this.
    EXPECT_EQ((Calls{"t.tick 0.25"}), step(0.125f));
    EXPECT_EQ(2u, t->retainCount());

    // Clears t away so that the steps below log only a and b.
    scheduler->unscheduleAllForTarget(t);

    Target *a = target("a");
    Target *b = target("b");
    scheduler->scheduleUpdateForTarget(a, 5, false);
    scheduler->scheduleUpdateForTarget(b, 1, false);
    scheduler->scheduleUpdateForTarget(a, -10, false); // keeps priority 5
    // With the new priority of -10, a would have come before b.
    EXPECT_EQ((Calls{"b.update 0", "a.update 0"}), step(0.0f));
    // The priority in this call is ignored as before, but the paused flag is taken over.
    scheduler->scheduleUpdateForTarget(a, -10, true);
    EXPECT_EQ((Calls{"b.update 0"}), step(0.0f));
    // Scheduled three times, yet holding one reference from the scheduler.
    EXPECT_EQ(2u, a->retainCount());
}

TEST_F(SchedulerTest, TimersMayUnscheduleThemselvesAndEachOtherDuringTheStep)
{
    Target *t = target("t");
    // All three timers belong to one target and fire in the order they were added, which makes any
    // skipped or doubled turn visible in the log.
    for (SEL_SCHEDULE s : {schedule_selector(Target::tick), schedule_selector(Target::tock),
                           schedule_selector(Target::tack)}) {
        scheduler->scheduleSelector(s, t, 0.0f, false);
    }
    // Starts all three. From here on an interval of 0 makes each of them fire in every step with
    // that step's dt.
    step(0.1f);

    // tick removes itself: it finishes its call and tock, now first in the list, still runs in this step.
    t->onTick = [&] { scheduler->unscheduleSelector(schedule_selector(Target::tick), t); };
    EXPECT_EQ((Calls{"t.tick 0.1", "t.tock 0.1", "t.tack 0.1"}), step(0.1f));
    EXPECT_EQ((Calls{"t.tock 0.2", "t.tack 0.2"}), step(0.2f));
    // Without this the tick scheduled again below would remove itself on its first call.
    t->onTick = nullptr;

    // tack removes the timer before it; nothing is skipped or repeated.
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false); // now last: tock, tack, tick
    // Starts the new tick while tock and tack fire with 0. The hook on tack is set only
    // afterwards, otherwise tock would already be gone before the step that is checked.
    step(0.0f);
    t->onTack = [&] { scheduler->unscheduleSelector(schedule_selector(Target::tock), t); };
    // When tock goes, tack moves from second place to first and tick from third to second. The
    // walk has to follow that shift, or tick would miss its turn.
    EXPECT_EQ((Calls{"t.tock 0.3", "t.tack 0.3", "t.tick 0.3"}), step(0.3f));
    t->onTack = nullptr;
    EXPECT_EQ((Calls{"t.tack 0.4", "t.tick 0.4"}), step(0.4f));

    // The last timer removes everything of its target during its own call; the element goes afterwards.
    t->onTick = [&] { scheduler->unscheduleAllForTarget(t); };
    EXPECT_EQ((Calls{"t.tack 0.5", "t.tick 0.5"}), step(0.5f));
    // The target could not be let go while its own callback was running, but by the end of the
    // step the reference is back.
    EXPECT_EQ(1u, t->retainCount());
    EXPECT_TRUE(step(0.5f).empty());
}

TEST_F(SchedulerTest, TimerUnschedulingItsWholeTargetSkipsTheRestAndRescheduleIsKept)
{
    Target *t = target("t");
    Target *other = target("other");
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Target::tock), t, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), other, 0.0f, false);
    step(0.1f);

    // Empties the target's list while it is being walked and refills it before the callback
    // returns, so the element must be judged by its contents after the call and not at the moment
    // it was emptied.
    t->onTick = [&] {
        scheduler->unscheduleAllForTarget(t);
        // Scheduled again inside the same turn: the target keeps its element and the new timer.
        scheduler->scheduleSelector(schedule_selector(Target::tack), t, 0.0f, false);
    };
    EXPECT_EQ((Calls{"t.tick 0.1", "other.tick 0.1"}), step(0.1f)); // tock was removed before its turn
    t->onTick = nullptr;
    // Had tack been reached in the step that added it, it would have started there and fired here
    // with 0.2.
    EXPECT_EQ((Calls{"other.tick 0.2"}), step(0.2f)); // tack starts
    EXPECT_EQ(2u, t->retainCount());

    // A finished timer that scheduled its own selector again does not take the new timer with it.
    other->onTick = [&] {
        scheduler->unscheduleSelector(schedule_selector(Target::tick), other);
        scheduler->scheduleSelector(schedule_selector(Target::tick), other, 0.0f, 0, 0.0f, false);
    };
    // Replaces the timer that repeats forever by one with a single call, so that finishing and
    // scheduling again happen in the same turn.
    scheduler->unscheduleSelector(schedule_selector(Target::tick), other);
    scheduler->scheduleSelector(schedule_selector(Target::tick), other, 0.0f, 0, 0.0f, false);
    // The one-shot timer starts here without firing. The hook therefore first runs in the next
    // step.
    step(0.0f);
    EXPECT_EQ((Calls{"t.tack 0.3", "other.tick 0.3"}), step(0.3f)); // the new timer starts
    // Cleared so that the replacement can finish instead of scheduling yet another timer.
    other->onTick = nullptr;
    // The replacement reports 0.4 and not 0.7, since the step of 0.3 only started it. This is its
    // single call, and other is released with it.
    EXPECT_EQ((Calls{"t.tack 0.4", "other.tick 0.4"}), step(0.4f));
    EXPECT_EQ(1u, other->retainCount());
}

TEST_F(SchedulerTest, UpdateTargetUnschedulingItselfIsReleasedAtTheEndOfTheStep)
{
    Target *a = target("a");
    Target *b = target("b");
    Target *c = target("c");
    scheduler->scheduleUpdateForTarget(a, -1, false);
    scheduler->scheduleUpdateForTarget(b, 0, false);
    scheduler->scheduleUpdateForTarget(c, 1, false);

    // Filled in by the hook, because the count during the step differs from the count after it.
    unsigned int countInside = 0;
    a->onUpdate = [&] {
        scheduler->unscheduleUpdateForTarget(a);
        scheduler->unscheduleUpdateForTarget(c); // later in the walk: not called any more
        countInside = a->retainCount();
    };
    EXPECT_EQ((Calls{"a.update 1", "b.update 1"}), step(1.0f));
    // Still 2 although a has just been unscheduled: the scheduler keeps its reference until the
    // walk is over, so a running target cannot die under its own update.
    EXPECT_EQ(2u, countInside);
    EXPECT_EQ(1u, a->retainCount());
    EXPECT_EQ(1u, c->retainCount());
    EXPECT_EQ((Calls{"b.update 1"}), step(1.0f));

    // Unscheduled and scheduled again within one step: it stays, at its old priority.
    scheduler->scheduleUpdateForTarget(a, -1, false);
    a->onUpdate = [&] {
        scheduler->unscheduleUpdateForTarget(a);
        scheduler->scheduleUpdateForTarget(a, 10, false);
    };
    step(1.0f);
    a->onUpdate = nullptr;
    // With the new priority of 10, a would run after b. Coming first shows that the entry at -1
    // was kept.
    EXPECT_EQ((Calls{"a.update 1", "b.update 1"}), step(1.0f));
    EXPECT_EQ(2u, a->retainCount());
}

TEST_F(SchedulerTest, TimeScaleScalesEveryKindOfWork)
{
    ScopedRecordingEngine engine;
    Target *t = target("t");
    scheduler->setTimeScale(0.5f);
    EXPECT_EQ(0.5f, scheduler->getTimeScale());
    scheduler->scheduleUpdateForTarget(t, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    scheduler->scheduleScriptFunc(42, 0.0f, false);

    // 0.5 scaled by 0.5 gives 0.25. The selector timer and the script timer only start in this
    // step, so just the update is logged.
    EXPECT_EQ((Calls{"t.update 0.25"}), step(0.5f));
    EXPECT_EQ((Calls{"t.update 0.125", "t.tick 0.125"}), step(0.25f));
    // One call in two steps, with 0.25 * 0.5 = 0.125: the script timer spent the first step
    // starting, like the other timer.
    EXPECT_EQ((std::vector<std::string>{"executeSchedule(42, 0.125, null)"}), engine->log("executeSchedule"));
}

TEST_F(SchedulerTest, ScriptTimersCallTheEngineLastScheduledFirst)
{
    ScopedRecordingEngine engine;
    unsigned int first = scheduler->scheduleScriptFunc(1, 0.5f, false);
    unsigned int second = scheduler->scheduleScriptFunc(2, 0.0f, false);
    scheduler->scheduleScriptFunc(3, 0.0f, true); // paused: never called
    // Ids are handed out one after another, and the returned id is what unscheduleScriptEntry
    // takes.
    EXPECT_EQ(first + 1, second);

    scheduler->update(0.25f); // starts them
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    // The second step calls only 2, as timer 1 stands at 0.25. In the third both are due, and 2
    // comes before 1 because it was scheduled later.
    EXPECT_EQ((std::vector<std::string>{"executeSchedule(2, 0.25, null)", "executeSchedule(2, 0.25, null)",
                                        "executeSchedule(1, 0.5, null)"}),
              engine->log());

    // Marked now, dropped by the next step's walk without being called; its handler is then given back.
    engine->clear();
    scheduler->unscheduleScriptEntry(second);
    scheduler->update(0.25f);
    // The pool still holds the reference from the entry's creation, so the handler is given back
    // here and not during the step.
    drainPool();
    EXPECT_EQ((std::vector<std::string>{"removeScriptHandler(2)"}), engine->log());
    scheduler->update(0.25f);
    // Timer 1 went on counting through the removal of its neighbour: 0.25 in the step before and
    // 0.25 here make its interval of 0.5.
    EXPECT_EQ(1u, engine->count("executeSchedule"));
}

TEST_F(SchedulerTest, ScriptTimerMayUnscheduleItselfOrEverythingInItsCall)
{
    ScopedRecordingEngine engine;
    scheduler->scheduleScriptFunc(1, 0.0f, false);
    scheduler->scheduleScriptFunc(2, 0.0f, false);
    // Entries that the scheduler drops now die inside update, which puts their removals into the
    // log in the order in which they happen.
    drainPool(); // the scheduler's references are the only ones
    scheduler->update(0.1f);

    // Walked last to first: 2 unschedules everything, so 1 is not called, and 2 outlives its own call.
    engine->onCall("executeSchedule", [&](const testsupport::ScriptCall &call) {
        // The first argument of executeSchedule is the handler id.
        if (call.intArg(0) == 2) {
            scheduler->unscheduleAll();
        }
        return 0;
    });
    scheduler->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"executeSchedule(2, 0.1, null)", "removeScriptHandler(1)",
                                        "removeScriptHandler(2)"}),
              engine->log());

    engine->clear();
    unsigned int self = scheduler->scheduleScriptFunc(5, 0.0f, false);
    engine->onCall("executeSchedule", [&](const testsupport::ScriptCall &) {
        scheduler->unscheduleScriptEntry(self);
        return 0;
    });
    // This step starts the entry, the next calls it once and marks it, and the third drops it
    // without a call.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // Entry 5 was created after the first drain, so the pool holds a reference to it again.
    drainPool();
    EXPECT_EQ((std::vector<std::string>{"executeSchedule(5, 0.1, null)", "removeScriptHandler(5)"}), engine->log());
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirTimeUntilResumed)
{
    Target *t = target("t");
    scheduler->scheduleUpdateForTarget(t, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 1.0f, false);
    step(0.5f);
    EXPECT_EQ((Calls{"t.update 0.5"}), step(0.5f)); // timer at 0.5

    scheduler->pauseTarget(t);
    EXPECT_TRUE(step(0.5f).empty());
    EXPECT_TRUE(step(0.5f).empty());
    scheduler->resumeTarget(t);
    // 0.5 from before the pause plus this 0.5 makes 1. The two paused steps added nothing, or the
    // timer would report 2.
    EXPECT_EQ((Calls{"t.update 0.5", "t.tick 1"}), step(0.5f));

    // Leaves t with its update only, which serves as proof below that the step itself took place.
    scheduler->unscheduleSelector(schedule_selector(Target::tick), t);

    // A new target scheduled paused waits; an existing element keeps its flag when another timer arrives.
    Target *late = target("late");
    scheduler->scheduleSelector(schedule_selector(Target::tick), late, 0.0f, true);
    scheduler->scheduleSelector(schedule_selector(Target::tock), late, 0.0f, false);
    // If the false passed for tock had resumed the target, both timers would start here and fire
    // in the next step.
    step(0.25f);
    EXPECT_EQ((Calls{"t.update 0.25"}), step(0.25f));
    scheduler->resumeTarget(late);
    // Only now do the timers start, so the time spent paused does not count for them either.
    step(0.25f);
    EXPECT_EQ((Calls{"t.update 0.25", "late.tick 0.25", "late.tock 0.25"}), step(0.25f));
}

TEST_F(SchedulerTest, UnknownOrNullTargetsSelectorsAndIdsChangeNothing)
{
    Target *t = target("t");
    Target *stranger = target("stranger");
    scheduler->scheduleUpdateForTarget(t, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    // Runs before any script timer exists, so the call must cope with having no entries at all.
    scheduler->unscheduleScriptEntry(7); // no script timer yet
    step(0.1f);

    // The calls run one after another on the same scheduler. Each is followed by a step, so damage
    // shows up under the name of the call that did it.
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"unschedule selector of a stranger", [&] { scheduler->unscheduleSelector(schedule_selector(Target::tick), stranger); }},
        {"unschedule a selector the target lacks", [&] { scheduler->unscheduleSelector(schedule_selector(Target::tock), t); }},
        {"unschedule a null selector", [&] { scheduler->unscheduleSelector(nullptr, t); }},
        {"unschedule for a null target", [&] { scheduler->unscheduleSelector(schedule_selector(Target::tick), nullptr); }},
        {"unschedule update of a stranger", [&] { scheduler->unscheduleUpdateForTarget(stranger); }},
        {"unschedule update of null", [&] { scheduler->unscheduleUpdateForTarget(nullptr); }},
        {"unschedule all of a stranger", [&] { scheduler->unscheduleAllForTarget(stranger); }},
        {"unschedule all of null", [&] { scheduler->unscheduleAllForTarget(nullptr); }},
        {"pause a stranger", [&] { scheduler->pauseTarget(stranger); }},
        {"pause null", [&] { scheduler->pauseTarget(nullptr); }},
        {"resume null", [&] { scheduler->resumeTarget(nullptr); }},
        {"unknown script entry", [&] { scheduler->unscheduleScriptEntry(123456); }},
        {"schedule a timer on null", [&] { scheduler->scheduleSelector(schedule_selector(Target::tock), nullptr, 0.0f, false); }},
        {"schedule a null selector", [&] { scheduler->scheduleSelector(nullptr, stranger, 0.0f, false); }},
        {"schedule an update of null", [&] { scheduler->scheduleUpdateForTarget(nullptr, 0, false); }},
    };
    for (const auto &c : calls) {
        c.second();
        EXPECT_EQ((Calls{"t.update 0.1", "t.tick 0.1"}), step(0.1f)) << c.first;
        EXPECT_EQ(1u, stranger->retainCount()) << c.first;
        // One reference from the fixture, one for the update and one for the timer.
        EXPECT_EQ(3u, t->retainCount()) << c.first;
    }
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsOnlyLowerUpdates)
{
    ScopedRecordingEngine engine;
    Target *system = target("system");
    Target *low = target("low");
    Target *zero = target("zero");
    Target *high = target("high");
    Target *timed = target("timed");
    scheduler->scheduleUpdateForTarget(system, INT_MIN, false);
    scheduler->scheduleUpdateForTarget(low, -5, false);
    scheduler->scheduleUpdateForTarget(zero, 0, false);
    scheduler->scheduleUpdateForTarget(high, 5, false);
    // Below the minimum, but timers go whatever their target's priority, and its update goes with them.
    scheduler->scheduleUpdateForTarget(timed, -3, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), timed, 0.0f, false);
    scheduler->scheduleScriptFunc(9, 0.0f, false);

    // Removes updates with priority 0 and above, and all selector and script timers.
    scheduler->unscheduleAllWithMinPriority(0);
    EXPECT_EQ((Calls{"system.update 0.1", "low.update 0.1"}), step(0.1f));
    // timed is released completely although its update at -3 lies below the minimum, because its
    // timer brought it into the removal.
    for (Target *t : {zero, high, timed}) {
        EXPECT_EQ(1u, t->retainCount()) << t->name;
    }
    drainPool();
    EXPECT_EQ((std::vector<std::string>{"removeScriptHandler(9)"}), engine->log());

    // low at -5 still lies below -4, so this changes nothing.
    scheduler->unscheduleAllWithMinPriority(-4);
    EXPECT_EQ((Calls{"system.update 0.1", "low.update 0.1"}), step(0.1f));
    // Unlike the calls with a minimum, this also takes the update at INT_MIN.
    scheduler->unscheduleAll();
    EXPECT_TRUE(step(0.1f).empty());
    for (Target *t : targets) {
        EXPECT_EQ(1u, t->retainCount()) << t->name;
    }
}

TEST_F(SchedulerTest, DestroyingTheSchedulerReleasesEverything)
{
    ScopedRecordingEngine engine;
    Target *t = target("t");
    scheduler->scheduleUpdateForTarget(t, 3, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), t, 0.5f, false);
    scheduler->scheduleScriptFunc(4, 0.5f, false);
    EXPECT_EQ(3u, t->retainCount());

    scheduler->release();
    // TearDown releases a scheduler that is not null, so without this line it would be released
    // twice.
    scheduler = nullptr;
    drainPool();
    // Both the update's and the timer's reference are back, though neither was unscheduled first.
    EXPECT_EQ(1u, t->retainCount());
    EXPECT_EQ((std::vector<std::string>{"removeScriptHandler(4)"}), engine->log());
}

} // namespace
