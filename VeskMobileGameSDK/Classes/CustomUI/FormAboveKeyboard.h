// How a form in a scroll view keeps out of the keyboard's way: the field being edited shown between the
// form's top and the keyboard, and the wheel's end while the keyboard is up. Shared by the registration
// and the service forms (DECISIONS D46). Main thread.
#pragma once

#include "ui/ScrollView.h"
#include "ui/View.h"

namespace vesk {

// The content offset at which the form's lowest element, `lowest`, stands a few points above the keyboard's
// top edge (`keyboardTop`, in window points): where the wheel ends while the keyboard is up.
float wheelEndAboveKeyboard(const host::ui::ScrollView &scroll, const host::ui::View &lowest, float keyboardTop);
// The bottom inset that ends the scrolling of `scroll` at the content offset `end`, whatever content size
// the screen gave; negative where that content reaches further. Set again whenever the content size
// changes (DECISIONS D46).
void endWheelAt(host::ui::ScrollView &scroll, float end);
// While the keyboard is up: the wheel ends at wheelEndAboveKeyboard (endWheelAt).
void endWheelAboveKeyboard(host::ui::ScrollView &scroll, const host::ui::View &lowest, float keyboardTop);
// While a field of a form in `scroll` is edited: the form's content offset that shows `field` wholly
// between the scroll view's top and the keyboard's top edge (a few points above it where the room
// allows), and `alsoShow` with it where that room holds both; the offset nearest the current one, within
// the scrolling's ends (endWheelAboveKeyboard first). Animated, as the keyboard slides.
void keepFieldAboveKeyboard(host::ui::ScrollView &scroll, const host::ui::View &field, const host::ui::View *alsoShow,
                            float keyboardTop);
// The keyboard went: the form back at its top, without the inset.
void settleFormBelowKeyboard(host::ui::ScrollView &scroll);

} // namespace vesk
