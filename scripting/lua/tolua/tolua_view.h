// Views of struct members: a field getter pushes a pointer into its instance's own storage, and the view
// keeps the instance's userdata alive, so that a view of a script-owned value never outlives the memory it
// points into.
#pragma once

#include "tolua++.h"

// Pushes `member` under `type` as tolua_pushusertype does (plain, never collected; the same userdata while
// it is cached) and ties the value at `parent` (the instance the member lies in) to the pushed userdata:
// the parent stays alive as long as the view does. Generated field getters call this for struct members
// (see tolua_postprocess.cmake).
void tolua_pushmemberview(lua_State *L, int parent, void *member, const char *type);
