// One page of the player's work orders with their entries: a signed GET of "gateway/vesk/customers/
// workorder/query.json" with "user_account", "order_status", "page_no" and "page_size", answered with
// TZMGWorkOrderModel records (an empty array: no more work orders). The block runs once on the main
// thread with (result, error) as for the type list (TZMGWorkOrderTypeListService.h), the records being
// TZMGWorkOrderModel.
#pragma once

#include "Business/Payment/Services/TZMGGoodsInfoService.h"

#include "Common/VeskText.h"

#include <cstdint>

class TZMGWorkOrderListService : public TZMGBaseService
{
public:
    static constexpr const char *kListPath = "gateway/vesk/customers/workorder/query.json";

    static std::shared_ptr<TZMGWorkOrderListService> clientInstance();

    // `orderStatus` goes as an unsigned number (0 unanswered, 2 answered; a negative one wraps as an
    // unsigned conversion does); a nil account is sent as the empty text. The block may be empty.
    void requestWorkOrderListWithUserAccount(const vesk::Text &userAccount, int32_t orderStatus, int32_t pageNo,
                                             int32_t pageSize, TZMGListBlock block);
};
