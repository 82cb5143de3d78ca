// CCImage's text half: measuring and drawing a text with Pango and Cairo into premultiplied RGBA.
#include "platform/CCImage.h"

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/linux/CCFontRegistry.h"

namespace tern2d {

namespace {

// A size of 0 or less asks for the engine's usual label size rather than an invisible text.
const int kDefaultFontSize = 12;
// The platform's default shadow colour: black at one third.
const double kShadowAlpha = 1.0 / 3.0;

template <class T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
void unrefObject(void *object) { g_object_unref(object); }
using ContextPtr = std::unique_ptr<PangoContext, Deleter<void, unrefObject>>;
using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<void, unrefObject>>;
using FontPtr = std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, pango_font_description_free>>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using CairoPtr = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;

// Greyscale antialiasing without hinting, so a text measures the same wherever it is drawn.
ContextPtr createContext()
{
    PangoFontMap *map = fonts::acquireFontMap();
    if (!map)
        return nullptr;
    ContextPtr context(pango_font_map_create_context(map));
    g_object_unref(map);
    if (!context)
        return nullptr;
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

LayoutPtr createLayout(PangoContext *context, const PangoFontDescription *font)
{
    LayoutPtr layout(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), font);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    return layout;
}

struct Extent
{
    double width = 0;
    double height = 0;
};

// One line of the text (no line feed in it) wrapped to `maxWidth`: its widest row, and the height of the
// rows that fit in `maxHeight` (at least the first, so a box lower than one row still shows it).
Extent measureLine(PangoLayout *layout, const char *line, int length, double maxWidth, double maxHeight)
{
    pango_layout_set_text(layout, line, length);
    pango_layout_set_width(layout, maxWidth > 0 ? static_cast<int>(maxWidth * PANGO_SCALE) : -1);
    Extent extent;
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    bool first = true;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const double rowHeight = static_cast<double>(logical.height) / PANGO_SCALE;
        if (!first && maxHeight > 0 && extent.height + rowHeight > maxHeight)
            break;
        extent.width = std::max(extent.width, static_cast<double>(logical.width) / PANGO_SCALE);
        extent.height += rowHeight;
        first = false;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return extent;
}

// Line by line, as the box is computed: the ceiling of the widest line and of the summed line heights.
void measureText(PangoLayout *layout, const char *text, double maxWidth, double maxHeight, int &width,
                 int &height)
{
    double widest = 0;
    double total = 0;
    const char *line = text;
    for (;;) {
        const char *end = std::strchr(line, '\n');
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        const Extent extent = measureLine(layout, line, length, maxWidth, maxHeight);
        widest = std::max(widest, extent.width);
        total += extent.height;
        if (!end)
            break;
        line = end + 1;
    }
    width = static_cast<int>(std::ceil(widest));
    height = static_cast<int>(std::ceil(total));
}

// Fills (and strokes) the laid-out text at (x, y) with the current settings of `cr`; the stroke, when
// there is one, goes over the fill as with fill-and-stroke drawing.
struct Paint
{
    double fill[3];
    bool stroke;
    double strokeColour[3];
    double strokeWidth;
};

void drawLayout(cairo_t *cr, PangoLayout *layout, double x, double y, const Paint &paint, bool maskOnly)
{
    cairo_move_to(cr, x, y);
    if (!paint.stroke) {
        if (!maskOnly)
            cairo_set_source_rgb(cr, paint.fill[0], paint.fill[1], paint.fill[2]);
        pango_cairo_show_layout(cr, layout);
        return;
    }
    pango_cairo_layout_path(cr, layout);
    if (!maskOnly)
        cairo_set_source_rgb(cr, paint.fill[0], paint.fill[1], paint.fill[2]);
    cairo_fill_preserve(cr);
    if (!maskOnly)
        cairo_set_source_rgb(cr, paint.strokeColour[0], paint.strokeColour[1], paint.strokeColour[2]);
    cairo_set_line_width(cr, paint.strokeWidth);
    cairo_stroke(cr);
}

// One box-blur pass of radius r over `count` contiguous samples of `src`, written `stride` apart to `dst`.
void boxBlurLine(const uint8_t *src, uint8_t *dst, int count, int stride, int r)
{
    const int window = 2 * r + 1;
    int sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += src[std::clamp(i, 0, count - 1)];
    for (int i = 0; i < count; ++i) {
        dst[static_cast<size_t>(i) * stride] = static_cast<uint8_t>((sum + window / 2) / window);
        sum += src[std::min(i + r + 1, count - 1)] - src[std::max(i - r, 0)];
    }
}

// Three box passes each way approximate a Gaussian of standard deviation blur / 2.
void blurAlpha(cairo_surface_t *surface, double blur)
{
    if (!(blur > 0))
        return;
    const double sigma = blur / 2.0;
    const int radius = static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    if (radius <= 0)
        return;
    cairo_surface_flush(surface);
    uint8_t *data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int rx = std::min(radius, width);
    const int ry = std::min(radius, height);
    std::vector<uint8_t> line(static_cast<size_t>(std::max(width, height)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            uint8_t *row = data + static_cast<size_t>(y) * stride;
            std::copy(row, row + width, line.begin());
            boxBlurLine(line.data(), row, width, 1, rx);
        }
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                line[y] = data[static_cast<size_t>(y) * stride + x];
            boxBlurLine(line.data(), data + x, height, stride, ry);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Cairo's native-endian premultiplied ARGB words to R, G, B, A bytes.
unsigned char *toRgba(cairo_surface_t *surface, int width, int height)
{
    unsigned char *pixels = new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 4];
    if (!pixels)
        return nullptr;
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char *out = pixels;
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x, out += 4) {
            uint32_t word;
            std::memcpy(&word, row + x * 4, sizeof(word));
            out[0] = static_cast<unsigned char>(word >> 16);
            out[1] = static_cast<unsigned char>(word >> 8);
            out[2] = static_cast<unsigned char>(word);
            out[3] = static_cast<unsigned char>(word >> 24);
        }
    }
    return pixels;
}

double finiteOr0(double value) { return std::isfinite(value) ? value : 0.0; }

double unit(float value) { return std::clamp(finiteOr0(value), 0.0, 1.0); }

} // namespace

