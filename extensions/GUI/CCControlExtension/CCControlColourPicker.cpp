/*
 * Keeps one HSV value in step with a hue ring, a saturation and brightness square and the layer
 * colour. A change by the user arrives as a value event from one of the two pickers, updates the
 * HSV value, is turned into the layer colour and is then passed on to this control's own
 * listeners. A colour set from code runs the other way, from RGB to HSV and out to both pickers.
 * The sprites hang on a batch node made in init, while the pickers are children of this control.
 */
#include "GUI/CCControlExtension/CCControlColourPicker.h"

#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

namespace tern2d {
namespace extension {

namespace {

// The slot is cleared after the release, so a part that was never made, or is already detached, is
// skipped.
template <class T>
void detach(T *&slot)
{
    if (slot) {
        slot->removeFromParentAndCleanup(true);
        slot->release();
        slot = nullptr;
    }
}

} // namespace

CCControlColourPicker::CCControlColourPicker()
    : m_hsv{0, 0, 0}
    , m_colourPicker(nullptr)
    , m_huePicker(nullptr)
    , m_background(nullptr)
{
}

// Also runs after a failed init, when some parts may still be null.
CCControlColourPicker::~CCControlColourPicker()
{
    // A picker kept alive elsewhere must not call back into this dead one.
    if (m_huePicker) {
        m_huePicker->removeTargetWithActionForControlEvents(this, nullptr, CCControlEventValueChanged);
    }
    if (m_colourPicker) {
        m_colourPicker->removeTargetWithActionForControlEvents(this, nullptr, CCControlEventValueChanged);
    }
    detach(m_background);
    detach(m_huePicker);
    detach(m_colourPicker);
}

CCControlColourPicker *CCControlColourPicker::create()
{
    CCControlColourPicker *picker = new CCControlColourPicker();
    if (!picker->init()) {
        // Without its sheet a picker would have no parts to touch or draw.
        CCLog("CCControlColourPicker: the sprite sheet \"%s\" is missing or incomplete", kColourPickerSpriteSheetPlist);
        delete picker;
        return nullptr;
    }
    picker->autorelease();
    return picker;
}

bool CCControlColourPicker::init()
{
    if (!CCControl::init()) {
        return false;
    }
    setTouchEnabled(true);

    // The frames have to be cached before the sprites below are looked up by frame name.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kColourPickerSpriteSheetPlist);
    CCSpriteBatchNode *spriteSheet = CCSpriteBatchNode::create(kColourPickerSpriteSheetImage, 29);
    if (!spriteSheet) {
        return false;
    }
    addChild(spriteSheet);

    m_hsv.h = 0;
    m_hsv.s = 0;
    m_hsv.v = 0;

    setBackground(CCControlUtils::addSpriteToTargetWithPosAndAnchor("menuColourPanelBackground.png", spriteSheet,
                                                                    CCPointZero, CCPoint(0.5f, 0.5f)));
    if (!m_background) {
        return false;
    }
    const CCSize panel = m_background->getContentSize();
    // Bottom-left corner of the centred panel: a 200 by 200 panel at (0, 0) gives (-100, -100),
    // which puts the ring at (-92, -92) and the square at (-72, -72).
    const CCPoint corner = m_background->getPosition() - CCPoint(panel.width * 0.5f, panel.height * 0.5f);

    // Each picker holds the reference made here; it becomes a child below.
    m_huePicker = new CCControlHuePicker();
    m_colourPicker = new CCControlSaturationBrightnessPicker();
    // If the ring fails, the square is not initialised at all; the destructor releases both.
    if (!m_huePicker->initWithTargetAndPos(spriteSheet, corner + CCPoint(8, 8)) ||
        !m_colourPicker->initWithTargetAndPos(spriteSheet, corner + CCPoint(28, 28))) {
        return false;
    }

    m_huePicker->addTargetWithActionForControlEvents(
        this, cccontrol_selector(CCControlColourPicker::hueSliderValueChanged), CCControlEventValueChanged);
    m_colourPicker->addTargetWithActionForControlEvents(
        this, cccontrol_selector(CCControlColourPicker::colourSliderValueChanged), CCControlEventValueChanged);

    updateHueAndControlPicker();
    addChild(m_huePicker);
    addChild(m_colourPicker);

    setContentSize(m_background->getContentSize());
    return true;
}

// Changes the held reference; the new picker is not made a child or connected to the value
// handlers here.
void CCControlColourPicker::setcolourPicker(CCControlSaturationBrightnessPicker *picker)
{
    replaceRetained(m_colourPicker, picker);
}

void CCControlColourPicker::setHuePicker(CCControlHuePicker *picker)
{
    replaceRetained(m_huePicker, picker);
}

void CCControlColourPicker::setBackground(CCSprite *background)
{
    replaceRetained(m_background, background);
}

void CCControlColourPicker::setColor(const ccColor3B &color)
{
    // The layer keeps the exact bytes given, with no round trip through HSV.
    CCLayerRGBA::setColor(color);
    RGBA rgba;
    rgba.r = color.r / 255.0f;
    rgba.g = color.g / 255.0f;
    rgba.b = color.b / 255.0f;
    rgba.a = 1.0f;
    m_hsv = CCControlUtils::HSVfromRGB(rgba);
    updateHueAndControlPicker();
}

void CCControlColourPicker::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    // Both pickers are null until init has made them.
    if (m_huePicker) {
        m_huePicker->setEnabled(enabled);
    }
    if (m_colourPicker) {
        m_colourPicker->setEnabled(enabled);
    }
}

bool CCControlColourPicker::ccTouchBegan(CCTouch *, CCEvent *)
{
    return false;
}

// Calls the base setter on purpose: this class's setColor would derive HSV from the RGB again, and
// a grey would lose the hue the user had chosen.
void CCControlColourPicker::showHSV()
{
    const RGBA rgb = CCControlUtils::RGBfromHSV(m_hsv);
    CCLayerRGBA::setColor(ccc3(colourByte(rgb.r), colourByte(rgb.g), colourByte(rgb.b)));
}

// The layer colour is updated before the event goes out, so a listener that reads it sees the new
// one. The square is recoloured after the listeners have run.
void CCControlColourPicker::hueSliderValueChanged(CCObject *sender, unsigned int)
{
    auto *picker = dynamic_cast<CCControlHuePicker *>(sender);
    if (!picker) {
        return;
    }
    m_hsv.h = picker->getHue();
    showHSV();
    sendActionsForControlEvents(CCControlEventValueChanged);
    updateControlPicker();
}

void CCControlColourPicker::colourSliderValueChanged(CCObject *sender, unsigned int)
{
    auto *picker = dynamic_cast<CCControlSaturationBrightnessPicker *>(sender);
    if (!picker) {
        return;
    }
    // The hue is left alone, so dragging through grey and back returns to the same hue.
    m_hsv.s = picker->getSaturation();
    m_hsv.v = picker->getBrightness();
    showHSV();
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlColourPicker::updateControlPicker()
{
    if (m_huePicker) {
        // Setting the hue sends no event, so this cannot loop back into hueSliderValueChanged.
        m_huePicker->setHue(static_cast<float>(m_hsv.h));
    }
    if (m_colourPicker) {
        m_colourPicker->updateWithHSV(m_hsv);
    }
}

void CCControlColourPicker::updateHueAndControlPicker()
{
    updateControlPicker();
    // Needed when saturation and value come from code; a hue change leaves both as they were, so
    // that path skips this step.
    if (m_colourPicker) {
        m_colourPicker->updateDraggerWithHSV(m_hsv);
    }
}

} // namespace extension
} // namespace tern2d
