// The GL entry points that the GL state cache and the shader programs' uniform setters issue. Each
// wrapper counts its calls before passing them on, so tests can tell a call the cache skipped from one
// it sent. Main (GL) thread only: the counters are plain integers.
#pragma once

#include <GLES2/gl2.h>

namespace tern2d {
namespace gl {

enum class Call : unsigned int
{
    UseProgram,
    DeleteProgram,
    Enable,
    Disable,
    BlendFunc,
    ActiveTexture,
    BindTexture,
    DeleteTextures,
    GenVertexArrays,
    BindVertexArray,
    DeleteVertexArrays,
    EnableVertexAttribArray,
    DisableVertexAttribArray,
    Uniform1i,
    Uniform1f,
    Uniform4f,
    Uniform4fv,
    UniformMatrix4fv,
    Count
};

// Calls since the start or the last reset.
unsigned int callCount(Call call);
// The sum over every entry point.
unsigned int totalCallCount();
void resetCallCounts();

namespace detail {
extern unsigned int s_callCounts[static_cast<unsigned int>(Call::Count)];
inline void count(Call call) { ++s_callCounts[static_cast<unsigned int>(call)]; }
} // namespace detail

inline void useProgram(GLuint program) { detail::count(Call::UseProgram); glUseProgram(program); }
inline void deleteProgram(GLuint program) { detail::count(Call::DeleteProgram); glDeleteProgram(program); }
inline void enable(GLenum cap) { detail::count(Call::Enable); glEnable(cap); }
inline void disable(GLenum cap) { detail::count(Call::Disable); glDisable(cap); }
inline void blendFunc(GLenum sfactor, GLenum dfactor) { detail::count(Call::BlendFunc); glBlendFunc(sfactor, dfactor); }
inline void activeTexture(GLenum unit) { detail::count(Call::ActiveTexture); glActiveTexture(unit); }
inline void bindTexture(GLenum target, GLuint texture) { detail::count(Call::BindTexture); glBindTexture(target, texture); }
inline void deleteTextures(GLsizei n, const GLuint *textures) { detail::count(Call::DeleteTextures); glDeleteTextures(n, textures); }
inline void enableVertexAttribArray(GLuint index) { detail::count(Call::EnableVertexAttribArray); glEnableVertexAttribArray(index); }
inline void disableVertexAttribArray(GLuint index) { detail::count(Call::DisableVertexAttribArray); glDisableVertexAttribArray(index); }
inline void uniform1i(GLint location, GLint v) { detail::count(Call::Uniform1i); glUniform1i(location, v); }
inline void uniform1f(GLint location, GLfloat v) { detail::count(Call::Uniform1f); glUniform1f(location, v); }
inline void uniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    detail::count(Call::Uniform4f);
    glUniform4f(location, x, y, z, w);
}
inline void uniform4fv(GLint location, GLsizei count, const GLfloat *v)
{
    detail::count(Call::Uniform4fv);
    glUniform4fv(location, count, v);
}
inline void uniformMatrix4fv(GLint location, GLsizei count, const GLfloat *v)
{
    detail::count(Call::UniformMatrix4fv);
    glUniformMatrix4fv(location, count, GL_FALSE, v);
}

// Vertex array objects come from the OES extension when the context offers it, otherwise from the
// ES 3 entry points. The choice is made on the first use with a current context. Without either,
// each call logs once and does nothing (generated names are 0).
bool hasVertexArrays();
void genVertexArrays(GLsizei n, GLuint *arrays);
void bindVertexArray(GLuint array);
void deleteVertexArrays(GLsizei n, const GLuint *arrays);

} // namespace gl
} // namespace tern2d
