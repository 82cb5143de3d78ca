#include "Business/Account/ViewControllers/UIErrorViewController.h"

#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Account/ViewControllers/WebScreenErrors.h"

using namespace host::ui;

std::shared_ptr<UIErrorViewController> UIErrorViewController::create()
{
    return std::shared_ptr<UIErrorViewController>(new UIErrorViewController());
}

void UIErrorViewController::viewDidLoad()
{
    // The page starts below the bar, as a phone's automatic inset puts it (RegisterViewController says why),
    // and the web view stays the view's bounds as the screen is laid out there.
    setEdgesForExtendedLayout(0);
    webView = WebView::create(Rect{0, 0, view()->frame().width, view()->frame().height});
    webView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    std::weak_ptr<ViewController> weak = weak_from_this();
    webView->setDidFailLoadHandler([weak](WebView &, const std::string &) {
        if (auto self = std::static_pointer_cast<UIErrorViewController>(weak.lock()))
            self->webViewDidFailLoadWithError();
    });
    view()->addSubview(webView);
    m_request = vesk::WebScreenAddresses::errorPage();
    webView->loadRequest(m_request);
}

void UIErrorViewController::webViewDidFailLoadWithError()
{
    vesk::addWebErrorView(*this, std::dynamic_pointer_cast<UIErrorViewController>(shared_from_this()));
}

void UIErrorViewController::refreshCurrentView()
{
    vesk::removeWebErrorView(*this);
    if (webView)
        webView->loadRequest(m_request);
}
