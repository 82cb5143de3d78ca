/*
 * Draws a still wheel and leaves the spinning to the base view: starting and stopping only set the
 * period of its repeating rotation, and a period of 0 counts as not animating.
 */
#include "ui/ActivityIndicatorView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host {
namespace ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create()
{
    return std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView());
}

ActivityIndicatorView::ActivityIndicatorView()
    : View(Rect{0, 0, 37, 37})
{
    setUserInteractionEnabled(false);
}

bool ActivityIndicatorView::isKindOfClass(const std::string &className) const
{
    return className == "ActivityIndicatorView" || View::isKindOfClass(className);
}

void ActivityIndicatorView::startAnimating()
{
    setRepeatingRotation(1.0);
}

void ActivityIndicatorView::stopAnimating()
{
    setRepeatingRotation(0);
}

void ActivityIndicatorView::draw(cairo_t *cr, float width, float height)
{
    const double radius = std::min(width, height) / 2;
    const double pi = 3.14159265358979323846;
    cairo_save(cr);
    cairo_translate(cr, width / 2.0, height / 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.16);
    // Spokes stand 30 degrees apart, alpha rising from 0.25 at i = 0 to 1 at i = 11, hence the
    // division by 11. They end at 0.9 of the radius and the round cap adds half the line width,
    // 0.08, so the wheel stays inside its bounds.
    for (int i = 0; i < 12; ++i) {
        const double angle = i * pi / 6;
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25 + 0.75 * i / 11.0);
        cairo_move_to(cr, std::cos(angle) * radius * 0.45, std::sin(angle) * radius * 0.45);
        cairo_line_to(cr, std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace ui
} // namespace host
