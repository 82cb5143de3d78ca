#include "touch_dispatcher/CCTouchDispatcher.h"

#include <algorithm>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "platform/CCCommon.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchHandler.h"

namespace tern2d {

CCTouchDispatcher::CCTouchDispatcher()
    : m_pTargetedHandlers(nullptr)
    , m_pStandardHandlers(nullptr)
    , m_bDispatchEvents(false)
    , m_bLocked(false)
    , m_bToAdd(false)
    , m_bToRemove(false)
    , m_bToQuit(false)
    , m_pHandlersToAdd(nullptr)
    , m_pHandlersToRemove(nullptr)
    , m_sHandlerHelperData()
    , m_pBeganDispatch(nullptr)
{
}

CCTouchDispatcher::~CCTouchDispatcher()
{
    if (m_pTargetedHandlers) {
        m_pTargetedHandlers->release();
    }
    if (m_pStandardHandlers) {
        m_pStandardHandlers->release();
    }
    if (m_pHandlersToAdd) {
        m_pHandlersToAdd->release();
    }
    if (m_pHandlersToRemove) {
        ccCArrayFree(m_pHandlersToRemove);
    }
}

bool CCTouchDispatcher::init()
{
    if (!m_pTargetedHandlers) {
        m_pTargetedHandlers = new CCArray();
        m_pStandardHandlers = new CCArray();
        m_pHandlersToAdd = new CCArray();
        m_pHandlersToRemove = ccCArrayNew(8);
    }
    m_pTargetedHandlers->initWithCapacity(8);
    m_pStandardHandlers->initWithCapacity(4);
    m_pHandlersToAdd->initWithCapacity(8);
    ccCArrayRemoveAllValues(m_pHandlersToRemove);

    m_bDispatchEvents = true;
    m_bLocked = false;
    m_bToAdd = false;
    m_bToRemove = false;
    m_bToQuit = false;

    m_sHandlerHelperData[CCTOUCHBEGAN].m_type = CCTOUCHBEGAN;
    m_sHandlerHelperData[CCTOUCHMOVED].m_type = CCTOUCHMOVED;
    m_sHandlerHelperData[CCTOUCHENDED].m_type = CCTOUCHENDED;
    m_sHandlerHelperData[CCTOUCHCANCELLED].m_type = CCTOUCHCANCELLED;
    return true;
}

// Registration

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate *delegate, int priority)
{
    if (!delegate) {
        CCLog("CCTouchDispatcher::addStandardDelegate: null delegate ignored");
        return;
    }
    CCTouchHandler *handler = CCStandardTouchHandler::handlerWithDelegate(delegate, priority);
    if (!handler) {
        CCLog("CCTouchDispatcher::addStandardDelegate: the delegate is not a CCObject; ignored");
        return;
    }
    addHandler(handler);
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate *delegate, int priority, bool swallowsTouches)
{
    if (!delegate) {
        CCLog("CCTouchDispatcher::addTargetedDelegate: null delegate ignored");
        return;
    }
    CCTouchHandler *handler = CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches);
    if (!handler) {
        CCLog("CCTouchDispatcher::addTargetedDelegate: the delegate is not a CCObject; ignored");
        return;
    }
    addHandler(handler);
}

void CCTouchDispatcher::addHandler(CCTouchHandler *handler)
{
    if (!m_bLocked) {
        bool targeted = dynamic_cast<CCTargetedTouchHandler *>(handler) != nullptr;
        forceAddHandler(handler, targeted ? m_pTargetedHandlers : m_pStandardHandlers);
        return;
    }

    CCTouchDelegate *delegate = handler->getDelegate();
    if (ccCArrayContainsValue(m_pHandlersToRemove, delegate)) {
        while (ccCArrayContainsValue(m_pHandlersToRemove, delegate)) {
            ccCArrayRemoveValue(m_pHandlersToRemove, delegate);
        }
        // Re-adding a delegate whose removal is pending cancels the removal and keeps its registration
        // as it was. When it has no registration, the removal was moot and the add must not be lost.
        if (findHandler(delegate)) {
            return;
        }
    }
    m_pHandlersToAdd->addObject(handler);
    m_bToAdd = true;
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate *delegate)
{
    if (!delegate) {
        return;
    }
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
        return;
    }

    if (CCTouchHandler *queued = findHandler(m_pHandlersToAdd, delegate)) {
        // Out of the queue first, then released: the release may end the delegate.
        queued->retain();
        m_pHandlersToAdd->removeObject(queued);
        bool registered = findHandler(delegate) != nullptr;
        queued->release();
        // The queued add is undone. A delegate that was registered before the dispatch must still be
        // removed, or the removal asked for last would be lost.
        if (!registered) {
            return;
        }
    }
    ccCArrayAppendValue(m_pHandlersToRemove, delegate);
    m_bToRemove = true;
}

void CCTouchDispatcher::removeAllDelegates()
{
    if (m_bLocked) {
        m_bToQuit = true;
    } else {
        forceRemoveAllDelegates();
    }
}

