/*
 * Turns a horizontal touch position into a whole percent from 0 to 100 and shows it as a ball on a
 * bar and as the filled part of a second bar. The touch handlers convert the point to node space,
 * send it through percentForX and setPercent, and then call the listener; setPercent by itself
 * reports nothing. Loading a bar image or resizing runs the rescale methods, which renew the bar
 * length and apply the stored percent again. The bar is measured before the progress bar, which
 * reads the size and length stored by that step.
 */
#include "Studio/GUI/UIWidgets/Slider.h"

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "Studio/GUI/System/RendererImage.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace ui {

using extension::CCScale9Sprite;
using extension::ObjectFactory;

// Pairs the name with the create function during static initialization; getDescription returns the
// same name.
ObjectFactory::TInfo Slider::Type("Slider", &Slider::createInstance);

Slider::Slider()
    : m_pBarRenderer(nullptr)
    , m_pProgressBarRenderer(nullptr)
    , m_pSlidBallNormalRenderer(nullptr)
    , m_pSlidBallPressedRenderer(nullptr)
    , m_pSlidBallDisabledRenderer(nullptr)
    , m_pSlidBallRenderer(nullptr)
    , m_fBarLength(0.0f)
    , m_nPercent(0)
    , m_bScale9Enabled(false)
    , m_bPrevIgnoreSize(true)
    , m_pSliderEventListener(nullptr)
    , m_pfnSliderEventSelector(nullptr)
    , m_eBarTexType(UI_TEX_TYPE_LOCAL)
    , m_eProgressBarTexType(UI_TEX_TYPE_LOCAL)
    , m_eBallNTexType(UI_TEX_TYPE_LOCAL)
    , m_eBallPTexType(UI_TEX_TYPE_LOCAL)
    , m_eBallDTexType(UI_TEX_TYPE_LOCAL)
{
}

Slider::~Slider() {}

// Returns an autoreleased slider, so a caller that keeps it must retain it or add it to a parent.
// If init fails the object is deleted at once and null comes back.
Slider *Slider::create()
{
    Slider *slider = new Slider();
    if (slider->init()) {
        slider->autorelease();
        return slider;
    }
    delete slider;
    return nullptr;
}

CCObject *Slider::createInstance()
{
    return create();
}

