// The game manager's two launch operations: setLuaState registers the game's three binding sets in the
// engine's state, initlize publishes the manager, builds its programs and empties the pending sends.
#include <gtest/gtest.h>

#include "GameManager.h"
#include "LuaVM.h"
#include "support/HeadlessDirector.h"
#include "tern2d_support/CCLuaEngine.h"

using namespace tern2d;

namespace {

class GameManagerLaunch : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        CCScriptEngineManager::sharedManager()->setScriptEngine(CCLuaEngine::defaultEngine());
        L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    }

    void TearDown() override
    {
        gm.releaseShaderPrograms();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        Singleton<ScriptVM>::GetSingleton().setLuaState(nullptr);
        HeadlessDirectorTest::TearDown();
    }

    // The value of a Lua expression through tostring, or the error.
    std::string eval(const std::string &expression)
    {
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            result = std::string("error: ") + lua_tostring(L, -1);
        } else {
            result = lua_tostring(L, -1);
        }
        lua_settop(L, top);
        return result;
    }

    GameManager &gm = GameManager::GetSingleton();
    lua_State *L = nullptr;
};

TEST_F(GameManagerLaunch, TheBindingsComeFirstThenTheGlobalTheProgramsAndAnEmptySendQueue)
{
    gm.disConnect();
    gm.sendMsg("sent while no link was up");
    ASSERT_FALSE(gm.getPendingSends().empty());
    gm.releaseShaderPrograms();

    EXPECT_TRUE(gm.setLuaState(L));
    EXPECT_EQ(Singleton<ScriptVM>::GetSingleton().getLuaState(), L);
    // The three sets: the game's classes, the script extension, the remove-self action; and GetGlobal.
    EXPECT_EQ(eval("type(GameManager)"), "table") << "only the class table so far";
    EXPECT_EQ(eval("type(KeyAnimNode)"), "table");
    EXPECT_EQ(eval("type(TimeTickAction)"), "table");
    EXPECT_EQ(eval("type(CCRemoveSelf)"), "table");
    EXPECT_EQ(eval("type(GetGlobal)"), "function");
    EXPECT_EQ(gm.getGrayProgram(), nullptr);

    EXPECT_TRUE(gm.initlize());
    EXPECT_EQ(eval("tolua.type(GameManager)"), "GameManager");
    EXPECT_EQ(eval("GameManager:getProductNum() == " + std::to_string(gm.getProductNum())), "true");
    EXPECT_NE(gm.getGrayProgram(), nullptr);
    EXPECT_NE(gm.getHalfProgram(), nullptr);
    EXPECT_TRUE(gm.getPendingSends().empty());
}

} // namespace
