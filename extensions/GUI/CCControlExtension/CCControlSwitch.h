// An on/off switch whose face (an "on" strip, the thumb and an "off" strip, with optional labels) slides
// behind a mask: the face is drawn into a texture and the mask's alpha cuts it to shape.
#pragma once

#include "GUI/CCControlExtension/CCControl.h"
#include "actions/CCActionTween.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {

class CCLabelTTF;
class CCTexture2D;

namespace extension {

// The switch's face. The slider x position runs from the off position (thumb width / 2 - on width) up to
// the on position (0); each layout redraws the strips and labels into a new texture, which the sprite
// draws through the mask with the two-texture switch shader. The thumb is a child drawn over the face.
// Needs a current GL context. Main thread only.
class CCControlSwitchSprite : public CCSprite, public CCActionTweenDelegate
{
public:
    CCControlSwitchSprite();
    // Releases the mask texture, the strips, the thumb and the labels.
    virtual ~CCControlSwitchSprite();

    // The labels may be null; the sprites are required. False when one is missing, the mask has no
    // texture, or the shader cannot be built.
    bool initWithMaskSprite(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite, CCSprite *thumbSprite,
                            CCLabelTTF *onLabel, CCLabelTTF *offLabel);

    // Places the strips, labels and thumb for the slider x position and redraws the face.
    void needsLayout();
    virtual void draw() override;

    // Driven by the slide tween (key "sliderXPosition"): moves the face, clamped to the two positions.
    virtual void updateTweenAction(float value, const char *key) override;

    float getSliderXPosition() { return m_sliderXPosition; }
    // Clamped to [off position, on position]; lays out.
    void setSliderXPosition(float sliderXPosition);

    virtual float getOnPosition() { return m_onPosition; }
    virtual void setOnPosition(float onPosition) { m_onPosition = onPosition; }
    virtual float getOffPosition() { return m_offPosition; }
    virtual void setOffPosition(float offPosition) { m_offPosition = offPosition; }
    virtual CCTexture2D *getMaskTexture() { return m_maskTexture; }
    virtual void setMaskTexture(CCTexture2D *texture);
    virtual unsigned int getTextureLocation() { return m_textureLocation; }
    virtual void setTextureLocation(unsigned int location) { m_textureLocation = location; }
    virtual unsigned int getMaskLocation() { return m_maskLocation; }
    virtual void setMaskLocation(unsigned int location) { m_maskLocation = location; }
    virtual CCSprite *getOnSprite() { return m_onSprite; }
    virtual void setOnSprite(CCSprite *sprite);
    virtual CCSprite *getOffSprite() { return m_offSprite; }
    virtual void setOffSprite(CCSprite *sprite);
    virtual CCSprite *getThumbSprite() { return m_thumbSprite; }
    virtual void setThumbSprite(CCSprite *sprite);
    virtual CCLabelTTF *getOnLabel() { return m_onLabel; }
    virtual void setOnLabel(CCLabelTTF *label);
    virtual CCLabelTTF *getOffLabel() { return m_offLabel; }
    virtual void setOffLabel(CCLabelTTF *label);

protected:
    float clampedSliderX(float value);

    float m_sliderXPosition;
    float m_onPosition;
    float m_offPosition;
    CCTexture2D *m_maskTexture; // retained
    unsigned int m_textureLocation;
    unsigned int m_maskLocation;
    CCSprite *m_onSprite;    // retained
    CCSprite *m_offSprite;   // retained
    CCSprite *m_thumbSprite; // retained; also a child
    CCLabelTTF *m_onLabel;   // retained, may be null
    CCLabelTTF *m_offLabel;  // retained, may be null
};

// Sends CCControlEventValueChanged as soon as it is switched, before any slide ends. A tap toggles it, a
// drag moves the face with the finger and the release decides by which half it ends on. Main thread only.
class CCControlSwitch : public CCControl
{
public:
    CCControlSwitch();
    virtual ~CCControlSwitch();

    // Null when a sprite is missing or the face cannot be built.
    static CCControlSwitch *create(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite,
                                   CCSprite *thumbSprite);
    static CCControlSwitch *create(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite,
                                   CCSprite *thumbSprite, CCLabelTTF *onLabel, CCLabelTTF *offLabel);

    bool initWithMaskSprite(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite, CCSprite *thumbSprite);
    // On, sized to the mask, anchored at its centre.
    bool initWithMaskSprite(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite, CCSprite *thumbSprite,
                            CCLabelTTF *onLabel, CCLabelTTF *offLabel);

    // setOn(on, false).
    void setOn(bool isOn);
    // Animated: a 0.2 s slide. Either way the event is sent at once.
    void setOn(bool isOn, bool animated);
    bool isOn() { return m_bOn; }
    // Whether the current touch has moved.
    bool hasMoved() { return m_bMoved; }

    // Stores the flag only (the state stays); the face is dimmed to half opacity while disabled.
    virtual void setEnabled(bool enabled) override;

    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    // The switch keeps its value: the face slides back to where the value puts it, and nothing is sent.
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;

    // The touch in the switch's space.
    CCPoint locationFromTouch(CCTouch *touch);

    CCControlSwitchSprite *getSwitchSprite() { return m_pSwitchSprite; }

protected:
    // Starts a slide of the face to `target`, replacing one still running.
    void slideTo(float target);

    CCControlSwitchSprite *m_pSwitchSprite; // one reference, also a child
    float m_fInitialTouchXPosition;
    bool m_bMoved;
    bool m_bOn;
};

} // namespace extension
} // namespace tern2d
