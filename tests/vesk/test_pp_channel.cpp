// The "3003" channel over the simulated PP SDK: the start-up calls, the version check that leads to the
// login view, the login token turned into a type-4 record, logoff and logout, and the payment by server
// order, exchange and order verification, with each exchange verified once.
#include "ChannelTest.h"

#include "Common/TZMGUserDefaultConfig.h"

#include "Tzlib/Tzlib.h"
#include "sdk/PPUIKit.h"
#include "GatewayHelpers.h"

namespace {

using host::PPSdkCall;
using publishergateway::GatewayReply;

// Fixture for channel "3003". The simulated SDK writes every call it gets to host::PPSdkCallLog,
// read through ppCalls() and ppSelectors(). The tests play the SDK's part by calling the adapter's
// pp...CallBack methods directly, so a callback's effect shows in four places: the call log, the
// gateway's request log, the HUD and the recording delegates.
class PPChannelTest : public ChannelTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the lines below write through its dataSource.
        ChannelTest::SetUp();
        dataSource->channel = std::string("3003");
        dataSource->thirdAppId = std::string("12345");
        dataSource->thirdAppKey = std::string("ppkey");
        // The role comes back as the RoleId of each exchange ("R9"). The group does not: the tests
        // expect ZoneId "0" although the group is "G3".
        TZMGGameInfo::sharedInstance()->roleID = std::string("R9");
        TZMGGameInfo::sharedInstance()->groupID = std::string("G3");
        Tzlib::onStart(std::string(kKey), std::string("promo7"));
    }

    static TZMGPPChannelSingleton *pp() { return TZMGPPChannelSingleton::sharedInstance(); }
    static host::PPAppPlatformKitDelegate *sdkDelegate() { return host::PPAppPlatformKit::sharedInstance().delegate(); }

    // Builds the exact call list of one SDK start. The flags are "YES" or "NO" for portrait,
    // upside down, left and right, in that order. appId is the text expected after conversion to a
    // number, not the raw setting. The result is compared as a whole, so a missing, extra or
    // reordered call fails the test.
    static std::vector<PPSdkCall> startCalls(const char *p, const char *u, const char *l, const char *r,
                                             const std::string &appId = "12345")
    {
        // The delegate is cast to its base before its address is turned into text: with several
        // bases, the address of that base can differ from the address of the object itself.
        return {{"setAppId:AppKey:", {appId, "ppkey"}},
                {"setRechargeAmount:", {"10"}},
                {"setIsLongComet:", {"YES"}},
                {"setIsLogOutPushLoginView:", {"NO"}},
                {"setIsOpenRecharge:", {"YES"}},
                {"setCloseRechargeAlertMessage:", {"关闭充值提示语"}},
                {"setDelegate:", {host::PPSdkCallLog::pointerText(
                                     static_cast<host::PPAppPlatformKitDelegate *>(pp()))}},
                {"PPUIKit setIsDeviceOrientationPortrait:", {p}},
                {"PPUIKit setIsDeviceOrientationPortraitUpsideDown:", {u}},
                {"PPUIKit setIsDeviceOrientationLandscapeLeft:", {l}},
                {"PPUIKit setIsDeviceOrientationLandscapeRight:", {r}}};
    }

    // Picks the exchange calls out of the log and joins the arguments of each with "|", in the
    // order amount, bill number, title, role, zone. An exchange of 12 yuan for order A1 reads
    // "12|A1|钻石|R9|0". Other SDK calls are skipped, so an empty result means that no exchange was
    // started.
    std::vector<std::string> exchanges() const
    {
        std::vector<std::string> out;
        for (const auto &call : ppCalls())
            if (call.selector == "exchangeGoods:BillNo:BillTitle:RoleId:ZoneId:") {
                std::string joined;
                for (const auto &arg : call.args)
                    joined += (joined.empty() ? "" : "|") + arg;
                out.push_back(joined);
            }
        return out;
    }

    // A payment through the dispatcher whose server order the gateway answers with `answer`; returns
    // once the order's completion has run.
    std::shared_ptr<TZMGGoodsInfoModel> pay(const std::string &price, const std::string &answer,
                                            const std::shared_ptr<TZMGHUDProtocol> &hud)
    {
        // The answer is queued before the payment starts, so it is there whenever the transfer
        // thread asks for it.
        gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, answer));
        auto item = goods(price);
        // Counted beforehand because a test may pay more than once: only a request beyond this
        // count belongs to the present payment.
        const std::size_t before = createRequests();
        TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, hud);
        // The higher count shows that the order request reached the gateway, and the absence of
        // running threads shows that its completion has been posted.
        EXPECT_TRUE(drainUntil([&] {
            return createRequests() > before && host::HttpClient::shared().runningThreads() == 0;
        }));
        // The completion may still be in the queue when the wait ends, so one more drain runs it
        // before the caller looks at the results.
        host::MainQueue::shared().drain();
        return item;
    }

    // Lets any request that an SDK callback started arrive and be answered, and the completions run (one
    // may start another request). A transfer thread posts its completion before it ends: with none at
    // work, a drain that finds nothing to run leaves nothing to come.
    void settle()
    {
        // The threads are read before the drain. The other way round, a completion posted between
        // the two checks would be missed, and the wait would end with work left in the queue.
        EXPECT_TRUE(drainUntil([] {
            return host::HttpClient::shared().runningThreads() == 0 && host::MainQueue::shared().drain() == 0;
        }));
    }
};

