// The price list, payment orders and the missing orders. This is the seam the business manager calls;
// the payment manager itself is still to come, so every operation logs a warning naming itself and does
// nothing. Main thread.
#pragma once

#include "common/utils/CVLog.h"

#include <string>

struct PayInfo;

class PayManager
{
public:
    static PayManager *sharedPayManager();

    // Fetches the price list after an area was selected.
    void initGamePrices();
    // Requests an order for the product and hands it to the platform delegate's purchase.
    void payForProduct(const std::string &productId);
    // Adds a finished payment to the stored missing orders.
    void recordOrderForPayInfo(const PayInfo &payInfo, const CVText &receipt);
    // Posts every stored missing order.
    void rechargeOrders();

private:
    PayManager() = default;
};
