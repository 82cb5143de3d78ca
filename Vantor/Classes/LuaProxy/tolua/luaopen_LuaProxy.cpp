/*
 * Binds CCBProxy to Lua through tolua++. luaopen_LuaProxy registers the types, two global
 * functions, the constants and the method table, after which Lua calls the l_ functions directly.
 * A typical l_ method checks its stack arguments, raises a Lua error naming the call on a
 * mismatch, forwards to the proxy and returns one value, often the proxy itself. Script callbacks
 * travel as integer ids from toluafix_ref_function, so removal by function has to search the
 * proxy's handlers for matching ids. copyAssetFileToData stands apart as plain C++ that the script
 * global of the same name wraps.
 */
#include "LuaProxy/tolua/luaopen_LuaProxy.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "CCBReader/CCBAnimationManager.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "particle_nodes/CCParticleSystem.h"
#include "sprite_nodes/CCSprite.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "LuaProxy/tolua/CCBProxy.h"
#include "LuaProxy/tolua/LuaEventHandler.h"
#include "LuaProxy/tolua/LuaProxyTypes.h"
#include "cocoa/CCArray.h"
#include "fs/AtomicFile.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "tolua++.h"
#include "tolua/tolua_classtable.h"
#include "tolua/tolua_fix.h"
#include "tolua/tolua_number.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Raises the binding runtime's argument error naming `function`.
int argumentError(lua_State *L, const char *function, tolua_Error *err)
{
    // The leading "#f" tells tolua_error to add the argument's position and its actual and
    // expected types from `err`, so `err` must come from the check that just failed. tolua_error
    // raises a Lua error, so control does not come back to the return below.
    char message[128];
    snprintf(message, sizeof message, "#ferror in function '%s'.", function);
    tolua_error(L, message, err);
    return 0;
}

// One value on the stack: the tracked push, or nil for null (or a class no binding registered).
void push(lua_State *L, CCObject *object, const char *type)
{
    // Callers finish with `return 1`. Without comparing heights, a push that added nothing would
    // make Lua hand back whatever was already on top, such as one of the arguments.
    const int top = lua_gettop(L);
    if (object) {
        toluafix_pushccobject(L, object, type);
    }
    if (lua_gettop(L) == top) {
        lua_pushnil(L);
    }
}

// The cast checks nothing, so isSelf must have passed first. The result can still be null, because
// tolua++ accepts nil where a class instance is expected; callers test it for that reason.
CCBProxy *self(lua_State *L)
{
    return static_cast<CCBProxy *>(tolua_tousertype(L, 1, nullptr));
}

// Unchecked like self: T has to agree with the class name the caller has just tested at this
// index. A nil argument gives null.
template <typename T>
T *object(lua_State *L, int index)
{
    return static_cast<T *>(tolua_tousertype(L, index, nullptr));
}

// Ends the methods that have no result of their own, so calls can be chained, as in
// proxy:handleKeypad(f):handleSelector(g). A nil proxy comes back as nil.
int returnSelf(lua_State *L)
{
    push(L, self(L), "CCBProxy");
    return 1;
}

// The 0 means the argument has no default and must be present. Calling with a dot instead of a
// colon, as in proxy.getNode("x"), puts the string in position 1 and fails here.
bool isSelf(lua_State *L, tolua_Error *err)
{
    return tolua_isusertype(L, 1, "CCBProxy", 0, err);
}

// ---- CCBProxy ----

int l_create(lua_State *L)
{
    CCBProxy *proxy = CCBProxy::create();
    // The proxy is given the state before a script can see it. If creation fails, the push below
    // turns the null into nil.
    if (proxy) {
        proxy->initProxy(L);
    }
    push(L, proxy, "CCBProxy");
    return 1;
}

int l_releaseMembers(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isnoobj(L, 2, &err)) {
        return argumentError(L, "CCBProxy.releaseMembers", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        proxy->releaseMembers();
    }
    return returnSelf(L);
}

int l_getMemberName(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCObject", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "CCBProxy.getMemberName", &err);
    }
    CCBProxy *proxy = self(L);
    CCObject *member = object<CCObject>(L, 2);
    // A nil proxy or member gives an empty string, not nil, so a script can compare the result as
    // text without testing it first.
    lua_pushstring(L, proxy && member ? proxy->getMemberName(member) : "");
    return 1;
}

