// Reference counting, object ids, the autorelease pools, the script-engine hook and CCLog.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCObject.h"
#include "cocoa/CCSet.h"
#include "platform/CCCommon.h"
#include "script_support/CCScriptSupport.h"

using namespace tern2d;

namespace {

// Destruction log shared by the Probe tests. Each Probe appends its name as it dies, so the vector
// shows both whether an object died and in what order. Nothing locks it: a test that lets a worker
// thread destroy Probes must join that thread before it reads the log.
std::vector<std::string> g_destroyed;

// Records its name when destroyed and exposes the pending-autorelease count.
class Probe : public CCObject
{
public:
    // The parameter hides the member of the same name, so the moved-from string is the argument
    // and the member receives its text.
    explicit Probe(std::string name = "") : name(std::move(name)) {}
    ~Probe() override { g_destroyed.push_back(name); }
    // Reads the count of pool entries the base class keeps. It is a number, not a flag: two
    // autorelease calls before a drain give 2.
    unsigned int pending() const { return autoreleaseCount; }
    std::string name;
};

// Searches by name, not by object. Probes that share a name, such as one and its copy, cannot be
// told apart here, so a test needs distinct names to follow single objects.
bool destroyed(const std::string &name)
{
    return std::find(g_destroyed.begin(), g_destroyed.end(), name) != g_destroyed.end();
}

class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The purge comes before the clear because it may destroy Probes still pending, and their
        // destructors would write into the fresh log.
        CCPoolManager::purgePoolManager();
        g_destroyed.clear();
    }
    void TearDown() override
    {
        // Pools go first: objects that die in this purge may still ask for the script engine
        // manager, and asking after its own purge would create a new one that outlives the test.
        CCPoolManager::purgePoolManager();
        CCScriptEngineManager::purgeSharedManager();
    }
};

TEST_F(ObjectTest, FreshObjectHasOneReferenceNoPendingAndTheNextId)
{
    Probe *a = new Probe("a");
    Probe *b = new Probe("b");
    // Holds only because nothing constructs another CCObject between the two lines above.
    EXPECT_EQ(b->objectId, a->objectId + 1);
    EXPECT_EQ(1u, b->retainCount());
    EXPECT_TRUE(b->isSingleReference());
    EXPECT_EQ(0u, b->pending());
    EXPECT_EQ(0, b->scriptObjectId);

    b->retain();
    EXPECT_EQ(2u, b->retainCount());
    EXPECT_FALSE(b->isSingleReference());
    b->release();
    EXPECT_FALSE(destroyed("b"));
    b->release();
    EXPECT_TRUE(destroyed("b"));
    a->release();
}

// Each object is released as soon as its id is noted, so the test also shows that the id of a dead
// object is not handed out again.
TEST_F(ObjectTest, IdsStayUniqueWhenThreadsConstructConcurrently)
{
    const int kThreads = 4, kPerThread = 5000;
    // The outer vector gets its full size before the threads start and each thread appends only to
    // its own slot, so no lock is needed.
    std::vector<std::vector<unsigned int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                CCObject *o = new CCObject();
                ids[t].push_back(o->objectId);
                o->release();
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    std::set<unsigned int> all;
    for (auto &list : ids) {
        all.insert(list.begin(), list.end());
    }
    // The set drops duplicates, so one repeated id among the 4 * 5000 = 20000 would make it
    // smaller.
    EXPECT_EQ(size_t(kThreads * kPerThread), all.size());
}

TEST_F(ObjectTest, ThreadsAskingFirstAllGetTheOneScriptEngineManager)
{
    // Objects dying on several threads at once are the manager's first callers after a purge.
    for (int round = 0; round < 50; ++round) {
        // Every round starts without a manager, so the threads compete to create it and not merely
        // to read it.
        CCScriptEngineManager::purgeSharedManager();
        const int kThreads = 8;
        std::atomic<int> waiting{kThreads};
        std::vector<CCScriptEngineManager *> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                waiting.fetch_sub(1);
                // Spins until the last of the 8 threads has counted itself down to 0, so that they
                // all reach the call below at nearly the same moment.
                while (waiting.load() > 0) {
                }
                seen[t] = CCScriptEngineManager::sharedManager();
            });
        }
        for (auto &thread : threads) {
            thread.join();
        }
        // Compared after the joins with what the main thread gets now. A thread that had received
        // a second manager would hold a different pointer.
        for (CCScriptEngineManager *manager : seen) {
            ASSERT_EQ(CCScriptEngineManager::sharedManager(), manager) << "round " << round;
        }
    }
}

