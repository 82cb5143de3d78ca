/*
 * Adds setters to engine classes that accept either two numbers or one point or size object. A
 * script call enters through a small function per class and method, which hands its type names,
 * messages and a native call to one shared template; that reads the value, checks self and applies
 * it. The registration helper at the end is shared with other binding tables and needs the class
 * tables to be in the registry already.
 */
#include "tern2d_support/lua_tern2d_manual.h"

#include "actions/CCActionGrid3D.h"
#include "base_nodes/CCNode.h"
#include "tolua++.h"
#include "tolua/tolua_number.h"

using namespace tern2d;

namespace {

// The value of a setter call: (self, x, y) with two numbers, or (self, value) with a non-nil `valueType`
// object. False when neither form matches; `err` then records the failed check of the number form (or of
// self), which the runtime's argument error reports.
template <typename Value>
bool readPair(lua_State *L, const char *selfType, const char *valueType, Value &out, tolua_Error &err)
{
    if (!tolua_isusertype(L, 1, selfType, 0, &err)) {
        return false;
    }
    // Tried first: node:setAnchorPoint(0.5, 1) arrives here as CCPoint(0.5, 1), and a third number
    // makes the form fail.
    if (tolua_isnumber(L, 2, 0, &err) && tolua_isnumber(L, 3, 0, &err) && tolua_isnoobj(L, 4, &err)) {
        out = Value(tolua_number_cast<float>(lua_tonumber(L, 2)), tolua_number_cast<float>(lua_tonumber(L, 3)));
        return true;
    }
    // The object form gets its own error record, so that a call matching neither form is still
    // reported by what the number form expected.
    tolua_Error valueErr;
    if (!lua_isnil(L, 2) && tolua_isusertype(L, 2, valueType, 0, &valueErr) && tolua_isnoobj(L, 3, &valueErr)) {
        const Value *value = static_cast<const Value *>(tolua_tousertype(L, 2, nullptr));
        if (value) {
            out = *value;
            return true;
        }
    }
    return false;
}

// One setter: `Self` the class, `apply` the native call. The argument error and the null-self error carry
// the function's name as scripts know it.
template <typename Self, typename Value, typename Apply>
int pairSetter(lua_State *L, const char *selfType, const char *valueType, const char *argumentMessage,
               const char *selfMessage, Apply apply)
{
    Value value;
    tolua_Error err;
    if (!readPair(L, selfType, valueType, value, err)) {
        tolua_error(L, argumentMessage, &err);
        return 0;
    }
    // The type check accepts nil as a null object, so self needs this second test before the
    // native call.
    Self *self = static_cast<Self *>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L, selfMessage, nullptr);
        return 0;
    }
    apply(self, value);
    return 0;
}

int CCNode_setAnchorPoint(lua_State *L)
{
    return pairSetter<CCNode, CCPoint>(L, "CCNode", "CCPoint", "#ferror in function 'setAnchorPoint'.",
                                       "invalid 'self' in function 'setAnchorPoint'",
                                       [](CCNode *node, const CCPoint &p) { node->setAnchorPoint(p); });
}

int CCNode_setContentSize(lua_State *L)
{
    // The const type name admits read-only sizes as well as plain ones; the value is copied before
    // use, so the script's object is not changed.
    return pairSetter<CCNode, CCSize>(L, "CCNode", "const CCSize", "#ferror in function 'setContentSize'.",
                                      "invalid 'self' in function 'setContentSize'",
                                      [](CCNode *node, const CCSize &s) { node->setContentSize(s); });
}

// Works for any effect class with a setPosition taking a CCPoint; the script type name must belong
// to `Effect`, because self is cast to it unchecked.
template <typename Effect>
int effectSetPosition(lua_State *L, const char *type)
{
    return pairSetter<Effect, CCPoint>(L, type, "CCPoint", "#ferror in function 'setPosition'.",
                                       "invalid 'self' in function 'setPosition'",
                                       [](Effect *effect, const CCPoint &p) { effect->setPosition(p); });
}

int CCLens3D_setPosition(lua_State *L)
{
    return effectSetPosition<CCLens3D>(L, "CCLens3D");
}

int CCRipple3D_setPosition(lua_State *L)
{
    return effectSetPosition<CCRipple3D>(L, "CCRipple3D");
}

int CCTwirl_setPosition(lua_State *L)
{
    return effectSetPosition<CCTwirl>(L, "CCTwirl");
}

const tern2d_lua::ManualFunction kManualFunctions[] = {
    {"CCNode", "setAnchorPoint", CCNode_setAnchorPoint},
    {"CCNode", "setContentSize", CCNode_setContentSize},
    {"CCLens3D", "setPosition", CCLens3D_setPosition},
    {"CCRipple3D", "setPosition", CCRipple3D_setPosition},
    {"CCTwirl", "setPosition", CCTwirl_setPosition},
};

} // namespace

// Looks up each table by class name in the registry. The pop runs whether a table or nil was
// found, so the stack height is the same after each entry.
void tern2d_lua::registerManualFunctions(lua_State *L, const ManualFunction *functions, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        lua_pushstring(L, functions[i].className);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            tolua_function(L, functions[i].name, functions[i].function);
        }
        lua_pop(L, 1);
    }
}

int register_all_tern2d_manual(lua_State *L)
{
    tern2d_lua::registerManualFunctions(L, kManualFunctions);
    return 0;
}
