#include "ui/Button.h"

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

void Button::touchesBegan(const std::vector<Touch> &) {}

void Button::touchesMoved(const std::vector<Touch> &) {}

void Button::touchesCancelled(const std::vector<Touch> &) {}

void Button::touchesEnded(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (pointInside(convertFromWindow(touch.location))) {
            tap();
            return;
        }
    }
}

bool Button::tap()
{
    if (isHidden() || !m_action) {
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
