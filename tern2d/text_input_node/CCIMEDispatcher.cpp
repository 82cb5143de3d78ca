/*
 * Routes typed text and deletions to one attached delegate, and keyboard notifications to the
 * whole list. A delegate's constructor enters it in the shared dispatcher's list and its
 * destructor takes it out. Attach and detach requests go from the delegate to the dispatcher,
 * which asks the "can" hooks, changes m_pAttached and then calls the "did" hook. Hooks may change
 * the list while a call is still running, so membership is looked up again before a listed pointer
 * is used.
 */
#include "text_input_node/CCIMEDispatcher.h"

#include <algorithm>

namespace tern2d {

CCIMEDelegate::CCIMEDelegate()
{
    CCIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

CCIMEDelegate::~CCIMEDelegate()
{
    // The derived object is already destroyed at this point, so removal must not call its hooks;
    // it compares and erases the pointer and does no more.
    CCIMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool CCIMEDelegate::attachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

CCIMEDispatcher *CCIMEDispatcher::sharedDispatcher()
{
    // Never destroyed: a delegate living in static storage unregisters during exit.
    static CCIMEDispatcher *dispatcher = new CCIMEDispatcher();
    return dispatcher;
}

bool CCIMEDispatcher::hasDelegate(CCIMEDelegate *delegate) const
{
    // Compares addresses without dereferencing them, so the question may be asked about a delegate
    // that has just been destroyed.
    return delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate *delegate)
{
    if (!delegate || hasDelegate(delegate)) {
        return;
    }
    m_delegates.insert(m_delegates.begin(), delegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate *delegate)
{
    auto it = std::find(m_delegates.begin(), m_delegates.end(), delegate);
    if (!delegate || it == m_delegates.end()) {
        return;
    }
    // Without this, the next typed text would go to a delegate that no longer exists.
    if (m_pAttached == delegate) {
        m_pAttached = nullptr;
    }
    m_delegates.erase(it);
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate *delegate)
{
    if (!hasDelegate(delegate)) {
        return false;
    }
    if (CCIMEDelegate *attached = m_pAttached) {
        if (!attached->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        m_pAttached = nullptr;
        attached->didDetachWithIME();
        // The old delegate's hook may have destroyed the new one.
        if (!hasDelegate(delegate)) {
            return false;
        }
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    m_pAttached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate *delegate)
{
    if (!delegate || delegate != m_pAttached || !delegate->canDetachWithIME()) {
        return false;
    }
    // Cleared before the hook runs, so a hook that asks for the attached delegate gets null, and
    // one that attaches another delegate finds the place free.
    m_pAttached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void CCIMEDispatcher::dispatchInsertText(const char *text, int len)
{
    if (m_pAttached && text && len >= 1) {
        m_pAttached->insertText(text, len);
    }
}

void CCIMEDispatcher::dispatchDeleteBackward()
{
    if (m_pAttached) {
        m_pAttached->deleteBackward();
    }
}

template <class Call>
void CCIMEDispatcher::dispatchToAll(const Call &call)
{
    // A copy: a delegate may add or destroy delegates while it hears the news; a destroyed one is skipped.
    const std::vector<CCIMEDelegate *> delegates = m_delegates;
    // With the list {C, B, A}, if C's hook destroys B, B fails the lookup and A is still told. A
    // delegate added during the loop is not in the copy and hears nothing until the next
    // notification.
    for (CCIMEDelegate *delegate : delegates) {
        if (hasDelegate(delegate)) {
            call(delegate);
        }
    }
}

void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo &info)
{
    dispatchToAll([&info](CCIMEDelegate *d) { d->keyboardWillShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo &info)
{
    dispatchToAll([&info](CCIMEDelegate *d) { d->keyboardDidShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo &info)
{
    dispatchToAll([&info](CCIMEDelegate *d) { d->keyboardWillHide(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo &info)
{
    dispatchToAll([&info](CCIMEDelegate *d) { d->keyboardDidHide(info); });
}

} // namespace tern2d
