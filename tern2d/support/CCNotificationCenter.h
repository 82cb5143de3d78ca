// Named notifications delivered to observers that scripts register.
#pragma once

#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCArray;

// A member function of the observing object, called with the notification's sender.
typedef void (CCObject::*SEL_CallFuncO)(CCObject *);

// One observation: a notification name, the object it belongs to, and either a script handler or a
// member function of that object.
class CCNotificationObserver : public CCObject
{
public:
    // `target` and `object` are not retained; the name is copied (null is taken as the empty name).
    // The handler starts at 0.
    CCNotificationObserver(CCObject *target, SEL_CallFuncO selector, const char *name, CCObject *object);
    virtual ~CCNotificationObserver();

    // Calls the target's selector with `sender`, or with the observer's own object when `sender` is null.
    // Nothing when there is no target or no selector.
    void performSelector(CCObject *sender);

    virtual CCObject *getTarget() const;
    virtual SEL_CallFuncO getSelector() const;
    virtual const char *getName() const;
    // The sender filter; null accepts every sender.
    virtual CCObject *getObject() const;
    // Script handler id, 0 for none; given back to the script engine when the observer dies.
    virtual int getHandler() const;
    virtual void setHandler(int handler);

private:
    CCObject *m_target;
    SEL_CallFuncO m_selector;
    std::string m_name;
    CCObject *m_object;
    int m_nHandler;
};

// Delivers named notifications to script observers through the installed script engine. Observers do not
// retain their targets: scripts unregister before a target goes. Main thread only.
class CCNotificationCenter : public CCObject
{
public:
    CCNotificationCenter();
    virtual ~CCNotificationCenter();

    // Created on first use.
    static CCNotificationCenter *sharedNotificationCenter();
    // Releases the shared center and its observers; the next sharedNotificationCenter() makes a fresh one.
    static void purgeNotificationCenter();

    // One observer per target and name: a second registration of the pair changes nothing. A null name is
    // refused.
    void registerScriptObserver(CCObject *target, int handler, const char *name);
    void unregisterScriptObserver(CCObject *target, const char *name);
    // Removes every observer of `target`; answers how many there were.
    int removeAllObservers(CCObject *target);
    // Exact, byte-wise name match.
    bool observerExisted(CCObject *target, const char *name);

    void postNotification(const char *name);
    // Reaches every observer of `name` whose sender filter accepts `sender`. Observers registered while the
    // notification is being delivered first hear the next one; observers removed meanwhile are still
    // reached by this one.
    void postNotification(const char *name, CCObject *sender);

    // The handler of the observer of `name` being served by the current posting, else of the first
    // observer of `name` in registration order; -1 for a null or empty name and when nobody observes it.
    int getObserverHandlerByName(const char *name);
    // The centre's own script handler: nothing in the system sets it, so it stays 0.
    int getScriptHandler() const { return m_scriptHandler; }

private:
    CCNotificationCenter(const CCNotificationCenter &) = delete;
    CCNotificationCenter &operator=(const CCNotificationCenter &) = delete;

    CCArray *m_observers; // of CCNotificationObserver, in registration order
    CCNotificationObserver *m_pDelivering = nullptr; // the observer a posting is serving, not retained
    int m_scriptHandler = 0;
};

} // namespace tern2d
