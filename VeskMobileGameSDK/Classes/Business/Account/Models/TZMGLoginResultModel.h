// The answer to sign-in: the account's user id and sign-in token (both secrets: masked in logs).
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGLoginResultModel : public TZMGBaseModel
{
public:
    TZMGLoginResultModel()
    {
        declare("uid");
        declare("token");
    }
    const char *className() const override { return "TZMGLoginResultModel"; }

    const Json::Value &uid() const { return value("uid"); }
    const Json::Value &token() const { return value("token"); }
};
