// Hand-written engine bindings the generator cannot produce: the two-number forms of point and size
// setters. They go into the class tables the generated bindings made.
#pragma once

#include <cstddef>

extern "C" {
#include "lua.h"
}

namespace tern2d_lua {

// A hand-written function and the class table it goes into.
struct ManualFunction
{
    const char *className;
    const char *name;
    lua_CFunction function;
};

// Sets each function into its class's table, in order (a later entry of the same name replaces an earlier
// one); a class without a table is skipped.
void registerManualFunctions(lua_State *L, const ManualFunction *functions, size_t count);
template <size_t N> void registerManualFunctions(lua_State *L, const ManualFunction (&functions)[N])
{
    registerManualFunctions(L, functions, N);
}

} // namespace tern2d_lua

// Sets the functions into the classes' tables (a class the generated bindings did not register gets
// nothing); returns 0.
int register_all_tern2d_manual(lua_State *L);
