/*
 * Links the engine to an installed script runtime that it addresses by handler ids. The protocol's
 * default methods give neutral answers, the shared manager owns the installed engine, and handler
 * entries own ids which they return through that manager when they die. The manager is created on
 * first request, even when the request comes from a dying object, and it starts without an engine.
 * Engine pointers are therefore checked for null before use.
 */
#include "script_support/CCScriptSupport.h"

#include "CCScheduler.h"

#include <atomic>

namespace tern2d {

// ---- CCScriptEngineProtocol: the answers of an engine that holds no handlers ----

void CCScriptEngineProtocol::removeScriptObjectByPointer(void *)
{
}

void CCScriptEngineProtocol::removeScriptHandler(int)
{
}

// Going through sharedManager() means that an object dying after purgeSharedManager() creates a
// fresh manager, which has no engine to tell.
void CCScriptEngineManager::notifyDestroyed(void *object)
{
    if (!object) {
        return;
    }
    if (CCScriptEngineProtocol *engine = sharedManager()->getScriptEngine()) {
        engine->removeScriptObjectByPointer(object);
    }
}

int CCScriptEngineProtocol::reallocateScriptHandler(int)
{
    return 0;
}

int CCScriptEngineProtocol::executeString(const char *)
{
    return 0;
}

int CCScriptEngineProtocol::executeScriptFile(const char *)
{
    return 1; // nothing ran
}

int CCScriptEngineProtocol::executeGlobalFunction(const char *)
{
    return 0;
}

int CCScriptEngineProtocol::executeNodeEvent(CCNode *, int)
{
    return 0;
}

int CCScriptEngineProtocol::executeMenuItemEvent(CCMenuItem *)
{
    return 0;
}

int CCScriptEngineProtocol::executeNotificationEvent(CCNotificationCenter *, const char *)
{
    return 0;
}

int CCScriptEngineProtocol::executeCallFuncActionEvent(CCCallFunc *, CCObject *)
{
    return 0;
}

int CCScriptEngineProtocol::executeSchedule(int, float, CCNode *)
{
    return 0;
}

int CCScriptEngineProtocol::executeLayerTouchesEvent(CCLayer *, int, CCSet *)
{
    return 0;
}

int CCScriptEngineProtocol::executeLayerTouchEvent(CCLayer *, int, CCTouch *)
{
    return 0;
}

int CCScriptEngineProtocol::executeLayerKeypadEvent(CCLayer *, int)
{
    return 0;
}

int CCScriptEngineProtocol::executeAccelerometerEvent(CCLayer *, CCAcceleration *)
{
    return 0;
}

int CCScriptEngineProtocol::executeEvent(int, const char *, CCObject *, const char *)
{
    return 0;
}

int CCScriptEngineProtocol::executeEventWithArgs(int, CCArray *)
{
    return 0;
}

bool CCScriptEngineProtocol::handleAssert(const char *)
{
    return false;
}

bool CCScriptEngineProtocol::parseConfig(ConfigType, const std::string &)
{
    return false;
}

// ---- CCScriptEngineManager ----

static std::atomic<CCScriptEngineManager *> s_sharedScriptEngineManager{nullptr};

CCScriptEngineManager::~CCScriptEngineManager()
{
    removeScriptEngine();
}

CCScriptEngineManager *CCScriptEngineManager::sharedManager()
{
    // The acquire load pairs with the release half of the exchange below, so a thread that sees
    // the pointer also sees a fully constructed manager.
    CCScriptEngineManager *manager = s_sharedScriptEngineManager.load(std::memory_order_acquire);
    if (manager) {
        return manager;
    }
    // Every dying object asks for the manager, and objects die on worker threads too: first callers can
    // race, and all of them must get the one manager that is kept.
    CCScriptEngineManager *created = new CCScriptEngineManager();
    // If threads A and B both load null and A stores first, B's exchange fails and writes A's
    // pointer into manager, which B returns after deleting its own. The strong form matters: a
    // spurious failure would leave manager null.
    if (s_sharedScriptEngineManager.compare_exchange_strong(manager, created, std::memory_order_acq_rel,
                                                            std::memory_order_acquire)) {
        return created;
    }
    delete created;
    return manager;
}

void CCScriptEngineManager::purgeSharedManager()
{
    // The pointer is cleared before the destructor runs, so code that asks for the manager while
    // the engine is being deleted gets a new, empty one and not the one being destroyed.
    delete s_sharedScriptEngineManager.exchange(nullptr, std::memory_order_acq_rel);
}

// Takes ownership of engine. Passing null just deletes the installed one.
void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol *engine)
{
    // Installing the engine that is already installed would otherwise delete it under the caller.
    if (engine == scriptEngine) {
        return;
    }
    removeScriptEngine();
    scriptEngine = engine;
}

