// Instant actions: visibility, placing, removal from the parent (also from inside a running sequence), and
// the call-back actions with their native callbacks and script handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "CCDirector.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "support/RecordingScriptEngine.h"

using namespace tern2d;
using testsupport::ScopedRecordingEngine;

namespace {

// The tests put actions on one retained node, step the shared action manager by hand in 1/60 s
// frames, and then compare the state of the node with what the action should have left. The
// call-back tests compare a log of strings instead, which a native receiver and a recording script
// engine can both write to, so that the order of calls shows. Objects made with create() belong to
// the autorelease pool, while those made with new or copy() are released by hand. Tests that count
// destructions or removed handlers pop the pool themselves, before their local engine and log go
// out of scope.
class InstantActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = CCDirector::sharedDirector()->getActionManager();
        node = CCNode::create();
        // create() leaves the node to the autorelease pool, so this reference keeps it alive when
        // a test pops the pool in its middle.
        node->retain();
    }
    void TearDown() override
    {
        // The manager outlives the test. An action left running, such as a 5 s rotation, has to go
        // before the node is given up.
        manager->removeAllActionsFromTarget(node);
        node->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Runs the action through the action manager for a number of 1/60 s frames.
    void run(CCAction *action, CCNode *target, int frames = 1)
    {
        // The last argument adds the action unpaused. One frame is enough for an instant action;
        // sequences need a larger frame count.
        manager->addAction(action, target, false);
        for (int i = 0; i < frames; ++i)
            manager->update(1.0f / 60);
    }

    CCActionManager *manager = nullptr;
    CCNode *node = nullptr;
};

// A selector target that records its calls, sharing a log with the script engine.
class Receiver : public CCObject
{
public:
    // The log is borrowed and must outlive the receiver.
    explicit Receiver(std::vector<std::string> *log) : log(log) {}
    void done() { log->push_back("native"); }
    void doneWithNode(CCNode *n)
    {
        log->push_back("native node");
        lastNode = n;
    }

    std::vector<std::string> *log;
    // Not retained: it serves for comparing pointers only.
    CCNode *lastNode = nullptr;
};

// A call-back holding both a native callback and a script handler.
class BothCallFunc : public CCCallFunc
{
public:
    // The create() functions used elsewhere take either a target with a selector or a handler, so
    // this one fills in both members itself.
    static BothCallFunc *create(CCObject *target, SEL_CallFunc selector, int handler)
    {
        BothCallFunc *ret = new BothCallFunc();
        ret->initWithTarget(target);
        ret->m_pCallFunc = selector;
        ret->m_nScriptHandler = handler;
        // The reference from new passes to the pool, so callers must not release the result.
        ret->autorelease();
        return ret;
    }
};

// A node that reports its destruction.
class WatchedNode : public CCNode
{
public:
    // init() is called here because the node is made with new and not through CCNode::create().
    explicit WatchedNode(bool *destroyed) : destroyed(destroyed) { init(); }
    // The flag lives outside the node, so a test can still read it when the node is gone.
    ~WatchedNode() override { *destroyed = true; }
    bool *destroyed;
};

// ---- visibility and place

TEST_F(InstantActionsTest, VisibilityActions)
{
    struct Case
    {
        const char *name;
        CCFiniteTimeAction *action;
        bool before;
        bool after;
    };
    // The actions are autoreleased and the pool is not popped before TearDown, so the raw pointers
    // stay valid for the whole loop.
    const std::vector<Case> cases = {
        {"show", CCShow::create(), false, true},
        {"hide", CCHide::create(), true, false},
        {"toggle a visible node", CCToggleVisibility::create(), true, false},
        {"toggle a hidden node", CCToggleVisibility::create(), false, true},
        {"show reversed hides", CCShow::create()->reverse(), true, false},
        {"hide reversed shows", CCHide::create()->reverse(), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the opposite of its expected result, so an action that did nothing
        // would fail.
        node->setVisible(c.before);
        run(c.action, node);
        EXPECT_EQ(c.after, node->isVisible());
        // An instant action is finished and dropped by the manager within the same single frame.
        EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(node));
    }
}

