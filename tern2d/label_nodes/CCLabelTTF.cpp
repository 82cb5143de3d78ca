/*
 * Draws a text as a single sprite whose texture is rasterised from a font name, a size and a
 * layout box. Each factory ends in the longest initWithString, which stores the layout and font
 * values and then calls setString. From there updateTexture collects the fields into a
 * ccFontDefinition, has a new texture rendered from it and fits the sprite's rectangle to the
 * result. The setters compare first and render only on a real change, so several changes in a row
 * cost one rendering each while there is text.
 */
#include "label_nodes/CCLabelTTF.h"

#include <climits>
#include <cmath>
#include <new>

#include "CCDirector.h"
#include "shaders/CCShaderCache.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

namespace {

// The engine's default name; the font registry maps it to the platform's own sans.
const char *const kDefaultFontName = "Helvetica";
const float kDefaultFontSize = 12.0f;

// Truncated towards zero like a plain conversion, but a size no int holds stays the largest int, which
// the rasteriser then refuses.
int truncatedSize(float value)
{
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
    // where converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    // INT_MAX has no exact float and rounds up to 2147483648, so the test needs >= to catch that
    // value too; the next float below, 2147483520, fits an int.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    // Only values inside the int range get here, so the cast just drops the fraction: 18.9 gives
    // 18 and -0.5 gives 0.
    return static_cast<int>(value);
}

// Finishes a two-step construction: takes over a label fresh from new together with its init
// result. The label must not be null, which the callers check before they run init.
template <class Label>
Label *autoreleased(Label *label, bool ok)
{
    if (!ok) {
        // Nothing else owns the label yet, so it is deleted directly instead of going through the
        // reference count.
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

} // namespace

CCLabelTTF::CCLabelTTF()
    : m_tDimensions(0, 0)
    , m_hAlignment(kCCTextAlignmentCenter)
    , m_vAlignment(kCCVerticalTextAlignmentTop)
    , m_fFontSize(0.0f)
    , m_shadowEnabled(false)
    , m_shadowOffset(0, 0)
    , m_shadowOpacity(0.0f)
    , m_shadowBlur(0.0f)
    , m_strokeEnabled(false)
    , m_strokeColor(ccBLACK)
    , m_strokeSize(0.0f)
    , m_textFillColor(ccWHITE)
{
}

CCLabelTTF::~CCLabelTTF() {}

CCLabelTTF *CCLabelTTF::create()
{
    CCLabelTTF *label = new (std::nothrow) CCLabelTTF();
    return label ? autoreleased(label, label->init()) : nullptr;
}

// Centres the text horizontally, whereas the initWithString with the same three arguments aligns
// it left.
CCLabelTTF *CCLabelTTF::create(const char *string, const char *fontName, float fontSize)
{
    return create(string, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

CCLabelTTF *CCLabelTTF::create(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                               CCTextAlignment hAlignment)
{
    return create(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

CCLabelTTF *CCLabelTTF::create(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                               CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    CCLabelTTF *label = new (std::nothrow) CCLabelTTF();
    return label ? autoreleased(label, label->initWithString(string, fontName, fontSize, dimensions, hAlignment,
                                                             vAlignment))
                 : nullptr;
}

bool CCLabelTTF::init()
{
    return initWithString("", kDefaultFontName, kDefaultFontSize, CCSize(0, 0), kCCTextAlignmentLeft,
                          kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char *string, const char *fontName, float fontSize)
{
    return initWithString(string, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentLeft,
                          kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                                CCTextAlignment hAlignment)
{
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                                CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    // The sprite's own setup, not a subclass's init().
    if (!CCSprite::init())
        return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // The fields are filled before setString because that call renders at once and reads them all.
    m_tDimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_pFontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    // On a new label an empty or null text equals the initial m_string, so setString returns early
    // and no texture is rendered until a text arrives.
    setString(string);
    return true;
}

// Null counts as empty text. Going from some text to none still renders, which is how the old
// picture disappears.
void CCLabelTTF::setString(const char *label)
{
    const char *text = label ? label : "";
    if (m_string == text)
        return;
    m_string = text;
    updateTexture();
}

const char *CCLabelTTF::getString()
{
    // The pointer refers to the label's own buffer, so it is good only until the text changes or
    // the label is destroyed.
    return m_string.c_str();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment)
{
    if (alignment == m_hAlignment)
        return;
    m_hAlignment = alignment;
    // With no text there is nothing to redraw; the stored value takes effect when the next text is
    // rendered. The other setters below do the same.
    if (!m_string.empty())
        updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment verticalAlignment)
{
    if (verticalAlignment == m_vAlignment)
        return;
    m_vAlignment = verticalAlignment;
    if (!m_string.empty())
        updateTexture();
}

void CCLabelTTF::setDimensions(const CCSize &dim)
{
    if (dim.width == m_tDimensions.width && dim.height == m_tDimensions.height)
        return;
    m_tDimensions = dim;
    if (!m_string.empty())
        updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize)
{
    if (fontSize == m_fFontSize)
        return;
    m_fFontSize = fontSize;
    if (!m_string.empty())
        updateTexture();
}

void CCLabelTTF::setFontName(const char *fontName)
{
    const char *name = fontName ? fontName : "";
    if (m_pFontName == name)
        return;
    m_pFontName = name;
    if (!m_string.empty())
        updateTexture();
}

// Builds a new texture on every call instead of altering the current one. Returns false only when
// the texture object cannot be allocated, and the sprite then keeps its old texture and rectangle.
bool CCLabelTTF::updateTexture()
{
    CCTexture2D *texture = new (std::nothrow) CCTexture2D();
    if (!texture)
        return false;
    ccFontDefinition definition = _prepareTextDefinition(true);
    // A text that cannot be rendered (nothing to show, no room) leaves an empty texture: the label then
    // shows nothing and has no size.
    texture->initWithString(m_string.c_str(), &definition);
    setTexture(texture);
    // Gives up the reference that came with new, leaving the sprite as the holder; without this
    // each text change would leak a texture.
    texture->release();

    const CCSize size = m_pobTexture ? m_pobTexture->getContentSize() : CCSize(0, 0);
    // Follows setTexture because the size is read from the texture now installed; the rectangle
    // must match it, as a new text rarely has the old one's extent.
    setTextureRect(CCRect(0, 0, size.width, size.height));
    return true;
}

ccFontDefinition CCLabelTTF::_prepareTextDefinition(bool adjustForResolution)
{
    const float scale = adjustForResolution ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
    ccFontDefinition definition;
    // Scaled first and truncated afterwards, so fractions can survive: 12.5 at a factor of 2 gives
    // 25, while truncating first would give 24. At a factor of 1 it gives 12.
    definition.m_fontSize = truncatedSize(m_fFontSize * scale);
    definition.m_fontName = m_pFontName;
    definition.m_alignment = m_hAlignment;
    definition.m_vertAlignment = m_vAlignment;
    // A box of 0 by 0 stays so at any finite scale.
    definition.m_dimensions = CCSize(m_tDimensions.width * scale, m_tDimensions.height * scale);

    if (m_strokeEnabled) {
        definition.m_stroke.m_strokeEnabled = true;
        definition.m_stroke.m_strokeColor = m_strokeColor;
        // Lengths are multiplied by the scale so that the stroke keeps its proportion to the
        // glyphs: a size of 1.5 at a factor of 2 becomes 3.
        definition.m_stroke.m_strokeSize = m_strokeSize * scale;
    } else {
        definition.m_stroke.m_strokeEnabled = false;
    }
    if (m_shadowEnabled) {
        definition.m_shadow.m_shadowEnabled = true;
        // Blur and opacity are passed on unscaled; of the shadow's values only the offset follows
        // the content scale.
        definition.m_shadow.m_shadowBlur = m_shadowBlur;
        definition.m_shadow.m_shadowOpacity = m_shadowOpacity;
        definition.m_shadow.m_shadowOffset = CCSize(m_shadowOffset.width * scale, m_shadowOffset.height * scale);
    } else {
        definition.m_shadow.m_shadowEnabled = false;
    }
    definition.m_fontFillColor = m_textFillColor;
    return definition;
}

} // namespace tern2d
