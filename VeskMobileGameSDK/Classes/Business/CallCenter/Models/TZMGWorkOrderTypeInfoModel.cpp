/*
 * Declares the six fields under the same names the header's accessors read.
 */
#include "Business/CallCenter/Models/TZMGWorkOrderTypeInfoModel.h"

TZMGWorkOrderTypeInfoModel::TZMGWorkOrderTypeInfoModel()
{
    for (const char *field : {"remarks", "order_type_name", "create_date", "create_by", "update_date", "update_by"})
        declare(field);
}
