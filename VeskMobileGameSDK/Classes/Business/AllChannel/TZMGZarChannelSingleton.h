// The "4001" channel, the publisher's own: the publisher-account login of the account channels, and
// payment by a server order followed by the payment-selection screen, pushed on the store's stack or,
// without a store ("dismiss"), faded in over the window's root screen on a stack of its own that holds the
// game as the store does (vesk::navigationOverGame). Main thread.
#pragma once

#include "Business/AllChannel/TZMGAccountChannelSingleton.h"

#include <memory>
#include <string>

class TZMGZarChannelSingleton : public TZMGAccountChannelSingleton
{
public:
    static constexpr const char *kDismissStyle = "dismiss";
    static constexpr double kFadeSeconds = 0.5;

    static TZMGZarChannelSingleton *sharedInstance();

    // The server order, then the payment selection.
    void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods) override;
    // Opens the payment selection for goods holding their new order id; goods of type 3 go no further.
    void zarPaymentWithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods);

    // "dismiss" when the payment started without a HUD delegate, "" otherwise; set before each payment.
    const std::string &backStyle() const { return m_backStyle; }
    void setBackStyle(const std::string &style) { m_backStyle = style; }

protected:
    bool announcesAutoLogin() const override { return false; }

private:
    friend class TZMGBaseChannelSingleton;
    TZMGZarChannelSingleton() = default;

    // Adds the navigation controller over the window's root screen (its top screen when the root is
    // a navigation controller) and fades it in.
    static void showOverRoot(const std::shared_ptr<host::ui::ViewController> &navigation);

    std::string m_backStyle;
};
