/*
 * Shows the member site's agreement page in a web view and lets the user go back. viewDidLoad
 * builds the bar and the web view and starts the load; from then on the web view's callbacks drive
 * the screen. A load start puts up the indicator, and a finish or a failure takes it down. A
 * failure also adds the error view, whose refresh comes back through refreshCurrentView and starts
 * the same load again.
 */
#include "Business/Account/ViewControllers/TZMGProtoclViewController.h"

#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Account/ViewControllers/WebScreenErrors.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"

#include "Tzlib/Tzlib.h"
#include "ui/NavigationController.h"

using namespace host::ui;

std::shared_ptr<TZMGProtoclViewController> TZMGProtoclViewController::create()
{
    // Plain new, because the constructor is protected and std::make_shared could not reach it.
    return std::shared_ptr<TZMGProtoclViewController>(new TZMGProtoclViewController());
}

std::string TZMGProtoclViewController::agreementAddress()
{
    return vesk::WebScreenAddresses::memberSite() + "inc/useragreement.html";
}

void TZMGProtoclViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setTitle("诺凡用户协议");
    const vesk::Object self = shared_from_this();
    // The callback captures nothing and gets the controller as its target argument, which it casts
    // back to this class.
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), self,
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGProtoclViewController *>(target.get())->popSelf();
                                                 }),
                         0);
    view()->setBackgroundColor(vesk::rgb255(240, 240, 240));

    std::shared_ptr<TZBaseWebView> webView =
        TZBaseWebView::initWithFrame(Rect{0, 0, view()->frame().width, view()->frame().height});
    webView->setScalesPageToFit(false);
    // Set before loadRequest, so that the callbacks of the first load already reach this
    // controller.
    webView->setDelegate(std::static_pointer_cast<TZMGProtoclViewController>(shared_from_this()));
    webView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    // Added before the load starts, so the load's indicator lies above the page.
    view()->addSubview(webView);
    m_registWebView = webView;
    webView->loadRequest(agreementAddress());
}

void TZMGProtoclViewController::webViewDidStartLoad(TZBaseWebView &)
{
    ToastUtils::showLoadingAnimationForView(view().get(), "加载中...");
}

void TZMGProtoclViewController::webViewDidFinishLoad(TZBaseWebView &)
{
    ToastUtils::hideLoadingAnimationForView(view().get());
}

void TZMGProtoclViewController::webViewDidFailLoadWithError(TZBaseWebView &, const std::string &)
{
    // The failed load's indicator goes too, or it would spin on over the error view for good.
    ToastUtils::hideLoadingAnimationForView(view().get());
    // The controller passes itself as the refresh delegate, so a refresh ends in
    // refreshCurrentView.
    vesk::addWebErrorView(*this, std::static_pointer_cast<TZMGProtoclViewController>(shared_from_this()));
}

void TZMGProtoclViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    // Null unless a load has failed and its error view is still up; then there is nothing to
    // redraw after the layout change.
    if (std::shared_ptr<View> error = view()->viewWithTag(vesk::kWebErrorViewTag))
        error->setNeedsDisplay();
}

void TZMGProtoclViewController::refreshCurrentView()
{
    // The error view goes first, so that the new load is not hidden beneath it.
    vesk::removeWebErrorView(*this);
    if (std::shared_ptr<TZBaseWebView> webView = m_registWebView.lock())
        webView->loadRequest(agreementAddress());
}

void TZMGProtoclViewController::popSelf()
{
    // Logged before the pop and even without a navigation controller. The event text is the date,
    // the separator and the page code, in that order.
    Tzlib::onEvent(TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + "PA02_MFH");
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void TZMGProtoclViewController::rightTapped()
{
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}
