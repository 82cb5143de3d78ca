// The engine's only way into the script runtime: an abstract engine, the singleton that holds it, and the
// entries that tie a script handler id to an engine registration.
#pragma once

#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCAcceleration;
class CCArray;
class CCCallFunc;
class CCLayer;
class CCMenuItem;
class CCNode;
class CCNotificationCenter;
class CCSet;
class CCTimer;
class CCTouch;

// The kind of engine installed (getScriptType).
enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    kScriptTypeJavascript = 2,
};

// Second argument of executeNodeEvent.
enum ccNodeEvent {
    kCCNodeOnEnter = 0,
    kCCNodeOnExit = 1,
    kCCNodeOnEnterTransitionDidFinish = 2,
    kCCNodeOnExitTransitionDidStart = 3,
    kCCNodeOnCleanup = 4,
};

// Second argument of executeLayerTouchEvent and executeLayerTouchesEvent.
enum ccScriptTouchEvent {
    kCCScriptTouchBegan = 0,
    kCCScriptTouchMoved = 1,
    kCCScriptTouchEnded = 2,
    kCCScriptTouchCancelled = 3,
};

// Second argument of executeLayerKeypadEvent.
enum ccKeypadEvent {
    kTypeBackClicked = 1,
    kTypeMenuClicked = 2,
};

// First argument of parseConfig.
enum ConfigType {
    kConfigTypeNone = 0,
    kConfigTypeTriggers = 1, // the editor's trigger list, as JSON text
};

// Implemented by the script runtime; the engine calls it and never the runtime directly. Script functions
// are known here only by handler ids (0 = no handler). The execute operations answer the script function's
// integer result, and 0 when the object holds no handler for the event. Main thread only.
//
// The operations after the first two answer as an engine that holds no handlers, so that a minimal engine
// only says what it is and what it forgets; the runtime's engine overrides them all.
class CCScriptEngineProtocol
{
public:
    virtual ~CCScriptEngineProtocol() {}

    // Constant per engine.
    virtual ccScriptType getScriptType() = 0;
    // Forget everything the scripts hold for a dying object.
    virtual void removeScriptObjectByCCObject(CCObject *object) = 0;
    // Forget what the scripts hold for a dying object that is not a CCObject (the file utilities, the
    // settings, the GL view): they reach such objects by address alone.
    virtual void removeScriptObjectByPointer(void *object);
    // Give a handler id back to the runtime.
    virtual void removeScriptHandler(int handler);
    // A new, independent id for the same script function (an object holding a handler was copied); 0 when
    // there is none.
    virtual int reallocateScriptHandler(int handler);

    virtual int executeString(const char *source);
    // 0 when the file ran; non-zero when it could not be loaded or failed.
    virtual int executeScriptFile(const char *path);
    // Calls a global script function without arguments.
    virtual int executeGlobalFunction(const char *name);

    // `event` is a ccNodeEvent.
    virtual int executeNodeEvent(CCNode *node, int event);
    virtual int executeMenuItemEvent(CCMenuItem *menuItem);
    virtual int executeNotificationEvent(CCNotificationCenter *center, const char *name);
    // `target` may be null.
    virtual int executeCallFuncActionEvent(CCCallFunc *action, CCObject *target);
    // A scheduled script function with the elapsed seconds; `node` is null for script timers and the node
    // itself for a node's script update handler.
    virtual int executeSchedule(int handler, float seconds, CCNode *node);
    // `event` is a ccScriptTouchEvent.
    virtual int executeLayerTouchesEvent(CCLayer *layer, int event, CCSet *touches);
    // For kCCScriptTouchBegan a non-zero result claims the touch.
    virtual int executeLayerTouchEvent(CCLayer *layer, int event, CCTouch *touch);
    // `event` is a ccKeypadEvent.
    virtual int executeLayerKeypadEvent(CCLayer *layer, int event);
    virtual int executeAccelerometerEvent(CCLayer *layer, CCAcceleration *acceleration);
    // A generic event with a name and an optional source object and its class name (both may be null).
    virtual int executeEvent(int handler, const char *eventName, CCObject *source = nullptr,
                             const char *sourceClassName = nullptr);
    // A generic event with a list of boxed values and objects.
    virtual int executeEventWithArgs(int handler, CCArray *args);

    // Lets scripts handle a failed assertion; true when they did.
    virtual bool handleAssert(const char *message);
    // Hands a configuration text to scripts; true when they took it.
    virtual bool parseConfig(ConfigType type, const std::string &text);
};

// Holds (and owns) the one installed engine. Main thread only.
class CCScriptEngineManager
{
public:
    ~CCScriptEngineManager();

    static CCScriptEngineManager *sharedManager();
    // Deletes the manager and the engine it holds; the next sharedManager() starts without an engine.
    static void purgeSharedManager();

    CCScriptEngineProtocol *getScriptEngine() { return scriptEngine; }
    // Deletes the engine installed before (unless it is the same one) and installs `engine`.
    void setScriptEngine(CCScriptEngineProtocol *engine);
    // Deletes the installed engine; afterwards there is none.
    void removeScriptEngine();

    // Called by the destructor of an object scripts reach by address (see removeScriptObjectByPointer).
    static void notifyDestroyed(void *object);

private:
    CCScriptEngineManager() : scriptEngine(nullptr) {}

    CCScriptEngineProtocol *scriptEngine; // owned, null until an engine is set
};

// One script handler id with an entry id of its own. The entry owns the handler id and gives it back to
// the engine when it dies. Entry ids of all entry kinds come from one counter; the first entry gets 1.
class CCScriptHandlerEntry : public CCObject
{
public:
    virtual ~CCScriptHandlerEntry();

    static CCScriptHandlerEntry *create(int handler);

    int getHandler() const { return handler; }
    int getEntryId() const { return entryId; }

protected:
    explicit CCScriptHandlerEntry(int handler);

    // Gives the handler id back to the installed engine (once) and forgets it.
    void releaseHandler();

    int handler;
    int entryId;
};

// A script timer of the scheduler: the handler is called through a CCTimer at an interval.
class CCSchedulerScriptHandlerEntry : public CCScriptHandlerEntry
{
public:
    virtual ~CCSchedulerScriptHandlerEntry();

    // Null only if init fails.
    static CCSchedulerScriptHandlerEntry *create(int handler, float interval, bool paused);
    bool init(float interval, bool paused);

    CCTimer *getTimer() const { return timer; }
    bool isPaused() const { return paused; }
    bool isMarkedForDeletion() const { return markedForDeletion; }
    void setMarkedForDeletion(bool marked) { markedForDeletion = marked; }

private:
    explicit CCSchedulerScriptHandlerEntry(int handler);

    CCTimer *timer; // retained; the entry is its only owner
    bool paused;
    bool markedForDeletion;
};

// A layer's script touch handler with the values it registers with the touch dispatcher.
class CCTouchScriptHandlerEntry : public CCScriptHandlerEntry
{
public:
    virtual ~CCTouchScriptHandlerEntry();

    static CCTouchScriptHandlerEntry *create(int handler, bool multiTouches, int priority, bool swallowsTouches);

    bool isMultiTouches() const { return multiTouches; }
    int getPriority() const { return priority; }
    bool isSwallowsTouches() const { return swallowsTouches; }

private:
    CCTouchScriptHandlerEntry(int handler, bool multiTouches, int priority, bool swallowsTouches);

    bool multiTouches;
    int priority;
    bool swallowsTouches;
};

} // namespace tern2d
