/*
 * A touchable widget that shows a normal, pressed or disabled image with a text title on top. A
 * load that succeeds records the image's name, kind and texture size, then runs a scale step that
 * fits the renderer to the widget. For the normal and pressed images that step also stores the
 * resting scales from which the press looks zoom and to which they return. The three image
 * renderers are all plain sprites or all nine-slice sprites, as m_bScale9Enabled says, and the
 * casts rely on that. Switching the kind builds new renderers and reloads them from the recorded
 * names.
 */
#include "Studio/GUI/UIWidgets/Button.h"

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "Studio/GUI/System/RendererImage.h"
#include "actions/CCActionInterval.h"
#include "label_nodes/CCLabelTTF.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace ui {

using extension::CCScale9Sprite;
using extension::ObjectFactory;

// Ties the name "Button" to createInstance, which gives the object factory a way to build a button
// from its name.
ObjectFactory::TInfo Button::Type("Button", &Button::createInstance);

namespace {

// The zoom of the pressed look, in seconds.
const float kZoomDuration = 0.05f;
// How much the pressed look grows.
const float kZoomAction = 0.1f;

// Writes the scale directly, for the places where it must change at once and not through a zoom
// action.
void setScales(CCNode *renderer, float scaleX, float scaleY)
{
    renderer->setScaleX(scaleX);
    renderer->setScaleY(scaleY);
}

} // namespace

// The renderers stay null until initRenderer runs, which is why the cap inset and title methods
// test for null. The resting scales start at 1, the scale of an image that is not stretched.
Button::Button()
    : m_pButtonNormalRenderer(nullptr)
    , m_pButtonClickedRenderer(nullptr)
    , m_pButtonDisableRenderer(nullptr)
    , m_pTitleRenderer(nullptr)
    , m_bPrevIgnoreSize(true)
    , m_bScale9Enabled(false)
    , m_eNormalTexType(UI_TEX_TYPE_LOCAL)
    , m_ePressedTexType(UI_TEX_TYPE_LOCAL)
    , m_eDisabledTexType(UI_TEX_TYPE_LOCAL)
    , m_bPressedActionEnabled(false)
    , m_titleColor(ccWHITE)
    , m_fNormalTextureScaleXInSize(1.0f)
    , m_fNormalTextureScaleYInSize(1.0f)
    , m_fPressedTextureScaleXInSize(1.0f)
    , m_fPressedTextureScaleYInSize(1.0f)
    , m_bNormalTextureLoaded(false)
    , m_bPressedTextureLoaded(false)
    , m_bDisabledTextureLoaded(false)
{
}

// Nothing to release: the renderers are kept alive as children of this node, not by a reference of
// the button's own.
Button::~Button() {}