TEST_F(ObjectTest, PlainObjectCannotBeCopiedAndComparesByIdentity)
{
    CCObject *a = new CCObject();
    CCObject *b = new CCObject();
    EXPECT_EQ(nullptr, a->copy());
    EXPECT_TRUE(a->isEqual(a));
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(nullptr));
    a->release();
    b->release();
}

TEST_F(ObjectTest, CopyConstructedObjectIsANewIdentity)
{
    Probe *a = new Probe("a");
    a->retain();
    a->scriptObjectId = 7;
    Probe *b = new Probe(*a);
    EXPECT_NE(a->objectId, b->objectId);
    // The original holds two references at this point, yet the copy starts with one: count and
    // script id belong to the object and are not copied.
    EXPECT_EQ(1u, b->retainCount());
    EXPECT_EQ(0, b->scriptObjectId);
    b->release();
    // Back to 0 so that the object dies as one no script has seen.
    a->scriptObjectId = 0;
    a->release();
    a->release();
}

TEST_F(ObjectTest, AutoreleasedObjectLivesUntilTheDrain)
{
    Probe *a = new Probe("a");
    EXPECT_EQ(nullptr, CCPoolManager::sharedPoolManager()->getCurrentPool());
    EXPECT_EQ(a, a->autorelease());
    // The first autorelease creates the first pool.
    EXPECT_NE(nullptr, CCPoolManager::sharedPoolManager()->getCurrentPool());
    // Autorelease takes no reference of its own. It hands the existing one to the pool, so the
    // count stays 1 and the drain's single release destroys the object.
    EXPECT_EQ(1u, a->retainCount());
    EXPECT_EQ(1u, a->pending());
    EXPECT_FALSE(destroyed("a"));

    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_TRUE(destroyed("a"));
}

TEST_F(ObjectTest, RetainedObjectSurvivesTheDrainWithNothingPending)
{
    Probe *a = new Probe("a");
    a->autorelease();
    a->retain();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_FALSE(destroyed("a"));
    // The count went from 1 to 2 with the retain, and the drain gave one back.
    EXPECT_EQ(1u, a->retainCount());
    EXPECT_EQ(0u, a->pending());
    a->release();
    EXPECT_TRUE(destroyed("a"));
}

TEST_F(ObjectTest, ObjectAutoreleasedTwiceIsReleasedTwiceByOneDrain)
{
    Probe *a = new Probe("a");
    // The extra reference pays for the second pool entry: two references, two entries, and one
    // drain returns both.
    a->retain();
    a->autorelease();
    a->autorelease();
    EXPECT_EQ(2u, a->pending());
    EXPECT_EQ(2u, a->retainCount());
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_TRUE(destroyed("a"));
}

TEST_F(ObjectTest, DrainReleasesTheLastAutoreleasedFirst)
{
    CCPoolManager::sharedPoolManager()->push();
    for (const char *name : {"a", "b", "c"}) {
        (new Probe(name))->autorelease();
    }
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), g_destroyed);
}

TEST_F(ObjectTest, NestedPoolsDrainInnermostFirstAndTheBottomPoolStays)
{
    CCPoolManager *manager = CCPoolManager::sharedPoolManager();
    manager->push();
    CCAutoreleasePool *bottom = manager->getCurrentPool();
    (new Probe("bottom"))->autorelease();
    manager->push();
    CCAutoreleasePool *middle = manager->getCurrentPool();
    (new Probe("middle"))->autorelease();
    manager->push();
    (new Probe("top"))->autorelease();

    manager->pop();
    EXPECT_EQ((std::vector<std::string>{"top"}), g_destroyed);
    EXPECT_EQ(middle, manager->getCurrentPool());

    manager->pop();
    EXPECT_EQ((std::vector<std::string>{"top", "middle"}), g_destroyed);
    EXPECT_EQ(bottom, manager->getCurrentPool());

    // Popping the last pool empties it but keeps it, so the current pool is the same object as
    // before.
    manager->pop();
    EXPECT_EQ((std::vector<std::string>{"top", "middle", "bottom"}), g_destroyed);
    EXPECT_EQ(bottom, manager->getCurrentPool());

    // The bottom pool keeps taking objects after it drained.
    (new Probe("later"))->autorelease();
    manager->pop();
    EXPECT_TRUE(destroyed("later"));
    EXPECT_EQ(bottom, manager->getCurrentPool());
}

