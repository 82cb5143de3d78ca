// The SDK screens' shared colours, and the target-action pairs of its controls.
#pragma once

#include "ui/Color.h"

#include <functional>
#include <memory>

namespace vesk {

// An RGB colour on the 0-255 scale, alpha 1.
inline host::ui::Color rgb255(int r, int g, int b)
{
    return host::ui::Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Bars and segments.
inline host::ui::Color brandPurple()
{
    return rgb255(135, 72, 155);
}
// Pressed states, titles and tints.
inline host::ui::Color pressedPurple()
{
    return rgb255(136, 69, 157);
}
// Page and segment backgrounds.
inline host::ui::Color lightGrey()
{
    return rgb255(240, 240, 240);
}

// Any object as a target or an argument; a target comes back to its action as it was given, so the
// action casts it back to the type it was made from.
using Object = std::shared_ptr<void>;
// An action sent to a target with one argument (the control that sent it, or a stored object).
using Action = std::function<void(const Object &target, const Object &argument)>;

} // namespace vesk
