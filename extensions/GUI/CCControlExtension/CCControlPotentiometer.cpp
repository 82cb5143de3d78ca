/*
 * Turns a circular drag into a value within a range, shown by a progress timer and a rotating
 * thumb. A touch that begins inside the knob records its location, and each move adds the angle
 * turned since the last recorded one, scaled to the range. All value changes go through setValue,
 * which clamps, redraws and sends the event. The range therefore has to be in place before a value
 * is set.
 */
#include "GUI/CCControlExtension/CCControlPotentiometer.h"

#include <algorithm>
#include <cmath>

#include "GUI/CCControlExtension/CCControlValueRange.h"
#include "misc_nodes/CCProgressTimer.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace extension {

CCControlPotentiometer::CCControlPotentiometer()
    : m_thumbSprite(nullptr)
    , m_progressTimer(nullptr)
    , m_value(0)
    , m_minimumValue(0)
    , m_maximumValue(0)
{
}

CCControlPotentiometer::~CCControlPotentiometer()
{
    CC_SAFE_RELEASE(m_thumbSprite);
    CC_SAFE_RELEASE(m_progressTimer);
}

// Missing track or thumb images are passed on as null and refused by the initialiser, so there is
// one place that reports the failure.
CCControlPotentiometer *CCControlPotentiometer::create(const char *trackFile, const char *progressFile,
                                                       const char *thumbFile)
{
    CCSprite *progress = CCSprite::create(progressFile);
    // A timer without its sprite would draw nothing: a missing progress image fails like the others.
    CCProgressTimer *timer = progress ? CCProgressTimer::create(progress) : nullptr;
    CCControlPotentiometer *knob = new CCControlPotentiometer();
    if (!knob->initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite::create(trackFile), timer,
                                                             CCSprite::create(thumbFile))) {
        knob->release();
        return nullptr;
    }
    knob->autorelease();
    return knob;
}

bool CCControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite *trackSprite,
                                                                        CCProgressTimer *progressTimer,
                                                                        CCSprite *thumbSprite)
{
    if (!trackSprite || !progressTimer || !thumbSprite) {
        CCLog("CCControlPotentiometer: a track sprite, a progress timer and a thumb sprite are required");
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    setTouchEnabled(true);
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    // The thumb sits on the timer's position, which is also the centre for hit testing and for
    // measuring angles.
    thumbSprite->setPosition(progressTimer->getPosition());

    // Draw order from back to front is track, timer, thumb.
    addChild(thumbSprite, 2);
    addChild(progressTimer, 1);
    addChild(trackSprite);

    // The track's size also decides how far from the centre a touch is accepted.
    setContentSize(trackSprite->getContentSize());

    m_minimumValue = 0.0f;
    m_maximumValue = 1.0f;
    // Set after the range, and through setValue, so that the timer and thumb start out matching
    // the value.
    setValue(0.0f);
    return true;
}

void CCControlPotentiometer::setThumbSprite(CCSprite *sprite)
{
    // Retain before release, so setting the sprite already held does not destroy it.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_thumbSprite);
    m_thumbSprite = sprite;
}

void CCControlPotentiometer::setProgressTimer(CCProgressTimer *timer)
{
    CC_SAFE_RETAIN(timer);
    CC_SAFE_RELEASE(m_progressTimer);
    m_progressTimer = timer;
}

// --- Value and range ----------------------------------------------------------------------------------

void CCControlPotentiometer::setValue(float value)
{
    m_value = clampToRange(value, m_minimumValue, m_maximumValue);
    // One fraction drives both parts: in a range of 0 to 1 the value 0.25 fills 25 percent of the
    // timer and turns the thumb by 90 degrees.
    const float percent = fractionOfRange(m_value, m_minimumValue, m_maximumValue);
    if (m_progressTimer) {
        m_progressTimer->setPercentage(percent * 100.0f);
    }
    if (m_thumbSprite) {
        m_thumbSprite->setRotation(percent * 360.0f);
    }
    // Sent on every call, even when the value has not changed or was set from code.
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlPotentiometer::setMinimumValue(float minimumValue)
{
    // The current value is not kept: when the helper returns true the knob goes to the maximum and
    // the event is sent. Set both ends of the range before the value.
    if (setRangeMinimum(m_minimumValue, m_maximumValue, minimumValue, "CCControlPotentiometer::setMinimumValue")) {
        setValue(m_maximumValue);
    }
}

void CCControlPotentiometer::setMaximumValue(float maximumValue)
{
    // The mirror case: here the knob goes to the minimum.
    if (setRangeMaximum(m_minimumValue, m_maximumValue, maximumValue, "CCControlPotentiometer::setMaximumValue")) {
        setValue(m_minimumValue);
    }
}

// --- Appearance ---------------------------------------------------------------------------------------

void CCControlPotentiometer::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_thumbSprite) {
        m_thumbSprite->setOpacity(enabled ? 255 : 128);
    }
}

