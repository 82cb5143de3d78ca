/*
 * Shows an image as a bar filled to a percentage, growing from the left or the right end. A plain
 * sprite is filled by cropping its texture rectangle, a nine-slice sprite by changing its
 * preferred width. Both measure against m_fTotalLength, the length of the full bar, which
 * barRendererScaleChangedWithSize sets from the texture or the widget. m_bScale9Enabled tells
 * which type m_pBarRenderer really has, so the casts hold only while flag and renderer change
 * together, as they do in setScale9Enabled.
 */
#include "Studio/GUI/UIWidgets/LoadingBar.h"

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "Studio/GUI/System/RendererImage.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace ui {

using extension::CCScale9Sprite;
using extension::ObjectFactory;

ObjectFactory::TInfo LoadingBar::Type("LoadingBar", &LoadingBar::createInstance);

LoadingBar::LoadingBar()
    : m_nBarType(LoadingBarTypeLeft)
    , m_nPercent(100)
    , m_fTotalLength(0.0f)
    , m_pBarRenderer(nullptr)
    , m_eRenderBarTexType(UI_TEX_TYPE_LOCAL)
    , m_bScale9Enabled(false)
    , m_bPrevIgnoreSize(true)
{
}

LoadingBar::~LoadingBar() {}

LoadingBar *LoadingBar::create()
{
    LoadingBar *bar = new LoadingBar();
    if (bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

CCObject *LoadingBar::createInstance()
{
    return create();
}

std::string LoadingBar::getDescription() const
{
    return "LoadingBar";
}

void LoadingBar::initRenderer()
{
    m_pBarRenderer = CCSprite::create();
    CCNodeRGBA::addChild(m_pBarRenderer, -1, -1);
    m_pBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
}

// The anchor pins the end the bar grows from. The crop in setPercent keeps the texture's left
// part, so a right-hand bar is mirrored to bring that part to its fixed end.
void LoadingBar::applyDirection()
{
    const bool right = m_nBarType == LoadingBarTypeRight;
    m_pBarRenderer->setAnchorPoint(CCPoint(right ? 1.0f : 0.0f, 0.5f));
    if (!m_bScale9Enabled) {
        static_cast<CCSprite *>(m_pBarRenderer)->setFlipX(right);
    }
}

void LoadingBar::setDirection(LoadingBarType direction)
{
    if (m_nBarType == direction) {
        return;
    }
    m_nBarType = direction;
    if (!m_pBarRenderer) {
        return;
    }
    switch (direction) {
    case LoadingBarTypeLeft:
        applyDirection();
        // The renderer sits around the widget's middle: with a length of 200 the fixed end is at
        // -100 for a left bar and at 100 for a right one.
        m_pBarRenderer->setPosition(CCPoint(-m_fTotalLength * 0.5f, 0.0f));
        break;
    case LoadingBarTypeRight:
        applyDirection();
        m_pBarRenderer->setPosition(CCPoint(m_fTotalLength * 0.5f, 0.0f));
        break;
    }
}

void LoadingBar::loadTexture(const char *texture, TextureResType texType)
{
    if (!texture || !*texture || !m_pBarRenderer) {
        return;
    }
    m_eRenderBarTexType = texType;
    m_strTextureFile = texture;
    loadRendererImage(m_pBarRenderer, texture, texType, "LoadingBar");
    if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pBarRenderer)->setCapInsets(m_capInsets);
    }
    updateRGBAToRenderer(m_pBarRenderer);
    // Measured at load, while the sprite shows the whole image; setPercent later shrinks the
    // sprite's content size, which could then no longer serve as the full size.
    m_barRendererTextureSize = m_pBarRenderer->getContentSize();
    if (m_nBarType == LoadingBarTypeLeft || m_nBarType == LoadingBarTypeRight) {
        applyDirection();
    }
    barRendererScaleChangedWithSize();
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (m_bScale9Enabled == enabled || !rendersReady()) {
        return;
    }
    m_bScale9Enabled = enabled;
    // The kinds are different classes, so the renderer is swapped, not converted. The new one is
    // not attached until after the load; loadTexture needs only the pointer.
    CCNodeRGBA::removeChild(m_pBarRenderer, true);
    if (enabled) {
        m_pBarRenderer = CCScale9Sprite::create();
    } else {
        m_pBarRenderer = CCSprite::create();
    }
    loadTexture(m_strTextureFile.c_str(), m_eRenderBarTexType);
    CCNodeRGBA::addChild(m_pBarRenderer, -1, -1);
    if (enabled) {
        // The call below writes false into m_bPrevIgnoreSize itself, so the earlier setting is
        // saved first and put back afterwards for the day nine-slice is turned off.
        const bool ignoreBefore = m_bIgnoreSize;
        ignoreContentAdaptWithSize(false);
        m_bPrevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
    }
    // With no image stored, loadTexture returned early, so the insets are handed over here too.
    // The percentage is applied again because a newly loaded plain sprite shows its full image.
    setCapInsets(m_capInsets);
    setPercent(m_nPercent);
}

