/*
 * Shows text through a CCLabelTTF child and keeps that child's scale in step with the widget's
 * size. The setters for text, font size, font name and alignment push the value to the renderer,
 * then call labelScaleChangedWithSize, since a change can alter the measured text. That fit also
 * stores the normal scale, which the pressed look adds to and the normal look returns to. The
 * renderer exists only once initRenderer has run: the text and font setters test for it, while the
 * press, flip, colour and fit methods take it for granted.
 */
#include "Studio/GUI/UIWidgets/Label.h"

#include "label_nodes/CCLabelTTF.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

ObjectFactory::TInfo Label::Type("Label", &Label::createInstance);

Label::Label()
    : m_bTouchScaleChangeEnabled(false)
    , m_fNormalScaleValueX(1.0f)
    , m_fNormalScaleValueY(1.0f)
    , m_strFontName("Thonburi")
    , m_nFontSize(10)
    , m_fOnSelectedScaleOffset(0.5f)
    , m_pLabelRenderer(nullptr)
{
}

Label::~Label() {}

Label *Label::create()
{
    Label *label = new Label();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    // A label that failed init has not joined the autorelease pool yet, so a plain delete is its
    // only release.
    delete label;
    return nullptr;
}

CCObject *Label::createInstance()
{
    return create();
}

bool Label::init()
{
    return Widget::init();
}

std::string Label::getDescription() const
{
    return "Label";
}

void Label::initRenderer()
{
    m_pLabelRenderer = CCLabelTTF::create();
    // The widget's child list holds the reference; m_pLabelRenderer is a plain pointer, valid
    // while the child stays attached.
    CCNodeRGBA::addChild(m_pLabelRenderer, -1, -1);
}

void Label::setText(const std::string &text)
{
    if (!m_pLabelRenderer) {
        return;
    }
    m_pLabelRenderer->setString(text.c_str());
    labelScaleChangedWithSize();
}

const char *Label::getStringValue()
{
    return m_pLabelRenderer ? m_pLabelRenderer->getString() : "";
}

int Label::getStringLength()
{
    // Counts up to the terminating zero, so a two-byte UTF-8 letter such as "é" adds 2.
    return static_cast<int>(std::string(getStringValue()).size());
}

void Label::setFontSize(int size)
{
    m_nFontSize = size;
    if (!m_pLabelRenderer) {
        return;
    }
    m_pLabelRenderer->setFontSize(static_cast<float>(size));
    labelScaleChangedWithSize();
}

void Label::setFontName(const std::string &name)
{
    m_strFontName = name;
    if (!m_pLabelRenderer) {
        return;
    }
    m_pLabelRenderer->setFontName(name.c_str());
    labelScaleChangedWithSize();
}

void Label::setTextAreaSize(const CCSize &size)
{
    if (!m_pLabelRenderer) {
        return;
    }
    m_pLabelRenderer->setDimensions(size);
    labelScaleChangedWithSize();
}

const CCSize &Label::getTextAreaSize()
{
    return m_pLabelRenderer ? m_pLabelRenderer->getDimensions() : CCSizeZero;
}

void Label::setTextHorizontalAlignment(CCTextAlignment alignment)
{
    if (!m_pLabelRenderer) {
        return;
    }
    m_pLabelRenderer->setHorizontalAlignment(alignment);
    labelScaleChangedWithSize();
}

CCTextAlignment Label::getTextHorizontalAlignment()
{
    return m_pLabelRenderer ? m_pLabelRenderer->getHorizontalAlignment() : kCCTextAlignmentLeft;
}

void Label::setTextVerticalAlignment(CCVerticalTextAlignment alignment)
{
    if (!m_pLabelRenderer) {
        return;
    }
    m_pLabelRenderer->setVerticalAlignment(alignment);
    labelScaleChangedWithSize();
}

CCVerticalTextAlignment Label::getTextVerticalAlignment()
{
    return m_pLabelRenderer ? m_pLabelRenderer->getVerticalAlignment() : kCCVerticalTextAlignmentTop;
}

