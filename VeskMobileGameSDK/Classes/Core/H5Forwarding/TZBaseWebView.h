// The web view of every SDK screen that shows the publisher's pages. It is its own navigation hook: the
// owner (its local delegate) is asked first, then the URL table (TZNavigatorMap) may consume the address
// and run a native action instead of loading it. Load events are passed on to the owner. Main thread.
#pragma once

#include "ui/WebView.h"

#include <memory>
#include <optional>
#include <string>

class TZBaseWebView;

// What an owner of a TZBaseWebView is asked and told. Each operation is optional: the defaults stand for
// an owner that does not answer it.
class TZWebViewDelegate
{
public:
    virtual ~TZWebViewDelegate() = default;
    // Nothing: the owner has no say and the load goes on to the URL table.
    virtual std::optional<bool> webViewShouldStartLoadWithRequest(TZBaseWebView &webView, const std::string &url,
                                                                  host::ui::WebView::NavigationType type)
    {
        (void)webView, (void)url, (void)type;
        return std::nullopt;
    }
    virtual void webViewDidStartLoad(TZBaseWebView &webView) { (void)webView; }
    virtual void webViewDidFinishLoad(TZBaseWebView &webView) { (void)webView; }
    virtual void webViewDidFailLoadWithError(TZBaseWebView &webView, const std::string &error)
    {
        (void)webView, (void)error;
    }
};

class TZBaseWebView : public host::ui::WebView
{
public:
    static std::shared_ptr<TZBaseWebView> initWithFrame(const host::ui::Rect &frame);
    bool isKindOfClass(const std::string &className) const override;

    // The owner, held weakly: an owner that has gone is told nothing.
    void setDelegate(const std::weak_ptr<TZWebViewDelegate> &delegate) { m_localDelegate = delegate; }
    std::shared_ptr<TZWebViewDelegate> localDelegate() const { return m_localDelegate.lock(); }
    void setLocalDelegate(const std::weak_ptr<TZWebViewDelegate> &delegate) { m_localDelegate = delegate; }

    // The navigation decision of every load: the owner's answer when it gives one; when that allows the
    // load, an address the URL table consumes is not loaded.
    bool webViewShouldStartLoadWithRequest(const std::string &url, NavigationType type);

protected:
    explicit TZBaseWebView(const host::ui::Rect &frame);

private:
    std::weak_ptr<TZWebViewDelegate> m_localDelegate;
};
