/*
 * Builds and paints the panel that stands in for an on-screen keyboard. The constructor makes two
 * centred labels and one button as subviews and hands the caller's callback to the button, so the
 * panel itself keeps no copy of it. Positions come later, in layoutSubviews, from the frame's size
 * at that moment, and draw adds the edge line.
 */
#include "ui/KeyboardPanel.h"

#include <cairo.h>

namespace host {
namespace ui {

namespace {

const Color kPanelGrey{0.82f, 0.84f, 0.86f, 1.0f};
const Color kEdgeGrey{0.62f, 0.64f, 0.67f, 1.0f};
const Color kTextGrey{0.29f, 0.30f, 0.33f, 1.0f};
const float kMargin = 12.0f;
const float kKeyWidth = 168.0f;
const float kKeyHeight = 44.0f;

} // namespace

const char *const KeyboardPanel::kHideKeyTitle = "hide keyboard";

std::shared_ptr<KeyboardPanel> KeyboardPanel::create(std::function<void()> hide)
{
    // The constructor is protected, which std::make_shared could not reach, so the object is made
    // with new inside a member.
    return std::shared_ptr<KeyboardPanel>(new KeyboardPanel(std::move(hide)));
}

KeyboardPanel::KeyboardPanel(std::function<void()> hide)
    : View(Rect())
{
    setBackgroundColor(kPanelGrey);
    setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);

    m_title = Label::create("Keyboard");
    m_title->setFont(std::string(), 15, true);
    m_title->setTextColor(kTextGrey);
    m_title->setAlignment(Label::Alignment::Center);
    addSubview(m_title);

    // \xC2\xB7 is a middle dot in UTF-8. The space after it ends the hex escape, which would
    // otherwise take in a following hex digit.
    m_hint = Label::create("Type on your computer's keyboard.\nTab: next field  \xC2\xB7  Esc: hide the keyboard");
    m_hint->setFont(std::string(), 13);
    m_hint->setTextColor(kTextGrey);
    m_hint->setAlignment(Label::Alignment::Center);
    m_hint->setNumberOfLines(2);
    addSubview(m_hint);

    m_hideKey = Button::create(kHideKeyTitle);
    m_hideKey->setBackgroundColor(Color::white());
    m_hideKey->setBorder(1, kEdgeGrey);
    m_hideKey->setCornerRadius(6);
    m_hideKey->setTitleColor(Color::black());
    m_hideKey->setTitleFont(16);
    m_hideKey->setAction(std::move(hide));
    addSubview(m_hideKey);
}

bool KeyboardPanel::isKindOfClass(const std::string &className) const
{
    return className == "KeyboardPanel" || View::isKindOfClass(className);
}

void KeyboardPanel::layoutSubviews()
{
    const float width = frame().width;
    const float height = frame().height;
    m_title->setFrame(Rect{kMargin, 10, width - 2 * kMargin, 22});
    m_hint->setFrame(Rect{kMargin, 34, width - 2 * kMargin, 40});
    // In a 320 by 216 panel the key lands at x = (320 - 168) / 2 = 76 and y = 216 - 44 - 12 = 160.
    // The hint ends at 34 + 40 = 74, so the key clears it from a height of 130 up.
    m_hideKey->setFrame(Rect{(width - kKeyWidth) / 2, height - kKeyHeight - kMargin, kKeyWidth, kKeyHeight});
}

void KeyboardPanel::draw(cairo_t *cr, float width, float)
{
    cairo_set_source_rgba(cr, kEdgeGrey.r, kEdgeGrey.g, kEdgeGrey.b, kEdgeGrey.a);
    // A filled strip rather than a stroke: a stroke along y = 0 would be centred on the edge, half
    // of it outside the panel.
    cairo_rectangle(cr, 0, 0, width, 1);
    cairo_fill(cr);
}

} // namespace ui
} // namespace host
