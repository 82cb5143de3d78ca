// A bare screen with a plain web view (no page actions) on a fixed address, and the network-error view
// when that fails; refresh loads the address again. Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"

#include "ui/ViewController.h"
#include "ui/WebView.h"

class UIErrorViewController : public host::ui::ViewController, public ErrorViewRefreshDelegate
{
public:
    static std::shared_ptr<UIErrorViewController> create();

    std::shared_ptr<host::ui::WebView> webView;

    void webViewDidFailLoadWithError();
    // Removes the error view and loads the last requested address again.
    void refreshCurrentView() override;

protected:
    UIErrorViewController() = default;
    void viewDidLoad() override;

private:
    std::string m_request;
};
