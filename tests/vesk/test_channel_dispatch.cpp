// The channel dispatcher: the start-up header and flow events in the analytics event log, the channel
// table's routing of the five requests, the host's logout, and the orientation list of SDK screens.
#include "ChannelTest.h"

#include "Business/AllChannel/TZMG91ChannelSingleton.h"
#include "Business/AllChannel/TZMGAppStoreChannelSingleton.h"
#include "Business/AllChannel/TZMGZarChannelSingleton.h"
#include "Business/AllChannel/TZMGKYChannelSingleton.h"
#include "Business/AllChannel/TZMGTBChannelSingleton.h"

#include "Tzlib/Tzlib.h"

#include <filesystem>
#include <map>

namespace {

using F = TZMGGlobleChannelFunction;

// Stands in for a table's adapter and records which requests reach it.
class RecordingAdapter : public TZMGBaseChannelSingleton
{
public:
    // Requests in the order they arrived. The overrides below add to this list without calling the
    // base class, so no real channel work is done.
    std::vector<std::string> calls;
    void instanceChannel() override { calls.push_back("instanceChannel"); }
    // The flag is written into the entry, so the tests also see that the dispatcher passed it on
    // unchanged.
    void startLogin(bool autoLogin) override { calls.push_back(autoLogin ? "startLogin YES" : "startLogin NO"); }
    void startLogout() override { calls.push_back("startLogout"); }
    // The dispatcher's startPaymentWithGoodsInfoModel arrives at the adapter under this name and
    // is recorded as "payment".
    void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &) override
    {
        calls.push_back("payment");
    }
    void enterUserCenter() override { calls.push_back("enterUserCenter"); }
};

class ChannelDispatchTest : public ChannelTest
{
protected:
    // The base set-up runs first because the data source is changed right after it. The key set
    // here is expected again in the log header as "#APPKEY9".
    void SetUp() override
    {
        ChannelTest::SetUp();
        dataSource->key = "APPKEY9";
        writeInfoPlist(std::vector<std::string>{"UIInterfaceOrientationPortrait"});
    }

    // Routes every adapter the dispatcher reaches to `stand`, noting the channel and the table's adapter.
    void interceptInto(const std::shared_ptr<RecordingAdapter> &stand,
                       std::vector<std::pair<std::string, TZMGBaseChannelSingleton *>> &reached)
    {
        // The stand is captured by value and so lives as long as the interceptor. The list is
        // captured by reference, so it must outlive the last request made while this interceptor
        // is installed.
        F::setAdapterInterceptorForTesting([stand, &reached](const std::string &channel, TZMGBaseChannelSingleton *a) {
            reached.emplace_back(channel, a);
            return stand.get();
        });
    }

    // The SDK start and the five requests, in the order a session makes them.
    static void runSession(bool autoLogin)
    {
        F::instanceChannel();
        F::startLogin(autoLogin);
        F::startLogout();
        F::startPaymentWithGoodsInfoModel(goods("6"), nullptr);
        F::enterUserCenter();
    }
};

