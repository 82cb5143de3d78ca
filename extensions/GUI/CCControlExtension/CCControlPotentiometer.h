// A rotary knob: a track sprite, a progress timer that fills with the value, and a thumb that turns with
// it. Dragging around the timer's position turns the value by the swept angle.
#pragma once

#include "GUI/CCControlExtension/CCControl.h"

namespace tern2d {

class CCProgressTimer;
class CCSprite;

namespace extension {

// Sends CCControlEventValueChanged every time its value is set. Main thread only.
class CCControlPotentiometer : public CCControl
{
public:
    CCControlPotentiometer();
    // Releases the thumb and the timer.
    virtual ~CCControlPotentiometer();

    // A radial timer over the progress image; null when an image cannot be loaded.
    static CCControlPotentiometer *create(const char *trackFile, const char *progressFile, const char *thumbFile);

    // Thumb at the timer's position; sized to the track; range [0, 1], value 0 (one event sent). False when
    // the track, the timer or the thumb is null.
    bool initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite *trackSprite, CCProgressTimer *progressTimer,
                                                       CCSprite *thumbSprite);

    // Clamped into [minimum, maximum] (not a number gives the minimum); fills the timer and turns the
    // thumb in proportion, then sends the event.
    void setValue(float value);
    float getValue() { return m_value; }
    // The maximum moves above a minimum that reaches it; the value then becomes the maximum. Non-finite
    // values are refused (logged).
    void setMinimumValue(float minimumValue);
    float getMinimumValue() { return m_minimumValue; }
    // The minimum moves below a maximum that reaches it; the value then becomes the minimum. Non-finite
    // values are refused (logged).
    void setMaximumValue(float maximumValue);
    float getMaximumValue() { return m_maximumValue; }

    virtual CCSprite *getThumbSprite() { return m_thumbSprite; }
    virtual void setThumbSprite(CCSprite *sprite);
    virtual CCProgressTimer *getProgressTimer() { return m_progressTimer; }
    virtual void setProgressTimer(CCProgressTimer *timer);
    // Where the last handled touch step was, in the knob's space.
    virtual CCPoint getPreviousLocation() { return m_previousLocation; }
    virtual void setPreviousLocation(CCPoint location) { m_previousLocation = location; }

    // The thumb is dimmed to half opacity while disabled.
    virtual void setEnabled(bool enabled) override;
    // Within the circle of radius min(width, height) / 2 about the timer's position.
    virtual bool isTouchInside(CCTouch *touch) override;

    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    // Ends the drag like a release; the value stays where the last move put it.
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;

    float distanceBetweenPointAndPoint(CCPoint point1, CCPoint point2);
    // The angle in degrees from the line b1-b2 to the line a1-a2, clockwise positive.
    float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(CCPoint beginLineA, CCPoint endLineA,
                                                                             CCPoint beginLineB, CCPoint endLineB);

    void potentiometerBegan(CCPoint location);
    // One full turn about the timer sweeps the whole range; clockwise increases the value.
    void potentiometerMoved(CCPoint location);
    void potentiometerEnded(CCPoint location);

protected:
    CCSprite *m_thumbSprite;          // retained
    CCProgressTimer *m_progressTimer; // retained
    CCPoint m_previousLocation;
    float m_value;
    float m_minimumValue;
    float m_maximumValue;
};

} // namespace extension
} // namespace tern2d
