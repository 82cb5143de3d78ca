/*
 * Asks the gateway for the message content of one order and reports the outcome through one block.
 * A missing order id, a list answer and a failed request meet in the local fail handler; any other
 * answer goes straight to the block. In each case the error argument is empty, so callers have to
 * examine the record.
 */
#include "Business/Payment/Services/TZMGMDOMessageContentService.h"

#include "dispatch/MainQueue.h"

#include <cstdio>
#include <utility>

std::shared_ptr<TZMGMDOMessageContentService> TZMGMDOMessageContentService::clientInstance()
{
    return std::make_shared<TZMGMDOMessageContentService>();
}

void TZMGMDOMessageContentService::requestMDOMessageInfoWithOrderID(const vesk::Text &orderId, Block block)
{
    auto fail = [block](const std::shared_ptr<TZMGBaseModel> &model) {
        if (block)
            block(TZMGBaseModel::as<TZMGMDOInfoModel>(model), std::nullopt);
    };
    if (vesk::isNilOrEmpty(orderId)) {
        // Without an order the gateway could only answer for no order or a wrong one.
        std::fprintf(stderr, "%s(%d): no order id; the message content is not requested\n", __func__, __LINE__);
        // The failure is posted, not called here, so the block runs from the main queue and not
        // inside the caller's request. The posted closure keeps its own copy of the block.
        host::MainQueue::shared().post([fail] { fail(errorOfJsonStructure()); });
        return;
    }
    Json::Value parameters(Json::objectValue);
    parameters["order_id"] = *orderId;
    auto success = [block, fail](const TZMGServiceOperation &, const TZMGModelResult &result) {
        // A list is no message content.
        if (result.isArray) {
            fail(errorOfJsonStructure());
            return;
        }
        if (block)
            block(TZMGBaseModel::as<TZMGMDOInfoModel>(result.model), std::nullopt);
    };
    // The operation, and with it the transport error, is dropped here; only the failure record
    // goes on.
    auto failure = [fail](const TZMGServiceOperation &, const std::shared_ptr<TZMGBaseModel> &model) { fail(model); };
    getPath(kMsgQueryPath, parameters, TZMGModelClassOf<TZMGMDOInfoModel>, std::nullopt, std::move(success),
            std::move(failure));
}
