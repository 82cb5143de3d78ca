// A sheet of choices that rises from the bottom of the window: an optional title over buttons numbered
// from 0, the cancel button last and set apart. The whole window behind it is dimmed and takes no touches
// while it is up.
#pragma once

#include "ui/View.h"

#include <functional>
#include <optional>

namespace host {
namespace ui {

class Button;

class ActionSheet : public View
{
public:
    static std::shared_ptr<ActionSheet> create(std::optional<std::string> title, std::vector<std::string> buttonTitles,
                                               std::optional<std::string> cancelButtonTitle);

    bool isKindOfClass(const std::string &className) const override;

    const std::optional<std::string> &title() const { return m_title; }
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    // -1 without a cancel button; otherwise the last index.
    int cancelButtonIndex() const { return m_hasCancel ? numberOfButtons() - 1 : -1; }
    std::string buttonTitleAtIndex(int index) const;
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    // Called with the index of the button that dismissed the sheet.
    void setDismissHandler(std::function<void(int)> handler) { m_onDismiss = std::move(handler); }

    // Shows the sheet over everything on the main window. False when it is already shown.
    bool show();
    bool isVisible() const { return superview() != nullptr; }
    void dismissWithClickedButtonIndex(int index);

private:
    ActionSheet(std::optional<std::string> title, bool hasCancel);
    void layOut();

    std::optional<std::string> m_title;
    bool m_hasCancel;
    std::shared_ptr<View> m_panel;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::function<void(int)> m_onDismiss;
};

} // namespace ui
} // namespace host
