#include "ui/Button.h"

#include "text/TextDrawing.h"
#include "ui/Screen.h"

#include <cairo.h>

namespace host {
namespace ui {

std::shared_ptr<Button> Button::create(const std::string &title, const Rect &frame)
{
    return std::shared_ptr<Button>(new Button(title, frame));
}

bool Button::isKindOfClass(const std::string &className) const
{
    return className == "Button" || View::isKindOfClass(className);
}

void Button::touchesBegan(const std::vector<Touch> &)
{
    setHighlighted(m_enabled);
}

void Button::touchesMoved(const std::vector<Touch> &touches)
{
    if (!touches.empty()) {
        setHighlighted(m_enabled && pointInside(convertFromWindow(touches.front().location)));
    }
}

void Button::touchesCancelled(const std::vector<Touch> &)
{
    setHighlighted(false);
}

void Button::touchesEnded(const std::vector<Touch> &touches)
{
    setHighlighted(false);
    for (const Touch &touch : touches) {
        if (pointInside(convertFromWindow(touch.location))) {
            tap();
            return;
        }
    }
}

bool Button::tap()
{
    if (isHidden() || !m_enabled || !m_action) {
        return false;
    }
    // The action may remove the button (an alert dismissing itself): keep it alive until it returns.
    const std::shared_ptr<View> keep = shared_from_this();
    const std::function<void()> action = m_action;
    action();
    return true;
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

void Button::setTitle(const std::string &title)
{
    m_title = title;
    setNeedsDisplay();
}

void Button::setEnabled(bool enabled)
{
    if (enabled != m_enabled) {
        m_enabled = enabled;
        m_highlighted = m_highlighted && enabled;
        setNeedsDisplay();
    }
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        setNeedsDisplay();
    }
}

void Button::setTitleColor(const Color &color)
{
    m_titleColor = color;
    setNeedsDisplay();
}

void Button::setTitleFont(float size, bool bold)
{
    m_titleSize = size;
    m_titleBold = bold;
    setNeedsDisplay();
}

void Button::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image)
{
    m_backgroundImage = std::move(image);
    setNeedsDisplay();
}

void Button::draw(cairo_t *cr, float width, float height)
{
    if (m_highlighted) {
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
        cairo_fill(cr);
    }
    if (m_backgroundImage) {
        m_backgroundImage->draw(cr, 0, 0, width, height);
    }
    if (m_image) {
        const float scale = Screen::mainScale();
        const double w = m_image->width() / scale;
        const double h = m_image->height() / scale;
        m_image->draw(cr, (width - w) / 2, (height - h) / 2, w, h);
    }
    text::TextStyle style;
    style.size = m_titleSize;
    style.bold = m_titleBold;
    // Disabled looks grey; highlighted dims the tint.
    const Color c = !m_enabled ? Color{0.6f, 0.6f, 0.6f, 1.0f} : m_titleColor;
    style.r = c.r;
    style.g = c.g;
    style.b = c.b;
    style.a = m_highlighted ? c.a * 0.5f : c.a;
    style.alignment = text::Alignment::Center;
    text::drawText(cr, m_title, 0, 0, width, height, style);
}

} // namespace ui
} // namespace host
