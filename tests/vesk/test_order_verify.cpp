// The verifier of orders paid outside the App Store against the gateway stand-in, on the manual clock:
// the receipt, the messages, the single retry 5 seconds after a failed answer, the payment delegate,
// the journal that keeps an undecided order for the next start, one verification per order, and the
// order book crediting an order once when its reply was lost.
#include "PaymentVerifyTest.h"

#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "dispatch/MainQueue.h"
#include "http/HttpClient.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using publishergateway::GatewayReply;


// Sorted, so a test can compare the result with a literal list written in alphabetical order,
// whatever order the members were added in.
std::vector<std::string> memberNames(const Json::Value &object)
{
    std::vector<std::string> names = object.getMemberNames();
    std::sort(names.begin(), names.end());
    return names;
}

// Adds to the shared fixture a way to start a verification, to wait until its traffic has settled,
// and to read back what was sent.
class OrderVerifyTest : public PaymentVerifyTest
{
protected:
    // The price travels as text into TZMGAmount::fromText, so no test amount passes through a
    // float. The manager is returned because tests watch its retrySeconds; some drop it at once
    // and still expect the verification to finish. The block holds a plain pointer to the fixture,
    // so it must not run after the test has ended.
    std::shared_ptr<TZMGOrderVerifyManager> start(const std::string &orderId, const std::string &price = "6",
                                                  const std::string &name = "60金币")
    {
        auto manager = std::make_shared<TZMGOrderVerifyManager>();
        // Set before the call because the processing message is already showing when the call
        // returns; the success message later names these goods.
        manager->goodName = name;
        manager->verifyOrderWithGoodsRegisterID(std::string("com.vesk.gold60"), orderId, TZMGAmount::fromText(price),
                                                [this] { ++blockCalls; });
        return manager;
    }

    // Counts the requests once every one the verifier has started has been answered and its completion
    // has run: a request that ought not to come would have started by then (retries wait for the clock,
    // which only the test moves).
    std::size_t settledVerifyRequests()
    {
        // A transfer thread posts its completion before it ends: with none at work, a drain that finds
        // nothing to run leaves nothing to come.
        EXPECT_TRUE(drainUntil([] {
            // The order of the two checks matters. Draining first could find an empty queue, after
            // which a thread posts its completion and ends before the count is read. A drain that
            // did run something makes the condition false, so the loop goes round again and sees
            // any request that completion started.
            return host::HttpClient::shared().runningThreads() == 0 && host::MainQueue::shared().drain() == 0;
        }));
        return verifyRequests();
    }

    // One entry per logged request, in the log's order. A body without a receipt gives an empty
    // string instead of being skipped, so positions still match the requests.
    std::vector<std::string> sentReceipts() const
    {
        std::vector<std::string> out;
        for (const auto &request : verifyRequestLog()) {
            Json::Value body;
            Json::Reader().parse(request.body, body);
            out.push_back(body.get("receipt", "").asString());
        }
        return out;
    }

    // How often the block handed over by start() has run. A test that runs several cases sets it
    // back to 0 itself.
    int blockCalls = 0;
};

