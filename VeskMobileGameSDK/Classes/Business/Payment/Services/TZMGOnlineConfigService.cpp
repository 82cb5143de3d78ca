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

int TZMGOnlineConfigService::storeOnlineConfig(const TZMGModelResult &result)
{
    if (!result.isArray)
        return 0;
    int stored = 0;
    for (std::size_t i = 0; i < result.models.size(); ++i) {
        const std::shared_ptr<TZMGBaseModel> &pair = result.models[i];
        const Json::Value &key = pair->value("map_key");
        // A key that is no text would be stored under nothing; such a pair says nothing usable.
        if (!key.isString() || key.asString().empty()) {
            std::fprintf(stderr, "vesk: online configuration pair %zu skipped: no key\n", i);
            continue;
        }
        const Json::Value &raw = pair->value("map_value");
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
        if (TZMGUserDefaultConfig::setKey(key.asString(), value))
            ++stored;
    }
    return stored;
}
