// The game manager seen from the scripts: the game's three binding sets in the engine's Lua state and
// the global that start-up publishes. Main thread only.
#include "GameManager.h"

#include "LuaVM.h"
#include "tolua/CCRemoveSelfLua.h"
#include "tolua/VantorExtensionNatives.h"
#include "tolua/VantorToLua.h"
#include "tolua/tolua_fast.h"

bool GameManager::setLuaState(lua_State *L)
{
    Singleton<ScriptVM>::GetSingleton().setLuaState(L);
    if (L == nullptr) {
        return true;
    }
    // The game's classes name engine classes as their bases, which the script runtime registered first.
    tolua__open(L);
    tolua_VantorExtension_open(L);
    tolua_CCRemoveSelf_open(L);
    // The runtime's fast method lookup covers only the classes registered before it ran; running it
    // again gives the game's classes the same lookup (classes that have it keep it).
    tolua_fast_index_open(L);
    return true;
}

bool GameManager::initlize()
{
    // Nothing is held yet at launch; the list only starts empty.
    m_battleRes.clear();
    publishToLua();
    buildShaderPrograms();
    m_pendingSends.clear();
    return true;
}

void GameManager::publishToLua()
{
    Singleton<ScriptVM>::GetSingleton().setUserTypePointer("GameManager", "GameManager", this);
}
