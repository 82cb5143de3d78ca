#include "tolua/tolua_root.h"

namespace {

// The root table is also kept in the registry under this constant's address (a light userdata key), which
// the per-push lookup reaches without hashing the table's name; both keys are always set together.
const char kRootAlias = 0;

// Pushes the root table, creating it when a state never got one.
void pushRoot(lua_State *L)
{
    lua_pushlightuserdata(L, const_cast<char *>(&kRootAlias));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_pushstring(L, TOLUA_VALUE_ROOT);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, TOLUA_VALUE_ROOT);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, const_cast<char *>(&kRootAlias));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// tolua.isnull(value): true for nil and for a userdata whose object is gone (or never was).
int isnull(lua_State *L)
{
    bool null = true;
    if (lua_isuserdata(L, 1)) {
        void *block = lua_touserdata(L, 1);
        null = !block || (!lua_islightuserdata(L, 1) && *static_cast<void **>(block) == nullptr);
    } else if (!lua_isnoneornil(L, 1)) {
        null = false;
    }
    lua_pushboolean(L, null);
    return 1;
}

} // namespace

void tolua_root_open(lua_State *L)
{
    tolua_open(L);
    pushRoot(L);
    lua_pop(L, 1);

    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "isnull");
        lua_pushcfunction(L, isnull);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void tolua_pushusertype_and_addtoroot(lua_State *L, void *value, const char *type)
{
    // The packaged runtime dereferences the metatable of `type` unchecked: a name no binding registered
    // pushes nothing instead.
    if (value) {
        luaL_getmetatable(L, type);
        const bool registered = lua_istable(L, -1);
        lua_pop(L, 1);
        if (!registered) {
            return;
        }
    }
    const int top = lua_gettop(L);
    tolua_pushusertype(L, value, type);
    if (value && lua_gettop(L) > top && lua_isuserdata(L, -1)) {
        lua_pushvalue(L, -1);
        tolua_add_value_to_root(L, value);
    }
}

void tolua_add_value_to_root(lua_State *L, void *ptr)
{
    pushRoot(L);                  // value root
    lua_pushlightuserdata(L, ptr); // value root ptr
    lua_pushvalue(L, -3);          // value root ptr value
    lua_rawset(L, -3);             // value root
    lua_pop(L, 2);
}

void tolua_remove_value_from_root(lua_State *L, void *ptr)
{
    pushRoot(L);
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