void LoadingBar::setCapInsets(const CCRect &capInsets)
{
    m_capInsets = capInsets;
    if (m_bScale9Enabled && m_pBarRenderer) {
        static_cast<CCScale9Sprite *>(m_pBarRenderer)->setCapInsets(capInsets);
    }
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    // With nine-slice on, a request to follow the image's size is dropped and the remembered
    // setting stays; turning it off still passes.
    if (!m_bScale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        m_bPrevIgnoreSize = ignore;
    }
}

// Values outside 0 to 100 are ignored, not clamped, and so is any value while the bar has no
// length. For a length of 200, 25 percent gives a nine-slice width of 50.
void LoadingBar::setPercent(int percent)
{
    if (percent < 0 || percent > 100) {
        return;
    }
    if (m_fTotalLength <= 0) {
        return;
    }
    m_nPercent = percent;
    const float ratio = percent / 100.0f;
    if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pBarRenderer)
            ->setPreferredSize(CCSize(m_fTotalLength * ratio, m_size.height));
    } else {
        CCSprite *bar = static_cast<CCSprite *>(m_pBarRenderer);
        CCRect rect = bar->getTextureRect();
        // Only the width is cut and the scale is left alone: a 200 wide texture stretched to 300
        // has scale 1.5, so at 50 percent the 100 wide crop covers 150.
        rect.size.width = m_barRendererTextureSize.width * ratio;
        bar->setTextureRect(rect, bar->isTextureRectRotated(), rect.size);
    }
}

void LoadingBar::onSizeChanged()
{
    Widget::onSizeChanged();
    barRendererScaleChangedWithSize();
}

void LoadingBar::barRendererScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        // Nine-slice can get here with m_bIgnoreSize still true while setScale9Enabled reloads the
        // image; length and size then stay as they were.
        if (!m_bScale9Enabled) {
            m_fTotalLength = m_barRendererTextureSize.width;
            m_pBarRenderer->setScale(1.0f);
            m_size = m_barRendererTextureSize;
        }
    } else {
        m_fTotalLength = m_size.width;
        if (m_bScale9Enabled) {
            static_cast<CCScale9Sprite *>(m_pBarRenderer)
                ->setPreferredSize(CCSize(m_fTotalLength * m_nPercent / 100.0f, m_size.height));
        } else if (!scaleRendererToSize(m_pBarRenderer, m_barRendererTextureSize, m_size)) {
            return;
        }
    }
    switch (m_nBarType) {
    case LoadingBarTypeLeft:
        m_pBarRenderer->setPosition(CCPoint(-m_fTotalLength * 0.5f, 0.0f));
        break;
    case LoadingBarTypeRight:
        m_pBarRenderer->setPosition(CCPoint(m_fTotalLength * 0.5f, 0.0f));
        break;
    }
}

const CCSize &LoadingBar::getContentSize()
{
    // The full image's size, whatever the percentage.
    return m_barRendererTextureSize;
}

CCNode *LoadingBar::getVirtualRenderer()
{
    return m_pBarRenderer;
}

void LoadingBar::updateTextureColor()
{
    updateColorToRenderer(m_pBarRenderer);
}

void LoadingBar::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pBarRenderer);
}

void LoadingBar::updateTextureRGBA()
{
    updateRGBAToRenderer(m_pBarRenderer);
}

Widget *LoadingBar::createCloneInstance()
{
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget *model)
{
    LoadingBar *bar = dynamic_cast<LoadingBar *>(model);
    if (!bar) {
        return;
    }
    m_bPrevIgnoreSize = bar->m_bPrevIgnoreSize;
    // The renderer kind is settled first, so that the image is loaded into the right one.
    setScale9Enabled(bar->m_bScale9Enabled);
    // Turning nine-slice on remembers the clone's own setting; the source's is the one to return to.
    m_bPrevIgnoreSize = bar->m_bPrevIgnoreSize;
    loadTexture(bar->m_strTextureFile.c_str(), bar->m_eRenderBarTexType);
    setCapInsets(bar->m_capInsets);
    // Comes after the load, which supplies the texture size the crop is taken from and can supply
    // the length without which the value is ignored.
    setPercent(bar->m_nPercent);
    setDirection(bar->m_nBarType);
}

} // namespace ui
} // namespace tern2d