TEST_F(OrderVerifyTest, TheReceiptIsBase64OfTheCompactJsonOfItsSetFields)
{
    struct Case
    {
        vesk::Text orderId;
        const char *price;
        const char *priceText;
    };
    // Prices are always written with two decimals: "12.5" becomes "12.50". A zero price counts as
    // set and is sent as "0.00", while an order id of nullopt leaves its member out.
    for (const Case &c : {Case{std::string("VK01"), "6", "6.00"}, Case{std::string("VK02"), "12.5", "12.50"},
                          Case{std::string("VK03"), "0", "0.00"}, Case{std::string("VK04"), "1000000.01", "1000000.01"},
                          Case{std::nullopt, "6", "6.00"}}) {
        SCOPED_TRACE(c.price);
        const std::string receipt =
            TZMGOrderVerifyManager::receiptWith(c.orderId, TZMGAmount::fromText(c.price), std::string("com.vesk.g"));
        // Some Base64 encoders wrap long output; the receipt must stay on one line.
        EXPECT_EQ(receipt.find_first_of("\r\n"), std::string::npos);
        const Json::Value content = decodeReceipt(receipt);
        ASSERT_TRUE(content.isObject()) << receipt;
        EXPECT_EQ(content["goodsPrice"], Json::Value(c.priceText));
        EXPECT_EQ(content["goodsRegisterId"], Json::Value("com.vesk.g"));
        EXPECT_EQ(content.isMember("orderId"), c.orderId.has_value());
        if (c.orderId) {
            EXPECT_EQ(content["orderId"], Json::Value(*c.orderId));
        }
        // The exact size proves there is no further member, such as a null placeholder for the
        // missing order id.
        EXPECT_EQ(content.size(), c.orderId ? 3u : 2u);
    }

    Json::Value dictionary(Json::objectValue);
    dictionary["orderId"] = "VK 1";
    dictionary["name"] = "金币";
    dictionary["list"].append(1);
    EXPECT_EQ(TZMGOrderVerifyManager::jsonStringFromDictionary(dictionary),
              R"({"list":[1],"name":"金币","orderId":"VK 1"})");
    Json::Value notUtf8(Json::objectValue);
    notUtf8["a"] = std::string("\xff\xfe");
    Json::Value notFinite(Json::objectValue);
    notFinite["price"] = std::nan("");
    // Four inputs that cannot be written as a dictionary: two that are not objects, one string
    // that is not valid UTF-8 and one NaN, which JSON has no form for. Each gives an empty object
    // instead of an exception or broken text.
    for (const Json::Value &unwritable : {Json::Value("text"), Json::Value(6), notUtf8, notFinite})
        EXPECT_EQ(TZMGOrderVerifyManager::jsonStringFromDictionary(unwritable), "{}");
}

TEST_F(OrderVerifyTest, AVerifiedFirstAnswerShowsTheGoodsAndTellsTheGame)
{
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":2,"message":"ok"})"));
    testing::internal::CaptureStderr();
    auto manager = start("VK01");
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"订单处理中..."});
    // Looked up before the main queue is drained, so no answer can have been handled yet. The
    // receipt is copied out here because success removes the entry.
    const auto kept = journal().find("VK01");
    ASSERT_TRUE(kept) << "journalled before it is sent";
    const std::string receipt = kept->receipt();
    EXPECT_EQ(decodeReceipt(receipt)["orderId"], Json::Value("VK01"));

    // Completions run on the main queue, so nothing reaches the delegate until the test drains it.
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find(receipt), std::string::npos) << "a receipt reached the log";
    EXPECT_EQ(verifyRequests(), 1u);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"充值成功，获得60金币"});
    EXPECT_EQ(blockCalls, 1);
    // Fatal on failure, because the next line indexes the first call.
    ASSERT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    const Json::Value &info = delegate->calls[0].second;
    EXPECT_EQ(memberNames(info), (std::vector<std::string>{"account_id", "goods_register_id", "receipt", "user_id"}));
    EXPECT_EQ(info["account_id"], Json::Value(kUser));
    EXPECT_EQ(info["user_id"], Json::Value(kUser));
    EXPECT_EQ(info["receipt"], Json::Value(receipt));
    EXPECT_TRUE(journal().entries().empty());

    // The message stays for 3 seconds and then fades; the extra 0.05 carries the clock just past
    // the end of the fade.
    step(3.0 + host::ui::ProgressIndicator::kFadeDuration + 0.05);
    EXPECT_TRUE(shownMessages().empty());
    // Over 3 seconds have passed on the clock and still one request: a success leaves nothing more
    // to send.
    EXPECT_EQ(settledVerifyRequests(), 1u);
}

