// The platform delegate: the build's login and purchase channel, its class named by the Info.plist key
// "Platform_Type". The base class logs in with the developer's own accounts (a cached token, else the
// login screen) and hands purchases to the payment delegate "Platform_Pay_Type" names; channel classes
// register under their name, override what they serve and use the helpers. Main thread.
#pragma once

#include "common/utils/CVClassRegistry.h"
#include "common/utils/CVLog.h"

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>

struct PayInfo;

// The payment delegate a build names under "Platform_Pay_Type". It reports a finished payment through
// the platform delegate's chargeForPayInfo.
class CorvelPayDelegate
{
public:
    virtual ~CorvelPayDelegate() = default;
    // The order to pay, or null when there is none (a channel that prices its own products).
    virtual void buy(const PayInfo *payInfo) = 0;
    virtual bool openURL(const std::string &url, const std::string &sourceApplication,
                         const std::string &annotation) = 0;
    // Payment delegate classes register here under their name; the function makes a new delegate,
    // which the platform delegate then owns.
    static void registerClass(const std::string &name, CVClassRegistry<CorvelPayDelegate>::SharedInstance make);
};

namespace host {
namespace ui {
class ViewController;
}
} // namespace host

class CorvelDelegate
{
public:
    // The name the base class registers under.
    static const char *const kClassName;

    virtual ~CorvelDelegate() = default;

    // The base class's shared instance.
    static CorvelDelegate *ShareSelf();
    // The shared instance of the class Info.plist names. When none is named or the name is not
    // registered there is no delegate: the answer is a stand-in whose every call does nothing (logged
    // once), so callers never meet null.
    static CorvelDelegate *GetNowDelegate();
    // Switches the engine's touch dispatch on or off.
    static void SetTouchEnable(bool enable);
    static void registerClass(const std::string &name, CVClassRegistry<CorvelDelegate>::SharedInstance shared);

    // Starts the login: the base class logs in at once.
    virtual void initConnection();
    virtual void login();
    // The channel's member centre (the base class has none).
    virtual void EnterPlatformCenter() {}
    // The game's view is installed as the window's root.
    virtual void onGameViewInited(host::ui::ViewController *rootViewController) { (void)rootViewController; }

    virtual void didFinishLaunchingWithOptions() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    virtual bool handleUrl(const std::string &url)
    {
        (void)url;
        return true;
    }
    virtual bool openURL(const std::string &url, const std::string &sourceApplication, const std::string &annotation);

    // Hands the order to the payment delegate, made on the first purchase.
    virtual void buy(const PayInfo *payInfo);
    // A finished payment, reported by the payment delegate.
    virtual void chargeForPayInfo(const PayInfo &payInfo, const CVText &receipt);
    // Clears the session and its kept keys, logs the game out when it runs, then logs in again.
    virtual void PlatFormLoginout();
    virtual std::string getSDKVersion() { return std::string(); }

    // Helpers for channel classes.
    void autoLoginWithAuthValue(const std::string &authValue, int authValueType, const std::string &accessToken,
                                std::function<void()> success, std::function<void()> fail);
    void showProgress(const std::string &text);
    void closeProgress();
    std::string getSDKUserId() const;
    // The current order's source number becomes `order` (the channel's own order number).
    void SetPlatOder(const std::string &order);
    // Only while the game runs: events 102 and 103, then state 3.
    void GameLoginout();
    bool isInInit() const;
    bool IsInRunning() const;
    int getAuthValueTypeByCurrentSite() const;
    static int authValueTypeForSite(const std::string &site);
    std::string getCurrentAuthValue() const;
    void ExitApplication();
    // SDK version above 1: a JSON record of address, device, app, token and user; else the token.
    std::string dealToken(const std::string &token, const std::string &userId, const std::string &appId) const;
    std::string getRoleId() const;
    std::string getAreaId() const;
    bool isDebug() const;
    std::string getModeValue() const;
    std::string getCurrentHost() const;
    void alertApplicationCloseTip(const std::string &message);
    bool autoLoginAfterInit() const;
    void disableLoginBtn();

    // The payment delegate, once made.
    CorvelPayDelegate *payDelegate() const { return m_payDelegate.get(); }

    std::string APP_ID;
    std::string TZAppKey;
    std::string appleUpdateViewURL;

    // The address "userip" carries in the token record.
    static const char *const kTokenRecordAddress;

protected:
    CorvelDelegate() = default;
    // The login screen over the window's root screen.
    virtual void presentLoginScreen();

private:
    std::unique_ptr<CorvelPayDelegate> m_payDelegate;
};

// The current delegate, stored when the business manager's initialisation completes; null before.
extern CorvelDelegate *_CorvelDelegate;
