/*
 * Turns a list of elements (text runs, images or caller-supplied nodes) into positioned child
 * nodes of one container. Edits to the list only set a dirty flag; visit() calls formatText(),
 * which drops the old renderers, builds new ones line by line and hands them to formarRenderers()
 * for placing. With content adapt on, everything goes into a single line and no width is counted.
 * With it off, the handle methods charge each width against m_fLeftSpaceWidth and open a new line
 * when it runs out. The line arrays hold renderers only during a rebuild, and init() must have
 * succeeded before elements are added.
 */
#include "Studio/GUI/UIWidgets/RichText.h"

#include <algorithm>

#include "Studio/GUI/System/Utf8Text.h"
#include "cocoa/CCArray.h"
#include "label_nodes/CCLabelTTF.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace ui {

namespace {

void tint(CCNode *renderer, const ccColor3B &color, GLubyte opacity)
{
    // A caller's node need not implement CCRGBAProtocol; one that does not keeps its own look.
    if (CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(renderer)) {
        rgba->setColor(color);
        rgba->setOpacity(opacity);
    }
}

} // namespace

// --- Elements ----------------------------------------------------------------------------------------------

RichElement::RichElement()
    : m_eType(RICH_TEXT)
    , m_nTag(0)
    , m_color(ccWHITE)
    , m_nOpacity(255)
{
}

RichElement::~RichElement() {}

bool RichElement::init(int tag, const ccColor3B &color, GLubyte opacity)
{
    m_nTag = tag;
    m_color = color;
    m_nOpacity = opacity;
    return true;
}

RichElementText::RichElementText()
    : m_fFontSize(0.0f)
{
    // formatText() picks its static_cast by this value, so each subclass must set the type that
    // matches its class.
    m_eType = RICH_TEXT;
}

RichElementText::~RichElementText() {}

RichElementText *RichElementText::create(int tag, const ccColor3B &color, GLubyte opacity, const char *text,
                                         const char *fontName, float fontSize)
{
    RichElementText *element = new RichElementText();
    element->init(tag, color, opacity, text, fontName, fontSize);
    element->autorelease();
    return element;
}

bool RichElementText::init(int tag, const ccColor3B &color, GLubyte opacity, const char *text, const char *fontName,
                           float fontSize)
{
    if (!RichElement::init(tag, color, opacity)) {
        return false;
    }
    // Building a std::string from a null pointer is undefined, hence the fallback to an empty
    // literal.
    m_strText = text ? text : "";
    m_strFontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    return true;
}

RichElementImage::RichElementImage()
{
    m_eType = RICH_IMAGE;
}

RichElementImage::~RichElementImage() {}

RichElementImage *RichElementImage::create(int tag, const ccColor3B &color, GLubyte opacity, const char *filePath)
{
    RichElementImage *element = new RichElementImage();
    if (element->init(tag, color, opacity, filePath)) {
        element->autorelease();
        return element;
    }
    // The element has not been given to the autorelease pool yet, so it is deleted directly; doing
    // both would free it twice.
    delete element;
    return nullptr;
}

bool RichElementImage::init(int tag, const ccColor3B &color, GLubyte opacity, const char *filePath)
{
    if (!filePath || !RichElement::init(tag, color, opacity)) {
        return false;
    }
    m_strFilePath = filePath;
    return true;
}

RichElementCustomNode::RichElementCustomNode()
    : m_pCustomNode(nullptr)
{
    m_eType = RICH_CUSTOM;
}

RichElementCustomNode::~RichElementCustomNode()
{
    // Still null when init() refused its arguments, since create() then deletes an element that
    // never took a node.
    if (m_pCustomNode) {
        m_pCustomNode->release();
    }
}

