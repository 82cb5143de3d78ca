// Paying by text message: the content request against the gateway stand-in, and the flow from the
// store's typed payment through the payment selection to the message composer and back.
#include "StoreScreenTest.h"

#include "Business/Payment/Services/TZMGMDOMessageContentService.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"

#include "ui/MessageComposeViewController.h"

namespace {

using publishergateway::GatewayReply;

class MessageContentTest : public GatewayServiceTest
{
protected:
    static constexpr const char *kPath = "/gateway/vesk/mdo/msgcontent/msgquery.json";

    // Turns the callback into a plain return value: await passes in the block and returns both of
    // its arguments. The transport error is dropped, so the tests judge a failure by the model
    // alone, as filled in by the service.
    std::shared_ptr<TZMGMDOInfoModel> request(const vesk::Text &orderId)
    {
        return await<std::shared_ptr<TZMGMDOInfoModel>, std::optional<TZMGTransportError>>(
                   [&](TZMGMDOMessageContentService::Block block) {
                       TZMGMDOMessageContentService::clientInstance()->requestMDOMessageInfoWithOrderID(orderId, block);
                   })
            .first;
    }
};

TEST_F(MessageContentTest, AsksForTheOrdersMessageAndMapsEveryAnswer)
{
    struct Case
    {
        GatewayReply reply;
        Json::Value phone, content, message, code;
    };
    const Json::Value nil;
    // A refusal with its own message keeps that message and its numeric code. The 500, the
    // non-JSON body, the JSON array and the dropped connection all end in the same network message
    // with the code as text, "400404". The phone number in the 500 and array bodies must not leak
    // through.
    const Case cases[] = {
        {GatewayReply::json(200, R"({"msgcontent":"PAY A1","msgphone":"10658000"})"), "10658000", "PAY A1", nil, nil},
        {GatewayReply::json(400, R"({"error_code":50001,"client_message":"订单已过期"})"), nil, nil, "订单已过期", 50001},
        {GatewayReply::json(500, R"({"msgphone":"1"})"), nil, nil, "网络错误，请稍后重试。", "400404"},
        {GatewayReply::raw(200, "msgphone=1"), nil, nil, "网络错误，请稍后重试。", "400404"},
        {GatewayReply::json(200, R"([{"msgphone":"1"}])"), nil, nil, "网络错误，请稍后重试。", "400404"},
        {GatewayReply::drop(), nil, nil, "网络错误，请稍后重试。", "400404"},
        // An empty success is no content and no message either: the screen decides what to tell.
        {GatewayReply::raw(200, ""), nil, nil, nil, nil},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.body);
        gateway.enqueue("GET", kPath, c.reply);
        // The space means the id has to be encoded in the URL. The gateway must read it back as
        // "A1 7" and still find the signature valid.
        const auto result = request(std::string("A1 7"));
        // A model arrives even when the connection was dropped, so the caller is not handed a null
        // pointer in any of these cases.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->msgphone(), c.phone);
        EXPECT_EQ(result->msgcontent(), c.content);
        EXPECT_EQ(result->client_message(), c.message);
        EXPECT_EQ(result->error_code(), c.code);
        const auto sent = lastRequest();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.path, kPath);
        EXPECT_EQ(sent.query, "order_id=A1 7");
        EXPECT_EQ(sent.verdict, publishergateway::SignVerdict::Valid) << sent.refusal;
    }
}

TEST_F(MessageContentTest, WithoutAnOrderNothingIsSent)
{
    // Nil and "" both count as no order. The block is still called, with a network-error model, so
    // a caller waiting for the answer is not left hanging.
    for (const vesk::Text &orderId : {vesk::Text(), vesk::Text(std::string())}) {
        const auto result = request(orderId);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isNetworkError());
        EXPECT_TRUE(result->msgphone().isNull());
    }
    EXPECT_TRUE(gateway.requests().empty());
}

using Composer = host::ui::MessageComposeViewController;
using host::ui::MessageComposeResult;

class SmsPaymentTest : public StoreScreenTest
{
protected:
    static constexpr const char *kPath = "/gateway/vesk/mdo/msgcontent/msgquery.json";

