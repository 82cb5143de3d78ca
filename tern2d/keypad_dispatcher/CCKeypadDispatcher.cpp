/*
 * Registers each keypad delegate as a handler object in one array and walks that array for every
 * back or menu key. While a walk is on, m_bLocked diverts additions and removals into two queues,
 * because changing the array would shift the indexes being walked. The outermost dispatchKeypadMSG
 * restores the lock and then applies the queues. The queues hold bare pointers, so a queued
 * delegate must stay alive until the delivery ends.
 */
#include "keypad_dispatcher/CCKeypadDispatcher.h"

#include "cocoa/CCArray.h"
#include "keypad_dispatcher/CCKeypadHandler.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

CCKeypadDispatcher::CCKeypadDispatcher()
    : m_pDelegates(new CCArray())
    , m_bLocked(false)
    , m_bToAdd(false)
    , m_bToRemove(false)
    , m_pHandlersToAdd(ccCArrayNew(8))
    , m_pHandlersToRemove(ccCArrayNew(8))
{
}

CCKeypadDispatcher::~CCKeypadDispatcher()
{
    CC_SAFE_RELEASE(m_pDelegates);
    ccCArrayFree(m_pHandlersToAdd);
    ccCArrayFree(m_pHandlersToRemove);
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate *delegate)
{
    if (!delegate) {
        return;
    }
    if (m_bLocked) {
        ccCArrayAppendValue(m_pHandlersToAdd, delegate);
        m_bToAdd = true;
    } else {
        forceAddDelegate(delegate);
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate *delegate)
{
    if (!delegate) {
        return;
    }
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // Queued additions are applied after queued removals; a removal asked for after an addition must
    // therefore take that addition back instead, or the delegate would stay registered.
    for (unsigned int i = m_pHandlersToAdd->count; i > 0; --i) {
        // The search runs from the back, so of several queued additions of one delegate the newest
        // is taken back.
        if (m_pHandlersToAdd->items[i - 1] == delegate) {
            ccCArrayRemoveValueAtIndex(m_pHandlersToAdd, i - 1);
            m_bToAdd = m_pHandlersToAdd->count > 0;
            return;
        }
    }
    ccCArrayAppendValue(m_pHandlersToRemove, delegate);
    m_bToRemove = true;
}

// Changes the array at once without looking at m_bLocked, so it must not run while a delivery
// walks the array.
void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate *delegate)
{
    CCKeypadHandler *handler = CCKeypadHandler::handlerWithDelegate(delegate);
    if (!handler) {
        CCLog("CCKeypadDispatcher::addDelegate: the delegate is not a CCObject");
        return;
    }
    m_pDelegates->addObject(handler);
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate *delegate)
{
    // Stops at the first match: with A, B, A registered, removing A leaves B, A.
    for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
        CCKeypadHandler *handler = static_cast<CCKeypadHandler *>(m_pDelegates->objectAtIndex(i));
        if (handler->getDelegate() == delegate) {
            m_pDelegates->removeObjectAtIndex(i, true);
            return;
        }
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadEvent type)
{
    if (type != kTypeBackClicked && type != kTypeMenuClicked) {
        return false;
    }
    // A delegate may deliver keys itself: only the outermost delivery applies the queued changes.
    const bool wasLocked = m_bLocked;
    m_bLocked = true;
    // The array does not change while locked; the handlers keep the delegates alive.
    for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
        CCKeypadDelegate *delegate = static_cast<CCKeypadHandler *>(m_pDelegates->objectAtIndex(i))->getDelegate();
        if (type == kTypeBackClicked) {
            delegate->keyBackClicked();
        } else {
            delegate->keyMenuClicked();
        }
    }
    m_bLocked = wasLocked;
    if (wasLocked) {
        return true;
    }

    // Removals go first. If an unregistered delegate is removed and then added during a delivery,
    // the other order would add it and at once remove it again.
    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->count; ++i) {
            forceRemoveDelegate(static_cast<CCKeypadDelegate *>(m_pHandlersToRemove->items[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->count; ++i) {
            forceAddDelegate(static_cast<CCKeypadDelegate *>(m_pHandlersToAdd->items[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToAdd);
    }
    // True says that the type was a known key, even when no delegate was registered to receive it.
    return true;
}

} // namespace tern2d
