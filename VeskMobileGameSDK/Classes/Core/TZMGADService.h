// The ad list: a signed GET of "gateway/vesk/ad/query.json" without parameters, answered with
// TZMGADModel records. Main thread; the block runs there.
#pragma once

#include "Business/Payment/Services/TZMGGoodsInfoService.h"

class TZMGADService : public TZMGBaseService
{
public:
    static constexpr const char *kADPath = "gateway/vesk/ad/query.json";

    static std::shared_ptr<TZMGADService> clientInstance();

    // Success: (the mapped answer, no error); failure: (the error record as the result's model, the
    // request's transport error). Callers tell success by `result.isArray`.
    void requestADWithBlock(TZMGListBlock block);
};
