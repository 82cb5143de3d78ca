/*
 * Ties a registration to its delegate's lifetime: initWithDelegate takes one reference through the
 * CCObject base and the destructor gives it back.
 */
#include "keypad_dispatcher/CCKeypadHandler.h"

namespace tern2d {

CCKeypadHandler::CCKeypadHandler()
    : m_pDelegate(nullptr)
{
}

CCKeypadHandler::~CCKeypadHandler()
{
    // After a failed init the pointer is still null, and dynamic_cast of null yields null, so
    // nothing is released.
    if (CCObject *object = dynamic_cast<CCObject *>(m_pDelegate)) {
        object->release();
    }
}

CCKeypadHandler *CCKeypadHandler::handlerWithDelegate(CCKeypadDelegate *delegate)
{
    CCKeypadHandler *handler = new CCKeypadHandler();
    if (handler->initWithDelegate(delegate)) {
        handler->autorelease();
        return handler;
    }
    delete handler;
    return nullptr;
}

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate *delegate)
{
    // The handler must be able to keep the delegate alive.
    CCObject *object = dynamic_cast<CCObject *>(delegate);
    if (!object) {
        return false;
    }
    object->retain();
    m_pDelegate = delegate;
    return true;
}

} // namespace tern2d
