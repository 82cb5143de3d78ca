// The dispatcher's channel table and the routing of the SDK's requests through it.
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/AllChannel/TZMG91ChannelSingleton.h"
#include "Business/AllChannel/TZMGKYChannelSingleton.h"
#include "Business/AllChannel/TZMGPPChannelSingleton.h"
#include "Business/AllChannel/TZMGTBChannelSingleton.h"
#include "Business/AllChannel/TZMGAppStoreChannelSingleton.h"
#include "Business/AllChannel/TZMGZarChannelSingleton.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "device/DeviceProfile.h"
#include "platform/linux/CCInfoPlist.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace {

const char *const kThirdPartyInit = "第三方SDK启动/初始化";
const char *const kPublisherInit = "诺凡SDK启动/初始化";

// One channel: its init event text, how its adapter is found (none: no adapter in this build), and
// which requests reach the adapter.
struct ChannelRow
{
    // Matched against the game's channel ID by its whole text.
    const char *channelId;
    const char *initText;
    TZMGBaseChannelSingleton *(*adapter)();
    // When false, start-up still sends its events and stores the orientations; only the adapter's
    // own instanceChannel is left out.
    bool instance;
    bool login;
    bool logout;
    bool hostLogout; // the host's userLogout after the adapter's logout
    bool payment;
    bool userCenter;
    // Run on the adapter before each payment with whether no HUD delegate was given; may be none.
    void (*preparePayment)(TZMGBaseChannelSingleton &adapter, bool withoutHud);
};

// Gives each adapter's sharedInstance the same function type, so the table can hold a plain
// pointer to it. The instance is asked for only when a request needs it, not when the table is
// built.
template <class Adapter> TZMGBaseChannelSingleton *adapterOf()
{
    return Adapter::sharedInstance();
}

// The own channel closes its payment selection by itself when no screen started the payment.
void prepareZarPayment(TZMGBaseChannelSingleton &adapter, bool withoutHud)
{
    // A test's stand-in may answer in the adapter's place.
    if (auto *zar = dynamic_cast<TZMGZarChannelSingleton *>(&adapter))
        zar->setBackStyle(withoutHud ? TZMGZarChannelSingleton::kDismissStyle : "");
}

// Compared in this order.
const std::array<ChannelRow, 7> kChannels = {{
    {"3006", kThirdPartyInit, adapterOf<TZMG91ChannelSingleton>, true, true, true, true, true, true, nullptr},
    {"2001", kPublisherInit, adapterOf<TZMGAppStoreChannelSingleton>, false, true, true, true, true, false, nullptr},
    {"4001", kPublisherInit, adapterOf<TZMGZarChannelSingleton>, false, true, true, true, true, false,
     prepareZarPayment},
    {"3009", kThirdPartyInit, adapterOf<TZMGTBChannelSingleton>, true, true, true, false, true, true, nullptr},
    {"3003", kThirdPartyInit, adapterOf<TZMGPPChannelSingleton>, true, true, true, true, true, true, nullptr},
    {"3016", kThirdPartyInit, adapterOf<TZMGKYChannelSingleton>, true, true, true, false, true, true, nullptr},
    // Known to the dispatcher, served by no adapter.
    {"3018", kThirdPartyInit, nullptr, false, false, false, false, false, false, nullptr},
}};

// When set, it has the last word on the adapter for a request and may replace it or answer null.
TZMGGlobleChannelFunction::AdapterInterceptor s_interceptor;

// Null for a missing ID as well as for one not in the table. A found row points into the constant
// table, so it stays valid.
const ChannelRow *rowOf(const vesk::Text &channelId)
{
    if (!channelId)
        return nullptr;
    for (const ChannelRow &row : kChannels)
        if (*channelId == row.channelId)
            return &row;
    return nullptr;
}

// Looked up anew for each request, so a changed channel ID counts from the next request on.
const ChannelRow *currentRow()
{
    return rowOf(TZMGGameInfo::sharedInstance()->channelID());
}

// The interceptor is asked even when the row has no adapter, so it can supply one. Callers check
// the request's flag first: a request switched off in the table, such as any for "3018", ends
// without this message.
TZMGBaseChannelSingleton *adapterOfRow(const ChannelRow &row)
{
    TZMGBaseChannelSingleton *adapter = row.adapter ? row.adapter() : nullptr;
    if (s_interceptor)
        adapter = s_interceptor(row.channelId, adapter);
    if (!adapter)
        std::fprintf(stderr, "vesk: channel %s has no adapter in this build; request dropped\n", row.channelId);
    return adapter;
}

void sendEvent(const std::string &text)
{
    Tzlib::onEvent(text);
}

// The orientation's value: the interface-orientation mask bit from system 6.0 on, the orientation's own
// number below.
struct OrientationEntry
{
    const char *name;
    const char *mask;
    const char *value;
};
// Each mask is 1 shifted left by the value: LandscapeLeft has value 4 and mask 16, LandscapeRight
// 3 and 8. instanceDeviceOrientation takes the upside-down entry by its index 1, so the order of
// the rows matters.
const OrientationEntry kOrientations[] = {
    {"UIInterfaceOrientationPortrait", "2", "1"},
    {"UIInterfaceOrientationPortraitUpsideDown", "4", "2"},
    {"UIInterfaceOrientationLandscapeLeft", "16", "4"},
    {"UIInterfaceOrientationLandscapeRight", "8", "3"},
};

} // namespace

