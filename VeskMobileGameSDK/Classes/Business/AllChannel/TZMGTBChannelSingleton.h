// The "3009" channel without its outside SDK. It has no shared instance of its own: sharedInstance is
// the base's, so the dispatcher reaches the base instance and every operation does nothing.
#pragma once

#include "Business/AllChannel/TZMGBaseChannelSingleton.h"

class TZMGTBChannelSingleton : public TZMGBaseChannelSingleton
{
public:
    using TZMGBaseChannelSingleton::sharedInstance;

    // Nothing in this build fills them.
    std::shared_ptr<TZMGGoodsInfoModel> currentGoodInfo;
    bool gameStatusBarHidden = false;

private:
    TZMGTBChannelSingleton() = default;
};
