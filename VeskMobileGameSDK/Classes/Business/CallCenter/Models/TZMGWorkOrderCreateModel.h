// The answer to a new work order. Callers judge the outcome by the error fields alone.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGWorkOrderCreateModel : public TZMGBaseModel
{
public:
    TZMGWorkOrderCreateModel()
    {
        declare("status");
        declare("message");
    }
    const char *className() const override { return "TZMGWorkOrderCreateModel"; }

    const Json::Value &status() const { return value("status"); }
    const Json::Value &message() const { return value("message"); }
};
