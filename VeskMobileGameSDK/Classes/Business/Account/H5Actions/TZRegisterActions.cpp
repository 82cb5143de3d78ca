#include "Business/Account/H5Actions/TZRegisterActions.h"

#include "Business/Account/TheThirdLogin/TZMGLoginManager.h"
#include "Business/Account/ViewControllers/gotoWebViewController.h"

#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "ui/NavigationController.h"
#include "ui/ProgressIndicator.h"

#include <cstdio>

using host::ui::ProgressIndicator;

void TZstartRegister::invokeActionWithQuery(const Query &)
{
    std::shared_ptr<host::ui::View> view = viewForAction();
    if (!view)
        return;
    HUD = ProgressIndicator::create("正在加载......");
    // Dimmed: the whole web view darkens behind the box.
    HUD->setBackgroundColor(host::ui::Color{0, 0, 0, 0.5f});
    HUD->showInView(*view, true);
    // The pending completion holds the action (and so the indicator) until it has removed it; the
    // worker only waits and hands its reference on, so the views are released on the main thread.
    std::shared_ptr<TZBaseAction> self = shared_from_this();
    const host::Deadline due = host::deadlineIn(kShownSeconds);
    host::GlobalQueue::shared().post([self = std::move(self), due]() mutable {
        host::waitUntil(due);
        host::MainQueue::shared().post([self = std::move(self)] {
            auto &action = static_cast<TZstartRegister &>(*self);
            if (action.HUD) {
                action.HUD->hide(false);
                action.HUD->removeFromSuperview();
                action.HUD.reset();
            }
        });
    });
}

void TZgotoRegisterPage::invokeActionWithQuery(const Query &query)
{
    const vesk::Text address = decodedValue(query, "url");
    // Only web addresses are opened: a page without one would show an empty screen, and a file:// or
    // other local address would show the device's own files.
    if (!address || !(address->rfind("http://", 0) == 0 || address->rfind("https://", 0) == 0)) {
        std::fprintf(stderr, "vesk: %s: no web address to open\n", screenTitle().c_str());
        return;
    }
    std::shared_ptr<host::ui::ViewController> from = viewControllerForAction();
    if (!from || !from->navigationController())
        return;
    std::shared_ptr<gotoWebViewController> screen = gotoWebViewController::create();
    screen->isBackToTop = true;
    screen->webUrl = address;
    screen->webTitle = screenTitle();
    from->navigationController()->pushViewController(screen, true);
}

void registerRegistrationPageActions()
{
    TZBaseAction::registerActionClass("TZstartRegister", [] { return std::make_shared<TZstartRegister>(); });
    TZBaseAction::registerActionClass("TZgotoTelRegister", [] { return std::make_shared<TZgotoTelRegister>(); });
    TZBaseAction::registerActionClass("TZgotoMailRegister", [] { return std::make_shared<TZgotoMailRegister>(); });
}

bool TZMGLoginLayer::handleURL(const vesk::Text &url)
{
    return TZMGLoginManager::sharedInstance()->handleURL(url);
}