bool Slider::init()
{
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

std::string Slider::getDescription() const
{
    return "Slider";
}

// Both bars come from here, so they are always of the same kind. m_bScale9Enabled must already
// hold the new value when this is called, because the static casts elsewhere trust that flag to
// tell the two classes apart.
CCNode *Slider::makeBarRenderer() const
{
    if (m_bScale9Enabled) {
        return CCScale9Sprite::create();
    }
    return CCSprite::create();
}

void Slider::initRenderer()
{
    m_pBarRenderer = makeBarRenderer();
    m_pProgressBarRenderer = makeBarRenderer();
    // Anchored at its left edge, the progress bar grows to the right when its width changes, while
    // its left end stays put.
    m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
    // The explicit CCNodeRGBA call bypasses any addChild override in Widget, so the renderers are
    // plain node children. The z orders -3, -2 and -1 stack bar, progress and ball from back to
    // front, below children at z 0 or higher.
    CCNodeRGBA::addChild(m_pBarRenderer, -3, -1);
    CCNodeRGBA::addChild(m_pProgressBarRenderer, -2, -1);
    m_pSlidBallNormalRenderer = CCSprite::create();
    m_pSlidBallPressedRenderer = CCSprite::create();
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer = CCSprite::create();
    m_pSlidBallDisabledRenderer->setVisible(false);
    // The three looks share one parent node, so setPercent moves a single node whichever look is
    // visible.
    m_pSlidBallRenderer = CCNode::create();
    m_pSlidBallRenderer->addChild(m_pSlidBallNormalRenderer);
    m_pSlidBallRenderer->addChild(m_pSlidBallPressedRenderer);
    m_pSlidBallRenderer->addChild(m_pSlidBallDisabledRenderer);
    CCNodeRGBA::addChild(m_pSlidBallRenderer, -1, -1);
}

// --- Images ------------------------------------------------------------------------------------------------

void Slider::loadBarTexture(const char *fileName, TextureResType texType)
{
    if (!fileName || !*fileName || !rendersReady()) {
        return;
    }
    m_strTextureFile = fileName;
    m_eBarTexType = texType;
    loadRendererImage(m_pBarRenderer, fileName, texType, "Slider");
    updateRGBAToRenderer(m_pBarRenderer);
    // This order matters: the first call stores m_size and m_fBarLength, and the second uses them
    // to stretch and place the progress bar.
    barRendererScaleChangedWithSize();
    progressBarRendererScaleChangedWithSize();
}

void Slider::loadProgressBarTexture(const char *fileName, TextureResType texType)
{
    if (!fileName || !*fileName || !rendersReady()) {
        return;
    }
    m_strProgressBarTextureFile = fileName;
    m_eProgressBarTexType = texType;
    loadRendererImage(m_pProgressBarRenderer, fileName, texType, "Slider");
    updateRGBAToRenderer(m_pProgressBarRenderer);
    m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
    // The full image size is noted here, before setPercent crops the sprite. Later crops and
    // scales start from this value, since the sprite's own rectangle no longer tells the whole
    // width.
    m_progressBarTextureSize = m_pProgressBarRenderer->getContentSize();
    progressBarRendererScaleChangedWithSize();
}

// Each name is checked on its own, so passing null for one look keeps that look and still loads
// the other two.
void Slider::loadSlidBallTextures(const char *normal, const char *pressed, const char *disabled,
                                  TextureResType texType)
{
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

// Unlike the bar loaders, the ball loaders rescale nothing: the ball's size plays no part in the
// bar length or in the percent.
void Slider::loadSlidBallTextureNormal(const char *normal, TextureResType texType)
{
    if (!normal || !*normal || !rendersReady()) {
        return;
    }
    m_strSlidBallNormalTextureFile = normal;
    m_eBallNTexType = texType;
    loadRendererImage(m_pSlidBallNormalRenderer, normal, texType, "Slider");
    updateRGBAToRenderer(m_pSlidBallNormalRenderer);
}

void Slider::loadSlidBallTexturePressed(const char *pressed, TextureResType texType)
{
    if (!pressed || !*pressed || !rendersReady()) {
        return;
    }
    m_strSlidBallPressedTextureFile = pressed;
    m_eBallPTexType = texType;
    loadRendererImage(m_pSlidBallPressedRenderer, pressed, texType, "Slider");
    updateRGBAToRenderer(m_pSlidBallPressedRenderer);
}

void Slider::loadSlidBallTextureDisabled(const char *disabled, TextureResType texType)
{
    if (!disabled || !*disabled || !rendersReady()) {
        return;
    }
    m_strSlidBallDisabledTextureFile = disabled;
    m_eBallDTexType = texType;
    loadRendererImage(m_pSlidBallDisabledRenderer, disabled, texType, "Slider");
    updateRGBAToRenderer(m_pSlidBallDisabledRenderer);
}

// --- Nine-slice and content adapt --------------------------------------------------------------------------

void Slider::setScale9Enabled(bool able)
{
    if (able == m_bScale9Enabled || !rendersReady()) {
        return;
    }
    // The flag changes before anything else, because makeBarRenderer, the loaders and
    // ignoreContentAdaptWithSize below all read it.
    m_bScale9Enabled = able;
    // The slider holds no reference of its own to the bars, so the two old pointers must not be
    // used between their removal and the assignments that follow.
    CCNodeRGBA::removeChild(m_pBarRenderer, true);
    CCNodeRGBA::removeChild(m_pProgressBarRenderer, true);
    m_pBarRenderer = makeBarRenderer();
    m_pProgressBarRenderer = makeBarRenderer();
    m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
    // The new renderers start without images, so the stored names are loaded again. A name that
    // was never set is empty, and its loader returns without doing anything.
    loadBarTexture(m_strTextureFile.c_str(), m_eBarTexType);
    loadProgressBarTexture(m_strProgressBarTextureFile.c_str(), m_eProgressBarTexType);
    CCNodeRGBA::addChild(m_pBarRenderer, -3, -1);
    CCNodeRGBA::addChild(m_pProgressBarRenderer, -2, -1);
    if (able) {
        // ignoreContentAdaptWithSize(false) also overwrites m_bPrevIgnoreSize with false. The old
        // setting is therefore saved first and written back afterwards, ready for the day
        // nine-slice is turned off.
        const bool ignoreBefore = m_bIgnoreSize;
        ignoreContentAdaptWithSize(false);
        m_bPrevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
    }
    // The insets belong to the renderers just thrown away, so the stored ones are handed to the
    // new pair. With nine-slice off these calls only store the same values again.
    setCapInsetsBarRenderer(m_capInsetsBarRenderer);
    setCapInsetProgressBarRebderer(m_capInsetsProgressBarRenderer);
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    // While nine-slice is on, a request for true is dropped without being remembered; false passes
    // in either mode. Each accepted value also becomes the one to return to.
    if (!m_bScale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        m_bPrevIgnoreSize = ignore;
    }
}

void Slider::setCapInsets(const CCRect &capInsets)
{
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRebderer(capInsets);
}

// The insets are stored in either mode but applied only under nine-slice, since the renderer is
// otherwise a CCSprite and the cast would be invalid. setScale9Enabled applies the stored value
// when the mode changes.
void Slider::setCapInsetsBarRenderer(const CCRect &capInsets)
{
    m_capInsetsBarRenderer = capInsets;
    if (m_bScale9Enabled && m_pBarRenderer) {
        static_cast<CCScale9Sprite *>(m_pBarRenderer)->setCapInsets(capInsets);
    }
}

void Slider::setCapInsetProgressBarRebderer(const CCRect &capInsets)
{
    m_capInsetsProgressBarRenderer = capInsets;
    if (m_bScale9Enabled && m_pProgressBarRenderer) {
        static_cast<CCScale9Sprite *>(m_pProgressBarRenderer)->setCapInsets(capInsets);
    }
}

// --- Percent -----------------------------------------------------------------------------------------------

void Slider::setPercent(int percent)
{
    if (percent > 100) {
        percent = 100;
    }
    if (percent < 0) {
        percent = 0;
    }
    // Stored even before the renderers exist; the rescale methods later apply it from here.
    m_nPercent = percent;
    if (!rendersReady()) {
        return;
    }
    // With a bar length of 200 and 25 percent, filled is 50 and the ball sits at x = -100 + 50 =
    // -50. percentForX is the inverse: x = -50 gives 25 again.
    const float ratio = percent / 100.0f;
    const float filled = m_fBarLength * ratio;
    m_pSlidBallRenderer->setPosition(CCPoint(-m_fBarLength * 0.5f + filled, 0.0f));
    if (m_bScale9Enabled) {
        // A nine-slice bar is resized rather than cropped, so its end caps keep their shape; only
        // the width follows the percent.
        static_cast<CCScale9Sprite *>(m_pProgressBarRenderer)
            ->setPreferredSize(CCSize(filled, m_progressBarTextureSize.height));
    } else {
        // Cropped, not squeezed: the image's left part shows at its own scale.
        CCSprite *progress = static_cast<CCSprite *>(m_pProgressBarRenderer);
        CCRect rect = progress->getTextureRect();
        // The width is taken from the stored full size, not from the current rectangle, which may
        // already be cropped. For an image 80 wide, 25 percent gives 20 however often this runs;
        // working from the rectangle would give 20, then 5.
        rect.size.width = m_progressBarTextureSize.width * ratio;
        progress->setTextureRect(rect, progress->isTextureRectRotated(), rect.size);
    }
}

// Measures x from the bar's left end at -m_fBarLength / 2. For a length of 200, x = 30 gives (30 +
// 100) / 200 * 100 = 65. Touches beyond either end give 0 or 100, and the negated comparison sends
// a NaN to 0 as well.
int Slider::percentForX(float x) const
{
    // A bar without length has no position to stand for: every touch reads 0.
    if (m_fBarLength <= 0) {
        return 0;
    }
    const float value = (x + m_fBarLength * 0.5f) / m_fBarLength * 100.0f;
    // Clamped before the conversion, so that far-away touches never overflow the integer.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 100.0f) {
        return 100;
    }
    // The fraction is cut off, not rounded: 64.9 reads 64, and 100 is reached only at the right
    // end or past it.
    return static_cast<int>(value);
}

// The target and selector are kept as a pair, and percentChangedEvent stays silent unless both are
// set. Passing null for either one turns reports off.
void Slider::addEventListenerSlider(CCObject *target, SEL_SlidPercentChangedEvent selector)
{
    m_pSliderEventListener = target;
    m_pfnSliderEventSelector = selector;
}

void Slider::percentChangedEvent()
{
    if (m_pSliderEventListener && m_pfnSliderEventSelector) {
        (m_pSliderEventListener->*m_pfnSliderEventSelector)(this, SLIDER_PERCENTCHANGED);
    }
}

// --- Touches -----------------------------------------------------------------------------------------------

bool Slider::onTouchBegan(CCTouch *touch, CCEvent *event)
{
    // The base call comes first because m_bHitted and m_touchStartPos are read right after it. Its
    // answer is returned unchanged, whatever the percent becomes.
    const bool taken = Widget::onTouchBegan(touch, event);
    if (m_bHitted) {
        const CCPoint local = convertToNodeSpace(m_touchStartPos);
        setPercent(percentForX(local.x));
        percentChangedEvent();
    }
    return taken;
}

void Slider::onTouchMoved(CCTouch *touch, CCEvent *)
{
    if (!touch || !rendersReady()) {
        return;
    }
    m_touchMovePos = touch->getLocation();
    const CCPoint local = convertToNodeSpace(m_touchMovePos);
    m_pSlidBallRenderer->setPosition(CCPoint(local.x, 0.0f));
    // setPercent has the last word on the ball's position: it lands on a whole percent and never
    // leaves the bar, even when the finger does. The report goes out for each move, also when the
    // percent stays the same.
    setPercent(percentForX(local.x));
    percentChangedEvent();
}

// The release point is not turned into a percent here, so the value from the last began or moved
// touch stands.
void Slider::onTouchEnded(CCTouch *touch, CCEvent *event)
{
    Widget::onTouchEnded(touch, event);
}

void Slider::onTouchCancelled(CCTouch *touch, CCEvent *event)
{
    Widget::onTouchCancelled(touch, event);
}

// --- Size --------------------------------------------------------------------------------------------------

void Slider::onSizeChanged()
{
    Widget::onSizeChanged();
    barRendererScaleChangedWithSize();
    progressBarRendererScaleChangedWithSize();
}

// With m_bIgnoreSize set, the image decides the widget's size; otherwise the widget's size decides
// how far the bar is stretched. Either way the bar length equals the widget's width, and the
// closing setPercent moves the ball and the fill to match it.
void Slider::barRendererScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        m_pBarRenderer->setScale(1.0f);
        m_size = m_pBarRenderer->getContentSize();
        m_fBarLength = m_size.width;
    } else {
        m_fBarLength = m_size.width;
        if (m_bScale9Enabled) {
            static_cast<CCScale9Sprite *>(m_pBarRenderer)->setPreferredSize(m_size);
        } else if (!scaleRendererToSize(m_pBarRenderer, m_pBarRenderer->getContentSize(), m_size)) {
            return;
        }
    }
    setPercent(m_nPercent);
}

