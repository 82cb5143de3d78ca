/*
 * Keeps a list of observers, each tying a notification name to a target and a script handler id,
 * and delivers a posted name to the matching ones. Posting walks a snapshot of the list, so
 * handlers may change the list meanwhile. A script observer is served in two steps: the center
 * marks it as the one being delivered and calls the engine, and the engine comes back through
 * getObserverHandlerByName for the id. The id belongs to the observer, whose destructor returns it
 * to the engine.
 */
#include "support/CCNotificationCenter.h"

#include <cstring>

#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "script_support/CCScriptSupport.h"

namespace tern2d {

namespace {

CCNotificationCenter *s_sharedNotificationCenter = nullptr;

} // namespace

// --- Observer ------------------------------------------------------------------------------------------------

CCNotificationObserver::CCNotificationObserver(CCObject *target, SEL_CallFuncO selector, const char *name,
                                               CCObject *object)
    : m_target(target)
    , m_selector(selector)
    , m_name(name ? name : "")
    , m_object(object)
    , m_nHandler(0)
{
}

CCNotificationObserver::~CCNotificationObserver()
{
    // The observer owns its script handler: give it back so the script function can be collected.
    if (m_nHandler != 0) {
        if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(m_nHandler);
        }
    }
}

void CCNotificationObserver::performSelector(CCObject *sender)
{
    if (!m_target || !m_selector) {
        return;
    }
    (m_target->*m_selector)(sender ? sender : m_object);
}

CCObject *CCNotificationObserver::getTarget() const
{
    return m_target;
}

SEL_CallFuncO CCNotificationObserver::getSelector() const
{
    return m_selector;
}

// The pointer is into m_name, so it lasts only as long as the observer. It is never null, because
// the constructor turns a null name into an empty one, and so callers can strcmp it unchecked.
const char *CCNotificationObserver::getName() const
{
    return m_name.c_str();
}

CCObject *CCNotificationObserver::getObject() const
{
    return m_object;
}

int CCNotificationObserver::getHandler() const
{
    return m_nHandler;
}

void CCNotificationObserver::setHandler(int handler)
{
    m_nHandler = handler;
}

// --- Center --------------------------------------------------------------------------------------------------

CCNotificationCenter::CCNotificationCenter() : m_observers(new CCArray())
{
    m_observers->initWithCapacity(3);
}

CCNotificationCenter::~CCNotificationCenter()
{
    m_observers->release();
}

CCNotificationCenter *CCNotificationCenter::sharedNotificationCenter()
{
    if (!s_sharedNotificationCenter) {
        s_sharedNotificationCenter = new CCNotificationCenter();
    }
    return s_sharedNotificationCenter;
}

void CCNotificationCenter::purgeNotificationCenter()
{
    if (s_sharedNotificationCenter) {
        CCNotificationCenter *center = s_sharedNotificationCenter;
        // Cleared before the release, so that code run by the destructors that asks for the shared
        // center gets a fresh one instead of the one being destroyed.
        s_sharedNotificationCenter = nullptr;
        center->release();
    }
}

bool CCNotificationCenter::observerExisted(CCObject *target, const char *name)
{
    if (!name) {
        return false;
    }
    for (CCObject *item : *m_observers) {
        CCNotificationObserver *observer = static_cast<CCNotificationObserver *>(item);
        if (observer->getTarget() == target && strcmp(observer->getName(), name) == 0) {
            return true;
        }
    }
    return false;
}

void CCNotificationCenter::registerScriptObserver(CCObject *target, int handler, const char *name)
{
    if (!name) {
        CCLog("CCNotificationCenter::registerScriptObserver: the name is null");
        return;
    }
    if (observerExisted(target, name)) {
        // The duplicate's handler is not kept, so it is given back at once.
        if (handler != 0) {
            if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
                engine->removeScriptHandler(handler);
            }
        }
        return;
    }
    CCNotificationObserver *observer = new CCNotificationObserver(target, nullptr, name, nullptr);
    observer->setHandler(handler);
    m_observers->addObject(observer);
    // The array holds its own reference; dropping the one from new means that removal from the
    // array destroys the observer once no posting's snapshot holds it.
    observer->release();
}

void CCNotificationCenter::unregisterScriptObserver(CCObject *target, const char *name)
{
    if (!name) {
        return;
    }
    for (CCObject *item : *m_observers) {
        CCNotificationObserver *observer = static_cast<CCNotificationObserver *>(item);
        if (observer->getTarget() == target && strcmp(observer->getName(), name) == 0) {
            // Returning at once matters: the loop must not go on over an array that has just
            // changed, and a target and name pair has at most one observer.
            m_observers->removeObject(observer);
            return;
        }
    }
}

// Collects first and removes afterwards, because removing inside the loop would change the array
// being walked. The count comes from the collected list, which the removal leaves alone.
int CCNotificationCenter::removeAllObservers(CCObject *target)
{
    CCArray *doomed = CCArray::create();
    for (CCObject *item : *m_observers) {
        if (static_cast<CCNotificationObserver *>(item)->getTarget() == target) {
            doomed->addObject(item);
        }
    }
    m_observers->removeObjectsInArray(doomed);
    return static_cast<int>(doomed->count());
}

void CCNotificationCenter::postNotification(const char *name)
{
    postNotification(name, nullptr);
}

void CCNotificationCenter::postNotification(const char *name, CCObject *sender)
{
    if (!name) {
        CCLog("CCNotificationCenter::postNotification: the name is null");
        return;
    }
    // The handlers may register, unregister or purge: deliver to the observers as they were at the start,
    // each kept alive by the snapshot, and keep this center and the name alive until the last delivery.
    const std::string posted(name);
    retain();
    CCArray *snapshot = CCArray::createWithCapacity(m_observers->count());
    snapshot->addObjectsFromArray(m_observers);

    for (CCObject *item : *snapshot) {
        CCNotificationObserver *observer = static_cast<CCNotificationObserver *>(item);
        if (posted != observer->getName()) {
            continue;
        }
        // Skips only when both the sender and the filter are set and differ: a posting without a
        // sender reaches filtered observers too.
        if (sender && observer->getObject() && sender != observer->getObject()) {
            continue;
        }
        if (observer->getHandler() != 0) {
            if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
                // The engine asks getObserverHandlerByName for the handler to run: while this observer is
                // being served that is its own, so several observers of one name each run theirs.
                CCNotificationObserver *outer = m_pDelivering;
                m_pDelivering = observer;
                engine->executeNotificationEvent(this, posted.c_str());
                // Restored rather than cleared, since postings nest: if the handler for A posts B,
                // the rest of A's handler must again see A's observer as the one being served.
                m_pDelivering = outer;
            }
        } else {
            observer->performSelector(sender);
        }
    }
    // May destroy the center if a handler purged it, so no member is touched after this.
    release();
}

int CCNotificationCenter::getObserverHandlerByName(const char *name)
{
    if (!name || !*name) {
        return -1;
    }
    // Compared by name because a handler may ask about another notification. The served observer
    // is found here even if it has already been unregistered, as the posting's snapshot keeps it
    // alive.
    if (m_pDelivering && strcmp(m_pDelivering->getName(), name) == 0) {
        return m_pDelivering->getHandler();
    }
    for (CCObject *item : *m_observers) {
        CCNotificationObserver *observer = static_cast<CCNotificationObserver *>(item);
        if (strcmp(observer->getName(), name) == 0) {
            return observer->getHandler();
        }
    }
    return -1;
}

} // namespace tern2d
