#include "GameScriptTest.h"

#include "LuaVM.h"
#include "tolua/VantorToLua.h"

using namespace tern2d;

namespace {

std::vector<std::string> g_records;

int luaRecord(lua_State *L)
{
    std::string line;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        line += (i > 1 ? " " : "") + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    g_records.push_back(line);
    return 0;
}

} // namespace

void GameScriptTest::SetUp()
{
    HeadlessDirectorTest::SetUp();
    CCScriptEngineManager::sharedManager()->setScriptEngine(CCLuaEngine::defaultEngine());
    stack = CCLuaEngine::defaultEngine()->getLuaStack();
    L = stack->getLuaState();
    lua_settop(L, 0);
    // The order of start-up: the VM takes the state, the game's classes are registered, the manager is
    // published and then builds its programs.
    Singleton<ScriptVM>::GetSingleton().setLuaState(L);
    ASSERT_EQ(tolua__open(L), 1);
    gm.publishToLua();
    ASSERT_TRUE(gm.buildShaderPrograms());
    lua_register(L, "record", luaRecord);
    g_records.clear();
}

void GameScriptTest::TearDown()
{
    EXPECT_EQ(lua_gettop(L), 0) << "the test left values on the Lua stack";
    lua_settop(L, 0);
    gm.disConnect();
    gm.update(0); // runs (and so drops) the calls the test queued
    gm.releaseShaderPrograms();
    // Closes the state; the next test opens a fresh one.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    Singleton<ScriptVM>::GetSingleton().setLuaState(nullptr);
    HeadlessDirectorTest::TearDown();
}

std::string GameScriptTest::run(const std::string &code)
{
    const int top = lua_gettop(L);
    std::string error;
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object)";
    }
    lua_settop(L, top);
    return error;
}

std::vector<std::string> GameScriptTest::takeRecords()
{
    std::vector<std::string> lines;
    lines.swap(g_records);
    return lines;
}

void GameScriptTest::setObject(const char *name, CCObject *object, const char *type)
{
    stack->pushCCObject(object, type);
    lua_setglobal(L, name);
}

void GameScriptTest::setValue(const char *name, void *value, const char *type)
{
    tolua_pushusertype(L, value, type);
    lua_setglobal(L, name);
}
