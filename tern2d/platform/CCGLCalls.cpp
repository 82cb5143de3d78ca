/*
 * Holds the call counters behind the inline GL wrappers and implements the vertex array calls,
 * whose functions are looked up at run time. Each vertex array wrapper counts itself, then asks
 * usable(), which runs the lookup through vertexArrays() if it is still open; only a true result
 * means the pointers in s_vao may be called. The counters and s_vao are unlocked globals shared by
 * all of these functions.
 */
#include "platform/CCGLCalls.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "platform/CCCommon.h"

namespace tern2d {
namespace gl {

namespace detail {
unsigned int s_callCounts[static_cast<unsigned int>(Call::Count)] = {};
} // namespace detail

unsigned int callCount(Call call)
{
    // Call::Count or anything above it would index past the array, so it reads as 0.
    return call < Call::Count ? detail::s_callCounts[static_cast<unsigned int>(call)] : 0;
}

unsigned int totalCallCount()
{
    unsigned int total = 0;
    for (unsigned int n : detail::s_callCounts)
        total += n;
    return total;
}

void resetCallCounts()
{
    for (unsigned int &n : detail::s_callCounts)
        n = 0;
}

namespace {

struct VertexArrayEntryPoints
{
    // True with null pointers means the context was asked and has no support; false means the next
    // call asks again.
    bool resolved = false;
    PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bind = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC del = nullptr;
};

VertexArrayEntryPoints s_vao;

template <typename Fn>
Fn lookUp(const char *name)
{
    return reinterpret_cast<Fn>(eglGetProcAddress(name));
}

// Needs a current context to read its extensions and version; without one nothing is decided yet.
const VertexArrayEntryPoints &vertexArrays()
{
    if (s_vao.resolved)
        return s_vao;
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (!extensions || !version)
        return s_vao;
    s_vao.resolved = true;
    // eglGetProcAddress may return a non-null pointer for an unsupported function, so support is
    // established first. The 11 characters compared below accept "OpenGL ES 3.2" but not "OpenGL
    // ES 2.0".
    if (std::strstr(extensions, "GL_OES_vertex_array_object")) {
        s_vao.gen = lookUp<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
        s_vao.bind = lookUp<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
        s_vao.del = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
    } else if (std::strncmp(version, "OpenGL ES 3", 11) == 0) {
        // The ES 3 functions have the same signatures as the extension's.
        s_vao.gen = lookUp<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArrays");
        s_vao.bind = lookUp<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArray");
        s_vao.del = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArrays");
    }
    // All three or none, which lets callers test `bind` alone.
    if (!s_vao.gen || !s_vao.bind || !s_vao.del) {
        s_vao.gen = nullptr;
        s_vao.bind = nullptr;
        s_vao.del = nullptr;
    }
    return s_vao;
}

bool s_reportedMissing = false;

bool usable(const char *function)
{
    if (vertexArrays().bind)
        return true;
    // One flag serves all three wrappers, so only the first ignored call is logged.
    if (!s_reportedMissing) {
        s_reportedMissing = true;
        CCLog("%s: this GL context has no vertex array objects; the call is ignored", function);
    }
    return false;
}

} // namespace

bool hasVertexArrays()
{
    return vertexArrays().bind != nullptr;
}

void genVertexArrays(GLsizei n, GLuint *arrays)
{
    // Counted before the check, so ignored calls count too.
    detail::count(Call::GenVertexArrays);
    if (usable("glGenVertexArrays")) {
        s_vao.gen(n, arrays);
    } else if (arrays) {
        for (GLsizei i = 0; i < n; ++i)
            arrays[i] = 0;
    }
}

void bindVertexArray(GLuint array)
{
    detail::count(Call::BindVertexArray);
    if (usable("glBindVertexArray"))
        s_vao.bind(array);
}

void deleteVertexArrays(GLsizei n, const GLuint *arrays)
{
    detail::count(Call::DeleteVertexArrays);
    if (usable("glDeleteVertexArrays"))
        s_vao.del(n, arrays);
}

} // namespace gl
} // namespace tern2d
