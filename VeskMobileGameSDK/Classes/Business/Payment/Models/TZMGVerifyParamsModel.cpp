/*
 * Declares the field names an order verification may carry; the App Store record runs the base
 * constructor first, so it has the eight common names as well as push_info.
 */
#include "Business/Payment/Models/TZMGVerifyParamsModel.h"

TZMGVerifyParamsModel::TZMGVerifyParamsModel()
{
    for (const char *name : {"account_id", "user_id", "goods_register_id", "receipt", "group_name", "group_id",
                             "role_id", "role_name"})
        declare(name);
}

TZMGVerifyParamsAppStoreModel::TZMGVerifyParamsAppStoreModel()
{
    declare("push_info");
}
