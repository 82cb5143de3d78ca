/*
 * Chains two logins: the publisher SDK signs the player in, and its login record then goes to the
 * developer server, whose auth value is kept in the user defaults. login() starts the SDK's part,
 * userLoginSuccessWithVerifyData() carries on with autoLoginWithAuthValue(), and the callbacks
 * given there either store the id or open the SDK's login again. userLogout() clears what a login
 * left behind and leads back to login(). The SDK is handed weak pointers to the one shared
 * instance.
 */
#include "NorvaneShell/NorvaneManager.h"

#include "Common/TZMGUserDefaultConfig.h"
#include "NorvaneShell/NorvaneShell.h"
#include "OuterInterface/TZMGSDK.h"
#include "operation/StatisticsDelegate.h"
#include "User/CVUserSession.h"

#include "platform/linux/CCInfoPlist.h"

#include <json/json.h>

namespace {

vesk::Text plistText(const char *key)
{
    return tern2d::CCInfoPlist::stringForKey(key);
}

void storeUserId(const std::string &value)
{
    if (!TZMGUserDefaultConfig::setKey(NorvaneManager::kUserIdKey, value))
        CVLog("NorvaneManager: the user id could not be written");
}

} // namespace

NorvaneManager *NorvaneManager::ShareSelf()
{
    // Owned for the process: the SDK holds it weakly as data source and delegate.
    static const std::shared_ptr<NorvaneManager> instance(new NorvaneManager());
    return instance.get();
}

void NorvaneManager::didFinishLaunchingWithOptions()
{
    // self() gives a usable pointer only because ShareSelf() places the object in a shared_ptr;
    // for an object held in another way it would be expired.
    TZMGSDK::setGameInfoDataSource(std::weak_ptr<TZMGGameInfoDataSource>(self()));
    TZMGSDK::setDebugMode(isDebug());
    // The game's scripts open the SDK's own screens (customer service) through the class bridge.
    registerNorvaneScriptMethods();
}

void NorvaneManager::initConnection()
{
    // The app id stays empty until thirdPartyChannel_AppID() is next asked for and fills it.
    APP_ID.clear();
    if (autoLoginAfterInit())
        login();
}

void NorvaneManager::login()
{
    StatisticsDelegate::GetNowDelegate()->onEventActionID("4");
    TZMGSDK::startLogin(true, std::weak_ptr<TZMGUserAccountDelegate>(self()));
}

void NorvaneManager::buy(const PayInfo *)
{
    TZMGSDK::startPaymentWithDelegate(std::weak_ptr<TZMGPaymentDelegate>(self()), getRoleId(), std::string("1"));
}

void NorvaneManager::EnterPlatformCenter()
{
    TZMGSDK::enterUserCenter();
}

// Only asks the SDK to log out; the session and the stored id are cleared in userLogout(), the
// delegate's callback.
void NorvaneManager::PlatFormLoginout()
{
    TZMGSDK::startLogoutWithDelegate(std::weak_ptr<TZMGUserAccountDelegate>(self()));
}

std::string NorvaneManager::getSDKVersion()
{
    return TZMGSDK::SDKVersion();
}

// Reads the same user default that storeUserId() here and NorvaneStatistics write, so it follows
// the latest login or logout.
vesk::Text NorvaneManager::userID()
{
    return TZMGUserDefaultConfig::getTextForKey(kUserIdKey);
}

vesk::Text NorvaneManager::appKey()
{
    return plistText("TZAppKey");
}

vesk::Text NorvaneManager::appSecrect()
{
    return plistText("TZSecret");
}

vesk::Text NorvaneManager::channelID()
{
    return plistText("TZChannel");
}

vesk::Text NorvaneManager::orderPushInfo()
{
    const std::string gameCode = vesk::textOrNull(tern2d::CCInfoPlist::stringForKeyInDictionary("GameSet", "gameCode"));
    const std::string site = vesk::textOrNull(tern2d::CCInfoPlist::stringForKeyInDictionary("GameSet", "site"));
    return "{\"gameCode\":\"" + gameCode + "\", \"site\":\"" + site + "\", \"mode\":\"" + getModeValue() +
           "\", \"area\":\"" + getAreaId() + "\"}";
}

vesk::Text NorvaneManager::thirdPartyChannel_AppID()
{
    const vesk::Text appId = plistText("AppID");
    // A missing entry empties APP_ID, while the caller still receives null.
    APP_ID = appId.value_or(std::string());
    return appId;
}

vesk::Text NorvaneManager::thirdPartyChannel_AppKey()
{
    return plistText("AppKey");
}

vesk::Text NorvaneManager::thirdPartyChannel_loginID()
{
    return plistText("KYAppKey");
}

void NorvaneManager::userLoginSuccessWithVerifyData(const Json::Value &verifyData)
{
    if (isInInit())
        disableLoginBtn();
    StatisticsDelegate::GetNowDelegate()->onEventActionID("5");
    // The member is looked up only on an object, since JsonCpp does not allow operator[] with a
    // key on, say, an array or a string. When "data" is absent or not a string the token is empty,
    // and the login is still attempted.
    const Json::Value &data = verifyData.isObject() ? verifyData["data"] : Json::Value::nullSingleton();
    const std::string accessToken = data.isString() ? data.asString() : std::string();
    std::weak_ptr<NorvaneManager> weak = self();
    autoLoginWithAuthValue(
        std::string(), getAuthValueTypeByCurrentSite(), accessToken,
        [weak] {
            // The auth value is read when the login has succeeded, not captured beforehand, so the
            // stored id belongs to this login.
            if (auto manager = weak.lock())
                storeUserId(manager->getCurrentAuthValue());
        },
        [weak] {
            // A refused developer login opens the publisher login again, without the saved session.
            if (auto manager = weak.lock())
                TZMGSDK::startLogin(false, std::weak_ptr<TZMGUserAccountDelegate>(weak));
        });
}

void NorvaneManager::userLogout()
{
    // The developer session goes with the publisher's, as the developer build's logout ends it: otherwise
    // the game is told of a logged-out account (getUserInfos) until the next login replaces it.
    CVUserSession::sharedInstance()->clearSessionAndCache(true);
    storeUserId(std::string());
    GameLoginout();
    // Comes last, so that the new login starts with the session cleared, the stored id emptied and
    // the game told.
    login();
}

std::string NorvaneManager::maskedOrderInfo(const Json::Value &orderInfo)
{
    static const char *const kSecretKeys[] = {"receipt", "token", "password", "sign", "accessToken"};
    // Works on a copy, so the caller's order keeps its real values. For example
    // {"id":7,"token":"x"} is returned as {"id":7,"token":"***"}.
    Json::Value shown = orderInfo;
    if (shown.isObject()) {
        // Without the isMember() test the assignment would add each missing key to the output.
        for (const char *key : kSecretKeys)
            if (shown.isMember(key))
                shown[key] = "***";
    }
    Json::StreamWriterBuilder writer;
    // An empty indentation puts the whole text on one line, which suits a log entry.
    writer["indentation"] = "";
    return Json::writeString(writer, shown);
}

void NorvaneManager::paymentSuccessedOrderInfo(const Json::Value &orderInfo)
{
    CVLogDebug("payment Info:%s", maskedOrderInfo(orderInfo).c_str());
    StatisticsDelegate::GetNowDelegate()->onCharge(0.0, std::string(), std::string(), std::string(), std::string());
}

void NorvaneManager::paymentFailedOrderInfo(const Json::Value &orderInfo)
{
    CVLogDebug("payment Info:%s", maskedOrderInfo(orderInfo).c_str());
}
