#include "tolua/tolua_fast.h"

#include <cstdint>

namespace {

lua_CFunction s_runtimeIndex = nullptr;

// The runtime's lookup order without its detours: the userdata's peer table (with its own metatable, if any),
// then each class level's own entries. A level that has a field of that name, a key that is not a string,
// and every miss go to the runtime's handler.
int fastIndex(lua_State *L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_type(L, 2) != LUA_TSTRING) {
        return s_runtimeIndex(L);
    }
    lua_getfenv(L, 1);
    if (lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pushvalue(L, 2);
        lua_gettable(L, -2);
        if (!lua_isnil(L, -1)) {
            return 1;
        }
    }
    lua_settop(L, 2);
    if (!lua_getmetatable(L, 1)) {
        return s_runtimeIndex(L);
    }
    for (;;) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            return 1;
        }
        lua_pop(L, 1);
        lua_pushliteral(L, ".get");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) {
                break; // a field: its getter runs in the runtime's handler
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) {
            break;
        }
        lua_remove(L, -2);
    }
    lua_settop(L, 2);
    return s_runtimeIndex(L);
}

// Accepted (metatable, type literal) pairs of the current generation; direct-mapped, main thread only.
struct CacheEntry
{
    const void *metatable;
    const char *type;
    unsigned int generation;
};

const unsigned int kCacheSize = 512;
CacheEntry s_cache[kCacheSize];
// Starts at 1 so that the zeroed entries never match.
unsigned int s_generation = 1;

CacheEntry &slotFor(const void *metatable, const char *type)
{
    const uintptr_t hash = (reinterpret_cast<uintptr_t>(metatable) >> 4) ^ (reinterpret_cast<uintptr_t>(type) >> 1);
    return s_cache[(hash ^ (hash >> 9)) % kCacheSize];
}

} // namespace

void tolua_fast_new_generation()
{
    ++s_generation;
}

void tolua_fast_index_open(lua_State *L)
{
    const int top = lua_gettop(L);
    luaL_getmetatable(L, "CCObject");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    lua_CFunction runtimeIndex = lua_tocfunction(L, -1);
    lua_settop(L, top);
    if (!runtimeIndex || runtimeIndex == fastIndex) {
        return;
    }
    s_runtimeIndex = runtimeIndex;

    // Every class metatable lives in the registry under its type name and carries the runtime's handler.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            // Raw access: a class metatable's own metatable is its base class's, with the runtime's handlers.
            lua_pushliteral(L, "__index");
            lua_rawget(L, -2);
            const bool classTable = lua_tocfunction(L, -1) == runtimeIndex;
            lua_pop(L, 1);
            if (classTable) {
                lua_pushliteral(L, "__index");
                lua_pushcfunction(L, fastIndex);
                lua_rawset(L, -3);
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

int tolua_isusertype_cached(lua_State *L, int lo, const char *type, int def, tolua_Error *err)
{
    const int luaType = lua_type(L, lo);
    switch (luaType) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TBOOLEAN:
    case LUA_TFUNCTION:
        // Never a usertype: the runtime's answer and error record, without its lookups. The overload chains
        // ask this for every argument of a variant that does not fit.
        err->index = lo;
        err->array = 0;
        err->type = type;
        return 0;
    case LUA_TUSERDATA:
        break;
    default:
        return tolua_isusertype(L, lo, type, def, err);
    }
    if (!lua_getmetatable(L, lo)) {
        return tolua_isusertype(L, lo, type, def, err);
    }
    const void *metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    CacheEntry &entry = slotFor(metatable, type);
    if (entry.generation == s_generation && entry.metatable == metatable && entry.type == type) {
        return 1;
    }
    const int accepted = tolua_isusertype(L, lo, type, def, err);
    if (accepted) {
        entry = CacheEntry{metatable, type, s_generation};
    }
    return accepted;
}