TEST_F(ObjectTest, PopWithoutAnyPoolDoesNothing)
{
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(nullptr, CCPoolManager::sharedPoolManager()->getCurrentPool());
}

TEST_F(ObjectTest, ObjectReleasedTooOftenLeavesThePoolWithoutASecondRelease)
{
    Probe *a = new Probe("a");
    Probe *b = new Probe("b");
    // Two references and two pool entries. The two direct releases below use up both references,
    // so the entries that remain no longer have one behind them.
    a->retain();
    a->autorelease();
    a->autorelease();
    b->autorelease();
    // Dies with two entries pending; its destructor must take them out of the pool.
    a->release();
    a->release();
    EXPECT_TRUE(destroyed("a"));
    EXPECT_FALSE(destroyed("b"));
    // Draining must neither touch the dead object (the sanitizer would see it) nor lose b.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), g_destroyed);
}

TEST_F(ObjectTest, PurgingThePoolManagerReleasesPendingObjects)
{
    CCPoolManager::sharedPoolManager()->push();
    (new Probe("a"))->autorelease();
    CCPoolManager::sharedPoolManager()->push();
    (new Probe("b"))->autorelease();
    // Unlike a series of pops, which would start at the innermost pool and give b before a.
    CCPoolManager::purgePoolManager();
    // Pools clear bottom first.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), g_destroyed);
    EXPECT_EQ(nullptr, CCPoolManager::sharedPoolManager()->getCurrentPool());
}

TEST_F(ObjectTest, EachThreadHasItsOwnPoolsPurgedWhenItEnds)
{
    CCPoolManager::sharedPoolManager()->push();
    CCAutoreleasePool *mainPool = CCPoolManager::sharedPoolManager()->getCurrentPool();

    // Both objects are built on the main thread but autoreleased on the worker. The pool that
    // takes them is that of the thread calling autorelease, not of the one that constructed them.
    Probe *drained = new Probe("worker-drained");
    Probe *leftover = new Probe("worker-leftover");
    // The worker only stores its findings in these flags. They are checked after the join, when it
    // can no longer write.
    bool separate = false;
    bool aliveBeforeDrain = false;
    std::thread worker([&] {
        drained->autorelease();
        separate = CCPoolManager::sharedPoolManager()->getCurrentPool() != mainPool;
        aliveBeforeDrain = !destroyed("worker-drained");
        CCPoolManager::sharedPoolManager()->pop();
        leftover->autorelease();
    });
    worker.join();

    EXPECT_TRUE(separate);
    EXPECT_TRUE(aliveBeforeDrain);
    EXPECT_TRUE(destroyed("worker-drained"));
    // Never drained by the worker: its pool went away with the thread.
    EXPECT_TRUE(destroyed("worker-leftover"));
    EXPECT_EQ(mainPool, CCPoolManager::sharedPoolManager()->getCurrentPool());
}

// Records what the engine is asked to forget.
class FakeEngine : public CCScriptEngineProtocol
{
public:
    // The engine does not own the list or the flag, so both must outlive it. The flag is optional
    // and is set when the engine is deleted.
    FakeEngine(ccScriptType type, std::vector<CCObject *> *forgotten, bool *deleted = nullptr)
        : type(type), forgotten(forgotten), deleted(deleted) {}
    ~FakeEngine() override
    {
        if (deleted) {
            *deleted = true;
        }
    }
    ccScriptType getScriptType() override { return type; }
    // Keeps only the address. The object is being destroyed, so the pointer may be compared later
    // but not dereferenced.
    void removeScriptObjectByCCObject(CCObject *object) override { forgotten->push_back(object); }

