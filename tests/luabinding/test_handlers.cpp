// Script handler ids: issued once, released by whoever holds them, and harmless when unknown or removed.
#include "LuaTestFixture.h"

#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

using HandlerTest = LuaTest;

// All expected ids are offsets from the counter as it stood at the start. With N in before, the
// refused value leaves it at N, three references give N+1, N+2 and N+3, and the copy gives N+4,
// although N+1 was freed on the way.
TEST_F(HandlerTest, IdsComeFromOneCounterAndAreNeverReused)
{
    ASSERT_EQ(run("function f() record('f') end"), "");
    const int before = toluafix_last_function_refid();
    lua_pushinteger(L, 5);
    EXPECT_EQ(toluafix_ref_function(L, -1, 0), 0); // not a function: no id issued
    lua_pop(L, 1);
    EXPECT_EQ(toluafix_last_function_refid(), before);

    const int first = refGlobalFunction("f");
    const int second = refGlobalFunction("f");
    EXPECT_EQ(first, before + 1);
    EXPECT_EQ(second, before + 2);

    engine->removeScriptHandler(first);
    EXPECT_FALSE(stack->pushFunctionByHandler(first));
    EXPECT_TRUE(stack->pushFunctionByHandler(second)); // the function lives on under the other id
    lua_pop(L, 1);
    EXPECT_EQ(refGlobalFunction("f"), before + 3);

    // Reallocating gives the function of a live id a further id. For a removed source the answer
    // is -1, not the 0 that a refused reference gets.
    const int copy = engine->reallocateScriptHandler(second);
    EXPECT_EQ(copy, before + 4);
    // The function returns nothing, so 0 is also what a miss would give; the record below is what
    // proves the run.
    EXPECT_EQ(engine->executeEvent(copy, "via copy"), 0);
    EXPECT_EQ(records(), std::vector<std::string>{"f"});
    EXPECT_EQ(engine->reallocateScriptHandler(first), -1);
}

TEST_F(HandlerTest, UnknownZeroAndRemovedIdsRunNothing)
{
    // Returns 1 so that a result of 0 further down can only mean the function did not run.
    ASSERT_EQ(run("function f(...) record('ran', ...) return 1 end"), "");
    const int removed = refGlobalFunction("f");
    engine->removeScriptHandler(removed);
    engine->removeScriptHandler(0);       // ignored
    engine->removeScriptHandler(1 << 30); // never issued: ignored
    for (int handler : {0, removed, 1 << 30, -1}) {
        // A marker below the calls: each must leave the stack as deep as it was, with this value
        // still on top.
        lua_pushstring(L, "caller's value");
        EXPECT_EQ(engine->executeEvent(handler, "event"), 0) << handler;
        EXPECT_EQ(engine->executeSchedule(handler, 0.5f, nullptr), 0) << handler;
        EXPECT_EQ(engine->executeEventWithArgs(handler, CCArray::create()), 0) << handler;
        // The argument has to be consumed even though no function takes it, or the depth check
        // would find 2.
        stack->pushInt(1);
        EXPECT_EQ(stack->executeFunctionByHandler(handler, 1), 0) << handler;
        ASSERT_EQ(lua_gettop(L), 1) << handler;
        EXPECT_STREQ(lua_tostring(L, 1), "caller's value");
        lua_pop(L, 1);
    }
    EXPECT_TRUE(records().empty());
}

TEST_F(HandlerTest, ANodeReleasesAHandlerItReplacesAndItsHandlersWhenItDies)
{
    // The script's retain keeps the node alive for the raw pointer taken below.
    ASSERT_EQ(run("node = CCNode:create(); node:retain()\n"
                  "node:registerScriptHandler(function(event) record('first', event) end)"),
              "");
    lua_getglobal(L, "node");
    CCNode *node = static_cast<CCNode *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    const int first = node->getScriptHandler();
    ASSERT_NE(first, 0);

    ASSERT_EQ(run("node:registerScriptHandler(function(event) record('second', event) end)\n"
                  "node:scheduleUpdateWithPriorityLua(function(dt) end, 0)"),
              "");
    const int second = node->getScriptHandler();
    // Holds only while nothing else takes an id between the two registrations in the chunk above.
    const int update = second + 1; // issued next, by scheduleUpdateWithPriorityLua
    EXPECT_FALSE(stack->pushFunctionByHandler(first));
    ASSERT_TRUE(stack->pushFunctionByHandler(second));
    lua_pop(L, 1);
    ASSERT_TRUE(stack->pushFunctionByHandler(update));
    lua_pop(L, 1);

    node->onEnter();
    node->onExit();
    EXPECT_EQ(records(), (std::vector<std::string>{"second enter", "second exit"}));

    ASSERT_EQ(run("node:cleanup(); node:release()"), ""); // cleanup: the scheduler lets go of it
    CCPoolManager::sharedPoolManager()->pop(); // the autoreleased reference of create
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_FALSE(stack->pushFunctionByHandler(second));
    EXPECT_FALSE(stack->pushFunctionByHandler(update));
}

} // namespace
