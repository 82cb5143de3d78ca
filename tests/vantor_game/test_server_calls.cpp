// A hostile game server against the real script runtime: a message may call only a function whose code
// is one of the game's script files. Names of the runtime's libraries and bindings, names with a segment
// that begins with two underscores, values that are not Lua functions, functions the runtime or a string
// made, and lookups that would run a metamethod are refused with one log line that carries no argument.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "GameManager.h"
#include "GameScriptChunks.h"
#include "GameServerStandIn.h"
#include "LuaVM.h"
#include "fs/AppPaths.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptSupport.h"
#include "support/BundleScript.h"
#include "support/ScopedAppHome.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tolua/VantorToLua.h"

using gameserver::GameServerStandIn;
using gameserver::Token;

namespace {

// The game's main script, in the bundle and loaded by require, as the game loads its own. `watched` maps
// the runtime functions a hostile message aims at to their names; the call hook records every call of
// one of them.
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
package.preload.markerModule = function() markerRan = true end
-- What a game may keep in its own tables: a class table, the runtime's Lua lookup of that class, the
-- error hook the runtime calls, and a function made from a string.
UI = {Sprite = CCSprite}
Lookup = {index = rawget(CCSprite, '__index')}
function __G__TRACKBACK__(message) trackbackRan = tostring(message) end
Made = {fn = loadstring('return function() madeRan = true end')()}
watched = {[os.execute] = 'os.execute', [io.open] = 'io.open', [os.remove] = 'os.remove', [require] = 'require',
           [loadstring] = 'loadstring', [debug.sethook] = 'debug.sethook', [Lookup.index] = 'CCSprite.__index'}
hits = {}
)";

// A script the bundle holds, run by its path.
const char *const kByPathScript = R"(
ByPath = {}
function ByPath.run(...) Foo.bar('by path', ...) end
)";

// A script of the documents' resources (where patches put theirs), loaded by require.
const char *const kPatchedScript = R"(
Patched = {}
function Patched.run(...) Foo.bar('patched', ...) end
)";

// A script in the documents directory but outside its resources: found by require, not one of the game's.
const char *const kLooseScript = R"(
Loose = {}
function Loose.run() looseRan = true end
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

void writeFile(const std::string &path, const std::string &text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ServerCallsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = home.root();
        documents = host::AppPaths::documentsDir();
        // The documents' resources come first, then the bundle's, as at launch.
        tern2d::CCFileUtils::sharedFileUtils()->setSearchPaths({documents});

        // A fresh state with the runtime, the game's classes and the published manager, as at launch.
        tern2d::CCLuaEngine *engine = tern2d::CCLuaEngine::defaultEngine();
        tern2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        Singleton<ScriptVM>::GetSingleton().setLuaState(L);
        ASSERT_EQ(tolua__open(L), 1);
        gm.publishToLua();
        Singleton<ScriptVM>::GetSingleton().snapshotRuntimeGlobals();

        writeFile(home.bundle() + "res/scripts/game.lua", kGameScript);
        writeFile(home.bundle() + "res/scripts/bypath.lua", kByPathScript);
        writeFile(documents + "res/scripts/patched.lua", kPatchedScript);
        writeFile(documents + "loose.lua", kLooseScript);
        ASSERT_EQ(luaL_dostring(L, "require 'res/scripts/game' require 'res/scripts/patched' require 'loose'"), 0)
            << lua_tostring(L, -1);
        ASSERT_EQ(engine->executeScriptFile("res/scripts/bypath.lua"), 0);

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
        tern2d::CCFileUtils::purgeFileUtils();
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

    testsupport::ScopedAppHome home;
    GameManager &gm = GameManager::GetSingleton();
    GameServerStandIn server;
    lua_State *L = nullptr;
    std::string dir;
    std::string documents; // ends in "/"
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
    ASSERT_EQ(luaL_dostring(L, "os.remove('/nonexistent/hook-check') "), 0);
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
        {"require", {Token::String("markerModule")}, runtime},
        {"loadstring", {Token::String("markerRan = true")}, runtime},
        {"debug.sethook", {}, runtime},
        {"_G.os.execute", {Token::String("touch " + dir + "/executed-g")}, runtime},
        {"_G.Foo.bar", {Token::String("through _G")}, runtime},
        {"GameManager.disConnect", {}, runtime},
        {"Foo.exec", {Token::String("touch " + dir + "/executed-foo")}, notScript},
        {"Config", {}, notScript},
        {"Config.retries", {Token::Number(2, 1)}, notScript},
        {"Lazy.anything", {Token::String("markerRan")}, notScript},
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
    EXPECT_TRUE(isNil("markerRan")) << "the module or the chunk ran";
    EXPECT_TRUE(isNil("indexRan")) << "resolving the name ran a metamethod";
    EXPECT_TRUE(gm.isConnected()) << "a binding was called";

    for (const Case &c : cases) {
        const std::string line = std::string("refused a server call of ") + c.name + ": " + c.refusal;
        EXPECT_EQ(count(log, line), 1u) << line << "\n" << log;
    }
    EXPECT_EQ(count(log, "refused a server call"), cases.size()) << log;
    for (const char *argument : {"touch", dir.c_str(), "markerModule", "markerRan", "through _G"}) {
        EXPECT_EQ(log.find(argument), std::string::npos) << argument << " reached the log:\n" << log;
    }
}

