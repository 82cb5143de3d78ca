#include "tolua/tolua_view.h"

#include "tolua/tolua_owned.h"

namespace {

// Registry key of the weak-keyed table view userdata -> list of the parents it points into. The list is
// strong, so a parent is kept while any of its views lives; weak keys let the view itself go. A view lies
// in one parent as a rule; the list covers a cached view pushed again from another userdata of the same
// storage.
const char kViewParentsKey = 0;

void pushViewParents(lua_State *L)
{
    toluafix_pushweaktable(L, LUA_REGISTRYINDEX, &kViewParentsKey);
}

} // namespace

void tolua_pushmemberview(lua_State *L, int parent, void *member, const char *type)
{
    if (parent < 0) {
        parent = lua_gettop(L) + parent + 1;
    }
    tolua_pushusertype(L, member, type);
    if (lua_type(L, -1) != LUA_TUSERDATA || lua_isnoneornil(L, parent)) {
        return;
    }
    const int view = lua_gettop(L);
    toluafix_tiememberview(L, parent, view);
    pushViewParents(L);
    lua_pushvalue(L, view);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 1, 0);
        lua_pushvalue(L, view);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        const bool known = lua_rawequal(L, -1, parent);
        lua_pop(L, 1);
        if (known) {
            lua_settop(L, view);
            return;
        }
    }
    lua_pushvalue(L, parent);
    lua_rawseti(L, -2, count + 1);
    lua_settop(L, view);
}
