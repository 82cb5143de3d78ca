// The price list, payment orders and the missing orders. The price list and the current order are kept
// on the main thread; the order request and the posting of missing orders run on background queues.
// The stored missing orders ("MISSING_ORDER", a JSON array in the user defaults) are read and written
// under one lock, so charges from several threads never lose one.
#pragma once

#include "common/utils/CVLog.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct PayInfo;

namespace host {
namespace ui {
class ProgressIndicator;
}
} // namespace host

struct Currency
{
    int id = 0;
    std::string code;
    std::string name;
    std::string unitName;
    double factorWithRMB = 1.0;
    double factorWithPartner = 1.0;
    double factorDisplayWithStore = 0.01;
    bool needDetail = true;
};

struct HGamePriceType
{
    int type = 0;
    // "step" for type 1, "free" otherwise.
    std::string name() const;
};

struct HPrizeItem
{
    std::string itemName;
    int amount = 1;
};

struct HPrizeItemsPackage
{
    std::string packageDesc;
    std::vector<HPrizeItem> items;
};

struct HGamePrice
{
    std::string productId;
    std::string relatedProductId;
    std::string productName;
    HGamePriceType priceType;
    // Null when the code is not registered.
    std::shared_ptr<const Currency> currency;
    double amount = 0.0;
    double discount = 0.0;
    int minQuantity = 0;
    int maxQuantity = 0;
    int spare = 0;
    HPrizeItemsPackage itemsPackage;

    // The amount less its discount when 0 < discount <= 1, else the amount.
    double price() const;
};

class PayManager
{
public:
    // The user-default key of the stored missing orders, and the key an unreadable stored text is set
    // aside under before a new list starts.
    static const char *const kMissingOrderKey;
    static const char *const kUnreadableMissingOrderKey;

    // Any thread.
    static PayManager *sharedPayManager();

    // Replaces the price list with the server's; raises when the request fails. Main thread.
    void initGamePrices();
    // Requests an order for the product and hands it to the platform delegate's buy; an unknown or
    // empty id goes to buy as null at once. Main thread.
    void payForProduct(const std::string &productId);
    // The order being paid, or null. Valid until the next payForProduct. Main thread.
    PayInfo *getNowPayInfo() { return m_NowPayinfo.get(); }
    // The "gamePrices" text of the last price reply, unchanged; null before the first. Main thread.
    const CVText &getGamePricesStr() const { return m_strGamePrice; }
    // Adds a finished payment to the stored missing orders. Any thread.
    void recordOrderForPayInfo(const PayInfo &payInfo, const CVText &receipt);
    // Posts every stored missing order in order, on a background queue; each one the server accepted
    // leaves the list, and the first failure ends the pass. Any thread.
    void rechargeOrders();
    // The pass itself, on the calling thread.
    void rechargeOrdersNow();

    void initCurrency();
    void addCurrency(int id, const std::string &code, const std::string &name, const std::string &unitName,
                     double factorWithRMB, double factorWithPartner, double factorDisplayWithStore, bool needDetail);
    static HGamePriceType setGamePriceType(int type);
    static HPrizeItemsPackage buildHPrizeItemsPackageWithDictionary(const Json::Value &dictionary);

    // Parses a "gamePrices" text into `prices` (keyed by product id, later ids replacing earlier ones);
    // false for a text that is not a JSON array. Never raises.
    bool parseGamePrices(const std::string &text, std::map<std::string, HGamePrice> &prices) const;
    // The stored missing-order text read as a list; false (list empty) when it is not a JSON array.
    static bool parseMissingOrders(const CVText &text, Json::Value &orders);
    // The stored object of a payment: the order's members, the common data and the session.
    static Json::Value missingOrderObject(const PayInfo &payInfo, const CVText &receipt);
    // The PayInfo made from a price and the session (no order number yet).
    static PayInfo payInfoForPrice(const HGamePrice &price);

    const std::map<std::string, HGamePrice> &gamePrices() const { return mGamePriceMap; }
    const std::map<std::string, std::shared_ptr<const Currency>> &currenciesByCode() const
    {
        return m_mapStrCurrencyList;
    }

    // Forgets the price list, the currencies and the current order (a test's clean slate).
    void reset();

private:
    PayManager();
    ~PayManager();
    // The order reply, handed back on the main thread.
    void orderAnswered(unsigned request, std::unique_ptr<PayInfo> payInfo, bool failed);
    void removeIndicator();
    // Drops the first stored object equal to `order`.
    void removeMissingOrder(const Json::Value &order);

    std::map<std::string, HGamePrice> mGamePriceMap;
    std::map<std::string, std::shared_ptr<const Currency>> m_mapStrCurrencyList;
    std::map<int, std::shared_ptr<const Currency>> m_mapsIdCurrencyList;
    std::unique_ptr<PayInfo> m_NowPayinfo;
    CVText m_strGamePrice;
    // The latest order request; an answer to an older one is dropped.
    unsigned m_payRequest = 0;
    std::shared_ptr<host::ui::ProgressIndicator> m_indicator;

    // Guards every read-modify-write of the stored missing orders.
    std::mutex m_ordersMutex;
    // One posting pass at a time, so a pass never re-posts what another just had accepted.
    std::mutex m_passMutex;
};