Button *Button::create()
{
    Button *button = new Button();
    if (button->init()) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

CCObject *Button::createInstance()
{
    return create();
}

bool Button::init()
{
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

std::string Button::getDescription() const
{
    return "Button";
}

// Goes by m_bScale9Enabled at the moment of the call, so the flag must be changed before new
// renderers are made. The result is autoreleased and has to be added as a child to stay alive.
CCNode *Button::makeImageRenderer() const
{
    if (m_bScale9Enabled) {
        return CCScale9Sprite::create();
    }
    return CCSprite::create();
}

// The images share z-order -2 and the title has -1, so the title is drawn over whichever image is
// visible. The calls name CCNodeRGBA because these are plain nodes, while the tree walks cast
// whatever a widget's getChildren returns to Widget.
void Button::initRenderer()
{
    m_pButtonNormalRenderer = makeImageRenderer();
    m_pButtonClickedRenderer = makeImageRenderer();
    m_pButtonDisableRenderer = makeImageRenderer();
    m_pTitleRenderer = CCLabelTTF::create();
    CCNodeRGBA::addChild(m_pButtonNormalRenderer, -2, -1);
    CCNodeRGBA::addChild(m_pButtonClickedRenderer, -2, -1);
    CCNodeRGBA::addChild(m_pButtonDisableRenderer, -2, -1);
    CCNodeRGBA::addChild(m_pTitleRenderer, -1, -1);
}

// --- Images ------------------------------------------------------------------------------------------------

void Button::loadTextures(const char *normal, const char *selected, const char *disabled, TextureResType texType)
{
    // The three loads are independent: an empty name or a failed load leaves that one image as it
    // was, and the others still go ahead.
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

// Nothing in the button changes unless the image loads, so the recorded name and kind describe the
// last normal image that did load. setScale9Enabled depends on that record to fill its new
// renderers.
void Button::loadTextureNormal(const char *normal, TextureResType texType)
{
    if (!loadRendererImage(m_pButtonNormalRenderer, normal, texType, "Button")) {
        return;
    }
    m_strNormalFileName = normal;
    m_eNormalTexType = texType;
    // Insets that were set before the image was loaded, or while the button used plain sprites,
    // reach the renderer here.
    if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pButtonNormalRenderer)->setCapInsets(m_capInsetsNormal);
    }
    // Must be taken before the scale step, which divides the widget's size by it.
    m_normalTextureSize = m_pButtonNormalRenderer->getContentSize();
    normalTextureScaleChangedWithSize();
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pButtonNormalRenderer);
    m_bNormalTextureLoaded = true;
}

// Follows the steps of loadTextureNormal, but its loaded flag also decides how a press looks.
// Until the flag is set, a press zooms or greys the normal image; from then on it swaps to this
// one.
void Button::loadTexturePressed(const char *selected, TextureResType texType)
{
    if (!loadRendererImage(m_pButtonClickedRenderer, selected, texType, "Button")) {
        return;
    }
    m_strClickedFileName = selected;
    m_ePressedTexType = texType;
    if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pButtonClickedRenderer)->setCapInsets(m_capInsetsPressed);
    }
    m_pressedTextureSize = m_pButtonClickedRenderer->getContentSize();
    pressedTextureScaleChangedWithSize();
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pButtonClickedRenderer);
    m_bPressedTextureLoaded = true;
}

void Button::loadTextureDisabled(const char *disabled, TextureResType texType)
{
    if (!loadRendererImage(m_pButtonDisableRenderer, disabled, texType, "Button")) {
        return;
    }
    m_strDisabledFileName = disabled;
    m_eDisabledTexType = texType;
    if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pButtonDisableRenderer)->setCapInsets(m_capInsetsDisabled);
    }
    m_disabledTextureSize = m_pButtonDisableRenderer->getContentSize();
    disabledTextureScaleChangedWithSize();
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pButtonDisableRenderer);
    m_bDisabledTextureLoaded = true;
}

