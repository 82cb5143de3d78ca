// Engine events reaching script handlers registered from Lua: node life cycle, touches through the touch
// dispatcher, keypad and accelerometer, notifications, schedules, call-func actions and generic events.
#include "LuaTestFixture.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionInstant.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"
#include "menu_nodes/CCMenuItem.h"
#include "support/CCNotificationCenter.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDelegateProtocol.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

// Forwards touches to the engine with its script touch entry, as a layer with a script touch handler does.
class ScriptTouchTarget : public CCObject, public CCTouchDelegate
{
public:
    ScriptTouchTarget(CCLuaEngine *engine, CCTouchScriptHandlerEntry *entry) : engine(engine), entry(entry)
    {
        // The target holds its entry for as long as it lives and gives it back in the destructor.
        // The engine pointer is only borrowed.
        entry->retain();
    }
    ~ScriptTouchTarget() override { entry->release(); }

    bool ccTouchBegan(CCTouch *touch, CCEvent *) override
    {
        // A result other than 0 claims the touch. The moved and ended calls drop theirs, since the
        // claim is decided when the touch begins.
        return engine->executeTouchEvent(entry, kCCScriptTouchBegan, touch) != 0;
    }
    void ccTouchMoved(CCTouch *touch, CCEvent *) override { engine->executeTouchEvent(entry, kCCScriptTouchMoved, touch); }
    void ccTouchEnded(CCTouch *touch, CCEvent *) override { engine->executeTouchEvent(entry, kCCScriptTouchEnded, touch); }
    void ccTouchesBegan(CCSet *touches, CCEvent *) override
    {
        engine->executeTouchesEvent(entry, kCCScriptTouchBegan, touches);
    }

    CCLuaEngine *engine;
    CCTouchScriptHandlerEntry *entry;
};

class EngineEventTest : public LuaTest
{
protected:
    // The cast takes the global to be a CCNode, so the name has to be one that a script has set to
    // a node. The returned pointer is borrowed and adds no reference.
    CCNode *nodeGlobal(const char *name)
    {
        lua_getglobal(L, name);
        CCNode *node = static_cast<CCNode *>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return node;
    }
};

TEST_F(EngineEventTest, NodeEventsReachTheNodesHandler)
{
    CCNode *parent = CCNode::create();
    stack->pushCCObject(parent, "CCNode");
    lua_setglobal(L, "parent");
    ASSERT_EQ(run("local node = CCNode:create()\n"
                  "node:registerScriptHandler(function(event) record(event, node:isRunning()) end)\n"
                  "parent:addChild(node)"),
              "");
    // Entering the parent passes on to the child, which was added before the parent ran and so
    // gets its first events here.
    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    // The handler still sees the child running in exitTransitionStart and no longer in exit, so
    // the flag is cleared between the two.
    ASSERT_EQ(run("parent:removeAllChildrenWithCleanup(true)"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"enter true", "enterTransitionFinish true",
                                                   // removal from a running parent
                                                   "exitTransitionStart true", "exit false", "cleanup false"}));
    // Balances the onEnter above.
    parent->onExit();
}

class TouchEventTest : public EngineEventTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, after the dispatcher and the touch
        // objects have been released.
        EngineEventTest::SetUp();
        dispatcher = new CCTouchDispatcher();
        dispatcher->init();
        touch = new CCTouch();
        touch->setTouchInfo(0, 10, 20);
        touches = new CCSet();
        touches->addObject(touch);
    }
    void TearDown() override
    {
        touches->release();
        touch->release();
        dispatcher->release();
        EngineEventTest::TearDown();
    }

    // Registers the global function `name` through a script touch entry, as a one-by-one swallowing layer.
    void registerHandler(const char *name)
    {
        CCTouchScriptHandlerEntry *entry = CCTouchScriptHandlerEntry::create(refGlobalFunction(name), false, 0, true);
        ScriptTouchTarget *target = new ScriptTouchTarget(engine, entry);
        dispatcher->addTargetedDelegate(target, entry->getPriority(), entry->isSwallowsTouches());
        // The dispatcher holds the target and the target holds the entry, so the reference from
        // new can go as soon as the target is added.
        target->release();
    }
    void tap()
    {
        dispatcher->touchesBegan(touches, nullptr);
        // The id stays 0, so this is the touch that began; the new position lets the records tell
        // the phases apart.
        touch->setTouchInfo(0, 11, 21);
        dispatcher->touchesMoved(touches, nullptr);
        dispatcher->touchesEnded(touches, nullptr);
    }

    CCTouchDispatcher *dispatcher = nullptr;
    CCTouch *touch = nullptr;
    CCSet *touches = nullptr;
};

