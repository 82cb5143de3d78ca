// The script VM in the engine's Lua state: silent protected runs that keep the caller's stack, the
// GetGlobal function and typed globals.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "LuaVM.h"
#include "cocoa/CCObject.h"
#include "tern2d_support/CCLuaEngine.h"

namespace {

// Places two marker values on the shared Lua stack before each test and checks them afterwards. A
// test must therefore pop whatever it pushes, and a callString that cleared or grew the stack
// fails in TearDown.
class ScriptVMTest : public testing::Test
{
protected:
    void SetUp() override
    {
        L = tern2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        vm.setLuaState(L);
        // Values of a caller below: callString must cut back to them, not empty the stack.
        lua_settop(L, 0);
        lua_pushstring(L, "caller's");
        lua_pushinteger(L, 7);
    }
    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(L), 2);
        EXPECT_STREQ(lua_tostring(L, 1), "caller's");
        lua_settop(L, 0);
        // Tests overwrite the global `debug`; require still finds the library among the loaded
        // modules. Clearing `x` removes the global set for GetGlobal.
        luaL_dostring(L, "debug = require 'debug'; x = nil");
    }

    // What a chunk leaves in the global `r`, through tostring.
    std::string result()
    {
        // Goes through Lua's tostring because lua_tostring returns null for nil, which a
        // std::string cannot be built from.
        lua_getglobal(L, "tostring");
        lua_getglobal(L, "r");
        lua_call(L, 1, 1);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    ScriptVM &vm = Singleton<ScriptVM>::GetSingleton();
    lua_State *L = nullptr;
};

// Raises a C++ exception, not a Lua error, from inside a running chunk.
int throwingFunction(lua_State *)
{
    throw std::runtime_error("native failure");
}

} // namespace

// Covers a syntax error, runtime errors and successful runs. The `setup` column damages `debug` in
// several ways, so a failing run must still end cleanly when the message handler has no usable
// traceback function.
TEST_F(ScriptVMTest, CallStringReportsLoadAndRunErrorsSilentlyAndKeepsTheStack)
{
    struct Case
    {
        const char *setup;
        const char *text;
        bool ok;
    };
    const Case cases[] = {
        {"", "r = 1 +", false},
        {"", "error('boom')", false},
        {"", "local t = nil; return t.x", false},
        {"debug = nil", "error('no debug')", false},
        {"debug = 5", "error('debug is a number')", false},
        {"debug = {}", "error('no traceback')", false},
        {"debug = {traceback = 'text'}", "error({})", false},
        {"", "return 1, 2, 3, 'several'", true},
        {"", "r = 'ran'", true},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(luaL_dostring(L, c.setup), 0) << c.setup;
        // Drops anything the setup chunk left, so the count after callString measures that call
        // alone.
        lua_settop(L, 2);
        testing::internal::CaptureStdout();
        EXPECT_EQ(vm.callString(c.text), c.ok) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.text;
        EXPECT_EQ(lua_gettop(L), 2) << c.text;
        // Puts the library back before the next case, which may rely on it.
        ASSERT_EQ(luaL_dostring(L, "debug = require 'debug'"), 0);
        lua_settop(L, 2);
    }
    // Only the last case can set `r`, as "r = 1 +" never compiles, so this shows that the chunk
    // really ran.
    EXPECT_EQ(result(), "ran");
    EXPECT_FALSE(vm.callString(nullptr));
}

// The handler hands a traceback to the run error when debug.traceback is there.
TEST_F(ScriptVMTest, TheMessageHandlerAddsATraceback)
{
    // Wraps traceback so that it notes its message and level in `r` and then calls the real one.
    ASSERT_EQ(luaL_dostring(L, "local tb = debug.traceback; debug.traceback = function(m, level) "
                               "r = tostring(m) .. ' @' .. level; return tb(m, level) end"),
              0);
    lua_settop(L, 2);
    EXPECT_FALSE(vm.callString("error('deep')"));
    // Searches for a part of the text because Lua puts the chunk's position before "deep".
    EXPECT_NE(result().find("deep @2"), std::string::npos) << result();
}

TEST_F(ScriptVMTest, ANativeExceptionLeavesTheStackAsItWas)
{
    lua_register(L, "Throws", throwingFunction);
    bool ok = true;
    // The exception may come out of callString or be turned into a false result; both count as
    // failure here. TearDown then checks the stack.
    try {
        ok = vm.callString("Throws()");
    } catch (const std::exception &) {
        ok = false;
    }
    EXPECT_FALSE(ok);
}

TEST_F(ScriptVMTest, GetGlobalTakesStringsAndNumbersOnly)
{
    // The key is the string '12', so GetGlobal(12) finds it only if the number is converted to
    // text.
    ASSERT_EQ(luaL_dostring(L, "x = 'ex'; _G['12'] = 'twelve'"), 0);
    lua_settop(L, 2);
    struct Case
    {
        const char *call;
        const char *expected;
    };
    const Case cases[] = {
        {"GetGlobal('x')", "ex"}, {"GetGlobal(12)", "twelve"}, {"GetGlobal('missing')", "nil"},
        {"GetGlobal({})", "nil"}, {"GetGlobal(nil)", "nil"},   {"GetGlobal()", "nil"},
        {"GetGlobal(true)", "nil"},
    };
    for (const Case &c : cases) {
        // A wrong or missing argument must give nil without raising an error, so every call has to
        // succeed.
        ASSERT_TRUE(vm.callString((std::string("r = ") + c.call).c_str())) << c.call;
        EXPECT_EQ(result(), c.expected) << c.call;
    }
}

// The last step leaves `published` nil, so Lua keeps no pointer to the local object in that
// global.
TEST_F(ScriptVMTest, UserTypePointersBecomeTypedGlobalsAndNullBecomesNil)
{
    tern2d::CCObject object;
    vm.setUserTypePointer("published", "CCObject", &object);
    ASSERT_TRUE(vm.callString("r = tolua.type(published)"));
    EXPECT_EQ(result(), "CCObject");
    lua_getglobal(L, "published");
    // The same address must come back, not a copy of the object.
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), &object);
    lua_pop(L, 1);

    vm.setUserTypePointer("published", "CCObject", nullptr);
    ASSERT_TRUE(vm.callString("r = published"));
    EXPECT_EQ(result(), "nil");

    // A type no binding registered: nil and a log line, not a fault.
    vm.setUserTypePointer("published", "CCObject", &object);
    testing::internal::CaptureStdout();
    vm.setUserTypePointer("published", "NoSuchType", &object);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("unregistered Lua type"), std::string::npos);
    // The global held a valid object just before, so nil shows that the failed call replaced the
    // old value.
    ASSERT_TRUE(vm.callString("r = published"));
    EXPECT_EQ(result(), "nil");
}