void CCScriptEngineManager::removeScriptEngine()
{
    // Uninstall first, so that objects dying while the engine is deleted do not call back into it.
    CCScriptEngineProtocol *engine = scriptEngine;
    scriptEngine = nullptr;
    delete engine;
}

// ---- Handler entries ----

namespace {

// Shared by every entry kind; main thread only.
int s_lastEntryId = 0;

} // namespace

CCScriptHandlerEntry::CCScriptHandlerEntry(int handler)
    : handler(handler)
    , entryId(++s_lastEntryId)
{
}

CCScriptHandlerEntry::~CCScriptHandlerEntry()
{
    releaseHandler();
}

void CCScriptHandlerEntry::releaseHandler()
{
    // Returning early for 0 also avoids creating a manager when there is nothing to give back.
    if (handler == 0) {
        return;
    }
    // Handler ids only exist while an engine is installed; one removed since then has taken them along.
    CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (engine) {
        engine->removeScriptHandler(handler);
    }
    // Zeroing the id makes a second call do nothing, which lets a derived destructor and the base
    // destructor both call this.
    handler = 0;
}

// The entry comes back autoreleased. Unless the caller retains it, it dies when the pool drains,
// and the handler id goes back to the engine with it.
CCScriptHandlerEntry *CCScriptHandlerEntry::create(int handler)
{
    CCScriptHandlerEntry *entry = new CCScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

CCSchedulerScriptHandlerEntry::CCSchedulerScriptHandlerEntry(int handler)
    : CCScriptHandlerEntry(handler)
    , timer(nullptr)
    , paused(false)
    , markedForDeletion(false)
{
}

// The timer is let go first; the base destructor gives the handler id back afterwards.
CCSchedulerScriptHandlerEntry::~CCSchedulerScriptHandlerEntry()
{
    if (timer) {
        timer->release();
    }
}

CCSchedulerScriptHandlerEntry *CCSchedulerScriptHandlerEntry::create(int handler, float interval, bool paused)
{
    CCSchedulerScriptHandlerEntry *entry = new CCSchedulerScriptHandlerEntry(handler);
    if (!entry->init(interval, paused)) {
        // This release destroys the entry, and its destructor returns the handler id, so a caller
        // that receives null no longer owns the id.
        entry->release();
        return nullptr;
    }
    entry->autorelease();
    return entry;
}

bool CCSchedulerScriptHandlerEntry::init(float interval, bool paused)
{
    CCTimer *newTimer = new CCTimer();
    newTimer->initWithScriptHandler(handler, interval);
    newTimer->autorelease();
    // The count is 1 after new and 2 after this retain; the pool later takes one away, leaving the
    // reference the destructor releases.
    newTimer->retain();
    // A repeated init() replaces the timer, so the earlier one has to be released or it would
    // leak.
    if (timer) {
        timer->release();
    }
    timer = newTimer;
    this->paused = paused;
    return true;
}

CCTouchScriptHandlerEntry::CCTouchScriptHandlerEntry(int handler, bool multiTouches, int priority,
                                                     bool swallowsTouches)
    : CCScriptHandlerEntry(handler)
    , multiTouches(multiTouches)
    , priority(priority)
    , swallowsTouches(swallowsTouches)
{
}

// The id is returned here, so the base destructor's own call finds 0 and does nothing.
CCTouchScriptHandlerEntry::~CCTouchScriptHandlerEntry()
{
    releaseHandler();
}

CCTouchScriptHandlerEntry *CCTouchScriptHandlerEntry::create(int handler, bool multiTouches, int priority,
                                                             bool swallowsTouches)
{
    CCTouchScriptHandlerEntry *entry = new CCTouchScriptHandlerEntry(handler, multiTouches, priority,
                                                                     swallowsTouches);
    entry->autorelease();
    return entry;
}

} // namespace tern2d
