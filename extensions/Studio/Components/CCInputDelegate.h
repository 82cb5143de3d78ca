// Touch, accelerometer and keypad registration for a component that takes input.
#pragma once

#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "platform/CCAccelerometerDelegate.h"
#include "touch_dispatcher/CCTouchDelegateProtocol.h"

namespace tern2d {
namespace extension {

// All three inputs start off. Registrations go to the director's dispatchers; a delegate being
// destroyed takes itself out of all of them, so none is left pointing at freed memory. Main thread only.
class CCInputDelegate : public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate
{
public:
    virtual ~CCInputDelegate();

    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchesBegan(CCSet *touches, CCEvent *event) override;
    virtual void ccTouchesMoved(CCSet *touches, CCEvent *event) override;
    virtual void ccTouchesEnded(CCSet *touches, CCEvent *event) override;
    virtual void ccTouchesCancelled(CCSet *touches, CCEvent *event) override;
    virtual void keyBackClicked() override;
    virtual void keyMenuClicked() override;

    virtual void didAccelerate(CCAcceleration *acceleration) override;
    virtual bool isTouchEnabled();
    // One-by-one mode: a targeted, swallowing delegate at the stored priority; all-at-once mode: a
    // standard delegate at priority 0.
    virtual void setTouchEnabled(bool value);
    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool value);
    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool value);
    // Both re-register while touch is enabled.
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

protected:
    CCInputDelegate();

    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;
    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;
};

} // namespace extension
} // namespace tern2d
