// RAII guards for the Lua stack around calls from the engine into Lua.
#pragma once

#include "tolua++.h"

namespace tern2d {

// Puts the stack back to the height it had when the guard was made. Every engine-to-Lua call uses one, so
// an event fired from inside a binding leaves that binding's arguments where they were.
class LuaStackRestore
{
public:
    explicit LuaStackRestore(lua_State *L) : L(L), top(lua_gettop(L)) {}
    ~LuaStackRestore() { lua_settop(L, top); }
    LuaStackRestore(const LuaStackRestore &) = delete;
    LuaStackRestore &operator=(const LuaStackRestore &) = delete;

    int height() const { return top; }

private:
    lua_State *L;
    int top;
};

// States how a scope changes the stack height. Test builds (NDEBUG not defined) check it on exit, log a
// mismatch and count it; release builds check nothing.
class LuaStackCheck
{
public:
    LuaStackCheck(lua_State *L, int expectedChange, const char *where);
    ~LuaStackCheck();
    LuaStackCheck(const LuaStackCheck &) = delete;
    LuaStackCheck &operator=(const LuaStackCheck &) = delete;

    // Mismatches seen since the process started.
    static int failures();
    // For tests that provoke a mismatch on purpose.
    static void resetFailures(int count);

private:
#ifndef NDEBUG
    lua_State *L;
    int expected;
    const char *where;
#endif
};

} // namespace tern2d