RichElementCustomNode *RichElementCustomNode::create(int tag, const ccColor3B &color, GLubyte opacity,
                                                     CCNode *customNode)
{
    RichElementCustomNode *element = new RichElementCustomNode();
    if (element->init(tag, color, opacity, customNode)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

bool RichElementCustomNode::init(int tag, const ccColor3B &color, GLubyte opacity, CCNode *customNode)
{
    if (!customNode || !RichElement::init(tag, color, opacity)) {
        return false;
    }
    // Retained before the old node is released: if init() is called again with the same node, its
    // count cannot reach zero in between.
    customNode->retain();
    if (m_pCustomNode) {
        m_pCustomNode->release();
    }
    m_pCustomNode = customNode;
    return true;
}

// --- RichText ----------------------------------------------------------------------------------------------

RichText::RichText()
    : m_bFormatTextDirty(true)
    , m_pRichElements(nullptr)
    , m_fLeftSpaceWidth(0.0f)
    , m_fVerticalSpace(0.0f)
    , m_pElementRenderersContainer(nullptr)
{
}

RichText::~RichText()
{
    for (CCArray *line : m_elementRenders) {
        line->release();
    }
    if (m_pRichElements) {
        m_pRichElements->release();
    }
}

RichText *RichText::create()
{
    RichText *text = new RichText();
    if (text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

bool RichText::init()
{
    if (!Widget::init()) {
        return false;
    }
    // CCArray::create() returns an autoreleased array, so the retain is what keeps it for the
    // widget's lifetime. The destructor gives it back.
    m_pRichElements = CCArray::create();
    m_pRichElements->retain();
    return true;
}

std::string RichText::getDescription() const
{
    return "RichText";
}

void RichText::initRenderer()
{
    m_pElementRenderersContainer = CCNode::create();
    m_pElementRenderersContainer->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The qualified name calls the node-level addChild() directly instead of going through virtual
    // dispatch.
    CCNodeRGBA::addChild(m_pElementRenderersContainer, 0, -1);
}

void RichText::insertElement(RichElement *element, int index)
{
    // An index equal to the count is accepted and appends. The sign is tested first because a
    // negative index would turn into a huge unsigned one.
    if (!element || index < 0 || static_cast<unsigned int>(index) > m_pRichElements->count()) {
        return;
    }
    m_pRichElements->insertObject(element, static_cast<unsigned int>(index));
    m_bFormatTextDirty = true;
}

void RichText::pushBackElement(RichElement *element)
{
    if (!element) {
        return;
    }
    m_pRichElements->addObject(element);
    m_bFormatTextDirty = true;
}

void RichText::removeElement(int index)
{
    // Unlike insertion, an index equal to the count is refused here, as no element stands there.
    if (index < 0 || static_cast<unsigned int>(index) >= m_pRichElements->count()) {
        return;
    }
    m_pRichElements->removeObjectAtIndex(static_cast<unsigned int>(index));
    m_bFormatTextDirty = true;
}

void RichText::removeElement(RichElement *element)
{
    // The membership test also keeps the layout from being rebuilt for an element that was never
    // in it.
    if (!element || !m_pRichElements->containsObject(element)) {
        return;
    }
    m_pRichElements->removeObject(element);
    m_bFormatTextDirty = true;
}

// --- Layout ------------------------------------------------------------------------------------------------

void RichText::formatText()
{
    // Several edits between two draws therefore cost one rebuild, and calling this again without a
    // change costs nothing.
    if (!m_bFormatTextDirty) {
        return;
    }
    // Custom nodes are used again from one rebuild to the next, so they must lose their old parent
    // before they are added again. They survive the removal because their elements retain them;
    // labels and sprites are made anew.
    m_pElementRenderersContainer->removeAllChildrenWithCleanup(true);
    for (CCArray *line : m_elementRenders) {
        line->release();
    }
    m_elementRenders.clear();
    // The first line starts with the whole width, as every new line does.
    addNewLine();
    for (unsigned int i = 0; i < m_pRichElements->count(); ++i) {
        RichElement *element = static_cast<RichElement *>(m_pRichElements->objectAtIndex(i));
        // With content adapt on, the renderers go straight into the single line opened above,
        // whatever their width. The handle methods, which may break lines, are used only in the
        // other case.
        if (m_bIgnoreSize) {
            CCNode *renderer = nullptr;
            switch (element->getType()) {
            case RichElement::RICH_TEXT: {
                RichElementText *text = static_cast<RichElementText *>(element);
                renderer = CCLabelTTF::create(text->getText().c_str(), text->getFontName().c_str(),
                                              text->getFontSize());
                break;
            }
            case RichElement::RICH_IMAGE:
                renderer = CCSprite::create(static_cast<RichElementImage *>(element)->getFilePath().c_str());
                break;
            case RichElement::RICH_CUSTOM:
                renderer = static_cast<RichElementCustomNode *>(element)->getCustomNode();
                break;
            }
            // An image that does not load has no renderer and is skipped.
            if (renderer) {
                // Here the element's colour and opacity reach images and custom nodes as well as
                // text, whereas the wrapping path applies them to text only.
                tint(renderer, element->getColor(), element->getOpacity());
                pushToContainer(renderer);
            }
            continue;
        }
        switch (element->getType()) {
        case RichElement::RICH_TEXT: {
            RichElementText *text = static_cast<RichElementText *>(element);
            handleTextRenderer(text->getText(), text->getFontName(), text->getFontSize(), element->getColor(),
                               element->getOpacity());
            break;
        }
        case RichElement::RICH_IMAGE:
            handleImageRenderer(static_cast<RichElementImage *>(element)->getFilePath(), element->getColor(),
                                element->getOpacity());
            break;
        case RichElement::RICH_CUSTOM:
            handleCustomRenderer(static_cast<RichElementCustomNode *>(element)->getCustomNode());
            break;
        }
    }
    // Must come after the loop: a line's height, and so the position of everything on it, is known
    // only once the line is complete.
    formarRenderers();
    m_bFormatTextDirty = false;
}

void RichText::addNewLine()
{
    // The wrapping width is the custom size and not m_size, because formarRenderers() overwrites
    // m_size with the result of the layout.
    m_fLeftSpaceWidth = m_customSize.width;
    CCArray *line = CCArray::create();
    line->retain();
    m_elementRenders.push_back(line);
}

void RichText::pushToContainer(CCNode *renderer)
{
    // The array retains the renderer, which keeps a freshly created, autoreleased one alive until
    // it joins the container. At least one line must be open, which formatText() sees to before
    // its loop.
    m_elementRenders.back()->addObject(renderer);
}

// Places a text run, splitting it between whole characters where it overflows the line. The split
// estimates equal character widths. Every pass either places at least one character or moves to a fresh
// line, so placement always ends and no byte is lost.
void RichText::handleTextRenderer(const std::string &text, const std::string &fontName, float fontSize,
                                  const ccColor3B &color, GLubyte opacity)
{
    std::string rest = text;
    while (!rest.empty()) {
        // Measures all that is left of the run. After a split or a move to a new line the
        // remainder is measured again, against the full width.
        CCLabelTTF *label = CCLabelTTF::create(rest.c_str(), fontName.c_str(), fontSize);
        if (!label) {
            return;
        }
        const float width = label->getContentSize().width;
        // Nothing to show, and nothing to divide the overflow by.
        if (!(width > 0.0f)) {
            return;
        }
        // Ending at exactly zero still counts as fitting. When the run does not fit, the negative
        // value is the overflow; each path from there opens a new line, which resets it.
        m_fLeftSpaceWidth -= width;
        if (m_fLeftSpaceWidth >= 0.0f) {
            tint(label, color, opacity);
            pushToContainer(label);
            return;
        }
        // The share of the run that sticks out. With 100 left and a run of 16 characters 160 wide,
        // the space becomes -60, the overstep 0.375 and the estimate 16 * 0.625 = 10 characters
        // for this line, leaving 6 for the next.
        const float overstep = -m_fLeftSpaceWidth / width;
        const int count = utf8CharacterCount(rest);
        int fits = static_cast<int>(count * (1.0f - overstep));
        // The upper bound makes at least one character move on, since the run as a whole is known
        // not to fit. The lower bound matters after an oversized node: with -30 left and a run 60
        // wide the overstep is 1.5, which would give a negative count.
        fits = std::max(0, std::min(fits, count - 1));
        if (fits == 0) {
            if (m_elementRenders.back()->count() > 0) {
                // Not even one character fits behind what the line holds: the whole run starts a new line.
                addNewLine();
                continue;
            }
            // A character wider than an empty line gets that line to itself; the rest goes on below.
            fits = 1;
        }
        // Turns the character count into a byte offset, so that a multi-byte UTF-8 character is
        // not cut in half.
        const size_t cut = utf8PrefixLength(rest, fits);
        CCLabelTTF *left = CCLabelTTF::create(rest.substr(0, cut).c_str(), fontName.c_str(), fontSize);
        if (left) {
            tint(left, color, opacity);
            pushToContainer(left);
        }
        // Erased whether or not a label could be made for the left part, so the loop advances on
        // each split.
        rest.erase(0, cut);
        addNewLine();
    }
}

void RichText::handleImageRenderer(const std::string &filePath, const ccColor3B &, GLubyte)
{
    // While wrapping an image keeps its own colour and opacity.
    if (CCSprite *image = CCSprite::create(filePath.c_str())) {
        // An image wraps as one unbreakable block, just like a custom node.
        handleCustomRenderer(image);
    }
}

void RichText::handleCustomRenderer(CCNode *renderer)
{
    const float width = renderer->getContentSize().width;
    m_fLeftSpaceWidth -= width;
    // With a line width of 100, 30 left and a node 50 wide, the space drops to -20, so the node
    // opens a new line and leaves 50 there. A node wider than a whole line leaves a negative value
    // behind, which sends whatever has a width and follows it to the next line.
    if (m_fLeftSpaceWidth < 0.0f) {
        addNewLine();
        m_fLeftSpaceWidth -= width;
    }
    pushToContainer(renderer);
}

void RichText::formarRenderers()
{
    if (m_bIgnoreSize) {
        float width = 0.0f;
        float height = 0.0f;
        // Without wrapping no second line is ever opened, so the front line holds all the
        // renderers.
        CCArray *line = m_elementRenders.front();
        for (unsigned int k = 0; k < line->count(); ++k) {
            CCNode *renderer = static_cast<CCNode *>(line->objectAtIndex(k));
            // With the anchor at the lower left corner, a position is simply the sum of the widths
            // before it, and all renderers stand on the same bottom edge.
            renderer->setAnchorPoint(CCPointZero);
            renderer->setPosition(CCPoint(width, 0.0f));
            m_pElementRenderersContainer->addChild(renderer, 1, static_cast<int>(k));
            const CCSize size = renderer->getContentSize();
            width += size.width;
            height = std::max(height, size.height);
        }
        m_pElementRenderersContainer->setContentSize(CCSize(width, height));
        // With content adapt on the widget takes the size of its content: the summed widths by the
        // greatest height.
        m_size = m_pElementRenderersContainer->getContentSize();
    } else {
        // Node coordinates grow upwards, so the layout starts at the top edge and subtracts.
        float y = m_customSize.height;
        int i = 0;
        for (CCArray *line : m_elementRenders) {
            float lineHeight = 0.0f;
            for (unsigned int k = 0; k < line->count(); ++k) {
                lineHeight = std::max(lineHeight, static_cast<CCNode *>(line->objectAtIndex(k))->getContentSize().height);
            }
            y -= lineHeight + m_fVerticalSpace;
            float x = 0.0f;
            for (unsigned int k = 0; k < line->count(); ++k) {
                CCNode *renderer = static_cast<CCNode *>(line->objectAtIndex(k));
                renderer->setAnchorPoint(CCPointZero);
                renderer->setPosition(CCPoint(x, y));
                m_pElementRenderersContainer->addChild(renderer, 1, 10 * i + static_cast<int>(k));
                x += renderer->getContentSize().width;
            }
            ++i;
        }
        m_pElementRenderersContainer->setContentSize(m_size);
        m_size = m_customSize;
    }
    // The container now retains the renderers as its children, so the arrays can go.
    for (CCArray *line : m_elementRenders) {
        line->release();
    }
    m_elementRenders.clear();
}

// --- Widget ------------------------------------------------------------------------------------------------

void RichText::visit()
{
    // Rebuilt before the base class draws, so a change shows in the same frame. A hidden widget
    // stays dirty and puts the work off until it is visible.
    if (m_bVisible) {
        formatText();
    }
    Widget::visit();
}

void RichText::ignoreContentAdaptWithSize(bool ignore)
{
    // Compared before the base call, which is expected to change the flag. The two modes lay out
    // differently, so a switch needs a rebuild.
    if (m_bIgnoreSize != ignore) {
        m_bFormatTextDirty = true;
        Widget::ignoreContentAdaptWithSize(ignore);
    }
}

void RichText::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    // The container follows the widget's anchor so that the lines shift with it. It must already
    // exist, so initRenderer() has to have run.
    m_pElementRenderersContainer->setAnchorPoint(anchor);
}

const CCSize &RichText::getContentSize()
{
    // This is the result of the last rebuild. A caller that needs the size after a change and
    // before the next draw must call formatText() first.
    return m_pElementRenderersContainer->getContentSize();
}

} // namespace ui
} // namespace tern2d
