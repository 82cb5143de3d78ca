/*
 * Builds the panel widget: it places its widget children by linear or relative rules, cuts their
 * drawing to its own rectangle, and draws a colour, gradient or image behind them. Changes to
 * children, size or layout type only mark the arrangement dirty; doLayout does the placing when
 * sortAllChildren runs, and then clears the mark. Drawing starts in visit, which picks no
 * clipping, one stencil bit or the scissor box, and runs the base visit inside that state. The
 * background renderers are plain node children at negative z orders, outside the widget child
 * array, so the layout passes do not see them. The clipping stencil is in no child list, so the
 * panel retains it and passes enter and exit on by hand.
 */
#include "Studio/GUI/Layouts/Layout.h"
#include "misc_nodes/CCStencilState.h"

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "Studio/GUI/System/RendererImage.h"
#include "Studio/GUI/System/UIHelper.h"
#include "cocoa/CCArray.h"
#include "draw_nodes/CCDrawNode.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "kazmath/GL/matrix.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "misc_nodes/CCClippingNode.h"
#include "platform/CCPlatformMacros.h"
#include "platform/linux/CCEGLView.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace ui {

using extension::CCScale9Sprite;
using extension::ObjectFactory;

ObjectFactory::TInfo Layout::Type("Layout", &Layout::createInstance);

