// The engine's generated binding package (bindings/Tern2d.pkg).
#pragma once

#include "tolua++.h"

// Registers the engine's classes, functions and constants into the state; returns 1.
TOLUA_API int tolua_Tern2d_open(lua_State *tolua_S);
