/*
 * Builds a modal sheet of stacked buttons over a dimmed background and reports which one was
 * pressed. Creation makes the title label and buttons once, inside a panel; showing sizes the
 * sheet to the main window, places the rows and adds the sheet to that window. A press removes the
 * sheet and then hands the button's index to the dismiss handler. Indexes follow the order of the
 * given titles, with the cancel button, if there is one, last.
 */
#include "ui/ActionSheet.h"

#include "ui/Button.h"
#include "ui/Window.h"

namespace host {
namespace ui {

namespace {

// The phone's sheet metrics, in points.
const float kMargin = 8.0f;
const float kRowHeight = 44.0f;
const float kTitleHeight = 44.0f;

} // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(std::optional<std::string> title, std::vector<std::string> buttonTitles,
                                                 std::optional<std::string> cancelButtonTitle)
{
    std::shared_ptr<ActionSheet> sheet(new ActionSheet(std::move(title), cancelButtonTitle.has_value()));
    if (cancelButtonTitle) {
        buttonTitles.push_back(*cancelButtonTitle);
    }
    sheet->m_panel = View::create();
    sheet->addSubview(sheet->m_panel);
    if (sheet->m_title) {
        std::shared_ptr<Label> label = Label::create(*sheet->m_title);
        label->setFont(std::string(), 13.0f);
        label->setTextColor(Color{0.56f, 0.56f, 0.58f, 1});
        label->setAlignment(Label::Alignment::Center);
        label->setNumberOfLines(0);
        label->setBackgroundColor(Color{0.97f, 0.97f, 0.97f, 1});
        sheet->m_panel->addSubview(label);
    }
    for (size_t i = 0; i < buttonTitles.size(); ++i) {
        std::shared_ptr<Button> button = Button::create(buttonTitles[i]);
        button->setBackgroundColor(Color{0.97f, 0.97f, 0.97f, 1});
        button->setTitleFont(20.0f, sheet->m_hasCancel && i + 1 == buttonTitles.size());
        // The sheet holds the button and the button holds this action, so a strong pointer here
        // would form a cycle and keep the sheet alive.
        std::weak_ptr<ActionSheet> weak = sheet;
        const int index = static_cast<int>(i);
        button->setAction([weak, index] {
            if (std::shared_ptr<ActionSheet> s = weak.lock()) {
                s->dismissWithClickedButtonIndex(index);
            }
        });
        sheet->m_buttons.push_back(button);
        sheet->m_panel->addSubview(button);
    }
    return sheet;
}

ActionSheet::ActionSheet(std::optional<std::string> title, bool hasCancel)
    : View(Rect())
    , m_title(std::move(title))
    , m_hasCancel(hasCancel)
{
    setBackgroundColor(Color{0, 0, 0, 0.4f});
}

bool ActionSheet::isKindOfClass(const std::string &className) const
{
    return className == "ActionSheet" || View::isKindOfClass(className);
}

std::string ActionSheet::buttonTitleAtIndex(int index) const
{
    // An index out of range gives an empty string, the same as a button with an empty title.
    std::shared_ptr<Button> button = buttonAtIndex(index);
    return button ? button->title() : std::string();
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons()) {
        return nullptr;
    }
    return m_buttons[static_cast<size_t>(index)];
}

// Reads the sheet's own frame, so that must be set first. With a title, two buttons and a cancel
// button, the rows start at 0, 45, 90 and 142, and the panel is 186 points tall.
void ActionSheet::layOut()
{
    // Rows stacked from the top of the panel, one point apart; the cancel row after a gap.
    const float width = frame().width - 2 * kMargin;
    float y = 0;
    if (m_title) {
        // The label is the panel's first subview because create adds it before the buttons.
        m_panel->subviews().front()->setFrame(Rect{0, y, width, kTitleHeight});
        y += kTitleHeight + 1;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const bool cancel = m_hasCancel && i + 1 == m_buttons.size();
        if (cancel) {
            // Less the point already added after the previous row, this leaves a gap of exactly
            // kMargin.
            y += kMargin - 1;
        }
        m_buttons[i]->setFrame(Rect{0, y, width, kRowHeight});
        m_buttons[i]->setCornerRadius(cancel ? 4.0f : 0.0f);
        y += kRowHeight + 1;
    }
    const float height = y - 1;
    m_panel->setFrame(Rect{kMargin, frame().height - height - kMargin, width, height});
    m_panel->setCornerRadius(4.0f);
    m_panel->setClipsToBounds(false);
}

bool ActionSheet::show()
{
    if (isVisible()) {
        return false;
    }
    Window &window = Window::main();
    const Rect &bounds = window.frame();
    setFrame(Rect{0, 0, bounds.width, bounds.height});
    layOut();
    // Added, it takes the presses that began behind it (Window::didAddSubview).
    return window.addSubview(shared_from_this());
}

void ActionSheet::dismissWithClickedButtonIndex(int index)
{
    if (!isVisible()) {
        return;
    }
    // Removal may drop the last other reference, and m_onDismiss is still read after it.
    const std::shared_ptr<View> keep = shared_from_this();
    removeFromSuperview();
    if (m_onDismiss) {
        m_onDismiss(index);
    }
}

} // namespace ui
} // namespace host
