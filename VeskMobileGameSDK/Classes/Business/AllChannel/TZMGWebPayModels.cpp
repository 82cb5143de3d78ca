/*
 * Declares the field names of the payment models, the same names by which the pages and services
 * set and read their values.
 */
#include "Business/AllChannel/TZMGWebPayModels.h"

TZMGMo9PramaModel::TZMGMo9PramaModel()
{
    for (const char *name : {"lc", "amount", "currency", "item_name", "invoice"})
        declare(name);
}

TZMGTentModel::TZMGTentModel()
{
    for (const char *name : {"sp_billno", "total_fee", "desc"})
        declare(name);
}

TZMGYLOrderParamsModel::TZMGYLOrderParamsModel()
{
    declare("order_id");
    declare("goods_price");
}

TZMGYLOrderModel::TZMGYLOrderModel()
{
    declare("tn");
    declare("status");
}
