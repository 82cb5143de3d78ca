/*
 * Shows one image through a single renderer that is either a plain or a nine-slice sprite.
 * m_bScale9Enabled and the renderer's kind must change together, because the casts rely on the
 * flag. Loading stores the name, type and size and then fits the image; setScale9Enabled makes a
 * renderer of the other kind and loads the stored image into it. With content adapt on, a plain
 * image sets m_size; with it off, m_size sets the scale or, for a nine-slice, the preferred size.
 */
#include "Studio/GUI/UIWidgets/ImageView.h"

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "Studio/GUI/System/RendererImage.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace ui {

using extension::CCScale9Sprite;
using extension::ObjectFactory;

ObjectFactory::TInfo ImageView::Type("ImageView", &ImageView::createInstance);

ImageView::ImageView()
    : m_bScale9Enabled(false)
    , m_bPrevIgnoreSize(true)
    , m_pImageRenderer(nullptr)
    , m_eImageTexType(UI_TEX_TYPE_LOCAL)
{
}

ImageView::~ImageView() {}

ImageView *ImageView::create()
{
    ImageView *imageView = new ImageView();
    if (imageView->init()) {
        imageView->autorelease();
        return imageView;
    }
    delete imageView;
    return nullptr;
}

CCObject *ImageView::createInstance()
{
    return create();
}

std::string ImageView::getDescription() const
{
    return "ImageView";
}

CCNode *ImageView::makeImageRenderer() const
{
    if (m_bScale9Enabled) {
        return CCScale9Sprite::create();
    }
    return CCSprite::create();
}

void ImageView::initRenderer()
{
    m_pImageRenderer = makeImageRenderer();
    CCNodeRGBA::addChild(m_pImageRenderer, -1, -1);
}

void ImageView::loadTexture(const char *fileName, TextureResType texType)
{
    if (!loadRendererImage(m_pImageRenderer, fileName, texType, "ImageView")) {
        return;
    }
    // When setScale9Enabled reloads, fileName points into m_strTextureFile itself, so the string
    // must not be cleared before this line.
    m_strTextureFile = fileName;
    m_eImageTexType = texType;
    if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pImageRenderer)->setCapInsets(m_capInsets);
    }
    // Taken before the fit, which copies it into m_size for a plain image with content adapt on.
    m_imageTextureSize = m_pImageRenderer->getContentSize();
    imageTextureScaleChangedWithSize();
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pImageRenderer);
}

void ImageView::setTextureRect(const CCRect &rect)
{
    if (!m_bScale9Enabled && m_pImageRenderer) {
        static_cast<CCSprite *>(m_pImageRenderer)->setTextureRect(rect);
    }
}

void ImageView::setScale9Enabled(bool able)
{
    if (able == m_bScale9Enabled || !rendersReady()) {
        return;
    }
    // The flag changes first because makeImageRenderer and the reload both choose by it.
    m_bScale9Enabled = able;
    CCNodeRGBA::removeChild(m_pImageRenderer, true);
    m_pImageRenderer = makeImageRenderer();
    loadTexture(m_strTextureFile.c_str(), m_eImageTexType);
    CCNodeRGBA::addChild(m_pImageRenderer, -1, -1);
    if (able) {
        // The call below overwrites m_bPrevIgnoreSize with false, so the earlier setting is saved
        // and written back: if content adapt was on, turning nine-slice off later turns it on
        // again.
        const bool ignoreBefore = m_bIgnoreSize;
        ignoreContentAdaptWithSize(false);
        m_bPrevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
    }
    setCapInsets(m_capInsets);
}

void ImageView::setCapInsets(const CCRect &capInsets)
{
    m_capInsets = capInsets;
    if (m_bScale9Enabled && m_pImageRenderer) {
        static_cast<CCScale9Sprite *>(m_pImageRenderer)->setCapInsets(capInsets);
    }
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    // With nine-slice on, true is refused, but false goes through and is remembered, so content
    // adapt then stays off after nine-slice is turned off.
    if (!m_bScale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        m_bPrevIgnoreSize = ignore;
    }
}

void ImageView::onSizeChanged()
{
    Widget::onSizeChanged();
    imageTextureScaleChangedWithSize();
}

void ImageView::imageTextureScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        // A nine-slice with content adapt still on is left as it is; setScale9Enabled passes
        // through this case, as its reload comes before it turns content adapt off.
        if (!m_bScale9Enabled) {
            m_pImageRenderer->setScale(1.0f);
            m_size = m_imageTextureSize;
        }
    } else if (m_bScale9Enabled) {
        static_cast<CCScale9Sprite *>(m_pImageRenderer)->setPreferredSize(m_size);
    } else {
        scaleRendererToSize(m_pImageRenderer, m_pImageRenderer->getContentSize(), m_size);
    }
}

void ImageView::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    if (m_pImageRenderer) {
        m_pImageRenderer->setAnchorPoint(anchor);
    }
}

// The size at load, not the fitted one: a 100x50 image shown at 200x100 still gives 100x50.
const CCSize &ImageView::getContentSize()
{
    return m_imageTextureSize;
}

CCNode *ImageView::getVirtualRenderer()
{
    return m_pImageRenderer;
}

void ImageView::updateTextureColor()
{
    updateColorToRenderer(m_pImageRenderer);
}

void ImageView::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pImageRenderer);
}

void ImageView::updateTextureRGBA()
{
    updateRGBAToRenderer(m_pImageRenderer);
}

void ImageView::updateFlippedX()
{
    // A nine-slice gets its size through setPreferredSize, which leaves the scale free to mirror
    // it with -1. A plain sprite's scale holds the size fit, so it uses the flip flag.
    if (m_bScale9Enabled) {
        m_pImageRenderer->setScaleX(m_bFlipX ? -1.0f : 1.0f);
    } else {
        static_cast<CCSprite *>(m_pImageRenderer)->setFlipX(m_bFlipX);
    }
}

void ImageView::updateFlippedY()
{
    if (m_bScale9Enabled) {
        m_pImageRenderer->setScaleY(m_bFlipY ? -1.0f : 1.0f);
    } else {
        static_cast<CCSprite *>(m_pImageRenderer)->setFlipY(m_bFlipY);
    }
}

Widget *ImageView::createCloneInstance()
{
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget *model)
{
    ImageView *imageView = dynamic_cast<ImageView *>(model);
    if (!imageView) {
        return;
    }
    // Needed when the switch below goes from nine-slice to plain, as setScale9Enabled then hands
    // this value to ignoreContentAdaptWithSize.
    m_bPrevIgnoreSize = imageView->m_bPrevIgnoreSize;
    setScale9Enabled(imageView->m_bScale9Enabled);
    // Turning nine-slice on remembers the clone's own setting; the source's is the one to return to.
    m_bPrevIgnoreSize = imageView->m_bPrevIgnoreSize;
    loadTexture(imageView->m_strTextureFile.c_str(), imageView->m_eImageTexType);
    setCapInsets(imageView->m_capInsets);
}

} // namespace ui
} // namespace tern2d
