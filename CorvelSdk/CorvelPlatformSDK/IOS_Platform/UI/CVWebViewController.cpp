/*
 * Shows one web page under a bar built in code, and keeps the bar in step with the page's loading.
 * loadView creates the controls and wires their callbacks, then viewDidLoad starts the request, so
 * the handlers are in place before the first load event. Each load start puts up the loading
 * indicator, and a finish or a failure takes it down. Only a finished load refreshes the title and
 * the back button.
 */
#include "UI/CVWebViewController.h"

#include "common/utils/CVLog.h"
#include "ui/Window.h"

#include <algorithm>

using host::ui::Button;
using host::ui::Color;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;
using host::ui::WebView;

const char *const CVWebViewController::kLoadingText = "加载中";

std::shared_ptr<CVWebViewController> CVWebViewController::create(const std::string &url)
{
    return std::shared_ptr<CVWebViewController>(new CVWebViewController(url));
}

CVWebViewController::CVWebViewController(std::string url)
    : CVViewController("CVWebViewController")
    , m_url(std::move(url))
{
}

std::shared_ptr<View> CVWebViewController::loadView()
{
    const Rect &bounds = host::ui::Window::main().frame();
    std::shared_ptr<View> root = View::create(Rect{0, 0, bounds.width, bounds.height});
    root->setBackgroundColor(Color::white());

    std::shared_ptr<View> bar = View::create(Rect{0, 0, bounds.width, kBarHeight});
    bar->setBackgroundColor(Color{0.97f, 0.97f, 0.97f, 1.0f});
    root->addSubview(bar);

    const float buttonWidth = 60.0f;
    // The title lies between two button widths, so a long one cannot run under the buttons: on a
    // 320 point wide screen it starts at 60 and is 200 wide. The max keeps the width from going
    // negative on a very narrow window.
    m_titleNavigationItem.titleLabel =
        Label::create(std::string(), Rect{buttonWidth, 0, std::max(0.0f, bounds.width - 2 * buttonWidth), kBarHeight});
    m_titleNavigationItem.titleLabel->setAlignment(Label::Alignment::Center);
    m_titleNavigationItem.titleLabel->setFont(std::string(), 17.0f, true);
    bar->addSubview(m_titleNavigationItem.titleLabel);

    // The screen owns the controls and the controls own these callbacks, so a strong reference
    // here would form a cycle and the screen would never be freed. Each callback locks it again
    // and does nothing once the screen is gone.
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    auto self = [weakSelf]() {
        return std::static_pointer_cast<CVWebViewController>(weakSelf.lock());
    };
    m_titleNavigationItem.leftButton = Button::create("返回", Rect{0, 0, buttonWidth, kBarHeight});
    // There is no history before the first page; webViewDidFinishLoad enables the button once the
    // web view can go back.
    m_titleNavigationItem.leftButton->setEnabled(false);
    m_titleNavigationItem.leftButton->setAction([self] {
        if (auto screen = self())
            screen->backPressed();
    });
    bar->addSubview(m_titleNavigationItem.leftButton);

    m_closeButton = Button::create("关闭", Rect{bounds.width - buttonWidth, 0, buttonWidth, kBarHeight});
    m_closeButton->setAction([self] {
        if (auto screen = self())
            screen->closePressed();
    });
    bar->addSubview(m_closeButton);

    m_webView = WebView::create(Rect{0, kBarHeight, bounds.width, std::max(0.0f, bounds.height - kBarHeight)});
    m_webView->setDidStartLoadHandler([self](WebView &view) {
        if (auto screen = self())
            screen->webViewDidStartLoad(view);
    });
    m_webView->setDidFinishLoadHandler([self](WebView &view) {
        if (auto screen = self())
            screen->webViewDidFinishLoad(view);
    });
    m_webView->setDidFailLoadHandler([self](WebView &view, const std::string &error) {
        if (auto screen = self())
            screen->didFailLoadWithError(view, error);
    });
    root->addSubview(m_webView);
    return root;
}

void CVWebViewController::viewDidLoad()
{
    showProgressTip(kLoadingText);
    m_webView->setScalesPageToFit(true);
    // The page goes in front of the first indicator; each load start shows its own over it.
    view()->addSubview(m_webView);
    // The address is read here, once: a later setUrl changes the stored string but loads nothing.
    m_webView->loadRequest(m_url);
}

void CVWebViewController::closePressed()
{
    dismissViewController(true);
}

void CVWebViewController::backPressed()
{
    if (m_webView->canGoBack())
        m_webView->goBack();
}

void CVWebViewController::webViewDidStartLoad(WebView &)
{
    CVLogDebug("webViewDidStartLoad");
    showProgressTip(kLoadingText);
}

void CVWebViewController::webViewDidFinishLoad(WebView &webView)
{
    CVLogDebug("webViewDidFinishLoad");
    closeProgressTip();
    // Read from the page's own document, hence after the load has finished.
    m_titleNavigationItem.titleLabel->setText(webView.stringByEvaluatingJavaScript("document.title"));
    m_titleNavigationItem.leftButton->setEnabled(webView.canGoBack());
}

void CVWebViewController::didFailLoadWithError(WebView &, const std::string &)
{
    CVLogDebug("didFailLoadWithError");
    // The title and the back button keep the state of the last finished load.
    closeProgressTip();
}
