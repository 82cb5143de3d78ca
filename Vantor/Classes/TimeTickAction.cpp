/*
 * Passes an action's progress to a Lua function, holding the handler from a successful init until
 * the destructor releases it.
 */
#include "TimeTickAction.h"

#include "tern2d_support/CCLuaEngine.h"
#include "script_support/CCScriptSupport.h"

using namespace tern2d;

TimeTickAction::TimeTickAction() : m_handler(0) {}

TimeTickAction::~TimeTickAction()
{
    if (m_handler != 0) {
        // The script engine may already be gone, and then there is nothing to release the handler
        // from.
        if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(m_handler);
        }
    }
}

TimeTickAction *TimeTickAction::create(float duration, int handler)
{
    TimeTickAction *action = new TimeTickAction();
    if (action->initWithDuration(duration, handler)) {
        action->autorelease();
        return action;
    }
    // The handler is stored only after the base init succeeds, so this delete releases nothing and
    // the handler stays with the caller.
    delete action;
    return nullptr;
}

bool TimeTickAction::initWithDuration(float duration, int handler)
{
    if (!CCActionInterval::initWithDuration(duration)) {
        return false;
    }
    m_handler = handler;
    return true;
}

void TimeTickAction::update(float t)
{
    // The cast gives null for a missing engine or one that is not Lua, and the step is then
    // skipped.
    CCLuaEngine *engine = dynamic_cast<CCLuaEngine *>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    if (engine == nullptr || m_handler == 0) {
        return;
    }
    CCLuaStack *stack = engine->getLuaStack();
    lua_State *L = stack->getLuaState();
    // Leave the stack as it was, not empty: a binding that stepped this action keeps its arguments.
    const int top = lua_gettop(L);
    stack->pushFloat(t);
    stack->executeFunctionByHandler(m_handler, 1);
    lua_settop(L, top);
}
