/*
 * Stores a member function pointer with its target and event bit, and on invoke calls that
 * function on the target, passing the sender and the event bit stored at creation, not one chosen
 * per call.
 */
#include "GUI/CCControlExtension/CCInvocation.h"

namespace tern2d {
namespace extension {

CCInvocation *CCInvocation::create(CCObject *target, SEL_CCControlHandler action, unsigned int controlEvent)
{
    CCInvocation *invocation = new CCInvocation(target, action, controlEvent);
    invocation->autorelease();
    return invocation;
}

CCInvocation::CCInvocation(CCObject *target, SEL_CCControlHandler action, unsigned int controlEvent)
    : m_action(action)
    , m_target(target)
    , m_controlEvent(controlEvent)
{
}

void CCInvocation::invoke(CCObject *sender)
{
    if (m_target && m_action) {
        (m_target->*m_action)(sender, m_controlEvent);
    }
}

} // namespace extension
} // namespace tern2d
