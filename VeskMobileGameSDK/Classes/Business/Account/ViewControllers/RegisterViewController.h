// The screen of the publisher's web registration page: a TZBaseWebView (so the page's "ios://" actions
// run), a loading indicator for every load start that goes at the finished load or 20 s later, the
// network-error view, "返回" that closes the presented stack and "登录" that goes back one level.
// Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Core/H5Forwarding/TZBaseWebView.h"

#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/ProgressIndicator.h"
#include "ui/ViewController.h"

class RegisterViewController : public host::ui::ViewController,
                               public TZWebViewDelegate,
                               public ErrorViewRefreshDelegate
{
public:
    static constexpr double kIndicatorSeconds = 20.0;

    static std::shared_ptr<RegisterViewController> create();

    // The view tree owns it.
    std::weak_ptr<TZBaseWebView> registWebView;
    // The indicator of the latest load start.
    std::shared_ptr<host::ui::ProgressIndicator> HUD;

    std::shared_ptr<host::ui::BarButtonItem> addLeftBarItemWithTitle(const std::string &title,
                                                                     std::shared_ptr<host::ui::Image> image);
    void popself();
    void rightTapped();
    void leftTapped();

    void webViewDidStartLoad(TZBaseWebView &webView) override;
    void webViewDidFinishLoad(TZBaseWebView &webView) override;
    void webViewDidFailLoadWithError(TZBaseWebView &webView, const std::string &error) override;
    void refreshCurrentView() override;

protected:
    RegisterViewController() = default;
    void viewDidLoad() override;
};
