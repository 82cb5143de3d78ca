/*
 * Turns a PayInfo into the service's order and leaves the result to a callback that runs when the
 * player answers and forwards only a paid outcome, with its receipt.
 */
#include "operation/PayServiceDelegate.h"

#include "operation/PayInfo.h"
#include "sdk/PayService.h"

#include <algorithm>

const char *const PayServiceDelegate::kClassName = "PayServiceDelegate";

void PayServiceDelegate::buy(const PayInfo *payInfo)
{
    if (payInfo == nullptr) {
        CVLog("the payment service takes only orders; a purchase without one shows nothing");
        return;
    }
    host::PayService::Order order;
    order.number = payInfo->orderNO;
    order.productName = payInfo->productName;
    // A quantity of zero or less counts as one: a priceFen of 600 gives 600 for quantity 0 and
    // 1800 for quantity 3.
    order.priceFen = payInfo->priceFen * std::max(payInfo->quantity, 1);
    // The order as it is now: the payment manager may replace its own before the player answers.
    const PayInfo paid = *payInfo;
    const bool shown = host::PayService::shared().pay(order, [paid](host::PayService::Outcome outcome,
                                                                     const std::string &receipt) {
        if (outcome != host::PayService::Outcome::Paid)
            return;
        // Looked up when the answer arrives, not when the sheet opens; GetNowDelegate() is used
        // only while _CorvelDelegate is null.
        CorvelDelegate *platform = _CorvelDelegate ? _CorvelDelegate : CorvelDelegate::GetNowDelegate();
        platform->chargeForPayInfo(paid, receipt);
    });
    if (!shown)
        CVLog("order %s was not shown for payment; it is not paid", payInfo->orderNO.c_str());
}

bool PayServiceDelegate::openURL(const std::string &, const std::string &, const std::string &)
{
    return false;
}
