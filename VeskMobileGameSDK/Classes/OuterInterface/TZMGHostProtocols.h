// What the host application implements for the SDK: the game-information data source and the account,
// payment and goods-list delegates. The SDK holds each of them weakly (the host keeps them alive) and
// calls them on the main thread. An optional operation that the host does not override answers nil or
// does nothing, which is what the SDK makes of an operation the host does not implement.
#pragma once

#include "Common/VeskText.h"

#include <json/value.h>

#include <string>

class TZMGGameInfoDataSource
{
public:
    virtual ~TZMGGameInfoDataSource() = default;

    // The host's current user id; nil or empty while no user is logged in.
    virtual vesk::Text userID() = 0;
    virtual vesk::Text appKey() = 0;
    virtual vesk::Text appSecrect() = 0; // used only inside the request sign
    virtual vesk::Text channelID() = 0;  // the channel number as text, e.g. "3003"
    virtual vesk::Text orderPushInfo() = 0;

    virtual vesk::Text thirdPartyChannel_AppID() { return std::nullopt; }
    virtual vesk::Text thirdPartyChannel_AppKey() { return std::nullopt; }
    virtual vesk::Text appKeyForSinaWeibo() { return std::nullopt; }
    virtual vesk::Text redirectURIForSinaWeibo() { return std::nullopt; }
    virtual vesk::Text appIDForQQ() { return std::nullopt; }
    virtual vesk::Text thirdPartyChannel_loginID() { return std::nullopt; }
};

class TZMGUserAccountDelegate
{
public:
    virtual ~TZMGUserAccountDelegate() = default;
    // Any login path has succeeded; `verifyData` is the login verification record.
    virtual void userLoginSuccessWithVerifyData(const Json::Value &verifyData) { (void)verifyData; }
    // The channel has logged out.
    virtual void userLogout() {}
};

class TZMGPaymentDelegate
{
public:
    virtual ~TZMGPaymentDelegate() = default;
    virtual void paymentSuccessedOrderInfo(const Json::Value &orderInfo) { (void)orderInfo; }
    virtual void paymentFailedOrderInfo(const Json::Value &orderInfo) { (void)orderInfo; }
};

class TZMGReqPaymentGoodsListDelegate
{
public:
    virtual ~TZMGReqPaymentGoodsListDelegate() = default;
    // One dictionary per goods item.
    virtual void reqPaymentGoodsListSuccessedGoodsInfo(const Json::Value &goods) = 0;
    // "获取商品列表失败"
    virtual void reqPaymentGoodsListFailedGoodsInfo(const std::string &message) = 0;
};
