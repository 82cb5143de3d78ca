// The store screen's own payment paths: the typed payment with its server order, the in-app purchase
// with its receipt's verification, and the verification asked for by notification.
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"

#include "Business/AllChannel/TZMGAppStoreChannelSingleton.h"
#include "Business/Payment/Models/TZMGCreateOrderParamsModel.h"
#include "Business/Payment/Services/TZMGOrderCreateService.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"
#include "Common/Base64Text.h"
#include "Common/StringUtils.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "sdk/InAppStore.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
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

void purchaseFailed()
{
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    host::ui::Screen::setNetworkActivityIndicatorVisible(false);
    host::ui::AlertView::create(std::string("支付失败"), std::string("无法登陆iTunes Store."), std::string("确定"))->show();
}

// Journals the receipt of `params` and sends it for verification. It is kept under the App Store
// channel's kind, so a kept receipt is sent again the same way whichever screen bought it. False, with
// nothing sent, when that receipt's verification is already running.
bool verifyReceipt(const std::shared_ptr<TZMGVerifyParamsModel> &params, const vesk::Text &goodsName,
                   TZMGAppStoreChannelSingleton::ReceiptAnswer answer)
{
    const std::string key = TZMGPendingPaymentJournal::keyForReceipt(params->value("receipt").asString());
    // Written before it is sent; a failed write is logged by the journal, and the request still goes out
    // since holding back a paid receipt would lose it for sure.
    TZMGPendingPaymentJournal::shared().add(TZMGPendingPaymentJournal::Entry{
        key, TZMGAppStoreChannelSingleton::kJournalKind, params->toDictionary(), goodsName.value_or(std::string())});
    return TZMGAppStoreChannelSingleton::sendJournalledReceipt(key, params, std::move(answer));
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

void TZMGGoodsListViewController::paymentAppStoreWithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    host::InAppStore &store = host::InAppStore::shared();
    if (!goods || !store.canMakePayments())
        return;
    // Taken now: a goods record released before the store answers must neither buy nor verify an
    // empty product.
    const vesk::Text product = vesk::scalarText(goods->goods_register_id());
    if (vesk::isNilOrEmpty(product)) {
        std::fprintf(stderr, "%s(%d): goods without a product id; nothing bought\n", __func__, __LINE__);
        return;
    }
    ToastUtils::showLoadingAnimationForView(appWindow());
    host::ui::Screen::setNetworkActivityIndicatorVisible(true);
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    std::weak_ptr<TZMGGoodsInfoModel> weakGoods = goods;
    const vesk::Text name = vesk::scalarText(goods->goods_name());
    store.requestProducts({*product}, [weak, weakGoods, product, name](const auto &, const auto &,
                                                                       const std::optional<std::string> &error) {
        if (error) {
            purchaseFailed();
            return;
        }
        ToastUtils::hideAllLoadingAnimationForView(appWindow());
        // Asked for even when the store did not list the product: the store has the last word.
        host::InAppStore::shared().addPayment(
            *product, [weak, weakGoods, product, name](const std::optional<host::InAppStore::Transaction> &transaction,
                                                       const std::optional<std::string> &) {
                if (!transaction) {
                    purchaseFailed();
                    return;
                }
                TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
                auto params = std::make_shared<TZMGVerifyParamsModel>();
                for (const auto &[field, text] : {std::pair<const char *, vesk::Text>{"account_id", info->userAccount()},
                                                  {"user_id", info->userID()},
                                                  {"goods_register_id", product}})
                    if (text)
                        params->setValue(field, *text);
                params->setValue("receipt", vesk::base64Text(transaction->receipt));
                ToastUtils::hideAllLoadingAnimationForView(appWindow());
                ToastUtils::showLoadingAnimationForView(appWindow());
                const bool sent = verifyReceipt(
                    params, name,
                    [weak, weakGoods, params, product](TZMGVerifyVerdict verdict, const TZMGVerifyResultModel &result) {
                        auto self = std::static_pointer_cast<TZMGGoodsListViewController>(weak.lock());
                        receiptAnswered(self.get(), weakGoods.lock(), *product, *params, verdict, result);
                    });
                if (!sent)
                    ToastUtils::hideAllLoadingAnimationForView(appWindow());
                host::ui::Screen::setNetworkActivityIndicatorVisible(false);
            });
    });
}

void TZMGGoodsListViewController::receiptAnswered(TZMGGoodsListViewController *store,
                                                  const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                                  const std::string &product, const TZMGVerifyParamsModel &params,
                                                  TZMGVerifyVerdict verdict, const TZMGVerifyResultModel &result)
{
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    if (verdict == TZMGVerifyVerdict::Verified) {
        ToastUtils::showToastViewWithMessage(kPaidMessage, appWindow(), kMessageSeconds);
        if (store && store->m_tableView)
            store->m_tableView->reloadData();
        if (auto delegate = TZMGGameInfo::sharedInstance()->paymentDelegate())
            delegate->paymentSuccessedOrderInfo(params.toDictionary());
        return;
    }
    const vesk::Text message = vesk::scalarText(result.client_message());
    if (!vesk::isNilOrEmpty(message)) {
        ToastUtils::showToastViewWithMessage(*message, appWindow(), kMessageSeconds);
        return;
    }
    if (!store)
        return;
    // The store's retry sends the kept receipts of these goods again; it never buys again.
    if (goods) {
        store->m_curModel = goods;
    } else {
        store->m_curModel = std::make_shared<TZMGGoodsInfoModel>();
        store->m_curModel->setValue("goods_register_id", product);
    }
    store->showNetworkErrorAlertViewWithDelegate(nullptr);
}
