/*
 * Carries a login and a payment through the PP SDK, whose callbacks drive every later step. A
 * login runs from the version check to the login view, then to the token that is handed to the
 * host. A payment first creates a server order, then stores the exchange as pending and passes it
 * to the SDK; a paid result or a closed recharge page takes it out again for verification.
 * instanceChannel has to run first, as it registers this object for the callbacks.
 */
#include "Business/AllChannel/TZMGPPChannelSingleton.h"

#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGGameInfo.h"

#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "log/LogLevel.h"
#include "platform/linux/CCInfoPlist.h"
#include "sdk/PPUIKit.h"

#include <algorithm>
#include <climits>

using host::PPAppPlatformKit;
using host::PPUIKit;

namespace {

bool contains(const std::vector<std::string> &list, const char *entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

vesk::Text textOf(const Json::Value &value)
{
    return vesk::scalarText(value);
}

} // namespace

void TZMGPPChannelSingleton::instanceChannel()
{
    const std::shared_ptr<TZMGGameInfoDataSource> source = TZMGGameInfo::sharedInstance()->datasource();
    const vesk::Text appId = source ? source->thirdPartyChannel_AppID() : std::nullopt;
    const vesk::Text appKey = source ? source->thirdPartyChannel_AppKey() : std::nullopt;

    PPAppPlatformKit &kit = PPAppPlatformKit::sharedInstance();
    // The integer value of the app id, as the platform reads one from a text: "abc" is 0.
    kit.setAppId(vesk::int32Value(appId ? Json::Value(*appId) : Json::Value()), appKey.value_or(std::string()));
    kit.setRechargeAmount(10);
    kit.setIsLongComet(true);
    kit.setIsLogOutPushLoginView(false);
    kit.setIsOpenRecharge(true);
    kit.setCloseRechargeAlertMessage("关闭充值提示语");
    // The SDK is given a plain pointer to this adapter, so the adapter must live as long as
    // callbacks can arrive.
    kit.setDelegate(this);

    // Each of the four flags is set either way, so an orientation missing from the list is
    // switched off and not left at its former value.
    const std::vector<std::string> orientations =
        tern2d::CCInfoPlist::stringArrayForKey("UISupportedInterfaceOrientations");
    PPUIKit::setIsDeviceOrientationPortrait(contains(orientations, "UIInterfaceOrientationPortrait"));
    PPUIKit::setIsDeviceOrientationPortraitUpsideDown(
        contains(orientations, "UIInterfaceOrientationPortraitUpsideDown"));
    PPUIKit::setIsDeviceOrientationLandscapeLeft(contains(orientations, "UIInterfaceOrientationLandscapeLeft"));
    PPUIKit::setIsDeviceOrientationLandscapeRight(contains(orientations, "UIInterfaceOrientationLandscapeRight"));
}

void TZMGPPChannelSingleton::startLogin(bool)
{
    // Set before the check is asked for: a pass reported while the tag is not 1 posts the
    // notification and opens no login view.
    upDateTag = 1;
    PPUIKit::sharedInstance().checkGameUpdate();
    gameStatusBarHidden = host::DeviceProfile::current().statusBarHidden;
}

void TZMGPPChannelSingleton::startLogout()
{
    // The account is cleared at once, without waiting for the SDK. Telling the host is left to
    // ppLogOffCallBack, which clears it again.
    clearAccount();
    PPAppPlatformKit::sharedInstance().PPlogout();
}

void TZMGPPChannelSingleton::ppCenterPressDown()
{
    PPAppPlatformKit::sharedInstance().showCenter();
}

std::string TZMGPPChannelSingleton::jsonStringFromDictionary(const Json::Value &dictionary)
{
    return TZMGOrderVerifyManager::jsonStringFromDictionary(dictionary);
}

void TZMGPPChannelSingleton::ppVerifyingUpdatePassCallBack()
{
    host::debugLog("%s(%d): 验证游戏版本完毕回调", __func__, __LINE__);
    // Only the first passed check after a login start opens the login view; any other check (the
    // public update check) is the host's to hear.
    if (upDateTag == 1) {
        // Moved on before the login view opens, so a further pass goes to the notification until
        // startLogin sets the tag back to 1.
        upDateTag = 2;
        PPAppPlatformKit::sharedInstance().showLogin();
        return;
    }
    host::NotificationCenter::defaultCenter().postNotification(kCheckAppUpdatePassNotification);
}

void TZMGPPChannelSingleton::ppLoginStrCallBack(const std::string &token)
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    // With no delegate the token is neither handed over nor saved, yet the user info is still
    // asked for below.
    if (auto delegate = info->delegate()) {
        delegate->userLoginSuccessWithVerifyData(packageJsonDataWithToken(token, std::string(), 4));
        // Saved only after the host has the record; the saved uid stays as it was.
        TZMGGameInfo::LoginSession session;
        session.token = vesk::Text(token);
        // The same type 4 that the verification record above carries; change the two together.
        session.loginType = 4;
        info->setLoginSession(session);
    }
    PPAppPlatformKit::sharedInstance().getUserInfoSecurity();
}