void Button::setScale9Enabled(bool able)
{
    // Rebuilding for an unchanged kind would be wasted work, and the steps below need existing
    // renderers to remove.
    if (able == m_bScale9Enabled || !rendersReady()) {
        return;
    }
    // With this style getVirtualRenderer answers null for a bright button, so it does not hand out
    // a renderer that is being exchanged.
    m_eBrightStyle = BRIGHT_NONE;
    // Has to change before the new renderers are made and loaded, since makeImageRenderer picks
    // the class by it and the loads pick their casts by it.
    m_bScale9Enabled = able;
    CCNodeRGBA::removeChild(m_pButtonNormalRenderer, true);
    CCNodeRGBA::removeChild(m_pButtonClickedRenderer, true);
    CCNodeRGBA::removeChild(m_pButtonDisableRenderer, true);
    // All three pointers are replaced before the first load, because every load calls
    // updateFlippedX and updateFlippedY, and those cast all three renderers to the new kind.
    m_pButtonNormalRenderer = makeImageRenderer();
    m_pButtonClickedRenderer = makeImageRenderer();
    m_pButtonDisableRenderer = makeImageRenderer();
    // A look that has had no image yet has an empty name, which loadRendererImage turns down
    // without logging.
    loadTextureNormal(m_strNormalFileName.c_str(), m_eNormalTexType);
    loadTexturePressed(m_strClickedFileName.c_str(), m_ePressedTexType);
    loadTextureDisabled(m_strDisabledFileName.c_str(), m_eDisabledTexType);
    CCNodeRGBA::addChild(m_pButtonNormalRenderer, -2, -1);
    CCNodeRGBA::addChild(m_pButtonClickedRenderer, -2, -1);
    CCNodeRGBA::addChild(m_pButtonDisableRenderer, -2, -1);
    if (able) {
        // The call below writes false into m_bPrevIgnoreSize, so the earlier setting is saved
        // around it. A button that ignored its size (true) thus ends with m_bPrevIgnoreSize true,
        // and turning nine-slice off later passes that true back in.
        const bool ignoreBefore = m_bIgnoreSize;
        ignoreContentAdaptWithSize(false);
        m_bPrevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
    }
    setCapInsetsNormalRenderer(m_capInsetsNormal);
    setCapInsetsPressedRenderer(m_capInsetsPressed);
    setCapInsetsDisabledRenderer(m_capInsetsDisabled);
    // New nodes start out visible, so the bright state is applied again to settle which image
    // shows.
    setBright(m_bBright);
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    // A nine-slice renderer is sized from m_size, so a request to ignore that size is dropped
    // while nine-slice is on, and m_bPrevIgnoreSize keeps its value too. Any other request is
    // passed on and remembered.
    if (!m_bScale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        m_bPrevIgnoreSize = ignore;
    }
}

void Button::setCapInsets(const CCRect &capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

// The insets are recorded even when the renderer is a plain sprite or does not exist yet; a later
// nine-slice load picks them up.
void Button::setCapInsetsNormalRenderer(const CCRect &capInsets)
{
    m_capInsetsNormal = capInsets;
    if (m_bScale9Enabled && m_pButtonNormalRenderer) {
        static_cast<CCScale9Sprite *>(m_pButtonNormalRenderer)->setCapInsets(capInsets);
    }
}

void Button::setCapInsetsPressedRenderer(const CCRect &capInsets)
{
    m_capInsetsPressed = capInsets;
    if (m_bScale9Enabled && m_pButtonClickedRenderer) {
        static_cast<CCScale9Sprite *>(m_pButtonClickedRenderer)->setCapInsets(capInsets);
    }
}

void Button::setCapInsetsDisabledRenderer(const CCRect &capInsets)
{
    m_capInsetsDisabled = capInsets;
    if (m_bScale9Enabled && m_pButtonDisableRenderer) {
        static_cast<CCScale9Sprite *>(m_pButtonDisableRenderer)->setCapInsets(capInsets);
    }
}

// --- Scale steps -------------------------------------------------------------------------------------------

void Button::onSizeChanged()
{
    Widget::onSizeChanged();
    normalTextureScaleChangedWithSize();
    pressedTextureScaleChangedWithSize();
    disabledTextureScaleChangedWithSize();
}

// Fits the normal image to the widget. With a custom size, a nine-slice renderer gets a preferred
// size and rests at scale 1, while a plain sprite is stretched: a 100 x 50 texture in a 150 x 100
// widget rests at 1.5 and 2. With the size ignored, a plain sprite rests at 1 and a nine-slice one
// is left alone, a state setScale9Enabled can pass through during its reloads.
void Button::normalTextureScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_pButtonNormalRenderer->setScale(1.0f);
            m_fNormalTextureScaleXInSize = m_fNormalTextureScaleYInSize = 1.0f;
            // The normal image alone decides the widget's size here; the pressed and disabled
            // steps do not write m_size.
            m_size = m_normalTextureSize;
        }
    } else if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pButtonNormalRenderer)->setPreferredSize(m_size);
        m_fNormalTextureScaleXInSize = m_fNormalTextureScaleYInSize = 1.0f;
    } else if (scaleRendererToSize(m_pButtonNormalRenderer, m_normalTextureSize, m_size)) {
        m_fNormalTextureScaleXInSize = m_pButtonNormalRenderer->getScaleX();
        m_fNormalTextureScaleYInSize = m_pButtonNormalRenderer->getScaleY();
    }
}

