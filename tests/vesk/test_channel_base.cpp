// The channel base: the shared instance the "3009" adapter answers, the HUD over the window when an
// adapter is its own HUD delegate, and the channels' login verification record (type 7, and the alert
// of an own-account record without a uid).
#include "ChannelTest.h"

#include "Business/AllChannel/TZMGTBChannelSingleton.h"
#include "Business/AllChannel/TZMGYLChannelSingleton.h"

#include "Tzlib/Tzlib.h"
#include "GatewayHelpers.h"
#include "ui/AlertView.h"
#include "ui/Button.h"

namespace {

using host::ui::AlertView;

// Helpers for looking at what the channel base leaves behind: alerts on the main window and the
// JSON packed inside a login record.
class ChannelBaseTest : public ChannelTest
{
protected:
    // Looks at the window's direct subviews and keeps their order. The class check comes first
    // because the static cast does no check of its own.
    static std::vector<std::shared_ptr<AlertView>> shownAlerts()
    {
        std::vector<std::shared_ptr<AlertView>> out;
        for (const auto &view : host::ui::Window::main().subviews())
            if (view->isKindOfClass("AlertView"))
                out.push_back(std::static_pointer_cast<AlertView>(view));
        return out;
    }

    // Unpacks the record's "data" string and parses the JSON inside. If either step fails it
    // records a failure and returns a null value, so the caller's comparisons fail instead of the
    // test crashing.
    static Json::Value innerJson(const Json::Value &record)
    {
        const auto inner = publishergateway::innerOfRecord(record["data"].asString());
        EXPECT_TRUE(inner);
        // Parsing is skipped when unpacking failed, since an empty optional must not be
        // dereferenced.
        const auto json = inner ? publishergateway::parseJsonObject(*inner) : std::nullopt;
        EXPECT_TRUE(json) << inner.value_or("");
        return json.value_or(Json::Value());
    }
};

TEST_F(ChannelBaseTest, TheThreeZeroZeroNineAdapterIsTheBaseInstanceAndDoesNothing)
{
    TZMGBaseChannelSingleton *base = TZMGBaseChannelSingleton::sharedInstance();
    EXPECT_EQ(TZMGTBChannelSingleton::sharedInstance(), base);
    // The cast brings both pointers to the base type for the comparison; this adapter has an
    // instance of its own.
    EXPECT_NE(static_cast<TZMGBaseChannelSingleton *>(TZMGYLChannelSingleton::sharedInstance()), base);

    dataSource->channel = std::string("3009");
    // Set beforehand so that a logout which cleared the account would be noticed below.
    TZMGGameInfo::sharedInstance()->setUserAccount(std::string("keeper"));
    TZMGGlobleChannelFunction::instanceChannel();
    TZMGGlobleChannelFunction::startLogin(true);
    TZMGGlobleChannelFunction::startLogout();
    TZMGGlobleChannelFunction::enterUserCenter();
    auto item = goods("6");
    TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, nullptr);
    // Time is moved on and the queue drained before checking, so that delayed or queued work would
    // have shown itself.
    step(3.0);
    host::MainQueue::shared().drain();
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->userAccount(), std::optional<std::string>("keeper"));
    EXPECT_EQ(account->logouts, 0);
    EXPECT_TRUE(account->records.empty());
    EXPECT_TRUE(gateway.requests().empty());
    // No order number was written into the goods item, so no order was started.
    EXPECT_TRUE(item->order_id().isNull());
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_TRUE(ppCalls().empty());
}

TEST_F(ChannelBaseTest, AsItsOwnHudTheBaseDrawsOnTheWindow)
{
    TZMGBaseChannelSingleton *base = TZMGBaseChannelSingleton::sharedInstance();
    base->showLoadingAnimation();
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"加载中..."});
    base->hideAllLoadingAnimation();
    // The loading view is checked half a second after the hide call, not straight after it.
    step(0.5);
    EXPECT_TRUE(shownMessages().empty());

    base->showToastViewWithMessage("稍后再试", 2.0);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"稍后再试"});
    // The toast was asked for 2.0 seconds: it is still up at 1.9 and gone at the next check, at
    // 2.4.
    step(1.9);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"稍后再试"});
    step(0.5);
    EXPECT_TRUE(shownMessages().empty());

    // The alert and the cover are the screens' business.
    base->addBlackViewToUp();
    // No alert is drawn here, so the retry block has nothing to trigger it and fails the test if
    // it runs.
    base->showNetworkErrorAlertViewWithDelegate([] { FAIL() << "no retry without an alert"; });
    EXPECT_TRUE(host::ui::Window::main().subviews().empty());
    base->cleanBlackView();
}

