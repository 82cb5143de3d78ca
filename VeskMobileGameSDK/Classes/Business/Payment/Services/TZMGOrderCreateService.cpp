/*
 * Requests a new server order and reduces the outcomes to two kinds of block call: a record
 * without an error, or a record with the fixed order error. The failure handler and a list answer
 * share one local function, so both reach the caller in the same form.
 */
#include "Business/Payment/Services/TZMGOrderCreateService.h"

#include <utility>

std::shared_ptr<TZMGOrderCreateService> TZMGOrderCreateService::clientInstance()
{
    return std::make_shared<TZMGOrderCreateService>();
}

void TZMGOrderCreateService::createOrderWithParams(const TZMGCreateOrderParamsModel &params, Block block)
{
    auto fail = [block](const std::shared_ptr<TZMGBaseModel> &model) {
        if (block)
            block(TZMGBaseModel::as<TZMGCreateOrderModel>(model), TZMGOrderError{});
    };
    auto success = [block, fail](const TZMGServiceOperation &, const TZMGModelResult &result) {
        // The request itself succeeded here, but a list is not one order. Going through fail makes
        // sure the caller gets an error and does not go on to pay.
        if (result.isArray) {
            fail(errorOfJsonStructure());
            return;
        }
        if (block)
            block(TZMGBaseModel::as<TZMGCreateOrderModel>(result.model), std::nullopt);
    };
    auto failure = [fail](const TZMGServiceOperation &, const std::shared_ptr<TZMGBaseModel> &model) { fail(model); };
    postPath(kServerCreatePath, params.toDictionary(), TZMGModelClassOf<TZMGCreateOrderModel>, std::nullopt,
             std::move(success), std::move(failure));
}
