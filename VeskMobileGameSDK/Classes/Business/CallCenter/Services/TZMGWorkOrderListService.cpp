/*
 * Turns the query's four arguments into GET parameters and leaves sending and record building to
 * the shared request helper.
 */
#include "Business/CallCenter/Services/TZMGWorkOrderListService.h"

#include "Business/CallCenter/Models/TZMGWorkOrderModel.h"

#include <utility>

std::shared_ptr<TZMGWorkOrderListService> TZMGWorkOrderListService::clientInstance()
{
    return std::make_shared<TZMGWorkOrderListService>();
}

void TZMGWorkOrderListService::requestWorkOrderListWithUserAccount(const vesk::Text &userAccount, int32_t orderStatus,
                                                                   int32_t pageNo, int32_t pageSize,
                                                                   TZMGListBlock block)
{
    Json::Value parameters(Json::objectValue);
    // The key is present even without an account, so the query keeps the same four parameters.
    parameters["user_account"] = userAccount.value_or(std::string());
    // The cast keeps the 32 bits: 2 stays 2, while -1 goes out as 4294967295. The page numbers
    // below stay signed and are passed on unchecked.
    parameters["order_status"] = Json::UInt(static_cast<uint32_t>(orderStatus));
    parameters["page_no"] = Json::Int(pageNo);
    parameters["page_size"] = Json::Int(pageSize);
    TZMGGoodsInfoService::requestModels(*this, "GET", kListPath, parameters, TZMGModelClassOf<TZMGWorkOrderModel>,
                                        true, std::move(block));
}
