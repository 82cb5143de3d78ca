// The channel dispatcher: routes the SDK start, login, logout, payment and user centre to the adapter
// of the host's channel and writes the SDK's flow events around them; fills the orientation list of
// SDK screens. Also the static helpers the whole SDK uses: the separator and timestamp of the analytics
// event texts, and the device id of the login record. No state of its own: the channel is read from
// the host's data source on every call. The dispatcher runs on the main thread; the helpers on any.
#pragma once

#include "Common/VeskText.h"

#include <functional>
#include <memory>
#include <string>

class TZMGBaseChannelSingleton;
class TZMGGoodsInfoModel;
class TZMGHUDProtocol;

class TZMGGlobleChannelFunction
{
public:
    // SDK start: the header event, the orientation list, the init event, then the adapter's start.
    static void instanceChannel();
    // Fills TZMGGameInfo's interfaceArr from Info.plist's "UISupportedInterfaceOrientations".
    static void instanceDeviceOrientation();
    static void startLogin(bool autoLogin);
    static void startLogout();
    // `hud` none: the adapter shows its own loading indicator and toasts on the window.
    static void startPaymentWithGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                               const std::shared_ptr<TZMGHUDProtocol> &hud);
    static void enterUserCenter();

    // The adapter of a channel id; none for an id no adapter serves.
    static TZMGBaseChannelSingleton *adapterForChannel(const vesk::Text &channelId);
    // The adapter the payment of the current channel goes to (a test's stand-in included); none when
    // the channel has no adapter.
    static TZMGBaseChannelSingleton *currentPaymentAdapter();
    // Tests see every adapter the dispatcher reaches, and may answer another in its place (an empty
    // function restores the table's).
    using AdapterInterceptor =
        std::function<TZMGBaseChannelSingleton *(const std::string &channelId, TZMGBaseChannelSingleton *adapter)>;
    static void setAdapterInterceptorForTesting(AdapterInterceptor interceptor);

    // The one-character text of code 1 that separates the fields of an event text.
    static std::string tabStr();
    // Now on the wall clock in the process's time zone, "yyyyMMddHHmmss".
    static std::string curDate();
    // From system version 7.0 on the advertising identifier (36 characters, upper case); below it the
    // MAC address, or "" when that cannot be read. Never nil.
    static std::string deviceID();
    // "%02X:%02X:%02X:%02X:%02X:%02X" of the link-level address of "en0"; nil when there is none.
    static vesk::Text getMacAddress();

    // Tests point the MAC lookup at another interface name ("" restores "en0").
    static void setMacInterfaceForTesting(const std::string &name);
};
