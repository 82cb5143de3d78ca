/*
 * Posts a card charge by passing the parameters' body to the shared model request, which builds
 * the answer as a TZMGOrderUploadServiceModel; clientInstance() makes a fresh service at each
 * call.
 */
#include "Business/Payment/Services/TZMGOrderUploadService.h"

#include <utility>

std::shared_ptr<TZMGOrderUploadService> TZMGOrderUploadService::clientInstance()
{
    return std::make_shared<TZMGOrderUploadService>();
}

void TZMGOrderUploadService::uploadcardAndPasswordWithParams(const TZMGOrderUploadServiceModel &params,
                                                             TZMGListBlock block)
{
    TZMGGoodsInfoService::requestModels(*this, "POST", kPath, params.requestBody(),
                                        TZMGModelClassOf<TZMGOrderUploadServiceModel>, false, std::move(block));
}