    void SetUp() override
    {
        // The base fixture comes first because the steps below use its store and gateway. The
        // composer's settings are static and could carry over from another test, so they are reset
        // and then set to a device that can text.
        StoreScreenTest::SetUp();
        Composer::resetForTesting();
        Composer::setCanSendText(true);
        book();
        serve(items(1));
        open();
        // The store's typed payment makes the order and pushes the selection for it.
        item = goods("6");
        store->requestPaymentByType(2, item);
        // Making the order takes a round trip, so the wait goes on in small time steps until the
        // store and the selection are both on the navigation stack.
        ASSERT_TRUE(drainUntil([&] {
            step(0.05);
            return navigation->viewControllers().size() == 2;
        }));
        step(0.5);
        selection = std::dynamic_pointer_cast<TZMGPaymentSelectionViewController>(navigation->viewControllers().back());
        ASSERT_TRUE(selection);
        // This compares pointers: the selection holds the very model the test holds, not a copy of
        // it.
        ASSERT_EQ(selection->toBePaidGoodsInfo, item);
        ASSERT_TRUE(book().order(item->order_id().asString())) << "the selection pays the order just made";
    }

    void TearDown() override
    {
        // The selection is released before the base fixture takes down what it was shown in, and
        // the composer's static state is cleared for the next test.
        selection.reset();
        Composer::resetForTesting();
        StoreScreenTest::TearDown();
    }

    std::size_t contentRequests() const { return requestsTo(kPath); }

    // Chooses the text message and waits for the content answer to be handled.
    void choose()
    {
        // A test may choose more than once, so the wait looks for a request beyond those already
        // counted.
        const std::size_t before = contentRequests();
        selection->payOrderWithAlipayType(5);
        // The request count alone would be satisfied before the answer is handled. The client's
        // threads must also have ended, the main queue must be empty and the loading indicator
        // gone; only then do the checks see the final state.
        ASSERT_TRUE(drainUntil([&] {
            return contentRequests() > before && host::HttpClient::shared().runningThreads() == 0 &&
                   host::MainQueue::shared().pendingCount() == 0 && !selectionBusy();
        }));
    }

    // Matches the loading text exactly, because error messages are shown in the same kind of
    // indicator and must not count as busy.
    bool selectionBusy() const
    {
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(*selection->view()))
            if (indicator->isVisible() && indicator->text() == "加载中...")
                return true;
        return false;
    }

    std::vector<std::string> selectionMessages() const
    {
        std::vector<std::string> out;
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(*selection->view()))
            if (indicator->isVisible())
                out.push_back(indicator->text());
        return out;
    }

    // Gives a non-owning pointer, or null when no composer is presented. It is asked for again at
    // each use, since finishing can dismiss the composer.
    Composer *composer() const { return dynamic_cast<Composer *>(selection->presentedViewController()); }

    std::shared_ptr<TZMGGoodsInfoModel> item;
    std::shared_ptr<TZMGPaymentSelectionViewController> selection;
};

TEST_F(SmsPaymentTest, ADeviceThatCannotTextIsToldSoAndNothingIsAsked)
{
    struct Case
    {
        bool present, canSend;
        const char *title;
    };
    for (const Case &c : {Case{true, false, "设备没有短信功能"},
                          Case{false, true, "iOS版本过低,iOS4.0以上才支持程序内发送短信"}}) {
        SCOPED_TRACE(c.title);
        // The first row has the class but cannot send; the second lacks the class although sending
        // is reported as possible. Each has its own title, so the missing class is not mistaken
        // for a device that cannot text.
        Composer::setClassPresent(c.present);
        Composer::setCanSendText(c.canSend);
        selection->payOrderWithAlipayType(5);
        const auto alert = frontAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), std::optional<std::string>(c.title));
        EXPECT_FALSE(alert->message());
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "关闭");
        alert->dismissWithClickedButtonIndex(0);
        EXPECT_FALSE(selectionBusy());
    }
    // The condition is never true, so this runs for the full 100 ms on purpose. It gives a stray
    // request time to show up before the count is checked.
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(contentRequests(), 0u);
    EXPECT_FALSE(composer());
}

