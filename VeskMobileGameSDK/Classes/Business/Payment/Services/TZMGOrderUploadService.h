// The own game card's charge as a signed JSON POST of "pay/sdkOneCardPayAction" on the gateway. The
// block runs once, on the main thread, with the answer as a TZMGOrderUploadServiceModel (or, on
// failure, the status-400 answer as one, or the network error model) and always with no error second:
// callers tell failure by the model's `error_code`.
#pragma once

#include "Business/Payment/Models/TZMGOrderUploadServiceModel.h"
#include "Business/Payment/Services/TZMGGoodsInfoService.h"

class TZMGOrderUploadService : public TZMGBaseService
{
public:
    static constexpr const char *kPath = "pay/sdkOneCardPayAction";

    static std::shared_ptr<TZMGOrderUploadService> clientInstance();

    void uploadcardAndPasswordWithParams(const TZMGOrderUploadServiceModel &params, TZMGListBlock block);
};
