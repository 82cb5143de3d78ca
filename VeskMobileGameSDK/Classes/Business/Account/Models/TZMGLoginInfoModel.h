// The answer to the quick registration of a device: the new account's user id, name and password.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGLoginInfoModel : public TZMGBaseModel
{
public:
    TZMGLoginInfoModel()
    {
        declare("userid");
        declare("username");
        declare("password");
    }
    const char *className() const override { return "TZMGLoginInfoModel"; }

    const Json::Value &userid() const { return value("userid"); }
    const Json::Value &username() const { return value("username"); }
    const Json::Value &password() const { return value("password"); }
};
