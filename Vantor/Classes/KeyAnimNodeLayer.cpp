#include "KeyAnimNodeLayer.h"

#include "actions/CCActionInstant.h"
#include "tern2d_support/CCLuaEngine.h"

using namespace tern2d;

namespace KeyAnim {

KeyAnimNodeLayer *KeyAnimNodeLayer::create()
{
    KeyAnimNodeLayer *layer = new KeyAnimNodeLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

KeyAnimNodeLayer::KeyAnimNodeLayer() : m_func(nullptr) {}

KeyAnimNodeLayer::~KeyAnimNodeLayer()
{
    setFunc(nullptr);
}

bool KeyAnimNodeLayer::init()
{
    setFunc(nullptr);
    return CCNode::init();
}

void KeyAnimNodeLayer::setFunc(CCCallFunc *func)
{
    if (func)
        func->retain(); // first, in case func is the one held already
    if (m_func)
        m_func->release();
    m_func = func;
}

namespace {

// Calls the function with the arguments that `push` puts on the stack. The layer and its CCCallFunc stay
// alive through the call even when the function drops them; the stack is left at the height it had
// before the pushes, so a call made from inside a binding keeps that binding's values.
template <typename Push>
void callScript(CCNode *layer, CCCallFunc *func, int numArgs, Push push)
{
    CCLuaEngine *engine = CCLuaEngine::defaultEngine();
    if (!engine)
        return;
    layer->retain();
    func->retain();
    CCLuaStack *stack = engine->getLuaStack();
    push(stack);
    stack->executeFunctionByHandler(func->getScriptHandler(), numArgs);
    func->release();
    layer->release();
}

} // namespace

void KeyAnimNodeLayer::OnAnimSectionEnd(int id, std::string label)
{
    if (!m_func)
        return;
    callScript(this, m_func, 3, [&](CCLuaStack *stack) {
        stack->pushString("end");
        stack->pushString(label.c_str(), static_cast<int>(label.size()));
        stack->pushInt(id);
    });
}

void KeyAnimNodeLayer::OnTimeEvent(int id, std::string label, int eventId)
{
    if (!m_func)
        return;
    callScript(this, m_func, 4, [&](CCLuaStack *stack) {
        stack->pushString("event");
        stack->pushString(label.c_str(), static_cast<int>(label.size()));
        stack->pushInt(id);
        stack->pushInt(eventId);
    });
}

} // namespace KeyAnim
