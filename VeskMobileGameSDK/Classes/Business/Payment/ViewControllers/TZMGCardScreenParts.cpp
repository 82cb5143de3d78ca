/*
 * Asks the player to confirm a card charge and opens the service hotline. Both leave work behind
 * in a callback, and neither callback keeps the screen alive while it waits.
 */
#include "Business/Payment/ViewControllers/TZMGCardScreenParts.h"

#include "Common/ToastUtils.h"
#include "Core/TZMGDebugGloble.h"

#include "dispatch/Timer.h"
#include "ui/AlertView.h"
#include "ui/UrlOpener.h"

namespace vesk {
namespace payment {

void showCardConfirmation(TZMGBaseViewController &screen)
{
    auto alert = host::ui::AlertView::create(std::nullopt, std::string(kCardConfirmMessage), std::string("取消"),
                                             {std::string("确定")});
    // The alert stores this handler, so a strong reference to the alert would form a cycle, and
    // one to the screen would keep it alive until a button is pressed.
    std::weak_ptr<host::ui::ViewController> weak = screen.weak_from_this();
    std::weak_ptr<host::ui::AlertView> weakAlert = alert;
    alert->setDismissHandler([weak, weakAlert](int index) {
        auto self = std::dynamic_pointer_cast<TZMGBaseViewController>(weak.lock());
        auto shown = weakAlert.lock();
        if (self && shown)
            self->alertViewClickedButtonAtIndex(*shown, index);
    });
    alert->show();
}

void TZMGHotline::call(host::ui::View *toastView)
{
    if (*m_locked)
        return;
    const std::string url = "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline;
    if (host::ui::UrlOpener::canOpenURL(url))
        host::ui::UrlOpener::openURL(url);
    else
        ToastUtils::showToastViewWithMessage(kCannotDial, toastView, kLockSeconds);
    *m_locked = true;
    std::shared_ptr<bool> locked = m_locked;
    // The lock also starts when only the toast was shown, so repeated taps cannot stack toasts
    // within those seconds.
    host::Timer::schedule(kLockSeconds, false, [locked](host::Timer &) { *locked = false; });
}

} // namespace payment
} // namespace vesk
