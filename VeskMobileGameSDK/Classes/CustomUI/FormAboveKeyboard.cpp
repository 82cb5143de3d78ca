#include "CustomUI/FormAboveKeyboard.h"

#include <algorithm>
#include <utility>

using namespace host::ui;

namespace vesk {

namespace {
// Points between a field being edited and the keyboard's top edge, where the room allows.
constexpr float kKeyboardGap = 8.0f;

// `view`'s top and bottom edges in window points.
std::pair<float, float> windowSpan(const View &view)
{
    const float top = view.convertToWindow(Point{0, 0}).y;
    return {top, top + view.frame().height};
}
} // namespace

float wheelEndAboveKeyboard(const ScrollView &scroll, const View &lowest, float keyboardTop)
{
    const auto [scrollTop, scrollBottom] = windowSpan(scroll);
    const float shown = std::min(scrollBottom, keyboardTop) - scrollTop;
    return windowSpan(lowest).second - scrollTop + scroll.contentOffset().y + kKeyboardGap - shown;
}

void endWheelAt(ScrollView &scroll, float end)
{
    EdgeInsets inset = scroll.contentInset();
    inset.bottom = end + scroll.frame().height - scroll.contentSize().y;
    scroll.setContentInset(inset);
}

void endWheelAboveKeyboard(ScrollView &scroll, const View &lowest, float keyboardTop)
{
    endWheelAt(scroll, wheelEndAboveKeyboard(scroll, lowest, keyboardTop));
}

void keepFieldAboveKeyboard(ScrollView &scroll, const View &field, const View *alsoShow, float keyboardTop)
{
    const auto [scrollTop, scrollBottom] = windowSpan(scroll);
    // The room the form shows between its top and the keyboard, a little less where that still holds the
    // field, and where the views lie in it now.
    const float full = std::min(scrollBottom, keyboardTop) - scrollTop;
    const float room = full - std::clamp(full - field.frame().height, 0.0f, kKeyboardGap);
    const float offset = scroll.contentOffset().y;
    const auto inContent = [&](const View &view) {
        const auto [top, bottom] = windowSpan(view);
        return std::pair<float, float>{top - scrollTop + offset, bottom - scrollTop + offset};
    };
    // The offsets that show the span [top, bottom] of the content: from its bottom at the room's lower
    // edge to its top at the scroll view's top.
    auto [top, bottom] = inContent(field);
    if (alsoShow) {
        const auto [otherTop, otherBottom] = inContent(*alsoShow);
        const float lowest = std::max(bottom, otherBottom) - room;
        if (lowest <= std::min(top, otherTop) && lowest <= scroll.maximumOffsetY()) {
            top = std::min(top, otherTop);
            bottom = std::max(bottom, otherBottom);
        }
    }
    const float wanted = std::clamp(offset, bottom - room, std::max(bottom - room, top));
    const float y = std::clamp(wanted, scroll.minimumOffsetY(), scroll.maximumOffsetY());
    scroll.setContentOffset(Point{scroll.contentOffset().x, y}, true);
}

void settleFormBelowKeyboard(ScrollView &scroll)
{
    EdgeInsets inset = scroll.contentInset();
    inset.bottom = 0;
    scroll.setContentInset(inset);
    scroll.setContentOffset(Point{scroll.contentOffset().x, 0}, true);
}

} // namespace vesk
