/*
 * Declares the phone card charge's fields and hands both setting them and building the body to
 * helpers shared with the other card-charge record.
 */
#include "Business/Payment/Models/TZMGGameCardModel.h"

#include "Business/Payment/Models/TZMGCardChargeFields.h"

TZMGGameCardModel::TZMGGameCardModel()
{
    for (const char *field : {"orderNum", "goodsPrice", "proId", "proCat", "proDesc", "remark", "cardAmt", "cardNum",
                              "cardPwd", "payChannel", "userId", "userRegTime"})
        declare(field);
}

bool TZMGGameCardModel::setText(const std::string &field, const vesk::Text &text)
{
    return vesk::setTextField(*this, field, text);
}

Json::Value TZMGGameCardModel::requestBody() const
{
    // With no field set this gives an empty object, not null.
    return vesk::setFieldsOnly(*this);
}
