// The SDK's public face: a host declares its data source and delegates, starts login, logout and
// payment, opens the store, the customer service and the top-up records, asks for the goods list and
// the online configuration. Class operations only; what they set lives in TZMGGameInfo, and channel
// work goes through the channel dispatcher. Main thread.
#pragma once

#include "Common/VeskText.h"
#include "OuterInterface/TZMGHostProtocols.h"
#include "OuterInterface/TZMGPayGoodInfo.h"

#include <memory>
#include <string>

namespace host {
namespace ui {
class View;
}
} // namespace host

struct TZMGModelResult;

class TZMGSDK
{
public:
    static constexpr const char *kLoginFirstMessage = "请先登录";
    static constexpr double kLoginFirstSeconds = 2.0;
    static constexpr const char *kGoodsListFailedMessage = "获取商品列表失败";
    // The backdrop behind the store and the seconds of the store's fade-in.
    static constexpr int kBackdropTag = 1001;
    static constexpr float kBackdropAlpha = 0.7f;
    static constexpr double kStoreTransitionSeconds = 0.5;
    static constexpr double kAnimationSeconds = 0.3;

    TZMGSDK() = delete;

    static std::string SDKVersion();
    static void setDebugMode(bool debug);
    // Keeps the data source (weakly) and starts the SDK: the channel, then one resend of the payments
    // still waiting for their verification.
    static void setGameInfoDataSource(const std::weak_ptr<TZMGGameInfoDataSource> &dataSource);
    static void setUserAccountCallBackDelegate(const std::weak_ptr<TZMGUserAccountDelegate> &delegate);
    static void setPaymentCallBackDelegate(const std::weak_ptr<TZMGPaymentDelegate> &delegate);

    static void startLogin();
    // `autoLogin` lets a channel log in from the saved session.
    static void startLogin(bool autoLogin);
    static void startLogin(bool autoLogin, const std::weak_ptr<TZMGUserAccountDelegate> &delegate);
    static void startLogout();
    static void startLogoutWithDelegate(const std::weak_ptr<TZMGUserAccountDelegate> &delegate);
    static void enterUserCenter();

    // Opens the store over the presenting window's root screen for that role and group.
    static void startPaymentWithRoleID(const vesk::Text &roleId, const vesk::Text &groupId);
    static void startPaymentWithDelegate(const std::weak_ptr<TZMGPaymentDelegate> &delegate, const vesk::Text &roleId,
                                         const vesk::Text &groupId);
    // Pays one goods item without the store; the channel shows its own indicators.
    static void startPaymentWithDelegate(const std::weak_ptr<TZMGPaymentDelegate> &delegate,
                                         const TZMGPayGoodInfo &goodInfo);

    static void reqPaymentGoodsListDelegate(const std::weak_ptr<TZMGReqPaymentGoodsListDelegate> &delegate);
    static void reqPaymentGoodsListWithDelegate(const std::weak_ptr<TZMGReqPaymentGoodsListDelegate> &delegate);
    // Both arguments are ignored: the gateway knows the app from the signed request.
    static void startReqGoodsListWithTheChanelID(const vesk::Text &channelId, const vesk::Text &appKey);
    // Asks for the online configuration and stores its pairs; the answer is not awaited.
    static void requestOnlineConfig();

    static void showCallCenter();
    static void showRechargeRecord();
    static void checkAppUpdate();
    static bool handleURL(const vesk::Text &url);
    // A 0.3 s transition on `view`: type 0-9 (fade, push, reveal, moveIn, cube, suckEffect, oglFlip,
    // rippleEffect, pageUnCurl, pageCurl), subtype 0-3 (from left, bottom, right, top). Indexes outside
    // the lists are refused and logged.
    static void setAnimationView(host::ui::View *view, int type, int subType);
    static void init91WithAppID(int appId, const vesk::Text &appKey);
    static void showToolBar() {}
    static void hideToolBar() {}
    static void login() {}
    static void logout() {}

    // The goods dictionaries of a goods-list answer, in reply order; null when the answer is no list.
    static Json::Value goodsDictionaries(const TZMGModelResult &result);
};