TEST_F(ChannelDispatchTest, EachChannelWritesItsEventsAndReachesOnlyItsTableAdapter)
{
    // One channel with the start-up text it logs, its adapter in the table, the requests that
    // should reach that adapter and the logouts the host should see.
    struct Case
    {
        vesk::Text channel;
        const char *initText;
        TZMGBaseChannelSingleton *adapter; // the table's; none: nothing reached
        std::vector<std::string> calls;
        int hostLogouts;
    };
    const std::vector<std::string> all = {"instanceChannel", "startLogin YES", "startLogout", "payment",
                                          "enterUserCenter"};
    // Channel 3018 logs the third-party text although it has no adapter, while an unknown or nil
    // channel logs the other one. Host logouts vary even among channels whose adapter gets all
    // five requests.
    const Case cases[] = {
        {std::string("3006"), "第三方SDK启动/初始化", TZMG91ChannelSingleton::sharedInstance(), all, 1},
        {std::string("3009"), "第三方SDK启动/初始化", TZMGBaseChannelSingleton::sharedInstance(), all, 0},
        {std::string("3003"), "第三方SDK启动/初始化", TZMGPPChannelSingleton::sharedInstance(), all, 1},
        {std::string("3016"), "第三方SDK启动/初始化", TZMGKYChannelSingleton::sharedInstance(), all, 0},
        {std::string("3018"), "第三方SDK启动/初始化", nullptr, {}, 0},
        {std::string("9999"), "诺凡SDK启动/初始化", nullptr, {}, 0},
        {std::nullopt, "诺凡SDK启动/初始化", nullptr, {}, 0},
    };
    Tzlib::onStart(std::string("APPKEY9"), std::string("promo7"));
    for (const Case &c : cases) {
        SCOPED_TRACE(vesk::textOrNull(c.channel));
        // Removing the log makes each channel start a new one, which brings the header line back
        // and keeps the line count below exact.
        std::filesystem::remove_all(host::AppPaths::documentsDir() + "NEWRVX");
        dataSource->channel = c.channel;
        account->logouts = 0;
        auto stand = std::shared_ptr<RecordingAdapter>(new RecordingAdapter());
        std::vector<std::pair<std::string, TZMGBaseChannelSingleton *>> reached;
        // Installed anew in each round, because the previous interceptor refers to a list that has
        // gone out of scope.
        interceptInto(stand, reached);

        runSession(true);

        EXPECT_EQ(stand->calls, c.calls);
        for (const auto &hit : reached) {
            // Dereferencing the channel relies on the nil channel reaching no adapter, in which
            // case this loop has no rounds.
            EXPECT_EQ(hit.first, *c.channel);
            EXPECT_EQ(hit.second, c.adapter);
        }
        // Returns the table's own adapter although an interceptor is installed, so the interceptor
        // affects the dispatched requests and not this lookup.
        EXPECT_EQ(F::adapterForChannel(c.channel), c.adapter);
        // The stand merely records startLogout, so a logout counted here was made by the
        // dispatcher, not by the adapter.
        EXPECT_EQ(account->logouts, c.hostLogouts);
        if (!c.calls.empty()) {
            // Without a HUD delegate the adapter is its own.
            EXPECT_EQ(stand->hudDelegate().get(), static_cast<TZMGHUDProtocol *>(stand.get()));
        }

        const auto lines = eventLogLines();
        // One header line and three events. Of the five requests, start, login and payment are
        // logged; logout and user centre are not. This holds for channels without an adapter too.
        ASSERT_EQ(lines.size(), 4u);
        const auto prefix = fields(lines[0]);
        ASSERT_EQ(prefix.size(), 8u) << lines[0];
        // The first five header fields are compared in order. A nil channel appears in the log as
        // the text that textOrNull gives.
        EXPECT_EQ(std::vector<std::string>(prefix.begin(), prefix.begin() + 5),
                  (std::vector<std::string>{"#APPKEY9", "1.08.015", "iPhone OS7.1", vesk::textOrNull(c.channel),
                                            Tzlib::TZDeviceID()}));
        EXPECT_EQ(prefix[7], "2.3.1");
        const std::vector<std::pair<std::string, std::string>> events = {
            {"110001", c.initText}, {"110011", "弹出登录窗口"}, {"110051", "选择指定商品，发起创建订单请求"}};
        for (std::size_t i = 0; i < events.size(); ++i) {
            const auto event = fields(lines[i + 1]);
            ASSERT_EQ(event.size(), 4u) << lines[i + 1];
            EXPECT_EQ(event[0].size(), 14u);
            EXPECT_EQ(event[1], "0");
            EXPECT_EQ(event[2], events[i].first);
            EXPECT_EQ(event[3], events[i].second);
        }
    }
}

TEST_F(ChannelDispatchTest, AppStoreAndOwnChannelsAreRoutedWithoutStartOrUserCentre)
{
    for (const char *channel : {"2001", "4001"}) {
        SCOPED_TRACE(channel);
        dataSource->channel = std::string(channel);
        account->logouts = 0;
        auto stand = std::shared_ptr<RecordingAdapter>(new RecordingAdapter());
        std::vector<std::pair<std::string, TZMGBaseChannelSingleton *>> reached;
        interceptInto(stand, reached);
        runSession(false);
        // The session makes all five requests, but the SDK start and the user centre do not get
        // through to the adapter on these two channels.
        EXPECT_EQ(stand->calls, (std::vector<std::string>{"startLogin NO", "startLogout", "payment"}));
        EXPECT_EQ(account->logouts, 1);
    }
    // Takes the interceptor out before the table itself is checked for the two channels.
    F::setAdapterInterceptorForTesting(nullptr);
    EXPECT_EQ(F::adapterForChannel(std::string("2001")), TZMGAppStoreChannelSingleton::sharedInstance());
    EXPECT_EQ(F::adapterForChannel(std::string("4001")), TZMGZarChannelSingleton::sharedInstance());
}

TEST_F(ChannelDispatchTest, OwnChannelBackStyleFollowsTheHudDelegate)
{
    dataSource->channel = std::string("4001");
    TZMGZarChannelSingleton *zar = TZMGZarChannelSingleton::sharedInstance();
    auto hud = std::make_shared<RecordingHud>();
    // The HUD delegate handed to the dispatcher and the back style the adapter should end up with.
    struct Case
    {
        std::shared_ptr<TZMGHUDProtocol> hud;
        const char *style;
    };
    // Without a HUD delegate: "dismiss", and the adapter is its own HUD.
    for (const Case &c : {Case{nullptr, "dismiss"}, Case{hud, ""}}) {
        // A leftover value is planted so that a dispatch which sets no style fails, including the
        // case that expects an empty one.
        zar->setBackStyle("stale");
        F::startPaymentWithGoodsInfoModel(goods("6"), c.hud);
        EXPECT_EQ(zar->backStyle(), c.style);
        // The cast gives both branches the type TZMGHUDProtocol pointer, so the adapter is
        // compared as the HUD it stands in for.
        EXPECT_EQ(zar->hudDelegate().get(), c.hud ? c.hud.get() : static_cast<TZMGHUDProtocol *>(zar));
    }
    // The adapter is a shared instance that outlives this test, so the delegate is taken off
    // again.
    zar->setHudDelegate({});
}

