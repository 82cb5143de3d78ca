#include "Business/Register/RegisterFormParts.h"

#include "CustomUI/TZMGLook.h"

#include <algorithm>
#include <utility>

using namespace host::ui;

namespace vesk {

namespace {
Color purple()
{
    return rgb255(136, 69, 157);
}

// Points between a field being edited and the keyboard's top edge, where the room allows.
constexpr float kKeyboardGap = 8.0f;

// `view`'s top and bottom edges in window points.
std::pair<float, float> windowSpan(const View &view)
{
    const float top = view.convertToWindow(Point{0, 0}).y;
    return {top, top + view.frame().height};
}
} // namespace

void addRegisterHint(View &parent, const std::string &text, const Rect &frame)
{
    std::shared_ptr<Label> label = Label::create(text, frame);
    label->setBackgroundColor(lightGrey());
    label->setTextColor(rgb255(35, 24, 21));
    label->setFont(std::string(), 11);
    parent.addSubview(label);
}

std::shared_ptr<TZButton> makeAgreementLink(const Rect &frame, std::function<void()> action)
{
    std::shared_ptr<TZButton> link = TZButton::initWithFrame(frame);
    link->setBackgroundColor(rgb255(240, 240, 241));
    link->setTitle("《诺凡用户协议》");
    link->setTitleFont(12);
    link->setTitleColor(rgb255(77, 103, 173), Button::State::Normal);
    link->setTitleColor(purple(), Button::State::Highlighted);
    link->addAction(std::move(action));
    return link;
}

std::shared_ptr<TZButton> makeEnterGameButton(const Rect &frame, std::function<void()> action)
{
    std::shared_ptr<TZButton> enter = TZButton::initWithFrame(frame);
    enter->TzbuttonStyle();
    enter->setBackgroundColor(purple());
    enter->setBorder(1, purple());
    enter->setBackgroundImage(enter->buttonImageFromColor(Color::white()), Button::State::Highlighted);
    enter->setTitleColor(purple(), Button::State::Highlighted);
    enter->setTitleColor(Color::white(), Button::State::Normal);
    enter->setTitle("进入游戏");
    enter->setTitleFont(15);
    enter->setAutoresizingMask(View::kFlexibleWidth);
    enter->addAction(std::move(action));
    return enter;
}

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