void CCTouchDispatcher::setPriority(int priority, CCTouchDelegate *delegate)
{
    CCTouchHandler *handler = findHandler(delegate);
    if (!handler || handler->getPriority() == priority) {
        return;
    }
    handler->setPriority(priority);
    rearrangeHandlers(m_pTargetedHandlers);
    rearrangeHandlers(m_pStandardHandlers);
}

CCTouchHandler *CCTouchDispatcher::findHandler(CCTouchDelegate *delegate)
{
    CCTouchHandler *handler = findHandler(m_pTargetedHandlers, delegate);
    return handler ? handler : findHandler(m_pStandardHandlers, delegate);
}

CCTouchHandler *CCTouchDispatcher::findHandler(CCArray *array, CCTouchDelegate *delegate)
{
    if (!array || !delegate) {
        return nullptr;
    }
    for (CCObject *object : *array) {
        CCTouchHandler *handler = static_cast<CCTouchHandler *>(object);
        if (handler->getDelegate() == delegate) {
            return handler;
        }
    }
    return nullptr;
}

void CCTouchDispatcher::forceAddHandler(CCTouchHandler *handler, CCArray *array)
{
    if (!handler || !array) {
        return;
    }
    // Inserted before the handlers of equal priority: the newest of equals is served first.
    unsigned int index = 0;
    for (CCObject *object : *array) {
        CCTouchHandler *existing = static_cast<CCTouchHandler *>(object);
        if (existing->getDelegate() == handler->getDelegate()) {
            return;
        }
        if (existing->getPriority() < handler->getPriority()) {
            ++index;
        }
    }
    array->insertObject(handler, index);
}

// Takes the delegate's handler out of the array before releasing it, since the release may end the
// delegate, whose destructor may unregister it again.
static void removeDelegateFrom(CCTouchDispatcher *dispatcher, CCArray *array, CCTouchDelegate *delegate)
{
    CCTouchHandler *handler = dispatcher->findHandler(array, delegate);
    if (handler) {
        array->removeObject(handler, false);
        handler->release();
    }
}

void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate *delegate)
{
    removeDelegateFrom(this, m_pStandardHandlers, delegate);
    removeDelegateFrom(this, m_pTargetedHandlers, delegate);
}

void CCTouchDispatcher::forceRemoveAllDelegates()
{
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
}

void CCTouchDispatcher::rearrangeHandlers(CCArray *array)
{
    if (!array) {
        return;
    }
    // Stable, so that equal priorities keep the order they were registered in.
    ccArray *storage = array->storage;
    std::stable_sort(storage->items, storage->items + storage->count, [](CCObject *a, CCObject *b) {
        return static_cast<CCTouchHandler *>(a)->getPriority() < static_cast<CCTouchHandler *>(b)->getPriority();
    });
}

// Dispatch

void CCTouchDispatcher::touchesBegan(CCSet *touches, CCEvent *event)
{
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHBEGAN);
    }
}

void CCTouchDispatcher::touchesMoved(CCSet *touches, CCEvent *event)
{
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHMOVED);
    }
}

void CCTouchDispatcher::touchesEnded(CCSet *touches, CCEvent *event)
{
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHENDED);
    }
}

void CCTouchDispatcher::touchesCancelled(CCSet *touches, CCEvent *event)
{
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHCANCELLED);
    }
}

// A began dispatch in progress: its touches, and those of them cancelled meanwhile, whose cancels wait
// until it has returned; `settling` while they are delivered.
struct CCTouchDispatcher::BeganDispatch
{
    bool isCancelled(CCTouch *touch) const
    {
        return std::find(cancelled.begin(), cancelled.end(), touch) != cancelled.end();
    }

    CCSet *touches;
    BeganDispatch *outer;
    std::vector<CCTouch *> cancelled;
    bool settling;
};