TEST_F(OrderVerifyTest, AFailedAnswerIsRetriedOnceFiveSecondsLaterWithNothingShown)
{
    // Status 200 alone is not success: a body with only client_message counts as failed, while the
    // second body, with a status and no message, is accepted.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"client_message":"订单尚未支付，请稍后"})"));
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":2})"));
    auto manager = start("VK02");
    // retrySeconds reaching 5 shows that the failed answer has been handled. Moving the clock
    // earlier would spend the time before the retry was waiting for it.
    ASSERT_TRUE(drainUntil([&] { return manager->retrySeconds == 5; }));
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"订单处理中..."}) << "nothing new at the failed answer";
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(blockCalls, 0);

    // The two steps bracket the delay: at 4.99 s there is still one request, at 4.99 + 0.02 = 5.01
    // s the second goes out.
    step(4.99);
    EXPECT_EQ(settledVerifyRequests(), 1u);
    EXPECT_TRUE(shownMessages().empty()) << "the processing message went at 3 s and none came after";
    step(0.02);
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(verifyRequests(), 2u);
    const auto receipts = sentReceipts();
    EXPECT_EQ(receipts[0], receipts[1]) << "the retry carries the same receipt";
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"充值成功，获得60金币"});
    EXPECT_EQ(blockCalls, 1);
}

// Two failed answers end in one failure callback; the journal keeps only what had no definite answer,
// and the next start sends that again.
TEST_F(OrderVerifyTest, TwoFailedAnswersThenTheNextStart)
{
    const auto refusal = [] {
        return GatewayReply::json(400, R"({"error_code":"40003","client_message":"订单信息不符"})");
    };
    const auto onlyMessage = [] { return GatewayReply::json(200, R"({"client_message":"订单尚未支付，请稍后"})"); };
    struct Case
    {
        const char *what;
        std::vector<GatewayReply> answers;
        // Whether the order is still in the journal once both answers are in.
        bool kept;
    };
    // Only a refusal carrying an error code settles an order. Dropped connections, a 503, a 400
    // without a code and empty or message-only 200 answers leave it open. In the last case the
    // first refusal is not enough, because the retry got no answer.
    const std::vector<Case> cases = {
        {"two network failures", {GatewayReply::drop(), GatewayReply::raw(503, "busy")}, true},
        {"two refusals", {refusal(), refusal()}, false},
        {"two 2xx answers carrying only a message", {onlyMessage(), onlyMessage()}, true},
        {"two 400 answers without an error code", {GatewayReply::json(400, "{}"), GatewayReply::json(400, "{}")}, true},
        {"two empty 2xx answers", {GatewayReply::raw(200, ""), GatewayReply::raw(200, "")}, true},
        {"a refusal, then no answer", {refusal(), GatewayReply::drop()}, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh id for each case, VK10 to VK15, so no claim or journal entry of one case can
        // touch the next.
        const std::string orderId = "VK1" + std::to_string(n++);
        delegate->calls.clear();
        blockCalls = 0;
        // The gateway's count runs on through all the cases, so each one measures its own requests
        // as a difference from here.
        const std::size_t before = verifyRequests();
        for (const GatewayReply &answer : c.answers)
            gateway.enqueue("POST", kVerifyPath, answer);
        testing::internal::CaptureStderr();
        auto manager = start(orderId);
        // Read while the order is still pending; after two refusals the entry is gone and the
        // receipt could no longer be compared.
        const std::string receipt = journal().find(orderId)->receipt();
        ASSERT_TRUE(drainUntil([&] { return manager->retrySeconds == 5; }));
        step(5.01);
        ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
        // More than two further retry delays of 5 seconds, so a third attempt would have come due.
        step(11);
        EXPECT_EQ(settledVerifyRequests() - before, 2u) << "no third request";
        EXPECT_EQ(testing::internal::GetCapturedStderr().find(receipt), std::string::npos);
        ASSERT_EQ(delegate->kinds(), std::vector<std::string>{"failure"});
        EXPECT_EQ(memberNames(delegate->calls[0].second),
                  (std::vector<std::string>{"account_id", "goods_register_id", "receipt", "user_id"}));
        EXPECT_EQ(blockCalls, 1);
        EXPECT_TRUE(shownMessages().empty()) << "the player sees no failure message";
        EXPECT_EQ(journal().find(orderId).has_value(), c.kept);

        // The next start: what was kept goes again, once, with the same receipt.
        if (c.kept)
            gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":2})"));
        // The return value is the number of orders sent again: 1 for a kept order, 0 when the
        // refusals have emptied the journal.
        EXPECT_EQ(TZMGOrderVerifyManager::resendPendingPayments(), c.kept ? 1u : 0u);
        if (c.kept) {
            ASSERT_TRUE(drainUntil([&] { return delegate->calls.size() == 2; }));
            // The game hears of success after it was told of failure, so a failure callback is not
            // the last word on an order that was kept.
            EXPECT_EQ(delegate->kinds(), (std::vector<std::string>{"failure", "success"}));
            EXPECT_EQ(sentReceipts().back(), receipt);
        }
        EXPECT_EQ(settledVerifyRequests() - before, c.kept ? 3u : 2u);
        // The successful resend removes the entry, so every case leaves an empty journal for the
        // next one.
        EXPECT_TRUE(journal().entries().empty());
        // Still 1: the block belonged to the first verification, and the resend does not call it.
        EXPECT_EQ(blockCalls, 1);
    }
}

