#include "Business/Payment/Services/TZMGPurchaseVerifyService.h"

#include <utility>

std::shared_ptr<TZMGPurchaseVerifyService> TZMGPurchaseVerifyService::clientInstance()
{
    return std::make_shared<TZMGPurchaseVerifyService>();
}

void TZMGPurchaseVerifyService::verifyOrderWithParams(const std::shared_ptr<TZMGVerifyParamsModel> &params,
                                                      Block block)
{
    const Json::Value body = params ? params->toDictionary() : Json::Value(Json::objectValue);
    auto success = [block](const TZMGServiceOperation &operation, const TZMGModelResult &result) {
        // The base converts an empty 2xx body to an empty model; for a verification that is no answer at
        // all, and neither is an array.
        std::shared_ptr<TZMGBaseModel> model = result.model;
        const auto parsed = parseAnswer(operation.responseData());
        if (result.isArray || !parsed || !parsed->isObject())
            model = errorOfJsonStructure();
        if (block)
            block(TZMGBaseModel::as<TZMGVerifyResultModel>(model), std::nullopt);
    };
    auto failure = [block](const TZMGServiceOperation &operation, const std::shared_ptr<TZMGBaseModel> &model) {
        if (block)
            block(TZMGBaseModel::as<TZMGVerifyResultModel>(model), operation.error());
    };
    postPath(kVerifyPath, body, TZMGModelClassOf<TZMGVerifyResultModel>, std::nullopt, std::move(success),
             std::move(failure));
}

TZMGVerifyVerdict TZMGPurchaseVerifyService::verdictOf(const TZMGVerifyResultModel &result,
                                                       const std::optional<TZMGTransportError> &error)
{
    // The network-error record stands for "no usable answer", whatever status came with it.
    if (result.isNetworkError())
        return TZMGVerifyVerdict::Undecided;
    if (result.hasErrorCode())
        return TZMGVerifyVerdict::Refused;
    if (!error && result.client_message().isNull())
        return TZMGVerifyVerdict::Verified;
    return TZMGVerifyVerdict::Undecided;
}
