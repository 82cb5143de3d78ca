// The store screen's own payment paths: the typed payment with its server order, and the verification
// asked for by notification. The in-app purchase lives beside them.
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"

#include "Business/Payment/Models/TZMGCreateOrderParamsModel.h"
#include "Business/Payment/Services/TZMGOrderCreateService.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"
#include "Common/StringUtils.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <cstdio>

namespace {

host::ui::View *appWindow()
{
    return &host::ui::Window::main();
}

// What a failed order shows: the gateway's message, else the network error's.
std::string messageOf(const TZMGBaseModel *answer)
{
    const vesk::Text text = answer ? vesk::scalarText(answer->client_message()) : std::nullopt;
    return vesk::isNilOrEmpty(text) ? std::string(TZMGBaseModel::kNetworkErrorMessage) : *text;
}

} // namespace

void TZMGGoodsListViewController::requestPaymentByType(int32_t type, const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    if (!goods) {
        std::fprintf(stderr, "%s(%d): no goods; nothing to pay\n", __func__, __LINE__);
        return;
    }
    if (type == 1) {
        paymentAppStoreWithGoodsInfo(goods);
        return;
    }
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    const std::string orderId = StringUtils::UUID();
    TZMGCreateOrderParamsModel params;
    params.setText("order_id", orderId);
    params.setText("user_id", info->userID());
    params.setText("account_id", info->userAccount());
    params.setGoodsFields(*goods);
    params.setText("push_info", info->orderPushInfo());
    params.setText("game_channel", Tzlib::popularizeChannelID());
    goods->setValue("order_id", orderId);

    ToastUtils::showLoadingAnimationForView(view().get());
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    TZMGOrderCreateService::clientInstance()->createOrderWithParams(
        params, [weak, goods, type](const std::shared_ptr<TZMGCreateOrderModel> &answer,
                                    const std::optional<TZMGOrderError> &error) {
            auto self = std::static_pointer_cast<TZMGGoodsListViewController>(weak.lock());
            if (self)
                ToastUtils::hideAllLoadingAnimationForView(self->view().get());
            // Any failure stops here, a refusal too: paying for an order the gateway did not make
            // would take money for nothing.
            if (error || !answer || answer->hasErrorCode()) {
                ToastUtils::showToastViewWithMessage(messageOf(answer.get()), appWindow(), kMessageSeconds);
                return;
            }
            // The goods keep the client order number: the answer's own is not read.
            if (type == 2) {
                if (self)
                    self->pushPaymentSelection(goods);
            } else if (type == 3) {
                if (self)
                    self->payment91WithGoodsInfo(goods);
            }
        });
}

void TZMGGoodsListViewController::payment91WithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &)
{
}

void TZMGGoodsListViewController::verifyOrderNotification(const host::Notification &notification)
{
    const auto *model = static_cast<const TZMGBaseModel *>(notification.object);
    const auto *goods = dynamic_cast<const TZMGGoodsInfoModel *>(model);
    if (!goods) {
        std::fprintf(stderr, "%s(%d): \"%s\" without goods; nothing verified\n", __func__, __LINE__,
                     notification.name.c_str());
        return;
    }
    std::make_shared<TZMGOrderVerifyManager>()->verifyOrderWithGoodsRegisterID(
        vesk::scalarText(goods->goods_register_id()), vesk::scalarText(goods->order_id()), goods->price(),
        vesk::scalarText(goods->goods_name()));
}

void TZMGGoodsListViewController::pushPaymentSelection(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    host::ui::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto selection = TZMGPaymentSelectionViewController::create();
    selection->toBePaidGoodsInfo = goods;
    navigation->pushViewController(selection, true);
}

void TZMGGoodsListViewController::paymentAppStoreWithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &)
{
    std::fprintf(stderr, "%s(%d): warning: the in-app store is not in this build yet\n", __func__, __LINE__);
}
