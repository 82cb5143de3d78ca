/*
 * Declares a top-up record's fields under the exact names its getters use; note goods_registerId,
 * spelled goods_register_id in the goods record.
 */
#include "Business/Payment/Models/TZMGOrderInfoModel.h"

TZMGOrderInfoModel::TZMGOrderInfoModel()
{
    for (const char *field : {"create_date", "goods_name", "goods_number", "goods_price", "goods_registerId",
                              "order_id", "order_status", "order_status_msg"})
        declare(field);
}
