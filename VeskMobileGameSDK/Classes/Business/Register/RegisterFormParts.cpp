/*
 * Builds ready-styled views from a frame, texts and a tap action, with colours, fonts and titles
 * fixed here. The hint is added to its parent at once, while the link and the button are returned
 * unattached, so the caller must add them to a view.
 */
#include "Business/Register/RegisterFormParts.h"

#include "CustomUI/TZMGLook.h"

#include <utility>

using namespace host::ui;

namespace vesk {

namespace {
Color purple()
{
    return rgb255(136, 69, 157);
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
    // The grey differs slightly from the lightGrey() behind the hints, so the link sets its own
    // background.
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
    // At rest the button is white on purple; pressed, it is purple on white. The background colour
    // stays purple throughout, so this white image must cover it during a press, or the purple
    // title would vanish into it.
    enter->setBackgroundImage(enter->buttonImageFromColor(Color::white()), Button::State::Highlighted);
    enter->setTitleColor(purple(), Button::State::Highlighted);
    enter->setTitleColor(Color::white(), Button::State::Normal);
    enter->setTitle("进入游戏");
    enter->setTitleFont(15);
    enter->setAutoresizingMask(View::kFlexibleWidth);
    enter->addAction(std::move(action));
    return enter;
}

} // namespace vesk
