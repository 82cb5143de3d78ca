/*
 * Binds the action names used by the account pages to factories and carries out the actions that
 * have an effect here. Push actions share one method and differ only in the title their subclass
 * supplies. The query gives an action its values, while the base class finds the view or screen it
 * works on.
 */
#include "Business/Account/H5Actions/TZH5Actions.h"

#include "Business/Account/H5Actions/TZRegisterActions.h"

#include "Business/Account/ViewControllers/gotoWebViewController.h"
#include "Common/ToastUtils.h"
#include "Core/H5Forwarding/TZNavigatorURL.h"

#include "ui/NavigationController.h"
#include "ui/UrlOpener.h"

#include <cstdio>

namespace {

template <class Action> void registerAction(const char *name)
{
    // The factory makes a new object on each call, so state kept in one action is not shared with
    // the next.
    TZBaseAction::registerActionClass(name, [] { return std::make_shared<Action>(); });
}

} // namespace

void TZBaseAction::registerActionClasses()
{
    // TZshowHud has no class.
    registerAction<TZiphoneRegister>("TZiphoneRegister");
    registerAction<TZgotoOpenURL>("TZgotoOpenURL");
    registerAction<TZregisterError>("TZregisterError");
    registerAction<TZgetBackPas>("TZgetBackPas");
    registerAction<TZloginMyEmail>("TZloginMyEmail");
    registerAction<TZgotoVeskProtocol>("TZgotoVeskProtocol");
    registerAction<TZregisterSuccess>("TZregisterSuccess");
    registerRegistrationPageActions();
}

void TZPushWebScreenAction::invokeActionWithQuery(const Query &query)
{
    std::shared_ptr<gotoWebViewController> screen = gotoWebViewController::create();
    screen->webUrl = decodedValue(query, "url");
    screen->webTitle = screenTitle();
    std::shared_ptr<host::ui::ViewController> from = viewControllerForAction();
    // Without a screen, or with one outside a navigation controller, nothing is pushed and nothing
    // is reported.
    if (from && from->navigationController())
        from->navigationController()->pushViewController(screen, true);
}

void TZloginMyEmail::invokeActionWithQuery(const Query &query)
{
    const vesk::Text address = decodedValue(query, "emailAddress");
    // Only a text that parses as a URL is handed over; the opener itself refuses what is not web or mail.
    if (!address || !TZNavigatorURL::URLWithString(*address)) {
        // A missing value and one that does not parse both end here; the message leaves the
        // address out.
        std::fprintf(stderr, "vesk: TZloginMyEmail: no address to open\n");
        return;
    }
    host::ui::UrlOpener::openURL(*address);
}

void TZregisterSuccess::invokeActionWithQuery(const Query &)
{
    // The page's view may already be gone, and then there is nothing to hide.
    if (std::shared_ptr<host::ui::View> view = viewForAction())
        ToastUtils::hideAllLoadingAnimationForView(view.get());
}
