// Keeps the delegates that want the back and menu keys and delivers those keys to them.
#pragma once

#include "cocoa/CCObject.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "script_support/CCScriptSupport.h"
#include "support/data_support/ccCArray.h"

namespace tern2d {

class CCArray;

// Created by the director. Delegates are served in the order they were added; the same delegate may be
// added more than once (one handler each). Changes asked for during a delivery are queued and applied
// when it ends. Main thread only.
class CCKeypadDispatcher : public CCObject
{
public:
    CCKeypadDispatcher();
    virtual ~CCKeypadDispatcher();

    // Null is ignored; so is a delegate that is not a CCObject.
    void addDelegate(CCKeypadDelegate *delegate);
    // Removes the first handler of the delegate; null and unknown delegates are ignored. During a
    // delivery a removal cancels a queued addition of the same delegate, so the later request wins.
    void removeDelegate(CCKeypadDelegate *delegate);

    void forceAddDelegate(CCKeypadDelegate *delegate);
    void forceRemoveDelegate(CCKeypadDelegate *delegate);

    // Calls keyBackClicked (kTypeBackClicked) or keyMenuClicked (kTypeMenuClicked) on every delegate, in
    // order; false for any other type.
    bool dispatchKeypadMSG(ccKeypadEvent type);

    // The handlers, in delivery order.
    CCArray *getDelegates() { return m_pDelegates; }
    bool isLocked() const { return m_bLocked; }

protected:
    CCArray *m_pDelegates; // owned; CCKeypadHandler objects
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    ccCArray *m_pHandlersToAdd;    // owned; delegates, not retained
    ccCArray *m_pHandlersToRemove; // owned; delegates, not retained

private:
    CCKeypadDispatcher(const CCKeypadDispatcher &) = delete;
    CCKeypadDispatcher &operator=(const CCKeypadDispatcher &) = delete;
};

} // namespace tern2d
