/*
 * Declares the goods record's fields from one table, kFields, so the published names and the
 * declared ones stay the same.
 */
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"

const char *const TZMGGoodsInfoModel::kFields[12] = {
    "order_id",          "goods_describe", "goods_icon", "goods_id", "goods_name", "goods_price",
    "goods_number",      "goods_register_id", "type",    "group_id", "role_id",    "role_name"};

TZMGGoodsInfoModel::TZMGGoodsInfoModel()
{
    for (const char *field : kFields)
        declare(field);
}