TEST_F(InstantActionsTest, ToggleTwiceInASequenceRestoresVisibility)
{
    for (bool visible : {true, false}) {
        node->setVisible(visible);
        CCToggleVisibility *toggle = CCToggleVisibility::create();
        // The sequence lasts 0.05 s, about three frames. Ten frames (0.167 s) carry it past the
        // second toggle: visible, hidden, visible again, or the other way round.
        run(CCSequence::create(toggle, CCDelayTime::create(0.05f), toggle->reverse(), nullptr), node, 10);
        EXPECT_EQ(visible, node->isVisible());
    }
}

TEST_F(InstantActionsTest, PlaceSetsThePositionAndCopiesIt)
{
    CCPlace *place = CCPlace::create(CCPoint(12.0f, -3.0f));
    place->setTag(5);
    run(place, node);
    EXPECT_FLOAT_EQ(12.0f, node->getPosition().x);
    EXPECT_FLOAT_EQ(-3.0f, node->getPosition().y);

    // Back to the origin, so that the 12 checked below can only come from the reversed action.
    node->setPosition(CCPointZero);
    CCFiniteTimeAction *back = place->reverse();
    // The reverse is a new action which keeps the position and the tag, not an undo that returns
    // the node to its old place.
    EXPECT_NE(place, back);
    EXPECT_EQ(5, back->getTag());
    run(back, node);
    EXPECT_FLOAT_EQ(12.0f, node->getPosition().x);
}

TEST_F(InstantActionsTest, InstantActionsWithoutATargetDoNothing)
{
    const std::vector<CCFiniteTimeAction *> actions = {
        CCShow::create(), CCHide::create(), CCToggleVisibility::create(), CCRemoveSelf::create(true),
        CCPlace::create(CCPoint(1.0f, 1.0f))};
    for (CCFiniteTimeAction *action : actions) {
        // No startWithTarget() came before, so the target is still null and update() has to cope
        // with that.
        action->update(1.0f);
        EXPECT_TRUE(action->isDone());
        EXPECT_FLOAT_EQ(0.0f, action->getDuration());
    }
}

// ---- remove self

TEST_F(InstantActionsTest, RemoveSelfInsideARunningSequence)
{
    bool destroyed = false;
    CCNode *parent = CCNode::create();
    WatchedNode *child = new WatchedNode(&destroyed);
    parent->addChild(child);
    child->release(); // the parent holds the only reference

    int afterwards = 0;
    struct Counter : CCObject
    {
        int *count;
        void hit() { ++*count; }
    };
    Counter *counter = new Counter();
    counter->count = &afterwards;
    // The removal sits in the middle on purpose: the delay and the call-back behind it would run
    // if the sequence went on after its node was cleaned up.
    CCSequence *seq = CCSequence::create(CCMoveBy::create(0.05f, CCPoint(10.0f, 0.0f)), CCRemoveSelf::create(true),
                                         CCDelayTime::create(0.05f),
                                         CCCallFunc::create(counter, callfunc_selector(Counter::hit)), nullptr);
    // The call-back action holds its own reference to the counter, which therefore lives as long
    // as the action.
    counter->release();
    manager->addAction(seq, child, false);
    // A second, long action on the same node. If the cleanup missed it, it would still be running
    // long after the loop ends.
    manager->addAction(CCRotateBy::create(5.0f, 90.0f), child, false);

    // The loop ends as soon as the node dies, and child is dangling from then on. The move needs
    // about three frames, so ten are a generous cap.
    for (int i = 0; i < 10 && !destroyed; ++i)
        manager->update(1.0f / 60);
    // The cleanup removed every action of the node, the running sequence included, and the node died
    // once the manager let go of it at the end of the pass.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(0u, parent->getChildrenCount());
    // The sequence was removed before its next action could run.
    EXPECT_EQ(0, afterwards);
    // One more pass after the node is gone: the manager must not hold an entry for it any longer.
    manager->update(1.0f / 60);
}

