// A picture for the view tree: a PNG file decoded into a Cairo surface.
#pragma once

#include "image/PngFile.h"
#include "ui/Color.h"

#include <functional>
#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace host {
namespace ui {

class Image
{
public:
    // The largest picture taken, per side, in pixels: more is a hostile or broken file.
    static constexpr int kMaxSide = 4096;

    // Null, with the reason logged, for a missing, truncated or malformed file or one with huge
    // dimensions (checked before anything is decoded). `scale` is the picture's own pixels per point,
    // for pictures made for one screen scale whatever the screen's; 0 (or any value not above 0): the
    // screen's, as it is when the size is read.
    static std::shared_ptr<Image> fromPngFile(const std::string &path, float scale = 0);
    // A picture of width x height pixels made by `paint` on a cleared (transparent) context whose units
    // are pixels. Null for a size that is not positive or beyond kMaxSide.
    static std::shared_ptr<Image> drawn(int width, int height, const std::function<void(cairo_t *)> &paint);
    // width x height pixels of one colour; stretched, it stays one colour to its edges.
    static std::shared_ptr<Image> filled(const Color &color, int width, int height);
    // The pixels, RGBA8 not premultiplied, top row first.
    RgbaImage pixels() const;
    ~Image();

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels per point: the picture's own scale, or the screen's when it has none.
    float scale() const;
    // The size in points: pixels over scale().
    float pointWidth() const;
    float pointHeight() const;

    // The same picture (and scale) with fixed caps (in points): `leftCapWidth` at the left and `topCapHeight` at the
    // top keep their size, the one point after each is stretched, and what follows keeps its size too.
    // When drawn smaller than its caps, the caps shrink in proportion. Negative caps count as 0, and
    // caps that leave no point to stretch are cut so that one is left.
    std::shared_ptr<Image> stretchableImage(int leftCapWidth, int topCapHeight) const;
    // The same with all four caps given (in points): only the middle between them stretches. Caps that
    // leave no point to stretch are cut so that one is left.
    std::shared_ptr<Image> resizableImage(int topCap, int leftCap, int bottomCap, int rightCap) const;
    bool isStretchable() const { return m_stretchable; }
    int leftCapWidth() const { return m_leftCap; }
    int topCapHeight() const { return m_topCap; }
    // Paints the picture scaled to fill (x, y, w, h). Its edges blend into what is around unless
    // `padEdges` (or the picture is one colour): then the edge pixels reach to the rectangle's border, as
    // a picture stretched over a bar or into another picture must.
    void draw(cairo_t *cr, double x, double y, double w, double h, bool padEdges = false) const;

private:
    Image() = default;
    cairo_surface_t *m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    // 0: the screen's.
    float m_scale = 0;
    bool m_padEdges = false;
    bool m_stretchable = false;
    int m_leftCap = 0;
    int m_topCap = 0;
    // -1: whatever follows the stretched point.
    int m_rightCap = -1;
    int m_bottomCap = -1;

    void drawStretched(cairo_t *cr, double x, double y, double w, double h) const;
};

} // namespace ui
} // namespace host
