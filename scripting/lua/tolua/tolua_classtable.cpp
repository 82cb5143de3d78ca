#include "tolua/tolua_classtable.h"

namespace {

const char *const kCommonClassKey = "tolua_commonclass";

// The binding runtime's handlers; one runtime serves every state of the process.
lua_CFunction s_runtimeIndex = nullptr;
lua_CFunction s_runtimeNewindex = nullptr;

// __index(object, key). Plain C functions without upvalues: the fast method lookup calls the handler it
// finds on a class directly as its fallback.
int classIndex(lua_State *L)
{
    if (lua_type(L, 1) != LUA_TTABLE) {
        return s_runtimeIndex(L);
    }
    lua_settop(L, 2);
    lua_pushstring(L, kCommonClassKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int common = 3;
    // The handler runs because the name is not in the table itself: start at its base.
    if (lua_getmetatable(L, 1)) {
        while (lua_istable(L, -1) && !lua_rawequal(L, -1, common)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) {
                return 1;
            }
            lua_pop(L, 1);
            if (!lua_getmetatable(L, -1)) {
                break;
            }
            lua_remove(L, -2);
        }
    }
    lua_pushnil(L);
    return 1;
}

// Whether `key` (at 2) names a variable of the userdata at 1's classes that has a getter and no setter.
bool isReadOnlyVariable(lua_State *L)
{
    if (lua_type(L, 2) != LUA_TSTRING || !lua_getmetatable(L, 1)) {
        return false;
    }
    const int top = lua_gettop(L) - 1;
    bool readOnly = false;
    while (lua_istable(L, -1)) {
        const auto has = [L](const char *table) {
            lua_pushstring(L, table);
            lua_rawget(L, -2);
            bool found = false;
            if (lua_istable(L, -1)) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                found = !lua_isnil(L, -1);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            return found;
        };
        if (has(".set")) {
            break;
        }
        if (has(".get")) {
            readOnly = true;
            break;
        }
        if (!lua_getmetatable(L, -1)) {
            break;
        }
        lua_remove(L, -2);
    }
    lua_settop(L, top);
    return readOnly;
}

// __newindex(object, key, value).
int classNewindex(lua_State *L)
{
    if (lua_type(L, 1) != LUA_TTABLE) {
        // The runtime would keep the value in the object's own fields, where it hides the variable.
        if (isReadOnlyVariable(L)) {
            return luaL_error(L, "read-only variable '%s' cannot be assigned", lua_tostring(L, 2));
        }
        return s_runtimeNewindex(L);
    }
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

// table[event] = handler when table[event] is the runtime's handler `runtime` (table at the top).
void replaceHandler(lua_State *L, const char *event, lua_CFunction runtime, lua_CFunction handler)
{
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    const bool isRuntime = lua_tocfunction(L, -1) == runtime;
    lua_pop(L, 1);
    if (isRuntime) {
        lua_pushstring(L, event);
        lua_pushcfunction(L, handler);
        lua_rawset(L, -3);
    }
}

// The runtime's handler for `event` in the table at the top, unless it is already ours.
lua_CFunction runtimeHandler(lua_State *L, const char *event, lua_CFunction ours)
{
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    const lua_CFunction function = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    return function == ours ? nullptr : function;
}

} // namespace

void tolua_classtable_open(lua_State *L)
{
    const int top = lua_gettop(L);
    lua_pushstring(L, kCommonClassKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    // Every class's handlers are the ones the runtime gave its common class, found by the first call (one
    // runtime per process). A later call, from a package opened after the fast lookup, finds that lookup's
    // handlers there, which hand on to these: taking them would make the two hand on to each other for ever.
    if (!s_runtimeIndex) {
        s_runtimeIndex = runtimeHandler(L, "__index", classIndex);
    }
    if (!s_runtimeNewindex) {
        s_runtimeNewindex = runtimeHandler(L, "__newindex", classNewindex);
    }
    lua_pop(L, 1);
    if (!s_runtimeIndex || !s_runtimeNewindex) {
        lua_settop(L, top);
        return;
    }

    // Class metatables live in the registry under their type names (the plain and the "const " one).
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            replaceHandler(L, "__index", s_runtimeIndex, classIndex);
            replaceHandler(L, "__newindex", s_runtimeNewindex, classNewindex);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}
