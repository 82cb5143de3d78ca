/*
 * Draws text from a character map through a UICCLabelAtlas child, which is created empty and
 * initialised later by setProperty. The widget keeps its own copy of the text, map name, cell size
 * and start text, so that a clone can be built by replaying them through setProperty. Changes of
 * text or map end in labelAtlasScaleChangedWithSize, which either takes over the text's size or
 * stretches the renderer to the widget. When a map fails to load, the renderer is replaced, so a
 * pointer to it must not be kept across setProperty.
 */
#include "Studio/GUI/UIWidgets/LabelAtlas.h"

#include "Studio/GUI/System/RendererImage.h"
#include "textures/CCTextureAtlas.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

// --- UICCLabelAtlas ----------------------------------------------------------------------------------------

UICCLabelAtlas::UICCLabelAtlas()
    : m_bUpdatingOpacity(false)
{
}

UICCLabelAtlas::~UICCLabelAtlas() {}

UICCLabelAtlas *UICCLabelAtlas::create()
{
    UICCLabelAtlas *renderer = new UICCLabelAtlas();
    renderer->autorelease();
    return renderer;
}

void UICCLabelAtlas::draw()
{
    // There is no texture atlas until an initialisation has succeeded, and the base class draws
    // through that atlas.
    if (m_pTextureAtlas) {
        CCLabelAtlas::draw();
    }
}

// The outer call raises the flag and passes the value to setOpacity. If that cascades back here,
// the nested call sees the flag and goes to the base method, which ends the loop; without the flag
// the two would call each other endlessly. A cascaded 128 thus becomes the renderer's own opacity
// as well as the displayed one.
void UICCLabelAtlas::updateDisplayedOpacity(GLubyte opacity)
{
    if (m_bUpdatingOpacity) {
        CCLabelAtlas::updateDisplayedOpacity(opacity);
        return;
    }
    m_bUpdatingOpacity = true;
    setOpacity(opacity);
    m_bUpdatingOpacity = false;
}

// --- LabelAtlas --------------------------------------------------------------------------------------------

ObjectFactory::TInfo LabelAtlas::Type("LabelAtlas", &LabelAtlas::createInstance);

LabelAtlas::LabelAtlas()
    : m_pLabelAtlasRenderer(nullptr)
    , m_nItemWidth(0)
    , m_nItemHeight(0)
{
}

LabelAtlas::~LabelAtlas() {}

LabelAtlas *LabelAtlas::create()
{
    LabelAtlas *label = new LabelAtlas();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

CCObject *LabelAtlas::createInstance()
{
    return create();
}

std::string LabelAtlas::getDescription() const
{
    return "LabelAtlas";
}

// Also runs from setProperty after a failed load, where the old child must be removed first or
// both would stay attached.
void LabelAtlas::initRenderer()
{
    m_pLabelAtlasRenderer = UICCLabelAtlas::create();
    CCNodeRGBA::addChild(m_pLabelAtlasRenderer, -1, -1);
}

// The arguments are stored before the renderer is looked at, so they are kept even if the load
// fails. The start character is the first byte taken as unsigned: "0" gives 48, and a byte of 0xE9
// gives 233 instead of a sign-extended huge number.
void LabelAtlas::setProperty(const std::string &stringValue, const std::string &charMapFile, int itemWidth,
                             int itemHeight, const std::string &startCharMap)
{
    m_strStringValue = stringValue;
    m_strCharMapFileName = charMapFile;
    m_nItemWidth = itemWidth;
    m_nItemHeight = itemHeight;
    m_strStartCharMap = startCharMap;
    if (!m_pLabelAtlasRenderer) {
        return;
    }
    // An empty start text gives its terminating zero as the first character.
    const unsigned int startChar = static_cast<unsigned char>(startCharMap.c_str()[0]);
    // A negative cell size would wrap round to a huge one: it is refused as an empty cell is.
    const unsigned int width = itemWidth > 0 ? static_cast<unsigned int>(itemWidth) : 0;
    const unsigned int height = itemHeight > 0 ? static_cast<unsigned int>(itemHeight) : 0;
    if (!m_pLabelAtlasRenderer->initWithString(stringValue.c_str(), charMapFile.c_str(), width, height, startChar)) {
        // The failed init left the renderer as it was, possibly with an earlier character map: a fresh
        // renderer without one draws nothing and still holds the text.
        CCNodeRGBA::removeChild(m_pLabelAtlasRenderer, true);
        initRenderer();
        m_pLabelAtlasRenderer->setString(stringValue.c_str());
    }
    // Initialising resets the atlas node's colour; the widget's own stays on its renderer.
    updateRGBAToRenderer(m_pLabelAtlasRenderer);
    // Anchor and fit come after the branch so that they reach whichever renderer is now held. The
    // fit is last because it measures the text just laid out.
    updateAnchorPoint();
    labelAtlasScaleChangedWithSize();
}

void LabelAtlas::setStringValue(const std::string &value)
{
    // Kept in step with the renderer because copySpecialProperties reads this field, not the
    // renderer's text.
    m_strStringValue = value;
    if (!m_pLabelAtlasRenderer) {
        return;
    }
    m_pLabelAtlasRenderer->setString(value.c_str());
    labelAtlasScaleChangedWithSize();
}

const char *LabelAtlas::getStringValue() const
{
    // The text belongs to the renderer, which setProperty may destroy; copy it to keep it longer.
    return m_pLabelAtlasRenderer ? m_pLabelAtlasRenderer->getString() : "";
}

void LabelAtlas::onSizeChanged()
{
    Widget::onSizeChanged();
    labelAtlasScaleChangedWithSize();
}

void LabelAtlas::labelAtlasScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        m_pLabelAtlasRenderer->setScale(1.0f);
        // The widget follows the text: "123" in 10 x 16 cells makes it 30 x 16. In the other mode
        // a 60 x 32 widget has that same text stretched over it.
        m_size = m_pLabelAtlasRenderer->getContentSize();
        return;
    }
    scaleRendererToSize(m_pLabelAtlasRenderer, m_pLabelAtlasRenderer->getContentSize(), m_size);
}

void LabelAtlas::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    if (m_pLabelAtlasRenderer) {
        m_pLabelAtlasRenderer->setAnchorPoint(anchor);
    }
}

const CCSize &LabelAtlas::getContentSize()
{
    return m_pLabelAtlasRenderer ? m_pLabelAtlasRenderer->getContentSize() : m_size;
}

CCNode *LabelAtlas::getVirtualRenderer()
{
    return m_pLabelAtlasRenderer;
}

void LabelAtlas::updateTextureColor()
{
    updateColorToRenderer(m_pLabelAtlasRenderer);
}

void LabelAtlas::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pLabelAtlasRenderer);
}

void LabelAtlas::updateTextureRGBA()
{
    updateRGBAToRenderer(m_pLabelAtlasRenderer);
}

Widget *LabelAtlas::createCloneInstance()
{
    return LabelAtlas::create();
}

void LabelAtlas::copySpecialProperties(Widget *model)
{
    LabelAtlas *label = dynamic_cast<LabelAtlas *>(model);
    if (!label) {
        return;
    }
    // One call carries all the state. A source that never had a map passes zero cells, and the
    // clone ends up with a renderer that draws nothing.
    setProperty(label->m_strStringValue, label->m_strCharMapFileName, label->m_nItemWidth, label->m_nItemHeight,
                label->m_strStartCharMap);
}

} // namespace ui
} // namespace tern2d
