// The interface of objects that receive touches from the touch dispatcher.
#pragma once

namespace tern2d {

class CCEvent;
class CCSet;
class CCTouch;

// Implemented by engine and game objects that are also CCObjects (layers, menus, scroll views): the
// dispatcher keeps a registered delegate alive through its CCObject base. The defaults ignore the touch;
// a targeted delegate overrides the one-touch operations, a standard delegate the set operations.
class CCTouchDelegate
{
public:
    CCTouchDelegate() {}
    virtual ~CCTouchDelegate() {}

    // True claims the touch: its moved, ended and cancelled phases then reach this delegate.
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event)
    {
        (void)touch;
        (void)event;
        return false;
    }
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event)
    {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event)
    {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event)
    {
        (void)touch;
        (void)event;
    }

    // The touches of one phase that no swallowing targeted delegate took.
    virtual void ccTouchesBegan(CCSet *touches, CCEvent *event)
    {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesMoved(CCSet *touches, CCEvent *event)
    {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesEnded(CCSet *touches, CCEvent *event)
    {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesCancelled(CCSet *touches, CCEvent *event)
    {
        (void)touches;
        (void)event;
    }
};

} // namespace tern2d
