// The developer layer's platform delegate for the publisher SDK: the layer's connect, login, buy,
// member centre and logout become calls of TZMGSDK; towards the SDK it answers the game information
// from Info.plist and the user defaults and hears the account and payment callbacks. A publisher login
// becomes the developer server's login with the login record as access token. No state of its own.
// Registered as "NorvaneManager". Main thread.
#pragma once

#include "OuterInterface/TZMGHostProtocols.h"
#include "operation/CorvelDelegate.h"

#include <memory>
#include <string>

class NorvaneManager : public CorvelDelegate,
                       public TZMGGameInfoDataSource,
                       public TZMGUserAccountDelegate,
                       public TZMGPaymentDelegate,
                       public std::enable_shared_from_this<NorvaneManager>
{
public:
    static constexpr const char *kClassName = "NorvaneManager";
    // The user default that holds the developer platform's auth value of the logged-in player.
    static constexpr const char *kUserIdKey = "userid";

    static NorvaneManager *ShareSelf();

    // CorvelDelegate.
    void didFinishLaunchingWithOptions() override;
    void initConnection() override;
    void login() override;
    // The layer's payment record is not read: the store lets the player choose.
    void buy(const PayInfo *payInfo) override;
    void EnterPlatformCenter() override;
    void PlatFormLoginout() override;
    std::string getSDKVersion() override;
    void applicationWillResignActive() override {}
    void applicationDidBecomeActive() override {}
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    // TZMGGameInfoDataSource, read anew on every request.
    vesk::Text userID() override;
    vesk::Text appKey() override;
    vesk::Text appSecrect() override;
    vesk::Text channelID() override;
    vesk::Text orderPushInfo() override;
    // Also becomes APP_ID, the app id of the developer auto-login.
    vesk::Text thirdPartyChannel_AppID() override;
    vesk::Text thirdPartyChannel_AppKey() override;
    vesk::Text thirdPartyChannel_loginID() override;

    // TZMGUserAccountDelegate.
    void userLoginSuccessWithVerifyData(const Json::Value &verifyData) override;
    void userLogout() override;

    // TZMGPaymentDelegate: logged (receipts masked); nothing reaches the game.
    void paymentSuccessedOrderInfo(const Json::Value &orderInfo) override;
    void paymentFailedOrderInfo(const Json::Value &orderInfo) override;

    // The order information as the log shows it: receipts, tokens, passwords and signs masked.
    static std::string maskedOrderInfo(const Json::Value &orderInfo);

private:
    NorvaneManager() = default;
    std::weak_ptr<NorvaneManager> self() { return weak_from_this(); }
};
