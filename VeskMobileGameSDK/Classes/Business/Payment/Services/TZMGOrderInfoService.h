// One page of the signed-in player's top-up records: a signed GET of "gateway/vesk/order/query.json"
// with "user_id", "page_no", "page_size" and "status", answered with TZMGOrderInfoModel records (a JSON
// array gives the page, possibly empty; an object one record, which callers do not take for a page).
// Main thread; the block runs there, always with no error (the result tells).
#pragma once

#include "Business/Payment/Services/TZMGGoodsInfoService.h"

#include "Common/VeskText.h"

#include <cstdint>

class TZMGOrderInfoService : public TZMGBaseService
{
public:
    static constexpr const char *kQueryPath = "gateway/vesk/order/query.json";
    // The record a query without an account completes with.
    static constexpr const char *kNotSignedInMessage = "请先登录";

    static std::shared_ptr<TZMGOrderInfoService> clientInstance();

    // `status`: a comma-separated list of state codes, "" for every state, nil to leave it out. Without
    // an account (nil or "") nothing is sent: the block gets, on the main queue, a record whose
    // `client_message` is "请先登录". The block may be empty: the answer is dropped.
    void requestOrderInfoWithAccount(const vesk::Text &account, int32_t paging, int32_t pageSize,
                                     const vesk::Text &status, TZMGListBlock block);
};
