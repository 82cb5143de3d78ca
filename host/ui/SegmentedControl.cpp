/*
 * Draws a row of equal-width segments and turns a finished touch into a selection. A touch is
 * mapped to a segment index and goes through tapSegment, which stores the selection by the same
 * setter callers use and then runs the action; setting the index directly runs no action. Drawing
 * reads the selection, the tint and the looks copied at construction, and takes one of two paths:
 * images per state, or a flat tinted outline.
 */
#include "ui/SegmentedControl.h"

#include "text/TextDrawing.h"

#include <cairo.h>

namespace host {
namespace ui {

std::shared_ptr<SegmentedControl> SegmentedControl::create(const std::vector<std::string> &titles, const Rect &frame)
{
    // The constructor is protected, so std::make_shared could not reach it.
    return std::shared_ptr<SegmentedControl>(new SegmentedControl(titles, frame));
}

SegmentedControl::SegmentedControl(const std::vector<std::string> &titles, const Rect &frame)
    : View(frame)
    , m_titles(titles)
    , m_looks(Appearance::segmentedControl())
{
}

bool SegmentedControl::isKindOfClass(const std::string &className) const
{
    return className == "SegmentedControl" || View::isKindOfClass(className);
}

std::string SegmentedControl::titleForSegment(size_t index) const
{
    return index < m_titles.size() ? m_titles[index] : std::string();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // The sign is tested before the cast, since a negative int would turn into a huge size_t. Any
    // index without a title is stored as -1, so m_selected is either -1 or a valid index.
    m_selected = index >= 0 && static_cast<size_t>(index) < m_titles.size() ? index : -1;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(const Color &color)
{
    m_tint = color;
    setNeedsDisplay();
}

bool SegmentedControl::tapSegment(size_t index)
{
    if (index >= m_titles.size()) {
        return false;
    }
    // Compared before the setter overwrites m_selected. Tapping the selected segment again runs no
    // action unless the control is momentary.
    const bool changed = m_selected != static_cast<int>(index);
    setSelectedSegmentIndex(m_momentary ? -1 : static_cast<int>(index));
    if ((changed || m_momentary) && m_onChange) {
        // The action may drop the last outside reference to this control or replace m_onChange, so
        // both the control and a copy of the function are held until it returns.
        const std::shared_ptr<View> keep = shared_from_this();
        const auto action = m_onChange;
        action();
    }
    return true;
}

void SegmentedControl::touchesEnded(const std::vector<Touch> &touches)
{
    if (touches.empty() || m_titles.empty()) {
        return;
    }
    const Point p = convertFromWindow(touches.front().location);
    if (!pointInside(p)) {
        return;
    }
    // With 3 titles over a width of 300, a touch at x = 250 gives 250 / 100 = 2.5, cut to segment
    // 2.
    tapSegment(static_cast<size_t>(p.x / (frame().width / m_titles.size())));
}

void SegmentedControl::draw(cairo_t *cr, float width, float height)
{
    if (m_titles.empty()) {
        return;
    }
    const double segment = static_cast<double>(width) / m_titles.size();
    const auto normalBackground = m_looks.backgroundImages.find(kControlStateNormal);
    // The image look needs a non-null normal image, because a state without its own falls back to
    // it.
    const bool images = normalBackground != m_looks.backgroundImages.end() && normalBackground->second;
    for (size_t i = 0; i < m_titles.size(); ++i) {
        const bool selected = static_cast<int>(i) == m_selected;
        const int state = selected ? kControlStateSelected : kControlStateNormal;
        const double x = i * segment;
        text::TextStyle style;
        style.size = 13.0f;
        style.alignment = text::Alignment::Center;
        Color colour = selected ? Color::white() : m_tint;
        if (images) {
            auto found = m_looks.backgroundImages.find(state);
            const std::shared_ptr<Image> &image =
                found != m_looks.backgroundImages.end() && found->second ? found->second : normalBackground->second;
            image->draw(cr, x, 0, segment, height);
            // Centred on the boundary and drawn after this segment's image, so it covers the edges
            // of both neighbours.
            if (i > 0 && m_looks.dividerImage) {
                m_looks.dividerImage->draw(cr, x - 0.5, 0, 1, height);
            }
        } else if (selected) {
            cairo_rectangle(cr, x, 0, segment, height);
            cairo_set_source_rgba(cr, m_tint.r, m_tint.g, m_tint.b, m_tint.a);
            cairo_fill(cr);
        }
        auto attributes = m_looks.titleAttributes.find(state);
        if (attributes != m_looks.titleAttributes.end()) {
            const TextAttributes &a = attributes->second;
            colour = a.textColor.value_or(colour);
            style.size = a.fontSize.value_or(style.size);
            style.bold = a.bold;
        } else if (auto normal = m_looks.titleAttributes.find(kControlStateNormal);
                   normal != m_looks.titleAttributes.end() && normal->second.fontSize) {
            style.size = *normal->second.fontSize;
        }
        style.r = colour.r;
        style.g = colour.g;
        style.b = colour.b;
        style.a = colour.a;
        text::drawText(cr, m_titles[i], x, 0, segment, height, style);
    }
    if (!images) {
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, m_tint.r, m_tint.g, m_tint.b, m_tint.a);
        // Inset by half the line width, so the whole stroke falls inside the bounds.
        cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
        for (size_t i = 1; i < m_titles.size(); ++i) {
            cairo_move_to(cr, i * segment, 0);
            cairo_line_to(cr, i * segment, height);
        }
        cairo_stroke(cr);
    }
}

} // namespace ui
} // namespace host
