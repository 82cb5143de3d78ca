// Hand-written pieces of the game's binding set. The text fields of the server and product records replace
// generated accessors (the generator's own skip their argument checks): a text field takes a string, a
// number as its text, or nil as ""; any other value raises the assignment error and leaves the field.
#pragma once

#include "tolua++.h"

#define TOLUA_DISABLE_tolua_set_ServerData_available
#define TOLUA_DISABLE_tolua_set_ServerData_ip
#define TOLUA_DISABLE_tolua_set_ServerData_name
#define TOLUA_DISABLE_tolua_set_sProductData_productName
#define TOLUA_DISABLE_tolua_set_sProductData_priceName
#define TOLUA_DISABLE_tolua_set_sProductData_productId

int tolua_set_ServerData_available(lua_State *L);
int tolua_set_ServerData_ip(lua_State *L);
int tolua_set_ServerData_name(lua_State *L);
int tolua_set_sProductData_productName(lua_State *L);
int tolua_set_sProductData_priceName(lua_State *L);
int tolua_set_sProductData_productId(lua_State *L);

// Pushes a scroll bar delegate (`ptr` is a ScrollViewSliderDelegate) as `type`. The object is tracked by its
// CCObject part, which lies past its first base; the delegate's own userdata is a view detached with it, so
// a script's value of a destroyed delegate raises the self error.
void tolua_pushsliderdelegate(lua_State *L, void *ptr, const char *type);
