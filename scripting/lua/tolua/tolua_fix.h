// The script runtime's tables beside the binding runtime: engine objects pushed to Lua with a stable id
// (so their userdata can be detached when they die), and Lua functions kept under integer handler ids.
// Main thread only, against the one Lua state.
#pragma once

#include "tolua++.h"

// The parameter type of bindings that take a Lua function: the function's new script handler id.
typedef int LUA_FUNCTION;

#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"

// Stores a new empty table under each of the three keys above (replacing what was there).
void toluafix_open(lua_State *L);

// Pushes an engine object: nil (and -1) for a null `ptr` or `p_refid`. The first push records *p_refid =
// refid with the address and `type` in the mapping tables; every push roots the userdata so that it lives
// as long as the object. Returns 0. The recorded type stays the one of the first push.
int toluafix_pushusertype_ccobject(lua_State *L, int refid, int *p_refid, void *ptr, const char *type);

// The push function the generated bindings use for every engine object result: `ptr` points to an object
// derived from CCObject with CCObject as its first base (the case for every engine class).
void toluafix_pushccobject(lua_State *L, void *ptr, const char *type);

// Detaches the userdata of a dying object: its mappings and root entry go, its peer table is dropped and
// its pointer slot set to null, so that later use from Lua raises the bindings' self error. 0 when a
// userdata was detached; -1 for refid 0 or a broken entry, -2 for an unknown refid, -3 when the userdata was
// already collected. Leaves the stack as it was.
int toluafix_remove_ccobject_by_refid(lua_State *L, int refid);

// The value at `lo` stored under a new script handler id (from 1, never reused); 0 when it is not a
// function. The function stays on the stack; `def` is unused.
int toluafix_ref_function(lua_State *L, int lo, int def);
// Pushes the function stored under `refid`, nil when there is none.
void toluafix_get_function_by_refid(lua_State *L, int refid);
// Forgets the function stored under `refid`; the id is never issued again.
void toluafix_remove_function_by_refid(lua_State *L, int refid);

// The argument check of a handler parameter: 1 when a function is at `lo`; otherwise fills `err` with
// "[not function]" and returns 0. An absent argument never passes.
int toluafix_isfunction(lua_State *L, int lo, const char *type, int def, tolua_Error *err);

// The last script handler id issued (0 before the first).
int toluafix_last_function_refid();
