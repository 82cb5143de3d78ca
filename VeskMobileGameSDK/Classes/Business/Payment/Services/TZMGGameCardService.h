// The phone card's charge as a signed JSON POST of "pay/sdkYeePayAction" on the gateway. The block runs
// once, on the main thread, with the answer as a TZMGGamecardGetmodel (or, on failure, the status-400
// answer as one, or the network error model) and always with no error second: callers tell failure by
// the model's `error_code`.
#pragma once

#include "Business/Payment/Models/TZMGGameCardModel.h"
#include "Business/Payment/Services/TZMGGoodsInfoService.h"

class TZMGGameCardService : public TZMGBaseService
{
public:
    static constexpr const char *kPath = "pay/sdkYeePayAction";

    static std::shared_ptr<TZMGGameCardService> clientInstance();

    void uploadGameCardAndPasswordWithParams(const TZMGGameCardModel &params, TZMGListBlock block);
};
