#include "tolua/tolua_owned.h"

#include "tolua/tolua_fix.h"
#include "tolua/tolua_root.h"

namespace {

// Registry keys: ptr -> true for objects whose reference the script owns; ptr -> weak-keyed set of the
// view userdata pointing into that object.
const char kOwnedKey = 0;
const char kViewsKey = 0;
// Weak-keyed: view userdata -> the owner it is detached with.
const char kViewOwnerKey = 0;

// Entries across all states: both tables are skipped while empty, which keeps the object push cheap.
int s_owned = 0;
int s_viewed = 0;

void pushTable(lua_State *L, const char *key)
{
    lua_pushlightuserdata(L, const_cast<char *>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char *>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void pushWeakKeyed(lua_State *L, const char *key)
{
    toluafix_pushweaktable(L, LUA_REGISTRYINDEX, key);
}

bool takeEntry(lua_State *L, const char *key, void *ptr)
{
    pushTable(L, key);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (present) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return present;
}

// The collector entry tolua keeps for a userdata pointing at `ptr`.
void dropCollector(lua_State *L, void *ptr)
{
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// Pushes the userdata cache of class `type` (its root's), or nil.
void pushCache(lua_State *L, const char *type)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// Pushes the cached userdata of `ptr` (of class `type`), or nil.
void pushCached(lua_State *L, void *ptr, const char *type)
{
    pushCache(L, type);
    if (lua_isnil(L, -1)) {
        return;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

} // namespace

void toluafix_pushnewccobject(lua_State *L, void *ptr, const char *type)
{
    if (!ptr) {
        lua_pushnil(L);
        return;
    }
    pushTable(L, &kOwnedKey);
    lua_pushlightuserdata(L, ptr);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    ++s_owned;
    toluafix_pushccobject(L, ptr, type);
}

bool toluafix_isscriptowned(lua_State *L, tern2d::CCObject *object)
{
    if (s_owned == 0 || !object) {
        return false;
    }
    pushTable(L, &kOwnedKey);
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    const bool owned = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return owned;
}

bool toluafix_disown(lua_State *L, tern2d::CCObject *object)
{
    if (!toluafix_isscriptowned(L, object)) {
        return false;
    }
    takeEntry(L, &kOwnedKey, object);
    --s_owned;
    dropCollector(L, object);
    return true;
}

void toluafix_script_release(lua_State *L, tern2d::CCObject *object)
{
    toluafix_disown(L, object);
    object->release();
}

tern2d::CCObject *toluafix_script_autorelease(lua_State *L, tern2d::CCObject *object)
{
    toluafix_disown(L, object);
    return object->autorelease();
}

void toluafix_forget_object(lua_State *L, void *ptr)
{
    if (s_owned > 0 && takeEntry(L, &kOwnedKey, ptr)) {
        --s_owned;
    }
    dropCollector(L, ptr);
    if (s_viewed == 0) {
        return;
    }
    const int top = lua_gettop(L);
    pushTable(L, &kViewsKey);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        --s_viewed;
        const int views = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, views) != 0) {
            lua_pop(L, 1);
            void **slot = static_cast<void **>(lua_touserdata(L, -1));
            if (slot && *slot) {
                // Out of the cache first, so that a new object at the same address gets a fresh view.
                void *view = *slot;
                lua_getmetatable(L, -1);
                lua_pushstring(L, "tolua_ubox");
                lua_rawget(L, -2);
                if (lua_istable(L, -1)) {
                    lua_pushlightuserdata(L, view);
                    lua_rawget(L, -2);
                    if (lua_rawequal(L, -1, -4)) {
                        lua_pushlightuserdata(L, view);
                        lua_pushnil(L);
                        lua_rawset(L, -4);
                    }
                    lua_pop(L, 1);
                }
                lua_pop(L, 2);
                *slot = nullptr;
            }
        }
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, views - 1);
    }
    lua_settop(L, top);
}

void toluafix_collect_ccobject(lua_State *L, tern2d::CCObject *object)
{
    if (object && toluafix_disown(L, object)) {
        object->release();
    }
}

void toluafix_delete_ccobject(lua_State *L, tern2d::CCObject *object)
{
    // A parent, a container or a pending autorelease holds a reference (or has taken the script's own).
    if (!toluafix_isscriptowned(L, object) || object->retainCount() != 1) {
        luaL_error(L, "object still held elsewhere, not destroyed in function 'delete'");
        return;
    }
    toluafix_disown(L, object);
    object->release();
}

namespace {

// Enters the userdata at `ud` among the views detached when `owner` goes, and remembers its owner so that
// views of its members go with it.
void registerView(lua_State *L, int ud, void *owner)
{
    pushTable(L, &kViewsKey);
    if (toluafix_pushweaktable(L, -1, owner)) {
        ++s_viewed;
    }
    lua_pushvalue(L, ud);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 2);

