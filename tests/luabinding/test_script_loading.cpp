// Script loading through the engine's file reader: module names, search paths, descrambling, compile errors
// and missing modules, files run by path, and the searcher and path configuration.
#include "LuaTestFixture.h"

#include "CCDirector.h"
#include "tern2d_support/Tern2dLuaLoader.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

using ScriptLoadingTest = LuaTest;

TEST_F(ScriptLoadingTest, ModuleNamesMapToFilesUnderTheSearchPaths)
{
    writeScript("a/b.lua", "record('a/b.lua ran'); return 'ab'");
    writeScript("x.lua", "record('x.lua ran'); return 'x'");
    struct Case
    {
        const char *name;
        const char *expected;
    } cases[] = {
        {"a.b", "a/b.lua ran"},
        {"a/b.lua", "a/b.lua ran"},
        {"x.lua.y", "x.lua ran"}, // cut at the last ".lua"
    };
    for (const Case &c : cases) {
        records().clear();
        // A fresh require each time: package.loaded would otherwise answer.
        EXPECT_EQ(run(std::string("package.loaded['") + c.name + "'] = nil; result = require('" + c.name + "')"), "")
            << c.name;
        EXPECT_EQ(records(), std::vector<std::string>{c.expected}) << c.name;
    }
    EXPECT_EQ(global("result"), "x");
}

TEST_F(ScriptLoadingTest, ScrambledScriptsLoadOnlyWithTheDirectorsSwitchOn)
{
    writeScript("secret.lua", "record('descrambled'); return 7", true);

    CCDirector::sharedDirector()->setNeedEncrypt(true);
    EXPECT_EQ(run("value = require 'secret'"), "");
    EXPECT_EQ(global("value"), "7");
    EXPECT_EQ(records(), std::vector<std::string>{"descrambled"});

    // Read as stored, the bytes are not Lua.
    CCDirector::sharedDirector()->setNeedEncrypt(false);
    const std::string error = run("package.loaded.secret = nil; require 'secret'");
    EXPECT_NE(error.find("error loading module secret from file secret.lua :\n\t"), std::string::npos) << error;
}

TEST_F(ScriptLoadingTest, ACompileErrorRaisesTheLoadingModuleError)
{
    writeScript("broken/mod.lua", "local = 1");
    EXPECT_EQ(run("ok, message = pcall(require, 'broken.mod')"), "");
    EXPECT_EQ(global("ok"), "false");
    const std::string message = global("message");
    EXPECT_EQ(message.find("error loading module broken.mod from file broken/mod.lua :\n\t"), 0u) << message;
    EXPECT_NE(message.find("'<name>' expected"), std::string::npos) << message;
}

// The engine's searcher pushes no text of its own for a missing file: require shows the module name as
// its contribution, between the preload searcher's and the runtime's file searchers'.
TEST_F(ScriptLoadingTest, AMissingModuleIsLoggedAndRequireRaises)
{
    testing::internal::CaptureStdout();
    const std::string error = run("require('no.such')");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Tern2d: can not get file data of no/such.lua\n"), std::string::npos) << log;
    EXPECT_NE(error.find("module 'no.such' not found:"), std::string::npos) << error;
    EXPECT_NE(error.find("\n\tno field package.preload['no.such']no.such\n\tno file '"), std::string::npos) << error;
    EXPECT_EQ(error.find("in the search paths"), std::string::npos) << error;

    // Called directly, the searcher answers the name it was given, and only that.
    lua_settop(L, 0);
    lua_pushcfunction(L, tern2d_lua_loader);
    lua_pushstring(L, "no.such");
    testing::internal::CaptureStdout();
    ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "no.such");
    lua_settop(L, 0);
}

TEST_F(ScriptLoadingTest, AnEmptyFileIsAnEmptyModule)
{
    writeScript("empty.lua", "");
    EXPECT_EQ(run("value = require 'empty'"), "");
    EXPECT_EQ(global("value"), "true"); // require's marker for a chunk that returned nothing
}

TEST_F(ScriptLoadingTest, ScriptFilesRunByPathAreReadAsStored)
{
    writeScript("run/plain.lua", "record('plain ran')");
    writeScript("run/broken.lua", "this is not lua");
    writeScript("run/raises.lua", "error('raised')");
    writeScript("run/scrambled.lua", "record('never')", true);
    CCDirector::sharedDirector()->setNeedEncrypt(true);

    EXPECT_EQ(engine->executeScriptFile("run/plain.lua"), 0);
    EXPECT_EQ(engine->executeScriptFile("run/broken.lua"), 1);
    EXPECT_EQ(engine->executeScriptFile("run/raises.lua"), 1);
    EXPECT_EQ(engine->executeScriptFile("run/scrambled.lua"), 1);
    EXPECT_EQ(engine->executeScriptFile("run/none.lua"), 1);
    EXPECT_EQ(records(), std::vector<std::string>{"plain ran"});
}

TEST_F(ScriptLoadingTest, SearchPathsAndLoadersAreAddedInTheirPlaces)
{
    EXPECT_EQ(run("before = package.path"), "");
    engine->addSearchPath("/opt/scripts");
    EXPECT_EQ(run("assert(package.path == before .. ';/opt/scripts/?.lua', package.path)"), "");

    EXPECT_EQ(run("count, preload = #package.loaders, package.loaders[1]"), "");
    lua_CFunction first = [](lua_State *) { return 0; };
    lua_CFunction second = [](lua_State *) { return 0; };
    engine->addLuaLoader(nullptr); // nothing
    engine->addLuaLoader(first);
    engine->addLuaLoader(second);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), second);
    lua_rawgeti(L, -2, 3);
    EXPECT_EQ(lua_tocfunction(L, -1), first);
    lua_rawgeti(L, -3, 4);
    EXPECT_EQ(lua_tocfunction(L, -1), tern2d_lua_loader); // the engine's own searcher moved up
    lua_settop(L, 0);
    EXPECT_EQ(run("assert(#package.loaders == count + 2 and package.loaders[1] == preload)"), "");
}

} // namespace