int l_getNode(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isstring(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "CCBProxy.getNode", &err);
    }
    CCBProxy *proxy = self(L);
    // The lookup can return an object that is not a node; the dynamic_cast turns that into nil
    // instead of handing the script a wrongly typed CCNode.
    push(L, proxy ? dynamic_cast<CCNode *>(proxy->getNode(lua_tostring(L, 2))) : nullptr, "CCNode");
    return 1;
}

int l_getNodeWithType(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isstring(L, 2, 0, &err) || !tolua_isstring(L, 3, 0, &err) ||
        !tolua_isnoobj(L, 4, &err)) {
        return argumentError(L, "CCBProxy.getNodeWithType", &err);
    }
    CCBProxy *proxy = self(L);
    // nodeToTypeForLua leaves the result on the stack itself, which the `return 1` below relies
    // on. Unlike in getNode, the object is passed on without a cast to CCNode, and the third
    // argument names the type.
    CCBProxy::nodeToTypeForLua(L, proxy ? proxy->getNode(lua_tostring(L, 2)) : nullptr, lua_tostring(L, 3));
    return 1;
}

int l_nodeToType(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCObject", 0, &err) || !tolua_isstring(L, 3, 0, &err) ||
        !tolua_isnoobj(L, 4, &err)) {
        return argumentError(L, "CCBProxy.nodeToType", &err);
    }
    // The conversion is static and does not use the proxy, yet a nil proxy still makes the object
    // null, in line with getNodeWithType.
    CCBProxy::nodeToTypeForLua(L, self(L) ? object<CCObject>(L, 2) : nullptr, lua_tostring(L, 3));
    return 1;
}

int l_handleEditEvent(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCEditBox", 0, &err) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        return argumentError(L, "CCBProxy.handleEditEvent", &err);
    }
    CCBProxy *proxy = self(L);
    CCEditBox *box = object<CCEditBox>(L, 2);
    // The function is referenced only once both objects are known to exist. Referencing it earlier
    // would leave an id that no handler owns whenever one of them is nil.
    if (proxy && box) {
        proxy->handleEvent(box, toluafix_ref_function(L, 3, 0));
    }
    return returnSelf(L);
}

int l_handleButtonEvent(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCControlButton", 0, &err) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnumber(L, 4, 0, &err) ||
        !tolua_isnoobj(L, 5, &err)) {
        return argumentError(L, "CCBProxy.handleButtonEvent", &err);
    }
    CCBProxy *proxy = self(L);
    CCControlButton *button = object<CCControlButton>(L, 2);
    if (proxy && button) {
        unsigned int events = tolua_number_cast<unsigned int>(lua_tonumber(L, 4));
        // An event mask of 0 would select no event, so it stands for the usual button press.
        // handleButtonEvent(button, f, 0) therefore listens for touch-up-inside, while a nonzero
        // mask is passed on unchanged.
        if (events == 0) {
            events = CCControlEventTouchUpInside;
        }
        proxy->handleEvent(button, toluafix_ref_function(L, 3, 0), false, events);
    }
    return returnSelf(L);
}

int l_handleKeypad(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "CCBProxy.handleKeypad", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        proxy->handleKeypad(toluafix_ref_function(L, 2, 0));
    }
    return returnSelf(L);
}

int l_handleMenuEvent(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCObject", 0, &err) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        return argumentError(L, "CCBProxy.handleMenuEvent", &err);
    }
    // The item calls the function itself (tag, item); the proxy is not needed.
    if (CCMenuItem *item = dynamic_cast<CCMenuItem *>(object<CCObject>(L, 2))) {
        item->registerScriptTapHandler(toluafix_ref_function(L, 3, 0));
    }
    return returnSelf(L);
}

int l_handleAnimationComplate(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCBAnimationManager", 0, &err) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        return argumentError(L, "CCBProxy.handleAnimationComplate", &err);
    }
    CCBProxy *proxy = self(L);
    CCBAnimationManager *manager = object<CCBAnimationManager>(L, 2);
    if (proxy && manager) {
        proxy->handleEvent(manager, toluafix_ref_function(L, 3, 0));
    }
    return returnSelf(L);
}

int l_handleSelector(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "CCBProxy.handleSelector", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        proxy->handleSelector(toluafix_ref_function(L, 2, 0));
    }
    return returnSelf(L);
}