TEST_F(PPChannelTest, StartConfiguresTheSdkInOrder)
{
    // The orientations are written before the start because the four PPUIKit flags are expected to
    // follow them.
    writeInfoPlist(std::vector<std::string>{"UIInterfaceOrientationLandscapeLeft",
                                            "UIInterfaceOrientationLandscapeRight"});
    TZMGGlobleChannelFunction::instanceChannel();
    EXPECT_EQ(ppCalls(), startCalls("NO", "NO", "YES", "YES"));
    EXPECT_EQ(sdkDelegate(), static_cast<host::PPAppPlatformKitDelegate *>(pp()));

    // An app id that is no number is 0; other orientation sets; no orientations at all.
    struct Case
    {
        vesk::Text appId;
        std::optional<std::vector<std::string>> plist;
        std::string expectedId;
        const char *flags[4];
    };
    // The conversion takes leading digits only: "pp-app" and a missing id give 0, while " 42x"
    // gives 42, with the space skipped and the reading stopped at the x. In the last case the
    // unknown name "Other" sets no flag, and the order of the names in the list makes no
    // difference.
    const Case cases[] = {
        {std::string("pp-app"), std::nullopt, "0", {"NO", "NO", "NO", "NO"}},
        {std::nullopt, std::vector<std::string>{}, "0", {"NO", "NO", "NO", "NO"}},
        {std::string(" 42x"),
         std::vector<std::string>{"UIInterfaceOrientationPortraitUpsideDown", "Other",
                                  "UIInterfaceOrientationPortrait"},
         "42",
         {"YES", "YES", "NO", "NO"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expectedId);
        // Each start is compared with a complete list, so the calls of the start before it must be
        // gone.
        host::PPSdkCallLog::clear();
        dataSource->thirdAppId = c.appId;
        writeInfoPlist(c.plist);
        pp()->instanceChannel();
        EXPECT_EQ(ppCalls(), startCalls(c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.expectedId));
    }
}

// A login start sets upDateTag to 1 and asks for the version check. The first pass after it opens
// the login view and posts nothing; a further pass posts the notification and opens nothing, until
// another login start arms the adapter again.
TEST_F(PPChannelTest, OnlyTheFirstPassedVersionCheckAfterALoginStartOpensTheLogin)
{
    int passes = 0;
    const int observer = host::NotificationCenter::defaultCenter().addObserver(
        TZMGPPChannelSingleton::kCheckAppUpdatePassNotification, [&passes] { ++passes; });
    host::DeviceProfile profile = host::DeviceProfile::current();
    // Hidden before the login start, so that gameStatusBarHidden can be seen to take the device's
    // state.
    profile.statusBarHidden = true;
    ASSERT_TRUE(host::DeviceProfile::set(profile));

    TZMGGlobleChannelFunction::startLogin(true);
    EXPECT_EQ(ppSelectors(), std::vector<std::string>{"PPUIKit checkGameUpdate"});
    EXPECT_EQ(pp()->upDateTag, 1);
    EXPECT_TRUE(pp()->gameStatusBarHidden);

    pp()->ppVerifyingUpdatePassCallBack();
    EXPECT_EQ(ppSelectors(), (std::vector<std::string>{"PPUIKit checkGameUpdate", "showLogin"}));
    EXPECT_EQ(passes, 0);
    pp()->ppVerifyingUpdatePassCallBack();
    // Still two calls: the second pass went to the observer and did not reach the SDK.
    EXPECT_EQ(ppSelectors().size(), 2u);
    EXPECT_EQ(passes, 1);

    // A new login start opens the login view again.
    TZMGGlobleChannelFunction::startLogin(false);
    pp()->ppVerifyingUpdatePassCallBack();
    EXPECT_EQ(ppSelectors().back(), "showLogin");
    EXPECT_EQ(passes, 1);
    // The observer's lambda holds a reference to the local `passes`, so it must not stay
    // registered after this test returns.
    host::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(PPChannelTest, ALoginTokenBecomesATypeFourRecordAndIsSavedAfterTheHostHasIt)
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    info->setUid(std::string("U7"));
    // A different token is already stored. When onLogin reads it, "old-token" proves that the host
    // gets the record before the new token is saved.
    info->setToken(std::string("old-token"));
    info->setLoginType(0);
    // The quote and the backslash have to be escaped in the record's JSON. If they were pasted in
    // raw, the inner text would not parse or would give back another token.
    const std::string token = "pp\"tok\\en";
    std::optional<std::string> tokenDuringCallback;
    account->onLogin = [&] { tokenDuringCallback = info->token(); };

    testing::internal::CaptureStderr();
    pp()->ppLoginStrCallBack(token);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("tok"), std::string::npos) << "the token reached the log";
    ASSERT_EQ(account->records.size(), 1u);
    EXPECT_EQ(tokenDuringCallback, std::optional<std::string>("old-token"));
    const Json::Value &record = account->records[0];
    EXPECT_EQ(record["channelid"], Json::Value("3003"));
    // The record's data wraps a second JSON text. It is unwrapped and parsed here, so the token is
    // compared after a full round trip.
    const auto inner = publishergateway::innerOfRecord(record["data"].asString());
    ASSERT_TRUE(inner);
    const auto json = publishergateway::parseJsonObject(*inner);
    ASSERT_TRUE(json) << *inner << " is not JSON";
    EXPECT_EQ((*json)["token_key"], Json::Value(token));
    EXPECT_FALSE(json->isMember("uid"));

    EXPECT_EQ(info->token(), std::optional<std::string>(token));
    EXPECT_EQ(info->loginType(), 4);
    EXPECT_EQ(info->uid(), std::optional<std::string>("U7"));
    // A separate instance, read after the defaults are reloaded, shows that the values come from
    // storage and not from the memory of the shared instance.
    TZMGGameInfo restarted;
    reloadDefaults();
    EXPECT_EQ(restarted.token(), std::optional<std::string>(token));
    EXPECT_EQ(restarted.loginType(), 4);
    EXPECT_EQ(restarted.uid(), std::optional<std::string>("U7"));
    EXPECT_EQ(ppSelectors(), std::vector<std::string>{"getUserInfoSecurity"});

    // Without an account delegate: no record, nothing saved, the SDK still asked.
    info->setDelegate({});
    pp()->ppLoginStrCallBack("second");
    EXPECT_EQ(account->records.size(), 1u);
    EXPECT_EQ(info->token(), std::optional<std::string>(token));
    EXPECT_EQ(ppSelectors(), (std::vector<std::string>{"getUserInfoSecurity", "getUserInfoSecurity"}));
}

