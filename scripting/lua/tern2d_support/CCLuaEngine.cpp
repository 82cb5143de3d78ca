/*
 * Turns native events into calls of Lua handlers. Most event methods follow one path: find the
 * handler id, return 0 if there is none or the event is unknown, open a LuaStackRestore scope,
 * push the arguments in the order the script sees them, and finish in callHandler with their
 * count. The script operations above them are passed on to the same CCLuaStack. Table view events
 * can also hand results back through an array, and parseConfig calls a global Lua function instead
 * of a handler.
 */
#include "tern2d_support/CCLuaEngine.h"

#include "CCDirector.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "GUI/CCScrollView/CCTableViewCell.h"
#include "actions/CCActionInstant.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "support/CCNotificationCenter.h"
#include "tern2d_support/LuaStackGuard.h"
#include "touch_dispatcher/CCTouch.h"

// The classes that hold layer and menu handlers join the engine in later steps; until their headers exist
// their operations log that they cannot run (each class's own operation only reads its handler entry).
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCAccelerometerDelegate.h"

namespace tern2d {

namespace {

// The texts are the first argument scripts receive, so changing one breaks each handler that
// compares against it. A null result makes executeNodeEvent drop the event without calling Lua.
const char *nodeEventName(int event)
{
    switch (event) {
    case kCCNodeOnEnter:
        return "enter";
    case kCCNodeOnExit:
        return "exit";
    case kCCNodeOnEnterTransitionDidFinish:
        return "enterTransitionFinish";
    case kCCNodeOnExitTransitionDidStart:
        return "exitTransitionStart";
    case kCCNodeOnCleanup:
        return "cleanup";
    default:
        return nullptr;
    }
}

// Shared by the single-touch and multi-touch paths, so both give scripts the same four words. Null
// for an unknown type, which both treat as nothing to send.
const char *touchEventName(int event)
{
    switch (event) {
    case kCCScriptTouchBegan:
        return "began";
    case kCCScriptTouchMoved:
        return "moved";
    case kCCScriptTouchEnded:
        return "ended";
    case kCCScriptTouchCancelled:
        return "cancelled";
    default:
        return nullptr;
    }
}


} // namespace

CCLuaEngine *CCLuaEngine::s_defaultEngine = nullptr;

CCLuaEngine *CCLuaEngine::defaultEngine()
{
    if (!s_defaultEngine) {
        s_defaultEngine = new CCLuaEngine();
        // The global is already set while the stack is being created, so a nested call to
        // defaultEngine would return this engine with m_stack still null.
        s_defaultEngine->m_stack = CCLuaStack::create();
        // The engine's own reference, given back by the release in the destructor.
        s_defaultEngine->m_stack->retain();
    }
    return s_defaultEngine;
}

CCLuaEngine::CCLuaEngine()
    : m_stack(nullptr)
{
}

CCLuaEngine::~CCLuaEngine()
{
    // Objects the Lua state's collectors free while it closes must not call back into a half-gone engine.
    CCLuaStack *stack = m_stack;
    // Clearing the member before the release turns the three remove functions, which test m_stack,
    // into no-ops while the stack goes away. The other methods use m_stack without a test and must
    // not be called from then on.
    m_stack = nullptr;
    if (stack) {
        stack->release();
    }
    // An engine that is not the default leaves the global alone. Once it is cleared, the next
    // defaultEngine call builds a fresh engine and stack.
    if (s_defaultEngine == this) {
        s_defaultEngine = nullptr;
    }
}

// ---- Forwarding ----

void CCLuaEngine::addSearchPath(const char *path)
{
    m_stack->addSearchPath(path);
}

void CCLuaEngine::addLuaLoader(lua_CFunction func)
{
    m_stack->addLuaLoader(func);
}

void CCLuaEngine::removeScriptObjectByCCObject(CCObject *object)
{
    // Null while the destructor releases the stack; a call arriving then has nothing left to
    // remove from.
    if (m_stack) {
        m_stack->removeScriptObjectByCCObject(object);
    }
}

void CCLuaEngine::removeScriptObjectByPointer(void *object)
{
    if (m_stack) {
        m_stack->removeScriptObjectByPointer(object);
    }
}

void CCLuaEngine::removeScriptHandler(int handler)
{
    if (m_stack) {
        m_stack->removeScriptHandler(handler);
    }
}

int CCLuaEngine::reallocateScriptHandler(int handler)
{
    LuaStackRestore restore(m_stack->getLuaState());
    return m_stack->reallocateScriptHandler(handler);
}

int CCLuaEngine::executeString(const char *codes)
{
    LuaStackRestore restore(m_stack->getLuaState());
    return m_stack->executeString(codes);
}

int CCLuaEngine::executeScriptFile(const char *filename)
{
    LuaStackRestore restore(m_stack->getLuaState());
    return m_stack->executeScriptFile(filename);
}

int CCLuaEngine::executeGlobalFunction(const char *functionName)
{
    LuaStackRestore restore(m_stack->getLuaState());
    return m_stack->executeGlobalFunction(functionName);
}

bool CCLuaEngine::handleAssert(const char *msg)
{
    return m_stack->handleAssert(msg);
}

// ---- Events ----

int CCLuaEngine::callHandler(int handler, int numArgs)
{
    return m_stack->executeFunctionByHandler(handler, numArgs);
}

int CCLuaEngine::executeNodeEvent(CCNode *node, int event)
{
    // A null node is treated like one without a handler.
    const int handler = node ? node->getScriptHandler() : 0;
    const char *name = nodeEventName(event);
    if (handler == 0 || !name) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushString(name);
    return callHandler(handler, 1);
}

int CCLuaEngine::executeMenuItemEvent(CCMenuItem *menuItem)
{
    if (!menuItem) {
        return 0;
    }
    return executeMenuItemHandler(menuItem->getScriptTapHandler(), menuItem->getTag(), menuItem);
}

// The script receives the tag first and the item second. executeMenuItemEvent ends here after
// reading both from the item; a caller that already has a handler id can come in directly.
int CCLuaEngine::executeMenuItemHandler(int handler, int tag, CCObject *item)
{
    if (handler == 0) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushInt(tag);
    m_stack->pushCCObject(item, "CCMenuItem");
    return callHandler(handler, 2);
}

int CCLuaEngine::executeNotificationEvent(CCNotificationCenter *notificationCenter, const char *name)
{
    if (!notificationCenter) {
        return 0;
    }
    const int handler = notificationCenter->getObserverHandlerByName(name);
    // Negative ids count as "no handler" here and in executeCallFuncHandler, while the other event
    // methods reject only 0.
    if (handler <= 0) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushString(name);
    return callHandler(handler, 1);
}

int CCLuaEngine::executeCallFuncActionEvent(CCCallFunc *action, CCObject *target)
{
    return action ? executeCallFuncHandler(action->getScriptHandler(), target) : 0;
}

int CCLuaEngine::executeCallFuncHandler(int handler, CCObject *target)
{
    if (handler <= 0) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    // Without a target the function is called with no argument at all, so the pushed count has to
    // follow the same condition.
    if (target) {
        m_stack->pushCCObject(target, "CCNode");
    }
    return callHandler(handler, target ? 1 : 0);
}

// The node parameter is not used: the script receives only the elapsed time.
int CCLuaEngine::executeSchedule(int handler, float dt, CCNode *)
{
    if (handler == 0) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushFloat(dt);
    return callHandler(handler, 1);
}

int CCLuaEngine::executeLayerTouchesEvent(CCLayer *layer, int eventType, CCSet *touches)
{
    // Only the layer is checked here; a layer without a touch handler may yield a null entry,
    // which executeTouchesEvent tests itself. The next two methods rely on their targets in the
    // same way.
    return layer ? executeTouchesEvent(layer->getScriptTouchHandlerEntry(), eventType, touches) : 0;
}

int CCLuaEngine::executeLayerTouchEvent(CCLayer *layer, int eventType, CCTouch *touch)
{
    return layer ? executeTouchEvent(layer->getScriptTouchHandlerEntry(), eventType, touch) : 0;
}

int CCLuaEngine::executeLayerKeypadEvent(CCLayer *layer, int eventType)
{
    return layer ? executeKeypadEvent(layer->getScriptKeypadHandlerEntry(), eventType) : 0;
}

int CCLuaEngine::executeAccelerometerEvent(CCLayer *layer, CCAcceleration *acceleration)
{
    if (!layer || !acceleration) {
        return 0;
    }
    return executeAccelerometerEvent(layer->getScriptAccelerateHandlerEntry(), acceleration->x, acceleration->y,
                                     acceleration->z, acceleration->timestamp);
}

int CCLuaEngine::executeTouchEvent(CCTouchScriptHandlerEntry *entry, int eventType, CCTouch *touch)
{
    const char *name = touchEventName(eventType);
    if (!entry || entry->getHandler() == 0 || !name || !touch) {
        return 0;
    }
    // Scripts get GL coordinates, not view coordinates; the multi-touch path converts in the same
    // way, so the two agree.
    const CCPoint point = CCDirector::sharedDirector()->convertToGL(touch->getLocationInView());
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushString(name);
    m_stack->pushFloat(point.x);
    m_stack->pushFloat(point.y);
    return callHandler(entry->getHandler(), 3);
}

int CCLuaEngine::executeTouchesEvent(CCTouchScriptHandlerEntry *entry, int eventType, CCSet *touches)
{
    const char *name = touchEventName(eventType);
    if (!entry || entry->getHandler() == 0 || !name || !touches) {
        return 0;
    }
    CCDirector *director = CCDirector::sharedDirector();
    lua_State *L = m_stack->getLuaState();
    LuaStackRestore restore(L);
    m_stack->pushString(name);
    // All touches go into one flat array of x, y, id triplets. Touches at (10, 20) with id 0 and
    // (30, 40) with id 1 become {10, 20, 0, 30, 40, 1}; touch n, counted from 1, starts at index
    // 3n - 2.
    lua_newtable(L);
    int index = 1;
    for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
        CCTouch *touch = dynamic_cast<CCTouch *>(*it);
        // Skipping before `index` moves leaves no hole in the array, so the triplets stay aligned.
        if (!touch) {
            continue;
        }
        const CCPoint point = director->convertToGL(touch->getLocationInView());
        lua_pushnumber(L, point.x);
        // The value is on top and the table just below it at -2; lua_rawseti pops the value, so
        // the table is on top again for the next push.
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, point.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    // An empty set still calls the handler, with an empty table.
    return callHandler(entry->getHandler(), 2);
}

int CCLuaEngine::executeKeypadEvent(CCScriptHandlerEntry *entry, int eventType)
{
    // Other key types give null and are dropped below.
    const char *name = eventType == kTypeBackClicked ? "backClicked"
                       : eventType == kTypeMenuClicked ? "menuClicked"
                                                       : nullptr;
    if (!entry || entry->getHandler() == 0 || !name) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushString(name);
    return callHandler(entry->getHandler(), 1);
}

int CCLuaEngine::executeAccelerometerEvent(CCScriptHandlerEntry *entry, double x, double y, double z,
                                           double timestamp)
{
    if (!entry || entry->getHandler() == 0) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushFloat(static_cast<float>(x));
    m_stack->pushFloat(static_cast<float>(y));
    m_stack->pushFloat(static_cast<float>(z));
    // A float holds every whole number only up to 16777216, so a larger timestamp reaches the
    // script rounded.
    m_stack->pushFloat(static_cast<float>(timestamp));
    return callHandler(entry->getHandler(), 4);
}

// The event name is always the first argument. The source follows only when there is one, under
// the class name given or "CCObject" by default.
int CCLuaEngine::executeEvent(int handler, const char *eventName, CCObject *source, const char *sourceClassName)
{
    if (handler == 0) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    m_stack->pushString(eventName);
    if (source) {
        m_stack->pushCCObject(source, sourceClassName ? sourceClassName : "CCObject");
    }
    return callHandler(handler, source ? 2 : 1);
}

int CCLuaEngine::executeEventWithArgs(int handler, CCArray *args)
{
    // A null array means no call, but an empty array still calls the handler, with no arguments.
    if (handler == 0 || !args) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    int numArgs = 0;
    for (CCObject *arg : *args) {
        // Null elements are neither pushed nor counted, so the arguments after one move up a place
        // instead of following a nil.
        if (!arg) {
            continue;
        }
        // The value wrappers are unpacked so that the script sees plain numbers, strings and
        // booleans; an object of another class is passed as it is.
        if (CCInteger *integer = dynamic_cast<CCInteger *>(arg)) {
            m_stack->pushInt(integer->getValue());
        } else if (CCString *text = dynamic_cast<CCString *>(arg)) {
            m_stack->pushString(text->getCString());
        } else if (CCDouble *number = dynamic_cast<CCDouble *>(arg)) {
            // Narrowed to float on the way: 0.1 arrives as about 0.1000000015.
            m_stack->pushFloat(static_cast<float>(number->getValue()));
        } else if (CCFloat *number = dynamic_cast<CCFloat *>(arg)) {
            m_stack->pushFloat(number->getValue());
        } else if (CCBool *flag = dynamic_cast<CCBool *>(arg)) {
            m_stack->pushBoolean(flag->getValue());
        } else {
            m_stack->pushCCObject(arg, "CCObject");
        }
        ++numArgs;
    }
    return callHandler(handler, numArgs);
}

// `kind` decides what `value` must point to: a CCTableViewCell for 2 to 5, an unsigned int for 6
// and 7; it is ignored otherwise. The casts from void* are unchecked, so a wrong pairing is
// undefined behaviour. Only kinds 6 to 8 use `results`.
int CCLuaEngine::executeTableViewEvent(int kind, extension::CCTableView *view, void *value, CCArray *results)
{
    const int handler = view ? view->getScriptHandler(kind) : 0;
    if (handler == 0) {
        return 0;
    }
    LuaStackRestore restore(m_stack->getLuaState());
    switch (kind) {
    case 0:
    case 1:
        m_stack->pushCCObject(view, "CCTableView");
        return callHandler(handler, 1);
    case 2:
    case 3:
    case 4:
    case 5:
        m_stack->pushCCObject(view, "CCTableView");
        // The pointer must have been a CCTableViewCell pointer when it became void*; one converted
        // from another class in the hierarchy could carry a different address.
        m_stack->pushCCObject(static_cast<extension::CCTableViewCell *>(value), "CCTableViewCell");
        return callHandler(handler, 2);
    case 6:
    case 7: {
        m_stack->pushCCObject(view, "CCTableView");
        // A number push keeps every unsigned index exact.
        lua_pushnumber(m_stack->getLuaState(), value ? *static_cast<unsigned int *>(value) : 0);
        // Kind 6 asks the script for two results, kind 7 for one; both pass the view and the
        // number, with a null `value` sent as 0.
        return m_stack->executeFunctionReturnArray(handler, 2, kind == 6 ? 2 : 1, results);
    }
    case 8:
        m_stack->pushCCObject(view, "CCTableView");
        return m_stack->executeFunctionReturnArray(handler, 1, 1, results);
    // A handler registered under any other kind is not called.
    default:
        return 0;
    }
}

bool CCLuaEngine::parseConfig(ConfigType type, const std::string &str)
{
    lua_State *L = m_stack->getLuaState();
    LuaStackRestore restore(L);
    // The function has to be pushed before its arguments, because a Lua call expects it beneath
    // them.
    lua_getglobal(L, "__onParseConfig");
    if (!lua_isfunction(L, -1)) {
        // The value that is not a function is still on the stack here; this return leaves it to
        // `restore`.
        return false;
    }
    m_stack->pushInt(static_cast<int>(type));
    // The size goes along with the pointer, so the length does not depend on finding a terminating
    // zero in the text.
    m_stack->pushString(str.c_str(), static_cast<int>(str.size()));
    return m_stack->executeFunction(2) != 0;
}

} // namespace tern2d