    pushWeakKeyed(L, &kViewOwnerKey);
    lua_pushvalue(L, ud);
    lua_pushlightuserdata(L, owner);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

} // namespace

void toluafix_pushobjectview(lua_State *L, const void *owner_, void *view, const char *type)
{
    void *owner = const_cast<void *>(owner_);
    pushCached(L, view, type);
    const bool cached = !lua_isnil(L, -1);
    lua_pop(L, 1);
    tolua_pushusertype(L, view, type);
    if (cached || !owner || lua_type(L, -1) != LUA_TUSERDATA) {
        return;
    }
    const int ud = lua_gettop(L);
    registerView(L, ud, owner);
    lua_settop(L, ud);
}

void toluafix_tieview(lua_State *L, int ud, const void *owner)
{
    if (!owner || lua_type(L, ud) != LUA_TUSERDATA) {
        return;
    }
    if (ud < 0 && ud > LUA_REGISTRYINDEX) {
        ud = lua_gettop(L) + ud + 1;
    }
    const int top = lua_gettop(L);
    registerView(L, ud, const_cast<void *>(owner));
    lua_settop(L, top);
}

void toluafix_pushbufferview(lua_State *L, void *buffer, const char *type)
{
    toluafix_pushobjectview(L, buffer, buffer, type);
}

void toluafix_tiememberview(lua_State *L, int parent, int member)
{
    if (s_viewed == 0 || lua_type(L, member) != LUA_TUSERDATA) {
        return;
    }
    const int top = lua_gettop(L);
    pushWeakKeyed(L, &kViewOwnerKey);
    lua_pushvalue(L, parent);
    lua_rawget(L, -2);
    if (lua_islightuserdata(L, -1)) {
        registerView(L, member, lua_touserdata(L, -1));
    }
    lua_settop(L, top);
}

void toluafix_remove_plain_object(lua_State *L, void *ptr)
{
    // The classes scripts reach by plain push whose objects the engine destroys on its own (purges, the
    // director's end, the audio engine's end). A derived class shares its root's cache.
    static const char *const kRoots[] = {"CCEGLViewProtocol", "CCFileUtils", "CCUserDefault", "SimpleAudioEngine",
                                         "SceneReader"};
    if (!ptr) {
        return;
    }
    const int top = lua_gettop(L);
    for (const char *type : kRoots) {
        pushCache(L, type);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, ptr);
            lua_rawget(L, -2);
            if (lua_type(L, -1) == LUA_TUSERDATA) {
                // Out of the cache, so that a new object at the same address gets a fresh userdata.
                *static_cast<void **>(lua_touserdata(L, -1)) = nullptr;
                lua_pushlightuserdata(L, ptr);
                lua_pushnil(L);
                lua_rawset(L, -4);
            }
        }
        lua_settop(L, top);
    }
    toluafix_forget_object(L, ptr);
}

bool toluafix_pushweaktable(lua_State *L, int index, const void *key)
{
    if (index < 0 && index > LUA_REGISTRYINDEX) {
        index = lua_gettop(L) + index + 1;
    }
    lua_pushlightuserdata(L, const_cast<void *>(key));
    lua_rawget(L, index);
    if (lua_istable(L, -1)) {
        return false;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void *>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, index);
    return true;
}
