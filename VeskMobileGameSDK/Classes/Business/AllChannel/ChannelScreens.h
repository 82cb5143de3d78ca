// The screens of other parts of the SDK that the channels and the web payment pages open: the account
// login screen, the payment-selection screen and the paid result screen. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"

#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace vesk {

std::shared_ptr<host::ui::ViewController> makeLoginScreen();
// The payment-method screen for a created order, closed the way `backStyle` says ("dismiss" or "").
std::shared_ptr<host::ui::ViewController> makePaymentSelectionScreen(const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                                                     const std::string &backStyle);
// The result screen of an order paid outside the store: "已付款", verified when the player leaves it.
std::shared_ptr<host::ui::ViewController> makePaidResultScreen(const std::shared_ptr<TZMGGoodsInfoModel> &goods);

} // namespace vesk
