/*
 * Gives a button its border, corners and title colour on request, and makes single-colour pictures
 * that fit its frame.
 */
#include "CustomUI/TZButton.h"

#include <cmath>

std::shared_ptr<TZButton> TZButton::initWithFrame(const host::ui::Rect &frame)
{
    return std::shared_ptr<TZButton>(new TZButton(frame));
}

bool TZButton::isKindOfClass(const std::string &className) const
{
    return className == "TZButton" || host::ui::Button::isKindOfClass(className);
}

void TZButton::TzbuttonStyle()
{
    setBorder(1, borderColor());
    setCornerRadius(2);
    setClipsToBounds(true);
    setAdjustsImageWhenHighlighted(true);
    setTitleColor(host::ui::Color::white(), State::Normal);
}

std::shared_ptr<host::ui::Image> TZButton::buttonImageFromColor(const host::ui::Color &color) const
{
    // Rounded up so that the picture covers a fractional frame: a width of 100.2 gives 101 pixels.
    const int width = static_cast<int>(std::ceil(frame().width));
    const int height = static_cast<int>(std::ceil(frame().height));
    return host::ui::Image::filled(color, width, height);
}
