// What the fuzz targets of gateway answers share: an answer of `status` carrying `body`, handed to the
// service base's answer blocks for `modelClass` as a finished request hands it on (the success block's
// for 200, the failure block's otherwise). Exactly one block must run; `onRecord` sees every record it
// delivered, each element of an array in order.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Core/TZMGBaseService.h"

namespace fuzzsupport {

inline void answerThroughBlocks(TZMGModelClass modelClass, int status, const std::string &body,
                                const std::function<void(const std::shared_ptr<TZMGBaseModel> &)> &onRecord)
{
    TZMGServiceOperation operation;
    operation.method = "GET";
    operation.path = "gateway/fuzz";
    operation.response.status = status;
    operation.response.body = body;

    int calls = 0;
    auto success = [&](const TZMGServiceOperation &, const TZMGModelResult &result) {
        ++calls;
        if (!result.isArray) {
            onRecord(result.model);
            return;
        }
        for (const auto &model : result.models)
            onRecord(model);
    };
    auto failure = [&](const TZMGServiceOperation &, const std::shared_ptr<TZMGBaseModel> &model) {
        ++calls;
        onRecord(model);
    };
    if (status == 200) {
        TZMGBaseService::setupOnSuccessBlockFroModelClass(modelClass, std::nullopt, success, failure)(operation, body);
    } else {
        const std::optional<TZMGTransportError> error = operation.error();
        if (!error)
            std::abort();
        TZMGBaseService::setupOnFailureBlockFroModelClass(modelClass, std::nullopt, success, failure)(operation, *error);
    }
    if (calls != 1)
        std::abort();
}

} // namespace fuzzsupport
