// The game manager seen from the scripts: the global that start-up publishes. Main thread only.
#include "GameManager.h"

#include "LuaVM.h"

void GameManager::publishToLua()
{
    Singleton<ScriptVM>::GetSingleton().setUserTypePointer("GameManager", "GameManager", this);
}