// handleSelector(0) from scripts: a number below 1 clears the selector handler.
int l_handleSelectorOrClear(lua_State *L)
{
    // Sorts the two forms by the second argument before any function check, since a number would
    // fail that check. handleSelector(0) clears the handler, handleSelector(5) changes nothing and
    // returns the proxy, and a function goes on to l_handleSelector. lua_isnumber accepts numeric
    // strings too, so "0" also clears.
    if (lua_isnumber(L, 2) && lua_gettop(L) == 2) {
        tolua_Error err;
        if (!isSelf(L, &err)) {
            return argumentError(L, "CCBProxy.handleSelector", &err);
        }
        CCBProxy *proxy = self(L);
        if (proxy && lua_tonumber(L, 2) < 1) {
            proxy->handleSelector(0);
        }
        return returnSelf(L);
    }
    return l_handleSelector(L);
}

int l_removeHandler(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "LuaEventHandler", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "CCBProxy.removeHandler", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        proxy->removeHandler(object<LuaEventHandler>(L, 2));
    }
    return returnSelf(L);
}

// The ids of the proxy's handlers made for the function at `index` (each call of a handle function gives a
// function a new id, so the function value is what identifies them).
std::vector<int> handlersOfFunction(lua_State *L, CCBProxy *proxy, int index)
{
    std::vector<int> ids;
    for (CCObject *each : *proxy->getHandlers()) {
        const int id = static_cast<LuaEventHandler *>(each)->getHandler();
        // Pushes the function stored under the id, popped again below so that the stack stays
        // level through the loop. `index` must be a positive position: a negative one would point
        // elsewhere once this value is on top.
        toluafix_get_function_by_refid(L, id);
        if (lua_rawequal(L, -1, index)) {
            ids.push_back(id);
        }
        lua_pop(L, 1);
    }
    return ids;
}

// Shared body of the two removals by function; `name` only serves the error message. The same
// function registered three times has three ids, and one call removes them all.
int removeByFunction(lua_State *L, const char *name, bool keypad)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err)) {
        return argumentError(L, name, &err);
    }
    if (CCBProxy *proxy = self(L)) {
        // The ids are gathered into a separate vector before the first removal, so the handler
        // list is not walked while it is being changed. For a keypad removal the ids are not
        // filtered by kind; each match goes to removeKeypadHandler.
        for (int id : handlersOfFunction(L, proxy, 2)) {
            if (keypad) {
                proxy->removeKeypadHandler(id);
            } else {
                proxy->removeFunction(id);
            }
        }
    }
    return returnSelf(L);
}

int l_removeFunction(lua_State *L)
{
    return removeByFunction(L, "CCBProxy.removeFunction", false);
}

int l_removeKeypadHandler(lua_State *L)
{
    return removeByFunction(L, "CCBProxy.removeKeypadHandler", true);
}

int l_getSelectorHandler(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isnoobj(L, 2, &err)) {
        return argumentError(L, "CCBProxy.getSelectorHandler", &err);
    }
    CCBProxy *proxy = self(L);
    push(L, proxy ? proxy->getSelectorHandler() : nullptr, "LuaEventHandler");
    return 1;
}

int l_setSelectorHandler(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "LuaEventHandler", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "CCBProxy.setSelectorHandler", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        proxy->setSelectorHandler(object<LuaEventHandler>(L, 2));
    }
    return returnSelf(L);
}

int l_deliverChildren(lua_State *L)
{
    tolua_Error err;
    // Argument 1 is left unchecked and unused, so this works when called with a colon on either
    // the class or a proxy. Nodes are expected from position 2 on.
    if (!tolua_isusertype(L, 2, "CCNode", 0, &err) || !tolua_isusertype(L, 3, "CCNode", 0, &err) ||
        !tolua_isnoobj(L, 4, &err)) {
        return argumentError(L, "CCBProxy.deliverChildren", &err);
    }
    CCNode *from = object<CCNode>(L, 2);
    CCNode *to = object<CCNode>(L, 3);
    // Moving a node's children to itself would only detach and re-add them, so that case is
    // skipped along with nil nodes and an empty source.
    if (from && to && from != to && from->getChildrenCount() > 0) {
        // A copy of the list first: removing children changes it.
        CCArray *children = CCArray::createWithArray(from->getChildren());
        for (CCObject *each : *children) {
            CCNode *child = static_cast<CCNode *>(each);
            // Removal gives up the old parent's reference. This one keeps the child alive until
            // addChild has taken the new parent's, and the release below balances it.
            child->retain();
            child->removeFromParentAndCleanup(true);
            to->addChild(child);
            child->release();
        }
    }
    // The target node is returned even when nothing was moved.
    lua_pushvalue(L, 3);
    return 1;
}

