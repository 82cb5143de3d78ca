// The answer of every registration request: the server's message and status, the account name, and the
// uid and token of the new account, besides the error fields. Values as the answer carries them.
#pragma once

#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseModel.h"

class TZMGIphoneVerifyModel : public TZMGBaseModel
{
public:
    TZMGIphoneVerifyModel();
    const char *className() const override { return "TZMGIphoneVerifyModel"; }

    const Json::Value &message() const { return value("message"); }
    int32_t status() const { return vesk::int32Value(value("status")); }
    // The account name.
    const Json::Value &cn() const { return value("cn"); }
    const Json::Value &uid() const { return value("uid"); }
    const Json::Value &token() const { return value("token"); }
};
