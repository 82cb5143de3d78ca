// Script handler entries, script timers, and the recording engine the other tests use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCScheduler.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"
#include "support/RecordingScriptEngine.h"

using namespace tern2d;
using testsupport::ScopedRecordingEngine;

namespace {

using Log = std::vector<std::string>;

// Gives each test a fresh pool for the autoreleased entries and timers, and leaves no pool or
// script engine manager to the next test.
class ScriptSupportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCPoolManager::purgePoolManager();
        CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override
    {
        CCPoolManager::purgePoolManager();
        CCScriptEngineManager::purgeSharedManager();
    }

    void drainPool() { CCPoolManager::sharedPoolManager()->pop(); }
};

// Every id is compared with the first one, because the counter may already have moved before this
// test. The statements must keep their order, as each creation takes the next number.
TEST_F(ScriptSupportTest, EveryEntryKindTakesItsIdFromOneCounter)
{
    CCScheduler *scheduler = new CCScheduler();
    int first = CCScriptHandlerEntry::create(0)->getEntryId();
    EXPECT_GT(first, 0);
    EXPECT_EQ(first + 1, CCSchedulerScriptHandlerEntry::create(0, 1.0f, false)->getEntryId());
    EXPECT_EQ(first + 2, CCTouchScriptHandlerEntry::create(0, false, 0, false)->getEntryId());
    // scheduleScriptFunc returns the id of the entry it creates as an unsigned number, so that
    // hidden entry uses up first + 3.
    EXPECT_EQ(static_cast<unsigned int>(first + 3), scheduler->scheduleScriptFunc(0, 1.0f, false));
    EXPECT_EQ(first + 4, CCScriptHandlerEntry::create(0)->getEntryId());
    scheduler->release();
}

