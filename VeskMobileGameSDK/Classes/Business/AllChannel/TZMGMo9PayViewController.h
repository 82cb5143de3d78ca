// The yuan cashier page: asks the gateway's cashier-address servlet (a plain form POST, no signed
// headers) for the cashier of the order and loads the "targetUrl" of its answer. The exact confirm
// address is the paid return. Main thread.
#pragma once

#include "Business/AllChannel/TZMGWebPayModels.h"
#include "Business/AllChannel/TZMGWebPayViewController.h"

class TZMGMo9PayViewController : public TZMGWebPayViewController
{
public:
    static constexpr const char *kConfirmKey = "KEY_MO9_OVERLOAD_CONFIRM_URL";
    static constexpr const char *kConfirmPath = "/pay/mo9/callback_url.jsp";
    static constexpr const char *kServletPath = "pay/GetTargetUrlServlet";

    static std::shared_ptr<TZMGMo9PayViewController> create();

    // Builds the request fields, shows the loading indicator and asks for the cashier address.
    void requestMo9PayURL();

    std::shared_ptr<TZMGMo9PramaModel> mo9Model;

protected:
    TZMGMo9PayViewController() = default;
    void viewDidLoad() override;
    const char *confirmKey() const override { return kConfirmKey; }
    const char *confirmDefaultPath() const override { return kConfirmPath; }
    bool matchesByPrefix() const override { return false; }
};
