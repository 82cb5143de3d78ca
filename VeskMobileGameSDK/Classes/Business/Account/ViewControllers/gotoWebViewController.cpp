/*
 * Runs a web page inside a navigation stack. viewDidLoad styles the bars, creates the web view
 * with this screen as its delegate and starts the load. A finished load replaces the title; a
 * failed one adds the error view, whose refresh comes back through refreshCurrentView and loads
 * the same address again.
 */
#include "Business/Account/ViewControllers/gotoWebViewController.h"

#include "Business/Account/ViewControllers/WebScreenErrors.h"
#include "CustomUI/TZMGLook.h"

#include "device/DeviceProfile.h"
#include "ui/Appearance.h"
#include "ui/NavigationController.h"

using namespace host::ui;

std::shared_ptr<gotoWebViewController> gotoWebViewController::create()
{
    return std::shared_ptr<gotoWebViewController>(new gotoWebViewController());
}

void gotoWebViewController::viewDidLoad()
{
    // The version is compared as text, so "10.0" orders before "7.0" and skips this.
    if (host::DeviceProfile::current().systemVersion.compare("7.0") >= 0) {
        setEdgesForExtendedLayout(0);
        // Set on the shared appearance, not on this screen's own bar, so the colour is not limited
        // to this screen.
        Appearance::navigationBar().barTintColor = vesk::rgb255(136, 69, 157);
    }
    TextAttributes itemTitles;
    itemTitles.textColor = Color::white();
    itemTitles.fontSize = 18.0f;
    Appearance::barButtonItem().titleAttributes[kControlStateNormal] = itemTitles;
    setTitle(webTitle.value_or(std::string()));
    if (NavigationController *navigation = navigationController()) {
        TextAttributes barTitle;
        barTitle.textColor = Color::white();
        barTitle.fontSize = 20.0f;
        barTitle.bold = true;
        navigation->navigationBar().setTitleTextAttributes(barTitle);
    }
    view()->setBackgroundColor(vesk::rgb255(240, 240, 240));
    // The bar items get a weak pointer, as the screen holds them through its navigation item. The
    // static_cast in each action holds because the item is made for this very screen.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(vesk::webScreenBarItem(
        "登录", weak, [](ViewController &self) { static_cast<gotoWebViewController &>(self).rightTapped(); }));
    // The back control honours isBackToTop, so the registration pages' "back to the top" takes effect.
    navigationItem().setLeftBarButtonItem(vesk::webScreenBarItem(
        "返回", weak, [](ViewController &self) { static_cast<gotoWebViewController &>(self).leftTapped(); }));

    const Rect bounds{0, 0, view()->frame().width, view()->frame().height};
    gotoWebView = TZBaseWebView::initWithFrame(bounds);
    gotoWebView->setScalesPageToFit(false);
    // shared_from_this yields the ViewController base, so the cast is needed to reach the delegate
    // interface.
    gotoWebView->setDelegate(std::dynamic_pointer_cast<gotoWebViewController>(shared_from_this()));
    view()->addSubview(gotoWebView);
    // Started last, when the delegate is already in place to hear of a failure.
    load();
}

void gotoWebViewController::load()
{
    if (webUrl)
        gotoWebView->loadRequest(*webUrl);
}

void gotoWebViewController::webViewDidFinishLoad(TZBaseWebView &webView)
{
    setTitle(webView.stringByEvaluatingJavaScript("document.title"));
}

void gotoWebViewController::webViewDidFailLoadWithError(TZBaseWebView &, const std::string &)
{
    vesk::addWebErrorView(*this, std::dynamic_pointer_cast<gotoWebViewController>(shared_from_this()));
}

void gotoWebViewController::refreshCurrentView()
{
    // Removed before loading, since a further failure adds a new view, and one refresh takes away
    // only one.
    vesk::removeWebErrorView(*this);
    if (gotoWebView)
        load();
}

void gotoWebViewController::leftTapped()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // With screens A, B and this one on the stack, true goes back to A and false to B.
    if (isBackToTop)
        navigation->popToRootViewController(true);
    else
        navigation->popViewController(true);
}

void gotoWebViewController::rightTapped()
{
    vesk::dismissScreen(*this);
}