TEST_F(SmsPaymentTest, TheComposerCarriesTheOrdersMessageAndEachResultLeadsOn)
{
    const char *content = R"({"msgcontent":"PAY A1","msgphone":"10658000"})";
    gateway.enqueue("GET", kPath, GatewayReply::json(200, content));
    choose();
    EXPECT_EQ(lastRequest().queryField("order_id"), item->order_id().asString());
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->recipients(), std::vector<std::string>{"10658000"});
    EXPECT_EQ(composer()->body(), "PAY A1");
    EXPECT_TRUE(selectionMessages().empty());
    step(0.5);

    // Failed: the alert over the composer, which stays.
    composer()->finishWithResult(MessageComposeResult::Failed);
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("短信发送失败"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "关闭");
    alert->dismissWithClickedButtonIndex(0);
    // A failed send does not dismiss the composer, so the same one can then be finished as
    // cancelled.
    ASSERT_TRUE(composer());

    // Cancelled: the selection shows again.
    composer()->finishWithResult(MessageComposeResult::Cancelled);
    step(0.5);
    EXPECT_FALSE(composer());
    EXPECT_EQ(navigation->topViewController(), selection.get());

    // Sent: back at the store, the navigation's root.
    gateway.enqueue("GET", kPath, GatewayReply::json(200, content));
    // Cancelling leaves the selection usable: the same order can be chosen again and its content
    // is asked for anew.
    choose();
    ASSERT_TRUE(composer());
    step(0.5);
    composer()->finishWithResult(MessageComposeResult::Sent);
    step(0.5);
    EXPECT_FALSE(composer());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->topViewController(), store.get());
    // Three results were given but only one was Sent, so a single message is recorded.
    ASSERT_EQ(Composer::sentMessages().size(), 1u);
    EXPECT_EQ(Composer::sentMessages()[0].body, "PAY A1");
    EXPECT_TRUE(delegate->calls.empty()) << "the game hears nothing of a text-message payment";
    EXPECT_EQ(verifyRequests(), 0u);
}

TEST_F(SmsPaymentTest, AnAnswerWithoutANumberShowsAMessageForTwoSecondsAndNoComposer)
{
    struct Case
    {
        GatewayReply reply;
        const char *message;
    };
    // An answer opens the composer only if it succeeds and carries a non-empty number. A success
    // with text but no number, or with "", gets the network message, while a refusal shows the
    // message it brought.
    const Case cases[] = {
        {GatewayReply::json(400, R"({"error_code":50001,"client_message":"订单已过期"})"), "订单已过期"},
        {GatewayReply::json(500, R"({"msgphone":"10658000"})"), "网络错误，请稍后重试。"},
        {GatewayReply::raw(200, "<html/>", "text/html"), "网络错误，请稍后重试。"},
        {GatewayReply::json(200, R"({"msgcontent":"PAY A1"})"), "网络错误，请稍后重试。"},
        {GatewayReply::json(200, R"({"msgcontent":"PAY A1","msgphone":""})"), "网络错误，请稍后重试。"},
        // A refusal with a number in it is still a refusal.
        {GatewayReply::json(400, R"({"error_code":1,"client_message":"暂停","msgphone":"1"})"), "暂停"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.body);
        gateway.enqueue("GET", kPath, c.reply);
        choose();
        EXPECT_FALSE(composer());
        EXPECT_EQ(selectionMessages(), std::vector<std::string>{c.message});
        // The two steps close in on two seconds: the message is still there at 1.9 and gone by
        // 2.4. This also clears the screen for the next row.
        step(1.9);
        EXPECT_EQ(selectionMessages().size(), 1u);
        step(0.5);
        EXPECT_TRUE(selectionMessages().empty());
    }
}

TEST_F(SmsPaymentTest, WithoutAnOrderNothingIsAsked)
{
    // Clears the order on the model the selection pays from. choose() would not do here, because
    // it waits for a request that is not sent.
    selection->toBePaidGoodsInfo->setValue("order_id", Json::Value());
    selection->payOrderWithAlipayType(5);
    ASSERT_TRUE(drainUntil([&] { return !selectionBusy(); }));
    EXPECT_EQ(selectionMessages(), std::vector<std::string>{"网络错误，请稍后重试。"});
    EXPECT_EQ(contentRequests(), 0u);
    EXPECT_FALSE(composer());
}

} // namespace
