// Lua functions handed to native code as bridge function ids, and the Lua state the bridge serves.
#pragma once

#include "tolua++.h"

namespace tern2d {

class CCLuaBridge
{
public:
    // The id of the function at `functionIndex` (one id per distinct function, first id 1), whose retain
    // count grows by one; the new count goes to *retainCountReturn when that is not null. The stack is left
    // as it was.
    static int retainLuaFunction(lua_State *L, int functionIndex, int *retainCountReturn);

    static lua_State *getLuaState() { return s_luaState; }

protected:
    static lua_State *s_luaState;
};

} // namespace tern2d
