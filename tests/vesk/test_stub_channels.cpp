// The stub channels: "3006" creates the publisher's server order (the request, the order id in the
// goods, the failed order's toast and store refresh, a HUD that goes away mid-payment) and clears the
// account on logout, as the YL adapter does.
#include "ChannelTest.h"

#include "Business/AllChannel/TZMG91ChannelSingleton.h"
#include "Business/AllChannel/TZMGYLChannelSingleton.h"
#include "Common/TZMGUserDefaultConfig.h"

#include "Tzlib/Tzlib.h"
#include "GatewayHelpers.h"
#include "support/ClosedPort.h"

namespace {

using publishergateway::GatewayReply;

// The values set here return in the body of the create request: push info, role, group and the
// "promo7" given at start, which is sent as game_channel. Changing one means changing the expected
// body too.
class StubChannelTest : public ChannelTest
{
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        dataSource->channel = std::string("3006");
        // The space after the comma matters: the text must reach the gateway unchanged as a
        // string, so parsing and rewriting it would show up as a difference.
        dataSource->pushInfo = std::string(R"({"gameCode":"G1", "site":"S1"})");
        TZMGGameInfo::sharedInstance()->roleID = std::string("R9");
        TZMGGameInfo::sharedInstance()->groupID = std::string("G3");
        Tzlib::onStart(std::string(kKey), std::string("promo7"));
    }

    // The reply is only queued, so this has to be called before the payment that is to receive it.
    void answerCreate(int status, const std::string &json)
    {
        gateway.enqueue("POST", kCreatePath, GatewayReply::json(status, json));
    }

    // Runs the main queue until the create request has been answered and its completion has run.
    void awaitCreate(std::size_t requests = 1)
    {
        // The count is the total since the gateway started, not the number since the last call, so
        // loops pass a growing value. A timeout here ends just this helper, and the calling test
        // carries on.
        ASSERT_TRUE(gateway.waitForRequests(requests, std::chrono::seconds(10)));
        // A request that has arrived is not yet an answered one. The client's threads must end
        // first, and the drain after that runs a completion queued by the last of them.
        ASSERT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
        host::MainQueue::shared().drain();
    }
};

TEST_F(StubChannelTest, PaymentCreatesOneSignedServerOrderAndKeepsItsId)
{
    answerCreate(200, R"({"status":1,"message":"ok","order_id":"A1"})");
    auto hud = std::make_shared<RecordingHud>();
    auto item = goods("12.50");
    TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, hud);
    // The call returns before any answer is in, so the HUD has seen just the start of loading.
    EXPECT_EQ(hud->calls, std::vector<std::string>{"showLoadingAnimation"});
    awaitCreate();

    const auto log = gateway.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, kCreatePath);
    EXPECT_EQ(log[0].verdict, publishergateway::SignVerdict::Valid) << log[0].refusal;
    const auto body = publishergateway::parseJsonObject(log[0].body);
    ASSERT_TRUE(body) << log[0].body;
    // The body is compared as a whole object, so an extra field fails the test as surely as a
    // missing one. The price stays the text "12.50".
    Json::Value expected(Json::objectValue);
    expected["user_id"] = kUser;
    expected["account_id"] = kUser;
    expected["goods_id"] = "g-com.vesk.d60";
    expected["goods_number"] = "1";
    expected["goods_price"] = "12.50";
    expected["goods_register_id"] = "com.vesk.d60";
    expected["push_info"] = R"({"gameCode":"G1", "site":"S1"})";
    expected["group_id"] = "G3";
    expected["role_id"] = "R9";
    expected["game_channel"] = "promo7";
    EXPECT_EQ(*body, expected);

    // The results are written into the very goods object passed in, which is how later steps get
    // the order id.
    EXPECT_EQ(item->order_id(), Json::Value("A1"));
    EXPECT_EQ(item->group_id(), Json::Value("G3"));
    EXPECT_EQ(item->role_id(), Json::Value("R9"));
    // Nothing else: no message, no refresh, no payment callback, no verification.
    step(3.0);
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"showLoadingAnimation", "hideAllLoadingAnimation"}));
    EXPECT_TRUE(refreshes->empty());
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(gateway.requests().size(), 1u);
}

// Without a HUD the adapter's messages go to the window, where shownMessages() finds them. The
// refresh is tied to the moment the error appears, not to the start of the payment.
TEST_F(StubChannelTest, ARefusedConnectionShowsTheNetworkToastThenRefreshesTheStore)
{
    TZMGDebugGloble::sharedInstance()->baseUrl = testsupport::closedPortUrl();
    auto item = goods("6");
    TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, nullptr);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"加载中..."});
    // The spinner's text is a message too, so the wait is for a last message that differs from it.
    ASSERT_TRUE(drainUntil([] { return !shownMessages().empty() && shownMessages().back() != "加载中..."; }));
    const double shownAt = clock.nowSeconds();
    step(0.3); // the spinner's fade
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"网络错误，请稍后重试。"});
    // 0.3 + 1.6 = 1.9 seconds since the message, still short of the two-second delay; the next 0.2
    // crosses it.
    step(1.6);
    EXPECT_TRUE(refreshes->empty());
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"网络错误，请稍后重试。"});
    step(0.2);
    ASSERT_EQ(refreshes->size(), 1u);
    // The step ends at 2.1 seconds, so a recorded time near 2.0 shows that the refresh ran when it
    // was due and not at the end of the step.
    EXPECT_NEAR((*refreshes)[0] - shownAt, 2.0, 0.011);
    step(0.5);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_TRUE(item->order_id().isNull());
}

