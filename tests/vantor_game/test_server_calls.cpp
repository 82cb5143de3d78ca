// A hostile game server against the real script runtime: a message may call only a function the game's
// scripts defined. Names of the runtime's libraries and bindings, values that are not script functions,
// and lookups that would run a metamethod are refused with one log line that carries no argument.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "GameManager.h"
#include "GameServerStandIn.h"
#include "LuaVM.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tolua/VantorToLua.h"

using gameserver::GameServerStandIn;
using gameserver::Token;

namespace {

// What the game's scripts define after the snapshot. `watched` maps the runtime functions a hostile
// message aims at to their names; the call hook records every call of one of them.
const char *const kGameScript = R"(
calls = {}
Foo = {}
function Foo.bar(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
    calls[#calls + 1] = table.concat(parts, ',')
end
Foo.exec = os.execute
Config = {retries = 3}
Lazy = setmetatable({}, {__index = function() indexRan = true return function() end end})
package.preload.h01probe = function() probeRan = true end
watched = {[os.execute] = 'os.execute', [io.open] = 'io.open', [os.remove] = 'os.remove', [require] = 'require',
           [loadstring] = 'loadstring', [debug.sethook] = 'debug.sethook'}
hits = {}
)";

const char *const kHookOn = R"(
debug.sethook(function()
    local name = watched[debug.getinfo(2, 'f').func]
    if name then hits[#hits + 1] = name end
end, 'c')
)";

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class ServerCallsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantor-server-calls-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;

        // A fresh state with the runtime, the game's classes and the published manager, as at launch.
        tern2d::CCScriptEngineManager::sharedManager()->setScriptEngine(tern2d::CCLuaEngine::defaultEngine());
        L = tern2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        Singleton<ScriptVM>::GetSingleton().setLuaState(L);
        ASSERT_EQ(tolua__open(L), 1);
        gm.publishToLua();
        Singleton<ScriptVM>::GetSingleton().snapshotRuntimeGlobals();
        ASSERT_EQ(luaL_dostring(L, kGameScript), 0);

        ASSERT_TRUE(server.Start());
        gm.setServerData("127.0.0.1", server.Port());
        ASSERT_TRUE(gm.connectServer());
        ASSERT_TRUE(server.WaitForClient());
    }

