#include "tolua/tolua_fast.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "tolua/tolua_classtable.h"

namespace {

// Registry key of the weak-keyed set of userdata that have, or may have, a peer table.
const char *const kPeeredKey = "tolua_fast_peered";

lua_CFunction s_runtimeIndex = nullptr;
lua_CFunction s_runtimeNewindex = nullptr;

// Makes the lookup handlers: maker(class) returns the handler function(object, key) of one class table.
// For a userdata of that very class without a peer table and a string key, it follows the runtime's order:
// each class level's own entry, from the class through its bases; a level that has a field of that name
// ends the search in the runtime's handler, and so does a found key that reads as a number (the runtime
// looks no further than the index operators for those). Every other case goes to `fallback`, the runtime's
// handler. Written in Lua, without loops, so that the JIT compiler records the whole lookup into the
// calling trace; each level hands on to its base's level by a tail call. No cache: a method a script adds
// to a class table, or a base a later registration gives a class, is seen by the next lookup.
const char kIndexMaker[] = R"(
local peered, fallback = ...
local loadstring, rawget, rawset, tonumber, type = loadstring, rawget, rawset, tonumber, type
local rawmetatable = debug and debug.getmetatable or getmetatable
-- Keys found in a class table that do not read as numbers; bounded by the names the class tables hold.
local plainKeys = {}
local levels = {}

local function checkedKey(object, key, value)
  if tonumber(key) == nil then
    plainKeys[key] = true
    return value
  end
  return fallback(object, key)
end

-- Each class gets functions of its own prototype: the JIT compiler then specializes a trace to the very
-- function and folds its upvalues (the class table, its base's level) into constants.
local levelSource = [[
local class, base, baseLevel, plainKeys, checkedKey, fallback = ...
local getmetatable, rawget, type = getmetatable, rawget, type
return function(object, key)
  local value = rawget(class, key)
  if value ~= nil then
    if plainKeys[key] then return value end
    return checkedKey(object, key, value)
  end
  local getters = rawget(class, ".get")
  if type(getters) == "table" and rawget(getters, key) ~= nil then return fallback(object, key) end
  -- A class table whose base changed since goes to the runtime.
  if getmetatable(class) ~= base then return fallback(object, key) end
  if baseLevel then return baseLevel(object, key) end
  return nil
end
]]

local entrySource = [[
local class, level, peered, fallback = ...
local getmetatable, rawget, type = getmetatable, rawget, type
return function(object, key)
  if type(key) == "string" and type(object) == "userdata" and not rawget(peered, object)
     and getmetatable(object) == class then
    return level(object, key)
  end
  return fallback(object, key)
end
]]

local function levelOf(class)
  local level = levels[class]
  if level then return level end
  local base = rawmetatable(class)
  local baseLevel = type(base) == "table" and levelOf(base) or nil
  level = loadstring(levelSource, "=tolua_fast")(class, base, baseLevel, plainKeys, checkedKey, fallback)
  levels[class] = level
  return level
end

-- A class's handler is made on its first lookup, so that classes scripts never use cost one closure.
return function(class)
  local function firstLookup(object, key)
    local handler = loadstring(entrySource, "=tolua_fast")(class, levelOf(class), peered, fallback)
    if rawget(class, "__index") == firstLookup then rawset(class, "__index", handler) end
    return handler(object, key)
  end
  return firstLookup
end
)";

// Whether the userdata at `index` carries a peer table (the runtime's "no peer" is the registry).
bool hasPeer(lua_State *L, int index)
{
    lua_getfenv(L, index);
    const bool peer = lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    return peer;
}

// peered[object] = true, with the set at `peered` and the userdata at `object` (both absolute).
void notePeer(lua_State *L, int peered, int object)
{
    lua_pushvalue(L, object);
    lua_pushboolean(L, 1);
    lua_rawset(L, peered);
}

// The runtime's lookup handler, for every case the Lua handler hands on (upvalue 1: the peered set). An
// array field's proxy is kept in a peer table that the runtime creates here.
int indexFallback(lua_State *L)
{
    lua_settop(L, 2);
    const int results = s_runtimeIndex(L);
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_istable(L, -1) && hasPeer(L, 1)) {
        notePeer(L, lua_upvalueindex(1), 1);
    }
    return results;
}

