// The cashier form request's parameters: the server order, the goods' name and price, as texts. Only
// the fields that are set go into the query.
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseModel.h"

class TZMGAlipayParamsModel : public TZMGBaseModel
{
public:
    TZMGAlipayParamsModel()
    {
        declare("WIDout_trade_no");
        declare("WIDsubject");
        declare("WIDtotal_fee");
    }
    const char *className() const override { return "TZMGAlipayParamsModel"; }

    // Nil unsets the field.
    void setText(const std::string &field, const vesk::Text &text)
    {
        setValue(field, text ? Json::Value(*text) : Json::Value());
    }
};
