// The gateway's answer to an order verification: its message and status, besides the error fields.
// Callers judge the outcome from the error fields and the error argument (TZMGPurchaseVerifyService).
#pragma once

#include "Core/TZMGBaseModel.h"

#include <cstdint>

class TZMGVerifyResultModel : public TZMGBaseModel
{
public:
    TZMGVerifyResultModel();
    const char *className() const override { return "TZMGVerifyResultModel"; }

    const Json::Value &message() const { return value("message"); }
    // The answer's "status" read as a 32-bit integer (vesk::int32Value).
    int32_t status() const;
};
