#include "Business/AllChannel/ChannelScreens.h"

#include "Business/Account/ViewControllers/TZMGLoginViewController.h"

#include <cstdio>

namespace vesk {

std::shared_ptr<host::ui::ViewController> makeLoginScreen()
{
    return TZMGLoginViewController::init();
}

std::shared_ptr<host::ui::ViewController> makePaymentSelectionScreen(const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                                                     const std::string &backStyle)
{
    (void)goods;
    (void)backStyle;
    std::fprintf(stderr, "vesk: warning: the payment-selection screen is not in this build yet\n");
    return nullptr;
}

std::shared_ptr<host::ui::ViewController> makePaidResultScreen(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    (void)goods;
    std::fprintf(stderr, "vesk: warning: the payment result screen is not in this build yet\n");
    return nullptr;
}

} // namespace vesk