TEST_F(TouchEventTest, AHandlerReturningTrueClaimsTheTouch)
{
    // The comparison is true for began alone. That one claim is enough for the later phases, which
    // arrive although the handler answers false to them.
    ASSERT_EQ(run("function onTouch(event, x, y) record(event, x, y); return event == 'began' end"), "");
    registerHandler("onTouch");
    tap();
    EXPECT_EQ(records(), (std::vector<std::string>{"began 10 20", "moved 11 21", "ended 11 21"}));
}

TEST_F(TouchEventTest, AHandlerReturningNothingOrFailingDoesNotClaim)
{
    ASSERT_EQ(run("function __G__TRACKBACK__(message) record('trackback') end\n"
                  "function silent(event) record('silent', event) end\n"
                  "function failing(event) record('failing', event); error('bad touch') end"),
              "");
    registerHandler("silent");
    registerHandler("failing"); // asked first: the latest of equal priority
    // Neither handler claims, so both see began and neither sees the move or the end. The error
    // goes to __G__TRACKBACK__ and counts as no claim, which is why the touch still travels on to
    // silent.
    tap();
    EXPECT_EQ(records(), (std::vector<std::string>{"failing began", "trackback", "silent began"}));
}

TEST_F(TouchEventTest, AllAtOnceHandlersGetATableOfXYAndId)
{
    // The list is flat, with x, y and id in turn for each touch, so two touches give 6 entries in
    // a single call.
    ASSERT_EQ(run("function onTouches(event, list) record(event, #list, table.concat(list, ',')) end"), "");
    CCTouch *second = new CCTouch();
    second->setTouchInfo(3, 30, 40);
    touches->addObject(second);
    CCTouchScriptHandlerEntry *entry = CCTouchScriptHandlerEntry::create(refGlobalFunction("onTouches"), true, 0, false);
    ScriptTouchTarget *target = new ScriptTouchTarget(engine, entry);
    dispatcher->addStandardDelegate(target, 0);
    target->release();
    dispatcher->touchesBegan(touches, nullptr);
    second->release();

    ASSERT_EQ(records().size(), 1u);
    // The set's order is by address; either order holds both triples.
    const std::string &line = records()[0];
    EXPECT_TRUE(line == "began 6 10,20,0,30,40,3" || line == "began 6 30,40,3,10,20,0") << line;
}

TEST_F(EngineEventTest, KeypadAndAccelerometerHandlersGetTheirArguments)
{
    ASSERT_EQ(run("function onKey(name) record(name) end\n"
                  "function onAccelerate(x, y, z, t) record(x, y, z, t) end"),
              "");
    CCScriptHandlerEntry *keys = CCScriptHandlerEntry::create(refGlobalFunction("onKey"));
    CCScriptHandlerEntry *accelerometer = CCScriptHandlerEntry::create(refGlobalFunction("onAccelerate"));
    engine->executeKeypadEvent(keys, kTypeBackClicked);
    engine->executeKeypadEvent(keys, kTypeMenuClicked);
    // A code that is neither back nor menu answers 0 and calls no handler, and so does the missing
    // entry further down.
    EXPECT_EQ(engine->executeKeypadEvent(keys, 7), 0);
    // The accelerations pass through float, so 0.1 prints as 0.10000000149012, while -1 and the
    // time 2 are exact either way.
    engine->executeAccelerometerEvent(accelerometer, 0.1, -1.0, 9.81, 2.0);
    EXPECT_EQ(engine->executeKeypadEvent(nullptr, kTypeBackClicked), 0);
    EXPECT_EQ(records(), (std::vector<std::string>{"backClicked", "menuClicked",
                                                   "0.10000000149012 -1 9.8100004196167 2"}));
}

TEST_F(EngineEventTest, NotificationsReachTheScriptObserver)
{
    // Of the posts from Lua and C++, only the two of ping made while the observer is registered
    // are heard. The other name and the post after unregistering leave no record.
    ASSERT_EQ(run("target = CCNode:create()\n"
                  "center = CCNotificationCenter:sharedNotificationCenter()\n"
                  "center:registerScriptObserver(target, function(name) record('observed', name) end, 'ping')\n"
                  "center:postNotification('ping')\n"
                  "center:postNotification('other')"),
              "");
    CCNotificationCenter::sharedNotificationCenter()->postNotification("ping");
    ASSERT_EQ(run("center:unregisterScriptObserver(target, 'ping'); center:postNotification('ping')"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"observed ping", "observed ping"}));
}

