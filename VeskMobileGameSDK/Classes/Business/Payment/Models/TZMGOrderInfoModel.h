// One top-up record of the player as the order query answers it. `goods_price` keeps the answer's
// type (a number, or a text from some gateways); `price()` reads it exactly.
#pragma once

#include "Common/TZMGAmount.h"
#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseModel.h"

class TZMGOrderInfoModel : public TZMGBaseModel
{
public:
    TZMGOrderInfoModel();
    const char *className() const override { return "TZMGOrderInfoModel"; }

    const Json::Value &create_date() const { return value("create_date"); }
    const Json::Value &goods_name() const { return value("goods_name"); }
    const Json::Value &goods_number() const { return value("goods_number"); }
    const Json::Value &goods_price() const { return value("goods_price"); }
    const Json::Value &goods_registerId() const { return value("goods_registerId"); }
    const Json::Value &order_id() const { return value("order_id"); }
    // 0 when the answer has none.
    int32_t order_status() const { return vesk::int32Value(value("order_status")); }
    const Json::Value &order_status_msg() const { return value("order_status_msg"); }

    TZMGAmount price() const { return TZMGAmount::fromJson(goods_price()); }
};