// Code the binding runtime made in Lua, the runtime's hooks and functions made from a string are not the
// game's, wherever a game script keeps them; the game's functions run from either tree (the bundle's, the
// documents' resources) and either loader (require, by path).
TEST_F(ServerCallsTest, RuntimeCodeHooksAndStringChunksAreRefusedAndEveryScriptFileRuns)
{
    // The lookup a class table carries is the runtime's Lua code, not a C function the older check refused.
    ASSERT_EQ(luaL_dostring(L, "return Lookup.index"), 0);
    ASSERT_TRUE(lua_isfunction(L, -1) && !lua_iscfunction(L, -1));
    lua_pop(L, 1);
    ASSERT_EQ(luaL_dostring(L, kHookOn), 0);

    const char *const reserved = "a segment of it begins with two underscores";
    const char *const notFromFile = "its code is not from a game script file";
    const std::vector<std::pair<const char *, const char *>> refused = {
        {"UI.Sprite.__index", reserved},
        {"__G__TRACKBACK__", reserved},
        {"Lookup.index", notFromFile},
        {"Made.fn", notFromFile},
        {"Loose.run", notFromFile},
    };
    testing::internal::CaptureStdout();
    for (const auto &r : refused) {
        ASSERT_TRUE(server.SendCall({Token::String(r.first), Token::String("server text")}));
    }
    ASSERT_TRUE(server.SendCall({Token::String("Foo.bar"), Token::String("own")}));
    ASSERT_TRUE(server.SendCall({Token::String("ByPath.run"), Token::Number(2, 1)}));
    ASSERT_TRUE(server.SendCall({Token::String("Patched.run"), Token::Number(2, 2)}));
    const bool called = framesUntilCalls(3);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(called) << log;

    EXPECT_EQ(list("calls"), (std::vector<std::string>{"own", "by path,1", "patched,2"}));
    EXPECT_EQ(list("hits"), std::vector<std::string>{}) << "the runtime's lookup ran";
    for (const char *ran : {"trackbackRan", "madeRan", "looseRan"}) {
        EXPECT_TRUE(isNil(ran)) << ran;
    }
    for (const auto &r : refused) {
        const std::string line = std::string("refused a server call of ") + r.first + ": " + r.second;
        EXPECT_EQ(count(log, line), 1u) << line << "\n" << log;
    }
    EXPECT_EQ(count(log, "refused a server call"), refused.size()) << log;
    EXPECT_EQ(count(log, "\n"), refused.size()) << "one line each, nothing else:\n" << log;
    EXPECT_EQ(log.find("server text"), std::string::npos) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

// Chunk names in each form the loaders give, against the files the two trees hold now.
TEST_F(ServerCallsTest, AChunkIsAScriptFileOnlyByALoadersNameOfAFileInTheBundleOrTheDocumentsResources)
{
    const std::string bundle = home.bundle();
    std::filesystem::create_directories(documents + "res/scripts/folder.lua");
    const std::vector<std::pair<std::string, bool>> names = {
        {"res/scripts/game.lua", true},                  // require, from the bundle
        {"res/scripts/patched.lua", true},               // require, from the documents' resources
        {"@" + bundle + "res/scripts/bypath.lua", true}, // run by path
        {"@" + documents + "res/scripts/patched.lua", true},
        {"=tolua_fast", false}, // the binding runtime's own Lua code
        {"=[C]", false},
        {"return function() end", false}, // a chunk made from a string is named by its text
        {"res/scripts/missing.lua", false},
        {"res/scripts/game", false},          // not a name the file loader gives
        {"loose.lua", false},                 // found in the documents, outside their resources
        {"@" + documents + "loose.lua", false},
        {"@res/scripts/game.lua", false},     // relative to wherever the process stands
        {"@" + bundle + "res/../res/scripts/game.lua", false},
        {"@" + bundle + "res//scripts/game.lua", false},
        {"res/scripts/folder.lua", false}, // a folder
        {"@/etc/hostname", false},
        {"", false},
    };
    GameScriptChunks chunks;
    for (const auto &n : names) {
        EXPECT_EQ(chunks.isScriptFile(n.first.c_str()), n.second) << n.first;
    }
    // What the files said is kept until it is forgotten: then a script a patch adds counts.
    writeFile(documents + "res/scripts/missing.lua", "");
    EXPECT_FALSE(chunks.isScriptFile("res/scripts/missing.lua"));
    chunks.forget();
    EXPECT_TRUE(chunks.isScriptFile("res/scripts/missing.lua"));
}

// The documents' resources reset to the bundle's between two frames: a function of a script they no
// longer hold is refused from the next frame on, though it is still in the state.
TEST_F(ServerCallsTest, AScriptTheResourcesNoLongerHoldIsRefusedFromTheNextFrame)
{
    ASSERT_TRUE(server.SendCall({Token::String("Patched.run"), Token::String("before")}));
    ASSERT_TRUE(framesUntilCalls(1));
    std::filesystem::remove_all(documents + "res");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(server.SendCall({Token::String("Patched.run"), Token::String("after")}));
    ASSERT_TRUE(server.SendCall({Token::String("Foo.bar"), Token::String("own")}));
    const bool called = framesUntilCalls(2);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(called) << log;
    EXPECT_EQ(list("calls"), (std::vector<std::string>{"patched,before", "own"}));
    EXPECT_EQ(count(log, "refused a server call of Patched.run: its code is not from a game script file"), 1u) << log;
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
    testsupport::ScopedAppHome home;
    ASSERT_EQ(testsupport::runBundleScript(fresh, "res/scripts/g.lua", "function G() end"), "");
    EXPECT_EQ(vm.checkScriptFunction("F"), ScriptVM::NameCheck::RuntimeName) << "defined before the snapshot";
    EXPECT_EQ(vm.checkScriptFunction("G"), ScriptVM::NameCheck::ScriptFunction);
    EXPECT_EQ(lua_gettop(fresh), 0);
    vm.setLuaState(previous);
    lua_close(fresh);
}
