// A modal alert: an optional title and message over a row of buttons, presented on the main window.
#pragma once

#include "ui/View.h"

#include <functional>
#include <optional>

namespace host {
namespace ui {

class Button;

class AlertView : public View
{
public:
    // The buttons are the cancel button (index 0, when given) followed by the others in order. A title or
    // message that is absent gets no label at all.
    static std::shared_ptr<AlertView> create(std::optional<std::string> title, std::optional<std::string> message,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});

    bool isKindOfClass(const std::string &className) const override;

    const std::optional<std::string> &title() const { return m_title; }
    const std::optional<std::string> &message() const { return m_message; }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    std::string buttonTitleAtIndex(int index) const;
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    // Called with the index of the button that dismissed the alert (the delegate's part).
    void setDismissHandler(std::function<void(int)> handler) { m_onDismiss = std::move(handler); }

    // Presents the alert in front of everything on the main window, centred; it stays until a button
    // dismisses it. The call does not wait. False when it is already shown.
    bool show();
    bool isVisible() const { return superview() != nullptr; }
    // Takes the alert off the window and reports the button index to the dismiss handler; nothing when
    // it is not shown.
    void dismissWithClickedButtonIndex(int index);

protected:
    void draw(cairo_t *cr, float width, float height) override;

private:
    AlertView(std::optional<std::string> title, std::optional<std::string> message, bool hasCancel);
    void layOut();

    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    bool m_hasCancel;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::function<void(int)> m_onDismiss;
};

} // namespace ui
} // namespace host
