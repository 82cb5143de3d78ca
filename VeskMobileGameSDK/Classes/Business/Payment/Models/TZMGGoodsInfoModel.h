// One goods item of the store, and the order being paid for it: the goods list's twelve fields, each
// kept as the answer typed it (a price may come as a text or a number). `order_id` is set once a
// server order exists; `group_id` and `role_id` may be set from the payment in progress.
#pragma once

#include "Common/TZMGAmount.h"
#include "Core/TZMGBaseModel.h"

class TZMGGoodsInfoModel : public TZMGBaseModel
{
public:
    // The field names in declaration order.
    static const char *const kFields[12];

    TZMGGoodsInfoModel();
    const char *className() const override { return "TZMGGoodsInfoModel"; }

    const Json::Value &order_id() const { return value("order_id"); }
    const Json::Value &goods_describe() const { return value("goods_describe"); }
    const Json::Value &goods_icon() const { return value("goods_icon"); }
    const Json::Value &goods_id() const { return value("goods_id"); }
    const Json::Value &goods_name() const { return value("goods_name"); }
    const Json::Value &goods_price() const { return value("goods_price"); }
    const Json::Value &goods_number() const { return value("goods_number"); }
    const Json::Value &goods_register_id() const { return value("goods_register_id"); }
    const Json::Value &type() const { return value("type"); }
    const Json::Value &group_id() const { return value("group_id"); }
    const Json::Value &role_id() const { return value("role_id"); }
    const Json::Value &role_name() const { return value("role_name"); }

    // The price, exactly (0 when absent or not a number).
    TZMGAmount price() const { return TZMGAmount::fromJson(goods_price()); }
};
