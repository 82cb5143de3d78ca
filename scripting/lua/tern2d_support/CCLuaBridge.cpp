/*
 * Gives Lua functions integer ids that native code can hold. Two registry tables carry the state:
 * one maps function to id, the other id to retain count. As the first uses the function itself as
 * key, the function is not garbage collected while its entry stands.
 */
#include "tern2d_support/CCLuaBridge.h"

namespace tern2d {

namespace {

const char *const kFunctionIdKey = "lua_bridge_function_id";
const char *const kFunctionRetainKey = "lua_bridge_function_id_retain";

// Raised before use, so 0 is never given out as an id.
int s_newFunctionId = 0;

// Pushes registry[key], replacing a missing value or one that is not a table with a new table.
void pushBridgeTable(lua_State *L, const char *key)
{
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, key);
        // lua_rawset pops a key and a value; this copy is the one consumed, so the table itself
        // stays on top for the caller.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

} // namespace

lua_State *CCLuaBridge::s_luaState = nullptr;

int CCLuaBridge::retainLuaFunction(lua_State *L, int functionIndex, int *retainCountReturn)
{
    const int top = lua_gettop(L);
    // The pushes below would shift a relative index, so it is made absolute: with top 3, -1
    // becomes 3. Pseudo-indices stay as they are.
    if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX) {
        functionIndex = top + functionIndex + 1;
    }
    pushBridgeTable(L, kFunctionIdKey);
    const int ids = lua_gettop(L);
    pushBridgeTable(L, kFunctionRetainKey);
    const int retains = lua_gettop(L);

    lua_pushvalue(L, functionIndex);
    lua_rawget(L, ids);
    int functionId = 0;
    if (lua_type(L, -1) == LUA_TNUMBER) {
        functionId = static_cast<int>(lua_tointeger(L, -1));
    } else {
        functionId = ++s_newFunctionId;
        lua_pushvalue(L, functionIndex);
        lua_pushinteger(L, functionId);
        lua_rawset(L, ids);
    }
    lua_pop(L, 1);

    lua_rawgeti(L, retains, functionId);
    const int retainCount = (lua_type(L, -1) == LUA_TNUMBER ? static_cast<int>(lua_tointeger(L, -1)) : 0) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, retainCount);
    lua_rawseti(L, retains, functionId);

    if (retainCountReturn) {
        *retainCountReturn = retainCount;
    }
    lua_settop(L, top);
    return functionId;
}

} // namespace tern2d
