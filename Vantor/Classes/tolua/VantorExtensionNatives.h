// The hand-written half of the game's script extension: the fourteen typed containers and the timed
// action, registered by tolua_VantorExtension_open (VantorExtension.pkg) before its generated classes.
#pragma once

struct lua_State;

// Registers the container classes vector_T_ and deque_T_ and the class TimeTickAction into the module
// that is open (the global table).
void tolua_VantorExtension_register_natives(lua_State *tolua_S);

// The registration function of the extension (generated from VantorExtension.pkg).
int tolua_VantorExtension_open(lua_State *tolua_S);
