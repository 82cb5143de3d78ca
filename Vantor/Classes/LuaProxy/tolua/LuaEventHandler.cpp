/*
 * Turns engine callbacks into calls of one Lua function, which is known here only by an integer
 * id. Until handle() has stored an id other than 0, the callbacks return early without entering
 * Lua. After that they push their arguments on the engine's Lua state and run the function by one
 * of two routes. Control, menu, key, timeline and edit box events go through the engine's
 * executeFunctionByHandler, while table and scroll view events go through runLuaFunction, which
 * can hand an answer back. The id is owned: storing a different one or destroying the object
 * releases the old function.
 */
#include "LuaProxy/tolua/LuaEventHandler.h"

#include <algorithm>

#include "GUI/CCEditBox/CCEditBox.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tern2d_support/LuaStackGuard.h"
#include "tolua/tolua_fix.h"
#include "tolua/tolua_number.h"
#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

CCLuaStack *engineStack()
{
    return CCLuaEngine::defaultEngine()->getLuaStack();
}

lua_State *engineState()
{
    return engineStack()->getLuaState();
}

// The engine object at `index` when it is a live usertype of `type`, else null.
void *userdataOfType(lua_State *L, int index, const char *type)
{
    // Turns an index counted from the top into an absolute one, so `index` must be negative: with
    // 5 values on the stack, -1 becomes 5.
    index = lua_gettop(L) + index + 1;
    tolua_Error err;
    if (!lua_isuserdata(L, index) || !tolua_isusertype(L, index, type, 0, &err)) {
        return nullptr;
    }
    return tolua_tousertype(L, index, nullptr);
}

} // namespace