TEST_F(PPChannelTest, LogoffAndLogoutClearTheAccountAndTellTheHost)
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    info->setUserAccount(std::string("pp-player"));
    pp()->ppLogOffCallBack();
    EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("userAccount"), std::optional<std::string>(""));
    EXPECT_EQ(account->logouts, 1);
    // This logoff was reported by the SDK itself, so the adapter must not answer with a logout
    // call. startLogout() below begins on the host's side and does send PPlogout.
    EXPECT_TRUE(ppCalls().empty());

    info->setUserAccount(std::string("pp-player"));
    TZMGGlobleChannelFunction::startLogout();
    EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("userAccount"), std::optional<std::string>(""));
    EXPECT_EQ(account->logouts, 2);
    EXPECT_EQ(ppSelectors(), std::vector<std::string>{"PPlogout"});

    TZMGGlobleChannelFunction::enterUserCenter();
    EXPECT_EQ(ppSelectors(), (std::vector<std::string>{"PPlogout", "showCenter"}));
}

TEST_F(PPChannelTest, APaidExchangeIsVerifiedOnceWithTheExactPrice)
{
    // The verification's answer is queued ahead of the order's although it is needed later; the
    // two paths keep them apart.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1,"message":"ok"})"));
    auto hud = std::make_shared<RecordingHud>();
    gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"status":1,"order_id":"A1"})"));
    // The fraction tells the two amounts apart: the SDK is asked for 12 whole yuan, while the
    // receipt must carry "12.50" unchanged.
    auto item = goods("12.50");
    TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, hud);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"加载中..."}) << "the spinner is on the window";
    EXPECT_TRUE(hud->calls.empty());
    ASSERT_TRUE(drainUntil([&] { return !exchanges().empty(); }));
    EXPECT_EQ(item->order_id(), Json::Value("A1"));
    ASSERT_EQ(exchanges(), std::vector<std::string>{"12|A1|钻石|R9|0"});
    EXPECT_EQ(hud->calls.back(), "addBlackViewToUp");
    step(0.5);
    EXPECT_TRUE(shownMessages().empty());
    // The exchange alone verifies nothing; verification waits for the SDK to report the result.
    EXPECT_EQ(verifyRequests(), 0u);

    hud->calls.clear();
    // Result 0 means paid: it lifts the cover and sends the one verification of the pending
    // exchange.
    pp()->ppPayResultCallBack(0);
    EXPECT_EQ(hud->calls, std::vector<std::string>{"cleanBlackView"});
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    const auto verify = verifyRequestLog();
    ASSERT_EQ(verify.size(), 1u);
    const auto body = publishergateway::parseJsonObject(verify[0].body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["user_id"], Json::Value(kUser));
    EXPECT_EQ((*body)["account_id"], Json::Value(kUser));
    EXPECT_EQ((*body)["goods_register_id"], Json::Value("com.vesk.d60"));
    const Json::Value receipt = decodeReceipt((*body)["receipt"].asString());
    EXPECT_EQ(receipt["orderId"], Json::Value("A1"));
    EXPECT_EQ(receipt["goodsPrice"], Json::Value("12.50"));
    EXPECT_EQ(receipt["goodsRegisterId"], Json::Value("com.vesk.d60"));

    // The same payment reported again by its closed recharge page, or twice: nothing more is verified.
    pp()->ppCloseWebViewCallBack(2);
    pp()->ppPayResultCallBack(0);
    // Without this wait the counts below could be read before a wrongly repeated request had
    // arrived.
    settle();
    EXPECT_EQ(verifyRequests(), 1u);
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(PPChannelTest, AnUnpaidResultOrAnotherClosedPageVerifiesNothing)
{
    auto hud = std::make_shared<RecordingHud>();
    auto item = pay("12.99", R"({"order_id":"B1"})", hud);
    ASSERT_EQ(exchanges(), std::vector<std::string>{"12|B1|钻石|R9|0"}) << "whole yuan, cut";
    hud->calls.clear();
    // None of these reports a payment: result 1 is unpaid, and the recharge page closed with 1.
    // The last uses 2, the code that does verify from the recharge page, but from another kind of
    // page, so the code alone does not decide.
    pp()->ppPayResultCallBack(1);
    pp()->ppCloseWebViewCallBack(1);
    pp()->ppClosePageViewCallBack(2);
    settle();
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"cleanBlackView", "cleanBlackView"}));
    EXPECT_EQ(verifyRequests(), 0u);
    EXPECT_TRUE(delegate->calls.empty());

    // The exchange is still the pending one: its recharge page closing after payment verifies it, at
    // the exact price.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1})"));
    pp()->ppCloseWebViewCallBack(2);
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    const auto verify = verifyRequestLog();
    ASSERT_EQ(verify.size(), 1u);
    const auto body = publishergateway::parseJsonObject(verify[0].body);
    ASSERT_TRUE(body);
    // The exchange was for 12, yet the receipt says 12.99: the price is taken from the goods and
    // not from the amount given to the SDK.
    EXPECT_EQ(decodeReceipt((*body)["receipt"].asString())["goodsPrice"], Json::Value("12.99"));
    EXPECT_EQ(decodeReceipt((*body)["receipt"].asString())["orderId"], Json::Value("B1"));
}

