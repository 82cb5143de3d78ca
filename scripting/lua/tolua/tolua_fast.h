// Faster paths for the two steps every bound method call takes: finding the method on the userdata and
// checking the instance's type. Both answer exactly what the binding runtime answers and hand every case
// they do not cover to it.
#pragma once

#include "tolua++.h"

// Replaces the method-lookup handler of every class registered so far with one that finds peer values and
// methods without the runtime's detours, and defers to the runtime's own handler for fields, keys that are
// not strings, and misses. Classes registered later keep the runtime's handler, which behaves alike.
void tolua_fast_index_open(lua_State *L);

// tolua_isusertype, remembering the type pairs it accepted. `type` must be a string literal: the cache is
// keyed by its address. Generated bindings call this in place of tolua_isusertype.
int tolua_isusertype_cached(lua_State *L, int lo, const char *type, int def, tolua_Error *err);

// Forgets every remembered answer; each new Lua state starts a new generation.
void tolua_fast_new_generation();
