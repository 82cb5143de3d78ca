// The "3016" channel without its outside SDK: every operation is the base's empty one.
#pragma once

#include "Business/AllChannel/TZMGBaseChannelSingleton.h"

class TZMGKYChannelSingleton : public TZMGBaseChannelSingleton
{
public:
    static TZMGKYChannelSingleton *sharedInstance() { return sharedAdapter<TZMGKYChannelSingleton>(); }

    // Nothing in this build fills it.
    std::shared_ptr<TZMGGoodsInfoModel> currentGoodInfo;

private:
    friend class TZMGBaseChannelSingleton;
    TZMGKYChannelSingleton() = default;
};
