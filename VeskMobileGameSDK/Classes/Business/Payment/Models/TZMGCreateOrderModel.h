// The answer to a server order: the gateway's message, the new order's number and its status.
#pragma once

#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseModel.h"

class TZMGCreateOrderModel : public TZMGBaseModel
{
public:
    TZMGCreateOrderModel()
    {
        declare("message");
        declare("order_id");
        declare("status");
    }
    const char *className() const override { return "TZMGCreateOrderModel"; }

    const Json::Value &message() const { return value("message"); }
    const Json::Value &order_id() const { return value("order_id"); }
    int32_t status() const { return vesk::int32Value(value("status")); }
};