// The runtime's assignment handler, noting the userdata whose peer table it created or filled (upvalue 1:
// the peered set).
int fastNewindex(lua_State *L)
{
    lua_settop(L, 3);
    const int results = s_runtimeNewindex(L);
    if (lua_type(L, 1) == LUA_TUSERDATA && hasPeer(L, 1)) {
        notePeer(L, lua_upvalueindex(1), 1);
    }
    return results;
}

// The script functions that set or hand out peer tables, wrapped: the runtime's or the Lua library's C
// function (upvalue 1) runs in the wrapper's own call, so that its errors name the function as before.
// Upvalue 2 is the peered set. A setter notes every userdata argument before it runs.
int peerSettingCall(lua_State *L)
{
    const int arguments = lua_gettop(L);
    for (int i = 1; i <= arguments; ++i) {
        if (lua_type(L, i) == LUA_TUSERDATA) {
            notePeer(L, lua_upvalueindex(2), i);
        }
    }
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// A reader (getpeer, getfenv, cast) changes no peer: it notes the userdata arguments that have one.
int peerReadingCall(lua_State *L)
{
    const int arguments = lua_gettop(L);
    for (int i = 1; i <= arguments; ++i) {
        if (lua_type(L, i) == LUA_TUSERDATA && hasPeer(L, i)) {
            notePeer(L, lua_upvalueindex(2), i);
        }
    }
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// Replaces table[name] (table at the top of the stack) by `wrapper` around it, when it is a C function.
void wrapPeerFunction(lua_State *L, const char *name, lua_CFunction wrapper, int peered)
{
    lua_getfield(L, -1, name);
    const lua_CFunction function = lua_tocfunction(L, -1);
    if (!function || function == peerSettingCall || function == peerReadingCall) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, peered);
    lua_pushcclosure(L, wrapper, 2);
    lua_setfield(L, -2, name);
}

// caches[value on top] = true when it is a table; pops the value.
void addCache(lua_State *L, int caches)
{
    if (lua_istable(L, -1)) {
        lua_pushboolean(L, 1);
        lua_rawset(L, caches);
    } else {
        lua_pop(L, 1);
    }
}

// Notes every userdata in the table at `cache` that has a peer table.
void notePeeredUserdata(lua_State *L, int peered, int cache)
{
    lua_pushnil(L);
    while (lua_next(L, cache) != 0) {
        if (lua_type(L, -1) == LUA_TUSERDATA && hasPeer(L, -1)) {
            notePeer(L, peered, lua_gettop(L));
        }
        lua_pop(L, 1);
    }
}

// Pushes the peered set, made on first use.
void pushPeeredSet(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kPeeredKey);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kPeeredKey);
}

tolua_FastCacheEntry &slotFor(const void *metatable, const char *type)
{
    return tolua_fast_cache[tolua_fast_cache_slot(metatable, type)];
}

// The runtime's tolua_isusertype, leaving the stack as it was: refusing a read-only value of a type without a
// class table for the plain type, the runtime leaves two values behind, which a lower variant's argument
// count check would then take for arguments.
int checkedByRuntime(lua_State *L, int lo, const char *type, int def, tolua_Error *err)
{
    const int top = lua_gettop(L);
    const int accepted = tolua_isusertype(L, lo, type, def, err);
    lua_settop(L, top);
    return accepted;
}

// Where a full userdata keeps its metatable, relative to its block, and the width of that reference (4 or 8
// bytes): found once by probing the Lua runtime (tolua_fast_index_open), width 0 while unknown.
std::ptrdiff_t s_metatableOffset = 0;
unsigned int s_metatableWidth = 0;

const void *metatableAt(const void *block)
{
    const unsigned char *at = static_cast<const unsigned char *>(block) + s_metatableOffset;
    if (s_metatableWidth == 8) {
        uint64_t ref;
        std::memcpy(&ref, at, sizeof ref);
        return reinterpret_cast<const void *>(static_cast<uintptr_t>(ref));
    }
    uint32_t ref;
    std::memcpy(&ref, at, sizeof ref);
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(ref));
}