// --- Geometry -----------------------------------------------------------------------------------------

float CCControlPotentiometer::distanceBetweenPointAndPoint(CCPoint point1, CCPoint point2)
{
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Signed angle from line B to line A, positive when A lies clockwise of B. With A pointing right
// (90 degrees) and B pointing up (0) the result is 90. Each angle lies between -180 and 180, so
// the difference can reach 360 either way and the caller has to wrap it.
float CCControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
    CCPoint beginLineA, CCPoint endLineA, CCPoint beginLineB, CCPoint endLineB)
{
    // x first, then y: each angle runs from +y towards +x, the way node rotation turns.
    const float a = static_cast<float>(std::atan2(static_cast<double>(endLineA.x - beginLineA.x),
                                                  static_cast<double>(endLineA.y - beginLineA.y)));
    const float b = static_cast<float>(std::atan2(static_cast<double>(endLineB.x - beginLineB.x),
                                                  static_cast<double>(endLineB.y - beginLineB.y)));
    const float scaled = (a - b) * 180.0f;
    return static_cast<float>(scaled / 3.141592653589793);
}

// --- Touches ------------------------------------------------------------------------------------------

bool CCControlPotentiometer::isTouchInside(CCTouch *touch)
{
    if (!m_progressTimer) {
        return false;
    }
    // The hit area is a circle, not the bounding box: a size of 200 by 100 accepts touches less
    // than 50 from the centre.
    const float distance = distanceBetweenPointAndPoint(m_progressTimer->getPosition(), getTouchLocation(touch));
    const CCSize size = getContentSize();
    return distance < std::min(size.width, size.height) / 2;
}

bool CCControlPotentiometer::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    // Moves are measured from here, so pressing the knob does not make the value jump to the
    // finger's angle.
    m_previousLocation = getTouchLocation(touch);
    potentiometerBegan(m_previousLocation);
    return true;
}

void CCControlPotentiometer::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    // There is no inside test here, so a drag goes on turning the knob after the finger has left
    // the circle.
    potentiometerMoved(getTouchLocation(touch));
}

void CCControlPotentiometer::ccTouchEnded(CCTouch *, CCEvent *)
{
    potentiometerEnded(CCPointZero);
}

void CCControlPotentiometer::ccTouchCancelled(CCTouch *, CCEvent *)
{
    // A cancelled touch ends like a lifted one: the value reached so far stays.
    potentiometerEnded(CCPointZero);
}

void CCControlPotentiometer::potentiometerBegan(CCPoint)
{
    setSelected(true);
    if (m_thumbSprite) {
        m_thumbSprite->setColor(ccGRAY);
    }
}

void CCControlPotentiometer::potentiometerMoved(CCPoint location)
{
    const CCPoint centre = m_progressTimer ? m_progressTimer->getPosition() : CCPointZero;
    float angle = angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre,
                                                                                     m_previousLocation);
    // The shorter way round: a step across the line below the centre is not a full turn.
    if (angle > 180) {
        // Going from -170 to 170 degrees gives 340, which becomes -20, the small step really made.
        angle -= 360;
    } else if (angle < -180) {
        angle += 360;
    }
    // A full turn spans the whole range: 90 degrees in a range of 0 to 1 adds 0.25.
    setValue(m_value + angle / 360.0f * (m_maximumValue - m_minimumValue));
    // Updated even when the value was clamped, so turning back from either end responds at once
    // instead of first undoing the extra turn.
    m_previousLocation = location;
}

void CCControlPotentiometer::potentiometerEnded(CCPoint)
{
    // Takes off the grey tint given in potentiometerBegan.
    if (m_thumbSprite) {
        m_thumbSprite->setColor(ccWHITE);
    }
    setSelected(false);
}

} // namespace extension
} // namespace tern2d
