/*
 * Turns a horizontal touch position into a float value and shows that value with a thumb and a cut
 * progress sprite. Touch handlers pass a clamped location to sliderBegan, sliderMoved or
 * sliderEnded; valueForLocation converts it and setValue stores it, lays out the sprites and sends
 * the event. Range changes end in setValue as well, so the thumb and the listeners follow them.
 * The sprites must be set before the first setValue, since the layout does nothing while one is
 * missing.
 */
#include "GUI/CCControlExtension/CCControlSlider.h"

#include <cmath>

#include "GUI/CCControlExtension/CCControlUtils.h"
#include "GUI/CCControlExtension/CCControlValueRange.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace extension {

CCControlSlider::CCControlSlider()
    : m_value(0)
    , m_minimumValue(0)
    , m_maximumValue(0)
    , m_minimumAllowedValue(0)
    , m_maximumAllowedValue(0)
    , m_thumbSprite(nullptr)
    , m_progressSprite(nullptr)
    , m_backgroundSprite(nullptr)
{
}

CCControlSlider::~CCControlSlider()
{
    CC_SAFE_RELEASE(m_thumbSprite);
    CC_SAFE_RELEASE(m_progressSprite);
    CC_SAFE_RELEASE(m_backgroundSprite);
}

CCControlSlider *CCControlSlider::create(const char *backgroundFile, const char *progressFile,
                                         const char *thumbFile)
{
    return create(CCSprite::create(backgroundFile), CCSprite::create(progressFile), CCSprite::create(thumbFile));
}

CCControlSlider *CCControlSlider::create(CCSprite *background, CCSprite *progress, CCSprite *thumb)
{
    CCControlSlider *slider = new CCControlSlider();
    if (!slider->initWithSprites(background, progress, thumb)) {
        // The new object holds one reference, so this release destroys it together with the sprite
        // references it took. On success autorelease hands that reference to the pool, and a
        // caller that keeps the slider must retain it or add it to a parent.
        slider->release();
        return nullptr;
    }
    slider->autorelease();
    return slider;
}

bool CCControlSlider::initWithSprites(CCSprite *background, CCSprite *progress, CCSprite *thumb)
{
    // Layout and touches read all three: a slider without one of them would be a dead control.
    if (!background || !progress || !thumb) {
        CCLog("CCControlSlider::initWithSprites: a background, progress and thumb sprite are required");
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);

    setBackgroundSprite(background);
    setProgressSprite(progress);
    setThumbSprite(thumb);

    // The boxes are read before the sprites are moved. Two sprites centred on the same point, a
    // 200 x 20 background and a 30 x 30 thumb, give a size of 200 x 30.
    const CCRect bounds = CCControlUtils::CCRectUnion(background->boundingBox(), thumb->boundingBox());
    setContentSize(bounds.size);
    const CCSize size = getContentSize();

    background->setAnchorPoint(CCPoint(0.5f, 0.5f));
    background->setPosition(CCPoint(size.width / 2, size.height / 2));
    addChild(background);

    // Anchored at its left edge, so cutting the width in needsLayout shortens the right end and
    // leaves the start of the bar in place.
    progress->setAnchorPoint(CCPoint(0.0f, 0.5f));
    progress->setPosition(CCPoint(0.0f, size.height / 2));
    addChild(progress);

    // The height set here lasts: needsLayout changes only the thumb's x.
    thumb->setPosition(CCPoint(0.0f, size.height / 2));
    addChild(thumb);

    // The range must be in place before setValue, which clamps into it; the constructor left it at
    // [0, 0].
    m_minimumValue = 0.0f;
    m_maximumValue = 1.0f;
    m_minimumAllowedValue = 0.0f;
    m_maximumAllowedValue = 1.0f;
    setValue(0.0f);
    return true;
}

void CCControlSlider::setThumbSprite(CCSprite *sprite)
{
    // Retaining first keeps the sprite alive when the one already held is passed again. The setter
    // changes only the reference: adding the sprite as a child and laying it out are separate
    // steps.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_thumbSprite);
    m_thumbSprite = sprite;
}

void CCControlSlider::setProgressSprite(CCSprite *sprite)
{
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_progressSprite);
    m_progressSprite = sprite;
}

void CCControlSlider::setBackgroundSprite(CCSprite *sprite)
{
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_backgroundSprite);
    m_backgroundSprite = sprite;
}

// --- Value and range ----------------------------------------------------------------------------------

