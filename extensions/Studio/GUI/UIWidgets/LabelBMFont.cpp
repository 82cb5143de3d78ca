/*
 * Shows bitmap-font text through a CCLabelBMFont child that is replaced whenever a new font file
 * is set. The text lives in the widget, so it survives such a replacement and a font that fails to
 * load. m_bFntFileHasInit decides whether setText reaches the renderer or only stores the text,
 * and the fit runs again after each change of font or shown text.
 */
#include "Studio/GUI/UIWidgets/LabelBMFont.h"

#include "Studio/GUI/System/RendererImage.h"
#include "label_nodes/CCLabelBMFont.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

ObjectFactory::TInfo LabelBMFont::Type("LabelBMFont", &LabelBMFont::createInstance);

LabelBMFont::LabelBMFont()
    : m_pLabelBMFontRenderer(nullptr)
    , m_bFntFileHasInit(false)
{
}

LabelBMFont::~LabelBMFont() {}

LabelBMFont *LabelBMFont::create()
{
    LabelBMFont *label = new LabelBMFont();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

CCObject *LabelBMFont::createInstance()
{
    return create();
}

std::string LabelBMFont::getDescription() const
{
    return "LabelBMFont";
}

void LabelBMFont::initRenderer()
{
    m_pLabelBMFontRenderer = CCLabelBMFont::create();
    CCNodeRGBA::addChild(m_pLabelBMFontRenderer, -1, -1);
}

void LabelBMFont::setFntFile(const char *fileName)
{
    if (!fileName || !*fileName || !rendersReady()) {
        return;
    }
    m_strFntFileName = fileName;
    if (m_pLabelBMFontRenderer) {
        // Removal releases the old renderer, so initRenderer must follow at once to give the
        // pointer a live node again.
        CCNodeRGBA::removeChild(m_pLabelBMFontRenderer, true);
    }
    initRenderer();
    // Only a font that loaded makes the text visible; otherwise the text waits for the next font.
    m_bFntFileHasInit = m_pLabelBMFontRenderer->initWithString("", fileName, -1, kCCTextAlignmentLeft, CCPointZero);
    updateAnchorPoint();
    // Needed here as well as in setText, which returns before its own fit when the font did not
    // load.
    labelBMFontScaleChangedWithSize();
    // setText assigns to m_strStringValue; the copy keeps its argument from pointing into the
    // string being overwritten.
    const std::string text = m_strStringValue;
    setText(text.c_str());
}

void LabelBMFont::setText(const char *value)
{
    if (!value) {
        return;
    }
    // Stored before the font test, so that setFntFile can show it later.
    m_strStringValue = value;
    if (!m_bFntFileHasInit) {
        return;
    }
    m_pLabelBMFontRenderer->setString(value);
    labelBMFontScaleChangedWithSize();
}

void LabelBMFont::onSizeChanged()
{
    Widget::onSizeChanged();
    labelBMFontScaleChangedWithSize();
}

void LabelBMFont::labelBMFontScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        // Following the text, the widget takes its unscaled size: text of 80 x 20 makes m_size 80
        // x 20.
        m_pLabelBMFontRenderer->setScale(1.0f);
        m_size = m_pLabelBMFontRenderer->getContentSize();
        return;
    }
    scaleRendererToSize(m_pLabelBMFontRenderer, m_pLabelBMFontRenderer->getContentSize(), m_size);
}

void LabelBMFont::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    if (m_pLabelBMFontRenderer) {
        m_pLabelBMFontRenderer->setAnchorPoint(anchor);
    }
}

const CCSize &LabelBMFont::getContentSize()
{
    return m_pLabelBMFontRenderer ? m_pLabelBMFontRenderer->getContentSize() : m_size;
}

CCNode *LabelBMFont::getVirtualRenderer()
{
    return m_pLabelBMFontRenderer;
}

void LabelBMFont::updateTextureColor()
{
    updateColorToRenderer(m_pLabelBMFontRenderer);
}

void LabelBMFont::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pLabelBMFontRenderer);
}

void LabelBMFont::updateTextureRGBA()
{
    updateRGBAToRenderer(m_pLabelBMFontRenderer);
}

Widget *LabelBMFont::createCloneInstance()
{
    return LabelBMFont::create();
}

void LabelBMFont::copySpecialProperties(Widget *model)
{
    LabelBMFont *label = dynamic_cast<LabelBMFont *>(model);
    if (!label) {
        return;
    }
    // The font goes first so that the text is laid out with it. A source without a font passes an
    // empty name, which is ignored, and the clone still keeps the text.
    setFntFile(label->m_strFntFileName.c_str());
    setText(label->m_strStringValue.c_str());
}

} // namespace ui
} // namespace tern2d
