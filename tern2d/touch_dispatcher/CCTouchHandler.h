// The dispatcher's record of one registered touch delegate: its priority and, for targeted
// delegates, the touches it has claimed.
#pragma once

#include "cocoa/CCObject.h"
#include "touch_dispatcher/CCTouchDelegateProtocol.h"

namespace tern2d {

class CCSet;

// Holds a reference on the delegate's CCObject for as long as the handler lives, so a registered
// delegate cannot die before it is unregistered. Main thread only.
class CCTouchHandler : public CCObject
{
public:
    CCTouchHandler();
    virtual ~CCTouchHandler();

    // False (and nothing retained) for a null delegate or one that is not a CCObject.
    virtual bool initWithDelegate(CCTouchDelegate *delegate, int priority);

    CCTouchDelegate *getDelegate() const { return m_pDelegate; }
    // Lower values are served first.
    int getPriority() const { return m_nPriority; }
    void setPriority(int priority) { m_nPriority = priority; }

protected:
    CCTouchDelegate *m_pDelegate; // its CCObject is retained
    int m_nPriority;
};

// Receives the whole set of touches of each phase.
class CCStandardTouchHandler : public CCTouchHandler
{
public:
    // Autoreleased; null when the delegate is refused.
    static CCStandardTouchHandler *handlerWithDelegate(CCTouchDelegate *delegate, int priority);
};

// Receives one touch at a time and keeps the touches its delegate claimed on began.
class CCTargetedTouchHandler : public CCTouchHandler
{
public:
    CCTargetedTouchHandler();
    virtual ~CCTargetedTouchHandler();

    // Autoreleased; null when the delegate is refused.
    static CCTargetedTouchHandler *handlerWithDelegate(CCTouchDelegate *delegate, int priority,
                                                       bool swallowsTouches);
    bool initWithDelegate(CCTouchDelegate *delegate, int priority, bool swallowsTouches);
    // Not swallowing; still gives the handler its claimed set.
    virtual bool initWithDelegate(CCTouchDelegate *delegate, int priority);

    // A swallowing handler keeps the touches it claimed from the handlers after it.
    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    // Never null after a successful init.
    CCSet *getClaimedTouches() const { return m_pClaimedTouches; }

protected:
    bool m_bSwallowsTouches;
    CCSet *m_pClaimedTouches; // owned
};

} // namespace tern2d