int l_readCCBFromFile(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isstring(L, 2, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        return argumentError(L, "CCBProxy.readCCBFromFile", &err);
    }
    CCBProxy *proxy = self(L);
    // The scale is optional and not type-checked: a missing or non-numeric third argument gives 1.
    // readCCBFromFile("a") loads at 1, and readCCBFromFile("a", 0.5) at half that.
    const float scale = lua_isnumber(L, 3) ? tolua_number_cast<float>(lua_tonumber(L, 3)) : 1.0f;
    push(L, proxy ? proxy->readCCBFromFile(lua_tostring(L, 2), scale) : nullptr, "CCNode");
    return 1;
}

int l_fixLabel(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCNode", 0, &err) || !tolua_isnumber(L, 3, 0, &err) ||
        !tolua_isboolean(L, 4, 0, &err) || !tolua_isstring(L, 5, 1, &err) || !tolua_isnoobj(L, 6, &err)) {
        return argumentError(L, "CCBProxy.fixLabel", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        // The fifth argument may be left out, as the 1 in its check allows. It then arrives as a
        // null pointer, which stays distinct from an empty string given by the script.
        proxy->fixLabel(object<CCNode>(L, 2), tolua_number_cast<float>(lua_tonumber(L, 3)), lua_toboolean(L, 4),
                        lua_isstring(L, 5) ? lua_tostring(L, 5) : nullptr);
    }
    return returnSelf(L);
}

int l_fixParticle(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCNode", 0, &err) || !tolua_isnumber(L, 3, 0, &err) ||
        !tolua_isnumber(L, 4, 0, &err) || !tolua_isnoobj(L, 6, &err)) {
        return argumentError(L, "CCBProxy.fixParticle", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        // Argument 5 has no check because lua_toboolean reads a missing value or nil as false. Any
        // other value except false counts as true, including the number 0.
        proxy->fixParticle(object<CCNode>(L, 2), tolua_number_cast<float>(lua_tonumber(L, 3)),
                           tolua_number_cast<float>(lua_tonumber(L, 4)), lua_toboolean(L, 5));
    }
    return returnSelf(L);
}

int l_fixParticleWithHandler(lua_State *L)
{
    tolua_Error err;
    if (!isSelf(L, &err) || !tolua_isusertype(L, 2, "CCNode", 0, &err) ||
        !tolua_isusertype(L, 3, "LuaEventHandler", 0, &err) || !tolua_isnoobj(L, 5, &err)) {
        return argumentError(L, "CCBProxy.fixParticleWithHandler", &err);
    }
    if (CCBProxy *proxy = self(L)) {
        proxy->fixParticleWithHandler(object<CCNode>(L, 2), object<LuaEventHandler>(L, 3), lua_toboolean(L, 4));
    }
    return returnSelf(L);
}

int l_copyNode(lua_State *L)
{
    // Argument 1 must be the class table, not an instance: scripts write CCBProxy:copyNode(node).
    // No proxy takes part in the copy.
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCBProxy", 0, &err) || !tolua_isusertype(L, 2, "CCNode", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "CCBProxy.copyNode", &err);
    }
    push(L, CCBProxy::copyNode(object<CCNode>(L, 2)), "CCNode");
    return 1;
}

// Turns a type chosen at run time into a compile-time one, so that the overload of
// CCBProxy::duplicate for T is the one called. Each node is cast separately, and one that is not a
// T becomes null instead of a wrongly typed pointer.
template <typename T>
void duplicateAs(CCNode *to, CCNode *from)
{
    T *target = dynamic_cast<T *>(to);
    T *source = dynamic_cast<T *>(from);
    CCBProxy::duplicate(target, source);
}

