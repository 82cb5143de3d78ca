/*
 * Reads the channel's id and key from the host's data source, and routes a payment through the
 * base class's server order before the channel's own payment step.
 */
#include "Business/AllChannel/TZMG91ChannelSingleton.h"

#include "Common/TZMGScalarText.h"
#include "Core/TZMGGameInfo.h"
#include "Core/TZMGGlobalSingleton.h"

void TZMG91ChannelSingleton::instanceChannel()
{
    const std::shared_ptr<TZMGGameInfoDataSource> source = TZMGGameInfo::sharedInstance()->datasource();
    const vesk::Text appId = source ? source->thirdPartyChannel_AppID() : std::nullopt;
    // Without a data source, both values go on as absent instead of stopping the start.
    const vesk::Text appKey = source ? source->thirdPartyChannel_AppKey() : std::nullopt;
    init91WithAppID(vesk::int32Value(appId ? Json::Value(*appId) : Json::Value()), appKey);
}

void TZMG91ChannelSingleton::init91WithAppID(int appId, const vesk::Text &appKey)
{
    (void)appId;
    (void)appKey;
    TZMGGlobalSingleton::sharedInstance();
}

void TZMG91ChannelSingleton::startLogout()
{
    clearAccount();
}

void TZMG91ChannelSingleton::requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    if (!goods)
        return;
    // Runs only once the order has an id; a failed order ends in the base class.
    payThroughServerOrder(goods, [this](const std::shared_ptr<TZMGGoodsInfoModel> &ordered) {
        payment91WithGoodsInfo(ordered);
    });
}
