// The parameters of a server order: thirteen text fields, of which only those set go into the request
// body ("" is sent, an unset field is not).
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Common/VeskText.h"
#include "Core/TZMGBaseModel.h"

class TZMGCreateOrderParamsModel : public TZMGBaseModel
{
public:
    TZMGCreateOrderParamsModel();
    const char *className() const override { return "TZMGCreateOrderParamsModel"; }

    // Sets a field to a text; nil unsets it. False for a name that is not one of the fields.
    bool setText(const std::string &field, const vesk::Text &text);
    // Copies "goods_id", "goods_register_id", "goods_number" and "goods_price" from a goods record,
    // each as its text (a numeric price as its shortest decimal text); an absent one stays unset.
    void setGoodsFields(const TZMGGoodsInfoModel &goods);
};
