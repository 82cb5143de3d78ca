/*
 * Holds a node's colour and opacity as two values, the one set on it and the one left after
 * scaling by the parent, and derives the second from the first. A setter asks the parent for its
 * displayed value, scales by it and hands the result to the children, whose update methods do the
 * same, so a change runs down the tree until it meets a node with the flag off. Colour and opacity
 * take the same path under separate flags. The free functions hold the arithmetic and the tree
 * access, and the class holds the state.
 */
#include "base_nodes/CCNodeRGBA.h"

#include "cocoa/CCArray.h"

namespace tern2d {

namespace rgba_cascade {

// The product is formed before the division, so with either factor at 255 the quotient is exact
// and the other value comes back unchanged. Otherwise the fraction is dropped: 200 under 100 is
// 78.4 and gives 78.
GLubyte scaleChannel(GLubyte parent, GLubyte own)
{
    return static_cast<GLubyte>(static_cast<double>(parent) * own / 255.0);
}

// The parent's value counts only when it is a colour node that cascades it itself.
GLubyte parentOpacity(CCNode *parent)
{
    // The cast gives null both for a missing parent and for one without the protocol, so a root
    // node is scaled by 255, which changes nothing.
    CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(parent);
    return rgba && rgba->isCascadeOpacityEnabled() ? rgba->getDisplayedOpacity() : 255;
}

ccColor3B parentColor(CCNode *parent)
{
    CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(parent);
    return rgba && rgba->isCascadeColorEnabled() ? rgba->getDisplayedColor() : ccWHITE;
}

void passOpacityTo(CCArray *children, GLubyte displayed)
{
    if (!children) {
        return;
    }
    for (unsigned int i = 0; i < children->count(); ++i) {
        // A child without the protocol is skipped, and with it the whole branch below, since only
        // an updated child passes the value on.
        if (CCRGBAProtocol *child = dynamic_cast<CCRGBAProtocol *>(children->objectAtIndex(i))) {
            child->updateDisplayedOpacity(displayed);
        }
    }
}

void passColorTo(CCArray *children, const ccColor3B &displayed)
{
    if (!children) {
        return;
    }
    for (unsigned int i = 0; i < children->count(); ++i) {
        if (CCRGBAProtocol *child = dynamic_cast<CCRGBAProtocol *>(children->objectAtIndex(i))) {
            child->updateDisplayedColor(displayed);
        }
    }
}

} // namespace rgba_cascade

using namespace rgba_cascade;

CCNodeRGBA::CCNodeRGBA()
    : m_cDisplayedOpacity(255)
    , m_cRealOpacity(255)
    , m_tDisplayedColor(ccWHITE)
    , m_tRealColor(ccWHITE)
    , m_bCascadeColorEnabled(false)
    , m_bCascadeOpacityEnabled(false)
{
}

CCNodeRGBA::~CCNodeRGBA() {}

CCNodeRGBA *CCNodeRGBA::create()
{
    CCNodeRGBA *node = new CCNodeRGBA();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    // The node has not reached the autorelease pool yet, so a plain delete is correct here; after
    // autorelease() the pool would be left with a dangling pointer.
    delete node;
    return nullptr;
}

bool CCNodeRGBA::init()
{
    if (!CCNode::init()) {
        return false;
    }
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = ccWHITE;
    m_bCascadeColorEnabled = m_bCascadeOpacityEnabled = false;
    return true;
}

// --- Opacity -------------------------------------------------------------------------------------------------

GLubyte CCNodeRGBA::getOpacity()
{
    return m_cRealOpacity;
}

GLubyte CCNodeRGBA::getDisplayedOpacity()
{
    return m_cDisplayedOpacity;
}

void CCNodeRGBA::setOpacity(GLubyte opacity)
{
    // With the flag off this unscaled value is what the node displays, and no child is told of the
    // change.
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (m_bCascadeOpacityEnabled) {
        updateDisplayedOpacity(parentOpacity(m_pParent));
    }
}

// The parameter hides the free function of the same name that setOpacity calls. The flag decides
// only whether the result goes on to the children; the node's own value is scaled either way.
void CCNodeRGBA::updateDisplayedOpacity(GLubyte parentOpacity)
{
    // Scaling starts from the real value, not the last displayed one, so repeated updates do not
    // compound: 200 under 128 gives 100 however often the parent calls.
    m_cDisplayedOpacity = scaleChannel(parentOpacity, m_cRealOpacity);
    if (m_bCascadeOpacityEnabled) {
        passOpacityTo(m_pChildren, m_cDisplayedOpacity);
    }
}

bool CCNodeRGBA::isCascadeOpacityEnabled()
{
    return m_bCascadeOpacityEnabled;
}

void CCNodeRGBA::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    m_bCascadeOpacityEnabled = cascadeOpacityEnabled;
}

// --- Colour --------------------------------------------------------------------------------------------------

const ccColor3B &CCNodeRGBA::getColor()
{
    return m_tRealColor;
}

const ccColor3B &CCNodeRGBA::getDisplayedColor()
{
    return m_tDisplayedColor;
}

void CCNodeRGBA::setColor(const ccColor3B &color)
{
    m_tDisplayedColor = m_tRealColor = color;
    if (m_bCascadeColorEnabled) {
        updateDisplayedColor(parentColor(m_pParent));
    }
}

void CCNodeRGBA::updateDisplayedColor(const ccColor3B &parentColor)
{
    // Channels scale independently, so a parent acts as a tint: (200, 200, 200) under (255, 128,
    // 0) is displayed as (200, 100, 0).
    m_tDisplayedColor.r = scaleChannel(parentColor.r, m_tRealColor.r);
    m_tDisplayedColor.g = scaleChannel(parentColor.g, m_tRealColor.g);
    m_tDisplayedColor.b = scaleChannel(parentColor.b, m_tRealColor.b);
    if (m_bCascadeColorEnabled) {
        passColorTo(m_pChildren, m_tDisplayedColor);
    }
}

bool CCNodeRGBA::isCascadeColorEnabled()
{
    return m_bCascadeColorEnabled;
}

void CCNodeRGBA::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    m_bCascadeColorEnabled = cascadeColorEnabled;
}

void CCNodeRGBA::setOpacityModifyRGB(bool) {}

bool CCNodeRGBA::isOpacityModifyRGB()
{
    return false;
}

} // namespace tern2d