// Reads the table only: the interceptor is not asked and a missing adapter is not reported.
TZMGBaseChannelSingleton *TZMGGlobleChannelFunction::adapterForChannel(const vesk::Text &channelId)
{
    const ChannelRow *row = rowOf(channelId);
    return row && row->adapter ? row->adapter() : nullptr;
}

// Finds the adapter that a payment would use now, interceptor included, but without the message of
// adapterOfRow. Null when the channel is unknown or takes no payments.
TZMGBaseChannelSingleton *TZMGGlobleChannelFunction::currentPaymentAdapter()
{
    const ChannelRow *row = currentRow();
    if (!row || !row->payment)
        return nullptr;
    TZMGBaseChannelSingleton *adapter = row->adapter ? row->adapter() : nullptr;
    return s_interceptor ? s_interceptor(row->channelId, adapter) : adapter;
}

void TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(AdapterInterceptor interceptor)
{
    // An empty function switches the interception off again.
    s_interceptor = std::move(interceptor);
}

// Sends the header event, stores the orientations, sends the init event and only then starts the
// adapter, which can therefore rely on interfaceArr being filled in. An unknown channel still gets
// both events, the second with the publisher's text, but no adapter.
void TZMGGlobleChannelFunction::instanceChannel()
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    const host::DeviceProfile profile = host::DeviceProfile::current();
    sendEvent(vesk::headerEventText({vesk::textOrNull(info->appKey()), kTZMGSDKVersion,
                                     profile.systemName + profile.systemVersion, vesk::textOrNull(info->channelID()),
                                     Tzlib::TZDeviceID(), vesk::textOrNull(info->userID()),
                                     vesk::textOrNull(tern2d::CCInfoPlist::stringForKey("CFBundleShortVersionString"))}));
    instanceDeviceOrientation();

    const ChannelRow *row = currentRow();
    sendEvent(vesk::flowEventText("110001", row ? row->initText : kPublisherInit));
    if (row && row->instance) {
        if (TZMGBaseChannelSingleton *adapter = adapterOfRow(*row))
            adapter->instanceChannel();
    }
}

// Translates the Info.plist orientations in their own order and drops names the table does not
// know. On a phone with system 9.0, portrait, upside down and landscape left become "2", "4",
// "16", and the phone rule then leaves "2", "16".
void TZMGGlobleChannelFunction::instanceDeviceOrientation()
{
    const host::DeviceProfile profile = host::DeviceProfile::current();
    const bool maskBits = profile.systemVersionNumber() >= 6.0;
    std::vector<std::string> list;
    for (const std::string &entry : tern2d::CCInfoPlist::stringArrayForKey("UISupportedInterfaceOrientations")) {
        for (const OrientationEntry &known : kOrientations)
            if (entry == known.name)
                list.push_back(maskBits ? known.mask : known.value);
    }
    // A phone never turns SDK screens upside down.
    if (profile.idiom == host::DeviceIdiom::Phone) {
        // Must come from the same column as the list: "2" is upside down among the plain values
        // but portrait among the masks.
        const std::string upsideDown = maskBits ? kOrientations[1].mask : kOrientations[1].value;
        list.erase(std::remove(list.begin(), list.end(), upsideDown), list.end());
    }
    // Replaces the former list, so a repeated call does not add entries twice; without a known
    // orientation it ends up empty.
    TZMGGameInfo::sharedInstance()->interfaceArr = std::move(list);
}

void TZMGGlobleChannelFunction::startLogin(bool autoLogin)
{
    // Sent before the channel is looked up, so it goes out even when no adapter takes the login.
    sendEvent(vesk::flowEventText("110011", "弹出登录窗口"));
    const ChannelRow *row = currentRow();
    if (row && row->login) {
        if (TZMGBaseChannelSingleton *adapter = adapterOfRow(*row))
            adapter->startLogin(autoLogin);
    }
}

// Sends no event of its own. A missing adapter does not end the method, so the host still hears of
// the logout where the row asks for it; the rows "3009" and "3016" leave that call out.
void TZMGGlobleChannelFunction::startLogout()
{
    const ChannelRow *row = currentRow();
    if (!row || !row->logout)
        return;
    if (TZMGBaseChannelSingleton *adapter = adapterOfRow(*row))
        adapter->startLogout();
    if (row->hostLogout) {
        if (auto delegate = TZMGGameInfo::sharedInstance()->delegate())
            delegate->userLogout();
    }
}

void TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                                               const std::shared_ptr<TZMGHUDProtocol> &hud)
{
    sendEvent(vesk::flowEventText("110051", "选择指定商品，发起创建订单请求"));
    const ChannelRow *row = currentRow();
    if (!row || !row->payment)
        return;
    TZMGBaseChannelSingleton *adapter = adapterOfRow(*row);
    if (!adapter)
        return;
    // Without a HUD from the caller the adapter serves as its own. The caller's HUD is handed over
    // as a weak pointer, so this call does not keep it alive.
    adapter->setHudDelegate(hud ? std::weak_ptr<TZMGHUDProtocol>(hud) : adapter->selfAsHud());
    // Runs before every payment, with or without a HUD, so a back style set for the previous
    // payment does not carry over. It has to come before the request, which may open the screen
    // that uses it.
    if (row->preparePayment)
        row->preparePayment(*adapter, !hud);
    adapter->requestPaymentByGoodsInfoModel(goods);
}

void TZMGGlobleChannelFunction::enterUserCenter()
{
    const ChannelRow *row = currentRow();
    // The rows "2001" and "4001" have this off, so for them the request ends here without a
    // message.
    if (row && row->userCenter) {
        if (TZMGBaseChannelSingleton *adapter = adapterOfRow(*row))
            adapter->enterUserCenter();
    }
}
