// Delivers the GL view's touches to registered delegates in priority order: targeted delegates one
// touch at a time (claiming and swallowing), then standard delegates with the remaining set.
#pragma once

#include "cocoa/CCObject.h"
#include "support/data_support/ccCArray.h"
#include "touch_dispatcher/CCTouchDelegateProtocol.h"

namespace tern2d {

class CCArray;
class CCEvent;
class CCSet;
class CCTouch;
class CCTouchHandler;

// The receiver of the GL view's touch sets; each set holds CCTouch objects.
class EGLTouchDelegate
{
public:
    virtual ~EGLTouchDelegate() {}
    virtual void touchesBegan(CCSet *touches, CCEvent *event) = 0;
    virtual void touchesMoved(CCSet *touches, CCEvent *event) = 0;
    virtual void touchesEnded(CCSet *touches, CCEvent *event) = 0;
    virtual void touchesCancelled(CCSet *touches, CCEvent *event) = 0;
};

// Phase indexes of touches().
enum {
    CCTOUCHBEGAN = 0,
    CCTOUCHMOVED = 1,
    CCTOUCHENDED = 2,
    CCTOUCHCANCELLED = 3,
    ccTouchMax = 4,
};

// One entry of the phase table: the delegate operation a phase index leads to.
struct ccTouchHandlerHelperData
{
    int m_type;
};

// Created by the director. Registration changes asked for from inside a delegate callback are queued
// and applied when the dispatch ends. Main thread only: the locked flag guards re-entrant
// registration, not threads.
class CCTouchDispatcher : public CCObject, public EGLTouchDelegate
{
public:
    CCTouchDispatcher();
    virtual ~CCTouchDispatcher();

    bool init();

    // While false all four phases are dropped; claimed touches stay as they are.
    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }

    // Lower priorities are offered touches first; among equal priorities the delegate added last is
    // offered them first. A delegate already in the same list is not added again. Null delegates and
    // delegates that are not CCObjects are refused.
    void addStandardDelegate(CCTouchDelegate *delegate, int priority);
    void addTargetedDelegate(CCTouchDelegate *delegate, int priority, bool swallowsTouches);
    // Unknown and null delegates are ignored.
    void removeDelegate(CCTouchDelegate *delegate);
    void removeAllDelegates();
    // Re-sorts both lists when the delegate's priority changes; unknown delegates are ignored.
    void setPriority(int priority, CCTouchDelegate *delegate);

    // Dispatches one phase (CCTOUCHBEGAN .. CCTOUCHCANCELLED) of a set of CCTouch objects. A touch
    // cancelled while its own began is being dispatched (a handler that shows an alert from its began) is
    // cancelled once that dispatch has returned: its began still reaches every handler it would have, and
    // then each handler that took it (a targeted one that claimed it, a standard one that heard it) hears
    // one cancel, the targeted ones letting go of it.
    void touches(CCSet *touches, CCEvent *event, unsigned int phase);

    virtual void touchesBegan(CCSet *touches, CCEvent *event);
    virtual void touchesMoved(CCSet *touches, CCEvent *event);
    virtual void touchesEnded(CCSet *touches, CCEvent *event);
    virtual void touchesCancelled(CCSet *touches, CCEvent *event);

    // The delegate's handler, targeted list first; null when absent.
    CCTouchHandler *findHandler(CCTouchDelegate *delegate);
    CCTouchHandler *findHandler(CCArray *array, CCTouchDelegate *delegate);

    // Immediate forms, for use while no dispatch runs.
    void forceAddHandler(CCTouchHandler *handler, CCArray *array);
    void forceRemoveDelegate(CCTouchDelegate *delegate);
    void rearrangeHandlers(CCArray *array);

protected:
    // Empties the standard and then the targeted list.
    void forceRemoveAllDelegates();
    void addHandler(CCTouchHandler *handler);
    void applyQueuedChanges();

    CCArray *m_pTargetedHandlers; // owned
    CCArray *m_pStandardHandlers; // owned
    bool m_bDispatchEvents;
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    bool m_bToQuit;
    CCArray *m_pHandlersToAdd;      // owned
    ccCArray *m_pHandlersToRemove;  // owned; delegates, not retained
    ccTouchHandlerHelperData m_sHandlerHelperData[ccTouchMax];

private:
    struct BeganDispatch;
    // Offers one touch of a phase to the targeted handlers in order; true when a swallowing one took it.
    bool dispatchTargeted(CCTouch *touch, CCEvent *event, int type);
    // The innermost began dispatch running, null when none; each links to the one it runs inside.
    BeganDispatch *m_pBeganDispatch;

    CCTouchDispatcher(const CCTouchDispatcher &) = delete;
    CCTouchDispatcher &operator=(const CCTouchDispatcher &) = delete;
};

} // namespace tern2d