TEST_F(OrderVerifyTest, AKeptOrderWhoseNextStartStaysUndecidedIsKeptQuietly)
{
    gateway.enqueue("POST", kVerifyPath, GatewayReply::drop());
    gateway.enqueue("POST", kVerifyPath, GatewayReply::drop());
    auto manager = start("VK20");
    ASSERT_TRUE(drainUntil([&] { return manager->retrySeconds == 5; }));
    step(5.01);
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));

    // The first two drops were used up by the first attempt and its retry; this one answers the
    // resend.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::drop());
    EXPECT_EQ(TZMGOrderVerifyManager::resendPendingPayments(), 1u);
    ASSERT_TRUE(gateway.waitForRequests(3, std::chrono::seconds(10)));
    // An undecided resend calls no delegate and leaves the entry in place, so the test waits for
    // the claim on the order to be released as the sign that it has ended.
    ASSERT_TRUE(drainUntil([&] { return !journal().isClaimed("VK20"); }));
    step(6);
    EXPECT_EQ(settledVerifyRequests(), 3u) << "sent once per start, no retry of its own";
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"failure"}) << "the game already heard";
    EXPECT_TRUE(journal().find("VK20"));
}

TEST_F(OrderVerifyTest, TheFormWithoutABlockAndADelegateWithoutTheOperation)
{
    // Heard only by the payment delegate.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}"));
    // The only shared_ptr held here dies with this statement, so the running verification has to
    // keep its manager alive. The goods name comes as an argument instead of through goodName.
    std::make_shared<TZMGOrderVerifyManager>()->verifyOrderWithGoodsRegisterID(
        std::string("com.vesk.gold60"), std::string("VK30"), TZMGAmount::fromText("30"), vesk::Text("300金币"));
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"充值成功，获得300金币"});
    EXPECT_EQ(decodeReceipt(delegate->calls[0].second["receipt"].asString())["goodsPrice"], Json::Value("30.00"));

    // A delegate that answers only the success operation hears nothing of a failure; the verification
    // ends all the same.
    struct SuccessOnly : TZMGPaymentDelegate
    {
        int successes = 0;
        void paymentSuccessedOrderInfo(const Json::Value &) override { ++successes; }
    };
    auto successOnly = std::make_shared<SuccessOnly>();
    // Replaces the fixture's recording delegate, so from here delegate->calls no longer grows and
    // the waits use retrySeconds and blockCalls.
    TZMGGameInfo::sharedInstance()->setPaymentDelegate(successOnly);
    const auto refusal = GatewayReply::json(400, R"({"error_code":"40002","client_message":"订单不存在"})");
    gateway.enqueue("POST", kVerifyPath, refusal);
    gateway.enqueue("POST", kVerifyPath, refusal);
    auto manager = start("VK31");
    ASSERT_TRUE(drainUntil([&] { return manager->retrySeconds == 5; }));
    step(5.01);
    // The block runs even though the delegate has no failure operation. The count starts from 0
    // because the first form took no block.
    ASSERT_TRUE(drainUntil([&] { return blockCalls == 1; }));
    EXPECT_EQ(successOnly->successes, 0);
    EXPECT_FALSE(journal().find("VK31"));
    EXPECT_FALSE(journal().isClaimed("VK31"));
}

