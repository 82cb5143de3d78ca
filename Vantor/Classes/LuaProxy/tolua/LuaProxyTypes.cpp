/*
 * Declares LuaEventHandler and CCBAnimationManager to tolua++ under their base classes, with empty
 * class modules, then opens the class tables. Each name goes through tolua_usertype before
 * tolua_cclass uses it, and each beginmodule has its own endmodule.
 */
#include "LuaProxy/tolua/LuaProxyTypes.h"

#include "tolua++.h"
#include "tolua/tolua_classtable.h"

int tolua_LuaProxyTypes_open(lua_State *L)
{
    tolua_open(L);
    tolua_usertype(L, "LuaEventHandler");
    tolua_usertype(L, "CCBAnimationManager");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "LuaEventHandler", "LuaEventHandler", "CCLayer", nullptr);
    tolua_beginmodule(L, "LuaEventHandler");
    tolua_endmodule(L);
    tolua_cclass(L, "CCBAnimationManager", "CCBAnimationManager", "CCObject", nullptr);
    tolua_beginmodule(L, "CCBAnimationManager");
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Class-table lookups through the bases, as every other registered class has.
    tolua_classtable_open(L);
    return 0;
}
