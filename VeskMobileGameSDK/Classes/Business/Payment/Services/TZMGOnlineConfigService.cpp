/*
 * Fetches the online configuration and the goods list through the shared list helper, and stores a
 * configuration answer in the user defaults. Storing has two steps: configPairs filters the answer
 * into key and value pairs, then storeOnlineConfig writes them in the same order. The requests do
 * not store anything themselves; the caller passes the answer on.
 */
#include "Business/Payment/Services/TZMGOnlineConfigService.h"

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Models/TZMGOnlineConfigModel.h"
#include "Common/TZMGScalarText.h"
#include "Common/TZMGUserDefaultConfig.h"

#include <cstdio>
#include <utility>

std::shared_ptr<TZMGOnlineConfigService> TZMGOnlineConfigService::clientInstance()
{
    return std::make_shared<TZMGOnlineConfigService>();
}

void TZMGOnlineConfigService::requestOnlineConfigWithBlock(TZMGListBlock block)
{
    TZMGGoodsInfoService::requestList(*this, kOnlineConfigPath, TZMGModelClassOf<TZMGOnlineConfigModel>, false,
                                      std::move(block));
}

void TZMGOnlineConfigService::requestGoodListWithBlock(TZMGListBlock block)
{
    TZMGGoodsInfoService::requestList(*this, TZMGGoodsInfoService::kGoodsListPath,
                                      TZMGModelClassOf<TZMGGoodsInfoModel>, false, std::move(block));
}

bool TZMGOnlineConfigService::isReservedKey(const std::string &key)
{
    // These names are compared whole and exactly; a key that merely contains one of them is not
    // reserved.
    static const char *const kOwnKeys[] = {"uid", "token", "loginType", "userAccount", "userid",
                                           "userCount", "name", "password"};
    for (const char *own : kOwnKeys)
        if (key == own)
            return true;
    return false;
}

// Duplicates are kept, because the later write has to win. The list ("a", 1), ("token", "x"),
// ("b", [1]), ("a", null) gives ("a", "1") and ("a", null): token is reserved and the array has no
// scalar text.
std::vector<std::pair<std::string, Json::Value>> TZMGOnlineConfigService::configPairs(const TZMGModelResult &result)
{
    std::vector<std::pair<std::string, Json::Value>> pairs;
    if (!result.isArray)
        return pairs;
    for (std::size_t i = 0; i < result.models.size(); ++i) {
        const std::shared_ptr<TZMGBaseModel> &pair = result.models[i];
        if (!pair)
            continue;
        const Json::Value &key = pair->value("map_key");
        // A key that is no text would be stored under nothing; such a pair says nothing usable.
        if (!key.isString() || key.asString().empty()) {
            std::fprintf(stderr, "vesk: online configuration pair %zu skipped: no key\n", i);
            continue;
        }
        // The key is checked before the value is looked at, so a reserved key with a null value is
        // refused as well; otherwise that pair would remove the SDK's own entry.
        if (isReservedKey(key.asString())) {
            std::fprintf(stderr, "vesk: online configuration \"%s\" refused: the SDK's own key\n", key.asCString());
            continue;
        }
        const Json::Value &raw = pair->value("map_value");
        // A new Json::Value is null and stays so for a null raw value, which tells the store to
        // remove the key. Any other value has to become a text first: 5 is stored as "5".
        Json::Value value;
        if (!raw.isNull()) {
            const vesk::Text text = vesk::scalarText(raw);
            if (!text) {
                std::fprintf(stderr, "vesk: online configuration \"%s\" skipped: not a text value\n",
                             key.asCString());
                continue;
            }
            value = *text;
        }
        pairs.emplace_back(key.asString(), value);
    }
    return pairs;
}

int TZMGOnlineConfigService::storeOnlineConfig(const TZMGModelResult &result)
{
    int stored = 0;
    for (const auto &[key, value] : configPairs(result)) {
        // Counts the calls that report success, removals included, and goes on after a failed one.
        // Two pairs with the same key count twice, so the result can exceed the number of keys
        // changed.
        if (TZMGUserDefaultConfig::setKey(key, value))
            ++stored;
    }
    return stored;
}