TEST_F(ChannelBaseTest, LoginTypeSevenCarriesExactlyTokenDeviceIpAppIdAndAnEmptyOrderId)
{
    dataSource->channel = std::string("3003");
    dataSource->thirdAppId = std::string("7788");
    // The quote in the token checks escaping, because the inner JSON is itself carried as a string
    // in the record. The second argument must leave no trace for type 7.
    const Json::Value record = TZMGBaseChannelSingleton::sharedInstance()->packageJsonDataWithToken(
        std::string("tok\"7"), std::string("ignored"), 7);
    EXPECT_EQ(record["channelid"], Json::Value("3003"));
    EXPECT_EQ(record["opcode"], Json::Value("10001"));
    const Json::Value inner = innerJson(record);
    // The whole key list is compared, so a uid or any other extra key fails. JsonCpp returns the
    // names sorted.
    EXPECT_EQ(inner.getMemberNames(), (std::vector<std::string>{"appid", "deviceid", "oid", "token", "userip"}));
    EXPECT_EQ(inner["token"], Json::Value("tok\"7"));
    EXPECT_EQ(inner["deviceid"], Json::Value(TZMGGlobleChannelFunction::deviceID()));
    EXPECT_EQ(inner["userip"], Json::Value(Tzlib::userIP()));
    EXPECT_EQ(inner["appid"], Json::Value("7788"));
    // The order id is present as an empty string, not null or missing.
    EXPECT_EQ(inner["oid"], Json::Value(""));
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(ChannelBaseTest, OwnAccountRecordWithoutUidAlertsOnceAndIsStillWhole)
{
    TZMGBaseChannelSingleton *base = TZMGBaseChannelSingleton::sharedInstance();
    dataSource->channel = std::string("4001");
    const Json::Value record = base->packageJsonDataWithToken(std::string("T0"), std::string(""), 0);
    auto alerts = shownAlerts();
    // ASSERT guards the indexing below, and the exact count catches a second alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), std::optional<std::string>("ERROR"));
    EXPECT_EQ(alerts[0]->message(), std::optional<std::string>("NULL"));
    ASSERT_EQ(alerts[0]->numberOfButtons(), 2);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "88404");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "unclaks");
    // The alert does not stop the packing: the caller still gets a full record, with the uid as an
    // empty string.
    EXPECT_EQ(record.size(), 3u);
    const Json::Value inner = innerJson(record);
    EXPECT_EQ(inner["uid"], Json::Value(""));
    EXPECT_EQ(inner["token"], Json::Value("T0"));
    EXPECT_EQ(inner["type"], Json::Value("c"));
    // Its buttons only close it.
    ASSERT_TRUE(host::ui::Window::main().tap(*alerts[0]->buttonAtIndex(1)));
    EXPECT_TRUE(shownAlerts().empty());

    // A nil uid alerts too; a uid, another type or an unknown type does not.
    base->packageJsonDataWithToken(std::string("T0"), std::nullopt, 0);
    // The alert from the nil uid is the one counted here; the window is then cleared so that the
    // calls below start with no alerts.
    EXPECT_EQ(shownAlerts().size(), 1u);
    vesktest::clearMainWindow();
    EXPECT_EQ(innerJson(base->packageJsonDataWithToken(std::string("T0"), std::string("U1"), 0))["uid"],
              Json::Value("U1"));
    // Type 4 accepts an empty uid without an alert and still gives a three-key record.
    EXPECT_EQ(base->packageJsonDataWithToken(std::string("T0"), std::string(""), 4).size(), 3u);
    // Unknown types give an empty object. A null JsonCpp value also has size 0, so isObject is
    // what tells the two apart.
    for (int type : {8, -1}) {
        const Json::Value empty = base->packageJsonDataWithToken(std::string("T0"), std::string(""), type);
        EXPECT_TRUE(empty.isObject());
        EXPECT_EQ(empty.size(), 0u);
    }
    // Covers all the calls made since the window was cleared: type 0 with a uid, type 4 and the
    // two unknown types.
    EXPECT_TRUE(shownAlerts().empty());
}

} // namespace
