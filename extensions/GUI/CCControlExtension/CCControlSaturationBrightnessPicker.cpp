/*
 * Places four sprites in a target node and turns touches on them into a saturation and a
 * brightness. A touch passes through checkSliderPosition, which accepts only points in the circle,
 * to updateSliderPosition, which moves the slider and stores both values; then the event is sent.
 * updateDraggerWithHSV joins that path at updateSliderPosition, so it stores values too but sends
 * nothing. The box geometry these steps need is set at the end of a successful
 * initWithTargetAndPos.
 */
#include "GUI/CCControlExtension/CCControlSaturationBrightnessPicker.h"

#include <cmath>

#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

CCControlSaturationBrightnessPicker::CCControlSaturationBrightnessPicker()
    : m_saturation(0)
    , m_brightness(0)
    , m_background(nullptr)
    , m_overlay(nullptr)
    , m_shadow(nullptr)
    , m_slider(nullptr)
    , boxPos(0)
    , boxSize(0)
{
}

CCControlSaturationBrightnessPicker::~CCControlSaturationBrightnessPicker()
{
    removeAllChildrenWithCleanup(true);
    m_background = m_overlay = m_shadow = m_slider = nullptr;
}

bool CCControlSaturationBrightnessPicker::initWithTargetAndPos(CCNode *target, CCPoint pos)
{
    if (!CCControl::init()) {
        return false;
    }
    setTouchEnabled(true);
    const CCPoint corner(0, 0), middle(0.5f, 0.5f);
    m_background = CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerBackground.png", target, pos, corner);
    m_overlay = CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerOverlay.png", target, pos, corner);
    m_shadow = CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerShadow.png", target, pos, corner);
    m_slider = CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos, middle);
    if (!m_background || !m_overlay || !m_shadow || !m_slider) {
        return false;
    }
    m_startPos = pos;
    // The box starts 35 units in from the corner and is half as wide as the background: for a
    // width of 200 it covers 35 to 135 on both axes.
    boxPos = 35;
    boxSize = static_cast<int>(m_background->getContentSize().width * 0.5f);
    return true;
}

void CCControlSaturationBrightnessPicker::updateWithHSV(HSV hsv)
{
    if (!m_background) {
        return;
    }
    HSV pure;
    pure.h = hsv.h;
    pure.s = 1;
    pure.v = 1;
    const RGBA rgb = CCControlUtils::RGBfromHSV(pure);
    m_background->setColor(ccc3(colourByte(rgb.r), colourByte(rgb.g), colourByte(rgb.b)));
}

void CCControlSaturationBrightnessPicker::updateDraggerWithHSV(HSV hsv)
{
    // Inverse of the reading in updateSliderPosition. With the start at (0, 0) and boxSize 100,
    // saturation 0.25 and value 0.5 give x = 35 + 75 = 110 and y = 35 + 50 = 85, which read back
    // as the same pair.
    const double x = m_startPos.x + boxPos + boxSize * (1.0 - hsv.s);
    const double y = m_startPos.y + boxPos + boxSize * hsv.v;
    updateSliderPosition(CCPoint(static_cast<float>(x), static_cast<float>(y)));
}

void CCControlSaturationBrightnessPicker::updateSliderPosition(CCPoint location)
{
    if (!m_background || !m_slider) {
        return;
    }
    const CCRect square = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + square.size.width * 0.5f, m_startPos.y + square.size.height * 0.5f);
    const float limit = square.size.width * 0.5f;
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    const float angle = std::atan2(dy, dx);
    // A point too far out keeps its direction from the centre; only its distance is cut to the
    // radius.
    if (std::sqrt(dx * dx + dy * dy) > limit) {
        location = CCPoint(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle));
    }
    m_slider->setPosition(location);

    if (boxSize <= 0) {
        return; // a square without a box has no values to read
    }
    // This clamp changes the local copy after the slider was placed, so the slider can stand
    // outside the box while its values stop at the edge. With left 35 and boxSize 100, a slider at
    // x = 20 reads as x = 35, saturation 1.
    const float left = m_startPos.x + boxPos;
    const float bottom = m_startPos.y + boxPos;
    if (location.x < left) {
        location.x = left;
    } else if (location.x > left + boxSize - 1) {
        location.x = left + boxSize - 1;
    }
    if (location.y < bottom) {
        location.y = bottom;
    } else if (location.y > bottom + boxSize) {
        location.y = bottom + boxSize;
    }
    m_saturation = 1.0f - std::fabs((left - location.x) / static_cast<float>(boxSize));
    m_brightness = std::fabs((bottom - location.y) / static_cast<float>(boxSize));
}

bool CCControlSaturationBrightnessPicker::checkSliderPosition(CCPoint location)
{
    if (!m_background) {
        return false;
    }
    const CCRect square = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + square.size.width * 0.5f, m_startPos.y + square.size.height * 0.5f);
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    if (std::sqrt(dx * dx + dy * dy) <= square.size.width * 0.5f) {
        // The values are stored before the event, so a listener reads the new ones. Outside the
        // circle nothing changes: a drag that leaves it holds the last accepted point.
        updateSliderPosition(location);
        sendActionsForControlEvents(CCControlEventValueChanged);
        return true;
    }
    return false;
}

void CCControlSaturationBrightnessPicker::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_slider) {
        m_slider->setOpacity(enabled ? 255 : 128);
    }
}

bool CCControlSaturationBrightnessPicker::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!isEnabled() || !isVisible()) {
        return false;
    }
    return checkSliderPosition(getTouchLocation(touch));
}

void CCControlSaturationBrightnessPicker::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace extension
} // namespace tern2d
