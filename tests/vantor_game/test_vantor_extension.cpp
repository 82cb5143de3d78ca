// The game's script extension through Lua on the real runtime: the typed containers with their element
// conversions and refusals, polling native events and registering platform handlers, and the timed action
// run by a node on the headless director.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "CCDirector.h"
#include "GameNodeSceneTest.h"
#include "TimeTickAction.h"
#include "base_nodes/CCNode.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CorvelPlatform.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tolua/VantorExtensionNatives.h"
#include "tolua/tolua_fix.h"

using namespace tern2d;
using ::testing::HasSubstr;

namespace {

// Each test gets a fresh pass over the script engine, reached through L. run() and eval() turn a
// Lua error into text instead of failing the test, so "" from run() means success and a refusal
// can be matched by its message. Globals set in one run() are still there for the next run() or
// eval() of the same test.
class VantorExtensionTest : public gamenodetest::GameNodeSceneTest
{
protected:
    void SetUp() override
    {
        GameNodeSceneTest::SetUp();
        CCScriptEngineManager::sharedManager()->setScriptEngine(CCLuaEngine::defaultEngine());
        stack = CCLuaEngine::defaultEngine()->getLuaStack();
        L = stack->getLuaState();
        // The stack is emptied on both sides of the open call, so whatever the call leaves behind
        // is dropped and a test's first pushed value sits at index 1.
        lua_settop(L, 0);
        ASSERT_EQ(tolua_VantorExtension_open(L), 1);
        lua_settop(L, 0);
        // Events are reached through static calls, not through the Lua state, so one left by an
        // earlier test would be polled first here. A null result means the queue is empty.
        while (CorvelPlatform::GetCurrentEvent() != nullptr) {
        }
    }
    void TearDown() override
    {
        // L came from the engine, so the stack is emptied before the engine is removed.
        lua_settop(L, 0);
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        GameNodeSceneTest::TearDown();
    }
    // Runs `code`: "" when it ran, else the error text.
    std::string run(const std::string &code)
    {
        // luaL_dostring keeps all results of the chunk, or the error message, on the stack. Going
        // back to this height drops them and leaves the caller's own values alone.
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_dostring(L, code.c_str()) != 0) {
            // Copied before the stack is cut back, because the pointer belongs to a Lua string
            // that may be collected once popped.
            error = lua_tostring(L, -1);
        }
        lua_settop(L, top);
        return error;
    }
    // The value of the Lua expression through tostring, numbers with 17 digits.
    std::string eval(const std::string &expression)
    {
        // Seventeen digits tell any two doubles apart, so a float's rounding shows: 0.1 stored as
        // a float reads 0.10000000149011612. Nil and booleans come back as "nil", "true" and
        // "false".
        const std::string code = "local v = " + expression +
                                 "\nif type(v) == 'number' then return string.format('%.17g', v) end\nreturn tostring(v)";
        const int top = lua_gettop(L);
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, top);
            return error;
        }
        std::string value = lua_tostring(L, -1);
        lua_settop(L, top);
        return value;
    }

    CCLuaStack *stack = nullptr;
    lua_State *L = nullptr;
};