// Measured against the pressed image's own texture, so the two looks can rest at different scales:
// in a 100 x 100 widget a 50 x 50 pressed image rests at 2, a 100 x 100 normal one at 1.
void Button::pressedTextureScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_pButtonClickedRenderer->setScale(1.0f);
            m_fPressedTextureScaleXInSize = m_fPressedTextureScaleYInSize = 1.0f;
        }
    } else if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pButtonClickedRenderer)->setPreferredSize(m_size);
        m_fPressedTextureScaleXInSize = m_fPressedTextureScaleYInSize = 1.0f;
    } else if (scaleRendererToSize(m_pButtonClickedRenderer, m_pressedTextureSize, m_size)) {
        m_fPressedTextureScaleXInSize = m_pButtonClickedRenderer->getScaleX();
        m_fPressedTextureScaleYInSize = m_pButtonClickedRenderer->getScaleY();
    }
}

// Stores no resting scale, since the disabled look is not zoomed by a press.
void Button::disabledTextureScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_pButtonDisableRenderer->setScale(1.0f);
        }
    } else if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pButtonDisableRenderer)->setPreferredSize(m_size);
    } else {
        scaleRendererToSize(m_pButtonDisableRenderer, m_disabledTextureSize, m_size);
    }
}

// --- Looks -------------------------------------------------------------------------------------------------

void Button::onPressStateChangedToNormal()
{
    m_pButtonNormalRenderer->setVisible(true);
    m_pButtonClickedRenderer->setVisible(false);
    m_pButtonDisableRenderer->setVisible(false);
    if (m_bPressedTextureLoaded) {
        if (m_bPressedActionEnabled) {
            // A zoom still running from the press would go on writing the scale, so both renderers
            // are stopped before new scales are given.
            m_pButtonNormalRenderer->stopAllActions();
            m_pButtonClickedRenderer->stopAllActions();
            // The press left this renderer at the zoomed scale, so the action shrinks it from
            // there: with both resting scales at 1, from 1.1 to 1 in 0.05 seconds. The pressed
            // renderer, now hidden, goes back at once.
            m_pButtonNormalRenderer->runAction(
                CCScaleTo::create(kZoomDuration, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize));
            setScales(m_pButtonClickedRenderer, m_fPressedTextureScaleXInSize, m_fPressedTextureScaleYInSize);
        }
    } else if (m_bScale9Enabled) {
        // Takes back the grey of the pressed look.
        updateTextureRGBA();
    } else {
        // Without a pressed image the press enlarged this renderer directly, so it is set back
        // directly as well.
        m_pButtonNormalRenderer->stopAllActions();
        setScales(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
    }
}

void Button::onPressStateChangedToPressed()
{
    if (m_bPressedTextureLoaded) {
        m_pButtonNormalRenderer->setVisible(false);
        m_pButtonClickedRenderer->setVisible(true);
        m_pButtonDisableRenderer->setVisible(false);
        if (m_bPressedActionEnabled) {
            m_pButtonNormalRenderer->stopAllActions();
            m_pButtonClickedRenderer->stopAllActions();
            // The zoom is added, not multiplied: a resting scale of 1 becomes 1.1 and one of 2
            // becomes 2.1, so a stretched image grows by a smaller share.
            const float scaleX = m_fPressedTextureScaleXInSize + kZoomAction;
            const float scaleY = m_fPressedTextureScaleYInSize + kZoomAction;
            m_pButtonClickedRenderer->runAction(CCScaleTo::create(kZoomDuration, scaleX, scaleY));
            // The hidden normal renderer takes the zoomed scale now, so that on release it appears
            // at that size and can shrink from it.
            setScales(m_pButtonNormalRenderer, scaleX, scaleY);
        }
        return;
    }
    // Without a pressed image the normal one shows the press.
    m_pButtonNormalRenderer->setVisible(true);
    m_pButtonClickedRenderer->setVisible(true);
    m_pButtonDisableRenderer->setVisible(false);
    // This feedback does not depend on m_bPressedActionEnabled, unlike the zoom of a pressed
    // image.
    if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pButtonNormalRenderer)->setColor(ccGRAY);
    } else {
        m_pButtonNormalRenderer->stopAllActions();
        setScales(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize + kZoomAction,
                  m_fNormalTextureScaleYInSize + kZoomAction);
    }
}