int pushLuaFunction(int handler)
{
    lua_State *L = engineState();
    toluafix_get_function_by_refid(L, handler);
    if (!lua_isfunction(L, -1)) {
        // The lookup leaves one value even when it finds no function, so that value has to go
        // before 0 is returned.
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

int runLuaFunction(int handler, int numArgs, bool isReturnInt)
{
    lua_State *L = engineState();
    // A count beyond what the stack holds would pop below the caller's frame.
    numArgs = std::min(std::max(numArgs, 0), lua_gettop(L));
    if (!pushLuaFunction(handler)) {
        lua_pop(L, numArgs);
        return 0;
    }
    // Lua wants the function below its arguments: with two of them, a b f becomes f a b.
    lua_insert(L, -(numArgs + 1));
    int messageHandler = 0;
    lua_getglobal(L, "__G__TRACKBACK__");
    if (lua_isfunction(L, -1)) {
        // This is the function's own absolute index. With 3 older values and 2 arguments the top
        // is 7 here, giving 4; the insert puts the message handler at 4 and moves the function to
        // 5. Left at 0, lua_pcall runs without a message handler.
        messageHandler = lua_gettop(L) - numArgs - 1;
        lua_insert(L, messageHandler);
    } else {
        lua_pop(L, 1);
    }

    if (lua_pcall(L, numArgs, 1, messageHandler) != 0) {
        // A failed lua_pcall replaces the function and its arguments with one error value; the
        // message handler, when there is one, still lies below it.
        lua_pop(L, messageHandler ? 2 : 1);
        return 0;
    }
    if (!isReturnInt) {
        if (messageHandler) {
            // Taken out from under the result, so the caller finds just the one value it has to
            // pop.
            lua_remove(L, messageHandler);
        }
        return 1;
    }
    // Stays 1 for nil, a table or no return value. A returned 0 or false gives 0, which the caller
    // cannot tell from a failed call.
    int result = 1;
    if (lua_isnumber(L, -1)) {
        result = tolua_number_cast<int>(lua_tonumber(L, -1));
    } else if (lua_isboolean(L, -1)) {
        result = lua_toboolean(L, -1) ? 1 : 0;
    }
    lua_pop(L, messageHandler ? 2 : 1);
    return result;
}

LuaEventHandler *LuaEventHandler::create(lua_State *L)
{
    LuaEventHandler *handler = new LuaEventHandler();
    handler->m_luaState = L ? L : engineState();
    handler->autorelease();
    return handler;
}

LuaEventHandler::~LuaEventHandler()
{
    releaseHandler();
}

void LuaEventHandler::releaseHandler()
{
    if (!m_handler) {
        return;
    }
    if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(m_handler);
    }
    // Clearing the id makes a second call do nothing, so the same function is not released twice.
    m_handler = 0;
}

LuaEventHandler *LuaEventHandler::handle(int handler, bool multiTouches, int priority, bool swallowsTouches)
{
    // Storing the same id again must not release it, or the handler would keep an id whose
    // function is gone. Passing 0 releases the old function and silences the callbacks.
    if (handler != m_handler) {
        releaseHandler();
    }
    m_handler = handler;
    m_multiTouches = multiTouches;
    m_priority = priority;
    m_swallowsTouches = swallowsTouches;
    return this;
}

LuaEventHandler *LuaEventHandler::handle(CCBAnimationManager *manager, int handler)
{
    // With 0 or a negative id the current function and touch settings stay, and only the manager
    // changes.
    if (handler > 0) {
        handle(handler, false, 0, false);
    }
    // Kept for completedAnimationSequenceNamed, which pushes it as the first argument. It is a
    // plain pointer, so the manager must still exist whenever a completion arrives.
    m_animationManager = manager;
    if (manager) {
        manager->setDelegate(this);
    }
    return this;
}

LuaEventHandler *LuaEventHandler::setTypename(const char *name)
{
    // A std::string must not be built from a null pointer, so null is stored as the empty name.
    m_typename = name ? name : "";
    return this;
}

void LuaEventHandler::pushSender(CCObject *sender, const char *fallback)
{
    engineStack()->pushCCObject(sender, m_typename.empty() ? fallback : m_typename.c_str());
}

void LuaEventHandler::engineCall(int numArgs)
{
    engineStack()->executeFunctionByHandler(m_handler, numArgs);
}

void LuaEventHandler::controlAction(CCObject *sender, unsigned int controlEvent)
{
    if (!m_handler) {
        return;
    }
    // The expected change is 0 because the two values pushed below are both consumed by
    // engineCall(2).
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::controlAction");
    pushSender(sender, "CCControl");
    // Event masks fit in 9 bits; the integer push keeps them exact.
    engineStack()->pushInt(static_cast<int>(controlEvent));
    engineCall(2);
}

void LuaEventHandler::action(CCObject *sender)
{
    if (!m_handler) {
        return;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::action");
    pushSender(sender, "CCObject");
    engineCall(1);
}

void LuaEventHandler::keyBackClicked()
{
    if (!m_handler) {
        return;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::keyBackClicked");
    engineStack()->pushInt(0);
    engineCall(1);
}

void LuaEventHandler::keyMenuClicked()
{
    if (!m_handler) {
        return;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::keyMenuClicked");
    engineStack()->pushInt(1);
    engineCall(1);
}

void LuaEventHandler::completedAnimationSequenceNamed(const char *name)
{
    if (!m_handler) {
        return;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::completedAnimationSequenceNamed");
    // Three values whatever happens: a null manager or name is nil (the object push gives nil for null).
    CCLuaStack *stack = engineStack();
    stack->pushCCObject(m_animationManager, "CCBAnimationManager");
    if (name) {
        stack->pushString(name);
    } else {
        // Without this push the count of 3 would take in a value from below and shift the manager
        // to second place.
        stack->pushNil();
    }
    stack->pushCCObject(this, "LuaEventHandler");
    engineCall(3);
}

namespace {

void editBoxEvent(int handler, const char *event, CCEditBox *box)
{
    if (!handler) {
        return;
    }
    lua_State *L = engineState();
    LuaStackCheck check(L, 0, event);
    engineStack()->pushString(event);
    // A light userdata is a bare pointer: it does not keep the box alive, and the script has to
    // convert it before calling the box's methods.
    lua_pushlightuserdata(L, box);
    engineStack()->executeFunctionByHandler(handler, 2);
}

} // namespace

void LuaEventHandler::editBoxEditingDidBegin(CCEditBox *editBox)
{
    editBoxEvent(m_handler, "begin", editBox);
}

void LuaEventHandler::editBoxEditingDidEnd(CCEditBox *editBox)
{
    editBoxEvent(m_handler, "end", editBox);
}

// The new text is not passed on; the function receives just the event name and the box.
void LuaEventHandler::editBoxTextChanged(CCEditBox *editBox, const std::string &)
{
    editBoxEvent(m_handler, "change", editBox);
}

void LuaEventHandler::editBoxReturn(CCEditBox *editBox)
{
    editBoxEvent(m_handler, "return", editBox);
}

CCSize LuaEventHandler::cellSizeForTable(CCTableView *table)
{
    CCSize size(0, 0);
    if (!m_handler) {
        return size;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::cellSizeForTable");
    lua_State *L = engineState();
    engineStack()->pushString("cellSize");
    engineStack()->pushCCObject(table, "CCTableView");
    if (runLuaFunction(m_handler, 2, false)) {
        if (CCSize *answer = static_cast<CCSize *>(userdataOfType(L, -1, "CCSize"))) {
            // Copied before the pop, because Lua may collect the userdata once it is off the
            // stack.
            size = *answer;
        }
        lua_pop(L, 1);
    }
    return size;
}

CCTableViewCell *LuaEventHandler::tableCellAtIndex(CCTableView *table, unsigned int idx)
{
    // Dequeued before the id is tested, so a table without a function still gets its reusable cell
    // back.
    CCTableViewCell *dequeued = table ? table->dequeueCell() : nullptr;
    if (!m_handler) {
        return dequeued;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::tableCellAtIndex");
    lua_State *L = engineState();
    CCLuaStack *stack = engineStack();
    stack->pushString("cellAtIndex");
    stack->pushCCObject(table, "CCTableView");
    // A number push keeps every unsigned index exact.
    lua_pushnumber(L, static_cast<lua_Number>(idx));
    int numArgs = 3;
    if (dequeued) {
        stack->pushCCObject(dequeued, "CCTableViewCell");
        ++numArgs;
    }
    CCTableViewCell *cell = dequeued;
    if (runLuaFunction(m_handler, numArgs, false)) {
        // Nil is tested on its own because userdataOfType gives null both for nil and for a wrong
        // type. Nil therefore means no cell even if one was dequeued, while an answer such as 7
        // falls back to the dequeued cell.
        if (lua_isnil(L, -1)) {
            cell = nullptr;
        } else if (CCTableViewCell *answer = static_cast<CCTableViewCell *>(userdataOfType(L, -1, "CCTableViewCell"))) {
            cell = answer;
        }
        lua_pop(L, 1);
    }
    return cell;
}

unsigned int LuaEventHandler::numberOfCellsInTableView(CCTableView *table)
{
    if (!m_handler) {
        return 0;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::numberOfCellsInTableView");
    engineStack()->pushString("numberOfCells");
    engineStack()->pushCCObject(table, "CCTableView");
    const int count = runLuaFunction(m_handler, 2, true);
    // A plain cast would turn -1 into 4294967295 cells.
    return count < 0 ? 0u : static_cast<unsigned int>(count);
}

void LuaEventHandler::tableCellTouched(CCTableView *table, CCTableViewCell *cell)
{
    // The null touch is pushed as nil, so the function gets four arguments from either overload.
    tableCellTouched(table, cell, nullptr);
}

void LuaEventHandler::tableCellTouched(CCTableView *table, CCTableViewCell *cell, CCTouch *touch)
{
    if (!m_handler) {
        return;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::tableCellTouched");
    CCLuaStack *stack = engineStack();
    stack->pushString("cellTouched");
    stack->pushCCObject(table, "CCTableView");
    stack->pushCCObject(cell, "CCTableViewCell");
    stack->pushCCObject(touch, "CCTouch");
    // The answer is ignored, but asking for an integer makes runLuaFunction clear the stack
    // itself; with false, a successful call would leave a value here to pop.
    runLuaFunction(m_handler, 4, true);
}

void LuaEventHandler::scrollViewDidScroll(CCScrollView *view)
{
    if (!m_handler) {
        return;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::scrollViewDidScroll");
    engineStack()->pushString("scroll");
    engineStack()->pushCCObject(view, "CCScrollView");
    runLuaFunction(m_handler, 2, true);
}

void LuaEventHandler::scrollViewDidZoom(CCScrollView *view)
{
    if (!m_handler) {
        return;
    }
    LuaStackCheck check(engineState(), 0, "LuaEventHandler::scrollViewDidZoom");
    engineStack()->pushString("zoom");
    // Pushed under the scroll view class whatever the view really is, so a table arrives here as a
    // CCScrollView too.
    engineStack()->pushCCObject(view, "CCScrollView");
    runLuaFunction(m_handler, 2, true);
}
