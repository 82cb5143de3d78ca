// Hand-written engine bindings the generator cannot produce: the two-number forms of point and size
// setters. They go into the class tables the generated bindings made.
#pragma once

extern "C" {
#include "lua.h"
}

// Sets the functions into the classes' tables (a class the generated bindings did not register gets
// nothing); returns 0.
int register_all_tern2d_manual(lua_State *L);
