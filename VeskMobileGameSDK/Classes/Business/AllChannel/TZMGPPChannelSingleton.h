// The "3003" channel: the PP channel SDK signs the player in and takes the payment. The adapter
// configures that SDK at start, turns its login token into the login verification record (type 4),
// creates the publisher's server order before each exchange, and has the publisher's server verify
// the order once the SDK reports it paid. The SDK calls back on the main thread.
#pragma once

#include "Business/AllChannel/TZMGBaseChannelSingleton.h"
#include "Common/TZMGAmount.h"

#include "sdk/PPAppPlatformKit.h"

#include <optional>

class TZMGPPChannelSingleton : public TZMGBaseChannelSingleton, public host::PPAppPlatformKitDelegate
{
public:
    static constexpr const char *kCheckAppUpdatePassNotification = "TZMGCheckAppUpdatePassNotification";

    static TZMGPPChannelSingleton *sharedInstance() { return sharedAdapter<TZMGPPChannelSingleton>(); }

    void instanceChannel() override;
    // Starts the game-version check that leads to the PP login view; the flag has no effect.
    void startLogin(bool autoLogin) override;
    void startLogout() override;
    void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods) override;
    void enterUserCenter() override { ppCenterPressDown(); }
    void ppCenterPressDown();
    // Compact UTF-8 JSON of a dictionary; "{}" when it cannot be written.
    static std::string jsonStringFromDictionary(const Json::Value &dictionary);

    // The PP SDK's callbacks.
    void ppVerifyingUpdatePassCallBack() override;
    void ppLoginStrCallBack(const std::string &token) override;
    void ppLogOffCallBack() override;
    void ppPayResultCallBack(int code) override;
    void ppCloseWebViewCallBack(int code) override;
    void ppClosePageViewCallBack(int code) override;

    // 1 while a login waits for the version check, then 2.
    int upDateTag = 0;
    // The goods of the current or last payment.
    std::shared_ptr<TZMGGoodsInfoModel> currentGoodInfo;
    // Whether the status bar was hidden when the last login began.
    bool gameStatusBarHidden = false;

    // Forgets the login state and the exchange in progress (tests).
    void resetForTesting();

private:
    friend class TZMGBaseChannelSingleton;
    TZMGPPChannelSingleton() = default;

    // The exchange handed to the SDK and not yet verified. The SDK's results carry no order, and both a
    // paid result and the close of its recharge page report the same payment: the exchange is verified
    // once, and a result with no exchange pending verifies nothing.
    struct PendingExchange
    {
        vesk::Text goodsRegisterId;
        vesk::Text orderId;
        TZMGAmount price;
        vesk::Text goodsName;
    };
    void verifyPendingExchange(const char *cause);
    void cleanHudCover();

    std::optional<PendingExchange> m_pendingExchange;
};
