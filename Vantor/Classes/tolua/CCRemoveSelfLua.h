// The engine's remove-self action in a Lua state: tolua_CCRemoveSelf_open registers it.
#pragma once

#include "tolua++.h"

TOLUA_API int tolua_CCRemoveSelf_open(lua_State *tolua_S);