// Fits the full progress image to the widget's size, then lets setPercent cut it down to the
// current percent. Nine-slice with m_bIgnoreSize set needs no fitting here, because setPercent
// gives the width directly.
void Slider::progressBarRendererScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            // Without a progress image there is nothing to stretch: the scale stays 1.
            scaleRendererToSize(m_pProgressBarRenderer, m_progressBarTextureSize, m_size);
        }
    } else if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pProgressBarRenderer)->setPreferredSize(m_size);
        // Under nine-slice the stretched size takes the place of the image's size, so setPercent
        // finds the new height here.
        m_progressBarTextureSize = m_pProgressBarRenderer->getContentSize();
    } else if (!scaleRendererToSize(m_pProgressBarRenderer, m_progressBarTextureSize, m_size)) {
        return;
    }
    // Puts the left-anchored progress bar at the bar's left end, for example x = -100 for a length
    // of 200.
    m_pProgressBarRenderer->setPosition(CCPoint(-m_fBarLength * 0.5f, 0.0f));
    setPercent(m_nPercent);
}

// --- Looks -------------------------------------------------------------------------------------------------

void Slider::onPressStateChangedToNormal()
{
    // Each of the three state methods sets all three sprites, so exactly one look shows whichever
    // state came before.
    m_pSlidBallNormalRenderer->setVisible(true);
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToPressed()
{
    m_pSlidBallNormalRenderer->setVisible(false);
    m_pSlidBallPressedRenderer->setVisible(true);
    m_pSlidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToDisabled()
{
    m_pSlidBallNormalRenderer->setVisible(false);
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer->setVisible(true);
}

void Slider::updateTextureColor()
{
    updateColorToRenderer(m_pBarRenderer);
    updateColorToRenderer(m_pProgressBarRenderer);
    updateColorToRenderer(m_pSlidBallNormalRenderer);
    updateColorToRenderer(m_pSlidBallPressedRenderer);
    updateColorToRenderer(m_pSlidBallDisabledRenderer);
}

void Slider::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pBarRenderer);
    updateOpacityToRenderer(m_pProgressBarRenderer);
    updateOpacityToRenderer(m_pSlidBallNormalRenderer);
    updateOpacityToRenderer(m_pSlidBallPressedRenderer);
    updateOpacityToRenderer(m_pSlidBallDisabledRenderer);
}

