// A channel adapter that no channel id leads to: it clears the account on logout and does nothing else.
#pragma once

#include "Business/AllChannel/TZMGBaseChannelSingleton.h"

class TZMGYLChannelSingleton : public TZMGBaseChannelSingleton
{
public:
    static TZMGYLChannelSingleton *sharedInstance() { return sharedAdapter<TZMGYLChannelSingleton>(); }

    void startLogout() override { clearAccount(); }

    // Nothing in this build fills it.
    std::shared_ptr<TZMGGoodsInfoModel> currentGoodInfo;

private:
    friend class TZMGBaseChannelSingleton;
    TZMGYLChannelSingleton() = default;
};
