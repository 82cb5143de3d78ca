// The fen cashier page: once the network probe answers, it loads the gateway's Tenpay request page
// with the order number, the price in whole fen and the encoded goods name as its query. A return
// that begins with the confirm address is the paid return. Main thread.
#pragma once

#include "Business/AllChannel/TZMGWebPayModels.h"
#include "Business/AllChannel/TZMGWebPayViewController.h"

class TZMGTencentPayViewController : public TZMGWebPayViewController
{
public:
    static constexpr const char *kConfirmKey = "KEY_TENCENT_OVERLOAD_CONFIRM_URL";
    static constexpr const char *kConfirmPath = "/pay/tenpay/callback_url.jsp";
    static constexpr const char *kRequestPath = "pay/tenpay/payRequest.jsp";

    static std::shared_ptr<TZMGTencentPayViewController> create();

    // The host the network probe asks about; empty: the gateway's host (configuration).
    static std::string probeHost;

    // Probes the network; without it a toast and no web view. Then loads the cashier address.
    void initWebView() override;
    // The other way to the cashier: a form POST of the fields (desc "noName"), loading the answer's
    // "targetUrl"; on failure a toast and the page leaves its stack. The page itself does not use it.
    void requestTentPayURL();

    std::shared_ptr<TZMGTentModel> tentModel;

protected:
    TZMGTencentPayViewController() = default;
    const char *confirmKey() const override { return kConfirmKey; }
    const char *confirmDefaultPath() const override { return kConfirmPath; }
    bool matchesByPrefix() const override { return true; }

private:
    // The fields of the cashier request with that description.
    void buildModel(const std::string &desc);
};
