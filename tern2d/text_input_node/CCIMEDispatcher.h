// Keeps every IME delegate, knows the one attached to the keyboard, sends it the typed text and
// deletions, and tells all delegates when the keyboard shows and hides.
#pragma once

#include "text_input_node/CCIMEDelegate.h"

#include <vector>

namespace tern2d {

// One per process. Delegates are not retained. Main thread only.
class CCIMEDispatcher
{
public:
    // Made on first use; lives until the process exits (delegates may be destroyed as late as that).
    static CCIMEDispatcher *sharedDispatcher();

    // To the front of the list; null or a delegate already in the list is ignored.
    void addDelegate(CCIMEDelegate *delegate);
    // Null or unknown is ignored. Removing the attached delegate clears the attachment without telling it.
    void removeDelegate(CCIMEDelegate *delegate);

    // Attaching asks the attached delegate (if any) whether it can detach and the new one whether it can
    // attach; either refusal, or a delegate not in the list, answers false. Attaching the attached
    // delegate again asks it both questions.
    bool attachDelegateWithIME(CCIMEDelegate *delegate);
    // False unless the delegate is attached and agrees to detach.
    bool detachDelegateWithIME(CCIMEDelegate *delegate);

    // To the attached delegate, if any. Text needs a non-null pointer and len of at least 1.
    void dispatchInsertText(const char *text, int len);
    void dispatchDeleteBackward();

    // To every delegate of the list, front to back, attached or not.
    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo &info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo &info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo &info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo &info);

    CCIMEDelegate *getAttachedDelegate() const { return m_pAttached; }
    bool hasDelegate(CCIMEDelegate *delegate) const;

private:
    CCIMEDispatcher() = default;
    CCIMEDispatcher(const CCIMEDispatcher &) = delete;
    CCIMEDispatcher &operator=(const CCIMEDispatcher &) = delete;

    template <class Call>
    void dispatchToAll(const Call &call);

    std::vector<CCIMEDelegate *> m_delegates; // front first
    CCIMEDelegate *m_pAttached = nullptr;
};

} // namespace tern2d