namespace {

Widget *widgetAt(CCArray *array, unsigned int index)
{
    // The cast is unchecked, so the array must hold widgets and nothing else, as the widget child
    // array does; the node children array would not do here.
    return static_cast<Widget *>(array->objectAtIndex(index));
}

RelativeLayoutParameter *relativeParameterOf(Widget *widget)
{
    // Null both when the widget has no relative parameter and when the stored object is of another
    // class, so callers need one test.
    return dynamic_cast<RelativeLayoutParameter *>(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
}

void colorRenderer(CCNode *renderer, const ccColor3B &color, GLubyte opacity)
{
    // A node need not take colour: the cast gives null for one that does not, and for a null
    // renderer, and both are skipped.
    if (CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(renderer)) {
        rgba->setColor(color);
        rgba->setOpacity(opacity);
    }
}


// Clears one stencil bit over the whole viewport, drawn in clip space so that no transform of the
// panel or its ancestors can leave part of the screen out.
void clearStencilLayer(GLuint mask)
{
    // GL_NEVER fails every fragment, so nothing reaches the colour buffer, while the fail
    // operation GL_ZERO still clears the stencil. The caller must have set glStencilMask to this
    // one bit first, or the bits of enclosing panels would be cleared too.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    // With projection and modelview both identity, the corners (-1, -1) and (1, 1) are the corners
    // of the viewport itself.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    ccDrawSolidRect(CCPoint(-1, -1), CCPoint(1, 1), ccc4f(1, 1, 1, 1));
    // The modelview stack is popped last so that it stays the current one: the caller goes
    // straight on to push and transform on it.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

} // namespace

Layout::Layout()
    : m_bClippingEnabled(false)
    , m_bBackGroundScale9Enabled(false)
    , m_pBackGroundImage(nullptr)
    , m_colorType(LAYOUT_COLOR_NONE)
    , m_eBGImageTexType(UI_TEX_TYPE_LOCAL)
    , m_pColorRender(nullptr)
    , m_pGradientRender(nullptr)
    , m_cColor(ccWHITE)
    , m_gStartColor(ccWHITE)
    , m_gEndColor(ccWHITE)
    , m_AlongVector(0.0f, -1.0f)
    , m_nCOpacity(255)
    , m_eLayoutType(LAYOUT_ABSOLUTE)
    , m_eClippingType(LAYOUT_CLIPPING_STENCIL)
    , m_pClippingStencil(nullptr)
    , m_bHandleScissor(false)
    , m_pClippingParent(nullptr)
    , m_bDoLayoutDirty(true)
    , m_bClippingRectDirty(true)
    , m_backGroundImageColor(ccWHITE)
    , m_backGroundImageOpacity(255)
{
    // The field belongs to Widget, so it cannot stand in the initializer list and is overwritten
    // once the base constructor has run.
    m_WidgetType = WidgetTypeContainer;
}

Layout::~Layout()
{
    // The stencil is the one object held by a retain of the panel's own. The background renderers
    // belong to the node tree, and the clipping parent is a plain pointer.
    CC_SAFE_RELEASE(m_pClippingStencil);
}

Layout *Layout::create()
{
    Layout *layout = new Layout();
    if (layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

CCObject *Layout::createInstance()
{
    return create();
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    // A panel has no renderer to take its size from, so its size is the custom size. It starts at
    // zero, and the anchor moves from the widget default, the middle, to the bottom-left corner.
    ignoreContentAdaptWithSize(false);
    setSize(CCSizeZero);
    setAnchorPoint(CCPointZero);
    return true;
}

std::string Layout::getDescription() const
{
    return "Layout";
}

// --- Children ----------------------------------------------------------------------------------------------

void Layout::addChild(CCNode *child, int zOrder, int tag)
{
    if (Widget *widget = dynamic_cast<Widget *>(child)) {
        // The parameter is supplied before the child is attached, so a child in the array already
        // has what the current layout type reads. Plain nodes have no layout parameters and pass
        // straight through.
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, zOrder, tag);
    m_bDoLayoutDirty = true;
}

void Layout::removeChild(CCNode *child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    m_bDoLayoutDirty = true;
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    m_bDoLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    m_bDoLayoutDirty = true;
}

void Layout::sortAllChildren()
{
    // The base sort must come first: the linear layouts stack children in array order, so z order
    // decides who comes first in the row or column. When nothing is dirty, doLayout returns at
    // once.
    Widget::sortAllChildren();
    doLayout();
}

void Layout::supplyTheLayoutParameterLackToChild(Widget *child)
{
    // Only a missing parameter is filled in; one already set keeps its gravity, alignment and
    // margins. Parameters are stored by kind, so a child keeps its linear one while the panel is
    // relative and finds it again when the type changes back.
    switch (m_eLayoutType) {
    case LAYOUT_LINEAR_VERTICAL:
    case LAYOUT_LINEAR_HORIZONTAL:
        if (!dynamic_cast<LinearLayoutParameter *>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR))) {
            child->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case LAYOUT_RELATIVE:
        if (!relativeParameterOf(child)) {
            child->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    default:
        break;
    }
}

// --- Layout ------------------------------------------------------------------------------------------------

void Layout::setLayoutType(LayoutType type)
{
    m_eLayoutType = type;
    // The array is null until init has run, so a type set that early is just recorded.
    for (unsigned int i = 0; m_widgetChildren && i < m_widgetChildren->count(); ++i) {
        supplyTheLayoutParameterLackToChild(widgetAt(m_widgetChildren, i));
    }
    m_bDoLayoutDirty = true;
}

void Layout::doLayout()
{
    // Before init there is no child array to walk; returning here leaves the mark set, so the
    // placing still happens later.
    if (!m_bDoLayoutDirty || !rendersReady()) {
        return;
    }
    switch (m_eLayoutType) {
    case LAYOUT_LINEAR_VERTICAL:
        doLinearVertical();
        break;
    case LAYOUT_LINEAR_HORIZONTAL:
        doLinearHorizontal();
        break;
    case LAYOUT_RELATIVE:
        doRelative();
        break;
    default:
        break;
    }
    // Cleared for the absolute type as well, where there is nothing to place and children keep the
    // positions they were given.
    m_bDoLayoutDirty = false;
}

void Layout::doLinearVertical()
{
    // Stacks children downwards from the top edge. In a panel 200 high, a child 50 high with
    // anchor y 0.5, top margin 10 and bottom margin 5 gets y = 200 - 25 - 10 = 165. Its bottom
    // edge is then 140, and the next child starts from 135.
    const CCSize layoutSize = getSize();
    float topBoundary = layoutSize.height;
    for (unsigned int i = 0; i < m_widgetChildren->count(); ++i) {
        Widget *child = widgetAt(m_widgetChildren, i);
        LinearLayoutParameter *parameter =
            dynamic_cast<LinearLayoutParameter *>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
        // A child without a linear parameter keeps its position and takes no room in the column.
        if (!parameter) {
            continue;
        }
        const CCPoint ap = child->getAnchorPoint();
        const CCSize cs = child->getSize();
        // A position is where the anchor point goes, so each formula turns a wanted edge into an
        // anchor place. For a child 100 wide with anchor x 0 in a panel 300 wide, left gives 0,
        // right gives 300 - 100 = 200 and centre gives 150 - 50 = 100.
        float x = ap.x * cs.width;
        switch (parameter->getGravity()) {
        case LINEAR_GRAVITY_RIGHT:
            x = layoutSize.width - (1.0f - ap.x) * cs.width;
            break;
        case LINEAR_GRAVITY_CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - (0.5f - ap.x) * cs.width;
            break;
        default:
            break;
        }
        float y = topBoundary - (1.0f - ap.y) * cs.height;
        const Margin margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(CCPoint(x, y));
        // Read back after setPosition, so the boundary already includes the top margin; only the
        // bottom margin is still to be taken off.
        topBoundary = child->getBottomInParent() - margin.bottom;
    }
}

void Layout::doLinearHorizontal()
{
    const CCSize layoutSize = getSize();
    // Stacks children from the left edge to the right. A child 80 wide with anchor x 0.5, left
    // margin 10 and right margin 5 gets x = 40 + 10 = 50; its right edge is 90 and the next child
    // starts from 95.
    float leftBoundary = 0.0f;
    for (unsigned int i = 0; i < m_widgetChildren->count(); ++i) {
        Widget *child = widgetAt(m_widgetChildren, i);
        LinearLayoutParameter *parameter =
            dynamic_cast<LinearLayoutParameter *>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
        if (!parameter) {
            continue;
        }
        const CCPoint ap = child->getAnchorPoint();
        const CCSize cs = child->getSize();
        float x = leftBoundary + ap.x * cs.width;
        // Children hang from the top edge unless their gravity says bottom or centre; a vertical
        // gravity has no case here and so means top.
        float y = layoutSize.height - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LINEAR_GRAVITY_BOTTOM:
            y = ap.y * cs.height;
            break;
        case LINEAR_GRAVITY_CENTER_VERTICAL:
            y = layoutSize.height / 2.0f - (0.5f - ap.y) * cs.height;
            break;
        default:
            break;
        }
        const Margin margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(CCPoint(x, y));
        // Must follow setPosition, because the right edge is worked out from the position just
        // given.
        leftBoundary = child->getRightInParent() + margin.right;
    }
}

void Layout::doRelative()
{
    CCArray *children = m_widgetChildren;
    // Children without a relative parameter are counted too although no pass places them, so with
    // such a child the loop ends by a pass that places nothing, not by reaching zero.
    int unplaced = static_cast<int>(children->count());
    for (unsigned int i = 0; i < children->count(); ++i) {
        if (RelativeLayoutParameter *parameter = relativeParameterOf(widgetAt(children, i))) {
            // The placed marks live on the parameters and survive from the last layout; left set,
            // they would make the first pass skip those children.
            parameter->setPlaced(false);
        }
    }
    // A child that names itself, or siblings that name each other in a cycle, can never be placed: the
    // passes end with the first one that places nothing, and those children keep their positions.
    while (unplaced > 0) {
        // One pass may not be enough, since a child can name a sibling that stands later in the
        // array. If A goes below B and A comes first, pass one skips A and places B, and pass two
        // places A against B's new edges.
        const int placed = placeRelativeChildren(children);
        if (placed == 0) {
            break;
        }
        unplaced -= placed;
    }
}

int Layout::placeRelativeChildren(CCArray *children)
{
    // One pass over the children: places those whose sibling, if they need one, is already
    // settled, and returns how many it placed. Zero tells doRelative that further passes would
    // change nothing.
    const CCSize layoutSize = getSize();
    const float W = layoutSize.width;
    const float H = layoutSize.height;
    int placed = 0;
    for (unsigned int i = 0; i < children->count(); ++i) {
        Widget *child = widgetAt(children, i);
        RelativeLayoutParameter *parameter = relativeParameterOf(child);
        if (!parameter || parameter->isPlaced()) {
            continue;
        }
        const int align = parameter->getAlign();
        const char *relativeTo = parameter->getRelativeToWidgetName();
        Widget *sibling = nullptr;
        RelativeLayoutParameter *siblingParameter = nullptr;
        if (relativeTo && *relativeTo) {
            // When the name finds no widget the child does not wait. A beside alignment then
            // leaves x and y at 0, and only the margins move it.
            sibling = UIHelper::seekWidgetByRelativeName(this, relativeTo);
            if (sibling) {
                siblingParameter = relativeParameterOf(sibling);
            }
        }
        // The range test relies on the twelve beside alignments having consecutive values, from
        // above-left to below-right. An alignment put between them would count as one that needs a
        // sibling.
        const bool beside = align >= RELATIVE_LOCATION_ABOVE_LEFTALIGN && align <= RELATIVE_LOCATION_BELOW_RIGHTALIGN;
        // The sibling's edges are not final yet, so the child waits for a later pass. A sibling
        // without a relative parameter is never waited for; its present edges are used.
        if (beside && sibling && siblingParameter && !siblingParameter->isPlaced()) {
            continue;
        }

        const CCPoint ap = child->getAnchorPoint();
        const float w = child->getSize().width;
        const float h = child->getSize().height;
        float L = 0, R = 0, T = 0, B = 0, sw = 0, sh = 0;
        if (sibling) {
            L = sibling->getLeftInParent();
            R = sibling->getRightInParent();
            T = sibling->getTopInParent();
            B = sibling->getBottomInParent();
            sw = sibling->getSize().width;
            sh = sibling->getSize().height;
        }
        // Anchor places for the parent alignments. With W = 300, w = 100 and ap.x = 0, left is 0,
        // centreX is 150 - 50 = 100 and right is 300 - 100 = 200; the vertical three work the same
        // way, with y growing upwards.
        const float left = ap.x * w;
        const float centreX = W / 2.0f - (0.5f - ap.x) * w;
        const float right = W - (1.0f - ap.x) * w;
        const float top = H - (1.0f - ap.y) * h;
        const float centreY = H / 2.0f - (0.5f - ap.y) * h;
        const float bottom = ap.y * h;
        float x = 0, y = 0;
        switch (align) {
        case RELATIVE_ALIGN_NONE:
        case RELATIVE_ALIGN_PARENT_TOP_LEFT: x = left; y = top; break;
        case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL: x = centreX; y = top; break;
        case RELATIVE_ALIGN_PARENT_TOP_RIGHT: x = right; y = top; break;
        case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL: x = left; y = centreY; break;
        case RELATIVE_CENTER_IN_PARENT: x = centreX; y = centreY; break;
        case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL: x = right; y = centreY; break;
        case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM: x = left; y = bottom; break;
        case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL: x = centreX; y = bottom; break;
        case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM: x = right; y = bottom; break;
        default:
            if (beside && sibling) {
                // Places against the sibling's edges. With the sibling from L = 100 to R = 200 and
                // a child 40 wide with anchor x 0.5, besideLeft is 80, so the child spans 60 to
                // 100; besideRight is 220, spanning 200 to 240; alignCentreX is 100 + 50 + 20 - 20
                // = 150.
                const float besideLeft = L - (1.0f - ap.x) * w;
                const float besideRight = R + ap.x * w;
                const float above = T + ap.y * h;
                const float below = B - (1.0f - ap.y) * h;
                const float alignLeft = L + ap.x * w;
                const float alignCentreX = L + sw / 2.0f + ap.x * w - w / 2.0f;
                const float alignRight = R - (1.0f - ap.x) * w;
                const float alignTop = T - (1.0f - ap.y) * h;
                const float alignCentreY = B + sh / 2.0f + ap.y * h - h / 2.0f;
                const float alignBottom = B + ap.y * h;
                switch (align) {
                case RELATIVE_LOCATION_ABOVE_LEFTALIGN: x = alignLeft; y = above; break;
                case RELATIVE_LOCATION_ABOVE_CENTER: x = alignCentreX; y = above; break;
                case RELATIVE_LOCATION_ABOVE_RIGHTALIGN: x = alignRight; y = above; break;
                case RELATIVE_LOCATION_LEFT_OF_TOPALIGN: x = besideLeft; y = alignTop; break;
                case RELATIVE_LOCATION_LEFT_OF_CENTER: x = besideLeft; y = alignCentreY; break;
                case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN: x = besideLeft; y = alignBottom; break;
                case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN: x = besideRight; y = alignTop; break;
                case RELATIVE_LOCATION_RIGHT_OF_CENTER: x = besideRight; y = alignCentreY; break;
                case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN: x = besideRight; y = alignBottom; break;
                case RELATIVE_LOCATION_BELOW_LEFTALIGN: x = alignLeft; y = below; break;
                case RELATIVE_LOCATION_BELOW_CENTER: x = alignCentreX; y = below; break;
                case RELATIVE_LOCATION_BELOW_RIGHTALIGN: x = alignRight; y = below; break;
                default: break;
                }
            }
            break;
        }

        // A margin pushes the child away from the edge it is held against: left adds to x, right
        // takes from x, top takes from y and bottom adds to y. An axis on which the child is
        // centred takes no margin, so a child centred in the parent ignores all four.
        const Margin margin = parameter->getMargin();
        switch (align) {
        case RELATIVE_ALIGN_NONE:
        case RELATIVE_ALIGN_PARENT_TOP_LEFT:
        case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN:
        case RELATIVE_LOCATION_BELOW_LEFTALIGN:
            x += margin.left;
            y -= margin.top;
            break;
        case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL:
        case RELATIVE_LOCATION_BELOW_CENTER:
            y -= margin.top;
            break;
        case RELATIVE_ALIGN_PARENT_TOP_RIGHT:
        case RELATIVE_LOCATION_LEFT_OF_TOPALIGN:
        case RELATIVE_LOCATION_BELOW_RIGHTALIGN:
            x -= margin.right;
            y -= margin.top;
            break;
        case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL:
        case RELATIVE_LOCATION_RIGHT_OF_CENTER:
            x += margin.left;
            break;
        case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL:
        case RELATIVE_LOCATION_LEFT_OF_CENTER:
            x -= margin.right;
            break;
        case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM:
        case RELATIVE_LOCATION_ABOVE_LEFTALIGN:
        case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN:
            x += margin.left;
            y += margin.bottom;
            break;
        case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL:
        case RELATIVE_LOCATION_ABOVE_CENTER:
            y += margin.bottom;
            break;
        case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM:
        case RELATIVE_LOCATION_ABOVE_RIGHTALIGN:
        case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN:
            x -= margin.right;
            y += margin.bottom;
            break;
        default:
            break;
        }
        child->setPosition(CCPoint(x, y));
        // Marked at once, so children later in this same pass can already use this one's edges.
        parameter->setPlaced(true);
        ++placed;
    }
    return placed;
}

// --- Clipping ----------------------------------------------------------------------------------------------

void Layout::setClippingEnabled(bool enabled)
{
    // Without this return, enabling twice would make a second stencil and lose the retained first
    // one.
    if (enabled == m_bClippingEnabled) {
        return;
    }
    m_bClippingEnabled = enabled;
    // Scissor clipping works from a rectangle alone, so the flag is all it needs.
    if (m_eClippingType != LAYOUT_CLIPPING_STENCIL) {
        return;
    }
    if (enabled) {
        m_pClippingStencil = CCDrawNode::create();
        // The stencil never joins the node tree, so this retain is what keeps it alive; the
        // release below balances it. For the same reason a running panel must enter it by hand.
        CC_SAFE_RETAIN(m_pClippingStencil);
        if (m_pClippingStencil && m_bRunning) {
            m_pClippingStencil->onEnter();
        }
        // The flag is already set above, which matters because setStencilClippingSize does nothing
        // while clipping is off.
        setStencilClippingSize(m_size);
    } else if (m_pClippingStencil) {
        if (m_bRunning) {
            m_pClippingStencil->onExit();
        }
        m_pClippingStencil->release();
        m_pClippingStencil = nullptr;
    }
}

void Layout::setClippingType(LayoutClippingType type)
{
    if (type == m_eClippingType) {
        return;
    }
    const bool enabled = m_bClippingEnabled;
    // Clipping goes off under the old type and on again under the new one. Were the type changed
    // first, switching off would return before it released the stencil.
    setClippingEnabled(false);
    m_eClippingType = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize(const CCSize &size)
{
    if (!m_bClippingEnabled || m_eClippingType != LAYOUT_CLIPPING_STENCIL || !m_pClippingStencil) {
        return;
    }
    const CCPoint corners[4] = {CCPointZero, CCPoint(size.width, 0), CCPoint(size.width, size.height),
                                CCPoint(0, size.height)};
    // A draw node adds up the shapes it is given, so without the clear a panel that shrank would
    // still be cut to its old, larger polygon. The colour does not show, because the stencil is
    // drawn with every fragment rejected.
    m_pClippingStencil->clear();
    m_pClippingStencil->drawPolygon(corners, 4, ccc4f(0, 1, 0, 1), 0, ccc4f(0, 0, 0, 0));
}

// DECISIONS D32: the rectangle is the panel's real area on screen, where its stencil also cuts. It starts
// at the panel's node-space origin, its bottom-left corner whatever the anchor (an anchor term would shift
// the scissor off the panel), and the clipping parent is found afresh each time (none is retained).
const CCRect &Layout::getClippingRect()
{
    if (!m_bClippingRectDirty) {
        return m_clippingRect;
    }
    m_bHandleScissor = true;
    const CCPoint world = convertToWorldSpace(CCPointZero);
    const CCAffineTransform t = nodeToWorldTransform();
    // Without rotation or skew, a and d are the total horizontal and vertical scales up to the
    // root: a panel 100 wide at scale 2 gives 200.
    const float clipWidth = m_size.width * t.a;
    const float clipHeight = m_size.height * t.d;

    // Found anew each time (DECISIONS D32): a panel moved out from under its old clipping parent must neither
    // cut to that panel's rectangle nor keep a pointer to it.
    m_pClippingParent = nullptr;
    // Walks up for as long as the parents are panels; another kind of node ends the search. The
    // nearest clipping panel gives the rectangle to cut to, but the walk goes on, since a scissor
    // panel further up decides who switches the scissor test.
    for (Layout *parent = dynamic_cast<Layout *>(getParent()); parent;
         parent = dynamic_cast<Layout *>(parent->getParent())) {
        if (!parent->isClippingEnabled()) {
            continue;
        }
        if (!m_pClippingParent) {
            m_pClippingParent = parent;
        }
        if (parent->getClippingType() == LAYOUT_CLIPPING_SCISSOR) {
            m_bHandleScissor = false;
            break;
        }
    }

    float x = world.x;
    float y = world.y;
    float width = clipWidth;
    float height = clipHeight;
    if (m_pClippingParent) {
        // The parent's rectangle is already cut to its own clipping parent, so this recursion
        // narrows the area through the whole chain.
        const CCRect parentRect = m_pClippingParent->getClippingRect();
        // A panel from x 50 to 250 in a parent rectangle from 100 to 220 has leftOffset -50, so x
        // is 100 and the width 150. rightOffset is 250 - 220 = 30, so the width is 120 and the
        // result ends at 220.
        const float leftOffset = world.x - parentRect.origin.x;
        if (leftOffset < 0) {
            x = parentRect.origin.x;
            width += leftOffset;
        }
        const float rightOffset = (world.x + clipWidth) - (parentRect.origin.x + parentRect.size.width);
        if (rightOffset > 0) {
            width -= rightOffset;
        }
        const float topOffset = (world.y + clipHeight) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0) {
            height -= topOffset;
        }
        const float bottomOffset = world.y - parentRect.origin.y;
        if (bottomOffset < 0) {
            y = parentRect.origin.y;
            height += bottomOffset;
        }
        // A panel wholly outside its parent comes out negative; OpenGL refuses a scissor box with
        // a negative size, and zero draws nothing.
        width = width < 0 ? 0 : width;
        height = height < 0 ? 0 : height;
    }
    m_clippingRect = CCRect(x, y, width, height);
    m_bClippingRectDirty = false;
    return m_clippingRect;
}

// --- Background --------------------------------------------------------------------------------------------

void Layout::removeBackGroundColorLayers(LayoutBackGroundColorType type)
{
    if ((type == LAYOUT_COLOR_NONE || type == LAYOUT_COLOR_SOLID) && m_pColorRender) {
        // Calls the node version directly: the layer is not a widget child, and the panel's own
        // removeChild would also mark the layout dirty.
        CCNodeRGBA::removeChild(m_pColorRender, true);
        m_pColorRender = nullptr;
    }
    if ((type == LAYOUT_COLOR_NONE || type == LAYOUT_COLOR_GRADIENT) && m_pGradientRender) {
        CCNodeRGBA::removeChild(m_pGradientRender, true);
        m_pGradientRender = nullptr;
    }
}

void Layout::setBackGroundColorType(LayoutBackGroundColorType type)
{
    if (type == m_colorType) {
        return;
    }
    // Needs the old type, so it runs before the field changes. Afterwards at most the layer of the
    // current type exists, which setBackGroundColorOpacity relies on when it uses the pointer
    // untested.
    removeBackGroundColorLayers(m_colorType);
    m_colorType = type;
    switch (type) {
    case LAYOUT_COLOR_SOLID:
        m_pColorRender = CCLayerColor::create();
        // The layer is new, so the size and all stored colour settings are applied again; setters
        // called while it did not exist have only filled the fields.
        m_pColorRender->setContentSize(m_size);
        m_pColorRender->setOpacity(m_nCOpacity);
        m_pColorRender->setColor(m_cColor);
        // Z order -2 puts the colour behind the background image at -1, and both behind children
        // at 0 or above.
        CCNodeRGBA::addChild(m_pColorRender, -2, -1);
        break;
    case LAYOUT_COLOR_GRADIENT:
        m_pGradientRender = CCLayerGradient::create();
        m_pGradientRender->setContentSize(m_size);
        m_pGradientRender->setOpacity(m_nCOpacity);
        m_pGradientRender->setStartColor(m_gStartColor);
        m_pGradientRender->setEndColor(m_gEndColor);
        m_pGradientRender->setVector(m_AlongVector);
        CCNodeRGBA::addChild(m_pGradientRender, -2, -1);
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const ccColor3B &color)
{
    m_cColor = color;
    if (m_pColorRender) {
        m_pColorRender->setColor(color);
    }
}

void Layout::setBackGroundColor(const ccColor3B &startColor, const ccColor3B &endColor)
{
    m_gStartColor = startColor;
    m_gEndColor = endColor;
    if (m_pGradientRender) {
        m_pGradientRender->setStartColor(startColor);
        m_pGradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(GLubyte opacity)
{
    m_nCOpacity = opacity;
    switch (m_colorType) {
    case LAYOUT_COLOR_SOLID:
        m_pColorRender->setOpacity(opacity);
        break;
    case LAYOUT_COLOR_GRADIENT:
        m_pGradientRender->setOpacity(opacity);
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColorVector(const CCPoint &vector)
{
    m_AlongVector = vector;
    if (m_pGradientRender) {
        m_pGradientRender->setVector(vector);
    }
}

CCNode *Layout::makeBackGroundImageRenderer() const
{
    if (m_bBackGroundScale9Enabled) {
        return CCScale9Sprite::create();
    }
    return CCSprite::create();
}

void Layout::setBackGroundImage(const char *fileName, TextureResType texType)
{
    if (!fileName || !*fileName) {
        return;
    }
    CCNode *renderer = m_pBackGroundImage;
    const bool made = !renderer;
    if (made) {
        renderer = makeBackGroundImageRenderer();
    }
    // A new renderer that did not load is autoreleased and never added: the panel stays as it was.
    if (!loadRendererImage(renderer, fileName, texType, "Layout")) {
        return;
    }
    if (made) {
        m_pBackGroundImage = renderer;
        CCNodeRGBA::addChild(renderer, -1, -1);
    }
    m_strBackGroundImageFileName = fileName;
    m_eBGImageTexType = texType;
    // The image's own size, before a nine-slice renderer is stretched to the panel.
    m_backGroundImageTextureSize = renderer->getContentSize();
    if (m_bBackGroundScale9Enabled) {
        // The cast holds because setBackGroundImageScale9Enabled replaces the renderer whenever
        // the flag changes, so flag and renderer class agree.
        static_cast<CCScale9Sprite *>(renderer)->setPreferredSize(m_size);
    }
    renderer->setPosition(CCPoint(m_size.width / 2.0f, m_size.height / 2.0f));
    colorRenderer(renderer, m_backGroundImageColor, m_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (enabled == m_bBackGroundScale9Enabled) {
        return;
    }
    // A plain sprite and a nine-slice sprite are different classes, so the renderer cannot be
    // converted and is made anew.
    if (m_pBackGroundImage) {
        CCNodeRGBA::removeChild(m_pBackGroundImage, true);
        m_pBackGroundImage = nullptr;
    }
    // The flag must change before the next line, since makeBackGroundImageRenderer reads it to
    // choose the class.
    m_bBackGroundScale9Enabled = enabled;
    m_pBackGroundImage = makeBackGroundImageRenderer();
    CCNodeRGBA::addChild(m_pBackGroundImage, -1, -1);
    // Loads the remembered image into the new renderer; with no image set, the empty name returns
    // at once and the renderer stays blank. The cap insets follow because the new renderer does
    // not have them yet.
    setBackGroundImage(m_strBackGroundImageFileName.c_str(), m_eBGImageTexType);
    setBackGroundImageCapInsets(m_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const CCRect &capInsets)
{
    m_backGroundImageCapInsets = capInsets;
    // The insets are stored in either case, so they take effect if nine-slice is switched on
    // later.
    if (m_bBackGroundScale9Enabled && m_pBackGroundImage) {
        static_cast<CCScale9Sprite *>(m_pBackGroundImage)->setCapInsets(capInsets);
    }
}

void Layout::removeBackGroundImage()
{
    if (!m_pBackGroundImage) {
        return;
    }
    CCNodeRGBA::removeChild(m_pBackGroundImage, true);
    m_pBackGroundImage = nullptr;
    // Clearing the name stops a later nine-slice switch from bringing the image back. Colour,
    // opacity, insets and the nine-slice flag stay for the next image.
    m_strBackGroundImageFileName.clear();
    m_backGroundImageTextureSize = CCSizeZero;
}

void Layout::setBackGroundImageColor(const ccColor3B &color)
{
    m_backGroundImageColor = color;
    // With no image the cast of null gives null and the colour is only stored; setBackGroundImage
    // applies it after a load.
    if (CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(m_pBackGroundImage)) {
        rgba->setColor(color);
    }
}

void Layout::setBackGroundImageOpacity(GLubyte opacity)
{
    m_backGroundImageOpacity = opacity;
    if (CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(m_pBackGroundImage)) {
        rgba->setOpacity(opacity);
    }
}

// --- Touches, life cycle, drawing --------------------------------------------------------------------------

bool Layout::hitTest(const CCPoint &point)
{
    // In node space the panel runs from (0, 0) to its size whatever the anchor, so no anchor term
    // is needed, and scale and rotation are already undone. For a panel 100 wide at scale 2, a
    // point 150 to the right of its origin becomes 75 and is inside.
    const CCPoint local = convertToNodeSpace(point);
    return local.x >= 0 && local.x <= m_size.width && local.y >= 0 && local.y <= m_size.height;
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    // Keeps the node's content size equal to the widget size, so that the anchor and the transform
    // are worked out from the real size.
    setContentSize(m_size);
    setStencilClippingSize(m_size);
    m_bDoLayoutDirty = true;
    m_bClippingRectDirty = true;
    if (m_pBackGroundImage) {
        m_pBackGroundImage->setPosition(CCPoint(m_size.width / 2.0f, m_size.height / 2.0f));
        if (m_bBackGroundScale9Enabled) {
            static_cast<CCScale9Sprite *>(m_pBackGroundImage)->setPreferredSize(m_size);
        }
    }
    if (m_pColorRender) {
        m_pColorRender->setContentSize(m_size);
    }
    if (m_pGradientRender) {
        m_pGradientRender->setContentSize(m_size);
    }
}

void Layout::onEnter()
{
    Widget::onEnter();
    if (m_pClippingStencil) {
        m_pClippingStencil->onEnter();
    }
    // The panel may have been put under another parent since it last ran, so both the placing and
    // the cached rectangle are worked out again.
    m_bDoLayoutDirty = true;
    m_bClippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (m_pClippingStencil) {
        m_pClippingStencil->onExit();
    }
}

void Layout::visit()
{
    // Checked here as well as in the base visit, so a hidden panel does not touch the stencil or
    // scissor state at all.
    if (!m_bEnabled || !m_bVisible) {
        return;
    }
    if (!m_bClippingEnabled) {
        Widget::visit();
        return;
    }
    if (m_eClippingType == LAYOUT_CLIPPING_STENCIL) {
        stencilClippingVisit();
    } else {
        scissorClippingVisit();
    }
}

// One stencil bit per nesting level, taken from the counter the engine's clipping nodes share.
void Layout::stencilClippingVisit()
{
    const int layer = CCClippingNode::getStencilLayer();
    const int bits = CCClippingNode::currentStencilBits();
    // No stencil in the framebuffer bound now, or every bit taken by enclosing clipping: unclipped.
    if (!m_pClippingStencil || !m_pClippingStencil->isVisible() || bits <= 0 || layer + 1 >= bits) {
        Widget::visit();
        return;
    }
    // Raised before the children are visited, so a clipping panel inside this one takes the next
    // bit; it is put back at the end for the siblings.
    CCClippingNode::setStencilLayer(layer + 1);
    // If the enclosing layer is 1, this one is 2: mask is 4 and upto is 4 | 3 = 7, which covers
    // bits 0 to 2.
    const GLuint mask = 1u << (layer + 1);
    const GLuint upto = mask | (mask - 1);

    CCStencilState saved;
    saved.save();
    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit can be written from here on, so clearing and drawing leave the
    // enclosing layers' bits alone.
    glStencilMask(mask);
    glDepthMask(GL_FALSE);
    clearStencilLayer(mask);

    // The stencil sets this layer's bit inside the panel's rectangle.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // The fragments all fail the test, and the fail operation writes the reference value, which
    // sets this layer's bit wherever the polygon covers.
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    // The stencil is not a child, so the panel's transform is applied for it here. It is popped
    // before Widget::visit, which would otherwise apply it a second time.
    kmGLPushMatrix();
    transform();
    m_pClippingStencil->visit();
    kmGLPopMatrix();
    glDepthMask(saved.depthWrite);

    // A pixel passes only where this bit and every enclosing layer's bit are set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(upto), upto);
    // Children must not change the bits they are tested against, so all three operations keep the
    // stencil.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    Widget::visit();

    saved.restore();
    CCClippingNode::setStencilLayer(layer);
}

void Layout::scissorClippingVisit()
{
    // Must come before m_bHandleScissor is read, because working out the rectangle is what decides
    // that flag.
    const CCRect clip = getClippingRect();
    CCEGLView *view = CCDirector::sharedDirector()->getOpenGLView();
    if (!view) {
        Widget::visit();
        return;
    }
    // A panel inside a scissor panel leaves the test to that one, but puts its box back afterwards so
    // that the outer panel's later children are cut to the outer rectangle, not to this one.
    GLint previousBox[4] = {0, 0, 0, 0};
    if (m_bHandleScissor) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glGetIntegerv(GL_SCISSOR_BOX, previousBox);
    }
    view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    Widget::visit();
    if (m_bHandleScissor) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        // The saved box came from OpenGL in pixels, so it goes back through glScissor and not
        // through the view's setter, which takes points.
        glScissor(previousBox[0], previousBox[1], previousBox[2], previousBox[3]);
    }
}

// --- Clone -------------------------------------------------------------------------------------------------

Widget *Layout::createCloneInstance()
{
    return Layout::create();
}

void Layout::copySpecialProperties(Widget *model)
{
    Layout *layout = dynamic_cast<Layout *>(model);
    if (!layout) {
        return;
    }
    // The nine-slice flag goes first so that the image is loaded into the right class of renderer,
    // and the insets are set once that renderer exists.
    setBackGroundImageScale9Enabled(layout->m_bBackGroundScale9Enabled);
    setBackGroundImage(layout->m_strBackGroundImageFileName.c_str(), layout->m_eBGImageTexType);
    setBackGroundImageCapInsets(layout->m_backGroundImageCapInsets);
    // Setting the type first creates the colour or gradient layer, and the setters below then
    // update both the stored values and the layer.
    setBackGroundColorType(layout->m_colorType);
    setBackGroundColor(layout->m_cColor);
    setBackGroundColor(layout->m_gStartColor, layout->m_gEndColor);
    setBackGroundColorOpacity(layout->m_nCOpacity);
    setBackGroundColorVector(layout->m_AlongVector);
    setLayoutType(layout->m_eLayoutType);
    setClippingEnabled(layout->m_bClippingEnabled);
    // May follow the enabled flag because setClippingType switches clipping off and on around the
    // change: for a scissor model, the stencil made by the line above is released here.
    setClippingType(layout->m_eClippingType);
}

} // namespace ui
} // namespace tern2d