// Codes 0 and 2 lead to a verification in the tests above. Here no payment was started, so there
// is no order to put in a receipt and both must be ignored.
TEST_F(PPChannelTest, AResultWithNoExchangePendingVerifiesNothing)
{
    pp()->ppPayResultCallBack(0);
    pp()->ppCloseWebViewCallBack(2);
    settle();
    EXPECT_EQ(verifyRequests(), 0u);
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(PPChannelTest, AFailedOrderCleansTheCoverShowsItsMessageAndRefreshes)
{
    // Status 1 without an order_id still counts as a failed order. The first answer has no text
    // for the player and gets the general network message; the second has a client_message, which
    // is shown instead.
    for (const char *answer : {R"({"status":1})", R"({"status":1,"client_message":"商品已下架"})"}) {
        SCOPED_TRACE(answer);
        auto hud = std::make_shared<RecordingHud>();
        refreshes->clear();
        host::PPSdkCallLog::clear();
        pay("6", answer, hud);
        const std::string message = std::string(answer).find("下架") != std::string::npos ? "商品已下架"
                                                                                        : "网络错误，请稍后重试。";
        EXPECT_EQ(hud->calls, (std::vector<std::string>{"cleanBlackView", "toast " + message + " 2.0"}));
        EXPECT_TRUE(exchanges().empty());
        // The two steps stand on either side of the toast's 2.0 seconds: nothing is refreshed at
        // 1.9, and exactly one refresh has come by 2.1.
        step(1.9);
        EXPECT_TRUE(refreshes->empty());
        step(0.2);
        EXPECT_EQ(refreshes->size(), 1u);
        EXPECT_TRUE(shownMessages().empty()) << "the spinner is gone from the window";
    }
}

TEST_F(PPChannelTest, AStoreThatClosedMidPaymentIsSkippedAndTheExchangeStillStarts)
{
    auto hud = std::make_shared<RecordingHud>();
    gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"order_id":"C1"})"));
    // pay() would return only after the order was answered. The payment is started directly so
    // that the HUD can be taken away while the answer is outstanding.
    TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(goods("6"), hud);
    // The store clears the adapter's HUD delegate when it closes, and goes.
    pp()->setHudDelegate({});
    hud.reset();
    ASSERT_TRUE(drainUntil([&] { return !exchanges().empty(); }));
    EXPECT_EQ(exchanges(), std::vector<std::string>{"6|C1|钻石|R9|0"});
    // A result normally lifts the cover through the HUD. With the HUD gone, the callback has to
    // get by without it.
    pp()->ppPayResultCallBack(1);
    step(0.5);
    EXPECT_TRUE(shownMessages().empty());
}

} // namespace
