/*
 * Fetches the ad list by passing itself, its path and the record class to the shared list request.
 */
#include "Core/TZMGADService.h"

#include "Core/TZMGADModel.h"

#include <utility>

std::shared_ptr<TZMGADService> TZMGADService::clientInstance()
{
    return std::make_shared<TZMGADService>();
}

void TZMGADService::requestADWithBlock(TZMGListBlock block)
{
    TZMGGoodsInfoService::requestList(*this, kADPath, TZMGModelClassOf<TZMGADModel>, true, std::move(block));
}
