/*
 * Queries one page of a user's orders and hands the outcome to the block, with debug lines around
 * each stage. Without an account it sends nothing and posts a record with a message; otherwise it
 * builds the query and sends it. The block's error argument is empty on each path, so the result
 * itself has to tell a failure from a list.
 */
#include "Business/Payment/Services/TZMGOrderInfoService.h"

#include "Business/Payment/Models/TZMGOrderInfoModel.h"

#include "dispatch/MainQueue.h"
#include "log/LogLevel.h"

#include <utility>

std::shared_ptr<TZMGOrderInfoService> TZMGOrderInfoService::clientInstance()
{
    return std::make_shared<TZMGOrderInfoService>();
}

void TZMGOrderInfoService::requestOrderInfoWithAccount(const vesk::Text &account, int32_t paging, int32_t pageSize,
                                                       const vesk::Text &status, TZMGListBlock block)
{
    const char *const name = __func__; // the lambdas' own __func__ is "operator()"
    host::debugLog("%s(%d): requestOrderInfoWithAccount service start", name, __LINE__);
    if (vesk::isNilOrEmpty(account)) {
        // A query without a user would ask the gateway for nobody's orders (or everybody's).
        auto record = std::make_shared<TZMGOrderInfoModel>();
        // The reason goes into client_message, so a caller that shows this field has a text here
        // too.
        record->setValue("client_message", kNotSignedInMessage);
        // Moving the block is fine on this path, because the method returns below and the handlers
        // that copy it are not created. Posting makes it run from the main queue, after the
        // "service end" line when the caller is on the main thread.
        host::MainQueue::shared().post([block = std::move(block), record] {
            if (block) {
                TZMGModelResult result;
                result.model = record;
                block(result, std::nullopt);
            }
        });
        host::debugLog("%s(%d): requestOrderInfoWithAccount service end", name, __LINE__);
        return;
    }

    Json::Value parameters(Json::objectValue);
    parameters["user_id"] = *account;
    // Both numbers are sent as texts and without a range check: page 1 of size 20 becomes "1" and
    // "20". Zero or negative values go out unchanged.
    parameters["page_no"] = std::to_string(paging);
    parameters["page_size"] = std::to_string(pageSize);
    // A nil status leaves the filter out of the query; an empty text is not nil and is sent as an
    // empty status.
    if (status)
        parameters["status"] = *status;

    // The handlers may run long after this method has returned. Capturing the name as a bare
    // pointer still works, because __func__ is a static array that outlives the call.
    auto success = [block, name](const TZMGServiceOperation &, const TZMGModelResult &result) {
        host::debugLog("%s(%d): requestOrderInfoWithAccount service response success start", name, __LINE__);
        if (block)
            block(result, std::nullopt);
        host::debugLog("%s(%d): requestOrderInfoWithAccount service response success end", name, __LINE__);
    };
    auto failure = [block, name](const TZMGServiceOperation &, const std::shared_ptr<TZMGBaseModel> &model) {
        host::debugLog("%s(%d): requestOrderInfoWithAccount service response failure start", name, __LINE__);
        // The failure record travels as the result's model. The operation's transport error is not
        // handed on, so the record is all the caller learns of the cause.
        if (block) {
            TZMGModelResult result;
            result.model = model;
            block(result, std::nullopt);
        }
        host::debugLog("%s(%d): requestOrderInfoWithAccount service response failure end", name, __LINE__);
    };
    getPath(kQueryPath, parameters, TZMGModelClassOf<TZMGOrderInfoModel>, std::nullopt, std::move(success),
            std::move(failure));
    host::debugLog("%s(%d): requestOrderInfoWithAccount service end", name, __LINE__);
}