void Label::onPressStateChangedToNormal()
{
    if (m_bTouchScaleChangeEnabled) {
        m_pLabelRenderer->setScaleX(m_fNormalScaleValueX);
        m_pLabelRenderer->setScaleY(m_fNormalScaleValueY);
    }
}

void Label::onPressStateChangedToPressed()
{
    if (m_bTouchScaleChangeEnabled) {
        // The offset is added to the fitted scale, not multiplied: with 0.5, a normal scale of 1
        // becomes 1.5 and one of 2 becomes 2.5.
        m_pLabelRenderer->setScaleX(m_fNormalScaleValueX + m_fOnSelectedScaleOffset);
        m_pLabelRenderer->setScaleY(m_fNormalScaleValueY + m_fOnSelectedScaleOffset);
    }
}

void Label::onPressStateChangedToDisabled() {}

void Label::onSizeChanged()
{
    Widget::onSizeChanged();
    labelScaleChangedWithSize();
}

void Label::labelScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        // The box is cleared before measuring, so that m_size takes the natural size of the text
        // and not that of an earlier wrapping box.
        m_pLabelRenderer->setDimensions(CCSizeZero);
        m_pLabelRenderer->setScale(1.0f);
        m_size = m_pLabelRenderer->getContentSize();
        m_fNormalScaleValueX = m_fNormalScaleValueY = 1.0f;
        return;
    }
    m_pLabelRenderer->setDimensions(m_size);
    const CCSize text = m_pLabelRenderer->getContentSize();
    // Text without area would make the divisions below divide by zero.
    if (text.width <= 0 || text.height <= 0) {
        m_pLabelRenderer->setScale(1.0f);
        return;
    }
    // Each axis is fitted by itself: a 200 x 60 widget over text measured at 100 x 40 gets scales
    // 2 and 1.5.
    m_fNormalScaleValueX = m_size.width / text.width;
    m_fNormalScaleValueY = m_size.height / text.height;
    m_pLabelRenderer->setScaleX(m_fNormalScaleValueX);
    m_pLabelRenderer->setScaleY(m_fNormalScaleValueY);
}

void Label::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    if (m_pLabelRenderer) {
        // Widget and renderer share one anchor, so the text keeps covering the widget's own area.
        m_pLabelRenderer->setAnchorPoint(anchor);
    }
}

const CCSize &Label::getContentSize()
{
    // This is the unscaled size: text measured at 100 wide and stretched to a 200 wide widget
    // still reports 100.
    return m_pLabelRenderer ? m_pLabelRenderer->getContentSize() : m_size;
}

CCNode *Label::getVirtualRenderer()
{
    return m_pLabelRenderer;
}

void Label::updateFlippedX()
{
    m_pLabelRenderer->setFlipX(m_bFlipX);
}

void Label::updateFlippedY()
{
    m_pLabelRenderer->setFlipY(m_bFlipY);
}

void Label::updateTextureColor()
{
    updateColorToRenderer(m_pLabelRenderer);
}

void Label::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pLabelRenderer);
}

void Label::updateTextureRGBA()
{
    updateRGBAToRenderer(m_pLabelRenderer);
}

Widget *Label::createCloneInstance()
{
    return Label::create();
}

void Label::copySpecialProperties(Widget *model)
{
    Label *label = dynamic_cast<Label *>(model);
    if (!label) {
        return;
    }
    CCLabelTTF *renderer = label->m_pLabelRenderer;
    setFontName(label->m_strFontName);
    // Size, text and alignments are read from the source's renderer, which holds what is really
    // drawn; a fractional size is cut, so 20.5 becomes 20.
    setFontSize(static_cast<int>(renderer->getFontSize()));
    setText(renderer->getString());
    setTouchScaleChangeEnabled(label->m_bTouchScaleChangeEnabled);
    setTextHorizontalAlignment(renderer->getHorizontalAlignment());
    setTextVerticalAlignment(renderer->getVerticalAlignment());
    setTextAreaSize(renderer->getDimensions());
}

} // namespace ui
} // namespace tern2d
