// Faster paths for the steps every bound method call takes: finding the method on the userdata, checking
// the instance's and the arguments' types, and reading them. Each answers exactly what the binding runtime
// answers and hands every case it does not cover to the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tolua++.h"

// The helpers below are a few instructions each around one Lua API call; in the large generated files the
// compiler would otherwise call most of them out of line, which costs a bound call more than their bodies.
#define TOLUA_FAST_INLINE inline __attribute__((always_inline))

// Replaces the method-lookup handler of every class registered so far with a Lua function that finds the
// methods of userdata without a peer table in the class tables (so the JIT compiler can follow the lookup),
// and defers to the runtime's own handler for peers, fields, keys that are not strings, and misses. The
// assignment handler of the same classes and the script functions that reach peer tables (tolua.setpeer,
// tolua.getpeer, tolua.cast, debug.setfenv, debug.getfenv) are wrapped so that every userdata given a peer
// table is noted and keeps the runtime's full lookup; native code gives peers through tolua.setpeer too.
// Classes registered later keep the runtime's handlers, which behave alike; running this again covers them.
// It first gives every class the class-table handlers (tolua/tolua_classtable.h), to which the fast lookup
// hands whatever it does not answer itself.
void tolua_fast_index_open(lua_State *L);

// The part of tolua_isusertype_cached below that looks at the value itself; `luaType` is lua_type(L, lo).
int tolua_isusertype_cached_value(lua_State *L, int lo, int luaType, const char *type, int def, tolua_Error *err);

// Accepted (metatable, type literal) pairs of the current generation; direct-mapped, main thread only. The
// hit path is inline in every binding; tolua_fast.cpp fills the entries.
struct tolua_FastCacheEntry
{
    const void *metatable;
    const char *type;
    unsigned int generation;
};
const unsigned int kToluaFastCacheSize = 512;
extern tolua_FastCacheEntry tolua_fast_cache[kToluaFastCacheSize];
extern unsigned int tolua_fast_generation;
// Where a full userdata keeps its metatable as a pointer, relative to its block, when the Lua runtime was
// found to keep it so; 0 otherwise (the check then asks the API).
extern std::ptrdiff_t tolua_fast_metatable_offset;

// Whether the usertype check reads metatables from the userdata themselves.
bool tolua_fast_reads_metatables();

TOLUA_FAST_INLINE unsigned int tolua_fast_cache_slot(const void *metatable, const char *type)
{
    const uintptr_t hash = (reinterpret_cast<uintptr_t>(metatable) >> 4) ^ (reinterpret_cast<uintptr_t>(type) >> 1);
    return static_cast<unsigned int>((hash ^ (hash >> 9)) % kToluaFastCacheSize);
}

TOLUA_FAST_INLINE bool tolua_fast_remembered(const void *metatable, const char *type)
{
    const tolua_FastCacheEntry &entry = tolua_fast_cache[tolua_fast_cache_slot(metatable, type)];
    return entry.metatable == metatable && entry.type == type && entry.generation == tolua_fast_generation;
}

// tolua_isusertype_cached for a value whose lua_type the caller has read already.
TOLUA_FAST_INLINE int tolua_isusertype_cached_typed(lua_State *L, int lo, int luaType, const char *type, int def,
                                         tolua_Error *err)
{
    switch (luaType) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TBOOLEAN:
    case LUA_TFUNCTION:
        err->index = lo;
        err->array = 0;
        err->type = type;
        return 0;
    case LUA_TUSERDATA:
        // A remembered pair answers without pushing the metatable: it is read from the userdata's header.
        if (tolua_fast_metatable_offset != 0) {
            const void *metatable;
            std::memcpy(&metatable, static_cast<const char *>(lua_touserdata(L, lo)) + tolua_fast_metatable_offset,
                        sizeof metatable);
            if (metatable && tolua_fast_remembered(metatable, type)) {
                return 1;
            }
        }
        return tolua_isusertype_cached_value(L, lo, luaType, type, def, err);
    default:
        return tolua_isusertype_cached_value(L, lo, luaType, type, def, err);
    }
}

// tolua_isusertype, remembering the type pairs it accepted. `type` must be a string literal: the cache is
// keyed by its address. Generated bindings call this in place of tolua_isusertype. A number, string, boolean
// or function is never a usertype: the runtime's answer and error record, inline and without its lookups,
// since the overload chains ask this for every argument of a variant that does not fit.
TOLUA_FAST_INLINE int tolua_isusertype_cached(lua_State *L, int lo, const char *type, int def, tolua_Error *err)
{
    return tolua_isusertype_cached_typed(L, lo, lua_type(L, lo), type, def, err);
}

// The generated check of an object argument, "is value nil, or else not a `type`", reading the value's type
// once: nil gives the runtime's "value" error record, anything else the usertype check's answer, negated.
TOLUA_FAST_INLINE int tolua_fast_isnil_or_notusertype(lua_State *L, int lo, const char *type, int def, tolua_Error *err)
{
    const int luaType = lua_type(L, lo);
    if (luaType == LUA_TNIL) {
        return tolua_isvaluenil(L, lo, err);
    }
    return !tolua_isusertype_cached_typed(L, lo, luaType, type, def, err);
}

// Forgets every remembered answer; each new Lua state starts a new generation.
void tolua_fast_new_generation();

// The runtime's argument checks and readers with their common case inline; every other case goes to the
// runtime's function, so the answers and error records are the runtime's. Generated bindings call these
// through the post-processing of the generator's output.
TOLUA_FAST_INLINE int tolua_fast_isnumber(lua_State *L, int lo, int def, tolua_Error *err)
{
    return lua_type(L, lo) == LUA_TNUMBER || tolua_isnumber(L, lo, def, err);
}

TOLUA_FAST_INLINE int tolua_fast_isstring(lua_State *L, int lo, int def, tolua_Error *err)
{
    return lua_type(L, lo) == LUA_TSTRING || tolua_isstring(L, lo, def, err);
}

TOLUA_FAST_INLINE int tolua_fast_isboolean(lua_State *L, int lo, int def, tolua_Error *err)
{
    return lua_type(L, lo) == LUA_TBOOLEAN || tolua_isboolean(L, lo, def, err);
}

// Only nil is "value nil"; an absent argument is not (another check reports it).
TOLUA_FAST_INLINE int tolua_fast_isvaluenil(lua_State *L, int lo, tolua_Error *err)
{
    return lua_type(L, lo) == LUA_TNIL && tolua_isvaluenil(L, lo, err);
}

TOLUA_FAST_INLINE int tolua_fast_isnoobj(lua_State *L, int lo, tolua_Error *err)
{
    return lua_gettop(L) < std::abs(lo) || tolua_isnoobj(L, lo, err);
}

// A full or light userdata holds the pointer in its block; nil, absent arguments and tables standing for an
// instance go to the runtime.
TOLUA_FAST_INLINE void *tolua_fast_tousertype(lua_State *L, int narg, void *def)
{
    void *block = lua_touserdata(L, narg);
    return block ? *static_cast<void **>(block) : tolua_tousertype(L, narg, def);
}

// A number other than 0 was present; 0 may also stand for an absent argument, which reads as `def`.
TOLUA_FAST_INLINE lua_Number tolua_fast_tonumber(lua_State *L, int narg, lua_Number def)
{
    const lua_Number number = lua_tonumber(L, narg);
    return number != 0 ? number : tolua_tonumber(L, narg, def);
}
