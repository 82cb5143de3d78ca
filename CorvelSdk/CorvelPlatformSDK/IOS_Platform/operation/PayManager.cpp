/*
 * Loads the price list, turns a chosen product into an order, and keeps a stored list of orders
 * whose charge is still to be accepted. A purchase starts on the main thread, fetches its order
 * number on a worker and comes back to the main thread, where the order becomes current and goes
 * to the platform delegate. A request counter ties each reply to its purchase. The stored list is
 * JSON text in the user defaults, read and rewritten under m_ordersMutex, while m_passMutex admits
 * one recharge pass at a time. initCurrency has to run before initGamePrices, or the prices find
 * no currency.
 */
#include "operation/PayManager.h"

#include "UI/CVViewController.h"
#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/RequestEndedException.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "operation/CorvelDelegate.h"
#include "operation/PayInfo.h"
#include "operation/Platform_Manager.h"
#include "platform/PlatformJson.h"
#include "ui/ProgressIndicator.h"
#include "webApi/CVWebApi.h"

#include <json/writer.h>

#include <algorithm>
#include <cmath>

const char *const PayManager::kMissingOrderKey = "MISSING_ORDER";
const char *const PayManager::kUnreadableMissingOrderKey = "MISSING_ORDER_UNREADABLE";

namespace {

const char *const kFetchingText = "获取支付信息...";
const char *const kNoOrderText = "获取支付信息失败";
const char *const kNetworkErrorText = "网络连接错误";

CorvelDelegate *currentDelegate()
{
    return _CorvelDelegate ? _CorvelDelegate : CorvelDelegate::GetNowDelegate();
}

// No conversion from text: 6.5 is taken, but "6.5" in quotes gives the fallback.
double doubleMember(const Json::Value &value, const char *name, double fallback)
{
    const Json::Value *member = PlatformJson::findMember(value, name, false);
    return member != nullptr && member->isNumeric() ? member->asDouble() : fallback;
}

// Rounds to the nearest fen because a binary double rarely holds the exact amount: 0.29 * 100
// comes out just below 29, and plain truncation would give 28. Infinity and NaN become 0. The
// limits keep the product inside int64_t, even where the multiplication itself overflows to
// infinity.
int64_t toFen(double yuan)
{
    if (!std::isfinite(yuan))
        return 0;
    return static_cast<int64_t>(std::llround(std::max(-9.0e16, std::min(9.0e16, yuan * 100.0))));
}

std::string compactJson(const Json::Value &value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

// The reply member as the game receives it: a text unchanged, a list or object as its JSON text.
CVText pricesText(const Json::Value &reply)
{
    const Json::Value *member = PlatformJson::findMember(reply, "gamePrices", false);
    // Nothing is kept apart from an empty text: initGamePrices skips the parsing for the first but
    // tries to parse the second and logs the failure.
    if (member == nullptr || member->isNull())
        return std::nullopt;
    if (member->isString())
        return member->asString();
    return compactJson(*member);
}

} // namespace

// Only type 1 is "step"; every other number, unknown ones included, is "free".
std::string HGamePriceType::name() const
{
    return type == 1 ? "step" : "free";
}

// The discount is the fraction taken off: amount 100 with discount 0.2 costs 80, and a discount of
// 1 costs 0. A value outside that range is ignored, so a discount of 20 leaves the full 100.
double HGamePrice::price() const
{
    if (discount > 0.0 && discount <= 1.0)
        return amount * (1.0 - discount);
    return amount;
}

// Orders recorded while the stored settings could not be read join the stored ones once they can, by the
// settings' own join of this key (DECISIONS D43).
PayManager::PayManager() = default;

PayManager::~PayManager() = default;

// Never deleted, so tasks that hold a raw this on the queues can still use it late in the
// process's life.
PayManager *PayManager::sharedPayManager()
{
    // A function-local static is made once, thread-safely.
    static PayManager *instance = new PayManager();
    return instance;
}

HGamePriceType PayManager::setGamePriceType(int type)
{
    HGamePriceType priceType;
    priceType.type = type;
    return priceType;
}

// A missing or non-list "items" gives a package with its description and no items. An item without
// an amount counts as one.
HPrizeItemsPackage PayManager::buildHPrizeItemsPackageWithDictionary(const Json::Value &dictionary)
{
    HPrizeItemsPackage package;
    package.packageDesc = PlatformJson::textMember(dictionary, "packageDesc");
    const Json::Value *items = PlatformJson::findMember(dictionary, "items", false);
    if (items == nullptr || !items->isArray())
        return package;
    for (const Json::Value &item : *items) {
        HPrizeItem prize;
        prize.itemName = PlatformJson::textMember(item, "itemName");
        prize.amount = PlatformJson::intMember(item, "amount", 1);
        package.items.push_back(prize);
    }
    return package;
}

void PayManager::initCurrency()
{
    m_mapStrCurrencyList.clear();
    m_mapsIdCurrencyList.clear();
    // The cast keeps the single-precision value, about 0.0099999998, which is not the double 0.01;
    // comparing the factor with 0.01 would fail.
    addCurrency(888, "CNY", "元", "元", 1.0, 1.0, static_cast<double>(0.01f), true);
}

// Both maps share one object, so a change made through the code is seen through the id. Adding a
// known code or id replaces that map's entry.
void PayManager::addCurrency(int id, const std::string &code, const std::string &name, const std::string &unitName,
                             double factorWithRMB, double factorWithPartner, double factorDisplayWithStore,
                             bool needDetail)
{
    auto currency = std::make_shared<Currency>();
    currency->id = id;
    currency->code = code;
    currency->name = name;
    currency->unitName = unitName;
    currency->factorWithRMB = factorWithRMB;
    currency->factorWithPartner = factorWithPartner;
    currency->factorDisplayWithStore = factorDisplayWithStore;
    currency->needDetail = needDetail;
    m_mapStrCurrencyList[code] = currency;
    m_mapsIdCurrencyList[id] = currency;
}

// The map is emptied first, so false leaves no prices behind rather than the old ones.
bool PayManager::parseGamePrices(const std::string &text, std::map<std::string, HGamePrice> &prices) const
{
    prices.clear();
    Json::Value list;
    if (!PlatformJson::parse(text, list) || !list.isArray())
        return false;
    for (const Json::Value &element : list) {
        HGamePrice price;
        price.productId = PlatformJson::textMember(element, "productId");
        price.productName = PlatformJson::textMember(element, "productName");
        price.relatedProductId = PlatformJson::textMember(element, "relatedProductId");
        price.amount = doubleMember(element, "amount", 0.0);
        price.discount = doubleMember(element, "discount", 0.0);
        price.minQuantity = PlatformJson::intMember(element, "minQuantity", 0);
        price.maxQuantity = PlatformJson::intMember(element, "maxQuantity", 0);
        if (const Json::Value *package = PlatformJson::findMember(element, "itemsPackage", false))
            price.itemsPackage = buildHPrizeItemsPackageWithDictionary(*package);
        price.priceType = setGamePriceType(PlatformJson::intMember(element, "priceType", 0));
        // A code missing from the table is no error; the price simply keeps its default currency.
        auto currency = m_mapStrCurrencyList.find(PlatformJson::textMember(element, "currency"));
        if (currency != m_mapStrCurrencyList.end())
            price.currency = currency->second;
        // Of two entries with the same id the later one wins. An entry without an id lands under
        // "", which payForProduct never looks up. std::move is only a cast, so the id is still
        // intact when the key is read.
        prices[price.productId] = std::move(price);
    }
    return true;
}

// Prices go before the request, so if it throws, which is not caught here, no product can be
// bought. The raw text is kept even when it does not parse, and getProductConfigs still hands it
// to the game.
void PayManager::initGamePrices()
{
    mGamePriceMap.clear();
    const Json::Value reply = CVWebApi().getGamePrices();
    m_strGamePrice = pricesText(reply);
    if (m_strGamePrice && !parseGamePrices(*m_strGamePrice, mGamePriceMap))
        CVLog("the price list is not a JSON list; no product can be bought");
}

// Each amount is rounded on its own: 100 yuan with discount 0.2 gives priceFen 8000 and amountFen
// 10000. The order number stays empty until the reply fills it.
PayInfo PayManager::payInfoForPrice(const HGamePrice &price)
{
    PayInfo info;
    info.srcNO = CVUserSession::sharedInstance()->roleId().value_or(std::string());
    info.productId = price.productId;
    info.relatedProductId = price.relatedProductId;
    info.productName = price.productName;
    info.payDesc = price.productName;
    info.priceFen = toFen(price.price());
    info.amountFen = toFen(price.amount);
    info.quantity = 1;
    info.spareNumber = 0;
    info.minQuantity = price.minQuantity;
    info.maxQuantity = price.maxQuantity;
    return info;
}

void PayManager::payForProduct(const std::string &productId)
{
    // Destroys the previous order, so a pointer to it handed to a payment delegate is no longer
    // valid after this line.
    m_NowPayinfo.reset();
    // Whatever is still on its way answers an order nobody waits for any more.
    const unsigned request = ++m_payRequest;
    removeIndicator();

    // The empty id is ruled out before the search because the map can hold an entry under "".
    auto price = productId.empty() ? mGamePriceMap.end() : mGamePriceMap.find(productId);
    if (price == mGamePriceMap.end()) {
        currentDelegate()->buy(nullptr);
        return;
    }
    // Without a root screen the purchase still goes on, only without the indicator.
    if (host::ui::ViewController *root = platformManager->rootViewController()) {
        m_indicator = host::ui::ProgressIndicator::create(kFetchingText);
        m_indicator->showInView(*root->view(), true);
    }
    // A copy of the price data, so a reset or a reloaded price list during the request cannot
    // change this order. The worker and the main-thread task share it.
    auto payInfo = std::make_shared<PayInfo>(payInfoForPrice(price->second));
    host::GlobalQueue::shared().post([this, request, payInfo] {
        bool failed = false;
        try {
            const Json::Value reply = CVWebApi().getChargeOrderForPayInfo(*payInfo);
            // A reply without the member reads as "", which orderAnswered reports as a missing
            // order and not as a network error.
            payInfo->orderNO = PlatformJson::textMember(reply, "orderNO");
        } catch (const RequestEndedException &) {
            // The window closed: nobody is left to be told.
            return;
        } catch (const std::exception &error) {
            CVCommonUtils::LogException(error);
            failed = true;
        }
        // The order becomes current only on the main thread, which alone reads it.
        host::MainQueue::shared().post([this, request, payInfo, failed] {
            orderAnswered(request, std::make_unique<PayInfo>(*payInfo), failed);
        });
    });
}

// The number is compared before anything else is touched. If purchase 1 is replaced by purchase 2,
// the late answer 1 differs from the counter 2 and is dropped; the indicator on screen then
// belongs to purchase 2 and must stay.
void PayManager::orderAnswered(unsigned request, std::unique_ptr<PayInfo> payInfo, bool failed)
{
    if (request != m_payRequest) {
        CVLog("an order arrived for a purchase that was replaced; it is dropped");
        return;
    }
    removeIndicator();
    if (failed) {
        if (auto *root = dynamic_cast<CVViewController *>(platformManager->rootViewController()))
            root->showTip(kNetworkErrorText);
        return;
    }
    if (payInfo->orderNO.empty()) {
        platformManager->alertTip(kNoOrderText);
        return;
    }
    // Stored before the call because the delegate gets a bare pointer into this member, and
    // SetPlatOder looks for the current order. The pointer holds until the next payForProduct or
    // reset.
    m_NowPayinfo = std::move(payInfo);
    currentDelegate()->buy(m_NowPayinfo.get());
}

// Does nothing when no indicator is up, so callers need not know whether one was shown.
void PayManager::removeIndicator()
{
    if (m_indicator) {
        m_indicator->hide(false);
        m_indicator->removeFromSuperview();
        m_indicator.reset();
    }
}

// The list is an empty array whatever happens, so a caller can append even after false. No text or
// an empty one is a valid empty list; false means there is text that is not a JSON list.
bool PayManager::parseMissingOrders(const CVText &text, Json::Value &orders)
{
    orders = Json::Value(Json::arrayValue);
    if (!text || text->empty())
        return true;
    Json::Value parsed;
    if (!PlatformJson::parse(*text, parsed) || !parsed.isArray())
        return false;
    orders = parsed;
    return true;
}

// Session and device values are copied in now, so a later pass posts the account, area and
// versions as they were when the order was recorded, even if someone else has logged in since.
Json::Value PayManager::missingOrderObject(const PayInfo &payInfo, const CVText &receipt)
{
    CVCommonData *common = CVCommonData::sharedInstance();
    CVUserSession *session = CVUserSession::sharedInstance();
    Json::Value order(Json::objectValue);
    order["productId"] = payInfo.productId;
    order["productName"] = payInfo.productName;
    order["payDesc"] = payInfo.payDesc;
    order["srcNO"] = payInfo.srcNO;
    order["orderNO"] = payInfo.orderNO;
    order["accountId"] = session->sdkUserId().value_or(std::string());
    // Sent as text and at least 1: a quantity of 0 becomes "1".
    order["quantity"] = std::to_string(std::max(payInfo.quantity, 1));
    // Without a receipt the member is left out altogether, so no receipt and an empty one remain
    // distinct.
    if (receipt)
        order["receipt"] = *receipt;
    order["gameCode"] = common->gameCode().value_or(std::string());
    order["site"] = common->site().value_or(std::string());
    order["channel"] = common->channel().value_or(std::string());
    order["appVersion"] = common->appVersion().value_or(std::string());
    order["gameVersion"] = common->gameVersion().value_or(std::string());
    order["mode"] = CVWebApi::MODEVALUE;
    order["uniqueKey"] = common->uniqueKey().value_or(std::string());
    order["platform"] = common->platform().value_or(std::string());
    order["model"] = common->model().value_or(std::string());
    order["systemVersion"] = common->systemVersion().value_or(std::string());
    order["networkType"] = common->networkType().value_or(std::string());
    order["appKey"] = common->appKey().value_or(std::string());
    order["area"] = std::to_string(session->areaId());
    return order;
}

void PayManager::recordOrderForPayInfo(const PayInfo &payInfo, const CVText &receipt)
{
    const Json::Value order = missingOrderObject(payInfo, receipt);
    // Held from the read to the write. Otherwise an order added or removed in between would be
    // undone by the older list written here.
    std::lock_guard<std::mutex> lock(m_ordersMutex);
    const CVText stored = CVCommonUtils::getUserDefaultsForKey(kMissingOrderKey);
    Json::Value orders;
    std::vector<std::pair<std::string, CVText>> writes;
    if (!parseMissingOrders(stored, orders)) {
        // Set aside rather than overwritten: the text may still hold orders someone can recover.
        CVText aside = CVCommonUtils::getUserDefaultsForKey(kUnreadableMissingOrderKey);
        // stored surely has a value here, since parsing fails only for a non-empty text. Earlier
        // unreadable text is kept and the new one follows on its own line.
        aside = aside && !aside->empty() ? *aside + "\n" + *stored : *stored;
        writes.emplace_back(kUnreadableMissingOrderKey, aside);
        CVLog("the stored missing orders do not read as a list; kept under \"%s\", a new list starts",
              kUnreadableMissingOrderKey);
    }
    // No check for duplicates: recording the same order twice makes two entries.
    orders.append(order);
    writes.emplace_back(kMissingOrderKey, compactJson(orders));
    // The text set aside and the new list go out in one call, so the old text is not replaced
    // without its copy being handed over too.
    if (!CVCommonUtils::setUserDefaultsValues(writes))
        CVLog("the missing order %s was not saved to disk; it is kept in memory until the next write",
              payInfo.orderNO.c_str());
}

// Reads the list afresh, since orders may have been recorded while the request was under way. An
// entry matches only when all its members are equal, and just the first match goes, so one
// accepted charge removes one entry.
void PayManager::removeMissingOrder(const Json::Value &order)
{
    std::lock_guard<std::mutex> lock(m_ordersMutex);
    Json::Value orders;
    if (!parseMissingOrders(CVCommonUtils::getUserDefaultsForKey(kMissingOrderKey), orders))
        return;
    Json::Value kept(Json::arrayValue);
    bool removed = false;
    for (const Json::Value &each : orders) {
        if (!removed && each == order)
            removed = true;
        else
            kept.append(each);
    }
    // Nothing is written when no entry matched.
    if (removed && !CVCommonUtils::setUserDefaults(compactJson(kept), kMissingOrderKey))
        CVLog("an accepted missing order could not be removed on disk; it will be posted again");
}

// Returns at once; the pass itself waits on the network and so runs on a worker.
void PayManager::rechargeOrders()
{
    host::GlobalQueue::shared().post([this] { rechargeOrdersNow(); });
}

void PayManager::rechargeOrdersNow()
{
    // Held for the whole pass, requests included. A second pass waits and then reads the list
    // already shortened, so two passes do not post the same order side by side.
    std::lock_guard<std::mutex> pass(m_passMutex);
    Json::Value orders;
    {
        // Released before the requests: recording an order need not wait for the network, and
        // removeMissingOrder takes the same non-recursive mutex, so holding it through the loop
        // would deadlock.
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        if (!parseMissingOrders(CVCommonUtils::getUserDefaultsForKey(kMissingOrderKey), orders))
            return;
    }
    for (const Json::Value &order : orders) {
        try {
            const Json::Value reply = CVWebApi().chargeForMissingOrder(order);
            // DECISIONS D36: the order leaves the list once "/bill/charge" answered it with "returnStatus" 0;
            // any other answer (an empty or odd reply included) keeps it for the next pass.
            const Json::Value *status = PlatformJson::findMember(reply, CVWebApi::RETURN_STATUS, false);
            // The type test keeps a list or an object away from intValueOf.
            if (status != nullptr && !status->isNull() && (status->isNumeric() || status->isString()) &&
                CVWebApi::intValueOf(*status) == CVWebApi::RETURN_STATUS_OK)
                removeMissingOrder(order);
        } catch (const std::exception &error) {
            // The first exception ends the pass; this order and those after it stay stored for the
            // next one.
            CVCommonUtils::LogException(error);
            return;
        }
    }
}

// Stored missing orders are left alone. Raising the counter makes an order still on its way arrive
// as replaced. The currencies go too, so initCurrency has to run again before the next price list.
void PayManager::reset()
{
    mGamePriceMap.clear();
    m_mapStrCurrencyList.clear();
    m_mapsIdCurrencyList.clear();
    m_NowPayinfo.reset();
    m_strGamePrice.reset();
    ++m_payRequest;
    removeIndicator();
}
