/*
 * Supplies what the channel adapters share: HUD calls drawn over the app window, the login record,
 * and the server order that precedes a payment. payThroughServerOrder takes the current HUD, calls
 * createServerOrder, and on its outcome runs either the adapter's continuation or failedOrder. The
 * caller's goods object is modified along the way, receiving group, role and then the order id, so
 * the same shared model must be used through the whole payment. Player data comes from
 * TZMGGameInfo, where clearAccount blanks it.
 */
#include "Business/AllChannel/TZMGBaseChannelSingleton.h"

#include "Business/Payment/Models/TZMGCreateOrderParamsModel.h"
#include "Business/Payment/Services/TZMGOrderCreateService.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/LoginVerifyRecord.h"
#include "Core/TZMGBaseModel.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/NotificationCenter.h"
#include "dispatch/Timer.h"
#include "ui/AlertView.h"
#include "ui/Window.h"

#include <utility>

namespace {

// The channels' record layouts: the standard ones and login type 7, which carries the outside channel's
// app id and an empty order id instead of the SDK and system fields.
const vesk::RecordVariant &channelRecordVariant()
{
    static const vesk::RecordVariant variant = [] {
        using S = vesk::RecordSource;
        // Starts from the standard layouts and sets only entry 7, so a change to another standard
        // type reaches the channels too. Built once, on first use.
        vesk::RecordVariant v = vesk::standardRecordVariant();
        v[7] = {{"token", S::Token, ""},
                {"deviceid", S::DeviceId, ""},
                {"userip", S::UserIp, ""},
                {"appid", S::ThirdPartyAppId, ""},
                {"oid", S::Literal, ""}};
        return v;
    }();
    return variant;
}

} // namespace

TZMGBaseChannelSingleton *TZMGBaseChannelSingleton::sharedInstance()
{
    return sharedAdapter<TZMGBaseChannelSingleton>();
}

host::ui::View *TZMGBaseChannelSingleton::presentingWindow()
{
    // The phone chose between the application delegate's window and the key window by system version;
    // the host has one window, which is both.
    return &host::ui::Window::main();
}

Json::Value TZMGBaseChannelSingleton::packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid,
                                                               int loginType)
{
    // Only type 0 is checked: type 0 with uid "" raises the alert, while type 7 with uid "" goes
    // straight to the record.
    if (loginType == 0 && vesk::isNilOrEmpty(uid)) {
        // Tells a developer that an own-account login came without a uid; its buttons only close it.
        host::ui::AlertView::create(std::string("ERROR"), std::string("NULL"), std::string("88404"), {"unclaks"})
            ->show();
    }
    return vesk::buildLoginVerifyRecord(channelRecordVariant(), token, uid, loginType);
}

void TZMGBaseChannelSingleton::showLoadingAnimation()
{
    ToastUtils::showLoadingAnimationForView(presentingWindow());
}

void TZMGBaseChannelSingleton::hideAllLoadingAnimation()
{
    ToastUtils::hideAllLoadingAnimationForView(presentingWindow());
}

void TZMGBaseChannelSingleton::showToastViewWithMessage(const std::string &message, double interval)
{
    ToastUtils::showToastViewWithMessage(message, presentingWindow(), interval);
}

void TZMGBaseChannelSingleton::createServerOrder(const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                                 OrderCompletion done)
{
    // `goods` must not be null: it is dereferenced here and again when the answer arrives.
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    const vesk::Text userID = info->userID();
    TZMGCreateOrderParamsModel params;
    params.setText("user_id", userID);
    // The user id goes into both fields on purpose of this request's layout; the App Store
    // verification differs, sending the account name as "account_id".
    params.setText("account_id", userID);
    params.setGoodsFields(*goods);
    params.setText("push_info", info->orderPushInfo());
    params.setText("group_id", info->groupID);
    params.setText("role_id", info->roleID);
    params.setText("game_channel", Tzlib::popularizeChannelID());
    const auto jsonOf = [](const vesk::Text &text) { return text ? Json::Value(*text) : Json::Value(); };
    // Written even when absent, as a JSON null, so setValue is called for both fields on every
    // order and not only when a value exists.
    goods->setValue("group_id", jsonOf(info->groupID));
    goods->setValue("role_id", jsonOf(info->roleID));

    TZMGOrderCreateService::clientInstance()->createOrderWithParams(
        params, [goods, done = std::move(done)](const std::shared_ptr<TZMGCreateOrderModel> &answer,
                                                const std::optional<TZMGOrderError> &error) {
            OrderOutcome outcome;
            // Kept on failure as well, because failedOrder takes the message to show from it.
            outcome.answer = answer;
            // The order id is set only if there is no error, the answer is not a network error,
            // and its id is not empty. An answer with order_id "" therefore leaves outcome.orderId
            // unset.
            if (!error && answer && !answer->isNetworkError()) {
                const vesk::Text orderId = vesk::scalarText(answer->order_id());
                if (!vesk::isNilOrEmpty(orderId)) {
                    outcome.orderId = orderId;
                    goods->setValue("order_id", *orderId);
                }
            }
            if (done)
                done(outcome);
        });
}

void TZMGBaseChannelSingleton::payThroughServerOrder(
    const std::shared_ptr<TZMGGoodsInfoModel> &goods,
    std::function<void(const std::shared_ptr<TZMGGoodsInfoModel> &goods)> created)
{
    // Held weakly: a HUD that goes away meanwhile turns the later HUD calls into nothing.
    const std::weak_ptr<TZMGHUDProtocol> hud = hudDelegate();
    if (auto delegate = hud.lock())
        delegate->showLoadingAnimation();
    createServerOrder(goods, [hud, goods, created = std::move(created)](const OrderOutcome &outcome) {
        if (auto delegate = hud.lock())
            delegate->hideAllLoadingAnimation();
        // An answer without an order id is a failed order: there would be nothing to pay.
        if (!outcome.orderId) {
            failedOrder(hud, outcome.answer.get());
            return;
        }
        // `created` must hold a callable: unlike `done` in createServerOrder it is not tested, and
        // calling an empty std::function throws.
        created(goods);
    });
}

void TZMGBaseChannelSingleton::failedOrder(const std::weak_ptr<TZMGHUDProtocol> &hud,
                                           const TZMGCreateOrderModel *answer)
{
    // The network message is the default, replaced only by a non-empty one from the answer. A null
    // answer and an answer whose client_message is "" both show the default.
    std::string message = TZMGBaseModel::kNetworkErrorMessage;
    if (answer) {
        const vesk::Text text = vesk::scalarText(answer->client_message());
        if (!vesk::isNilOrEmpty(text))
            message = *text;
    }
    if (auto delegate = hud.lock())
        delegate->showToastViewWithMessage(message, kFailedOrderSeconds);
    // Scheduled whether or not the HUD still exists, and the lambda captures nothing, so the
    // refresh is posted even after the screen that started the payment has closed.
    host::Timer::schedule(kFailedOrderSeconds, false, [](host::Timer &) {
        host::NotificationCenter::defaultCenter().postNotification(kRefreshOrderListNotification);
    });
}

void TZMGBaseChannelSingleton::clearAccount()
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    // Both become empty texts, not absent values. The account channels' startLogin tests the user
    // id with isNilOrEmpty, so an empty id counts as missing there and leads to the login screen.
    info->setUserAccount(std::string());
    info->setUserID(std::string());
}
