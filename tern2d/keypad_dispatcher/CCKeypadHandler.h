// One registration of the keypad dispatcher.
#pragma once

#include "cocoa/CCObject.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"

namespace tern2d {

// Holds one reference on the delegate's CCObject for as long as the handler lives.
class CCKeypadHandler : public CCObject
{
public:
    CCKeypadHandler();
    virtual ~CCKeypadHandler();

    // An autoreleased handler, or null when the delegate is null or not a CCObject.
    static CCKeypadHandler *handlerWithDelegate(CCKeypadDelegate *delegate);
    // Takes the reference; false for a null delegate or one that is not a CCObject.
    virtual bool initWithDelegate(CCKeypadDelegate *delegate);

    CCKeypadDelegate *getDelegate() { return m_pDelegate; }

protected:
    CCKeypadDelegate *m_pDelegate; // retained through its CCObject base
};

} // namespace tern2d
