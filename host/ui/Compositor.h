// Puts the view tree on screen: draws the main window's tree with Cairo into an overlay the size of the
// surface (points times the screen scale), and blends it over the GL frame just before the frame is
// presented. Where no view draws, the overlay is clear and the GL frame shows through, so the GL view
// itself costs nothing. The tree is drawn again only when it changed (or moves in an animation), and
// only the part of the overlay that holds anything is blended. Where only parts of views were marked
// changed since (a web page's damage), only the overlay's pixels under them are drawn and uploaded again.
#pragma once

#include "image/PngFile.h"

#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace host {

class GLSurface;

namespace ui {

class View;
struct Rect;

// Main thread only, with the surface's GL context current.
class Compositor
{
public:
    // Pixels [x0, x1) x [y0, y1) of the overlay.
    struct PixelBox
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };

    static Compositor &shared();

    // Redraws the overlay if needed and blends it over what is in the current colour buffer of
    // `surface`, leaving the GL state the engine relies on as it was.
    void compositeOver(GLSurface &surface);
    // Before the engine draws frames (or while it draws none): when the tree changed since it was last
    // shown or the window was exposed since, clears the surface to black, composites the tree and
    // presents it. True when it presented.
    bool presentAlone(GLSurface &surface);

    // The overlay as drawn last, RGBA8 (not premultiplied), top row first: what tests compare.
    RgbaImage overlayImage() const;
    // Draws `root` alone at `scale` into an RGBA image of width x height pixels (for tests and goldens).
    static RgbaImage renderTree(View &root, int width, int height, float scale);

    // How often the tree was drawn, and how often the overlay was made anew (a resize).
    uint64_t drawCount() const { return m_draws; }
    uint64_t allocationCount() const { return m_allocations; }
    // Forgets everything drawn and every GL object (the next frame draws again); the GL objects are
    // deleted only when `glCurrent` says the context that made them is current.
    void reset(bool glCurrent);

private:
    Compositor() = default;
    // Draws the tree when it changed; true when it drew.
    bool redrawIfNeeded(int width, int height);
    // Draws again only the overlay's pixels under `area` (window points), where all that changed lies.
    void redrawArea(const Rect &area, float scale);
    // Copies `box` of the overlay into the texture, which holds m_content from its corner.
    void upload(const PixelBox &box, bool whole);
    bool ensureGL();

    cairo_surface_t *m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    uint64_t m_drawnRevision = 0;
    float m_drawnScale = 0;
    bool m_drawnAnimating = false;
    // The rows and columns that hold anything; empty when nothing does.
    PixelBox m_content;
    // Whether the texture holds m_content as drawn, but for m_stale (drawn again in part since).
    bool m_uploaded = false;
    PixelBox m_stale;
    uint64_t m_draws = 0;
    uint64_t m_allocations = 0;
    unsigned m_program = 0;
    unsigned m_texture = 0;
    int m_samplerLocation = -1;
    void *m_context = nullptr;
};

} // namespace ui
} // namespace host
