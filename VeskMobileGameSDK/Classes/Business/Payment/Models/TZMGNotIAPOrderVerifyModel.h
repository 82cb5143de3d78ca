// The content of the receipt of an order paid outside the App Store: the server order number, the price
// with two decimals and the goods' product identifier, all texts; unset ones stay out of the receipt.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGNotIAPOrderVerifyModel : public TZMGBaseModel
{
public:
    TZMGNotIAPOrderVerifyModel();
    const char *className() const override { return "TZMGNotIAPOrderVerifyModel"; }
};