int l_duplicate(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCBProxy", 0, &err) || !tolua_isusertype(L, 2, "CCNode", 0, &err) ||
        !tolua_isusertype(L, 3, "CCNode", 0, &err) || !tolua_isstring(L, 4, 0, &err) || !tolua_isnoobj(L, 5, &err)) {
        return argumentError(L, "CCBProxy.duplicate", &err);
    }
    // The target comes first and the source second, the order CCBProxy::duplicate takes. Swapping
    // them would still compile, since both are nodes, but would copy the wrong way.
    CCNode *to = object<CCNode>(L, 2);
    CCNode *from = object<CCNode>(L, 3);
    const std::string name = lua_tostring(L, 4);
    if (name == "CCScale9Sprite") {
        duplicateAs<CCScale9Sprite>(to, from);
    } else if (name == "CCSprite") {
        duplicateAs<CCSprite>(to, from);
    } else if (name == "CCLabelBMFont") {
        duplicateAs<CCLabelBMFont>(to, from);
    } else if (name == "CCLabelTTF") {
        duplicateAs<CCLabelTTF>(to, from);
    } else if (name == "CCParticleSystem" || name == "CCParticleSystemQuad") {
        // Both particle names use the base class, so a quad system is copied through the
        // CCParticleSystem overload.
        duplicateAs<CCParticleSystem>(to, from);
    } else {
        // A name not listed above is no error; the pair is copied through the plain CCNode
        // overload.
        CCBProxy::duplicate(to, from);
    }
    lua_pushvalue(L, 4);
    return 1;
}

// ---- Globals ----

int l_copyAssetFileToData(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isstring(L, 1, 0, &err) || !tolua_isstring(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        return argumentError(L, "copyAssetFileToData", &err);
    }
    const std::string path = copyAssetFileToData(lua_tostring(L, 1), lua_tostring(L, 2));
    // The C++ function reports failure as an empty path. Scripts get nil instead, because an empty
    // string counts as true in a Lua condition.
    if (path.empty()) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, path.c_str());
    }
    return 1;
}

int l_touchedNodesChild(lua_State *L)
{
    tolua_Error err;
    // The fourth argument may be absent or a string: tolua_isnoobj accepts its absence, and only
    // if that fails is the string check tried.
    if (!tolua_isusertype(L, 1, "CCNode", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !(tolua_isnoobj(L, 4, &err) || tolua_isstring(L, 4, 0, &err))) {
        return argumentError(L, "touchedNodesChild", &err);
    }
    CCNode *node = object<CCNode>(L, 1);
    const char *typeName = lua_isstring(L, 4) ? lua_tostring(L, 4) : "CCNode";
    CCNode *found = nullptr;
    if (node && node->getChildren()) {
        // A child's bounding box is expressed in its parent's space, so the touch point is
        // converted to that space once, before the loop. The coordinates pass through int first,
        // so fractions of a point are lost.
        const CCPoint point = node->convertToNodeSpace(CCPoint(static_cast<float>(tolua_number_cast<int>(lua_tonumber(L, 2))),
                                                               static_cast<float>(tolua_number_cast<int>(lua_tonumber(L, 3)))));
        for (CCObject *each : *node->getChildren()) {
            CCNode *child = static_cast<CCNode *>(each);
            // The first match in list order wins, so where two children overlap the earlier one is
            // returned. Only direct children are tested.
            if (child->boundingBox().containsPoint(point)) {
                found = child;
                break;
            }
        }
    }
    // Runs for a miss as well, with a null node, because this call is what puts the result on the
    // stack.
    CCBProxy::nodeToTypeForLua(L, found, typeName);
    return 1;
}

// The value is a double because that is how Lua numbers are registered; whole numbers of this size
// are held exactly. With the table below, CC_TARGET_PLATFORM == CC_PLATFORM_IOS is true in scripts
// on every build.
struct Constant
{
    const char *name;
    double value;
};

// CC_TARGET_PLATFORM keeps the phone's value: scripts take the phone's paths on every build.
const Constant kConstants[] = {
    {"GL_LINEAR", 9729},          {"GL_REPEAT", 10497},          {"GL_NEAREST", 9728},
    {"GL_CLAMP_TO_EDGE", 33071},  {"GL_TEXTURE", 5890},          {"CC_TARGET_PLATFORM", 1},
    {"CC_PLATFORM_IOS", 1},       {"CC_PLATFORM_ANDROID", 2},    {"CC_PLATFORM_WIN32", 3},
    {"CC_PLATFORM_MAC", 8},       {"CC_PLATFORM_LINUX", 5},      {"CC_PLATFORM_UNKNOW", 0},
};

// The names are what scripts call, so respelling one breaks its callers. handleSelector is bound
// to the variant that also takes a number, which passes functions on to l_handleSelector.
const luaL_Reg kProxyFunctions[] = {
    {"create", l_create},
    {"releaseMembers", l_releaseMembers},
    {"getMemberName", l_getMemberName},
    {"getNode", l_getNode},
    {"getNodeWithType", l_getNodeWithType},
    {"nodeToType", l_nodeToType},
    {"handleEditEvent", l_handleEditEvent},
    {"handleButtonEvent", l_handleButtonEvent},
    {"handleKeypad", l_handleKeypad},
    {"handleMenuEvent", l_handleMenuEvent},
    {"handleAnimationComplate", l_handleAnimationComplate},
    {"handleSelector", l_handleSelectorOrClear},
    {"removeHandler", l_removeHandler},
    {"removeFunction", l_removeFunction},
    {"removeKeypadHandler", l_removeKeypadHandler},
    {"getSelectorHandler", l_getSelectorHandler},
    {"setSelectorHandler", l_setSelectorHandler},
    {"deliverChildren", l_deliverChildren},
    {"readCCBFromFile", l_readCCBFromFile},
    {"fixLabel", l_fixLabel},
    {"fixParticle", l_fixParticle},
    {"fixParticleWithHandler", l_fixParticleWithHandler},
    {"copyNode", l_copyNode},
    {"duplicate", l_duplicate},
};

} // namespace