void CCTouchDispatcher::touches(CCSet *touches, CCEvent *event, unsigned int phase)
{
    if (!touches || phase >= ccTouchMax || !m_pTargetedHandlers) {
        return;
    }
    const int type = m_sHandlerHelperData[phase].m_type;
    // A touch cancelled during its own began (a handler showed an alert from it) has not yet reached every
    // handler that may take it: its cancel waits until that began has returned. Cancelled again before its
    // cancel is through, it is not cancelled twice.
    CCSet *notDeferred = nullptr;
    if (type == CCTOUCHCANCELLED && m_pBeganDispatch) {
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            CCTouch *touch = dynamic_cast<CCTouch *>(*it);
            BeganDispatch *began = m_pBeganDispatch;
            while (began && !(touch && began->touches->containsObject(touch))) {
                began = began->outer;
            }
            if (!began || (began->settling && !began->isCancelled(touch))) {
                continue;
            }
            if (!began->isCancelled(touch)) {
                began->cancelled.push_back(touch);
            }
            if (!notDeferred) {
                notDeferred = touches->mutableCopy();
            }
            notDeferred->removeObject(touch);
        }
        if (notDeferred) {
            touches = notDeferred;
        }
    }
    if (touches->count() == 0 && notDeferred) {
        notDeferred->release();
        return;
    }

    // A callback that feeds touches back in runs a nested dispatch; the outermost one applies the queued
    // changes, so the handler arrays never change under a walk.
    bool outermost = !m_bLocked;
    m_bLocked = true;
    // A callback may drop the director's reference to this dispatcher.
    retain();
    BeganDispatch began{touches, m_pBeganDispatch, {}, false};
    if (type == CCTOUCHBEGAN) {
        m_pBeganDispatch = &began;
    }

    const unsigned int targetedCount = m_pTargetedHandlers->count();
    const unsigned int standardCount = m_pStandardHandlers->count();
    // Swallowed touches are taken out of a copy only when standard handlers will see what remains.
    const bool needsMutableSet = targetedCount > 0 && standardCount > 0;
    CCSet *remaining = needsMutableSet ? touches->mutableCopy() : touches;

    if (targetedCount > 0) {
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            CCTouch *touch = dynamic_cast<CCTouch *>(*it);
            if (touch && dispatchTargeted(touch, event, type) && needsMutableSet) {
                remaining->removeObject(touch);
            }
        }
    }

    if (standardCount > 0 && remaining->count() > 0) {
        for (unsigned int i = 0; i < m_pStandardHandlers->count(); ++i) {
            CCTouchHandler *handler = static_cast<CCTouchHandler *>(m_pStandardHandlers->objectAtIndex(i));
            if (!handler) {
                break;
            }
            CCTouchDelegate *delegate = handler->getDelegate();
            switch (type) {
            case CCTOUCHBEGAN:
                delegate->ccTouchesBegan(remaining, event);
                break;
            case CCTOUCHMOVED:
                delegate->ccTouchesMoved(remaining, event);
                break;
            case CCTOUCHENDED:
                delegate->ccTouchesEnded(remaining, event);
                break;
            case CCTOUCHCANCELLED:
                delegate->ccTouchesCancelled(remaining, event);
                break;
            }
        }
    }

    if (type == CCTOUCHBEGAN && !began.cancelled.empty()) {
        // The began has reached every handler it would have: the touches cancelled meanwhile are cancelled
        // now, for each targeted handler that claimed one (which lets go of it) and, unless one swallowed
        // it, for every standard handler, as all of them heard it.
        began.settling = true;
        for (CCTouch *touch : began.cancelled) {
            dispatchTargeted(touch, event, CCTOUCHCANCELLED);
        }
        CCSet *heard = new CCSet();
        for (CCTouch *touch : began.cancelled) {
            if (remaining->containsObject(touch)) {
                heard->addObject(touch);
            }
        }
        for (unsigned int i = 0; heard->count() > 0 && i < m_pStandardHandlers->count(); ++i) {
            CCTouchHandler *handler = static_cast<CCTouchHandler *>(m_pStandardHandlers->objectAtIndex(i));
            if (!handler) {
                break;
            }
            handler->getDelegate()->ccTouchesCancelled(heard, event);
        }
        heard->release();
    }
    if (type == CCTOUCHBEGAN) {
        m_pBeganDispatch = began.outer;
    }

    if (needsMutableSet) {
        remaining->release();
    }
    if (notDeferred) {
        notDeferred->release();
    }

    if (outermost) {
        m_bLocked = false;
        applyQueuedChanges();
    }
    release();
}

bool CCTouchDispatcher::dispatchTargeted(CCTouch *touch, CCEvent *event, int type)
{
    for (unsigned int i = 0; i < m_pTargetedHandlers->count(); ++i) {
        CCTargetedTouchHandler *handler = static_cast<CCTargetedTouchHandler *>(m_pTargetedHandlers->objectAtIndex(i));
        if (!handler) {
            break;
        }
        CCTouchDelegate *delegate = handler->getDelegate();
        bool taken = false;
        if (type == CCTOUCHBEGAN) {
            taken = delegate->ccTouchBegan(touch, event);
            if (taken) {
                handler->getClaimedTouches()->addObject(touch);
            }
        } else if (handler->getClaimedTouches()->containsObject(touch)) {
            taken = true;
            switch (type) {
            case CCTOUCHMOVED:
                delegate->ccTouchMoved(touch, event);
                break;
            case CCTOUCHENDED:
                delegate->ccTouchEnded(touch, event);
                handler->getClaimedTouches()->removeObject(touch);
                break;
            case CCTOUCHCANCELLED:
                delegate->ccTouchCancelled(touch, event);
                handler->getClaimedTouches()->removeObject(touch);
                break;
            }
        }
        if (taken && handler->isSwallowsTouches()) {
            return true;
        }
    }
    return false;
}

void CCTouchDispatcher::applyQueuedChanges()
{
    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->count; ++i) {
            forceRemoveDelegate(static_cast<CCTouchDelegate *>(m_pHandlersToRemove->items[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToRemove);
    }

    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->count(); ++i) {
            CCTouchHandler *handler = static_cast<CCTouchHandler *>(m_pHandlersToAdd->objectAtIndex(i));
            if (!handler) {
                break;
            }
            bool targeted = dynamic_cast<CCTargetedTouchHandler *>(handler) != nullptr;
            forceAddHandler(handler, targeted ? m_pTargetedHandlers : m_pStandardHandlers);
        }
        m_pHandlersToAdd->removeAllObjects();
    }

    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

} // namespace tern2d
