/*
 * Compares the Lua stack height at the end of a scope with the height that was promised at its
 * start; each mismatch is logged and added to one process-wide counter.
 */
#include "tern2d_support/LuaStackGuard.h"

#include "platform/CCCommon.h"

namespace tern2d {

namespace {

int s_failures = 0;

} // namespace

#ifndef NDEBUG
// The target height is fixed here: with 3 values on the stack and an expectedChange of 1, the
// destructor accepts only 4.
LuaStackCheck::LuaStackCheck(lua_State *L, int expectedChange, const char *where)
    : L(L)
    , expected(lua_gettop(L) + expectedChange)
    , where(where)
{
}

LuaStackCheck::~LuaStackCheck()
{
    const int found = lua_gettop(L);
    if (found != expected) {
        ++s_failures;
        CCLog("Lua stack check failed in %s: expected height %d, found %d", where, expected, found);
    }
}
#else
LuaStackCheck::LuaStackCheck(lua_State *, int, const char *) {}
LuaStackCheck::~LuaStackCheck() {}
#endif

int LuaStackCheck::failures()
{
    return s_failures;
}

void LuaStackCheck::resetFailures(int count)
{
    s_failures = count;
}

} // namespace tern2d