TEST_F(ScriptSupportTest, DyingEntryGivesItsHandlerBackOnce)
{
    struct Case {
        const char *what;
        // Returns an autoreleased object that nobody retains, so draining the pool destroys it.
        std::function<CCObject *()> make;
        bool engineInstalled;
        Log expected;
    };
    const Case cases[] = {
        {"touch entry", [] { return CCTouchScriptHandlerEntry::create(7, true, 0, false); }, true,
         {"removeScriptHandler(7)"}},
        {"plain entry", [] { return CCScriptHandlerEntry::create(5); }, true, {"removeScriptHandler(5)"}},
        {"scheduler entry: its timer does not own the handler", [] {
             return CCSchedulerScriptHandlerEntry::create(3, 0.5f, false);
         }, true, {"removeScriptHandler(3)"}},
        {"handler 0", [] { return CCTouchScriptHandlerEntry::create(0, false, 0, false); }, true, {}},
        {"scheduler entry with handler 0", [] { return CCSchedulerScriptHandlerEntry::create(0, 0.5f, false); },
         true, {}},
        // The engine took its handlers with it: nothing to call, and no crash.
        {"no engine installed", [] { return CCTouchScriptHandlerEntry::create(9, false, 0, false); }, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Installed afresh for each case, so the log contains only what this case caused.
        ScopedRecordingEngine engine;
        c.make();
        if (!c.engineInstalled) {
            // Done after the entry exists and before it dies, so its destruction finds no engine.
            CCScriptEngineManager::sharedManager()->removeScriptEngine();
        } else {
            // Creating an entry tells the engine nothing. What the log holds after the drain
            // therefore comes from the entry's death.
            EXPECT_TRUE(engine->calls().empty());
        }
        drainPool();
        if (c.engineInstalled) {
            // The expected list has at most one line, so a handler given back by both the entry
            // and its timer would fail here.
            EXPECT_EQ(c.expected, engine->log());
        }
    }
}

TEST_F(ScriptSupportTest, EntriesKeepTheirValues)
{
    // Handler 0 means that there is nothing to give back, so this test needs no engine.
    CCTouchScriptHandlerEntry *touch = CCTouchScriptHandlerEntry::create(0, true, -128, true);
    EXPECT_TRUE(touch->isMultiTouches());
    EXPECT_EQ(-128, touch->getPriority());
    EXPECT_TRUE(touch->isSwallowsTouches());
    EXPECT_EQ(0, touch->getHandler());

    CCSchedulerScriptHandlerEntry *timed = CCSchedulerScriptHandlerEntry::create(0, 0.5f, true);
    // Stops the test on null, since the timer is dereferenced below.
    ASSERT_NE(nullptr, timed->getTimer());
    EXPECT_TRUE(timed->isPaused());
    EXPECT_EQ(0.5f, timed->getTimer()->getInterval());
    EXPECT_FALSE(timed->isMarkedForDeletion());
    timed->setMarkedForDeletion(true);
    EXPECT_TRUE(timed->isMarkedForDeletion());
}

TEST_F(ScriptSupportTest, SchedulerEntryOwnsItsTimer)
{
    ScopedRecordingEngine engine;
    CCSchedulerScriptHandlerEntry *entry = CCSchedulerScriptHandlerEntry::create(3, 0.5f, false);
    // Keeps the entry alive through the drain, which takes away the pool's references.
    entry->retain();
    CCTimer *timer = entry->getTimer();
    EXPECT_EQ(3, timer->getScriptHandler());
    // Makes the timer's death visible: objects seen by scripts are reported to the engine when they die.
    timer->scriptObjectId = 99;
    // Lets the log print "timer" where it would otherwise have to identify the object by its
    // pointer.
    engine->label(timer, "timer");

    drainPool();
    // The one reference left is the entry's, so the timer lives exactly as long as the entry does.
    EXPECT_EQ(1u, timer->retainCount());
    EXPECT_TRUE(engine->calls().empty());

    entry->release();
    // The timer goes first and the handler after it. The handler appears once, as the timer only
    // carries the id.
    EXPECT_EQ((Log{"removeScriptObjectByCCObject(timer)", "removeScriptHandler(3)"}), engine->log());
}

TEST_F(ScriptSupportTest, ScriptTimerCallsTheEngineWithTheElapsedTime)
{
    ScopedRecordingEngine engine;
    CCTimer *timer = CCTimer::timerWithScriptHandler(8, 0.25f);
    // This 0.5 exceeds the interval but only starts the timer, so it is not part of any reported
    // time.
    timer->update(0.5f); // starts
    timer->update(0.125f);
    timer->update(0.125f);
    // 0.125 + 0.125 gave the first call and reset the count, so this step alone is reported, as
    // 0.375 and not cut down to 0.25.
    timer->update(0.375f);
    EXPECT_EQ((Log{"executeSchedule(8, 0.25, null)", "executeSchedule(8, 0.375, null)"}), engine->log());

    // Never finishes by itself, and leaves the handler id to its owner.
    for (int i = 0; i < 5; ++i) {
        timer->update(0.25f);
    }
    // The two calls above plus one for each of these five steps of a full interval.
    EXPECT_EQ(7u, engine->count("executeSchedule"));
    drainPool();
    EXPECT_EQ(0u, engine->count("removeScriptHandler"));

    // Without an engine the timer still runs, calling nothing.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    CCTimer *orphan = CCTimer::timerWithScriptHandler(8, 0.0f);
    orphan->update(0.1f);
    // The first update starts the timer and this one makes it due, so this is where the missing
    // engine matters.
    orphan->update(0.1f);
}

TEST_F(ScriptSupportTest, RecordingEngineLogsCallsAndAnswersWhatItIsTold)
{
    ScopedRecordingEngine engine;
    // The calls go through the pointer that the manager hands out, the same way engine code
    // reaches a script engine.
    CCScriptEngineProtocol *protocol = CCScriptEngineManager::sharedManager()->getScriptEngine();
    int place = 0;
    // Only the address counts: it identifies the argument in the log and in pointerArg.
    CCLayer *layer = reinterpret_cast<CCLayer *>(&place); // never dereferenced
    engine->label(layer, "layer");

    engine->setResult("executeLayerTouchEvent", 1);
    // A queued answer is used once and then the standing one set above applies again, hence 0
    // followed by 1.
    engine->queueResult("executeLayerTouchEvent", 0);
    EXPECT_EQ(0, protocol->executeLayerTouchEvent(layer, kCCScriptTouchBegan, nullptr)); // queued first
    EXPECT_EQ(1, protocol->executeLayerTouchEvent(layer, kCCScriptTouchEnded, nullptr));
    EXPECT_EQ(1001, protocol->reallocateScriptHandler(4));
    // The same handler gives a new id on each call, so a test can tell the copies apart.
    EXPECT_EQ(1002, protocol->reallocateScriptHandler(4));
    EXPECT_EQ(0, protocol->executeEvent(3, "tap"));
    // Calls without a prepared answer yield 0 or false.
    EXPECT_FALSE(protocol->parseConfig(kConfigTypeTriggers, "[]"));
    engine->onCall("handleAssert", [&](const testsupport::ScriptCall &call) {
        // The callback sees the recorded arguments and decides the answer for itself.
        return call.textArg(0) == "boom" ? 1 : 0;
    });
    EXPECT_TRUE(protocol->handleAssert("boom"));
    EXPECT_EQ(kScriptTypeLua, protocol->getScriptType());

    // Calls appear in the order made, with enum values as numbers, texts in quotes and absent
    // pointers as null. getScriptType was called as well but is not recorded.
    EXPECT_EQ((Log{"executeLayerTouchEvent(layer, 0, null)", "executeLayerTouchEvent(layer, 2, null)",
                   "reallocateScriptHandler(4)", "reallocateScriptHandler(4)", "executeEvent(3, \"tap\", null, null)",
                   "parseConfig(1, \"[]\")", "handleAssert(\"boom\")"}),
              engine->log());
    EXPECT_EQ(2u, engine->callsNamed("executeLayerTouchEvent").size());
    // Index 1 is the second of the two touch calls. The pointer is stored unchanged beside its
    // label.
    EXPECT_EQ(static_cast<const void *>(layer), engine->callsNamed("executeLayerTouchEvent")[1].pointerArg(0));
}

} // namespace
