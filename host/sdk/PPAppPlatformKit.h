// The PP channel's SDK, simulated: its shared platform object (configuration, login view, logout, user
// centre, exchange of goods) and the delegate protocol through which it reports back. The simulation
// has no screens or network of its own: it records every call with its arguments, in order, in one log
// shared with PPUIKit, and tests play the SDK's part by calling the registered delegate on the main
// thread. Main thread.
#pragma once

#include <string>
#include <vector>

namespace host {

// What the PP SDK tells the app that configured it.
class PPAppPlatformKitDelegate
{
public:
    virtual ~PPAppPlatformKitDelegate() = default;
    // The game-version check passed.
    virtual void ppVerifyingUpdatePassCallBack() = 0;
    // A player signed in; `token` is the SDK's login token.
    virtual void ppLoginStrCallBack(const std::string &token) = 0;
    // The player logged off inside the SDK.
    virtual void ppLogOffCallBack() = 0;
    // The exchange ended: 0 paid, anything else not.
    virtual void ppPayResultCallBack(int code) = 0;
    // One of the SDK's web pages closed; 2 after a recharge page.
    virtual void ppCloseWebViewCallBack(int code) = 0;
    // One of the SDK's own views closed.
    virtual void ppClosePageViewCallBack(int code) = 0;
};

// One call into the simulated SDK: the selector as the SDK names it ("setAppId:AppKey:", or
// "PPUIKit checkGameUpdate" for the UI class) and its arguments as texts (flags "YES"/"NO").
struct PPSdkCall
{
    std::string selector;
    std::vector<std::string> args;

    bool operator==(const PPSdkCall &other) const { return selector == other.selector && args == other.args; }
};

// The calls made so far into either class of the simulated SDK.
class PPSdkCallLog
{
public:
    static std::vector<PPSdkCall> calls();
    static void record(PPSdkCall call);
    // Forgets the calls (a test's clean slate).
    static void clear();
    // The text a pointer argument is recorded as.
    static std::string pointerText(const void *pointer);
};

class PPAppPlatformKit
{
public:
    static PPAppPlatformKit &sharedInstance();

    void setAppId(int appId, const std::string &appKey);
    void setRechargeAmount(int amount);
    void setIsLongComet(bool value);
    void setIsLogOutPushLoginView(bool value);
    void setIsOpenRecharge(bool value);
    void setCloseRechargeAlertMessage(const std::string &message);
    // Not retained: the app keeps its delegate alive.
    void setDelegate(PPAppPlatformKitDelegate *delegate);
    PPAppPlatformKitDelegate *delegate() const { return m_delegate; }

    void showLogin();
    void getUserInfoSecurity();
    void PPlogout();
    void showCenter();
    // Opens the SDK's exchange of `price` whole yuan for the app's order `billNo`.
    void exchangeGoods(int price, const std::string &billNo, const std::string &billTitle, const std::string &roleId,
                       int zoneId);

    // Forgets the delegate and the call log.
    void resetForTesting();

private:
    PPAppPlatformKit() = default;
    PPAppPlatformKitDelegate *m_delegate = nullptr;
};

} // namespace host
