// Hand-written bindings run their body through tolua_catchexcept: a C++ exception becomes a Lua error, raised
// only after the catch block has ended, so the error's long jump never crosses a live handler or destructor.
#pragma once

#include <cstdio>
#include <exception>

#include "tolua++.h"

template <typename Body>
int tolua_catchexcept(lua_State *L, const char *functionName, Body &&body)
{
    char message[512];
    try {
        return body();
    } catch (const std::exception &e) {
        snprintf(message, sizeof message, "error in function '%s': %s", functionName, e.what());
    } catch (...) {
        snprintf(message, sizeof message, "error in function '%s': unknown exception", functionName);
    }
    return luaL_error(L, "%s", message);
}