void Button::onPressStateChangedToDisabled()
{
    m_pButtonNormalRenderer->setVisible(false);
    m_pButtonClickedRenderer->setVisible(false);
    m_pButtonDisableRenderer->setVisible(true);
    // The two hidden renderers get their resting scales back, so the enlarged scale of a press is
    // not kept for the next look.
    setScales(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
    setScales(m_pButtonClickedRenderer, m_fPressedTextureScaleXInSize, m_fPressedTextureScaleYInSize);
}

// The disabled look comes first: while m_bBright is false the style is not consulted. A bright
// button whose style is neither normal nor highlight has no current renderer, and the answer is
// null.
CCNode *Button::getVirtualRenderer()
{
    if (!m_bBright) {
        return m_pButtonDisableRenderer;
    }
    switch (m_eBrightStyle) {
    case BRIGHT_NORMAL:
        return m_pButtonNormalRenderer;
    case BRIGHT_HIGHLIGHT:
        return m_pButtonClickedRenderer;
    default:
        return nullptr;
    }
}

// Flips the title along with all three images, hidden ones included, and needs every renderer to
// exist. A plain sprite has a flip flag; a nine-slice renderer is mirrored by a scale of -1, which
// replaces its horizontal scale.
void Button::updateFlippedX()
{
    m_pTitleRenderer->setFlipX(m_bFlipX);
    CCNode *renderers[] = {m_pButtonNormalRenderer, m_pButtonClickedRenderer, m_pButtonDisableRenderer};
    for (CCNode *renderer : renderers) {
        if (m_bScale9Enabled) {
            renderer->setScaleX(m_bFlipX ? -1.0f : 1.0f);
        } else {
            static_cast<CCSprite *>(renderer)->setFlipX(m_bFlipX);
        }
    }
}

void Button::updateFlippedY()
{
    m_pTitleRenderer->setFlipY(m_bFlipY);
    CCNode *renderers[] = {m_pButtonNormalRenderer, m_pButtonClickedRenderer, m_pButtonDisableRenderer};
    for (CCNode *renderer : renderers) {
        if (m_bScale9Enabled) {
            renderer->setScaleY(m_bFlipY ? -1.0f : 1.0f);
        } else {
            static_cast<CCSprite *>(renderer)->setFlipY(m_bFlipY);
        }
    }
}

void Button::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    // The widget's own anchor is set in either case; the lines below dereference all four
    // renderers.
    if (!rendersReady()) {
        return;
    }
    m_pButtonNormalRenderer->setAnchorPoint(anchor);
    m_pButtonClickedRenderer->setAnchorPoint(anchor);
    m_pButtonDisableRenderer->setAnchorPoint(anchor);
    // Puts the title at the widget's middle, measured from the anchor: in a 100 x 40 button the
    // anchor (0.5, 0.5) gives (0, 0), and the anchor (0, 0) gives (50, 20).
    m_pTitleRenderer->setPosition(
        CCPoint(m_size.width * (0.5f - anchor.x), m_size.height * (0.5f - anchor.y)));
}

// The normal image's size before stretching, not the widget's: a 100 x 50 image in a 200 x 100
// button still answers 100 x 50.
const CCSize &Button::getContentSize()
{
    return m_normalTextureSize;
}

