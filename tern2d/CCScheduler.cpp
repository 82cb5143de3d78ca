#include "CCScheduler.h"

#include <climits>

#include <uthash.h>
#include <utlist.h>

#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"
#include "support/data_support/ccCArray.h"

namespace tern2d {

// An update target's place in one of the three lists (doubly linked; the head's prev is the tail).
struct _listEntry
{
    _listEntry *prev;
    _listEntry *next;
    CCObject *target;
    int priority;
    bool paused;
    bool markedForDeletion; // unscheduled during a step; unlinked at the step's end
};

// One per update target, keyed by the target's address.
struct _updateHashEntry
{
    _listEntry **list; // the head of the list that holds `entry`
    _listEntry *entry;
    CCObject *target;  // retained while scheduled
    UT_hash_handle hh;
};

// One per target with timers, keyed by the target's address; walked in order of insertion.
struct _hashSelectorEntry
{
    ccArray *timers;   // of CCTimer, retained
    CCObject *target;  // retained while the element exists
    int timerIndex;    // the timer being stepped; may go to -1 when an earlier timer is removed
    CCTimer *currentTimer;
    bool currentTimerSalvaged; // unscheduled during its own call: kept alive by an extra reference
    bool paused;
    UT_hash_handle hh;
};

// ---- CCTimer ----

CCTimer::CCTimer()
    : target(nullptr)
    , elapsed(-1.0f)
    , runForever(false)
    , useDelay(false)
    , timesExecuted(0)
    , repeat(0)
    , delay(0.0f)
    , interval(0.0f)
    , selector(nullptr)
    , scriptHandler(0)
    , ownsScriptHandler(false)
    , scheduler(nullptr)
{
}

CCTimer::~CCTimer()
{
    if (ownsScriptHandler && scriptHandler != 0) {
        if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(scriptHandler);
        }
    }
}

bool CCTimer::initWithTarget(CCObject *target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                             float delay, CCScheduler *scheduler)
{
    this->target = target;
    this->selector = selector;
    this->elapsed = -1.0f;
    this->interval = seconds;
    this->delay = delay;
    this->useDelay = delay > 0.0f;
    this->repeat = repeat;
    this->runForever = repeat == kCCRepeatForever;
    this->scheduler = scheduler;
    return true;
}

bool CCTimer::initWithScriptHandler(int handler, float seconds)
{
    scriptHandler = handler;
    elapsed = -1.0f;
    interval = seconds;
    return true;
}

CCTimer *CCTimer::timerWithScriptHandler(int handler, float seconds)
{
    CCTimer *timer = new CCTimer();
    timer->initWithScriptHandler(handler, seconds);
    timer->autorelease();
    return timer;
}

CCTimer *CCTimer::timerWithOwnedScriptHandler(int handler, float seconds)
{
    CCTimer *timer = timerWithScriptHandler(handler, seconds);
    timer->ownsScriptHandler = true;
    return timer;
}

void CCTimer::fire()
{
    if (target && selector) {
        (target->*selector)(elapsed);
    }
    if (scriptHandler != 0) {
        CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) {
            engine->executeSchedule(scriptHandler, elapsed, nullptr);
        }
    }
}

void CCTimer::update(float dt)
{
    if (elapsed == -1.0f) {
        // The first step only starts the timer; its dt is not counted.
        elapsed = 0.0f;
        timesExecuted = 0;
        return;
    }

    elapsed += dt;
    if (runForever && !useDelay) {
        if (elapsed >= interval) {
            fire();
            // The overshoot is dropped on purpose: intervals count from the call.
            elapsed = 0.0f;
        }
        return;
    }

    if (useDelay) {
        if (elapsed >= delay) {
            fire();
            elapsed -= delay;
            timesExecuted += 1;
            useDelay = false;
        }
    } else if (elapsed >= interval) {
        fire();
        elapsed = 0.0f;
        timesExecuted += 1;
    }

    if (!runForever && timesExecuted > repeat && scheduler) {
        scheduler->unscheduleSelector(selector, target);
    }
}

// ---- CCScheduler ----

