// The phone-card charge's answer through the signed service: "success" and "error" beside the base
// error fields.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGGamecardGetmodel : public TZMGBaseModel
{
public:
    TZMGGamecardGetmodel()
    {
        declare("success");
        declare("error");
    }
    const char *className() const override { return "TZMGGamecardGetmodel"; }

    const Json::Value &success() const { return value("success"); }
    const Json::Value &error() const { return value("error"); }
};
