/*
 * Sends the phone card's fields through the shared requestModels helper, with this service as the
 * sender. Passing false there keeps the transport error from the block, which gets a record alone.
 */
#include "Business/Payment/Services/TZMGGameCardService.h"

#include "Business/Payment/Models/TZMGGamecardGetmodel.h"

#include <utility>

std::shared_ptr<TZMGGameCardService> TZMGGameCardService::clientInstance()
{
    return std::make_shared<TZMGGameCardService>();
}

void TZMGGameCardService::uploadGameCardAndPasswordWithParams(const TZMGGameCardModel &params, TZMGListBlock block)
{
    TZMGGoodsInfoService::requestModels(*this, "POST", kPath, params.requestBody(),
                                        TZMGModelClassOf<TZMGGamecardGetmodel>, false, std::move(block));
}
