// The GL state cache: the engine binds programs, textures, blend factors, vertex attribute arrays and
// vertex array objects only through these functions, which skip a GL call when the state is already
// what is asked. The cached values stay true as long as nothing else changes that GL state.
// GL thread only; the state is process-wide and unlocked.
#pragma once

#include <GLES2/gl2.h>

namespace tern2d {

// Vertex attribute indices, bound by name when a shader program links.
enum
{
    kCCVertexAttrib_Position = 0,
    kCCVertexAttrib_Color = 1,
    kCCVertexAttrib_TexCoords = 2,
    kCCVertexAttrib_MAX = 3,
};

// Flags for ccGLEnableVertexAttribs: bit n switches attribute index n.
enum
{
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << kCCVertexAttrib_Position,
    kCCVertexAttribFlag_Color = 1 << kCCVertexAttrib_Color,
    kCCVertexAttribFlag_TexCoords = 1 << kCCVertexAttrib_TexCoords,
    kCCVertexAttribFlag_PosColorTex = kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

// Server-state flags a node stores; neither cached nor applied.
enum ccGLServerState
{
    CC_GL_ALL = 0,
};

// Texture units 0 to kCCMaxActiveTexture - 1 have a record; others are refused.
const unsigned int kCCMaxActiveTexture = 16;

// Frees the matrix stacks and forgets every recorded value, so the next call of each function reaches
// GL again. Issues no GL call. Run when the director is purged or the GL context is replaced.
void ccGLInvalidateStateCache();

void ccGLUseProgram(GLuint program);
// Forgets the program if it is current, then deletes it.
void ccGLDeleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) switches blending off; any other pair switches it on with those factors.
void ccGLBlendFunc(GLenum sfactor, GLenum dfactor);

// Binds a 2D texture on unit 0.
void ccGLBindTexture2D(GLuint texture);
// Binds a 2D texture on `unit`; a unit of kCCMaxActiveTexture or more is refused (logged).
void ccGLBindTexture2DN(GLuint unit, GLuint texture);
// Forgets the texture on every unit that records it, then deletes it.
void ccGLDeleteTexture(GLuint texture);

void ccGLBindVAO(GLuint vao);

// Unbinds any recorded vertex array object, then enables or disables the position, colour and
// texture-coordinate arrays to match the kCCVertexAttribFlag_ bits of `flags`.
void ccGLEnableVertexAttribs(unsigned int flags);

// Does nothing: server state is not cached or applied.
void ccGLEnable(ccGLServerState flags);

// Does nothing.
void ccSetProjectionMatrixDirty();

} // namespace tern2d
