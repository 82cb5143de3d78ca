#include "tolua/VantorToLuaSupport.h"

#include <cstring>

#include "GameManager.h"
#include "ScrollViewSliderDelegate.h"
#include "tolua/tolua_owned.h"

namespace {

// The record at argument 1; raises the self error naming the field when there is none.
template <class Record> Record *recordSelf(lua_State *L, const char *selfError)
{
    Record *self = static_cast<Record *>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) {
        tolua_error(L, selfError, nullptr);
    }
    return self;
}

// The assigned value (argument 2) as text, with its length: nil reads as "".
const char *assignedText(lua_State *L, size_t *length)
{
    tolua_Error err;
    if (!tolua_isstring(L, 2, 0, &err)) {
        tolua_error(L, "#vinvalid type in variable assignment.", &err);
    }
    const char *text = lua_tolstring(L, 2, length);
    if (text == nullptr) {
        *length = 0;
        return "";
    }
    return text;
}

// The first N - 1 bytes of the text, zero bytes after it; the last byte stays zero.
template <size_t N> void storeFixed(char (&field)[N], const char *text, size_t length)
{
    const size_t kept = length < N - 1 ? length : N - 1;
    std::memcpy(field, text, kept);
    std::memset(field + kept, 0, N - kept);
}

template <class Record, size_t N>
int setFixedText(lua_State *L, char (Record::*field)[N], const char *selfError)
{
    Record *self = recordSelf<Record>(L, selfError);
    size_t length = 0;
    const char *text = assignedText(L, &length);
    storeFixed(self->*field, text, length);
    return 0;
}

} // namespace

int tolua_set_ServerData_available(lua_State *L)
{
    return setFixedText(L, &ServerData::available, "invalid 'self' in accessing variable 'available'");
}

int tolua_set_ServerData_name(lua_State *L)
{
    return setFixedText(L, &ServerData::name, "invalid 'self' in accessing variable 'name'");
}

int tolua_set_ServerData_ip(lua_State *L)
{
    ServerData *self = recordSelf<ServerData>(L, "invalid 'self' in accessing variable 'ip'");
    size_t length = 0;
    const char *text = assignedText(L, &length);
    self->ip.assign(text, length);
    return 0;
}

int tolua_set_sProductData_productName(lua_State *L)
{
    return setFixedText(L, &sProductData::productName, "invalid 'self' in accessing variable 'productName'");
}

int tolua_set_sProductData_priceName(lua_State *L)
{
    return setFixedText(L, &sProductData::priceName, "invalid 'self' in accessing variable 'priceName'");
}

int tolua_set_sProductData_productId(lua_State *L)
{
    return setFixedText(L, &sProductData::productId, "invalid 'self' in accessing variable 'productId'");
}

void tolua_pushsliderdelegate(lua_State *L, void *ptr, const char *type)
{
    if (ptr == nullptr) {
        lua_pushnil(L);
        return;
    }
    tern2d::CCObject *object = static_cast<ScrollViewSliderDelegate *>(ptr);
    // Records the object for detaching (its node userdata, the one __CCNode__ gives, stays rooted until then).
    toluafix_pushccobject(L, object, "CCNode");
    lua_pop(L, 1);
    toluafix_pushobjectview(L, object, ptr, type);
}
