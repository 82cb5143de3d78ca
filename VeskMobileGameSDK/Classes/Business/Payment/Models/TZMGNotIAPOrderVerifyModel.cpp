/*
 * Declares the receipt's three fields, which are reached by name since the class adds no getters.
 */
#include "Business/Payment/Models/TZMGNotIAPOrderVerifyModel.h"

TZMGNotIAPOrderVerifyModel::TZMGNotIAPOrderVerifyModel()
{
    declare("orderId");
    declare("goodsPrice");
    declare("goodsRegisterId");
}
