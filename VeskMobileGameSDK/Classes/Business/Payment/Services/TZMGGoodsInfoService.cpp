/*
 * Funnels model requests into one path: the goods request calls requestList, which calls
 * requestModels with GET, and that wraps the block in a success and a failure handler and sends
 * through the given service. The helpers are static and take the service as an argument, so other
 * services share the handlers while sending through their own instance.
 */
#include "Business/Payment/Services/TZMGGoodsInfoService.h"

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"

#include <string>
#include <utility>

std::shared_ptr<TZMGGoodsInfoService> TZMGGoodsInfoService::clientInstance()
{
    return std::make_shared<TZMGGoodsInfoService>();
}

void TZMGGoodsInfoService::requestGoodsInfoWithBlock(TZMGListBlock block)
{
    requestList(*this, kGoodsListPath, TZMGModelClassOf<TZMGGoodsInfoModel>, true, std::move(block));
}

void TZMGGoodsInfoService::requestList(TZMGBaseService &service, const char *path, TZMGModelClass modelClass,
                                       bool passError, TZMGListBlock block)
{
    requestModels(service, "GET", path, Json::Value(), modelClass, passError, std::move(block));
}

void TZMGGoodsInfoService::requestModels(TZMGBaseService &service, const char *method, const char *path,
                                         const Json::Value &parameters, TZMGModelClass modelClass, bool passError,
                                         TZMGListBlock block)
{
    // Each handler holds its own copy of the block, since either one may be the one that runs.
    auto success = [block](const TZMGServiceOperation &, const TZMGModelResult &result) {
        if (block)
            block(result, std::nullopt);
    };
    auto failure = [block, passError](const TZMGServiceOperation &operation,
                                      const std::shared_ptr<TZMGBaseModel> &model) {
        if (!block)
            return;
        TZMGModelResult result;
        result.model = model;
        block(result, passError ? operation.error() : std::nullopt);
    };
    // Wrapping the method in std::string compares the characters; comparing two char pointers
    // would compare addresses. The match is exact, so "get" would be sent as a POST.
    if (std::string(method) == "GET")
        service.getPath(path, parameters, modelClass, std::nullopt, std::move(success), std::move(failure));
    else
        service.postPath(path, parameters, modelClass, std::nullopt, std::move(success), std::move(failure));
}
