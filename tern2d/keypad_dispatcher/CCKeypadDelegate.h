// The interface of objects that want the back and menu keys.
#pragma once

namespace tern2d {

// Implemented by objects that are also CCObjects (layers): the keypad dispatcher keeps a registered
// delegate alive through its CCObject base. The defaults do nothing.
class CCKeypadDelegate
{
public:
    virtual ~CCKeypadDelegate() {}
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

} // namespace tern2d
