// The engine's script engine for Lua: runs the script handler of each engine event with the arguments
// scripts are written against, and hands the handler's result back. Main thread only.
#pragma once

#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaStack.h"

namespace tern2d {

namespace extension {
class CCTableView;
}

// Every operation that calls into Lua puts the Lua stack back to the height it found, so events fired from
// inside a binding leave the binding's arguments alone. Handler ids that are 0, never issued or removed
// run nothing and yield 0; a script error yields 0 (for a touch "began": not claimed).
class CCLuaEngine : public CCScriptEngineProtocol
{
public:
    // Made with its stack (and Lua state) on the first call; installed by the game's start-up code.
    static CCLuaEngine *defaultEngine();
    virtual ~CCLuaEngine();

    CCLuaStack *getLuaStack() { return m_stack; }

    // ---- CCScriptEngineProtocol ----
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByCCObject(CCObject *object) override;
    void removeScriptObjectByPointer(void *object) override;
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char *codes) override;
    int executeScriptFile(const char *filename) override;
    int executeGlobalFunction(const char *functionName) override;
    int executeNodeEvent(CCNode *node, int event) override;
    int executeMenuItemEvent(CCMenuItem *menuItem) override;
    int executeNotificationEvent(CCNotificationCenter *notificationCenter, const char *name) override;
    int executeCallFuncActionEvent(CCCallFunc *action, CCObject *target) override;
    int executeSchedule(int handler, float dt, CCNode *node) override;
    int executeLayerTouchesEvent(CCLayer *layer, int eventType, CCSet *touches) override;
    int executeLayerTouchEvent(CCLayer *layer, int eventType, CCTouch *touch) override;
    int executeLayerKeypadEvent(CCLayer *layer, int eventType) override;
    int executeAccelerometerEvent(CCLayer *layer, CCAcceleration *acceleration) override;
    int executeEvent(int handler, const char *eventName, CCObject *source = nullptr,
                     const char *sourceClassName = nullptr) override;
    int executeEventWithArgs(int handler, CCArray *args) override;
    bool handleAssert(const char *msg) override;
    bool parseConfig(ConfigType type, const std::string &str) override;

    // ---- The engine's own ----
    virtual void addSearchPath(const char *path);
    virtual void addLuaLoader(lua_CFunction func);

    // The event operations above, given the handler entry (or handler id) the engine objects hold. The
    // layer, menu and call-func operations find the entry or id in their object and call these.
    // Touch: handler(name, x, y) in GL coordinates; a non-zero result of "began" claims the touch.
    int executeTouchEvent(CCTouchScriptHandlerEntry *entry, int eventType, CCTouch *touch);
    // Touches: handler(name, {x1, y1, id1, x2, y2, id2, ...}) in the set's order.
    int executeTouchesEvent(CCTouchScriptHandlerEntry *entry, int eventType, CCSet *touches);
    // Keypad: handler("backClicked") for kTypeBackClicked, handler("menuClicked") for kTypeMenuClicked.
    int executeKeypadEvent(CCScriptHandlerEntry *entry, int eventType);
    // Accelerometer: handler(x, y, z, timestamp), each narrowed to a float.
    int executeAccelerometerEvent(CCScriptHandlerEntry *entry, double x, double y, double z, double timestamp);
    // Menu item tap: handler(tag, item as CCMenuItem).
    int executeMenuItemHandler(int handler, int tag, CCObject *item);
    // Call-func action: handler(target as CCNode) when there is a target, handler() otherwise.
    int executeCallFuncHandler(int handler, CCObject *target);
    // A scroll or table view's script handler of `kind` (0 scroll, 1 zoom, 2-5 cell events with `value` the
    // cell, 6 cell size and 7 cell with `value` pointing to the unsigned index, 8 cell count), called with the
    // view first. Kinds 6 to 8 collect their results into `results`, last result first; the others ignore
    // it. 0 for a null view, a kind without a handler or an unknown kind.
    int executeTableViewEvent(int kind, extension::CCTableView *view, void *value, CCArray *results);

private:
    CCLuaEngine();
    // Calls `handler` with the `numArgs` values on top of the stack.
    int callHandler(int handler, int numArgs);

    static CCLuaEngine *s_defaultEngine;
    CCLuaStack *m_stack; // retained
};

} // namespace tern2d
