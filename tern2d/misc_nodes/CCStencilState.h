#ifndef TERN2D_MISC_NODES_CCSTENCILSTATE_H
#define TERN2D_MISC_NODES_CCSTENCILSTATE_H

#include <GLES2/gl2.h>

namespace tern2d {

// The stencil and depth-write state a stencil-clipped draw changes, read before and written back after.
// Shared by the clipping node and the widget panels that clip by stencil.
struct CCStencilState
{
    GLboolean enabled = GL_FALSE;
    GLint writeMask = ~0;
    GLint func = GL_ALWAYS;
    GLint ref = 0;
    GLint valueMask = ~0;
    GLint fail = GL_KEEP;
    GLint passDepthFail = GL_KEEP;
    GLint passDepthPass = GL_KEEP;
    GLboolean depthWrite = GL_TRUE;

    void save()
    {
        enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
        glGetIntegerv(GL_STENCIL_FUNC, &func);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &passDepthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passDepthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    }

    void restore() const
    {
        glStencilFunc(static_cast<GLenum>(func), ref, static_cast<GLuint>(valueMask));
        glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(passDepthFail),
                    static_cast<GLenum>(passDepthPass));
        glStencilMask(static_cast<GLuint>(writeMask));
        glDepthMask(depthWrite);
        if (!enabled) {
            glDisable(GL_STENCIL_TEST);
        }
    }
};

} // namespace tern2d

#endif