void TZMGPPChannelSingleton::ppLogOffCallBack()
{
    host::debugLog("%s(%d): PP注销的回调", __func__, __LINE__);
    clearAccount();
    if (auto delegate = TZMGGameInfo::sharedInstance()->delegate())
        delegate->userLogout();
}

void TZMGPPChannelSingleton::requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    if (!goods)
        return;
    currentGoodInfo = goods;
    // Taken when the payment starts and held weakly, so the order's answer reaches the screen that
    // asked for it, or none if that screen has gone.
    const std::weak_ptr<TZMGHUDProtocol> hud = hudDelegate();
    ToastUtils::showLoadingAnimationForView(presentingWindow());
    createServerOrder(goods, [this, hud, goods](const OrderOutcome &outcome) {
        // Without an order number nothing is handed to the SDK, and an exchange already pending is
        // left alone.
        if (!outcome.orderId) {
            if (auto delegate = hud.lock())
                delegate->cleanBlackView();
            ToastUtils::hideAllLoadingAnimationForView(presentingWindow());
            failedOrder(hud, outcome.answer.get());
            return;
        }
        // The cover goes up before the SDK's pages can appear; cleanHudCover takes it down when a
        // result or a page close is reported.
        if (auto delegate = hud.lock())
            delegate->addBlackViewToUp();
        ToastUtils::hideAllLoadingAnimationForView(presentingWindow());

        // The exchange is of this payment's goods, even when a newer payment has started meanwhile. The
        // SDK takes whole yuan: the fraction is cut off (12.99 gives 12); the verification later sends
        // the exact price.
        const TZMGAmount price = goods->price();
        // The SDK takes an int, so the amount is held within its range before the cast: 3000000000
        // yuan would go out as 2147483647 instead of wrapping.
        const int64_t yuan = std::clamp<int64_t>(price.truncatedYuan(), INT_MIN, INT_MAX);
        const vesk::Text name = textOf(goods->goods_name());
        const vesk::Text roleId = TZMGGameInfo::sharedInstance()->roleID;
        // Stored before the SDK is called, so a result finds it however soon it comes. There is
        // one slot: a newer exchange replaces the one before it.
        m_pendingExchange = PendingExchange{textOf(goods->goods_register_id()), outcome.orderId, price, name};
        PPAppPlatformKit::sharedInstance().exchangeGoods(static_cast<int>(yuan), *outcome.orderId,
                                                         name.value_or(std::string()),
                                                         roleId.value_or(std::string()), 0);
    });
}

void TZMGPPChannelSingleton::cleanHudCover()
{
    if (auto delegate = hudDelegate())
        delegate->cleanBlackView();
}

void TZMGPPChannelSingleton::ppPayResultCallBack(int code)
{
    cleanHudCover();
    host::debugLog("%s(%d): 兑换回调返回编码%d", __func__, __LINE__, code);
    // Any other code leaves the exchange pending, so a recharge page closed later with code 2 can
    // still have it verified.
    if (code == 0)
        verifyPendingExchange("paid result");
}

void TZMGPPChannelSingleton::ppCloseWebViewCallBack(int code)
{
    cleanHudCover();
    host::debugLog("%s(%d): 当前关闭的WEB页面回调是%d", __func__, __LINE__, code);
    // Only code 2 leads to verification; after other codes the exchange stays pending.
    if (code == 2)
        verifyPendingExchange("closed recharge page");
}

void TZMGPPChannelSingleton::ppClosePageViewCallBack(int code)
{
    host::debugLog("%s(%d): 当前关闭的VIEW页面回调是%d", __func__, __LINE__, code);
}

void TZMGPPChannelSingleton::verifyPendingExchange(const char *cause)
{
    if (!m_pendingExchange) {
        host::debugLog("vesk: PP %s with no exchange pending; nothing to verify", cause);
        return;
    }
    // Copied and cleared before verification starts, which is what makes it happen once: a paid
    // result with code 0 takes the exchange, and a page close with code 2 after it finds none and
    // only logs.
    const PendingExchange exchange = *m_pendingExchange;
    m_pendingExchange.reset();
    std::make_shared<TZMGOrderVerifyManager>()->verifyOrderWithGoodsRegisterID(
        exchange.goodsRegisterId, exchange.orderId, exchange.price, exchange.goodsName);
}

void TZMGPPChannelSingleton::resetForTesting()
{
    upDateTag = 0;
    currentGoodInfo.reset();
    gameStatusBarHidden = false;
    m_pendingExchange.reset();
    setHudDelegate({});
}
