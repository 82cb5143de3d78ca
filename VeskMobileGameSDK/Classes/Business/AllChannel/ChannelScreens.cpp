/*
 * Builds the login, payment selection and paid-result screens and returns them as plain
 * ViewController pointers, so a caller needs none of the concrete types. Each is filled in before
 * it is returned, and showing it is left to the caller. The goods are passed on without a null
 * check.
 */
#include "Business/AllChannel/ChannelScreens.h"

#include "Business/Account/ViewControllers/TZMGLoginViewController.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"

namespace vesk {

std::shared_ptr<host::ui::ViewController> makeLoginScreen()
{
    return TZMGLoginViewController::init();
}

std::shared_ptr<host::ui::ViewController> makePaymentSelectionScreen(const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                                                     const std::string &backStyle)
{
    auto screen = TZMGPaymentSelectionViewController::create();
    screen->toBePaidGoodsInfo = goods;
    screen->backStyle = backStyle;
    return screen;
}

std::shared_ptr<host::ui::ViewController> makePaidResultScreen(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    auto screen = TZMGAllthirdPayStatesViewController::create();
    screen->setGoodsInfo(goods);
    // Flag and label are fixed to the paid case; no other outcome can be asked for here.
    screen->setSecssedFlag(std::string(TZMGAllthirdPayStatesViewController::kPaidFlag));
    screen->setStatesLabel(std::string("已付款"));
    return screen;
}

} // namespace vesk
