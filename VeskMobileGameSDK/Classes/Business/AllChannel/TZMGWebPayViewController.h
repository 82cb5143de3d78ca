// The web payment pages' shared part: a web view over the page, the back item to the stack's root,
// the loading indicator following the web view's loads, and the paid path. Every load is checked
// against the page's confirm address (online configuration, read anew each time); the paid return
// journals the order and pushes the paid result screen, which verifies it when the player leaves, so
// the game hears of the payment once, from its verification. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/WebView.h"

#include <json/value.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TZMGWebPayViewController : public TZMGBaseViewController
{
public:
    // Not owned: the opener keeps the goods alive. Set before the view loads.
    void setGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods) { m_goodsInfo = goods; }
    std::shared_ptr<TZMGGoodsInfoModel> goodsInfo() const { return m_goodsInfo.lock(); }
    // Owned by the page's view; none before initWebView (or on a Tenpay page without network).
    std::shared_ptr<host::ui::WebView> webView() const { return m_webView.lock(); }

    void viewWillLayoutSubviews() override;
    // Makes the web view (the page's bounds, white, the page answering its loads).
    virtual void initWebView();
    // False for the paid return (handled here) and lets every other load start.
    bool webViewShouldStartLoad(const std::string &url);
    // Back: to the root of the navigation stack, animated.
    void toBack();

    // Percent-encoding of UTF-8 text in which only letters, digits and "-._~" stay as they are.
    static std::string UrlValueEncode(const std::string &text);
    // Compact UTF-8 JSON; "{}" when the dictionary cannot be written.
    static std::string jsonStringFromDictionary(const Json::Value &dictionary);
    // The gateway base URL current now ("" when none is chosen).
    static std::string gatewayBaseUrl();
    // Whether `url` is the service's paid return for the confirm address: an exact match, or with
    // `prefix` a match at the start. An empty confirm address never matches.
    static bool isPaidReturn(const std::string &url, const std::string &confirm, bool prefix);
    // The text under "targetUrl" of a JSON object answer; nothing for any other answer.
    static std::optional<std::string> targetUrlOfReply(const std::string &body);

protected:
    TZMGWebPayViewController() = default;
    void viewDidLoad() override;
    // The online-configuration key of the confirm address, its default path below the gateway base URL,
    // and whether a return matches by prefix.
    virtual const char *confirmKey() const = 0;
    virtual const char *confirmDefaultPath() const = 0;
    virtual bool matchesByPrefix() const = 0;
    // Form POST (plain client, no signed headers) of `model`'s fields to the gateway `path`, the loading
    // indicator on the window meanwhile; a 2xx answer's "targetUrl" is loaded, any other answer runs
    // `failed` after the indicator is gone.
    void requestCashierAddress(const std::string &path, const TZMGBaseModel &model, std::function<void()> failed);

private:
    void paidReturn();

    std::weak_ptr<TZMGGoodsInfoModel> m_goodsInfo;
    std::weak_ptr<host::ui::WebView> m_webView;
};
