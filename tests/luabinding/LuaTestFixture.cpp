/*
 * Installs a fresh script setup around each test and gives it ways to run Lua code and see the
 * outcome. SetUp resets the file utilities, opens an autorelease pool and installs the engine,
 * then remembers the running count of stack check failures; TearDown compares against that count
 * and undoes the steps. Scripts answer back through globals, through the error text of run(), or
 * through record(), whose lines are kept in a file-level list.
 */
#include "LuaTestFixture.h"

#include "CallCoverage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "platform/CCFileUtils.h"
#include "tern2d_support/LuaStackGuard.h"

using namespace tern2d;

namespace luatest {

const char *const kCallHelpers = R"(
function err(f, ...) local ok, e = pcall(f, ...) return ok and "no error" or tostring(e) end
function c3(r, g, b) local c = ccColor3B() c.r, c.g, c.b = r, g, b return c end
)";

namespace {

// Shared by all tests of the process because lua_record is a plain C function without access to
// the fixture; SetUp empties it.
std::vector<std::string> g_records;

int lua_record(lua_State *L)
{
    const int n = lua_gettop(L);
    std::string line;
    for (int i = 1; i <= n; ++i) {
        // Going through Lua's own tostring honours __tostring metamethods: record(1, nil, "a")
        // adds the line "1 nil a", and record() adds an empty one.
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (i > 1) {
            line += ' ';
        }
        line += lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
    }
    g_records.push_back(line);
    return 0;
}

void makeDirectories(const std::string &path)
{
    // Makes each prefix that ends before a slash: "/tmp/a/b.lua" gives "/tmp" and "/tmp/a", while
    // the last part is left to be the file. mkdir's failure on a directory that exists is ignored.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

void removeTree(const std::string &path)
{
    const std::string command = "rm -rf '" + path + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "could not remove %s\n", path.c_str());
    }
}

} // namespace

void LuaTest::SetUp()
{
    char pattern[] = "/tmp/luabinding-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scriptDir = pattern;
    // Purged before use, so the instance that receives the search path has no state from an
    // earlier test.
    CCFileUtils::purgeFileUtils();
    CCFileUtils::sharedFileUtils()->setSearchPaths({scriptDir});

    // Objects autoreleased during the test collect in this pool until TearDown pops it, with the
    // engine still installed.
    CCPoolManager::sharedPoolManager()->push();
    engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    stack = engine->getLuaStack();
    L = stack->getLuaState();
    lua_register(L, "record", lua_record);
    g_records.clear();
    stackChecksAtStart = LuaStackCheck::failures();
}

void LuaTest::TearDown()
{
    EXPECT_EQ(lua_gettop(L), 0) << "the test left values on the Lua stack";
    EXPECT_EQ(LuaStackCheck::failures(), stackChecksAtStart);
    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    // The director is shared between tests, so a flag one of them set must not reach the next.
    CCDirector::sharedDirector()->setNeedEncrypt(false);
    CCFileUtils::purgeFileUtils();
    removeTree(scriptDir);
}

std::string LuaTest::run(const std::string &code)
{
    const int top = lua_gettop(L);
    // Leaves only debug.traceback on the stack, at index top + 1, where lua_pcall looks for its
    // handler. A syntax error stops at loading and so carries no traceback.
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_remove(L, -2);
    std::string error;
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, top + 1) != 0) {
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object)";
    }
    lua_settop(L, top);
    return error;
}

std::string LuaTest::global(const char *name)
{
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name);
    lua_call(L, 1, 1);
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

void LuaTest::writeScript(const std::string &relativePath, const std::string &text, bool scrambled)
{
    const std::string path = scriptDir + "/" + relativePath;
    makeDirectories(path);
    std::string bytes = text;
    if (scrambled) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The key repeats every 16 bytes, so byte 16 uses sKey[0] again; applying the same XOR
            // twice gives the text back.
            bytes[i] = static_cast<char>(bytes[i] ^ CCFileUtils::sKey[i % 16]);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

int LuaTest::refGlobalFunction(const char *name)
{
    lua_getglobal(L, name);
    const int handler = toluafix_ref_function(L, -1, 0);
    lua_pop(L, 1);
    return handler;
}

std::vector<std::string> &LuaTest::records()
{
    // A reference to the live list, so a test can clear it between two steps.
    return g_records;
}

std::vector<std::string> LuaTest::coverageRun(const std::vector<std::string> &classes, const std::string &directory)
{
    return runCoverage(L, classes, std::string(VANTOR_FIXTURES_DIR) + "/luabinding/" + directory,
                       [this](const std::string &code) { return run(code); });
}

void registerLateClass(lua_State *L, const char *name, const char *base)
{
    // The null names select the global module. The type name is registered before tolua_cclass,
    // which sets up the class on the metatable made for it.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, name);
    tolua_cclass(L, name, name, base, nullptr);
    tolua_endmodule(L);
}

} // namespace luatest
