#include "ui/Button.h"

namespace host {
namespace ui {

std::shared_ptr<Button> Button::create(const std::string &title, const Rect &frame)
{
    return std::shared_ptr<Button>(new Button(title, frame));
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
