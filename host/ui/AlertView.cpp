/*
 * Builds a modal box of labels and buttons, sizes it to its content and puts it on the main
 * window. create() adds the title label before anything else, and layOut() relies on that order to
 * tell title from message. A tap runs the button's action, which calls
 * dismissWithClickedButtonIndex() with the index fixed at creation; that takes the alert off the
 * window and then calls the handler. Having a superview is the only record of being shown, so a
 * dismissed alert can be shown again.
 */
#include "ui/AlertView.h"

#include "ui/Button.h"
#include "ui/Window.h"

#include <cairo.h>

namespace host {
namespace ui {

namespace {

// The phone's alert metrics, in points.
const float kAlertWidth = 270.0f;
const float kMargin = 16.0f;
const float kTitleHeight = 22.0f;
const float kMessageHeight = 36.0f;
const float kButtonHeight = 44.0f;

} // namespace

std::shared_ptr<AlertView> AlertView::create(std::optional<std::string> title, std::optional<std::string> message,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles)
{
    std::shared_ptr<AlertView> alert(new AlertView(std::move(title), std::move(message), cancelButtonTitle.has_value()));
    // Cancel goes first and shifts the others by one: cancel "No" with others "Yes" and "Later"
    // gives indexes 0, 1 and 2.
    std::vector<std::string> titles;
    if (cancelButtonTitle) {
        titles.push_back(*cancelButtonTitle);
    }
    titles.insert(titles.end(), otherButtonTitles.begin(), otherButtonTitles.end());

    if (alert->m_title) {
        std::shared_ptr<Label> label = Label::create(*alert->m_title);
        label->setFont(std::string(), 17.0f, true);
        label->setAlignment(Label::Alignment::Center);
        alert->addSubview(label);
    }
    if (alert->m_message) {
        std::shared_ptr<Label> label = Label::create(*alert->m_message);
        label->setFont(std::string(), alert->m_title ? 13.0f : 15.0f);
        label->setAlignment(Label::Alignment::Center);
        label->setNumberOfLines(2);
        alert->addSubview(label);
    }
    for (size_t i = 0; i < titles.size(); ++i) {
        std::shared_ptr<Button> button = Button::create(titles[i]);
        // The cancel title is the bold one.
        button->setTitleFont(17.0f, alert->m_hasCancel && i == 0);
        // The alert owns the button and the button owns its action, so a strong pointer here would
        // close a cycle and none of them would be freed.
        std::weak_ptr<AlertView> weak = alert;
        const int index = static_cast<int>(i);
        button->setAction([weak, index] {
            if (std::shared_ptr<AlertView> a = weak.lock()) {
                a->dismissWithClickedButtonIndex(index);
            }
        });
        alert->m_buttons.push_back(button);
        alert->addSubview(button);
    }
    alert->layOut();
    return alert;
}

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message, bool hasCancel)
    : View(Rect())
    , m_title(std::move(title))
    , m_message(std::move(message))
    , m_hasCancel(hasCancel)
{
    setBackgroundColor(Color{0.97f, 0.97f, 0.97f, 1});
    setCornerRadius(7.0f);
    setClipsToBounds(true);
}

void AlertView::draw(cairo_t *cr, float, float)
{
    // Hairlines above the button row and between side-by-side buttons.
    cairo_set_source_rgba(cr, 0.8, 0.8, 0.82, 1);
    cairo_set_line_width(cr, 0.5);
    for (const std::shared_ptr<Button> &button : m_buttons) {
        const Rect &f = button->frame();
        cairo_move_to(cr, f.x, f.y);
        cairo_line_to(cr, f.x + f.width, f.y);
        // Only the second of two side-by-side buttons has x above 0, so stacked buttons get no
        // vertical line.
        if (f.x > 0) {
            cairo_move_to(cr, f.x, f.y);
            cairo_line_to(cr, f.x, f.y + f.height);
        }
    }
    cairo_stroke(cr);
}

bool AlertView::isKindOfClass(const std::string &className) const
{
    return className == "AlertView" || View::isKindOfClass(className);
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    std::shared_ptr<Button> button = buttonAtIndex(index);
    return button ? button->title() : std::string();
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons()) {
        return nullptr;
    }
    return m_buttons[static_cast<size_t>(index)];
}

void AlertView::layOut()
{
    // Texts stacked from the top, buttons below: side by side when there are two, otherwise one per row.
    float y = kMargin;
    for (const std::shared_ptr<View> &child : subviews()) {
        if (dynamic_cast<Button *>(child.get())) {
            continue;
        }
        // The title label, when there is one, is the front subview; the other label is the
        // message.
        const float height = (m_title && child == subviews().front()) ? kTitleHeight : kMessageHeight;
        child->setFrame(Rect{kMargin, y, kAlertWidth - 2 * kMargin, height});
        y += height;
    }
    // With a title, a message and two buttons, 16 + 22 + 36 + 16 puts the buttons at y = 90, x = 0
    // and 135, and the alert is 134 high. Three buttons would stand at y = 90, 134 and 178, in an
    // alert 222 high.
    y += kMargin;
    const bool sideBySide = m_buttons.size() == 2;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (sideBySide) {
            m_buttons[i]->setFrame(Rect{kAlertWidth / 2 * i, y, kAlertWidth / 2, kButtonHeight});
        } else {
            m_buttons[i]->setFrame(Rect{0, y, kAlertWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    // Both buttons of a pair need the same y, so their row is added once, after the loop.
    if (sideBySide) {
        y += kButtonHeight;
    }
    setFrame(Rect{frame().x, frame().y, kAlertWidth, y});
}

bool AlertView::show()
{
    if (isVisible()) {
        return false;
    }
    Window &window = Window::main();
    const Rect &bounds = window.frame();
    // Centred at each showing from the window's size at that moment: on a 320 x 480 window an
    // alert 134 high stands at (25, 173).
    setFrame(Rect{(bounds.width - frame().width) / 2, (bounds.height - frame().height) / 2, frame().width,
                  frame().height});
    // Added, it takes the presses that began behind it (Window::didAddSubview).
    return window.addSubview(shared_from_this());
}

void AlertView::dismissWithClickedButtonIndex(int index)
{
    if (!isVisible()) {
        return; // already dismissed: the handler hears of it once
    }
    // The handler may drop the last reference the caller had.
    const std::shared_ptr<View> keep = shared_from_this();
    // Removed before the handler runs, so the handler finds isVisible() false and may call show()
    // on this alert again.
    removeFromSuperview();
    if (m_onDismiss) {
        m_onDismiss(index);
    }
}

} // namespace ui
} // namespace host
