/*
 * Draws the window's view tree with Cairo into an image surface and blends it over a GL frame as
 * one textured rectangle. redrawIfNeeded() compares revision, size, scale and animation with those
 * last drawn and redraws everything, one area or nothing. It leaves behind m_content, the pixels
 * worth blending, m_stale, those changed since the last upload, and m_uploaded, false when the
 * texture must be made anew. compositeOver() uploads what these call for and draws with the
 * caller's GL state saved and restored. presentAlone() makes a whole frame with nothing beneath
 * the overlay; renderTree() needs neither GL nor this state.
 */
#include "ui/Compositor.h"

#include "gl/GLSurface.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host {
namespace ui {

namespace {

const char *const kVertexShader = "attribute vec2 a_position;\n"
                                  "attribute vec2 a_texCoord;\n"
                                  "varying vec2 v_texCoord;\n"
                                  "void main() {\n"
                                  "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                  "    v_texCoord = a_texCoord;\n"
                                  "}\n";
// Cairo's pixels are premultiplied BGRA in memory; uploaded as RGBA they need their red and blue swapped.
const char *const kFragmentShader = "precision mediump float;\n"
                                    "varying vec2 v_texCoord;\n"
                                    "uniform sampler2D u_overlay;\n"
                                    "void main() {\n"
                                    "    gl_FragColor = texture2D(u_overlay, v_texCoord).bgra;\n"
                                    "}\n";

// Fixed slots, tied to the shader's names before linking, so SavedState knows which two attributes
// to keep.
const GLuint kPositionAttribute = 0;
const GLuint kTexCoordAttribute = 1;

// Returns 0 on failure, which GL gives to no shader, after printing the start of the compiler's
// log.
GLuint compile(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "host: overlay shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The GL state the overlay touches, put back afterwards: the engine caches much of it.
struct SavedAttribute
{
    GLint enabled = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0, buffer = 0;
    void *pointer = nullptr;
    void save(GLuint index)
    {
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    }
    void restore(GLuint index) const
    {
        // glVertexAttribPointer ties the attribute to the buffer bound at that moment, so the
        // attribute's own buffer has to be bound first.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
        glVertexAttribPointer(index, size, static_cast<GLenum>(type), normalized ? GL_TRUE : GL_FALSE, stride,
                              pointer);
        if (enabled)
            glEnableVertexAttribArray(index);
        else
            glDisableVertexAttribArray(index);
    }
};

struct SavedState
{
    GLint program = 0, arrayBuffer = 0, activeTexture = GL_TEXTURE0, texture = 0, framebuffer = 0;
    GLint viewport[4] = {};
    GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
    GLint unpackAlignment = 4;
    GLboolean blend = GL_FALSE, depth = GL_FALSE, scissor = GL_FALSE, stencil = GL_FALSE, cull = GL_FALSE;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    SavedAttribute attributes[2];

    void save()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // The caller's unit is recorded before switching to unit 0, whose texture binding is read
        // next. Unit 0 stays active after save(), and compositeOver() counts on that when it binds
        // its texture.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        blend = glIsEnabled(GL_BLEND);
        depth = glIsEnabled(GL_DEPTH_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        attributes[0].save(kPositionAttribute);
        attributes[1].save(kTexCoordAttribute);
    }
    static void enable(GLenum cap, GLboolean on)
    {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    void restore() const
    {
        // Attributes go first: restoring each one binds its buffer, which would otherwise undo the
        // array buffer binding put back below.
        attributes[0].restore(kPositionAttribute);
        attributes[1].restore(kTexCoordAttribute);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glUseProgram(static_cast<GLuint>(program));
        // Unit 0 is still active here, so its texture goes back before the caller's unit is
        // selected. In the other order the texture would land on the wrong unit.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        enable(GL_BLEND, blend);
        enable(GL_DEPTH_TEST, depth);
        enable(GL_SCISSOR_TEST, scissor);
        enable(GL_STENCIL_TEST, stencil);
        enable(GL_CULL_FACE, cull);
    }
};

using PixelBox = Compositor::PixelBox;

// The smallest box around both, including pixels that lie in neither: {0, 0, 10, 10} and {50, 50,
// 60, 60} give {0, 0, 60, 60}. An empty box is left out, so that its coordinates do not stretch
// the result.
PixelBox unite(const PixelBox &a, const PixelBox &b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Draws `root` over a cleared ARGB32 surface at `scale`, or only the pixels of `clip` where it is given.
void drawTree(View &root, cairo_surface_t *surface, float scale, const PixelBox *clip = nullptr)
{
    cairo_t *cr = cairo_create(surface);
    // The clip is in pixels, so it is set before the scale. It bounds the clearing as well as the
    // drawing: pixels outside it keep what was drawn earlier.
    if (clip) {
        cairo_rectangle(cr, clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
        cairo_clip(cr);
    }
    // Cleared first, or translucent views would build up over their own earlier pixels.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale, scale);
    // The window is the root: its own frame origin does not move its content.
    const Rect frame = root.frame();
    cairo_translate(cr, -frame.x, -frame.y);
    root.render(cr);
    cairo_destroy(cr);
    // Cairo has to finish pending drawing before the pixels are read directly, as toRgba(),
    // redrawIfNeeded() and upload() do.
    cairo_surface_flush(surface);
}

// Converts premultiplied ARGB words into RGBA bytes with straight alpha and no padding between
// rows. A null surface gives an empty image.
RgbaImage toRgba(cairo_surface_t *surface)
{
    RgbaImage image;
    if (!surface) {
        return image;
    }
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride);
        uint8_t *out = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // Undoes the premultiplying, rounded to nearest: alpha 128 with a stored 64 gives (64
            // * 255 + 64) / 128 = 128. Alpha 0 gives 0 and avoids the division.
            const auto un = [a](uint32_t c) { return a ? static_cast<uint8_t>((c * 255 + a / 2) / a) : 0; };
            out[4 * x] = un((p >> 16) & 0xFF);
            out[4 * x + 1] = un((p >> 8) & 0xFF);
            out[4 * x + 2] = un(p & 0xFF);
            out[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
    return image;
}

} // namespace

Compositor &Compositor::shared()
{
    static Compositor *compositor = new Compositor();
    return *compositor;
}

// Draws any tree into a surface of its own, `width` by `height` pixels with `scale` pixels to a
// point, leaving the overlay's surface and revision alone. A size that is not positive gives an
// empty image.
RgbaImage Compositor::renderTree(View &root, int width, int height, float scale)
{
    if (width <= 0 || height <= 0) {
        return RgbaImage();
    }
    root.layoutIfNeeded();
    root.displayIfNeeded();
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    drawTree(root, surface, scale);
    RgbaImage image = toRgba(surface);
    cairo_surface_destroy(surface);
    return image;
}

// The overlay as last drawn, without drawing it again; empty until there is a surface.
RgbaImage Compositor::overlayImage() const
{
    return toRgba(m_surface);
}

// Forgets the surface and the GL objects, so the next frame starts from nothing. `glCurrent` says
// whether the context that made the objects is current: GL deletes names in the current context,
// so without it they are only forgotten.
void Compositor::reset(bool glCurrent)
{
    if (m_surface) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    m_width = m_height = 0;
    // Revision 0 stands for nothing drawn yet; the partial redraw is refused while it holds.
    m_drawnRevision = 0;
    m_uploaded = false;
    m_stale = PixelBox();
    if (glCurrent) {
        if (m_program)
            glDeleteProgram(m_program);
        if (m_texture)
            glDeleteTextures(1, &m_texture);
    }
    m_program = 0;
    m_texture = 0;
    m_context = nullptr;
}

bool Compositor::redrawIfNeeded(int width, int height)
{
    // Layout first: it may change what is drawn.
    Window::main().layoutIfNeeded();
    Window::main().displayIfNeeded();
    const float scale = Screen::mainScale();
    // The state at the last drawing counts too: after animations stop, m_drawnAnimating is still
    // true and forces one more whole drawing, which shows the views where they came to rest.
    const bool animating = View::animationsRunning();
    const uint64_t revision = View::treeRevision();
    Rect area;
    if (!m_surface || width != m_width || height != m_height) {
        if (m_surface) {
            cairo_surface_destroy(m_surface);
        }
        // A new surface holds no earlier pixels to build on, so this branch goes on to the whole
        // drawing below.
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        m_width = width;
        m_height = height;
        m_drawnRevision = 0;
        ++m_allocations;
    } else if (m_drawnRevision == revision && m_drawnScale == scale && !animating && !m_drawnAnimating) {
        return false;
    } else if (View::takeChangedArea(m_drawnRevision, &area) && m_drawnRevision != 0 && m_drawnScale == scale &&
               !animating && !m_drawnAnimating) {
        // Only parts of views changed (a web page's damage): those pixels alone are drawn again.
        m_drawnRevision = revision;
        // The negated comparisons count NaN as empty too. The revision is already recorded, so the
        // same change is not looked at again on the next frame.
        if (!(area.width > 0) || !(area.height > 0)) {
            return false;
        }
        redrawArea(area, scale);
        ++m_draws;
        return true;
    }
    // The whole drawing covers any area that changed, so the one filled in here is not used.
    View::takeChangedArea(revision, &area);
    m_drawnRevision = revision;
    m_drawnScale = scale;
    m_drawnAnimating = animating;
    drawTree(Window::main(), m_surface, scale);
    ++m_draws;

    // Only the rows and columns that hold anything are blended.
    const int stride = cairo_image_surface_get_stride(m_surface);
    const unsigned char *data = cairo_image_surface_get_data(m_surface);
    // Starts inside out, so the first row with content sets all four edges; x1 and y1 are
    // exclusive. Content in columns 10 to 19 of rows 5 to 7 gives {10, 5, 20, 8}.
    PixelBox content{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride);
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            // With premultiplied colour a fully transparent pixel is the word 0, so one comparison
            // tests all four components.
            if (row[x]) {
                first = x;
                break;
            }
        }
        if (first < 0) {
            continue;
        }
        // Always finds a pixel, at the latest the one at `first`.
        for (int x = width - 1; x >= first; --x) {
            if (row[x]) {
                last = x;
                break;
            }
        }
        content.y0 = std::min(content.y0, y);
        content.y1 = y + 1;
        content.x0 = std::min(content.x0, first);
        content.x1 = std::max(content.x1, last + 1);
    }
    m_content = content.empty() ? PixelBox() : content;
    // The content box may have moved or changed size, and the texture is exactly as large as the
    // box, so it has to be made anew.
    m_uploaded = false;
    return true;
}

// Redraws only the pixels under `area`, which is in points. At scale 2 an area 5 wide from x =
// 10.3 spans pixels 20.6 to 30.6, so the box runs from 19 to 32 before it is cut to the surface.
void Compositor::redrawArea(const Rect &area, float scale)
{
    // Whole pixels, with one more on each side for what smoothing spreads.
    PixelBox box{static_cast<int>(std::floor(area.x * scale)) - 1, static_cast<int>(std::floor(area.y * scale)) - 1,
                 static_cast<int>(std::ceil((area.x + area.width) * scale)) + 1,
                 static_cast<int>(std::ceil((area.y + area.height) * scale)) + 1};
    box = PixelBox{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, m_width), std::min(box.y1, m_height)};
    if (box.empty()) {
        return;
    }
    drawTree(Window::main(), m_surface, scale, &box);
    // What the area holds now may lie outside the pixels blended so far: they grow to take it (they shrink
    // again at the next whole drawing), and the texture is made anew.
    const PixelBox content = unite(m_content, box);
    if (content.x0 != m_content.x0 || content.y0 != m_content.y0 || content.x1 != m_content.x1 ||
        content.y1 != m_content.y1) {
        m_content = content;
        m_uploaded = false;
    }
    // Boxes gather here until the next upload, since several redraws may come before it. They lie
    // within m_content, which was grown above to hold them.
    m_stale = unite(m_stale, box);
}

bool Compositor::ensureGL()
{
    // GL objects belong to the context that made them: another surface's context starts afresh (the
    // old context's objects went with it).
    void *context = eglGetCurrentContext();
    if (context != m_context) {
        m_program = 0;
        m_texture = 0;
        m_context = context;
        m_uploaded = false;
    }
    // A failed build leaves m_program at 0, so the next call tries again.
    if (m_program) {
        return true;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect when the program is linked, so they are bound before that.
    glBindAttribLocation(program, kPositionAttribute, "a_position");
    glBindAttribLocation(program, kTexCoordAttribute, "a_texCoord");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "host: overlay program does not link\n");
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    m_samplerLocation = glGetUniformLocation(program, "u_overlay");
    return true;
}

// Copies `box` from the surface into the texture bound now. With `whole` the texture is made anew
// at the size of the box, which must then be m_content; otherwise the box replaces part of the
// existing texture and must lie within m_content.
void Compositor::upload(const PixelBox &box, bool whole)
{
    const int w = box.x1 - box.x0;
    const int h = box.y1 - box.y0;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    const int stride = cairo_image_surface_get_stride(m_surface);
    const unsigned char *data = cairo_image_surface_get_data(m_surface);
    // Surface rows are `stride` bytes apart, but the upload expects them back to back, so they are
    // packed first. A row of w * 4 bytes is a multiple of 4, so the alignment of 4 adds no
    // padding.
    for (int y = 0; y < h; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * w * 4,
                    data + static_cast<size_t>(box.y0 + y) * stride + static_cast<size_t>(box.x0) * 4,
                    static_cast<size_t>(w) * 4);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!whole) {
        // The texture's first texel is the top left of m_content: with content from (10, 5), a box
        // from (12, 9) goes to (2, 4).
        glTexSubImage2D(GL_TEXTURE_2D, 0, box.x0 - m_content.x0, box.y0 - m_content.y0, w, h, GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels.data());
        return;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GLES2 samples a texture whose sides are not powers of two only with clamped edges and a
    // filter without mipmaps. Nearest is exact here, as one texel covers one pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Expects the surface's context to be current, as ensureGL() ties its objects to whichever context
// is.
void Compositor::compositeOver(GLSurface &surface)
{
    const int width = surface.width();
    const int height = surface.height();
    if (width <= 0 || height <= 0) {
        return;
    }
    // The result does not matter here: the overlay is blended on each call, redrawn or not, and
    // the flags below tell what to upload.
    redrawIfNeeded(width, height);
    if (m_content.empty()) {
        return; // nothing drawn: the GL frame stays as it is
    }
    SavedState saved;
    saved.save();
    if (!ensureGL()) {
        saved.restore();
        return;
    }
    if (!m_texture) {
        glGenTextures(1, &m_texture);
    }
    glBindTexture(GL_TEXTURE_2D, m_texture);
    if (!m_uploaded) {
        upload(m_content, true);
        m_uploaded = true;
    } else if (!m_stale.empty()) {
        upload(m_stale, false);
    }
    // Either upload has brought the texture up to date, the whole one included, so nothing is
    // stale.
    m_stale = PixelBox();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    // The colours are already multiplied by alpha, so the source counts in full; multiplying again
    // would darken translucent parts.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform1i(m_samplerLocation, 0);
    // Pixels to clip space, with y turned over because row 0 is the top: in a 200 x 400 frame,
    // content {50, 0, 150, 100} gives left -0.5, right 0.5, top 1 and bottom 0.5. Each vertex is
    // x, y, then its texture coordinates.
    const float left = 2.0f * m_content.x0 / width - 1.0f;
    const float right = 2.0f * m_content.x1 / width - 1.0f;
    const float top = 1.0f - 2.0f * m_content.y0 / height;
    const float bottom = 1.0f - 2.0f * m_content.y1 / height;
    const GLfloat vertices[] = {left, top, 0, 0, right, top, 1, 0, left, bottom, 0, 1, right, bottom, 1, 1};
    // With no buffer bound, the pointers below are read as addresses in client memory; `vertices`
    // has to live until the draw call.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices);
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices + 2);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    saved.restore();
}

// Presents a frame made of the overlay alone. When nothing changed since the last drawing and the
// surface was not exposed, it returns false without touching GL or swapping; it also returns false
// when the context cannot be made current.
bool Compositor::presentAlone(GLSurface &surface)
{
    const int width = surface.width();
    const int height = surface.height();
    const bool changed = !m_surface || width != m_width || height != m_height ||
                         m_drawnRevision != View::treeRevision() || View::animationsRunning() || m_drawnAnimating ||
                         surface.exposed();
    if (!changed || !surface.makeCurrent()) {
        return false;
    }
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Opaque black stands in for the GL frame, since swapped buffers need not keep their earlier
    // contents.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    if (!surface.composesOverlay()) {
        compositeOver(surface);
    }
    surface.swapBuffers();
    return true;
}

} // namespace ui
} // namespace host