void Slider::updateTextureRGBA()
{
    updateTextureColor();
    updateTextureOpacity();
}

const CCSize &Slider::getContentSize()
{
    return m_pBarRenderer->getContentSize();
}

CCNode *Slider::getVirtualRenderer()
{
    return m_pBarRenderer;
}

// --- Clone -------------------------------------------------------------------------------------------------

Widget *Slider::createCloneInstance()
{
    return Slider::create();
}

void Slider::copySpecialProperties(Widget *model)
{
    Slider *slider = dynamic_cast<Slider *>(model);
    if (!slider) {
        return;
    }
    // Needed before the call below: if that call turns nine-slice off, it reads this value as the
    // setting to return to.
    m_bPrevIgnoreSize = slider->m_bPrevIgnoreSize;
    setScale9Enabled(slider->m_bScale9Enabled);
    // Turning nine-slice on remembers the clone's own setting; the source's is the one to return to.
    m_bPrevIgnoreSize = slider->m_bPrevIgnoreSize;
    // The images are loaded after the mode is settled, so they go into renderers of the right
    // kind. The percent comes last, when the bar length is known.
    loadBarTexture(slider->m_strTextureFile.c_str(), slider->m_eBarTexType);
    loadProgressBarTexture(slider->m_strProgressBarTextureFile.c_str(), slider->m_eProgressBarTexType);
    loadSlidBallTextureNormal(slider->m_strSlidBallNormalTextureFile.c_str(), slider->m_eBallNTexType);
    loadSlidBallTexturePressed(slider->m_strSlidBallPressedTextureFile.c_str(), slider->m_eBallPTexType);
    loadSlidBallTextureDisabled(slider->m_strSlidBallDisabledTextureFile.c_str(), slider->m_eBallDTexType);
    setPercent(slider->getPercent());
}

} // namespace ui
} // namespace tern2d
