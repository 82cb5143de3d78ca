/*
 * Declares the two answer fields and converts the status afresh on each call, keeping no copy.
 */
#include "Business/Payment/Models/TZMGVerifyResultModel.h"

#include "Common/TZMGScalarText.h"

TZMGVerifyResultModel::TZMGVerifyResultModel()
{
    declare("message");
    declare("status");
}

int32_t TZMGVerifyResultModel::status() const
{
    return vesk::int32Value(value("status"));
}