TEST_F(EngineEventTest, ScriptTimersAndNodeUpdatesGetTheElapsedTime)
{
    // With a scheduler of its own the test chooses each step itself. The node is moved onto it
    // before its update is scheduled.
    CCScheduler *scheduler = new CCScheduler();
    stack->pushCCObject(scheduler, "CCScheduler");
    lua_setglobal(L, "scheduler");
    ASSERT_EQ(run("entry = scheduler:scheduleScriptFunc(function(dt) record('timer', dt) end, 0, false)\n"
                  "node = CCNode:create(); node:setScheduler(scheduler)\n"
                  "node:scheduleUpdateWithPriorityLua(function(dt) record('update', dt) end, 0)"),
              "");
    CCNode *node = nodeGlobal("node");
    node->onEnter(); // resumes the update
    scheduler->update(0.25f); // the script timer's first step only starts it
    // Within one step the node's update is called before the script timer. Once the timer is
    // unscheduled, the third step reaches the update alone.
    scheduler->update(0.5f);
    ASSERT_EQ(run("scheduler:unscheduleScriptEntry(entry)"), "");
    scheduler->update(0.5f);
    EXPECT_EQ(records(), (std::vector<std::string>{"update 0.25", "update 0.5", "timer 0.5", "update 0.5"}));
    // The node leaves and drops its update while the scheduler is still held here.
    node->onExit();
    node->cleanup();
    scheduler->release();
}

TEST_F(EngineEventTest, CallFuncActionsPassTheirTargetAsANode)
{
    ASSERT_EQ(run("function called(node) record('called', tolua.type(node), node and node:getTag()) end"), "");
    CCCallFunc *plain = CCCallFunc::create(refGlobalFunction("called"));
    // Run without a target, the action passes nil; the handler's "node and" keeps it from calling
    // getTag on that.
    plain->execute();
    CCNode *target = CCNode::create();
    target->setTag(4);
    EXPECT_EQ(engine->executeCallFuncActionEvent(plain, target), 0);
    EXPECT_EQ(records(), (std::vector<std::string>{"called nil nil", "called CCNode 4"}));
}

TEST_F(EngineEventTest, GenericEventsPushNamesSourcesAndBoxedArguments)
{
    // select('#', ...) counts nil arguments as well, so a stray nil pushed by the engine would
    // show up in the record.
    ASSERT_EQ(run("function onEvent(...) local t = {}\n"
                  "  for i = 1, select('#', ...) do local v = select(i, ...)\n"
                  "    t[#t + 1] = type(v) == 'userdata' and tolua.type(v) or tostring(v) end\n"
                  "  record(table.concat(t, ' ')) end"),
              "");
    const int handler = refGlobalFunction("onEvent");
    CCNode *node = CCNode::create();
    engine->executeEvent(handler, "changed");
    engine->executeEvent(handler, "began", node, nullptr);
    engine->executeEvent(handler, "began", node, "CCNode");
    engine->executeEvent(handler, "began", node, "NoSuchClass"); // unregistered: pushed as CCObject
    engine->executeMenuItemHandler(handler, 7, CCMenuItem::create());

    // The boxes are opened on the way to Lua: the script gets 5, a and true as plain values and
    // the double as 0.10000000149012, its float form. The node is no box and arrives as an object.
    CCArray *args = CCArray::create();
    args->addObject(CCInteger::create(5));
    args->addObject(CCString::create("a"));
    args->addObject(CCBool::create(true));
    args->addObject(CCDouble::create(0.1));
    args->addObject(node);
    engine->executeEventWithArgs(handler, args);
    // Without an array the handler is not called: the answer is 0 and no record is added.
    EXPECT_EQ(engine->executeEventWithArgs(handler, nullptr), 0);

    // First pushed as CCObject; the class name given later is more specific and sticks.
    EXPECT_EQ(records(), (std::vector<std::string>{"changed", "began CCObject", "began CCNode", "began CCNode",
                                                   "7 CCMenuItem", "5 a true 0.10000000149012 CCNode"}));
}

} // namespace
