// A text field or a text view on the main window, drawn on a surface of its own, for the benches that time
// what editing it costs.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "ui/Window.h"

namespace bench {

// `unit` over and over, as a person types it, to `bytes` at most: cut where a character starts.
inline std::string repeated(const std::string &unit, size_t bytes)
{
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    text.resize(bytes);
    return text;
}

// A view added to the main window with `text`, and a surface of its size to draw it on.
template <typename T> class Drawn
{
public:
    Drawn(const host::ui::Rect &frame, const std::string &text)
        : view(T::create(frame))
        , m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(frame.width),
                                               static_cast<int>(frame.height)))
        , m_cr(cairo_create(m_surface))
    {
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
        host::ui::Window::main().addSubview(view);
        view->setText(text);
    }
    ~Drawn()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
        view->resignFirstResponder();
        view->removeFromSuperview();
    }
    Drawn(const Drawn &) = delete;
    Drawn &operator=(const Drawn &) = delete;
    void draw()
    {
        view->setNeedsDisplay();
        view->render(m_cr);
    }

    std::shared_ptr<T> view;

private:
    cairo_surface_t *m_surface;
    cairo_t *m_cr;
};

} // namespace bench
