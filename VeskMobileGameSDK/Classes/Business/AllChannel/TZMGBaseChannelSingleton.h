// The base of every channel adapter: the five operations the channel dispatcher sends (each does nothing
// unless an adapter overrides it), the HUD operations over the app's window so that an adapter can be
// its own HUD delegate, the login verification record of the channels, and the server order every
// order-paying channel makes before its own payment. Main thread.
#pragma once

#include "Business/AllChannel/TZMGHUDProtocol.h"
#include "Business/Payment/Models/TZMGCreateOrderModel.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Common/VeskText.h"

#include "ui/View.h"

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>

class TZMGBaseChannelSingleton : public TZMGHUDProtocol, public std::enable_shared_from_this<TZMGBaseChannelSingleton>
{
public:
    // "REFRESHORDERLIST": the store reloads its goods after a failed order.
    static constexpr const char *kRefreshOrderListNotification = "REFRESHORDERLIST";
    // How long a failed order's toast shows, and when the refresh follows it.
    static constexpr double kFailedOrderSeconds = 2.0;

    // The base instance, made once for the process. An adapter without a shared instance of its own
    // (the "3009" one) answers this one.
    static TZMGBaseChannelSingleton *sharedInstance();
    ~TZMGBaseChannelSingleton() override = default;

    virtual void instanceChannel() {}
    virtual void startLogin(bool autoLogin) { (void)autoLogin; }
    virtual void startLogout() {}
    virtual void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods) { (void)goods; }
    virtual void enterUserCenter() {}

    // The login verification record of login types 0 to 7; {} for any other type. Type 0 without a uid
    // first shows the "ERROR" alert, and the record is built all the same.
    Json::Value packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid, int loginType);

    // The HUD over the window: the spinner, hiding every indicator, and the toast. The alert and the
    // touch cover do nothing here.
    void showLoadingAnimation() override;
    void hideAllLoadingAnimation() override;
    void showToastViewWithMessage(const std::string &message, double interval) override;

    // Not kept alive: reads none once its object has gone.
    std::shared_ptr<TZMGHUDProtocol> hudDelegate() const { return m_hudDelegate.lock(); }
    void setHudDelegate(const std::weak_ptr<TZMGHUDProtocol> &delegate) { m_hudDelegate = delegate; }
    // This adapter as a HUD delegate, for setHudDelegate.
    std::weak_ptr<TZMGHUDProtocol> selfAsHud() { return std::weak_ptr<TZMGBaseChannelSingleton>(weak_from_this()); }

    // The view SDK messages from outside a screen are drawn on: the app's key window.
    static host::ui::View *presentingWindow();

protected:
    TZMGBaseChannelSingleton() = default;

    // The adapters' shared instances: made once, owned for the process, so that a weak reference to
    // one (the adapter as its own HUD delegate) stays good.
    template <class Adapter> static Adapter *sharedAdapter()
    {
        static const std::shared_ptr<Adapter> instance(new Adapter());
        return instance.get();
    }

    // The answer to a server order: its id when the gateway created one, else none and the answer to
    // show. An answer that reports success but carries no order id is a failed order.
    struct OrderOutcome
    {
        vesk::Text orderId;
        std::shared_ptr<TZMGCreateOrderModel> answer;
    };
    using OrderCompletion = std::function<void(const OrderOutcome &outcome)>;

    // The server order of a payment: user and account both the host's user id, the goods fields, the
    // push info, the payment's group and role (the goods take them too) and the promotion channel. On
    // success the goods hold the new order id before `done` runs. `done` runs on the main thread.
    static void createServerOrder(const std::shared_ptr<TZMGGoodsInfoModel> &goods, OrderCompletion done);
    // The payment of a channel that pays a server order: the HUD's spinner, the order, the spinner
    // hidden, then `created` with the goods holding their new order id, or the failed order's toast and
    // refresh. The HUD is the one set now, held weakly.
    void payThroughServerOrder(const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                               std::function<void(const std::shared_ptr<TZMGGoodsInfoModel> &goods)> created);
    // A failed order: the HUD's toast of the answer's message (or the network message) for 2 seconds,
    // then "REFRESHORDERLIST" 2 seconds later on the main thread. A HUD that has gone is skipped.
    static void failedOrder(const std::weak_ptr<TZMGHUDProtocol> &hud, const TZMGCreateOrderModel *answer);
    // Logout of the channels without an outside SDK session: the account name "" (stored) and the user
    // id "" (memory only).
    static void clearAccount();

private:
    std::weak_ptr<TZMGHUDProtocol> m_hudDelegate;
};
