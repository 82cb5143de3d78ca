#include "Business/Payment/Models/TZMGVerifyResultModel.h"

TZMGVerifyResultModel::TZMGVerifyResultModel()
{
    declare("message");
    declare("status");
}

int32_t TZMGVerifyResultModel::status() const
{
    const Json::Value &status = value("status");
    return status.isInt() ? status.asInt() : 0;
}
