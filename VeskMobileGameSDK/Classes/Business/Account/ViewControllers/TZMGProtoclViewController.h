// The user-agreement page: the member site's agreement in a TZBaseWebView under the SDK's bar, a loading
// indicator while it loads, the network-error view when it fails, and "返回" back to the registration
// screen. Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Core/H5Forwarding/TZBaseWebView.h"
#include "Core/TZMGBaseViewController.h"

class TZMGProtoclViewController : public TZMGBaseViewController,
                                  public TZWebViewDelegate,
                                  public ErrorViewRefreshDelegate
{
public:
    static std::shared_ptr<TZMGProtoclViewController> create();

    // The member site's "inc/useragreement.html".
    static std::string agreementAddress();

    std::shared_ptr<TZBaseWebView> registWebView() const { return m_registWebView.lock(); }
    void setRegistWebView(const std::shared_ptr<TZBaseWebView> &webView) { m_registWebView = webView; }

    void webViewDidStartLoad(TZBaseWebView &webView) override;
    void webViewDidFinishLoad(TZBaseWebView &webView) override;
    void webViewDidFailLoadWithError(TZBaseWebView &webView, const std::string &error) override;
    void viewWillLayoutSubviews() override;
    void refreshCurrentView() override;
    // "返回": the page's analytics event, then one level back.
    void popSelf();
    // Back to the first screen of the stack; bound to no control.
    void rightTapped();

protected:
    TZMGProtoclViewController() = default;
    void viewDidLoad() override;

private:
    // The view tree owns the web view.
    std::weak_ptr<TZBaseWebView> m_registWebView;
};
