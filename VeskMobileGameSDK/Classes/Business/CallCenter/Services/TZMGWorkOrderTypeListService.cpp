/*
 * Asks for the work order types through the shared requestList, which gets the service, the path
 * and the record class; clientInstance makes a new service at each call.
 */
#include "Business/CallCenter/Services/TZMGWorkOrderTypeListService.h"

#include "Business/CallCenter/Models/TZMGWorkOrderTypeInfoModel.h"

#include <utility>

std::shared_ptr<TZMGWorkOrderTypeListService> TZMGWorkOrderTypeListService::clientInstance()
{
    return std::make_shared<TZMGWorkOrderTypeListService>();
}

void TZMGWorkOrderTypeListService::requestWorkOrderTypeListWithBlock(TZMGListBlock block)
{
    TZMGGoodsInfoService::requestList(*this, kTypeListPath, TZMGModelClassOf<TZMGWorkOrderTypeInfoModel>, true,
                                      std::move(block));
}
