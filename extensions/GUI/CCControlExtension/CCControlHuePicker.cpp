/*
 * Converts between a hue in degrees and a slider position on a ring. A touch on the band becomes
 * an angle, then a hue, and the hue setter places the slider before the event is sent. Setting the
 * hue from code uses the same placement but sends nothing. Both directions measure from the ring's
 * start position and bounding box, so initialisation must come first.
 */
#include "GUI/CCControlExtension/CCControlHuePicker.h"

#include <cmath>

#include "GUI/CCControlExtension/CCControlUtils.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

CCControlHuePicker::CCControlHuePicker()
    : m_hue(0)
    , m_huePercentage(0)
    , m_background(nullptr)
    , m_slider(nullptr)
{
}

// The ring and slider sprites belong to the target node, so just the references held here are
// dropped.
CCControlHuePicker::~CCControlHuePicker()
{
    removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE(m_background);
    CC_SAFE_RELEASE(m_slider);
}

bool CCControlHuePicker::initWithTargetAndPos(CCNode *target, CCPoint pos)
{
    if (!CCControl::init()) {
        return false;
    }
    setTouchEnabled(true);
    setBackground(CCControlUtils::addSpriteToTargetWithPosAndAnchor("huePickerBackground.png", target, pos,
                                                                    CCPoint(0, 0)));
    setSlider(CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos,
                                                                CCPoint(0.5f, 0.5f)));
    if (!m_background || !m_slider) {
        return false;
    }
    m_slider->setPosition(CCPoint(pos.x, pos.y + m_background->boundingBox().size.height * 0.5f));
    m_startPos = pos;
    m_hue = 0;
    m_huePercentage = 0;
    return true;
}

void CCControlHuePicker::setBackground(CCSprite *background)
{
    // Retaining first keeps the sprite alive when the same one is set again.
    CC_SAFE_RETAIN(background);
    CC_SAFE_RELEASE(m_background);
    m_background = background;
}

void CCControlHuePicker::setSlider(CCSprite *slider)
{
    CC_SAFE_RETAIN(slider);
    CC_SAFE_RELEASE(m_slider);
    m_slider = slider;
}

// The percentage setter does the work and derives the hue again: 90 becomes 0.25, then 90.
void CCControlHuePicker::setHue(float hueValue)
{
    m_hue = hueValue;
    setHuePercentage(m_hue / 360.0f);
}

void CCControlHuePicker::setHuePercentage(float hueValueInPercent)
{
    m_huePercentage = hueValueInPercent;
    m_hue = m_huePercentage * 360.0f;
    if (!m_background || !m_slider) {
        return;
    }
    // A grey has no hue (not a number): its slider rests where hue 0 is.
    const float percent = std::isfinite(m_huePercentage) ? m_huePercentage : 0.0f;
    const CCRect ring = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + ring.size.width * 0.5f, m_startPos.y + ring.size.height * 0.5f);
    const float radius = ring.size.width * 0.5f - 15;
    // Hue 0 lies at the left of the ring, 90 at the bottom, 180 at the right and 270 at the top.
    // The slider runs 15 inside the outer edge, so a ring 160 wide gives a radius of 65.
    const float angle = (percent * 360.0f - 180.0f) * 0.017453292f;
    m_slider->setPosition(CCPoint(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
}

void CCControlHuePicker::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_slider) {
        m_slider->setOpacity(enabled ? 255 : 128);
    }
}

// Inverse of the placement in setHuePercentage: atan2 gives -180 to 180 degrees, and adding 180
// gives a hue from 0 to 360. A touch straight above the centre is 90, so hue 270. The background
// must not be null; both touch handlers check it.
void CCControlHuePicker::updateSliderPosition(CCPoint location)
{
    const CCRect ring = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + ring.size.width * 0.5f, m_startPos.y + ring.size.height * 0.5f);
    const float angle = std::atan2(location.y - centre.y, location.x - centre.x);
    setHue(angle * 57.29578f + 180.0f);
    sendActionsForControlEvents(CCControlEventValueChanged);
}

bool CCControlHuePicker::checkSliderPosition(CCPoint location)
{
    const double dx = location.x + 10.0;
    const double dy = location.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Both limits are exclusive: (55, 0) is 65 away and is taken, (40, 0) is 50 away and is
    // refused.
    if (distance > 59 && distance < 80) {
        updateSliderPosition(location);
        return true;
    }
    return false;
}

bool CCControlHuePicker::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!isEnabled() || !isVisible() || !m_background) {
        return false;
    }
    return checkSliderPosition(getTouchLocation(touch));
}

void CCControlHuePicker::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    if (m_background) {
        // The result is ignored: a drag that leaves the band stops moving the slider, and picks it
        // up again on returning.
        checkSliderPosition(getTouchLocation(touch));
    }
}

} // namespace extension
} // namespace tern2d
