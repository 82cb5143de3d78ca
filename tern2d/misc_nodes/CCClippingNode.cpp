#include "misc_nodes/CCClippingNode.h"
#include "misc_nodes/CCStencilState.h"

#include <GLES2/gl2.h>

#include "draw_nodes/CCDrawingPrimitives.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

namespace {

// The stencil bit of the clipped node being drawn; -1 between frames. Shared by all stencil clipping.
int s_layer = -1;


// Sets or clears one stencil bit over the whole viewport without touching the colour buffer. Drawn in
// clip space, so that a moved or scaled parent cannot leave part of the screen out.
void fillStencilLayer(GLuint mask, bool set)
{
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(set ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);

    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    ccDrawSolidRect(CCPoint(-1, -1), CCPoint(1, 1), ccc4f(1, 1, 1, 1));
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

} // namespace

int CCClippingNode::getStencilLayer()
{
    return s_layer;
}

void CCClippingNode::setStencilLayer(int layer)
{
    s_layer = layer;
}

// Without stencil bits the stencil test passes everything, so clipping there would paint the stencil's
// shape instead of masking with it.
int CCClippingNode::currentStencilBits()
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits;
}

CCClippingNode::CCClippingNode() : m_pStencil(nullptr), m_bInverted(false) {}

CCClippingNode::~CCClippingNode()
{
    CC_SAFE_RELEASE(m_pStencil);
}

CCClippingNode *CCClippingNode::create(CCNode *stencil)
{
    CCClippingNode *node = new CCClippingNode();
    if (node->init(stencil)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCClippingNode::init()
{
    return init(nullptr);
}

bool CCClippingNode::init(CCNode *stencil)
{
    CC_SAFE_RETAIN(stencil);
    CC_SAFE_RELEASE(m_pStencil);
    m_pStencil = stencil;
    m_bInverted = false;
    return true;
}

void CCClippingNode::onEnter()
{
    CCNode::onEnter();
    if (m_pStencil) {
        m_pStencil->onEnter();
    }
}

void CCClippingNode::onEnterTransitionDidFinish()
{
    CCNode::onEnterTransitionDidFinish();
    if (m_pStencil) {
        m_pStencil->onEnterTransitionDidFinish();
    }
}

void CCClippingNode::onExitTransitionDidStart()
{
    if (m_pStencil) {
        m_pStencil->onExitTransitionDidStart();
    }
    CCNode::onExitTransitionDidStart();
}

void CCClippingNode::onExit()
{
    if (m_pStencil) {
        m_pStencil->onExit();
    }
    CCNode::onExit();
}

void CCClippingNode::visit()
{
    // Nothing of an invisible node draws: its stencil need not be written either.
    if (!m_bVisible) {
        return;
    }
    const int bits = currentStencilBits();
    if (bits <= 0) {
        CCNode::visit();
        return;
    }
    if (!m_pStencil || !m_pStencil->isVisible()) {
        if (m_bInverted) {
            CCNode::visit();
        }
        return;
    }
    // Every bit is taken by the enclosing clipping nodes.
    if (s_layer + 1 >= bits) {
        CCNode::visit();
        return;
    }

    ++s_layer;
    visitClipped(s_layer);
    --s_layer;
}

void CCClippingNode::visitClipped(int layer)
{
    const GLuint mask = 1u << layer;
    const GLuint lower = mask - 1;
    const GLuint upto = mask | lower;

    CCStencilState saved;
    saved.save();

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit changes from here on; the enclosing layers' bits stay as they drew them.
    glStencilMask(mask);
    glClear(GL_STENCIL_BUFFER_BIT);

    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    glDepthMask(GL_FALSE);

    // The bit becomes 0 everywhere (1 when inverted), then the stencil's pixels flip it.
    fillStencilLayer(mask, m_bInverted);

    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(m_bInverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    kmGLPushMatrix();
    transform();
    m_pStencil->visit();
    kmGLPopMatrix();

    glDepthMask(depthWrite);

    // A pixel passes only where this bit and every enclosing layer's bit are set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(upto), upto);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    CCNode::visit();

    saved.restore();
}

} // namespace tern2d
