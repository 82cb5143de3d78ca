#include "operation/PayManager.h"

#include "operation/PayInfo.h"

namespace {

void notBuilt(const char *operation)
{
    CVLog("warning: PayManager::%s (the payment manager) is not built yet; nothing happens", operation);
}

} // namespace

PayManager *PayManager::sharedPayManager()
{
    static PayManager *instance = new PayManager();
    return instance;
}

void PayManager::initGamePrices()
{
    notBuilt("initGamePrices");
}

void PayManager::payForProduct(const std::string &)
{
    notBuilt("payForProduct");
}

void PayManager::recordOrderForPayInfo(const PayInfo &, const CVText &)
{
    notBuilt("recordOrderForPayInfo");
}

void PayManager::rechargeOrders()
{
    notBuilt("rechargeOrders");
}
