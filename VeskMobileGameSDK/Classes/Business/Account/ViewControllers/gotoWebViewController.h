// The generic web screen that the page actions push: a TZBaseWebView over the whole view loading
// `webUrl`, the title `webTitle` until a page has loaded and the page's own title afterwards, the
// network-error view on a failed load, and "登录" to close the presented stack. Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Common/VeskText.h"
#include "Core/H5Forwarding/TZBaseWebView.h"

#include "ui/ViewController.h"

class gotoWebViewController : public host::ui::ViewController,
                              public TZWebViewDelegate,
                              public ErrorViewRefreshDelegate
{
public:
    static std::shared_ptr<gotoWebViewController> create();

    std::shared_ptr<TZBaseWebView> gotoWebView;
    // Set before the view loads. A nil address loads nothing and leaves the page empty.
    vesk::Text webUrl;
    vesk::Text webTitle;
    bool isBackToTop = false;

    void webViewDidFinishLoad(TZBaseWebView &webView) override;
    void webViewDidFailLoadWithError(TZBaseWebView &webView, const std::string &error) override;
    void refreshCurrentView() override;
    // Back: to the root of the navigation stack with isBackToTop, else one level; animated.
    void leftTapped();
    // "登录": dismisses the presented stack, animated.
    void rightTapped();

protected:
    gotoWebViewController() = default;
    void viewDidLoad() override;

private:
    void load();
};
