// An order record of the payment company's own client protocol. Kept for the record's shape; no path
// of the SDK fills or reads it.
#pragma once

#include "Core/TZMGBaseModel.h"

#include <json/value.h>

class TZMGAlipayOrderModel : public TZMGBaseModel
{
public:
    TZMGAlipayOrderModel()
    {
        for (const char *field : {"partner", "seller", "tradeNO", "productName", "productDescription", "amount",
                                  "notifyURL", "uid", "accessCode", "externChannel"})
            declare(field);
    }
    const char *className() const override { return "TZMGAlipayOrderModel"; }

    // Never created by anything: stays null.
    const Json::Value &extraParams() const { return m_extraParams; }

private:
    Json::Value m_extraParams;
};
