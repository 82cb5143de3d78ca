/*
 * Files a work order through the request helper shared with the goods service, naming the answer's
 * record class.
 */
#include "Business/CallCenter/Services/TZMGWorkOrderCreateService.h"

#include "Business/CallCenter/Models/TZMGWorkOrderCreateModel.h"

#include <utility>

std::shared_ptr<TZMGWorkOrderCreateService> TZMGWorkOrderCreateService::clientInstance()
{
    return std::make_shared<TZMGWorkOrderCreateService>();
}

void TZMGWorkOrderCreateService::uploadWorkOrderInfoWithParams(const TZMGWorkOrderCreateParamsModel &params,
                                                               TZMGListBlock block)
{
    // requestBody builds a separate JSON value before the call, so later changes to `params` do
    // not reach this request.
    TZMGGoodsInfoService::requestModels(*this, "POST", kCreatePath, params.requestBody(),
                                        TZMGModelClassOf<TZMGWorkOrderCreateModel>, true, std::move(block));
}