// The title is left out here and in the opacity and RGBA updates; its tint is given through
// setTitleColor.
void Button::updateTextureColor()
{
    updateColorToRenderer(m_pButtonNormalRenderer);
    updateColorToRenderer(m_pButtonClickedRenderer);
    updateColorToRenderer(m_pButtonDisableRenderer);
}

void Button::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pButtonNormalRenderer);
    updateOpacityToRenderer(m_pButtonClickedRenderer);
    updateOpacityToRenderer(m_pButtonDisableRenderer);
}

void Button::updateTextureRGBA()
{
    updateRGBAToRenderer(m_pButtonNormalRenderer);
    updateRGBAToRenderer(m_pButtonClickedRenderer);
    updateRGBAToRenderer(m_pButtonDisableRenderer);
}

// --- Title -------------------------------------------------------------------------------------------------

void Button::setTitleText(const std::string &text)
{
    // Text given before the label exists is not stored.
    if (m_pTitleRenderer) {
        m_pTitleRenderer->setString(text.c_str());
    }
}

std::string Button::getTitleText() const
{
    return m_pTitleRenderer ? m_pTitleRenderer->getString() : "";
}

void Button::setTitleColor(const ccColor3B &color)
{
    // Kept because the label is tinted through its displayed colour only; copySpecialProperties
    // reads the tint from this field.
    m_titleColor = color;
    if (m_pTitleRenderer) {
        m_pTitleRenderer->updateDisplayedColor(color);
    }
}

const ccColor3B &Button::getTitleColor() const
{
    return m_pTitleRenderer ? m_pTitleRenderer->getColor() : m_titleColor;
}

void Button::setTitleFontSize(float size)
{
    if (m_pTitleRenderer) {
        m_pTitleRenderer->setFontSize(size);
    }
}

float Button::getTitleFontSize() const
{
    return m_pTitleRenderer ? m_pTitleRenderer->getFontSize() : 0.0f;
}

void Button::setTitleFontName(const char *fontName)
{
    if (fontName && m_pTitleRenderer) {
        m_pTitleRenderer->setFontName(fontName);
    }
}

const char *Button::getTitleFontName() const
{
    return m_pTitleRenderer ? m_pTitleRenderer->getFontName() : "";
}

// --- Clone -------------------------------------------------------------------------------------------------

Widget *Button::createCloneInstance()
{
    return Button::create();
}

void Button::copySpecialProperties(Widget *model)
{
    Button *button = dynamic_cast<Button *>(model);
    if (!button) {
        return;
    }
    // Has to be in place before the next call: if that turns nine-slice off, it passes this value
    // to ignoreContentAdaptWithSize.
    m_bPrevIgnoreSize = button->m_bPrevIgnoreSize;
    setScale9Enabled(button->m_bScale9Enabled);
    // Turning nine-slice on remembers the clone's own setting; the source's is the one to return to.
    m_bPrevIgnoreSize = button->m_bPrevIgnoreSize;
    // Comes after the kind is settled, because setScale9Enabled replaces the renderers and reloads
    // this button's own earlier images.
    loadTextureNormal(button->m_strNormalFileName.c_str(), button->m_eNormalTexType);
    loadTexturePressed(button->m_strClickedFileName.c_str(), button->m_ePressedTexType);
    loadTextureDisabled(button->m_strDisabledFileName.c_str(), button->m_eDisabledTexType);
    // The loads above applied this button's previous insets, so the source's are set after them.
    setCapInsetsNormalRenderer(button->m_capInsetsNormal);
    setCapInsetsPressedRenderer(button->m_capInsetsPressed);
    setCapInsetsDisabledRenderer(button->m_capInsetsDisabled);
    setTitleText(button->getTitleText());
    setTitleFontName(button->getTitleFontName());
    setTitleFontSize(button->getTitleFontSize());
    // The colour the source's title is tinted with: the label's own colour stays white, so passing
    // that would lose the tint.
    setTitleColor(button->m_titleColor);
    setPressedActionEnabled(button->m_bPressedActionEnabled);
}

} // namespace ui
} // namespace tern2d