    ccScriptType type;
    std::vector<CCObject *> *forgotten;
    bool *deleted;
};

TEST_F(ObjectTest, DestructionTellsTheScriptEngineOnlyAboutObjectsItMustForget)
{
    struct Case {
        bool engine;
        ccScriptType type;
        int scriptObjectId;
        bool told;
    };
    // With an engine installed, only the Lua object with id 0 goes unreported. JavaScript is told
    // even for id 0, and an engine of type none is told for id 5.
    const Case cases[] = {
        {true, kScriptTypeLua, 0, false},
        {true, kScriptTypeLua, 42, true},
        {true, kScriptTypeJavascript, 0, true},
        {true, kScriptTypeNone, 5, true},
        // Scripts saw the object but the engine is gone: nothing to tell, and no crash.
        {false, kScriptTypeNone, 42, false},
    };
    for (const Case &c : cases) {
        std::vector<CCObject *> forgotten;
        CCScriptEngineManager::sharedManager()->setScriptEngine(
            c.engine ? new FakeEngine(c.type, &forgotten) : nullptr);
        CCObject *object = new CCObject();
        object->scriptObjectId = c.scriptObjectId;
        object->release();
        if (c.told) {
            EXPECT_EQ(std::vector<CCObject *>{object}, forgotten) << "type " << c.type << " id " << c.scriptObjectId;
        } else {
            EXPECT_TRUE(forgotten.empty()) << "type " << c.type << " id " << c.scriptObjectId;
        }
        // Deletes this round's engine before the list it points to goes out of scope.
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }
}

TEST_F(ObjectTest, ScriptEngineManagerOwnsItsEngine)
{
    std::vector<CCObject *> forgotten;
    bool firstDeleted = false, secondDeleted = false;
    FakeEngine *first = new FakeEngine(kScriptTypeLua, &forgotten, &firstDeleted);
    FakeEngine *second = new FakeEngine(kScriptTypeLua, &forgotten, &secondDeleted);
    CCScriptEngineManager *manager = CCScriptEngineManager::sharedManager();
    EXPECT_EQ(nullptr, manager->getScriptEngine());

    manager->setScriptEngine(first);
    // Installing the same engine again keeps it.
    manager->setScriptEngine(first);
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(first, manager->getScriptEngine());

    // Installing a different engine deletes the one it replaces, so the first pointer must not be
    // used after this.
    manager->setScriptEngine(second);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(second, manager->getScriptEngine());

    CCScriptEngineManager::purgeSharedManager();
    EXPECT_TRUE(secondDeleted);
    // The manager is fetched again because the purge ended the earlier one. The new one starts
    // without an engine.
    EXPECT_EQ(nullptr, CCScriptEngineManager::sharedManager()->getScriptEngine());
}

TEST_F(ObjectTest, ObjectsAndContainersVisitTheirOwnOverload)
{
    struct Recorder : CCDataVisitor {
        using CCDataVisitor::visit;
        void visitObject(const CCObject *) override { seen += "object "; }
        void visit(const CCArray *) override { seen += "array "; }
        void visit(const CCSet *) override { seen += "set "; }
        std::string seen;
    } recorder;
    CCObject *object = new CCObject();
    CCArray *array = new CCArray();
    CCSet *set = new CCSet();
    object->acceptVisitor(recorder);
    array->acceptVisitor(recorder);
    set->acceptVisitor(recorder);
    // If an array or set did not pass itself to its own overload, its entry would read "object"
    // here.
    EXPECT_EQ("object array set ", recorder.seen);
    object->release();
    array->release();
    set->release();
}

TEST(LogTest, LinesCarryThePrefixAndLongMessagesAreCut)
{
    testing::internal::CaptureStdout();
    CCLog("%d-%s", 7, "a");
    EXPECT_EQ("Tern2d: 7-a\n", testing::internal::GetCapturedStdout());

    std::string longText(20000, 'x');
    testing::internal::CaptureStdout();
    CCLog("%s", longText.c_str());
    // The cut applies to the message alone: 16383 of the 20000 characters remain, while the prefix
    // and the closing newline are still printed in full.
    EXPECT_EQ("Tern2d: " + std::string(16383, 'x') + "\n", testing::internal::GetCapturedStdout());
}

} // namespace