TEST_F(InstantActionsTest, RemoveSelfWithoutCleanupKeepsTheActions)
{
    CCNode *parent = CCNode::create();
    parent->addChild(node);
    CCRemoveSelf *remove = CCRemoveSelf::create(false);
    // This rotation is the one action expected to be left over; with cleanup the count below would
    // be 0.
    manager->addAction(CCRotateBy::create(5.0f, 90.0f), node, false);
    run(remove, node);
    EXPECT_EQ(nullptr, node->getParent());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(node));

    // The copy has to carry the false flag as well. The node goes back to the parent first,
    // because the first run took it out.
    CCObject *copy = remove->copy();
    parent->addChild(node);
    run(static_cast<CCRemoveSelf *>(copy), node);
    copy->release();
    EXPECT_EQ(nullptr, node->getParent());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(node));

    ASSERT_NE(nullptr, dynamic_cast<CCRemoveSelf *>(remove->reverse()));
}

// ---- call-backs

TEST_F(InstantActionsTest, CallFuncRunsTheNativeCallbackBeforeTheScript)
{
    ScopedRecordingEngine engine;
    std::vector<std::string> log;
    // The handler writes to the same log as the receiver, which is what makes the order of the two
    // calls visible.
    engine->onCall("executeCallFuncActionEvent", [&log](const testsupport::ScriptCall &) {
        log.push_back("script");
        return 0;
    });
    Receiver *receiver = new Receiver(&log);
    BothCallFunc *both = BothCallFunc::create(receiver, callfunc_selector(Receiver::done), 9);
    engine->label(static_cast<CCCallFunc *>(both), "action");
    run(both, node);
    EXPECT_EQ((std::vector<std::string>{"native", "script"}), log);
    // A plain CCCallFunc passes null for the node, although it ran on one.
    EXPECT_EQ((std::vector<std::string>{"executeCallFuncActionEvent(action, null)"}),
              engine->log("executeCallFuncActionEvent"));
    receiver->release();
    // Destroys the action while the recording engine is still installed, so that the release of
    // handler 9 does not happen after the engine's scope.
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(InstantActionsTest, CallFuncNPassesTheNodeToCallbackAndScript)
{
    ScopedRecordingEngine engine;
    std::vector<std::string> log;
    Receiver *receiver = new Receiver(&log);
    CCCallFuncN *native = CCCallFuncN::create(receiver, callfuncN_selector(Receiver::doneWithNode));
    run(native, node);
    EXPECT_EQ(node, receiver->lastNode);
    // Checked before the scripted run, so the single entry expected below must come from that run.
    EXPECT_EQ(0u, engine->count("executeCallFuncActionEvent"));

    CCCallFuncN *scripted = CCCallFuncN::create(4);
    EXPECT_EQ(4, scripted->getScriptHandler());
    engine->label(static_cast<CCCallFunc *>(scripted), "action");
    engine->label(static_cast<CCObject *>(node), "node");
    run(scripted, node);
    EXPECT_EQ((std::vector<std::string>{"executeCallFuncActionEvent(action, node)"}),
              engine->log("executeCallFuncActionEvent"));
    receiver->release();
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(InstantActionsTest, CallFuncKeepsItsSelectorTargetAlive)
{
    std::vector<std::string> log;
    Receiver *receiver = new Receiver(&log);
    CCCallFunc *call = CCCallFunc::create(receiver, callfunc_selector(Receiver::done));
    call->retain();
    // One reference from new and one from the action; the copy adds a third.
    EXPECT_EQ(2u, receiver->retainCount());
    CCCallFunc *copy = static_cast<CCCallFunc *>(call->copy());
    EXPECT_EQ(3u, receiver->retainCount());
    // Gives up the test's own reference (3 to 2). The call through the copy now relies on the
    // references of the actions.
    receiver->release();
    copy->execute();
    EXPECT_EQ((std::vector<std::string>{"native"}), log);
    copy->release();
    call->release();
    // The pool holds the last reference to call, so the receiver dies here, while its log still
    // exists.
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(InstantActionsTest, CopiesOfCallFuncGetAHandlerOfTheirOwn)
{
    ScopedRecordingEngine engine;
    CCCallFunc *original = CCCallFunc::create(5);
    original->retain();
    CCCallFunc *copy = static_cast<CCCallFunc *>(original->copy());
    EXPECT_EQ((std::vector<std::string>{"reallocateScriptHandler(5)"}), engine->log("reallocateScriptHandler"));
    // The recording engine hands out new ids from 1001 upwards, one for each reallocation, so the
    // ids below depend on the order of the copies.
    EXPECT_EQ(1001, copy->getScriptHandler());
    EXPECT_EQ(5, original->getScriptHandler());

    // The reverse of a call-back is such a copy too.
    CCFiniteTimeAction *back = original->reverse();
    EXPECT_EQ(1002, static_cast<CCCallFunc *>(back)->getScriptHandler());

    CCCallFuncN *n = CCCallFuncN::create(6);
    CCObject *nCopy = n->copy();
    // The copy must keep the derived class, or its call would lose the node argument.
    ASSERT_NE(nullptr, dynamic_cast<CCCallFuncN *>(nCopy));
    EXPECT_EQ(1003, static_cast<CCCallFuncN *>(nCopy)->getScriptHandler());
    // This removes handler 1003; the clear() that follows drops that entry from the log.
    nCopy->release();

    // Destroying either releases only its own id.
    engine->clear();
    copy->release();
    EXPECT_EQ((std::vector<std::string>{"removeScriptHandler(1001)"}), engine->log("removeScriptHandler"));
    engine->clear();
    // Only undoes the retain() above. The original itself, its reverse and n are destroyed by the
    // pop.
    original->release();
    CCPoolManager::sharedPoolManager()->pop();
    std::vector<std::string> removed = engine->log("removeScriptHandler");
    // The order in which the pool destroys its objects is not under test. The sort is by text, so
    // 1002 comes before 5.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ((std::vector<std::string>{"removeScriptHandler(1002)", "removeScriptHandler(5)",
                                        "removeScriptHandler(6)"}),
              removed);
}