std::string copyAssetFileToData(const std::string &source, const std::string &target)
{
    namespace fs = std::filesystem;
    // An empty target reuses the source's name, folders included: source "res/a.lua" with target
    // "" ends up as res/a.lua under the writable path. If both are empty, the path is empty and
    // refused below.
    const fs::path relative(target.empty() ? source : target);
    // The target stays inside the writable path: no absolute path, no way up.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        CCLog("copyAssetFileToData: refused target '%s'", relative.string().c_str());
        return "";
    }
    // Whole path parts are compared, not text: "a/../b" is refused, while "a..b/c" is an ordinary
    // name and passes. Even a path that would climb back to a harmless place is refused, as
    // nothing is resolved first.
    for (const fs::path &part : relative) {
        if (part == "..") {
            CCLog("copyAssetFileToData: refused target '%s'", relative.string().c_str());
            return "";
        }
    }
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    const std::string sourcePath = files->fullPathForFilename(source.c_str());
    unsigned long size = 0;
    // The buffer belongs to this function from here on. Each path below frees it exactly once, and
    // delete[] on a null pointer does nothing.
    unsigned char *data = files->getFileData(sourcePath.c_str(), "r", &size, true);
    if (!data || size == 0) {
        delete[] data;
        return "";
    }
    const fs::path full = fs::path(files->getWritablePath()) / relative;
    std::error_code ec;
    // Creates the missing folders of a target such as "a/b/c.txt". The return value is not used
    // because it is also false when the folders already exist; `ec` tells a real failure.
    fs::create_directories(full.parent_path(), ec);
    std::string error;
    // A folder error skips the write altogether, leaving `error` empty. That is why the log below
    // takes its text from `ec` when it is set and from `error` otherwise.
    const bool written = !ec && host::writeFileAtomically(full.string(), data, size, &error);
    delete[] data;
    if (!written) {
        CCLog("copyAssetFileToData: could not write '%s': %s", full.string().c_str(),
              ec ? ec.message().c_str() : error.c_str());
        return "";
    }
    return full.string();
}

int luaopen_LuaProxy(lua_State *L)
{
    tolua_open(L);
    // Registers the handler and timeline types that the proxy's methods push or check by name.
    // Without LuaEventHandler registered, getSelectorHandler would give scripts nil.
    tolua_LuaProxyTypes_open(L);
    tolua_usertype(L, "CCBProxy");
    tolua_module(L, nullptr, 0);
    // A null module name means the global table, so the functions and constants below become
    // globals. The class module opened later nests inside it, and the two endmodule calls close
    // them in reverse order.
    tolua_beginmodule(L, nullptr);
    tolua_function(L, "copyAssetFileToData", l_copyAssetFileToData);
    tolua_function(L, "touchedNodesChild", l_touchedNodesChild);
    for (const Constant &constant : kConstants) {
        tolua_constant(L, constant.name, constant.value);
    }
    // No collector: Lua never deletes a proxy.
    tolua_cclass(L, "CCBProxy", "CCBProxy", "CCLayer", nullptr);
    tolua_beginmodule(L, "CCBProxy");
    for (const luaL_Reg &function : kProxyFunctions) {
        tolua_function(L, function.name, function.func);
    }
    tolua_endmodule(L);
    tolua_endmodule(L);
    // The call made inside tolua_LuaProxyTypes_open ran before CCBProxy was declared, so it is
    // repeated once the class is complete.
    tolua_classtable_open(L);
    return 1;
}
