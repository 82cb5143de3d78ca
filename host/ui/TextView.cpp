#include "ui/TextView.h"

#include "dispatch/NotificationCenter.h"
#include "text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>

namespace host {
namespace ui {

std::shared_ptr<TextView> TextView::create(const Rect &frame)
{
    return std::shared_ptr<TextView>(new TextView(frame));
}

TextView::TextView(const Rect &frame)
    : View(frame)
{
    setBackgroundColor(Color::white());
}

bool TextView::isKindOfClass(const std::string &className) const
{
    return className == "TextView" || View::isKindOfClass(className);
}

void TextView::setText(const std::string &text)
{
    m_text = text;
    setNeedsDisplay();
}

void TextView::setFont(const std::string &family, float size)
{
    m_family = family;
    m_fontSize = size;
    setNeedsDisplay();
}

void TextView::setTextColor(const Color &color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::changed()
{
    setNeedsDisplay();
    // An observer may drop the last other reference to this view.
    const std::shared_ptr<View> keep = shared_from_this();
    NotificationCenter::defaultCenter().postNotification(UITextViewTextDidChangeNotification, this);
}

bool TextView::shouldChange(const std::string &replacement)
{
    if (!m_shouldChange) {
        return true;
    }
    // The handler may change the text itself, or drop the last other reference to this view.
    const std::shared_ptr<View> keep = shared_from_this();
    const ShouldChangeHandler handler = m_shouldChange;
    return handler(*this, replacement);
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder()) {
        return true;
    }
    // An observer may drop the last other reference to this view.
    const std::shared_ptr<View> keep = shared_from_this();
    if (!View::becomeFirstResponder() || !isFirstResponder()) {
        return false;
    }
    NotificationCenter::defaultCenter().postNotification(UITextViewTextDidBeginEditingNotification, this);
    return true;
}

void TextView::insertText(const std::string &text)
{
    if (text.empty() || !shouldChange(text)) {
        return;
    }
    m_text += text;
    changed();
}

void TextView::deleteBackward()
{
    if (m_text.empty() || !shouldChange(std::string())) {
        return;
    }
    size_t at = m_text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80) {
        --at;
    }
    m_text.erase(at);
    changed();
}

void TextView::touchesEnded(const std::vector<Touch> &touches)
{
    if (!touches.empty() && pointInside(convertFromWindow(touches.front().location))) {
        becomeFirstResponderFromClick();
    }
}

void TextView::draw(cairo_t *cr, float width, float height)
{
    text::TextStyle style;
    style.family = m_family;
    style.size = m_fontSize;
    style.r = m_textColor.r;
    style.g = m_textColor.g;
    style.b = m_textColor.b;
    style.a = m_textColor.a;
    style.lines = 0;
    style.top = true;
    text::drawText(cr, m_text, 8, 8, width - 16, height - 16, style);
    if (!isFirstResponder())
        return;
    // A caret after the last character shows that the keys go here.
    double x = 0, y = 0, h = 0;
    if (!text::textEnd(cr, m_text, 8, 8, width - 16, height - 16, style, &x, &y, &h))
        return;
    const double bottom = std::min(y + h, static_cast<double>(height) - 8);
    if (bottom <= y)
        return;
    cairo_set_source_rgba(cr, kCaretColor.r, kCaretColor.g, kCaretColor.b, kCaretColor.a);
    cairo_rectangle(cr, std::min(x, static_cast<double>(width) - 10), y, 2.0, bottom - y);
    cairo_fill(cr);
}

} // namespace ui
} // namespace host
