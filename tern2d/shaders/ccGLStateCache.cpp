/*
 * Keeps a copy of selected GL state in file-level variables and calls GL only when a request
 * differs from it. Deleting a program or texture also erases its record, because GL may hand the
 * same name out again and an equal name would then wrongly look current. Vertex attribute switches
 * are recorded for the default vertex state alone.
 */
#include "shaders/ccGLStateCache.h"

#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCGLCalls.h"

namespace tern2d {

namespace {

// All bits set: nothing known, so the next request always reaches GL.
const GLuint kUnknown = static_cast<GLuint>(-1);
const GLenum kUnknownFactor = static_cast<GLenum>(-1);

GLuint s_uCurrentShaderProgram = kUnknown;
GLenum s_eBlendingSource = kUnknownFactor;
GLenum s_eBlendingDest = kUnknownFactor;
// The initialisers must match kCCMaxActiveTexture in number: a missing one would become 0, which
// reads as "texture 0 is bound" instead of unknown.
GLuint s_uCurrentBoundTexture[kCCMaxActiveTexture] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                                      kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                                      kUnknown, kUnknown, kUnknown, kUnknown};
// These start from the defaults of a fresh GL context: no vertex array object bound and the
// attribute arrays off.
GLuint s_uVAO = 0;
bool s_bVertexAttribPosition = false;
bool s_bVertexAttribColor = false;
bool s_bVertexAttribTexCoords = false;

void setAttribArray(bool wanted, bool &recorded, GLuint index)
{
    if (wanted == recorded)
        return;
    if (wanted)
        gl::enableVertexAttribArray(index);
    else
        gl::disableVertexAttribArray(index);
    recorded = wanted;
}

} // namespace

void ccGLInvalidateStateCache()
{
    kmGLFreeAll();
    s_uCurrentShaderProgram = kUnknown;
    s_eBlendingSource = kUnknownFactor;
    s_eBlendingDest = kUnknownFactor;
    for (GLuint &texture : s_uCurrentBoundTexture)
        texture = kUnknown;
    s_uVAO = 0;
    s_bVertexAttribPosition = false;
    s_bVertexAttribColor = false;
    s_bVertexAttribTexCoords = false;
}

void ccGLUseProgram(GLuint program)
{
    if (program != s_uCurrentShaderProgram) {
        s_uCurrentShaderProgram = program;
        gl::useProgram(program);
    }
}

void ccGLDeleteProgram(GLuint program)
{
    if (program == s_uCurrentShaderProgram)
        s_uCurrentShaderProgram = kUnknown;
    gl::deleteProgram(program);
}

void ccGLBlendFunc(GLenum sfactor, GLenum dfactor)
{
    if (sfactor == s_eBlendingSource && dfactor == s_eBlendingDest)
        return;
    s_eBlendingSource = sfactor;
    s_eBlendingDest = dfactor;
    // With factors one and zero the result is just the source colour, so blending can be off. GL
    // keeps its earlier factors then, but the next different pair sends its own along with the
    // enable.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        gl::disable(GL_BLEND);
    } else {
        gl::enable(GL_BLEND);
        gl::blendFunc(sfactor, dfactor);
    }
}

void ccGLBindTexture2D(GLuint texture)
{
    ccGLBindTexture2DN(0, texture);
}

// The active unit changes only when a bind is really made, so callers cannot count on `unit` being
// active afterwards. Unit 15 is the last accepted.
void ccGLBindTexture2DN(GLuint unit, GLuint texture)
{
    if (unit >= kCCMaxActiveTexture) {
        CCLog("ccGLBindTexture2DN: texture unit %u is out of range (0 to %u); texture %u not bound", unit,
              kCCMaxActiveTexture - 1, texture);
        return;
    }
    if (s_uCurrentBoundTexture[unit] != texture) {
        s_uCurrentBoundTexture[unit] = texture;
        gl::activeTexture(GL_TEXTURE0 + unit);
        gl::bindTexture(GL_TEXTURE_2D, texture);
    }
}

void ccGLDeleteTexture(GLuint texture)
{
    // GL unbinds a deleted texture from every unit, and a later texture may reuse its name, so no unit
    // may keep believing it is bound.
    for (GLuint &bound : s_uCurrentBoundTexture) {
        if (bound == texture)
            bound = kUnknown;
    }
    gl::deleteTextures(1, &texture);
}

void ccGLBindVAO(GLuint vao)
{
    if (s_uVAO != vao) {
        s_uVAO = vao;
        gl::bindVertexArray(vao);
    }
}

void ccGLEnableVertexAttribs(unsigned int flags)
{
    // The enables below must reach the default vertex state, not a vertex array object's.
    ccGLBindVAO(0);
    // Flags of 5 (position 1 plus texture coordinates 4) want arrays 0 and 2 on and array 1 off;
    // only those whose record differs cause a GL call.
    setAttribArray((flags & kCCVertexAttribFlag_Position) != 0, s_bVertexAttribPosition, kCCVertexAttrib_Position);
    setAttribArray((flags & kCCVertexAttribFlag_Color) != 0, s_bVertexAttribColor, kCCVertexAttrib_Color);
    setAttribArray((flags & kCCVertexAttribFlag_TexCoords) != 0, s_bVertexAttribTexCoords, kCCVertexAttrib_TexCoords);
}

void ccGLEnable(ccGLServerState flags)
{
    (void)flags;
}

void ccSetProjectionMatrixDirty()
{
}

} // namespace tern2d
