// The game's classes in a Lua state: tolua__open registers them (the package name is empty).
#pragma once

#include "tolua++.h"

TOLUA_API int tolua__open(lua_State *tolua_S);