TEST_F(OrderVerifyTest, TwoStartsForOneOrderSendOneRequest)
{
    // The delay keeps the first request unanswered while the second start is made.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}").after(std::chrono::milliseconds(200)));
    testing::internal::CaptureStderr();
    auto first = start("VK40");
    auto second = start("VK40"); // a double tap on "返回游戏"
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("verification of order VK40 already running; this start is dropped"), std::string::npos) << log;
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    // Counted only after everything has settled, so a late request from the second start would
    // show up here.
    EXPECT_EQ(settledVerifyRequests(), 1u);
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(blockCalls, 1) << "the dropped start's block is never called";
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"充值成功，获得60金币"});

    // Once it has ended, the order may be verified again.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}"));
    // Accepted this time because the claim lasts only as long as the verification, not for the
    // life of the order.
    start("VK40");
    ASSERT_TRUE(drainUntil([&] { return delegate->calls.size() == 2; }));
    EXPECT_EQ(verifyRequests(), 2u);
}

TEST_F(OrderVerifyTest, AJournalThatCannotBeWrittenIsReportedAndTheOrderStillVerified)
{
    // The temporary stream creates a plain file and closes it at once. With that name taken by a
    // file, the folder of the same name cannot be created, and the journal write fails.
    std::ofstream(host::AppPaths::homeDir() + "Library") << "a file where the folder belongs";
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}"));
    testing::internal::CaptureStderr();
    start("VK50");
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("pending-payment journal not written"), std::string::npos) << log;
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    // The failed journal write is logged but does not count as a failed answer, so there is no
    // retry.
    EXPECT_EQ(verifyRequests(), 1u);
}

TEST_F(OrderVerifyTest, AReplyLostAfterTheCreditIsCreditedOnce)
{
    const std::string orderId = paidOrder("com.vesk.gold60", "6");
    gateway.enqueue("POST", kVerifyPath, GatewayReply::drop()); // the book credits, the reply is lost
    auto manager = start(orderId, "6");
    ASSERT_TRUE(drainUntil([&] { return manager->retrySeconds == 5; }));
    // The book has already credited the order while the verifier knows only of a failed attempt;
    // this is the state in which a careless retry would credit twice.
    EXPECT_EQ(book().order(orderId)->credits, 1);
    EXPECT_TRUE(delegate->calls.empty());
    step(5.01);
    // No second reply was queued, so the order book itself answers the retry, and it reports an
    // order already credited as a success.
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    const auto receipts = sentReceipts();
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[0], receipts[1]);
    EXPECT_EQ(book().order(orderId)->credits, 1);
    EXPECT_EQ(book().order(orderId)->status, publishergateway::BookOrder::Credited);
    EXPECT_TRUE(journal().entries().empty());
}

TEST_F(OrderVerifyTest, AnExactPriceMatchesTheOrder)
{
    // Through single precision 1000000.01 would be sent as 1000000.00 and refused as another price.
    const std::string orderId = paidOrder("com.vesk.bigpack", "1000000.01");
    auto manager = std::make_shared<TZMGOrderVerifyManager>();
    manager->verifyOrderWithGoodsRegisterID(std::string("com.vesk.bigpack"), orderId,
                                            TZMGAmount::fromText("1000000.01"), vesk::Text("大礼包"));
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(book().order(orderId)->credits, 1);
}

} // namespace