CCScheduler::CCScheduler()
    : timeScale(1.0f)
    , updatesNegList(nullptr)
    , updates0List(nullptr)
    , updatesPosList(nullptr)
    , hashForUpdates(nullptr)
    , hashForTimers(nullptr)
    , currentTarget(nullptr)
    , currentTargetSalvaged(false)
    , updateHashLocked(false)
    , scriptHandlerEntries(nullptr)
{
}

CCScheduler::~CCScheduler()
{
    unscheduleAll();
    CC_SAFE_RELEASE(scriptHandlerEntries);
}

void CCScheduler::detachTimers(_hashSelectorEntry *element)
{
    // Timers leaving this scheduler no longer ask it to unschedule them.
    for (unsigned int i = 0; i < element->timers->count; ++i) {
        static_cast<CCTimer *>(element->timers->items[i])->scheduler = nullptr;
    }
}

void CCScheduler::removeHashElement(_hashSelectorEntry *element)
{
    CCObject *target = element->target;
    detachTimers(element);
    ccArrayFree(element->timers);
    HASH_DEL(hashForTimers, element);
    delete element;
    target->release();
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject *target, float interval, bool paused)
{
    scheduleSelector(selector, target, interval, kCCRepeatForever, 0.0f, paused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject *target, float interval, unsigned int repeat,
                                   float delay, bool paused)
{
    if (!target || !selector) {
        CCLog("CCScheduler::scheduleSelector: a timer needs a target and a selector; ignored");
        return;
    }

    _hashSelectorEntry *element = nullptr;
    HASH_FIND_PTR(hashForTimers, &target, element);
    if (!element) {
        element = new _hashSelectorEntry();
        element->target = target;
        target->retain();
        element->paused = paused;
        element->timers = ccArrayNew(10);
        HASH_ADD_PTR(hashForTimers, target, element);
    } else {
        for (unsigned int i = 0; i < element->timers->count; ++i) {
            CCTimer *timer = static_cast<CCTimer *>(element->timers->items[i]);
            if (timer->getSelector() == selector) {
                // Only the interval changes; repeat, delay, elapsed time and count stay.
                timer->setInterval(interval);
                return;
            }
        }
        ccArrayEnsureExtraCapacity(element->timers, 1);
    }

    CCTimer *timer = new CCTimer();
    timer->initWithTarget(target, selector, interval, repeat, delay, this);
    ccArrayAppendObject(element->timers, timer);
    timer->release(); // the array's reference is its only one
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject *target)
{
    if (!target || !selector) {
        return;
    }
    _hashSelectorEntry *element = nullptr;
    HASH_FIND_PTR(hashForTimers, &target, element);
    if (!element) {
        return;
    }

    for (unsigned int i = 0; i < element->timers->count; ++i) {
        CCTimer *timer = static_cast<CCTimer *>(element->timers->items[i]);
        if (timer->getSelector() != selector) {
            continue;
        }
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            // It is running: keep it alive until its own update returns.
            timer->retain();
            element->currentTimerSalvaged = true;
        }
        timer->scheduler = nullptr;
        ccArrayRemoveObjectAtIndex(element->timers, i, true);
        // The step must not skip the timer that moved into this slot.
        if (static_cast<int>(i) <= element->timerIndex) {
            element->timerIndex--;
        }
        if (element->timers->count == 0) {
            if (currentTarget == element) {
                currentTargetSalvaged = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

void CCScheduler::addUpdateHashEntry(_listEntry **list, _listEntry *entry)
{
    _updateHashEntry *hashElement = new _updateHashEntry();
    hashElement->target = entry->target;
    hashElement->list = list;
    hashElement->entry = entry;
    entry->target->retain();
    HASH_ADD_PTR(hashForUpdates, target, hashElement);
}

void CCScheduler::priorityIn(_listEntry **list, CCObject *target, int priority, bool paused)
{
    _listEntry *entry = new _listEntry();
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // Before the first entry of a greater priority, so equal priorities keep the order of scheduling.
    _listEntry *element = *list;
    while (element && element->priority <= priority) {
        element = element->next;
    }
    if (element) {
        DL_PREPEND_ELEM(*list, element, entry);
    } else {
        DL_APPEND(*list, entry);
    }
    addUpdateHashEntry(list, entry);
}

void CCScheduler::appendIn(_listEntry **list, CCObject *target, bool paused)
{
    _listEntry *entry = new _listEntry();
    entry->target = target;
    entry->paused = paused;
    DL_APPEND(*list, entry);
    addUpdateHashEntry(list, entry);
}

void CCScheduler::scheduleUpdateForTarget(CCObject *target, int priority, bool paused)
{
    if (!target) {
        CCLog("CCScheduler::scheduleUpdateForTarget: null target ignored");
        return;
    }
    _updateHashEntry *hashElement = nullptr;
    HASH_FIND_PTR(hashForUpdates, &target, hashElement);
    if (hashElement) {
        // Rescheduled (perhaps within the step that unscheduled it): it stays where it is.
        hashElement->entry->paused = paused;
        hashElement->entry->markedForDeletion = false;
        return;
    }

    if (priority == 0) {
        appendIn(&updates0List, target, paused);
    } else if (priority < 0) {
        priorityIn(&updatesNegList, target, priority, paused);
    } else {
        priorityIn(&updatesPosList, target, priority, paused);
    }
}

void CCScheduler::removeUpdateFromHash(_listEntry *entry)
{
    _updateHashEntry *hashElement = nullptr;
    HASH_FIND_PTR(hashForUpdates, &entry->target, hashElement);
    if (!hashElement) {
        return;
    }
    DL_DELETE(*hashElement->list, hashElement->entry);
    delete hashElement->entry;

    CCObject *target = hashElement->target;
    HASH_DEL(hashForUpdates, hashElement);
    delete hashElement;
    // Last: the target's destructor may call back into the scheduler.
    target->release();
}

void CCScheduler::unscheduleUpdateForTarget(CCObject *target)
{
    if (!target) {
        return;
    }
    _updateHashEntry *hashElement = nullptr;
    HASH_FIND_PTR(hashForUpdates, &target, hashElement);
    if (!hashElement) {
        return;
    }
    if (updateHashLocked) {
        hashElement->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(hashElement->entry);
    }
}

void CCScheduler::unscheduleAllForTarget(CCObject *target)
{
    if (!target) {
        return;
    }
    _hashSelectorEntry *element = nullptr;
    HASH_FIND_PTR(hashForTimers, &target, element);
    if (element) {
        if (element->currentTimer && !element->currentTimerSalvaged &&
            ccArrayContainsObject(element->timers, element->currentTimer)) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        detachTimers(element);
        ccArrayRemoveAllObjects(element->timers);
        if (currentTarget == element) {
            currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
    unscheduleUpdateForTarget(target);
}

void CCScheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(INT_MIN);
}

void CCScheduler::unscheduleAllWithMinPriority(int minPriority)
{
    // Every timer whatever the priority, and with it the update of each target that had timers.
    _hashSelectorEntry *element = hashForTimers;
    while (element) {
        _hashSelectorEntry *next = static_cast<_hashSelectorEntry *>(element->hh.next);
        unscheduleAllForTarget(element->target);
        element = next;
    }

    _listEntry *entry = nullptr;
    _listEntry *tmp = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(updatesNegList, entry, tmp)
        {
            if (entry->priority >= minPriority) {
                unscheduleUpdateForTarget(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(updates0List, entry, tmp)
        {
            unscheduleUpdateForTarget(entry->target);
        }
    }
    DL_FOREACH_SAFE(updatesPosList, entry, tmp)
    {
        if (entry->priority >= minPriority) {
            unscheduleUpdateForTarget(entry->target);
        }
    }

    if (scriptHandlerEntries) {
        scriptHandlerEntries->removeAllObjects();
    }
}

unsigned int CCScheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused)
{
    CCSchedulerScriptHandlerEntry *entry =
        CCSchedulerScriptHandlerEntry::create(static_cast<int>(handler), interval, paused);
    if (!scriptHandlerEntries) {
        scriptHandlerEntries = CCArray::createWithCapacity(20);
        scriptHandlerEntries->retain();
    }
    scriptHandlerEntries->addObject(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

void CCScheduler::unscheduleScriptEntry(unsigned int entryId)
{
    if (!scriptHandlerEntries) {
        return;
    }
    for (unsigned int i = scriptHandlerEntries->count(); i-- > 0;) {
        CCSchedulerScriptHandlerEntry *entry =
            static_cast<CCSchedulerScriptHandlerEntry *>(scriptHandlerEntries->objectAtIndex(i));
        if (static_cast<unsigned int>(entry->getEntryId()) == entryId) {
            // Removed by the step's script walk, which may be running right now.
            entry->setMarkedForDeletion(true);
            return;
        }
    }
}

void CCScheduler::pauseTarget(CCObject *target)
{
    if (!target) {
        return;
    }
    _hashSelectorEntry *element = nullptr;
    HASH_FIND_PTR(hashForTimers, &target, element);
    if (element) {
        element->paused = true;
    }
    _updateHashEntry *hashElement = nullptr;
    HASH_FIND_PTR(hashForUpdates, &target, hashElement);
    if (hashElement) {
        hashElement->entry->paused = true;
    }
}

void CCScheduler::resumeTarget(CCObject *target)
{
    if (!target) {
        return;
    }
    _hashSelectorEntry *element = nullptr;
    HASH_FIND_PTR(hashForTimers, &target, element);
    if (element) {
        element->paused = false;
    }
    _updateHashEntry *hashElement = nullptr;
    HASH_FIND_PTR(hashForUpdates, &target, hashElement);
    if (hashElement) {
        hashElement->entry->paused = false;
    }
}

void CCScheduler::update(float dt)
{
    updateHashLocked = true;
    if (timeScale != 1.0f) {
        dt *= timeScale;
    }

    // Update targets. Entries unscheduled meanwhile are only marked, so the saved successor stays valid.
    _listEntry *entry = nullptr;
    _listEntry *tmp = nullptr;
    _listEntry **lists[] = {&updatesNegList, &updates0List, &updatesPosList};
    for (_listEntry **list : lists) {
        DL_FOREACH_SAFE(*list, entry, tmp)
        {
            if (!entry->paused && !entry->markedForDeletion) {
                entry->target->update(dt);
            }
        }
    }

    // Timers. The next element is read only after the current one's turn, when callbacks can no longer
    // remove it: an element that loses its timers during its turn is salvaged instead.
    for (_hashSelectorEntry *element = hashForTimers; element;) {
        currentTarget = element;
        currentTargetSalvaged = false;
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers->count);
                 ++element->timerIndex) {
                element->currentTimer = static_cast<CCTimer *>(element->timers->items[element->timerIndex]);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged) {
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }
        element = static_cast<_hashSelectorEntry *>(element->hh.next);
        if (currentTargetSalvaged && currentTarget->timers->count == 0) {
            removeHashElement(currentTarget);
        }
    }
    currentTarget = nullptr;

    // Script timers, last scheduled first.
    if (scriptHandlerEntries) {
        for (unsigned int i = scriptHandlerEntries->count(); i-- > 0;) {
            // A callback that unscheduled everything has emptied the array under this walk.
            if (i >= scriptHandlerEntries->count()) {
                continue;
            }
            CCSchedulerScriptHandlerEntry *scriptEntry =
                static_cast<CCSchedulerScriptHandlerEntry *>(scriptHandlerEntries->objectAtIndex(i));
            if (scriptEntry->isMarkedForDeletion()) {
                scriptHandlerEntries->removeObjectAtIndex(i);
            } else if (!scriptEntry->isPaused()) {
                // Kept alive through its own call, whatever the script unschedules.
                scriptEntry->retain();
                scriptEntry->getTimer()->update(dt);
                scriptEntry->release();
            }
        }
    }

    // Entries unscheduled during the step.
    for (_listEntry **list : lists) {
        DL_FOREACH_SAFE(*list, entry, tmp)
        {
            if (entry->markedForDeletion) {
                removeUpdateFromHash(entry);
            }
        }
    }

    updateHashLocked = false;
    currentTarget = nullptr;
}

} // namespace tern2d