// Success depends on a usable order_id and not on the HTTP status or the status field. The toast
// is the client_message if there is one, else the general network text; "message" and
// "sys_message" are not shown.
TEST_F(StubChannelTest, AnAnswerWithoutAnOrderIdIsAFailedOrder)
{
    struct Case
    {
        int status;
        const char *answer;
        const char *toast;
    };
    const Case cases[] = {
        {200, R"({"status":1,"message":"ok"})", "网络错误，请稍后重试。"},
        {200, R"({"status":1,"order_id":""})", "网络错误，请稍后重试。"},
        {200, R"({"status":1,"order_id":null,"client_message":"稍后再来"})", "稍后再来"},
        {400, R"({"error_code":30001,"client_message":"缺少参数","sys_message":"user_id"})", "缺少参数"},
        {200, R"(["A1"])", "网络错误，请稍后重试。"},
    };
    std::size_t sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        answerCreate(c.status, c.answer);
        auto hud = std::make_shared<RecordingHud>();
        auto item = goods("6");
        // The list of refreshes is shared by all cases, so it is emptied to count those of one
        // order.
        refreshes->clear();
        TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, hud);
        awaitCreate(++sent);
        EXPECT_EQ(hud->calls, (std::vector<std::string>{"showLoadingAnimation", "hideAllLoadingAnimation",
                                                        std::string("toast ") + c.toast + " 2.0"}));
        // The empty id from the second answer may stay in the goods, so both null and "" count as
        // no order.
        EXPECT_TRUE(item->order_id().isNull() || item->order_id() == Json::Value(""));
        step(2.05);
        EXPECT_EQ(refreshes->size(), 1u);
    }
}

// The payment must not own the HUD. One successful and one failed answer show that the order's
// result and the refresh carry on without it.
TEST_F(StubChannelTest, AHudThatGoesAwayMidPaymentIsSkippedWhileTheOrderCompletes)
{
    for (const char *answer : {R"({"order_id":"A2"})", R"({"status":1})"}) {
        SCOPED_TRACE(answer);
        answerCreate(200, answer);
        auto hud = std::make_shared<RecordingHud>();
        auto item = goods("6");
        refreshes->clear();
        // Counted before the payment starts: the request can arrive before the count is taken after it.
        const std::size_t sent = createRequests();
        TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, hud);
        std::weak_ptr<RecordingHud> gone = hud;
        hud.reset();
        // The payment has started but not been answered, so this proves that the running request
        // holds no strong reference.
        ASSERT_TRUE(gone.expired());
        awaitCreate(sent + 1);
        step(2.05);
        if (std::string(answer).find("A2") != std::string::npos) {
            EXPECT_EQ(item->order_id(), Json::Value("A2"));
            EXPECT_TRUE(refreshes->empty());
        } else {
            EXPECT_EQ(refreshes->size(), 1u) << "the refresh does not need the HUD";
        }
        // A HUD that was given and has gone differs from none given: with a null HUD the messages
        // would be on the window.
        EXPECT_TRUE(shownMessages().empty()) << "nothing falls back to the window";
    }
}

// An empty stored account counts as none, so reading it falls back to the host's user. Both
// adapters store "" but just the "3006" one reports the logout to the account delegate.
TEST_F(StubChannelTest, LogoutStoresAnEmptyAccountAndTheHostUserShowsThrough)
{
    for (bool yl : {false, true}) {
        SCOPED_TRACE(yl ? "YL" : "3006");
        TZMGGameInfo::sharedInstance()->setUserAccount(std::string("player-one"));
        // The counter is reset so that the second round does not inherit the first one's logout.
        account->logouts = 0;
        if (yl)
            TZMGYLChannelSingleton::sharedInstance()->startLogout();
        else
            TZMGGlobleChannelFunction::startLogout();
        EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("userAccount"), std::optional<std::string>(""));
        EXPECT_EQ(TZMGGameInfo::sharedInstance()->userAccount(), std::optional<std::string>(kUser));
        EXPECT_EQ(TZMGGameInfo::sharedInstance()->userID(), std::optional<std::string>(kUser));
        EXPECT_EQ(account->logouts, yl ? 0 : 1);
    }
    // The other requests of these adapters change nothing.
    TZMGGlobleChannelFunction::startLogin(true);
    TZMGGlobleChannelFunction::enterUserCenter();
    TZMGYLChannelSingleton::sharedInstance()->requestPaymentByGoodsInfoModel(goods("6"));
    // Login, the user centre and a YL payment must leave no account record, and the gateway has
    // not seen one request in the whole test.
    EXPECT_TRUE(account->records.empty());
    EXPECT_TRUE(gateway.requests().empty());
}

} // namespace
