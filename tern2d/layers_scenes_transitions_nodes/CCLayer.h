// The node that receives input (touches, accelerometer samples, the back and menu keys), directly in
// overridden callbacks or through script handlers, and its colour-and-opacity variant.
#pragma once

#include "base_nodes/CCNode.h"
#include "include/CCProtocols.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "platform/CCAccelerometerDelegate.h"
#include "touch_dispatcher/CCTouchDelegateProtocol.h"

namespace tern2d {

class CCScriptHandlerEntry;
class CCTouchScriptHandlerEntry;

// A fixed underlying type: any int a script passes is a value of the type, and setTouchMode refuses the rest.
enum ccTouchesMode : int {
    // One standard delegate that gets whole touch sets.
    kCCTouchesAllAtOnce = 0,
    // A targeted delegate that claims single touches.
    kCCTouchesOneByOne = 1,
};

// A layer is known to the touch dispatcher, the accelerometer and the keypad dispatcher only while it is
// running (between onEnter and onExit); switching an input on while it is not running only records the
// wish. The default callbacks forward every event to the installed script engine when the layer was made
// with one (script type not 0). Main thread only.
class CCLayer : public CCNode, public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate
{
public:
    CCLayer();
    virtual ~CCLayer();

    // A new autoreleased layer of window size, or null.
    static CCLayer *create();
    // Content size = window size; touch and accelerometer off (the keypad flag is kept).
    virtual bool init() override;

    // --- Touches ---------------------------------------------------------------------------------------
    // With a script engine: forwards as event 0 and claims the touch when the script answers non-zero.
    // Without one: claims every touch.
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchesBegan(CCSet *touches, CCEvent *event) override;
    virtual void ccTouchesMoved(CCSet *touches, CCEvent *event) override;
    virtual void ccTouchesEnded(CCSet *touches, CCEvent *event) override;
    virtual void ccTouchesCancelled(CCSet *touches, CCEvent *event) override;

    // --- Accelerometer ---------------------------------------------------------------------------------
    virtual void didAccelerate(CCAcceleration *acceleration) override;

    // Registers with the touch dispatcher: a script touch entry decides the kind (multi-touch: standard at
    // priority 0; otherwise targeted with the entry's priority and swallow flag); without one the touch mode
    // does (one by one: targeted at the layer's priority, swallowing; all at once: standard at 0).
    virtual void registerWithTouchDispatcher();
    // Replaces the script touch entry; the registration changes at the next registerWithTouchDispatcher.
    virtual void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                            bool swallowsTouches = false);
    virtual void unregisterScriptTouchHandler();

    // Each switch does nothing when the value is unchanged.
    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool enabled);
    // A running, touch-enabled layer registers again with the new mode or priority.
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool enabled);
    // Passed on only while the accelerometer is enabled and the layer runs; otherwise dropped.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool enabled);

    // --- Keys ------------------------------------------------------------------------------------------
    // Forwarded to the script engine when the layer has a keypad entry.
    virtual void keyBackClicked() override;
    virtual void keyMenuClicked() override;

    // --- Script handlers (read by the script engine) ----------------------------------------------------
    CCTouchScriptHandlerEntry *getScriptTouchHandlerEntry() { return m_pScriptTouchHandlerEntry; }
    CCScriptHandlerEntry *getScriptKeypadHandlerEntry() { return m_pScriptKeypadHandlerEntry; }
    CCScriptHandlerEntry *getScriptAccelerateHandlerEntry() { return m_pScriptAccelerateHandlerEntry; }
    void registerScriptKeypadHandler(int handler);
    void unregisterScriptKeypadHandler();
    void registerScriptAccelerateHandler(int handler);
    void unregisterScriptAccelerateHandler();

    // --- Life cycle ------------------------------------------------------------------------------------
    // Registers for touches before the children enter (so children at the same priority are asked first),
    // then takes the accelerometer and the keypad.
    virtual void onEnter() override;
    virtual void onExit() override;
    virtual void onEnterTransitionDidFinish() override;

protected:
    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;

private:
    // Whether the script engine should see the layer's input events.
    bool forwardsToScript() const;
    // Drops the accelerometer if this layer holds it.
    void releaseAccelerometer();

    CCTouchScriptHandlerEntry *m_pScriptTouchHandlerEntry; // retained, may be null
    CCScriptHandlerEntry *m_pScriptKeypadHandlerEntry;     // retained, may be null
    CCScriptHandlerEntry *m_pScriptAccelerateHandlerEntry; // retained, may be null
    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;
};

// A layer with a real and a displayed colour and opacity that can cascade to its children, as
// CCNodeRGBA does. Base of the colour layers, menus and controls.
class CCLayerRGBA : public CCLayer, public CCRGBAProtocol
{
public:
    CCLayerRGBA();
    virtual ~CCLayerRGBA();

    static CCLayerRGBA *create();
    // The layer's init, then opaque white without cascading.
    virtual bool init() override;

    virtual GLubyte getOpacity() override;
    virtual GLubyte getDisplayedOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    // displayed = real x parent / 255, truncated; passed on to RGBA children when cascading.
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) override;
    // Only stores the flag: the displayed values change at the next set or update.
    virtual bool isCascadeOpacityEnabled() override;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override;

    virtual const ccColor3B &getColor() override;
    virtual const ccColor3B &getDisplayedColor() override;
    virtual void setColor(const ccColor3B &color) override;
    virtual void updateDisplayedColor(const ccColor3B &parentColor) override;
    virtual bool isCascadeColorEnabled() override;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) override;

    // Ignored; false.
    virtual void setOpacityModifyRGB(bool value) override;
    virtual bool isOpacityModifyRGB() override;

protected:
    GLubyte m_cDisplayedOpacity;
    GLubyte m_cRealOpacity;
    ccColor3B m_tDisplayedColor;
    ccColor3B m_tRealColor;
    bool m_bCascadeOpacityEnabled;
    bool m_bCascadeColorEnabled;
};

} // namespace tern2d
