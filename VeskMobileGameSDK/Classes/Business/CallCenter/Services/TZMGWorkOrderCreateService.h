// Files a work order: a signed JSON POST of "gateway/vesk/customers/workorder/create.json" whose body
// holds the parameter record's set fields only, answered with a TZMGWorkOrderCreateModel. The block runs
// once on the main thread with (result, error) as for the type list (TZMGWorkOrderTypeListService.h),
// the records being TZMGWorkOrderCreateModel.
#pragma once

#include "Business/CallCenter/Models/TZMGWorkOrderCreateParamsModel.h"
#include "Business/Payment/Services/TZMGGoodsInfoService.h"

class TZMGWorkOrderCreateService : public TZMGBaseService
{
public:
    static constexpr const char *kCreatePath = "gateway/vesk/customers/workorder/create.json";

    static std::shared_ptr<TZMGWorkOrderCreateService> clientInstance();

    // The block may be empty: the work order is still sent.
    void uploadWorkOrderInfoWithParams(const TZMGWorkOrderCreateParamsModel &params, TZMGListBlock block);
};
