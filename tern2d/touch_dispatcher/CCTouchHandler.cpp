/*
 * Ties the lifetime of a registered delegate to its handler by reference counting on the
 * delegate's CCObject side. The static creators build a handler, run its init and return it
 * autoreleased, or return null when init refuses the delegate. The targeted variant adds a swallow
 * flag and an owned set of claimed touches on top of the base init.
 */
#include "touch_dispatcher/CCTouchHandler.h"

#include "cocoa/CCSet.h"

namespace tern2d {

// The delegate's own object, which carries its reference count.
static CCObject *delegateObject(CCTouchDelegate *delegate)
{
    // A cast across to the other base class; null comes back both for a null delegate and for one
    // that is no CCObject.
    return dynamic_cast<CCObject *>(delegate);
}

CCTouchHandler::CCTouchHandler()
    : m_pDelegate(nullptr)
    , m_nPriority(0)
{
}

CCTouchHandler::~CCTouchHandler()
{
    if (CCObject *object = delegateObject(m_pDelegate)) {
        object->release();
    }
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate *delegate, int priority)
{
    CCObject *object = delegateObject(delegate);
    if (!object) {
        return false;
    }
    // Retained before the previous delegate is released, so a second init with the same delegate
    // cannot drop its count to zero.
    object->retain();
    if (CCObject *previous = delegateObject(m_pDelegate)) {
        previous->release();
    }
    m_pDelegate = delegate;
    m_nPriority = priority;
    return true;
}

CCStandardTouchHandler *CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate *delegate, int priority)
{
    CCStandardTouchHandler *handler = new CCStandardTouchHandler();
    if (!handler->initWithDelegate(delegate, priority)) {
        // The delegate is still null here, which the destructor accepts.
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

CCTargetedTouchHandler::CCTargetedTouchHandler()
    : m_bSwallowsTouches(false)
    , m_pClaimedTouches(nullptr)
{
}

CCTargetedTouchHandler::~CCTargetedTouchHandler()
{
    if (m_pClaimedTouches) {
        m_pClaimedTouches->release();
    }
}

CCTargetedTouchHandler *CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate *delegate, int priority,
                                                                   bool swallowsTouches)
{
    CCTargetedTouchHandler *handler = new CCTargetedTouchHandler();
    if (!handler->initWithDelegate(delegate, priority, swallowsTouches)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate *delegate, int priority, bool swallowsTouches)
{
    // The qualified call matters: an unqualified one would reach the override below, which calls
    // this overload again without end.
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) {
        return false;
    }
    // A second init keeps the existing set and the touches in it.
    if (!m_pClaimedTouches) {
        m_pClaimedTouches = new CCSet();
    }
    m_bSwallowsTouches = swallowsTouches;
    return true;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate *delegate, int priority)
{
    return initWithDelegate(delegate, priority, false);
}

} // namespace tern2d
