/*
 * Declares by name the five fields that the header's accessors read.
 */
#include "Business/Register/TZMGIphoneVerifyModel.h"

TZMGIphoneVerifyModel::TZMGIphoneVerifyModel()
{
    declare("message");
    declare("status");
    declare("cn");
    declare("uid");
    declare("token");
}
