// The payment manager's readers and the JSON arguments of the game's entries: a price list, a stored
// missing-order list, and a value handed to the entries that take JSON. Whatever the text, a reader
// answers a list or refuses, never raises, and an entry reads what it can.
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "operation/PayManager.h"
#include "platform/PlatformJson.h"
#include "platform/Platform_CallBack.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        std::map<std::string, HGamePrice> prices;
        if (!PayManager::sharedPayManager()->parseGamePrices(text, prices) && !prices.empty())
            std::abort(); // a refused list left products behind
        for (const auto &entry : prices) {
            if (entry.first != entry.second.productId)
                std::abort();
            const PayInfo pay = PayManager::payInfoForPrice(entry.second);
            if (pay.quantity != 1 || pay.productId != entry.first)
                std::abort();
            for (const HPrizeItem &item : entry.second.itemsPackage.items)
                (void)item.amount;
        }
        break;
    }
    case 1: {
        Json::Value orders;
        const bool read = PayManager::parseMissingOrders(CVText(text), orders);
        if (!orders.isArray() || (!read && orders.size() != 0))
            std::abort(); // every answer is a list, empty when the text is refused
        break;
    }
    default: {
        static const bool filled = [] {
            Corvel_Singleton<BusinessManager>::GetInstancePtr()->Init_PlatformCallBack();
            return true;
        }();
        (void)filled;
        Json::Value value;
        PlatformJson::parse(text, value);
        Platform_CallBack::UseItem(&value);
        Platform_CallBack::BuyItem(&value);
        Platform_CallBack::logEvent(&value);
        Platform_CallBack::onEnterGame(&value);
        break;
    }
    }
    return 0;
}
