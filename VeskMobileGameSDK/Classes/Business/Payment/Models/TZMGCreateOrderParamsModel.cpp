/*
 * Declares the fields of a server order's parameters and fills them one text at a time or from a
 * goods record, both through setText.
 */
#include "Business/Payment/Models/TZMGCreateOrderParamsModel.h"

#include "Common/TZMGScalarText.h"

TZMGCreateOrderParamsModel::TZMGCreateOrderParamsModel()
{
    for (const char *field : {"order_id", "account_id", "user_id", "goods_id", "goods_register_id", "goods_number",
                              "goods_price", "group_id", "group_name", "role_id", "role_name", "push_info",
                              "game_channel"})
        declare(field);
}

bool TZMGCreateOrderParamsModel::setText(const std::string &field, const vesk::Text &text)
{
    return setValue(field, text ? Json::Value(*text) : Json::Value());
}

void TZMGCreateOrderParamsModel::setGoodsFields(const TZMGGoodsInfoModel &goods)
{
    // A nil text unsets its field, so a goods record lacking one of these four also clears a value
    // set earlier.
    for (const char *field : {"goods_id", "goods_register_id", "goods_number", "goods_price"})
        setText(field, vesk::scalarText(goods.value(field)));
}
