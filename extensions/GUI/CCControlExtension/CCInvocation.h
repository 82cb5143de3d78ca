// One registered target-action pair of a control event.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {
namespace extension {

// A control's event callback: a member function of the target taking the sender and the event bit.
typedef void (CCObject::*SEL_CCControlHandler)(CCObject *sender, unsigned int controlEvent);

} // namespace extension
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a SEL_CCControlHandler.
#define cccontrol_selector(_SELECTOR) static_cast<tern2d::extension::SEL_CCControlHandler>(&_SELECTOR)

namespace tern2d {
namespace extension {

// The target is not retained: whoever registers must outlive the registration or remove it.
class CCInvocation : public CCObject
{
public:
    static CCInvocation *create(CCObject *target, SEL_CCControlHandler action, unsigned int controlEvent);
    CCInvocation(CCObject *target, SEL_CCControlHandler action, unsigned int controlEvent);

    virtual SEL_CCControlHandler getAction() { return m_action; }
    virtual CCObject *getTarget() { return m_target; }
    virtual unsigned int getControlEvent() { return m_controlEvent; }

    // Calls the action on the target with (sender, the stored event); nothing when either is null.
    void invoke(CCObject *sender);

private:
    SEL_CCControlHandler m_action;
    CCObject *m_target;
    unsigned int m_controlEvent;
};

} // namespace extension
} // namespace tern2d