void CCControlSlider::setValue(float value)
{
    // Stored before the layout, which reads m_value, and before the event, whose listeners may
    // read it.
    m_value = clampToRange(value, m_minimumValue, m_maximumValue);
    needsLayout();
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlSlider::setMinimumValue(float minimumValue)
{
    if (!setRangeMinimum(m_minimumValue, m_maximumValue, minimumValue, "CCControlSlider::setMinimumValue")) {
        return;
    }
    // Replaces a limit given earlier through setMinimumAllowedValue, so a narrower allowed range
    // has to be set after the range itself.
    m_minimumAllowedValue = minimumValue;
    // Needed even when the value still fits, because the thumb's place depends on the range as
    // well as on the value.
    setValue(m_value);
}

void CCControlSlider::setMaximumValue(float maximumValue)
{
    if (!setRangeMaximum(m_minimumValue, m_maximumValue, maximumValue, "CCControlSlider::setMaximumValue")) {
        return;
    }
    m_maximumAllowedValue = maximumValue;
    setValue(m_value);
}

float CCControlSlider::valueForLocation(CCPoint location)
{
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0.0f;
    // A track without width has no places along it: every touch means the minimum.
    const float fraction = width > 0 ? location.x / width : 0.0f;
    // On a track 200 wide with range [0, 10], x = 50 gives the fraction 0.25 and the value 2.5; an
    // allowed minimum of 4 then raises it to 4. Only touches meet the allowed limits, as setValue
    // clamps into the full range.
    float value = m_minimumValue + fraction * (m_maximumValue - m_minimumValue);
    if (value > m_maximumAllowedValue) {
        value = m_maximumAllowedValue;
    }
    if (value < m_minimumAllowedValue) {
        value = m_minimumAllowedValue;
    }
    return value;
}

// --- Appearance ---------------------------------------------------------------------------------------

void CCControlSlider::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_thumbSprite) {
        m_thumbSprite->setOpacity(enabled ? 255 : 128);
    }
}

void CCControlSlider::needsLayout()
{
    if (!m_thumbSprite || !m_progressSprite || !m_backgroundSprite) {
        return;
    }
    const float percent = fractionOfRange(m_value, m_minimumValue, m_maximumValue);

    CCPoint position = m_thumbSprite->getPosition();
    // Value 2.5 in [0, 10] on a track 200 wide puts the thumb at x = 50 and cuts the progress
    // sprite to a width of 50.
    position.x = percent * m_backgroundSprite->getContentSize().width;
    m_thumbSprite->setPosition(position);

    CCRect rect = m_progressSprite->getTextureRect();
    rect.size.width = position.x;
    m_progressSprite->setTextureRect(rect, m_progressSprite->isTextureRectRotated(), rect.size);
}

// --- Touches ------------------------------------------------------------------------------------------

bool CCControlSlider::isTouchInside(CCTouch *touch)
{
    CCPoint location = touch->getLocation();
    // boundingBox is in the parent's space, so the touch is converted to that space and not to the
    // slider's own.
    if (CCNode *parent = getParent()) {
        location = parent->convertToNodeSpace(location);
    }
    CCRect rect = boundingBox();
    const float thumbWidth = m_thumbSprite ? m_thumbSprite->getContentSize().width : 0.0f;
    // At either end of the track the thumb's centre is on the edge and half of it hangs over; the
    // wider box lets that half be grabbed.
    rect.origin.x -= thumbWidth / 2;
    rect.size.width += thumbWidth;
    return rect.containsPoint(location);
}

CCPoint CCControlSlider::locationFromTouch(CCTouch *touch)
{
    CCPoint location = convertToNodeSpace(touch->getLocation());
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0.0f;
    if (location.x < 0) {
        location.x = 0;
    } else if (location.x > width) {
        location.x = width;
    }
    return location;
}

bool CCControlSlider::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    sliderBegan(locationFromTouch(touch));
    return true;
}

void CCControlSlider::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    sliderMoved(locationFromTouch(touch));
}

void CCControlSlider::ccTouchEnded(CCTouch *, CCEvent *)
{
    sliderEnded(CCPointZero);
}

void CCControlSlider::ccTouchCancelled(CCTouch *, CCEvent *)
{
    // An interrupted drag keeps the value it had reached; only the pressed look goes.
    if (m_thumbSprite) {
        m_thumbSprite->setColor(ccWHITE);
    }
    setSelected(false);
}

void CCControlSlider::sliderBegan(CCPoint location)
{
    setSelected(true);
    if (m_thumbSprite) {
        m_thumbSprite->setColor(ccGRAY);
    }
    setValue(valueForLocation(location));
}

void CCControlSlider::sliderMoved(CCPoint location)
{
    setValue(valueForLocation(location));
}

void CCControlSlider::sliderEnded(CCPoint)
{
    if (!m_thumbSprite) {
        setSelected(false);
        return;
    }
    if (isSelected()) {
        // The layout put the thumb at the value's place, so this reads the value back from there
        // and sends one more event on release, while the slider is still selected.
        setValue(valueForLocation(m_thumbSprite->getPosition()));
    }
    m_thumbSprite->setColor(ccWHITE);
    setSelected(false);
}

} // namespace extension
} // namespace tern2d
