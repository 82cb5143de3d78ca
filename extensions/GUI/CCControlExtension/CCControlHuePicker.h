// The hue ring of the colour picker: the angle of the touch around the ring gives the hue.
#pragma once

#include "GUI/CCControlExtension/CCControl.h"

namespace tern2d {

class CCSprite;

namespace extension {

// Its sprites live in the target given at initialisation (the colour picker's sprite sheet), not in the
// picker. Sends CCControlEventValueChanged when the user moves the slider. Main thread only.
class CCControlHuePicker : public CCControl
{
public:
    CCControlHuePicker();
    virtual ~CCControlHuePicker();

    // The ring (bottom-left at `pos`) and the slider from the cached sprite-sheet frames, added to
    // `target`; false when a frame is missing.
    virtual bool initWithTargetAndPos(CCNode *target, CCPoint pos);

    virtual float getHue() { return m_hue; }
    // Degrees; moves the slider.
    virtual void setHue(float hueValue);
    virtual float getHuePercentage() { return m_huePercentage; }
    // Hue / 360; moves the slider.
    virtual void setHuePercentage(float hueValueInPercent);
    virtual CCSprite *getBackground() { return m_background; }
    virtual void setBackground(CCSprite *background);
    virtual CCSprite *getSlider() { return m_slider; }
    virtual void setSlider(CCSprite *slider);
    virtual CCPoint getStartPos() { return m_startPos; }

    // The slider is dimmed while disabled.
    virtual void setEnabled(bool enabled) override;
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;

    // The hue from the location's angle about the ring's centre; sends the event.
    void updateSliderPosition(CCPoint location);
    // Takes the location (picker space) when it lies on the ring, 59 < distance from (-10, 0) < 80.
    bool checkSliderPosition(CCPoint location);

protected:
    float m_hue;
    float m_huePercentage;
    CCSprite *m_background; // retained
    CCSprite *m_slider;     // retained
    CCPoint m_startPos;
};

} // namespace extension
} // namespace tern2d
