#include "base_nodes/CCNodeRGBA.h"

#include "cocoa/CCArray.h"

namespace tern2d {

namespace {

// parent x own / 255 in double precision, truncated: 128 under 128 gives 64.
GLubyte scaleChannel(GLubyte parent, GLubyte own)
{
    return static_cast<GLubyte>(static_cast<double>(parent) * own / 255.0);
}

} // namespace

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
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (!m_bCascadeOpacityEnabled) {
        return;
    }
    // The parent's value counts only when it is a colour node that cascades opacity itself.
    GLubyte parentOpacity = 255;
    CCRGBAProtocol *parent = dynamic_cast<CCRGBAProtocol *>(m_pParent);
    if (parent && parent->isCascadeOpacityEnabled()) {
        parentOpacity = parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void CCNodeRGBA::updateDisplayedOpacity(GLubyte parentOpacity)
{
    m_cDisplayedOpacity = scaleChannel(parentOpacity, m_cRealOpacity);
    if (!m_bCascadeOpacityEnabled || !m_pChildren) {
        return;
    }
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        if (CCRGBAProtocol *child = dynamic_cast<CCRGBAProtocol *>(m_pChildren->objectAtIndex(i))) {
            child->updateDisplayedOpacity(m_cDisplayedOpacity);
        }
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
    if (!m_bCascadeColorEnabled) {
        return;
    }
    ccColor3B parentColor = ccWHITE;
    CCRGBAProtocol *parent = dynamic_cast<CCRGBAProtocol *>(m_pParent);
    if (parent && parent->isCascadeColorEnabled()) {
        parentColor = parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void CCNodeRGBA::updateDisplayedColor(const ccColor3B &parentColor)
{
    m_tDisplayedColor.r = scaleChannel(parentColor.r, m_tRealColor.r);
    m_tDisplayedColor.g = scaleChannel(parentColor.g, m_tRealColor.g);
    m_tDisplayedColor.b = scaleChannel(parentColor.b, m_tRealColor.b);
    if (!m_bCascadeColorEnabled || !m_pChildren) {
        return;
    }
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        if (CCRGBAProtocol *child = dynamic_cast<CCRGBAProtocol *>(m_pChildren->objectAtIndex(i))) {
            child->updateDisplayedColor(m_tDisplayedColor);
        }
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
