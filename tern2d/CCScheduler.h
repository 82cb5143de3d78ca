// Per-step work of the engine: update targets by priority, timers on member functions, script timers.
#pragma once

#include "cocoa/CCObject.h"
#include "cocoa/CCSelectors.h"

namespace tern2d {

class CCArray;
class CCScheduler;

// The repeat count of a timer that runs until it is unscheduled.
const unsigned int kCCRepeatForever = 0xFFFFFFFE;

// Calls a member function of a target (or a script handler) after an optional delay, then at an interval,
// `repeat` more times or forever. Made by the scheduler; main thread only.
class CCTimer : public CCObject
{
public:
    // Not started (elapsed -1), every other field 0.
    CCTimer();
    // Gives the handler id back to the script engine when the timer owns it.
    virtual ~CCTimer();

    // A native timer; kept by `scheduler`, which is asked to unschedule it once it has run its course.
    bool initWithTarget(CCObject *target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay,
                        CCScheduler *scheduler);
    // A script timer: calls the engine's executeSchedule(handler, elapsed, null) and repeats until its entry
    // is removed. The timer does not own the handler id.
    bool initWithScriptHandler(int handler, float seconds);
    static CCTimer *timerWithScriptHandler(int handler, float seconds);
    // The same, owning the handler id: a script that makes a timer for itself hands the timer its function,
    // which is released with the timer.
    static CCTimer *timerWithOwnedScriptHandler(int handler, float seconds);

    float getInterval() const { return interval; }
    void setInterval(float seconds) { interval = seconds; }
    SEL_SCHEDULE getSelector() const { return selector; }
    int getScriptHandler() const { return scriptHandler; }

    // The first step only starts the timer; later steps accumulate dt and fire when due.
    virtual void update(float dt) override;

private:
    void fire();

    CCObject *target;     // not retained (the scheduler retains it); null for a script timer
    float elapsed;        // seconds since the last call; -1 until the first step
    bool runForever;      // repeat == kCCRepeatForever
    bool useDelay;        // the delayed first call is still pending
    unsigned int timesExecuted;
    unsigned int repeat;  // further calls after the first
    float delay;
    float interval;       // 0: every step
    SEL_SCHEDULE selector;
    int scriptHandler;    // 0 for a native timer
    bool ownsScriptHandler; // released by the destructor
    // The scheduler that holds this timer; cleared when the timer is unscheduled, so that a finished timer
    // never removes a timer scheduled after it for the same selector.
    CCScheduler *scheduler;

    friend class CCScheduler;
};

struct _listEntry;
struct _updateHashEntry;
struct _hashSelectorEntry;

// Stepped once per frame by the director. Callbacks may schedule and unschedule anything, themselves
// included, while a step runs: removals made then take effect safely (deferred where needed). Unknown or
// null targets, selectors and entry ids change nothing. Main thread only.
class CCScheduler : public CCObject
{
public:
    CCScheduler();
    virtual ~CCScheduler();

    float getTimeScale() const { return timeScale; }
    // Multiplies every step's dt (slow motion below 1, fast forward above).
    void setTimeScale(float scale) { timeScale = scale; }

    // One step: update targets (negative priorities, 0, positive), then timers in the order their targets
    // were first scheduled, then script timers from the last scheduled to the first.
    virtual void update(float dt) override;

    // Adds a timer, or, when the target already has one for `selector`, only changes its interval. The
    // target is retained while it has timers; `paused` applies to a target that has no timers yet.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject *target, float interval, unsigned int repeat, float delay,
                          bool paused);
    // Repeats forever, no delay.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject *target, float interval, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, CCObject *target);

    // Calls target->update(dt) every step; lower priorities first, equal ones in order of scheduling. A
    // target already scheduled only takes the new paused flag and keeps its priority.
    void scheduleUpdateForTarget(CCObject *target, int priority, bool paused);
    void unscheduleUpdateForTarget(CCObject *target);

    // Every timer and the update of `target`.
    void unscheduleAllForTarget(CCObject *target);
    // Every timer, every script timer, and every update.
    void unscheduleAll();
    // Every timer (with the update of each target that had one), every script timer, and the updates with
    // a priority of at least `minPriority`.
    void unscheduleAllWithMinPriority(int minPriority);

    // Calls the script handler through the engine's executeSchedule every `interval` seconds until the
    // returned entry id is unscheduled.
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int entryId);

    // Freeze and thaw the timers and the update of `target` (elapsed times are kept).
    void pauseTarget(CCObject *target);
    void resumeTarget(CCObject *target);

private:
    CCScheduler(const CCScheduler &) = delete;
    CCScheduler &operator=(const CCScheduler &) = delete;

    void priorityIn(_listEntry **list, CCObject *target, int priority, bool paused);
    void appendIn(_listEntry **list, CCObject *target, bool paused);
    void addUpdateHashEntry(_listEntry **list, _listEntry *entry);
    void removeUpdateFromHash(_listEntry *entry);
    void removeHashElement(_hashSelectorEntry *element);
    static void detachTimers(_hashSelectorEntry *element);

    float timeScale;
    _listEntry *updatesNegList; // priority < 0, ascending
    _listEntry *updates0List;   // priority 0, in order of scheduling
    _listEntry *updatesPosList; // priority > 0, ascending
    _updateHashEntry *hashForUpdates;
    _hashSelectorEntry *hashForTimers;
    _hashSelectorEntry *currentTarget; // the timer element being stepped
    bool currentTargetSalvaged;        // it lost its last timer during its turn
    bool updateHashLocked;             // a step is running
    CCArray *scriptHandlerEntries;     // of CCSchedulerScriptHandlerEntry; made with the first script timer
};

} // namespace tern2d
