// A full-screen web page with a bar on top: a back button on the left, the page's title, and a close
// button on the right. Lives from its presentation until the close button dismisses it.
#pragma once

#include "UI/CVViewController.h"

#include "ui/Button.h"
#include "ui/WebView.h"

// The bar's title and its left (back) button.
struct CVNavigationItem
{
    std::shared_ptr<host::ui::Label> titleLabel;
    std::shared_ptr<host::ui::Button> leftButton;

    std::string title() const { return titleLabel ? titleLabel->text() : std::string(); }
};

class CVWebViewController : public CVViewController
{
public:
    // The bar's height in points.
    static constexpr float kBarHeight = 44.0f;
    // The text of the loading indicator.
    static const char *const kLoadingText;

    static std::shared_ptr<CVWebViewController> create(const std::string &url);

    const std::string &url() const { return m_url; }
    void setUrl(const std::string &url) { m_url = url; }
    const std::shared_ptr<host::ui::WebView> &webView() const { return m_webView; }
    const CVNavigationItem &titleNavigationItem() const { return m_titleNavigationItem; }
    const std::shared_ptr<host::ui::Button> &closeButton() const { return m_closeButton; }

    // The bar's buttons.
    void closePressed();
    void backPressed();

    // The web view's load callbacks.
    void webViewDidStartLoad(host::ui::WebView &webView);
    void webViewDidFinishLoad(host::ui::WebView &webView);
    void didFailLoadWithError(host::ui::WebView &webView, const std::string &error);

protected:
    explicit CVWebViewController(std::string url);
    std::shared_ptr<host::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    std::string m_url;
    std::shared_ptr<host::ui::WebView> m_webView;
    CVNavigationItem m_titleNavigationItem;
    std::shared_ptr<host::ui::Button> m_closeButton;
};
