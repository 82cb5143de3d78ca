// The question types of the customer service: a signed GET of "gateway/vesk/customers/workordertype/
// query.json" without parameters, answered with TZMGWorkOrderTypeInfoModel records in the server's order.
// Main thread; the block runs there once, with (result, error):
//   2xx JSON              the converted answer (an array gives records, an object one record), no error;
//   2xx not JSON          the network error record "400404", no error;
//   400 with a JSON body  a type record carrying the server's error fields, the transport error;
//   anything else         the network error record, the transport error.
// A business error in a 2xx answer therefore arrives as one record with `error_code` and no error.
#pragma once

#include "Business/Payment/Services/TZMGGoodsInfoService.h"

class TZMGWorkOrderTypeListService : public TZMGBaseService
{
public:
    static constexpr const char *kTypeListPath = "gateway/vesk/customers/workordertype/query.json";

    static std::shared_ptr<TZMGWorkOrderTypeListService> clientInstance();

    // The block may be empty: the request is still sent and its answer dropped.
    void requestWorkOrderTypeListWithBlock(TZMGListBlock block);
};