TEST_F(VantorExtensionTest, ElementConversionsFollowTheElementType)
{
    // Short elements wrap modulo 65536 after the fraction is dropped: 40000 - 65536 = -25536 and
    // -40000 + 65536 = 25536. The wider integers clamp to their range instead, so 1e12 becomes
    // 2147483647, -5 becomes 0 for unsigned, and long has 32-bit limits. NaN gives 0. Strings
    // accept a number as its text and nil as the empty string.
    struct Case {
        const char *code;
        const char *expected;
    } cases[] = {
        {"vector_short_():push_back(40000)", "-25536"},
        {"vector_short_():push_back(-1.5)", "-1"},
        {"deque_short_():push_front(-40000)", "25536"},
        {"vector_int_():push_back(1e12)", "2147483647"},
        {"vector_int_():push_back(0/0)", "0"},
        {"vector_unsigned_():push_back(-5)", "0"},
        {"vector_unsigned_():push_back(4294967296)", "4294967295"},
        {"vector_long_():push_back(4294967296)", "2147483647"},
        {"deque_long_():push_back(-1e10)", "-2147483648"},
        {"vector_float_():push_back(0.1)", "0.10000000149011612"},
        {"vector_double_():push_back(0.1)", "0.10000000000000001"},
        {"vector_string_():push_back(12)", "12"},
        {"vector_string_():push_back(nil)", ""},
        {"deque_string_():push_back('a\\0b')", "a"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(eval(c.code), c.expected) << c.code;
    }
    // What push_back returned is what the container holds.
    EXPECT_EQ(eval("(function() local c = vector_short_:new_local(); c:push_back(40000); return c[0] end)()"),
              "-25536");
    EXPECT_EQ(eval("(function() local c = vector_float_(); c:push_back(0.1); return c[0] end)()"),
              "0.10000000149011612");
    // The length is checked because eval() itself cuts its text at a zero byte: the table's "a"
    // would look the same if all three bytes had been stored.
    EXPECT_EQ(eval("(function() local c = deque_string_(); c:push_back('a\\0b'); return #c[0] end)()"), "1");
}

TEST_F(VantorExtensionTest, IndexesCountsAndQueues)
{
    ASSERT_EQ(run("c = vector_int_()"), "");
    EXPECT_EQ(eval("c:size()"), "0");
    EXPECT_EQ(eval("c:empty()"), "true");
    EXPECT_EQ(eval("c:push_back(7)"), "7");
    EXPECT_EQ(eval("c[0]"), "7");
    ASSERT_EQ(run("c:push_back(8) c:push_back(9)"), "");
    // An index loses its fraction, 2.9 to 2, and a negative one reads element 0, so c[-1] is 7 and
    // not an error.
    EXPECT_EQ(eval("c[2.9]"), "9");
    EXPECT_EQ(eval("c[-1]"), "7");
    EXPECT_EQ(eval("c:empty()"), "false");

    // Elements added by resize start as 0 or as the empty string.
    ASSERT_EQ(run("d = vector_double_() d:resize(3) s = deque_string_() s:resize(3)"), "");
    EXPECT_EQ(eval("d:size() .. ' ' .. d[0] .. ' ' .. d[2]"), "3 0 0");
    EXPECT_EQ(eval("s:size() .. '[' .. s[0] .. s[1] .. s[2] .. ']'"), "3[]");
    // A negative count acts as 0 and empties d, while reserve leaves the three elements of c as
    // they are.
    ASSERT_EQ(run("d:resize(-1) c:reserve(100)"), "");
    EXPECT_EQ(eval("d:size()"), "0");
    EXPECT_EQ(eval("c:size()"), "3");

    // The deque now holds 0, 1, 2. Popping the front leaves 1, 2 and popping the back leaves 1,
    // which is then both front and back.
    ASSERT_EQ(run("q = deque_int_() q:push_back(1) q:push_back(2) q:push_front(0)"), "");
    EXPECT_EQ(eval("q:front() .. ' ' .. q:back() .. ' ' .. q[1]"), "0 2 1");
    ASSERT_EQ(run("q:pop_front()"), "");
    EXPECT_EQ(eval("q[0]"), "1");
    ASSERT_EQ(run("q:pop_back()"), "");
    EXPECT_EQ(eval("q:size() .. ' ' .. q:back()"), "1 1");
    ASSERT_EQ(run("c:clear()"), "");
    EXPECT_EQ(eval("c:size()"), "0");
}

TEST_F(VantorExtensionTest, RefusedCallsRaiseTheirErrors)
{
    ASSERT_EQ(run("c = vector_int_() c:push_back(1) q = deque_int_()"), "");
    // A string that reads as a number is converted, but 'x' is refused before the element is
    // written, so the 5 stays.
    EXPECT_EQ(run("c[0] = '5'"), "");
    EXPECT_EQ(eval("c[0]"), "5");
    EXPECT_THAT(run("c[0] = 'x'"), HasSubstr("error in function '.seti'."));
    EXPECT_EQ(eval("c[0]"), "5");
    // The dot leaves out the receiver that a colon would pass. A nil receiver gives the 'self'
    // error, while a missing one, a surplus argument or a container of another element type fails
    // the argument check with the general error.
    EXPECT_THAT(run("vector_int_.new()"), HasSubstr("error in function 'new'."));
    EXPECT_THAT(run("vector_int_.size(nil)"), HasSubstr("invalid 'self' in function 'size'"));
    EXPECT_THAT(run("vector_int_.size()"), HasSubstr("error in function 'size'."));
    EXPECT_THAT(run("c:size(1)"), HasSubstr("error in function 'size'."));
    EXPECT_THAT(run("vector_short_.push_back(c, 1)"), HasSubstr("error in function 'push_back'."));
    EXPECT_THAT(run("c:push_back('x')"), HasSubstr("error in function 'push_back'."));

    // Outside the elements: a Lua error, no memory touched.
    for (const char *code : {"return c[1]", "c[1] = 3", "return c[4294967296]", "return q:front()",
                             "return q:back()", "q:pop_front()", "q:pop_back()"}) {
        // c has one element, so 1 is the first index past the end. 4294967296 would turn into a
        // valid 0 if it wrapped at 32 bits, so its refusal shows that it does not.
        EXPECT_THAT(run(code), HasSubstr("array indexing out of range.")) << code;
    }
    // These counts are far beyond what can be allocated, for c about 16 GiB of ints. The failure
    // has to reach the script as a Lua error, not as a C++ exception passing through Lua.
    for (const char *code : {"c:resize(4294967295)", "c:reserve(4294967295)", "deque_string_():resize(1e9)"}) {
        EXPECT_THAT(run(code), HasSubstr("not enough memory")) << code;
    }
    // None of the refused calls added or removed an element.
    EXPECT_EQ(eval("c:size()"), "1");
}

TEST_F(VantorExtensionTest, DeleteFreesOnceAndOnlyUnmanagedContainers)
{
    // After delete, u is still a Lua value but no longer leads to a container, so a second delete
    // or any later access is an error rather than a use of freed memory. Reading and writing by
    // index report different function names.
    ASSERT_EQ(run("u = vector_string_:new() u:push_back('x') u:delete()"), "");
    EXPECT_THAT(run("u:delete()"), HasSubstr("invalid 'self' in function 'delete'"));
    EXPECT_THAT(run("return u:size()"), HasSubstr("invalid 'self' in function 'size'"));
    EXPECT_THAT(run("return u[0]"), HasSubstr("invalid 'self' in function 'operator[]'"));
    EXPECT_THAT(run("u[0] = 'y'"), HasSubstr("invalid 'self' in function 'operator&[]'"));
    // A container made afterwards, maybe at the same address, is a value of its own.
    ASSERT_EQ(run("n = vector_string_:new() n:push_back('z')"), "");
    EXPECT_EQ(eval("n[0]"), "z");
    // A freed block is often handed out again. If the old userdata were still found by its
    // address, n would turn out to be u.
    EXPECT_EQ(eval("rawequal(n, u)"), "false");
    ASSERT_EQ(run("n:delete()"), "");

    // A container from new_local belongs to the collector, so delete refuses it; otherwise it
    // would be freed twice. The refusal leaves it usable.
    ASSERT_EQ(run("o = deque_float_:new_local()"), "");
    EXPECT_THAT(run("o:delete()"), HasSubstr("invalid 'self' in function 'delete'"));
    EXPECT_EQ(eval("o:size()"), "0");
    // The collector frees script-owned containers and leaves deleted ones alone (the sanitizers watch).
    ASSERT_EQ(run("o = nil u = nil for i = 1, 10 do local t = vector_int_() t:push_back(i) end collectgarbage()"), "");
}

TEST_F(VantorExtensionTest, PolledEventsShareOneRecord)
{
    CorvelPlatform::AddNativeEvent(4, R"({"a":1})");
    CorvelPlatform::AddNativeEvent(7, "second");
    // The type is saved in t1 at once, because the next poll overwrites the record that first
    // refers to.
    ASSERT_EQ(run("first = CorvelPlatform:GetCurrentEvent() t1 = first.eventType"), "");
    ASSERT_EQ(run("second = CorvelPlatform:GetCurrentEvent()"), "");
    EXPECT_EQ(eval("t1"), "4");
    EXPECT_EQ(eval("rawequal(first, second)"), "true");
    EXPECT_EQ(eval("first.eventType .. ' ' .. first.paramCode"), "7 second");
    // Polling an empty queue returns nil and leaves the record with the last event's values.
    EXPECT_EQ(eval("CorvelPlatform:GetCurrentEvent()"), "nil");
    EXPECT_EQ(eval("second.eventType .. ' ' .. second.paramCode"), "7 second");

    ASSERT_EQ(run("second.paramCode = nil"), "");
    EXPECT_EQ(eval("'[' .. second.paramCode .. ']'"), "[]");
    // The number is stored as its text "12", and -3.7 is cut towards zero to -3. The refused
    // assignments below leave that -3 in place.
    ASSERT_EQ(run("second.paramCode = 12 second.eventType = -3.7"), "");
    EXPECT_EQ(eval("second.paramCode"), "12");
    EXPECT_EQ(eval("second.eventType"), "-3");
    EXPECT_THAT(run("second.eventType = 'x'"), HasSubstr("invalid type in variable assignment."));
    EXPECT_THAT(run("second.paramCode = {}"), HasSubstr("invalid type in variable assignment."));
    EXPECT_EQ(eval("second.eventType"), "-3");
    // The two constants are joined into one string, so "01" means 0 and 1.
    EXPECT_EQ(eval("CORVEL_PLATFORM_EVENT_NATIVE_CALLBACK .. CORVEL_PLATFORM_EVENT_MAX"), "01");
}

TEST_F(VantorExtensionTest, PlatformHandlersReplaceEachOther)
{
    ASSERT_EQ(run("calls = 0 CorvelPlatform:registerScriptHandler(CORVEL_PLATFORM_EVENT_NATIVE_CALLBACK, "
                  "function() calls = calls + 1 end)"),
              "");
    const int first = toluafix_last_function_refid();
    ASSERT_EQ(run("CorvelPlatform:registerScriptHandler(0, function() calls = calls + 1 end)"), "");
    const int second = toluafix_last_function_refid();
    // Ids keep counting up, even though the first handler's id is given up by the replacement.
    EXPECT_EQ(second, first + 1);
    toluafix_get_function_by_refid(L, first);
    EXPECT_TRUE(lua_isnil(L, -1)) << "the replaced handler is released";
    toluafix_get_function_by_refid(L, second);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_settop(L, 0);
    // Adding an event of kind 0 does not call the handler registered for kind 0: after two frames
    // the count is still 0.
    CorvelPlatform::AddNativeEvent(0, "");
    frames(2);
    EXPECT_EQ(eval("calls"), "0");

    // Kind 2 lies above CORVEL_PLATFORM_EVENT_MAX, which is 1, and is recorded all the same.
    ASSERT_EQ(run("CorvelPlatform:registerScriptHandler(2.9, function() end)"), "");
    const int kindTwo = toluafix_last_function_refid();
    ASSERT_EQ(run("CorvelPlatform:registerScriptHandler(2, function() end)"), "");
    toluafix_get_function_by_refid(L, kindTwo);
    EXPECT_TRUE(lua_isnil(L, -1)) << "2.9 was recorded under kind 2";
    lua_settop(L, 0);

    const int before = toluafix_last_function_refid();
    EXPECT_THAT(run("CorvelPlatform:registerScriptHandler(0, nil)"),
                HasSubstr("error in function 'registerScriptHandler'."));
    // An unchanged last id shows that the refused call took no reference to a function.
    EXPECT_EQ(toluafix_last_function_refid(), before);
    toluafix_get_function_by_refid(L, second);
    EXPECT_TRUE(lua_isfunction(L, -1)) << "a refused call keeps the recorded handler";
    lua_settop(L, 0);
    // Polls once more so that the event added above does not stay queued.
    CorvelPlatform::GetCurrentEvent();
}

TEST_F(VantorExtensionTest, TimedActionReportsProgressToTheEnd)
{
    CCNode *node = CCNode::create();
    scene->addChild(node);
    ASSERT_EQ(run("ticks = {} act = TimeTickAction:create(1, function(t) ticks[#ticks + 1] = t end)"), "");
    EXPECT_EQ(eval("tolua.type(act)"), "TimeTickAction");
    EXPECT_EQ(eval("act:retainCount()"), "1") << "the engine's methods of its bases reach it";
    lua_getglobal(L, "act");
    tolua_Error err;
    ASSERT_TRUE(tolua_isusertype(L, lua_gettop(L), "CCAction", 0, &err)) << "a node's runAction accepts it";
    // The userdata yields an untyped pointer, so it is cast to the concrete class that tolua.type
    // named, and the compiler makes the step to the base. The action must be running before the
    // first frame, since until then only the autorelease pool holds it.
    node->runAction(static_cast<TimeTickAction *>(tolua_tousertype(L, lua_gettop(L), nullptr)));
    lua_settop(L, 0);
    // A marker below whatever the action pushes during its calls. One value left at the end means
    // the calls were balanced.
    lua_pushstring(L, "caller's");
    // 40 frames of 1/30 s make about 1.33 s, enough to pass the action's duration of 1 s.
    for (int i = 0; i < 40; ++i) {
        frame(1.0 / 30);
    }
    EXPECT_EQ(lua_gettop(L), 1) << "the action's call kept the stack below it";
    lua_settop(L, 0);
    // The reports must rise strictly, from exactly 0 on the first to exactly 1 on the last, with
    // no overshoot from the frames after the end.
    ASSERT_EQ(run(R"(
        ok = #ticks >= 30
        for i = 2, #ticks do if ticks[i] <= ticks[i - 1] then ok = false end end
        last = ticks[#ticks] first = ticks[1])"),
              "");
    EXPECT_EQ(eval("ok"), "true") << eval("#ticks");
    EXPECT_EQ(eval("first"), "0");
    EXPECT_EQ(eval("last"), "1");
    // Finished and gone: its userdata was detached.
    EXPECT_THAT(run("act:retainCount()"), HasSubstr("invalid 'self'"));

    // A surplus argument, a missing class receiver and a nil handler are all refused before a
    // function reference is taken, so the last id stays the same.
    const int before = toluafix_last_function_refid();
    EXPECT_THAT(run("TimeTickAction:create(1, function() end, 3)"), HasSubstr("error in function 'create'."));
    EXPECT_THAT(run("TimeTickAction.create(1, function() end)"), HasSubstr("error in function 'create'."));
    EXPECT_THAT(run("TimeTickAction:create(1, nil)"), HasSubstr("error in function 'create'."));
    EXPECT_EQ(toluafix_last_function_refid(), before);
}

TEST_F(VantorExtensionTest, DestroyedTimedActionReleasesItsHandler)
{
    // No node runs this action, so nothing retains it past the frame, and its handler's reference
    // must go with it.
    ASSERT_EQ(run("act = TimeTickAction:create(0.5, function() end)"), "");
    const int id = toluafix_last_function_refid();
    toluafix_get_function_by_refid(L, id);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_settop(L, 0);
    frame();  // the autorelease pool lets it go
    toluafix_get_function_by_refid(L, id);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
}

} // namespace
