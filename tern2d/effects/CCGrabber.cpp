/*
 * Points GL's drawing at a texture for the length of one capture. grab attaches the texture once;
 * each capture then calls beforeRender, draws, and calls afterRender, and these pairs cannot nest
 * because one set of members holds the saved state.
 */
#include "effects/CCGrabber.h"

#include "platform/CCCommon.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

CCGrabber::CCGrabber() : m_fbo(0), m_oldFBO(0), m_oldClearColor{0, 0, 0, 0}
{
    glGenFramebuffers(1, &m_fbo);
}

CCGrabber::~CCGrabber()
{
    if (m_fbo) {
        glDeleteFramebuffers(1, &m_fbo);
    }
}

bool CCGrabber::grab(CCTexture2D *texture)
{
    if (!texture || !texture->getName() || !m_fbo) {
        CCLog("CCGrabber::grab: %s", m_fbo ? "no texture to capture into" : "no framebuffer");
        return false;
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The binding goes back before the status is judged, so both outcomes leave the caller's
    // framebuffer in place.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        CCLog("CCGrabber::grab: the texture cannot be drawn into (framebuffer status 0x%x)", status);
        return false;
    }
    return true;
}

void CCGrabber::beforeRender(CCTexture2D *)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // The clear colour is global GL state, so it is saved before being changed.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_oldClearColor);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGrabber::afterRender(CCTexture2D *)
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_oldFBO));
    glClearColor(m_oldClearColor[0], m_oldClearColor[1], m_oldClearColor[2], m_oldClearColor[3]);
}

} // namespace tern2d
