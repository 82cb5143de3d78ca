// Every call from the engine into Lua leaves the stack at the height it found, so an event fired from
// inside a binding keeps that binding's arguments.
#include "LuaTestFixture.h"

#include <functional>

#include "CCScheduler.h"
#include "actions/CCActionInstant.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCInteger.h"
#include "support/CCNotificationCenter.h"
#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

using StackDisciplineTest = LuaTest;

// A binding that posts a notification before it reads its own arguments, and returns them.
int postThenRead(lua_State *L)
{
    // The observer runs to its end inside this call, on the same Lua state. If dispatch cleared
    // the stack or left results on it, this binding's slots would be lost or shifted before the
    // reads below.
    CCNotificationCenter::sharedNotificationCenter()->postNotification("inside");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    return 3;
}

TEST_F(StackDisciplineTest, AnEventFiredInsideABindingKeepsItsArguments)
{
    lua_register(L, "postThenRead", postThenRead);
    // The handler returns two values on purpose, as the dispatcher must drop them. Its record
    // comes first because postThenRead finishes before the outer record is called.
    ASSERT_EQ(run("target = CCNode:create()\n"
                  "CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(target,\n"
                  "    function(name) record('handler', name); return 'ignored', 'values' end, 'inside')\n"
                  "record(postThenRead(1, 'two', 3))\n"
                  "CCNotificationCenter:sharedNotificationCenter():unregisterScriptObserver(target, 'inside')"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"handler inside", "1 two 3"}));
}

TEST_F(StackDisciplineTest, EveryEngineCallRestoresTheHeightItFound)
{
    // The functions cover the ways a call can leave values behind: ok returns three results, fails
    // raises, and the message handler itself returns two values. The node's handler is fails, so
    // its event takes the error path.
    ASSERT_EQ(run("function ok(...) return 1, 2, 3 end\n"
                  "function fails() error('x') end\n"
                  "function __G__TRACKBACK__(m) return m, 'more' end\n"
                  "node = CCNode:create()\n"
                  "node:registerScriptHandler(fails)"),
              "");
    const int ok = refGlobalFunction("ok");
    const int fails = refGlobalFunction("fails");
    lua_getglobal(L, "node");
    CCNode *node = static_cast<CCNode *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    CCTouchScriptHandlerEntry *touchEntry = CCTouchScriptHandlerEntry::create(fails, false, 0, false);
    CCScriptHandlerEntry *entry = CCScriptHandlerEntry::create(ok);
    CCArray *args = CCArray::create();
    args->addObject(CCInteger::create(1));
    args->addObject(node);
    // The action gets a handler obtained through reallocateScriptHandler instead of ok itself,
    // which other entries in the table go on using.
    CCCallFunc *action = CCCallFunc::create(engine->reallocateScriptHandler(ok));
    CCTouch touch;

    // The lambdas capture by reference and run only in the loop below, while touch, args and the
    // entries are still in scope. The name in each pair identifies the failing call.
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"executeString", [&] { engine->executeString("return 1, 2"); }},
        {"executeString (bad)", [&] { engine->executeString("return return"); }},
        {"executeScriptFile", [&] { engine->executeScriptFile("none.lua"); }},
        {"executeGlobalFunction", [&] { engine->executeGlobalFunction("ok"); }},
        {"executeNodeEvent", [&] { engine->executeNodeEvent(node, kCCNodeOnEnter); }},
        {"executeSchedule", [&] { engine->executeSchedule(ok, 0.1f, nullptr); }},
        {"executeEvent", [&] { engine->executeEvent(fails, "e", node, "CCNode"); }},
        {"executeEventWithArgs", [&] { engine->executeEventWithArgs(ok, args); }},
        {"executeCallFuncActionEvent", [&] { engine->executeCallFuncActionEvent(action, node); }},
        {"executeTouchEvent", [&] { engine->executeTouchEvent(touchEntry, kCCScriptTouchBegan, &touch); }},
        {"executeKeypadEvent", [&] { engine->executeKeypadEvent(entry, kTypeMenuClicked); }},
        {"executeAccelerometerEvent", [&] { engine->executeAccelerometerEvent(entry, 1, 2, 3, 4); }},
        {"reallocateScriptHandler", [&] { engine->removeScriptHandler(engine->reallocateScriptHandler(ok)); }},
        {"parseConfig", [&] { engine->parseConfig(kConfigTypeTriggers, "{}"); }},
        {"executeFunctionByHandler", [&] {
             // These two arguments lie above the two marker values. The call has to consume them
             // and drop ok's three results, bringing the height from 4 back to 2.
             stack->pushInt(1);
             stack->pushInt(2);
             stack->executeFunctionByHandler(ok, 2);
         }},
    };
    for (const auto &call : calls) {
        // Height alone is not enough: a call that popped 42 and left a result of 1 would still
        // show 2, so the markers' values are checked as well.
        lua_pushstring(L, "below");
        lua_pushinteger(L, 42);
        call.second();
        ASSERT_EQ(lua_gettop(L), 2) << call.first;
        EXPECT_STREQ(lua_tostring(L, 1), "below") << call.first;
        EXPECT_EQ(lua_tointeger(L, 2), 42) << call.first;
        // The check for a height of 2 counts from an empty stack, so the markers must go before
        // the next entry.
        lua_settop(L, 0);
    }
}

} // namespace
