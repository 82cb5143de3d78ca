// The widget and animation classes' generated binding package (bindings/studio/Studio.pkg).
#pragma once

#include "tolua++.h"

// Registers the widget and animation classes, type names and constants into the state; returns 1.
TOLUA_API int tolua_Studio_open(lua_State *tolua_S);
