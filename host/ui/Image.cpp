/*
 * Turns PNG files, paint callbacks and plain colours into Cairo ARGB32 surfaces, and draws those
 * surfaces into rectangles given in the caller's units. Each way of making a picture bounds both
 * sides to 1 to kMaxSide, fills a surface and hands its reference to an Image, whose destructor
 * gives it back. Stretchable variants hold a further reference to the same surface, so the pixels
 * are shared and must not be changed once made. Drawing either scales the whole picture or, for a
 * stretchable one, cuts it into nine slices. Sizes and caps in points depend on a scale that may
 * follow the screen's.
 */
#include "ui/Image.h"

#include "image/PngFile.h"
#include "ui/Screen.h"

#include <algorithm>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace host {
namespace ui {

namespace {

// The pixel size from the PNG header, without decoding anything; false when there is no PNG header.
bool readPngSize(const std::string &path, uint32_t &width, uint32_t &height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    // A file shorter than 24 bytes fails here just as one that can't be opened does.
    if (!in.read(reinterpret_cast<char *>(header), sizeof header)) {
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i) {
        if (header[i] != kSignature[i]) {
            return false;
        }
    }
    // The first chunk must be IHDR: its length takes bytes 8 to 11, its type 12 to 15, then come
    // the width at 16 and the height at 20.
    if (header[12] != 'I' || header[13] != 'H' || header[14] != 'D' || header[15] != 'R') {
        return false;
    }
    // PNG numbers are big-endian, so 00 00 01 00 reads as 256. Each byte is widened to unsigned
    // before the shift, since 0x80 or more shifted by 24 would not fit an int.
    const auto be32 = [&header](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

} // namespace

// Every failure logs one line and returns null, so callers have to check the result.
std::shared_ptr<Image> Image::fromPngFile(const std::string &path, float scale)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readPngSize(path, width, height)) {
        std::fprintf(stderr, "host: image \"%s\" not shown: not a readable PNG\n", path.c_str());
        return nullptr;
    }
    // Checked on the header alone, before the decoder has to make room for the pixels. The
    // comparison is unsigned because a side above the int range would turn negative as an int and
    // pass.
    if (width == 0 || height == 0 || width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide)) {
        std::fprintf(stderr, "host: image \"%s\" not shown: %ux%u pixels is beyond %dx%d\n", path.c_str(), width,
                     height, kMaxSide, kMaxSide);
        return nullptr;
    }
    RgbaImage rgba;
    std::string error;
    if (!readPng(path, rgba, &error)) {
        std::fprintf(stderr, "host: image \"%s\" not shown: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rgba.width, rgba.height);
    // Cairo reports failure through the status of the surface it returns, not through a null
    // pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::fprintf(stderr, "host: image \"%s\" not shown: no memory for it\n", path.c_str());
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < rgba.height; ++y) {
        const uint8_t *src = rgba.pixels.data() + static_cast<size_t>(y) * rgba.width * 4;
        uint32_t *dst = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < rgba.width; ++x) {
            const uint32_t a = src[4 * x + 3];
            // Cairo keeps premultiplied native-endian ARGB.
            const uint32_t r = (src[4 * x] * a + 127) / 255;
            // Adding 127 rounds to the nearest value: 201 at alpha 128 is 100.89 and is stored as
            // 101. Alpha 255 leaves the channel as it was, and alpha 0 makes it 0.
            const uint32_t g = (src[4 * x + 1] * a + 127) / 255;
            const uint32_t b = (src[4 * x + 2] * a + 127) / 255;
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Needed after writing the pixels directly, so that Cairo drops anything it has cached of the
    // surface.
    cairo_surface_mark_dirty(surface);
    std::shared_ptr<Image> image(new Image());
    image->m_surface = surface;
    image->m_width = rgba.width;
    image->m_height = rgba.height;
    // Zero stands for "no scale of its own"; scale() then asks the screen.
    image->m_scale = scale > 0 ? scale : 0;
    return image;
}

// `paint` works in pixels from the top left corner, on a surface that starts out transparent; with
// no `paint` it stays so. The context is released right after the call, so the callback must not
// keep the pointer.
std::shared_ptr<Image> Image::drawn(int width, int height, const std::function<void(cairo_t *)> &paint)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        std::fprintf(stderr, "host: image of %dx%d pixels not made\n", width, height);
        return nullptr;
    }
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (paint) {
        cairo_t *cr = cairo_create(surface);
        paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(surface);
    std::shared_ptr<Image> image(new Image());
    image->m_surface = surface;
    image->m_width = width;
    image->m_height = height;
    return image;
}

std::shared_ptr<Image> Image::filled(const Color &color, int width, int height)
{
    std::shared_ptr<Image> image = drawn(width, height, [&](cairo_t *cr) {
        cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
        cairo_paint(cr);
    });
    if (image) {
        // Without this, filtering a small fill up to a large rectangle would mix in the
        // transparency outside the surface and fade its borders.
        image->m_padEdges = true;
    }
    return image;
}

RgbaImage Image::pixels() const
{
    RgbaImage out;
    out.width = m_width;
    out.height = m_height;
    out.pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
    cairo_surface_flush(m_surface);
    const unsigned char *data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        const uint32_t *src = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride);
        uint8_t *dst = out.pixels.data() + static_cast<size_t>(y) * m_width * 4;
        for (int x = 0; x < m_width; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            // Undoes the premultiplication with rounding: 101 at alpha 128 gives back 201. It
            // relies on no channel exceeding its alpha, or the result would pass 255 and wrap.
            // Faint pixels lose detail: at alpha 1 a channel can only come back as 0 or 255, and
            // at alpha 0 the colour is gone.
            const auto un = [a](uint32_t c) { return static_cast<uint8_t>(a ? (c * 255 + a / 2) / a : 0); };
            dst[4 * x] = un((p >> 16) & 0xFF);
            dst[4 * x + 1] = un((p >> 8) & 0xFF);
            dst[4 * x + 2] = un(p & 0xFF);
            dst[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

Image::~Image()
{
    if (m_surface) {
        cairo_surface_destroy(m_surface);
    }
}

float Image::scale() const
{
    // Looked up on each call, so an image without its own scale changes its point size when the
    // screen's scale changes.
    return m_scale > 0 ? m_scale : Screen::mainScale();
}

float Image::pointWidth() const
{
    return m_width / scale();
}

float Image::pointHeight() const
{
    return m_height / scale();
}

std::shared_ptr<Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const
{
    std::shared_ptr<Image> image(new Image());
    // The extra reference lets either image be destroyed first.
    image->m_surface = m_surface ? cairo_surface_reference(m_surface) : nullptr;
    image->m_width = m_width;
    image->m_height = m_height;
    image->m_scale = m_scale;
    image->m_padEdges = m_padEdges;
    image->m_stretchable = true;
    image->m_leftCap = std::max(0, leftCapWidth);
    image->m_topCap = std::max(0, topCapHeight);
    return image;
}

std::shared_ptr<Image> Image::resizableImage(int topCap, int leftCap, int bottomCap, int rightCap) const
{
    // The arguments change order here: this method takes the top cap first, stretchableImage the
    // left one.
    std::shared_ptr<Image> image = stretchableImage(leftCap, topCap);
    image->m_rightCap = std::max(0, rightCap);
    image->m_bottomCap = std::max(0, bottomCap);
    return image;
}

// Corners keep their point size while they fit, the edges stretch along one axis and the middle
// along both.
void Image::drawStretched(cairo_t *cr, double x, double y, double w, double h) const
{
    const double scale = this->scale();
    // One axis: source pixel edges and destination point edges of the three slices.
    const auto slices = [scale](int pixels, int cap, int capAfter, double length, double src[4], double dst[4]) {
        const double size = pixels / scale;
        // At least one point is left to stretch, whatever the caps ask.
        const double before = std::min<double>(cap, std::max(0.0, size - 1));
        const double rest = std::max(0.0, size - before - 1);
        // A negative cap takes all but the one stretching point. For 20 pixels at scale 2 with a
        // cap of 4, size is 10, before 4 and after 5, so the source edges are 0, 8, 10, 20. Over a
        // length of 30 the destination edges are 0, 4, 25, 30.
        const double after = capAfter < 0 ? rest : std::min<double>(capAfter, rest);
        double b = before;
        double a = after;
        // Caps longer than the target shrink in proportion and leave no middle: 4 and 5 over a
        // length of 6 become 2.67 and 3.33. The source edges below still use the full caps, so
        // these are squeezed, not cropped.
        if (b + a > length) {
            const double f = (b + a) > 0 ? length / (b + a) : 0;
            b *= f;
            a *= f;
        }
        src[0] = 0;
        src[1] = std::min<double>(pixels, before * scale);
        src[2] = std::max(src[1], pixels - after * scale);
        src[3] = pixels;
        dst[0] = 0;
        dst[1] = b;
        dst[2] = length - a;
        dst[3] = length;
    };
    double sx[4], dx[4], sy[4], dy[4];
    slices(m_width, m_leftCap, m_rightCap, w, sx, dx);
    slices(m_height, m_topCap, m_bottomCap, h, sy, dy);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const double sw = sx[col + 1] - sx[col];
            const double sh = sy[row + 1] - sy[row];
            const double dw = dx[col + 1] - dx[col];
            const double dh = dy[row + 1] - dy[row];
            // Empty slices must be skipped: they would divide by zero below, or give Cairo a zero
            // scale, which puts the context in an error state. The negated tests reject NaN as
            // well.
            if (!(sw > 0) || !(sh > 0) || !(dw > 0) || !(dh > 0)) {
                continue;
            }
            // A sub-surface keeps the filter from sampling pixels of the neighbouring slices.
            cairo_surface_t *part = cairo_surface_create_for_rectangle(m_surface, sx[col], sy[row], sw, sh);
            cairo_save(cr);
            cairo_rectangle(cr, x + dx[col], y + dy[row], dw, dh);
            cairo_clip(cr);
            cairo_translate(cr, x + dx[col], y + dy[row]);
            cairo_scale(cr, dw / sw, dh / sh);
            cairo_set_source_surface(cr, part, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            // Each slice reaches its own edges, so no seam shows between slices.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(part);
        }
    }
}

// An empty or NaN size draws nothing. `padEdges` matters only for the plain path, as slices are
// padded in any case.
void Image::draw(cairo_t *cr, double x, double y, double w, double h, bool padEdges) const
{
    if (!m_surface || !(w > 0) || !(h > 0)) {
        return;
    }
    if (m_stretchable) {
        drawStretched(cr, x, y, w, h);
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    // From here one unit is one source pixel, so the surface goes at 0, 0 whatever the target
    // size.
    cairo_scale(cr, w / m_width, h / m_height);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (padEdges || m_padEdges) {
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    }
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace ui
} // namespace host