TEST_F(ChannelDispatchTest, AGivenHudDelegateIsHeldWeakly)
{
    dataSource->channel = std::string("3016");
    auto stand = std::shared_ptr<RecordingAdapter>(new RecordingAdapter());
    std::vector<std::pair<std::string, TZMGBaseChannelSingleton *>> reached;
    interceptInto(stand, reached);
    auto hud = std::make_shared<RecordingHud>();
    F::startPaymentWithGoodsInfoModel(goods("6"), hud);
    EXPECT_EQ(stand->hudDelegate(), hud);
    // This drops the test's own reference. The delegate then reading as null shows that neither
    // the adapter nor the dispatcher kept the HUD alive.
    hud.reset();
    EXPECT_EQ(stand->hudDelegate(), nullptr);
}

TEST_F(ChannelDispatchTest, OrientationListFollowsInfoPlistSystemVersionAndIdiom)
{
    const std::vector<std::string> landscape = {"UIInterfaceOrientationLandscapeLeft",
                                                "UIInterfaceOrientationLandscapeRight"};
    const std::vector<std::string> portraitBoth = {"UIInterfaceOrientationPortrait",
                                                   "UIInterfaceOrientationPortraitUpsideDown"};
    // The orientation names in Info.plist, the device they are read on and the resulting list. A
    // nullopt plist is kept apart from one with an empty array.
    struct Case
    {
        std::optional<std::vector<std::string>> plist;
        const char *version;
        bool pad;
        std::vector<std::string> expected;
    };
    // On 7.x the numbers are UIKit's mask bits, on 5.1 the plain orientation values: landscape
    // left is 4, and 1 << 4 is 16; landscape right is 3, and 1 << 3 is 8. Upside down is left out
    // on a phone. In the last row the unknown name is skipped and the repeated one kept, giving 16
    // twice.
    const Case cases[] = {
        {landscape, "7.1", false, {"16", "8"}},
        {landscape, "5.1", false, {"4", "3"}},
        {portraitBoth, "7.0", false, {"2"}},
        {portraitBoth, "7.0", true, {"2", "4"}},
        {portraitBoth, "5.1", false, {"1"}},
        {portraitBoth, "5.1", true, {"1", "2"}},
        {std::nullopt, "7.0", false, {}},
        {std::vector<std::string>{}, "7.0", false, {}},
        {std::vector<std::string>{"UIInterfaceOrientationLandscapeLeft", "Sideways",
                                  "UIInterfaceOrientationLandscapeLeft"},
         "7.0", false, {"16", "16"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.pad ? " pad" : " phone"));
        writeInfoPlist(c.plist);
        host::DeviceProfile profile = c.pad ? host::DeviceProfile::pad() : host::DeviceProfile::phone();
        // The profile's own version is replaced before it is set, so that idiom and version vary
        // independently.
        profile.systemVersion = c.version;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        // The planted entry shows that the list is rebuilt and not appended to; without it the
        // rows expecting an empty list could pass with nothing done.
        TZMGGameInfo::sharedInstance()->interfaceArr = {"stale"};
        F::instanceDeviceOrientation();
        EXPECT_EQ(TZMGGameInfo::sharedInstance()->interfaceArr, c.expected);
    }
    // An Info.plist whose key holds no array, or no Info.plist at all, gives [] as well.
    std::ofstream(host::AppPaths::bundleDir() + "Info.plist")
        << "<plist version=\"1.0\"><dict><key>UISupportedInterfaceOrientations</key><string>x</string></dict></plist>";
    // Makes the file just written the one that is read, in place of the last row's.
    tern2d::CCInfoPlist::reload();
    F::instanceDeviceOrientation();
    // The list held "16" twice from the last row, so an empty one shows that a value of the wrong
    // type clears it.
    EXPECT_TRUE(TZMGGameInfo::sharedInstance()->interfaceArr.empty());
    std::filesystem::remove(host::AppPaths::bundleDir() + "Info.plist");
    // Without this the removed file's contents could still be in use, and the missing-file case
    // would not be tested.
    tern2d::CCInfoPlist::reload();
    F::instanceDeviceOrientation();
    EXPECT_TRUE(TZMGGameInfo::sharedInstance()->interfaceArr.empty());
}

} // namespace
