// The parts both registration tabs build alike: the small grey hint texts, the "《诺凡用户协议》" link
// and the purple "进入游戏" button. Main thread.
#pragma once

#include "CustomUI/TZButton.h"

#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace vesk {

// A grey label in 11-point type added to `parent`.
void addRegisterHint(host::ui::View &parent, const std::string &text, const host::ui::Rect &frame);
// The agreement link; a tap runs `action`.
std::shared_ptr<TZButton> makeAgreementLink(const host::ui::Rect &frame, std::function<void()> action);
// The enter button, stretching in width; a tap runs `action`.
std::shared_ptr<TZButton> makeEnterGameButton(const host::ui::Rect &frame, std::function<void()> action);

} // namespace vesk
