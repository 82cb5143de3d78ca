// The payment delegate of builds that pay through the simulated payment service (its class named
// "PayServiceDelegate" under "Platform_Pay_Type"): each order goes to the service's sheet; a payment is
// reported to the current platform delegate's chargeForPayInfo with the service's receipt, a cancel
// reports nothing. Main thread.
#pragma once

#include "operation/CorvelDelegate.h"

class PayServiceDelegate : public CorvelPayDelegate
{
public:
    static const char *const kClassName;

    // Shows the order on the service's sheet; a null order (a purchase without one) shows nothing.
    void buy(const PayInfo *payInfo) override;
    // The service opens the app by no address of its own.
    bool openURL(const std::string &url, const std::string &sourceApplication, const std::string &annotation) override;
};
