#include "tolua/tolua_fix.h"

#include <cstdio>
#include <cstdlib>

#include "cocoa/CCObject.h"
#include "tolua/tolua_owned.h"
#include "tolua/tolua_root.h"

namespace {

// Handler ids come from one process-wide counter and are never reused, across states too.
int s_function_ref_id = 0;

// Each mapping table is also kept in the registry under the address of a constant of this file (a light
// userdata key), which the per-push lookups reach without hashing the table's name; both keys are always set
// together.
const char kPtrMappingAlias = 0;
const char kTypeMappingAlias = 0;
const char kFunctionMappingAlias = 0;

// registry[key] = registry[alias] = the table on top of the stack, which stays there.
void setRegistryTable(lua_State *L, const char *key, const void *alias)
{
    lua_pushstring(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<void *>(alias));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void newRegistryTable(lua_State *L, const char *key, const void *alias)
{
    lua_newtable(L);
    setRegistryTable(L, key, alias);
    lua_pop(L, 1);
}

// Pushes registry[key], made an empty table when toluafix_open has not run in this state.
void pushRegistryTable(lua_State *L, const char *key, const void *alias)
{
    lua_pushlightuserdata(L, const_cast<void *>(alias));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
    }
    setRegistryTable(L, key, alias);
}

int absoluteIndex(lua_State *L, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// Whether this state's pointer map knows `refid`.
bool isMapped(lua_State *L, int refid)
{
    pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING, &kPtrMappingAlias);
    lua_rawgeti(L, -1, refid);
    const bool mapped = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return mapped;
}

} // namespace

void toluafix_open(lua_State *L)
{
    newRegistryTable(L, TOLUA_REFID_PTR_MAPPING, &kPtrMappingAlias);
    newRegistryTable(L, TOLUA_REFID_TYPE_MAPPING, &kTypeMappingAlias);
    newRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING, &kFunctionMappingAlias);
}

int toluafix_pushusertype_ccobject(lua_State *L, int refid, int *p_refid, void *ptr, const char *type)
{
    if (!ptr || !p_refid) {
        lua_pushnil(L);
        return -1;
    }
    // An id recorded by an earlier Lua state (tests open several in turn) is recorded again in this one,
    // so that the object is still detached here when it dies.
    if (*p_refid == 0 || !isMapped(L, *p_refid)) {
        *p_refid = refid;

        pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING, &kPtrMappingAlias);
        lua_pushlightuserdata(L, ptr);
        lua_rawseti(L, -2, refid);
        lua_pop(L, 1);

        pushRegistryTable(L, TOLUA_REFID_TYPE_MAPPING, &kTypeMappingAlias);
        lua_pushstring(L, type);
        lua_rawseti(L, -2, refid);
        lua_pop(L, 1);
    }
    // A reference the script owns must not keep its own userdata alive, or the collector never runs.
    if (toluafix_isscriptowned(L, static_cast<tern2d::CCObject *>(ptr))) {
        tolua_pushusertype(L, ptr, type);
    } else {
        tolua_pushusertype_and_addtoroot(L, ptr, type);
    }
    return 0;
}

void toluafix_pushccobject(lua_State *L, void *ptr, const char *type)
{
    if (!ptr) {
        lua_pushnil(L);
        return;
    }
    tern2d::CCObject *object = static_cast<tern2d::CCObject *>(ptr);
    toluafix_pushusertype_ccobject(L, static_cast<int>(object->objectId), &object->scriptObjectId, ptr, type);
}

int toluafix_remove_ccobject_by_refid(lua_State *L, int refid)
{
    if (refid == 0) {
        return -1;
    }
    const int top = lua_gettop(L);

    // Pointer map entry.
    pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING, &kPtrMappingAlias); // ptrs
    lua_rawgeti(L, -1, refid);                      // ptrs ptr
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -2;
    }
    void *ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    toluafix_forget_object(L, ptr);
    lua_pushnil(L);
    lua_rawseti(L, -2, refid);
    lua_pop(L, 1);

    // Type map entry.
    pushRegistryTable(L, TOLUA_REFID_TYPE_MAPPING, &kTypeMappingAlias); // types
    lua_rawgeti(L, -1, refid);                       // types type
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        printf("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p\n", refid, ptr);
        return -1;
    }
    const char *type = lua_tostring(L, -1);
    lua_pushnil(L);
    lua_rawseti(L, -3, refid); // types type (the string stays referenced on the stack)

    // The cache of the class family that holds the userdata, else the global one.
    luaL_getmetatable(L, type); // types type mt
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2); // types type mt ubox
    } else {
        lua_pushnil(L);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    const int ubox = lua_gettop(L);

    tolua_remove_value_from_root(L, ptr);

    if (!lua_istable(L, ubox)) {
        lua_settop(L, top);
        return -3;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox); // ... ubox ud
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    if (!lua_isuserdata(L, -1) || lua_islightuserdata(L, -1)) {
        printf("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s\n", refid, ptr, type);
        lua_settop(L, top);
        return -1;
    }

    // Drop the peer table, then clear the pointer slot.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    *static_cast<void **>(lua_touserdata(L, -1)) = nullptr;

    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, ubox);

    lua_settop(L, top);
    return 0;
}

int toluafix_ref_function(lua_State *L, int lo, int)
{
    if (!lua_isfunction(L, lo)) {
        return 0;
    }
    lo = absoluteIndex(L, lo);
    const int refid = ++s_function_ref_id;
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING, &kFunctionMappingAlias);
    lua_pushvalue(L, lo);
    lua_rawseti(L, -2, refid);
    lua_pop(L, 1);
    return refid;
}

void toluafix_get_function_by_refid(lua_State *L, int refid)
{
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING, &kFunctionMappingAlias);
    lua_rawgeti(L, -1, refid);
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State *L, int refid)
{
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING, &kFunctionMappingAlias);
    lua_pushnil(L);
    lua_rawseti(L, -2, refid);
    lua_pop(L, 1);
}

int toluafix_isfunction(lua_State *L, int lo, const char *, int, tolua_Error *err)
{
    if (lua_gettop(L) >= std::abs(lo) && lua_isfunction(L, lo)) {
        return 1;
    }
    err->index = lo;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}

int toluafix_last_function_refid()
{
    return s_function_ref_id;
}