TEST_F(InstantActionsTest, ACallFuncWithHandlerMinusOneIsCopiedWithoutOne)
{
    ScopedRecordingEngine engine;
    CCCallFunc *original = CCCallFunc::create(-1);
    CCCallFunc *copy = static_cast<CCCallFunc *>(original->copy());
    // Handler 0 stands for no handler: the copy neither asks for a new id nor calls the script nor
    // removes anything at its end.
    EXPECT_EQ(0, copy->getScriptHandler());
    EXPECT_EQ(0u, engine->count("reallocateScriptHandler"));
    copy->execute();
    EXPECT_EQ(0u, engine->count("executeCallFuncActionEvent"));
    copy->release();
    EXPECT_EQ(0u, engine->count("removeScriptHandler"));
    // The original is destroyed before the log is cleared, so nothing it sends at its end can
    // reach the final check for an empty log.
    CCPoolManager::sharedPoolManager()->pop();

    // A call-back made from native code has no handler: nothing reaches the engine at all.
    engine->clear();
    std::vector<std::string> log;
    Receiver *receiver = new Receiver(&log);
    CCCallFunc *native = CCCallFunc::create(receiver, callfunc_selector(Receiver::done));
    receiver->release();
    EXPECT_EQ(0, native->getScriptHandler());
    CCObject *nativeCopy = native->copy();
    static_cast<CCCallFunc *>(nativeCopy)->execute();
    nativeCopy->release();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ((std::vector<std::string>{"native"}), log);
    EXPECT_TRUE(engine->calls().empty());
}

TEST_F(InstantActionsTest, CallFuncWithNeitherCallbackNorHandlerDoesNothing)
{
    ScopedRecordingEngine engine;
    CCCallFunc *empty = CCCallFunc::create(nullptr, nullptr);
    run(empty, node);
    CCCallFuncN *emptyN = CCCallFuncN::create(nullptr, nullptr);
    run(emptyN, node);
    // A callback without a selector target has nothing to call it on.
    std::vector<std::string> log;
    // The selector is set but the target is null, so the action must check the target before it
    // makes the call.
    run(CCCallFunc::create(nullptr, callfunc_selector(Receiver::done)), node);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(engine->calls().empty());
}

TEST_F(InstantActionsTest, CallFuncNHasOneClassIdForEveryInstance)
{
    CCCallFuncN *a = CCCallFuncN::create(0);
    CCCallFuncN *b = CCCallFuncN::create(0);
    EXPECT_EQ(a->getClassTypeInfo(), b->getClassTypeInfo());
    // The id is derived from the name of CCCallFunc, not of CCCallFuncN, so code that looks for
    // the derived class's own name hash will not match it.
    EXPECT_EQ(ccTypeNameHash(typeid(CCCallFunc).name()), a->getClassTypeInfo());
}

} // namespace
