// The "3006" channel without its outside SDK: it signs nobody in, clears the account on logout, and on
// payment creates the publisher's server order and stops where the outside payment would start.
#pragma once

#include "Business/AllChannel/TZMGBaseChannelSingleton.h"

class TZMG91ChannelSingleton : public TZMGBaseChannelSingleton
{
public:
    static TZMG91ChannelSingleton *sharedInstance() { return sharedAdapter<TZMG91ChannelSingleton>(); }

    // Reads the outside channel's app id (its integer value) and key and starts the outside SDK.
    void instanceChannel() override;
    void startLogout() override;
    // The server order; its id lands in the goods, a failure shows its toast and refreshes the store.
    void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods) override;

    // The outside SDK's start; only makes sure the SDK's record builder exists.
    void init91WithAppID(int appId, const vesk::Text &appKey);
    // The outside SDK's login and payment entries, absent from this build.
    void SNSLoginResult(const void *result) { (void)result; }
    void payment91WithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods) { (void)goods; }

private:
    friend class TZMGBaseChannelSingleton;
    TZMG91ChannelSingleton() = default;
};
