// The publisher analytics' public face: starts analytics with the app key and channel, keeps the
// session values the host sets, writes click, login, registration, recharge and event records under
// the log roots, follows the app's life cycle into sessions and starts the log upload. Main thread,
// except onEventActionID, which any thread may call. No operation reports a failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Tzlib
{
public:
    using Text = std::optional<std::string>;

    // Starts analytics: key ("(null)" when absent), channel ("UNKNOWN" when absent), session values
    // "0", level 0, and the five life-cycle observers. When the app has already finished launching the
    // launch handler runs at once, so a late start still gets its session, records and upload thread.
    static void onStart(const Text &appKey, const Text &channelId);
    // The stored channel; "(null)" before analytics has started.
    static std::string popularizeChannelID();
    static std::string TZDeviceID();
    static std::string userIP();

    static void setAccountId(const Text &value);
    static void setServer(const Text &value);
    static void setRoleId(const Text &value);
    static void setRoleName(const Text &value);
    static void setLevel(int32_t value);
    static void setUserID(const Text &value);

    static void SDKStart();
    static void loginClick();
    static void onLogin();
    static void registerClick();
    static void onRegister();
    static void chargeClick();
    static void online();
    static void onEvent(const Text &eventText);
    static void onEventActionID(const Text &actionId);
    // An SDK event with an empty description: date, "0", code and an empty last field.
    static void onSDKEvent(const Text &eventCode, const Text &date);

    // These record nothing.
    static void onCharge(double amount, const Text &productId, const Text &productName, const Text &payId,
                         const Text &payName);
    static void onItemBuy(const Text &commodityId, const Text &commodityName, int32_t commodityCount,
                          const Text &goldId, const Text &goldName, int32_t goldCount);
    static void onItemUse(const Text &commodityId, const Text &commodityName, int32_t commodityCount);
    static void onUpgrade(int32_t level);

    // The life-cycle handlers the observers call.
    static void didFinishLaunchingApplication();
    static void didBecomeActive();
    static void willResignActive();
    static void didEnterBackground();
    static void willTerminate();

    // The background threshold: a return after more than this starts a new session.
    static constexpr long kSessionGapSeconds = 30;

    // Removes the observers and forgets the start (tests).
    static void resetForTesting();
};