// The places before a userdata block (at `index`) that hold `metatable` (null: none), as bits of a mask: bit
// i for the reference of the given width at -4 * (i + 1). Looks no further back than the runtime's header.
const int kProbeSlots = 12;

uint64_t slotsHolding(lua_State *L, int index, const void *metatable, unsigned int width)
{
    const unsigned char *block = static_cast<const unsigned char *>(lua_touserdata(L, index));
    uint64_t mask = 0;
    for (int i = 0; i < kProbeSlots; ++i) {
        const std::ptrdiff_t offset = -4 * static_cast<std::ptrdiff_t>(i + 1);
        if (width == 8 && i % 2 == 0) {
            continue; // 8-byte references sit at multiples of 8
        }
        s_metatableOffset = offset;
        s_metatableWidth = width;
        if (metatableAt(block) == metatable) {
            mask |= uint64_t(1) << i;
        }
    }
    s_metatableOffset = 0;
    s_metatableWidth = 0;
    return mask;
}

// Finds where the runtime keeps a userdata's metatable: one place, the same for userdata of different sizes
// with different metatables, that holds each one's metatable, reads null without one, and follows a change
// of metatable. Anything else leaves the check on the API.
void probeMetatableLayout(lua_State *L)
{
    static bool probed = false;
    if (probed) {
        return;
    }
    probed = true;
    const int top = lua_gettop(L);
    for (unsigned int width : {8u, 4u}) {
        uint64_t candidates = ~uint64_t(0);
        for (size_t size : {size_t(1), sizeof(void *), size_t(40)}) {
            lua_newuserdata(L, size);
            const int userdata = lua_gettop(L);
            candidates &= slotsHolding(L, userdata, nullptr, width);
            lua_newtable(L);
            const void *first = lua_topointer(L, -1);
            lua_setmetatable(L, userdata);
            candidates &= slotsHolding(L, userdata, first, width);
            lua_newtable(L);
            const void *second = lua_topointer(L, -1);
            lua_setmetatable(L, userdata);
            candidates &= slotsHolding(L, userdata, second, width);
        }
        lua_settop(L, top);
        // Exactly one place passes.
        if (candidates != 0 && (candidates & (candidates - 1)) == 0) {
            int slot = 0;
            while (!(candidates & (uint64_t(1) << slot))) {
                ++slot;
            }
            s_metatableOffset = -4 * static_cast<std::ptrdiff_t>(slot + 1);
            s_metatableWidth = width;
            if (width == sizeof(void *)) {
                tolua_fast_metatable_offset = s_metatableOffset;
            }
            return;
        }
    }
}

} // namespace

tolua_FastCacheEntry tolua_fast_cache[kToluaFastCacheSize];
// Starts at 1 so that the zeroed entries never match.
unsigned int tolua_fast_generation = 1;
std::ptrdiff_t tolua_fast_metatable_offset = 0;

void tolua_fast_new_generation()
{
    ++tolua_fast_generation;
}

bool tolua_fast_reads_metatables()
{
    return s_metatableWidth != 0;
}

