// A horizontal slider: a background track, a progress sprite cut to the covered part of the track, and a
// thumb that follows the finger. Its value is a float in [minimum, maximum].
#pragma once

#include "GUI/CCControlExtension/CCControl.h"

namespace tern2d {

class CCSprite;

namespace extension {

// Sends CCControlEventValueChanged every time its value is set, changed or not. Main thread only.
class CCControlSlider : public CCControl
{
public:
    CCControlSlider();
    // Releases the three sprites.
    virtual ~CCControlSlider();

    // Sprites from three image files; null when an image cannot be loaded.
    static CCControlSlider *create(const char *backgroundFile, const char *progressFile, const char *thumbFile);
    // Null when a sprite is missing or the initialiser fails.
    static CCControlSlider *create(CCSprite *background, CCSprite *progress, CCSprite *thumb);

    // Sized to the union of the background and the thumb; range and allowed range [0, 1], value 0 (one
    // event sent). False when a sprite is null.
    virtual bool initWithSprites(CCSprite *background, CCSprite *progress, CCSprite *thumb);

    virtual float getValue() { return m_value; }
    // Clamped into [minimum, maximum] (not a number gives the minimum); lays out and sends the event.
    virtual void setValue(float value);
    virtual float getMinimumValue() { return m_minimumValue; }
    // Also the minimum allowed value; the maximum moves above it when needed. Non-finite values are
    // refused (logged).
    virtual void setMinimumValue(float minimumValue);
    virtual float getMaximumValue() { return m_maximumValue; }
    // Also the maximum allowed value; the minimum moves below it when needed. Non-finite values are
    // refused (logged).
    virtual void setMaximumValue(float maximumValue);
    // The range that values taken from touches are clamped into.
    virtual float getMinimumAllowedValue() { return m_minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float value) { m_minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() { return m_maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { m_maximumAllowedValue = value; }

    virtual CCSprite *getThumbSprite() { return m_thumbSprite; }
    virtual void setThumbSprite(CCSprite *sprite);
    virtual CCSprite *getProgressSprite() { return m_progressSprite; }
    virtual void setProgressSprite(CCSprite *sprite);
    virtual CCSprite *getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(CCSprite *sprite);

    // The thumb is dimmed to half opacity while disabled.
    virtual void setEnabled(bool enabled) override;
    // Thumb at the value's place on the track, progress cut at the thumb; nothing until all three sprites
    // are there.
    virtual void needsLayout() override;
    // The bounding box widened by half a thumb on each side.
    virtual bool isTouchInside(CCTouch *touch) override;

    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    // Ends the drag where it stands: the value is left as the last move set it.
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;

    // The touch in the slider's space, x clamped to the track.
    CCPoint locationFromTouch(CCTouch *touch);
    void sliderBegan(CCPoint location);
    void sliderMoved(CCPoint location);
    // Takes the final value from the thumb's position; the location is not used.
    void sliderEnded(CCPoint location);

protected:
    // The value for a point on the track, clamped into the allowed range.
    float valueForLocation(CCPoint location);

    float m_value;
    float m_minimumValue;
    float m_maximumValue;
    float m_minimumAllowedValue;
    float m_maximumAllowedValue;
    CCSprite *m_thumbSprite;      // retained
    CCSprite *m_progressSprite;   // retained
    CCSprite *m_backgroundSprite; // retained
};

} // namespace extension
} // namespace tern2d
