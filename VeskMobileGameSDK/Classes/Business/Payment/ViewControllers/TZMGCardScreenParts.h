// What the two card screens do alike around a charge: the confirmation that the card's whole balance
// goes, and the customer-service call with its 2-second lock. Main thread.
#pragma once

#include "Core/TZMGBaseViewController.h"

#include "ui/View.h"

#include <memory>

namespace vesk {
namespace payment {

constexpr const char *kCardConfirmMessage = "您确定使用本卡充值，卡内余额将全部扣除！";
constexpr const char *kCannotDial = "当前设备不支持拨打电话功能！";

// No title, the message, "取消" (0) and "确定" (1); the button reaches the screen's
// alertViewClickedButtonAtIndex while the screen lives.
void showCardConfirmation(TZMGBaseViewController &screen);

class TZMGHotline
{
public:
    static constexpr double kLockSeconds = 2.0;

    bool isLocked() const { return *m_locked; }
    // Nothing while locked. Otherwise opens "telprompt://" and the service number when the device can,
    // else says it cannot on `toastView` for 2.0 s; then locks for 2.0 s.
    void call(host::ui::View *toastView);

private:
    // Shared with the timer that clears it, so a lock outliving its screen is harmless.
    std::shared_ptr<bool> m_locked = std::make_shared<bool>(false);
};

} // namespace payment
} // namespace vesk
