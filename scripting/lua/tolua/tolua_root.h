// Additions to the binding runtime's push operations: the value root that keeps the userdata of live
// engine objects from being collected, and the `tolua.isnull` utility for scripts.
#pragma once

#include "tolua++.h"

#define TOLUA_VALUE_ROOT "tolua_value_root"

// Creates the root table when it is missing and adds `isnull` to the `tolua` table (opening the binding
// runtime first when needed). Run before the first rooted push.
void tolua_root_open(lua_State *L);

// Pushes like tolua_pushusertype (nil for null; nothing when `type` is not registered) and roots the
// userdata pushed for a non-null value. Leaves what tolua_pushusertype left.
void tolua_pushusertype_and_addtoroot(lua_State *L, void *value, const char *type);

// root[ptr] = the value on top of the stack, which is popped.
void tolua_add_value_to_root(lua_State *L, void *ptr);
// root[ptr] = nil.
void tolua_remove_value_from_root(lua_State *L, void *ptr);