    void TearDown() override
    {
        luaL_dostring(L, "debug.sethook()");
        gm.disConnect();
        gm.update(0);
        EXPECT_EQ(lua_gettop(L), 0);
        tern2d::CCScriptEngineManager::sharedManager()->removeScriptEngine();
        Singleton<ScriptVM>::GetSingleton().setLuaState(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The strings of the global list `name`.
    std::vector<std::string> list(const char *name)
    {
        std::vector<std::string> out;
        lua_getglobal(L, name);
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }
    bool isNil(const char *global)
    {
        lua_getglobal(L, global);
        const bool nil = lua_isnil(L, -1);
        lua_pop(L, 1);
        return nil;
    }
    // Frames until the script function has been called count times (five seconds at most).
    bool framesUntilCalls(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            gm.update(1.0f / 30);
            if (list("calls").size() >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    GameManager &gm = GameManager::GetSingleton();
    GameServerStandIn server;
    lua_State *L = nullptr;
    std::string dir;
};

size_t count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

} // namespace

TEST_F(ServerCallsTest, OnlyTheScriptsFunctionsAreCalledAndEachRefusalIsOneLineWithoutArguments)
{
    // The hook sees a call of a watched function: a direct call from Lua is recorded.
    ASSERT_EQ(luaL_dostring(L, kHookOn), 0);
    ASSERT_EQ(luaL_dostring(L, "os.remove('/nonexistent/h01') "), 0);
    ASSERT_EQ(list("hits"), std::vector<std::string>{"os.remove"});
    ASSERT_EQ(luaL_dostring(L, "hits = {}"), 0);

    const std::string kept = dir + "/kept";
    std::ofstream(kept) << "old";
    struct Case
    {
        const char *name;
        std::vector<Token> arguments;
        const char *refusal; // the end of its log line
    };
    const char *const runtime = "it names the script runtime";
    const char *const notScript = "it is no function of the game's scripts";
    const std::vector<Case> cases = {
        {"os.execute", {Token::String("touch " + dir + "/executed")}, runtime},
        {"io.open", {Token::String(dir + "/opened"), Token::String("w")}, runtime},
        {"os.remove", {Token::String(kept)}, runtime},
        {"require", {Token::String("h01probe")}, runtime},
        {"loadstring", {Token::String("probeRan = true")}, runtime},
        {"debug.sethook", {}, runtime},
        {"_G.os.execute", {Token::String("touch " + dir + "/executed-g")}, runtime},
        {"_G.Foo.bar", {Token::String("through _G")}, runtime},
        {"GameManager.disConnect", {}, runtime},
        {"Foo.exec", {Token::String("touch " + dir + "/executed-foo")}, notScript},
        {"Config", {}, notScript},
        {"Config.retries", {Token::Number(2, 1)}, notScript},
        {"Lazy.anything", {Token::String("probeRan")}, notScript},
        {"Foo.missing.deeper", {}, notScript},
        {"Undefined", {}, notScript},
    };
    testing::internal::CaptureStdout();
    for (const Case &c : cases) {
        std::vector<Token> tokens{Token::String(c.name)};
        tokens.insert(tokens.end(), c.arguments.begin(), c.arguments.end());
        ASSERT_TRUE(server.SendCall(tokens)) << c.name;
    }
    // A function in a table the scripts made is still called, after every refused message.
    ASSERT_TRUE(server.SendCall({Token::String("Foo.bar"), Token::Number(2, 7), Token::String("ok")}));
    const bool called = framesUntilCalls(1);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(called) << log;

    EXPECT_EQ(list("calls"), std::vector<std::string>{"7,ok"});
    EXPECT_EQ(list("hits"), std::vector<std::string>{}) << "a runtime function was called";
    EXPECT_FALSE(exists(dir + "/executed"));
    EXPECT_FALSE(exists(dir + "/executed-g"));
    EXPECT_FALSE(exists(dir + "/executed-foo"));
    EXPECT_FALSE(exists(dir + "/opened"));
    EXPECT_TRUE(exists(kept));
    EXPECT_TRUE(isNil("probeRan")) << "the module or the chunk ran";
    EXPECT_TRUE(isNil("indexRan")) << "resolving the name ran a metamethod";
    EXPECT_TRUE(gm.isConnected()) << "a binding was called";

    for (const Case &c : cases) {
        const std::string line = std::string("refused a server call of ") + c.name + ": " + c.refusal;
        EXPECT_EQ(count(log, line), 1u) << line << "\n" << log;
    }
    EXPECT_EQ(count(log, "refused a server call"), cases.size()) << log;
    for (const char *argument : {"touch", "/vantor-server-calls-", "h01probe", "probeRan", "through _G"}) {
        EXPECT_EQ(log.find(argument), std::string::npos) << argument << " reached the log:\n" << log;
    }
}

// A name of any length is refused with a line of bounded length.
TEST_F(ServerCallsTest, ALongRefusedNameIsCutInItsLogLine)
{
    const std::string name = "os." + std::string(5000, 'a');
    testing::internal::CaptureStdout();
    ASSERT_TRUE(server.SendCall({Token::String(name)}));
    ASSERT_TRUE(server.SendCall({Token::String("Foo.bar")}));
    const bool called = framesUntilCalls(1);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(called) << log;
    const std::string line = "refused a server call of os." + std::string(77, 'a') + "...: it names the script runtime";
    EXPECT_EQ(count(log, line), 1u) << log;
    EXPECT_EQ(log.find(std::string(78, 'a')), std::string::npos);
}

// Before the snapshot no game script has run, so there is nothing a server may call.
TEST(ServerCallsWithoutSnapshot, NothingIsCallableInAStateWithoutOne)
{
    ScriptVM &vm = Singleton<ScriptVM>::GetSingleton();
    lua_State *const previous = vm.getLuaState();
    lua_State *fresh = luaL_newstate();
    luaL_openlibs(fresh);
    ASSERT_EQ(luaL_dostring(fresh, "function F() end"), 0);
    vm.setLuaState(fresh);
    EXPECT_EQ(vm.checkScriptFunction("F"), ScriptVM::NameCheck::NoSnapshot);
    EXPECT_EQ(vm.checkScriptFunction("print"), ScriptVM::NameCheck::NoSnapshot);
    vm.snapshotRuntimeGlobals();
    ASSERT_EQ(luaL_dostring(fresh, "function G() end"), 0);
    EXPECT_EQ(vm.checkScriptFunction("F"), ScriptVM::NameCheck::RuntimeName) << "defined before the snapshot";
    EXPECT_EQ(vm.checkScriptFunction("G"), ScriptVM::NameCheck::ScriptFunction);
    EXPECT_EQ(lua_gettop(fresh), 0);
    vm.setLuaState(previous);
    lua_close(fresh);
}
