// Redirects drawing into a texture through an offscreen framebuffer: the capture step of the grids.
// Main (GL) thread only, with the GL context current.
#pragma once

#include <GLES2/gl2.h>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCTexture2D;

class CCGrabber : public CCObject
{
public:
    // Generates the framebuffer.
    CCGrabber();
    // Deletes the framebuffer.
    virtual ~CCGrabber();

    // Attaches the texture as the framebuffer's colour buffer, leaving the current binding as it was.
    // False (logged) when the framebuffer cannot be drawn into with it, so capturing would show nothing.
    bool grab(CCTexture2D *texture);
    // Binds the framebuffer and clears it to transparent black (colour and depth), remembering the
    // binding and the clear colour that afterRender puts back.
    void beforeRender(CCTexture2D *texture);
    void afterRender(CCTexture2D *texture);

protected:
    GLuint m_fbo;
    GLint m_oldFBO;
    GLfloat m_oldClearColor[4];

private:
    CCGrabber(const CCGrabber &) = delete;
    CCGrabber &operator=(const CCGrabber &) = delete;
};

} // namespace tern2d