void tolua_fast_index_open(lua_State *L)
{
    // Classes registered since their package's open (hand-written ones) get the class-table handlers first,
    // which this lookup hands its other cases to.
    tolua_classtable_open(L);
    probeMetatableLayout(L);
    const int top = lua_gettop(L);
    luaL_getmetatable(L, "CCObject");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_getfield(L, -1, "__index");
    lua_getfield(L, -2, "__newindex");
    const lua_CFunction runtimeIndex = lua_tocfunction(L, -2);
    const lua_CFunction runtimeNewindex = lua_tocfunction(L, -1);
    lua_settop(L, top);
    // The runtime's handlers, as long as this state's root class still has them; the same ones serve every
    // state (one runtime per process).
    if (runtimeIndex && runtimeNewindex && runtimeNewindex != fastNewindex) {
        s_runtimeIndex = runtimeIndex;
        s_runtimeNewindex = runtimeNewindex;
    }
    if (!s_runtimeIndex || !s_runtimeNewindex) {
        return;
    }

    pushPeeredSet(L);
    const int peered = lua_gettop(L);
    if (luaL_loadbuffer(L, kIndexMaker, sizeof kIndexMaker - 1, "=tolua_fast") != 0) {
        lua_settop(L, top);
        return;
    }
    lua_pushvalue(L, peered);
    lua_pushvalue(L, peered);
    lua_pushcclosure(L, indexFallback, 1);
    lua_call(L, 2, 1);
    const int maker = lua_gettop(L);

    // The userdata caches of the classes covered here; some of their userdata may have been given a peer
    // through the runtime's handlers before this run.
    lua_newtable(L);
    const int caches = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
    addCache(L, caches);

    // Every class metatable lives in the registry under its type name and carries the runtime's handlers.
    // Raw access throughout: a class metatable's own metatable is its base class's.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            const int classTable = lua_gettop(L);
            lua_pushliteral(L, "__index");
            lua_rawget(L, classTable);
            const bool runtimeHandled = lua_tocfunction(L, -1) == s_runtimeIndex;
            lua_pop(L, 1);
            if (runtimeHandled) {
                lua_pushliteral(L, "tolua_ubox");
                lua_rawget(L, classTable);
                addCache(L, caches);
                lua_pushliteral(L, "__index");
                lua_pushvalue(L, maker);
                lua_pushvalue(L, classTable);
                lua_call(L, 1, 1);
                lua_rawset(L, classTable);
            }
            lua_pushliteral(L, "__newindex");
            lua_rawget(L, classTable);
            const bool runtimeAssigns = lua_tocfunction(L, -1) == s_runtimeNewindex;
            lua_pop(L, 1);
            if (runtimeAssigns) {
                lua_pushliteral(L, "__newindex");
                lua_pushvalue(L, peered);
                lua_pushcclosure(L, fastNewindex, 1);
                lua_rawset(L, classTable);
            }
        }
        lua_pop(L, 1);
    }

    lua_pushnil(L);
    while (lua_next(L, caches) != 0) {
        lua_pop(L, 1);
        notePeeredUserdata(L, peered, lua_gettop(L));
    }

    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        wrapPeerFunction(L, "setpeer", peerSettingCall, peered);
        wrapPeerFunction(L, "getpeer", peerReadingCall, peered);
        wrapPeerFunction(L, "cast", peerReadingCall, peered);
    }
    lua_pop(L, 1);
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        wrapPeerFunction(L, "setfenv", peerSettingCall, peered);
        wrapPeerFunction(L, "getfenv", peerReadingCall, peered);
    }
    lua_settop(L, top);
}

namespace {

// A miss or a value that is not a full userdata with a metatable: the runtime answers, and an acceptance
// is remembered. Kept out of line so that the hit path saves no registers for it.
[[gnu::noinline, gnu::cold]] int checkedAndRemembered(lua_State *L, int lo, const void *metatable, const char *type,
                                                      int def, tolua_Error *err)
{
    const int accepted = checkedByRuntime(L, lo, type, def, err);
    if (accepted && metatable) {
        slotFor(metatable, type) = tolua_FastCacheEntry{metatable, type, tolua_fast_generation};
    }
    return accepted;
}

} // namespace

int tolua_isusertype_cached_value(lua_State *L, int lo, int luaType, const char *type, int def, tolua_Error *err)
{
    if (luaType != LUA_TUSERDATA) {
        return checkedAndRemembered(L, lo, nullptr, type, def, err);
    }
    const void *metatable;
    if (s_metatableWidth != 0) {
        metatable = metatableAt(lua_touserdata(L, lo));
        if (!metatable) {
            return checkedAndRemembered(L, lo, nullptr, type, def, err);
        }
    } else {
        if (!lua_getmetatable(L, lo)) {
            return checkedAndRemembered(L, lo, nullptr, type, def, err);
        }
        metatable = lua_topointer(L, -1);
        lua_pop(L, 1);
    }
    if (tolua_fast_remembered(metatable, type)) {
        return 1;
    }
    return checkedAndRemembered(L, lo, metatable, type, def, err);
}
