// The payment company's web cashier for one server order: the page fetches the order's cashier form
// from the gateway, shows it in a web view and watches every navigation. Login pages become the card
// entry of a card cashier type; the completion address has the order put in the pending-payment
// journal and the paid result screen pushed; the cancel address pushes the failure result screen; the
// cancel address with "/" goes back to the root of the stack. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Common/VeskText.h"
#include "Core/H5Forwarding/TZBaseWebView.h"
#include "Core/H5Forwarding/TZNavigatorURL.h"
#include "Core/TZMGBaseViewController.h"

#include <json/value.h>

#include <memory>
#include <optional>
#include <string>

class TZMGZarPayViewController : public TZMGBaseViewController, public TZWebViewDelegate
{
public:
    // Online-configuration keys of the navigation rules, and their defaults (hosts of this build).
    static constexpr const char *kConfirmLoginKey = "KEY_ALIPAY_OVERLOAD_CONFIRM_LOGIN_URL";
    static constexpr const char *kLoginKey = "KEY_ALIPAY_OVERLOAD_LOGIN_URL";
    static constexpr const char *kCreditCardKey = "KEY_ALIPAY_CREDIT_CARD_URL";
    static constexpr const char *kSavingCardKey = "KEY_ALIPAY_SAVING_CARD_URL";
    static constexpr const char *kCompletionKey = "SDK_ZAR_WAP_PAY";
    static constexpr const char *kCancelKey = "SDK_PAY_CANCEL";
    static constexpr const char *kDefaultConfirmLoginUrl =
        "https://wapcashier.paycompany.invalid/cashier/wapcashier_confirm_login.htm";
    static constexpr const char *kDefaultLoginUrl = "https://wapcashier.paycompany.invalid/cashier/wapcashier_login.htm";
    static constexpr const char *kDefaultCreditCardUrl =
        "http://wapcashier.paycompany.invalid/cashier/cashier_gateway_pay.htm?channelType=OPTIMIZED_MOTO&awid=";
    static constexpr const char *kDefaultSavingCardUrl =
        "http://wapcashier.paycompany.invalid/cashier/cashier_gateway_pay.htm?channelType=DEBIT_EXPRESS&awid=";
    static constexpr const char *kDefaultCompletionUrl = "http://billing.vesk.invalid/service/sdkZarPayCallBacklist";
    static constexpr const char *kDefaultCancelMarker = "http://sdkpaycancel.vesk.invalid";
    static constexpr double kToastSeconds = 2.0;

    // What a navigation leads to, in the order the rules are tried.
    enum class NavigationOutcome
    {
        BackToRoot, // the cancel marker with "/": refused
        CardEntry,  // a login page under a card cashier type: refused, `cardUrl` loaded instead
        Paid,       // the completion address: refused
        Cancelled,  // the cancel marker: the load goes on
        Load,       // anything else
    };
    struct NavigationDecision
    {
        NavigationOutcome outcome = NavigationOutcome::Load;
        std::string cardUrl;
        bool allowsLoad() const { return outcome == NavigationOutcome::Cancelled || outcome == NavigationOutcome::Load; }
    };

    static std::shared_ptr<TZMGZarPayViewController> create();

    // The rules alone, with the configuration stored now.
    static NavigationDecision decideNavigation(const std::string &url, int zarPaymentType);
    // The "awid" value of the URL's query (escapes kept); nil when it has none.
    static vesk::Text getAwid(TZNavigatorURL &url);
    static std::string jsonStringFromDictionary(const Json::Value &dictionary);
    // The stored configuration value of `key`, or `fallback`.
    static std::string configuredText(const char *key, const char *fallback);

    void setZarPaymentType(int type) { m_zarPaymentType = type; }
    int zarPaymentType() const { return m_zarPaymentType; }
    // The selection screen below holds the record; the page does not.
    void setGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods) { m_goodsInfo = goods; }
    std::shared_ptr<TZMGGoodsInfoModel> goodsInfo() const { return m_goodsInfo.lock(); }
    std::shared_ptr<TZBaseWebView> webView() const { return m_webView.lock(); }

    void toBack();
    void initWebView();
    void requestAlipayData();
    void viewWillLayoutSubviews() override;

    std::optional<bool> webViewShouldStartLoadWithRequest(TZBaseWebView &webView, const std::string &url,
                                                          host::ui::WebView::NavigationType type) override;
    void webViewDidStartLoad(TZBaseWebView &webView) override;
    void webViewDidFinishLoad(TZBaseWebView &webView) override;
    void webViewDidFailLoadWithError(TZBaseWebView &webView, const std::string &error) override;

protected:
    TZMGZarPayViewController() = default;
    void viewDidLoad() override;

private:
    // The paid order goes into the pending-payment journal; the result screen's return verifies it.
    void journalPaidOrder() const;
    void pushResult(const char *flag, const char *status, const vesk::Text &failure);

    int m_zarPaymentType = 0;
    std::weak_ptr<TZMGGoodsInfoModel> m_goodsInfo;
    std::weak_ptr<TZBaseWebView> m_webView;
};
