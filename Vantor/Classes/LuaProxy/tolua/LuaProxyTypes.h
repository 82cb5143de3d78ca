// The classes that the script event handler pushes and that no binding set registers: LuaEventHandler (a
// layer) and CCBAnimationManager (an object), declared without functions so that scripts receive them as
// typed values. Run once on a state after the engine's bindings; the proxy's own open function runs it.
#pragma once

extern "C" {
#include "lua.h"
}

// Returns 0 (it leaves nothing on the stack).
int tolua_LuaProxyTypes_open(lua_State *L);