bool CCImage::initWithString(const char *text, int width, int height, ETextAlign alignMask,
                             const char *fontName, int size)
{
    return initWithStringShadowStroke(text, width, height, alignMask, fontName, size, 1, 1, 1, false, 0, 0, 0,
                                      0, false, 1, 1, 1, 1);
}

bool CCImage::initWithStringShadowStroke(const char *text, int width, int height, ETextAlign alignMask,
                                         const char *fontName, int size, float textTintR, float textTintG,
                                         float textTintB, bool shadow, float shadowDeltaX, float shadowDeltaY,
                                         float shadowOpacity, float shadowBlur, bool stroke, float strokeR,
                                         float strokeG, float strokeB, float strokeSize)
{
    (void)shadowOpacity; // the platform's shadow has a fixed colour
    if (!text)
        return false;
    // A box side beyond the image limit can never fit, however short the text.
    if (width > static_cast<int>(kMaxImageSide) || height > static_cast<int>(kMaxImageSide))
        return false;
    const int fontSize = size > 0 ? size : kDefaultFontSize;
    if (fontSize > static_cast<int>(kMaxImageSide))
        return false;

    const std::string family = fonts::resolveFamily(fontName);
    if (family.empty())
        return false;
    ContextPtr context = createContext();
    if (!context)
        return false;
    FontPtr font(pango_font_description_new());
    pango_font_description_set_family(font.get(), family.c_str());
    pango_font_description_set_absolute_size(font.get(), static_cast<double>(fontSize) * PANGO_SCALE);
    LayoutPtr layout = createLayout(context.get(), font.get());

    // Text that is not UTF-8 measures as nothing and draws nothing.
    const bool drawable = *text && g_utf8_validate(text, -1, nullptr);
    int textWidth = 0;
    int textHeight = 0;
    if (drawable)
        measureText(layout.get(), text, width, height, textWidth, textHeight);

    const int vertical = (alignMask >> 4) & 0x0F;
    const int horizontal = alignMask & 0x0F;
    int startY = 0;
    if (height > textHeight) {
        if (vertical == 1)
            startY = 0;
        else if (vertical == 3)
            startY = (height - textHeight) / 2;
        else
            startY = height - textHeight;
    }
    const int boxWidth = width > 0 && width > textWidth ? width : textWidth;
    const int boxHeight = height > 0 && height > textHeight ? height : textHeight;

    // A shadow that is off has no offset; a negative or non-finite stroke adds no margin.
    const double shadowX = shadow ? finiteOr0(shadowDeltaX) : 0.0;
    const double shadowY = shadow ? finiteOr0(shadowDeltaY) : 0.0;
    const double strokeWidth = stroke ? std::max(0.0, finiteOr0(strokeSize)) : 0.0;
    double marginX = stroke ? std::ceil(strokeWidth) : 0.0;
    double marginY = marginX;
    if (shadow) {
        marginX = std::max(marginX, std::fabs(std::trunc(shadowX)));
        marginY = std::max(marginY, std::fabs(std::trunc(shadowY)));
    }
    if (marginX > kMaxImageSide || marginY > kMaxImageSide)
        return false;
    const int bitmapWidth = boxWidth + static_cast<int>(marginX);
    const int bitmapHeight = boxHeight + static_cast<int>(marginY);
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || bitmapWidth > static_cast<int>(kMaxImageSide) ||
        bitmapHeight > static_cast<int>(kMaxImageSide))
        return false;

    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmapWidth, bitmapHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;

    if (drawable) {
        // The drawing rectangle, in rows from the top: the shadow's margin lies on the side its offset
        // points away from (a positive y offset lifts the shadow, so the text moves down).
        const double x = shadowX < 0 ? marginX : 0.0;
        const double y = shadowY > 0 ? startY + marginY : static_cast<double>(startY);
        pango_layout_set_text(layout.get(), text, -1);
        pango_layout_set_width(layout.get(), (bitmapWidth - static_cast<int>(marginX)) * PANGO_SCALE);
        pango_layout_set_alignment(layout.get(), horizontal == 2   ? PANGO_ALIGN_RIGHT
                                                 : horizontal == 3 ? PANGO_ALIGN_CENTER
                                                                   : PANGO_ALIGN_LEFT);
        const Paint paint{{unit(textTintR), unit(textTintG), unit(textTintB)},
                          stroke,
                          {unit(strokeR), unit(strokeG), unit(strokeB)},
                          strokeWidth};

        CairoPtr cr(cairo_create(surface.get()));
        if (shadow) {
            SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, bitmapWidth, bitmapHeight));
            if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
                return false;
            CairoPtr maskCr(cairo_create(mask.get()));
            drawLayout(maskCr.get(), layout.get(), x + shadowX, y - shadowY, paint, true);
            maskCr.reset();
            blurAlpha(mask.get(), finiteOr0(shadowBlur));
            cairo_set_source_rgba(cr.get(), 0, 0, 0, kShadowAlpha);
            cairo_mask_surface(cr.get(), mask.get(), 0, 0);
        }
        drawLayout(cr.get(), layout.get(), x, y, paint, false);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return false;
    }

    unsigned char *pixels = toRgba(surface.get(), bitmapWidth, bitmapHeight);
    if (!pixels)
        return false;
    adopt(pixels, static_cast<unsigned int>(bitmapWidth), static_cast<unsigned int>(bitmapHeight), true);
    return true;
}

} // namespace tern2d
