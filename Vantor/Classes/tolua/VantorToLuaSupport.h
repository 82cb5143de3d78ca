// Hand-written accessors that replace generated ones in the game's binding set (the generator's own skip
// their argument checks): the text fields of the server and product records. A text field takes a string,
// a number as its text, or nil as ""; any other value raises the assignment error and leaves the field.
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
