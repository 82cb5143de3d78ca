/*
 * Connects the web view's load events to its owner and to the URL table. The constructor installs
 * the handlers; the three load notices go straight to the owner, while a navigation request passes
 * through a decision that may run a native action in place of the load. The owner is locked anew
 * for each event, so it may change or disappear between events.
 */
#include "Core/H5Forwarding/TZBaseWebView.h"

#include "Core/H5Forwarding/TZNavigatorMap.h"

std::shared_ptr<TZBaseWebView> TZBaseWebView::initWithFrame(const host::ui::Rect &frame)
{
    return std::shared_ptr<TZBaseWebView>(new TZBaseWebView(frame));
}

TZBaseWebView::TZBaseWebView(const host::ui::Rect &frame)
    : host::ui::WebView(frame)
{
    // The handlers get the view itself, so they hold no reference to it.
    setShouldStartLoadHandler([this](const std::string &url, NavigationType type) {
        // This handler is not passed the view, so it captures a plain this. A shared pointer
        // stored here would make the view keep itself alive.
        return webViewShouldStartLoadWithRequest(url, type);
    });
    setDidStartLoadHandler([](host::ui::WebView &view) {
        auto &self = static_cast<TZBaseWebView &>(view);
        if (auto owner = self.localDelegate())
            owner->webViewDidStartLoad(self);
    });
    setDidFinishLoadHandler([](host::ui::WebView &view) {
        auto &self = static_cast<TZBaseWebView &>(view);
        if (auto owner = self.localDelegate())
            owner->webViewDidFinishLoad(self);
    });
    setDidFailLoadHandler([](host::ui::WebView &view, const std::string &error) {
        auto &self = static_cast<TZBaseWebView &>(view);
        if (auto owner = self.localDelegate())
            owner->webViewDidFailLoadWithError(self, error);
    });
}

bool TZBaseWebView::isKindOfClass(const std::string &className) const
{
    return className == "TZBaseWebView" || host::ui::WebView::isKindOfClass(className);
}

bool TZBaseWebView::webViewShouldStartLoadWithRequest(const std::string &url, NavigationType type)
{
    bool allow = true;
    if (auto owner = localDelegate()) {
        if (std::optional<bool> answer = owner->webViewShouldStartLoadWithRequest(*this, url, type))
            allow = *answer;
    }
    // The order matters because invokeURL runs the action as it answers. An address the owner
    // refused stops at the first operand, so no action runs for it.
    if (allow && TZNavigatorMap::navigatorMap().invokeURL(url, *this))
        allow = false;
    return allow;
}
