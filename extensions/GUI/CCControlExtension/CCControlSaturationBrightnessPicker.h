// The saturation / brightness square of the colour picker: the horizontal position gives the saturation,
// the vertical one the brightness.
#pragma once

#include "GUI/CCControlExtension/CCControl.h"
#include "GUI/CCControlExtension/CCControlUtils.h"

namespace tern2d {

class CCSprite;

namespace extension {

// Its sprites live in the target given at initialisation (the sprite sheet owns them). Sends
// CCControlEventValueChanged when the user moves the slider. Main thread only.
class CCControlSaturationBrightnessPicker : public CCControl
{
public:
    CCControlSaturationBrightnessPicker();
    virtual ~CCControlSaturationBrightnessPicker();

    // Background, overlay, shadow (bottom-left at `pos`) and slider from the cached sprite-sheet frames,
    // added to `target`; false when a frame is missing.
    virtual bool initWithTargetAndPos(CCNode *target, CCPoint pos);

    virtual float getSaturation() { return m_saturation; }
    virtual float getBrightness() { return m_brightness; }
    virtual CCSprite *getBackground() { return m_background; }
    virtual CCSprite *getOverlay() { return m_overlay; }
    virtual CCSprite *getShadow() { return m_shadow; }
    virtual CCSprite *getSlider() { return m_slider; }
    virtual CCPoint getStartPos() { return m_startPos; }

    // The square shows the pure hue of `hsv`.
    virtual void updateWithHSV(HSV hsv);
    // Puts the slider where the saturation and value of `hsv` lie in the box (no event).
    virtual void updateDraggerWithHSV(HSV hsv);

    // The slider is dimmed while disabled.
    virtual void setEnabled(bool enabled) override;
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;

    // Moves the slider to the location, pulled back onto the square's inscribed circle, and reads the
    // values from the location clamped to the box.
    void updateSliderPosition(CCPoint location);
    // Takes a location (picker space) inside the circle and sends the event.
    bool checkSliderPosition(CCPoint location);

protected:
    float m_saturation;
    float m_brightness;
    CCSprite *m_background; // not retained: the sprite sheet holds them
    CCSprite *m_overlay;
    CCSprite *m_shadow;
    CCSprite *m_slider;
    CCPoint m_startPos;
    int boxPos;
    int boxSize;
};

} // namespace extension
} // namespace tern2d
