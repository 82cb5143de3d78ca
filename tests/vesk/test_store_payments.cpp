// The store's own payment paths: the typed payment's server order and where it goes next, its refusals,
// the in-app purchase through the simulated store with its receipt kept until the gateway decides, and
// the verification asked for by notification. The gateway stand-in keeps the order book.
#include "StoreScreenTest.h"

#include "Common/Base64Text.h"

#include "sdk/InAppStore.h"

#include <cctype>

namespace {

using publishergateway::GatewayReply;

// Upper-case 8-4-4-4-12 hexadecimal.
bool isUuid(const std::string &text)
{
    // The length test has to come first: the loop would find nothing wrong with an empty or
    // shortened text and accept it.
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // A dash is required at indexes 8, 13, 18 and 23 and a digit or A to F at the others, so
        // lower-case hexadecimal is refused. The cast is needed because isdigit is undefined for a
        // negative char.
        if (dash ? text[i] != '-' : !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F')))
            return false;
    }
    return true;
}

// Opens the store on a list of one goods item for each test. A test takes createRequests() before
// it asks for a payment, then hands that count to awaitOrder, which returns once the answer has
// been dealt with.
class StorePaymentsTest : public StoreScreenTest
{
protected:
    void SetUp() override
    {
        StoreScreenTest::SetUp();
        book();
        serve(items(1));
        open();
    }

    // Looks at indicators under the store's own view only, and counts one only while it is
    // visible, so one that is hidden but still attached does not read as loading.
    bool storeLoading() const
    {
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(*store->view()))
            if (indicator->isVisible())
                return true;
        return false;
    }

    // Waits until the order request after `before` has been answered and the store's indicator hides.
    void awaitOrder(std::size_t before)
    {
        // The count comes first because the other three conditions may already hold before the
        // request has gone out. After that, no running thread means the answer is in, an empty
        // main queue means its handler has run, and the hidden indicator means the store has
        // finished with it.
        ASSERT_TRUE(drainUntil([&] {
            return createRequests() > before && host::HttpClient::shared().runningThreads() == 0 &&
                   host::MainQueue::shared().pendingCount() == 0 && !storeLoading();
        }));
    }

    // Searches from the newest request back, so requests to other paths made after the order do
    // not matter. Gives a null value when no order was sent or its body is no JSON object.
    Json::Value lastOrderBody() const
    {
        const auto log = gateway.requests();
        for (auto request = log.rbegin(); request != log.rend(); ++request)
            if (request->path == kCreatePath)
                return publishergateway::parseJsonObject(request->body).value_or(Json::Value());
        return Json::Value();
    }
};

TEST_F(StorePaymentsTest, EveryTypeButOneCreatesOneOrderUnderTheRecordsOwnNumber)
{
    // Lives across the loop, so a number repeated by any later type makes insert report false.
    std::set<std::string> numbers;
    // Types 1 and 2 are left out: 1 buys through the in-app store and makes no server order, and 2
    // is the one the refusal test below uses.
    for (int32_t type : {3, 9, 0, -1}) {
        SCOPED_TRACE(type);
        auto item = goods("6");
        const std::size_t before = createRequests();
        store->requestPaymentByType(type, item);
        // Checked before anything is drained, so the indicator must go up within the call itself
        // and not when the answer comes.
        EXPECT_TRUE(storeLoading());
        awaitOrder(before);
        EXPECT_EQ(createRequests() - before, 1u);
        const Json::Value body = lastOrderBody();
        const std::string orderId = body.get("order_id", "").asString();
        EXPECT_TRUE(isUuid(orderId)) << orderId;
        // The number sent is also written onto the goods record, which is how later steps can name
        // the same order.
        EXPECT_EQ(item->order_id(), Json::Value(orderId));
        EXPECT_TRUE(numbers.insert(orderId).second) << "a new number each time";
        EXPECT_EQ(body["user_id"], Json::Value(kUser));
        EXPECT_EQ(body["goods_register_id"], Json::Value("com.vesk.d60"));
        EXPECT_EQ(body["goods_price"], Json::Value("6"));
        ASSERT_TRUE(book().order(orderId)) << "the gateway took the client's number";
        // Nothing follows for these types.
        EXPECT_TRUE(shownMessages().empty());
        // One controller on the stack is the store itself, so no payment page was pushed over it.
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
    }
}

TEST_F(StorePaymentsTest, AFailedOrRefusedOrderShowsItsMessageAndOpensNoPayment)
{
    struct Case
    {
        GatewayReply reply;
        const char *message;
    };
    // A refusal that brings a client_message shows that text. The 500, the body that is no JSON
    // and the 400 without a client_message all fall back to the general network message.
    const Case cases[] = {
        {GatewayReply::json(500, R"({"error_code":1})"), "网络错误，请稍后重试。"},
        {GatewayReply::raw(200, "<html>busy</html>", "text/html"), "网络错误，请稍后重试。"},
        {GatewayReply::json(400, R"({"error_code":30002,"client_message":"订单重复"})"), "订单重复"},
        {GatewayReply::json(400, R"({"error_code":30003})"), "网络错误，请稍后重试。"},
        // A success status carrying the gateway's refusal is a refusal all the same.
        {GatewayReply::json(200, R"({"error_code":30001,"client_message":"参数缺失"})"), "参数缺失"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Queued before the payment is asked for, so that this reply answers the order in place of
        // the order book.
        gateway.enqueue("POST", kCreatePath, c.reply);
        const std::size_t before = createRequests();
        store->requestPaymentByType(2, goods("6"));
        awaitOrder(before);
        EXPECT_EQ(shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        // The clock moves by hand: 1.9 s is just inside the two seconds, and 0.5 s more makes 2.4
        // s, past them. The message must be gone before the next row, which expects exactly one on
        // show.
        step(1.9);
        EXPECT_EQ(shownMessages().size(), 1u) << "shown for 2 seconds";
        step(0.5);
        host::MainQueue::shared().drain();
        EXPECT_TRUE(shownMessages().empty());
    }
}

TEST_F(StorePaymentsTest, TheNotificationVerifiesItsGoodsOrderWithThePriceInFen)
{
    struct Case
    {
        const char *price; // null: none
        const char *receiptPrice;
    };
    // The price reaches the receipt as text with two decimals: "6" becomes "6.00", "0.5" becomes
    // "0.50", and a missing price becomes "0.00".
    for (const Case &c : {Case{"6", "6.00"}, Case{"0.5", "0.50"}, Case{nullptr, "0.00"}}) {
        SCOPED_TRACE(c.receiptPrice);
        auto item = goods(c.price ? c.price : "", "钻石", "com.vesk.n");
        // Replaces the price given to goods(), so that the last row holds a JSON null and not an
        // empty string.
        item->setValue("goods_price", c.price ? Json::Value(c.price) : Json::Value());
        // Each row gets an order number of its own, such as N-6.00, so the journal lookup below
        // cannot meet another row's entry.
        item->setValue("order_id", std::string("N-") + c.receiptPrice);
        gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1})"));
        const std::size_t before = verifyRequests();
        store->verifyOrderNotification(host::Notification{"verifyOrder", static_cast<const TZMGBaseModel *>(item.get())});
        // The request alone shows only that the verification was sent. The entry leaving the
        // journal shows that its answer was handled, so the next row starts with nothing under
        // way.
        ASSERT_TRUE(drainUntil([&] { return verifyRequests() > before && !journal().find(std::string("N-") + c.receiptPrice); }));
        const Json::Value body = publishergateway::parseJsonObject(verifyRequestLog().back().body).value_or(Json::Value());
        const Json::Value receipt = decodeReceipt(body["receipt"].asString());
        EXPECT_EQ(receipt["goodsPrice"], Json::Value(c.receiptPrice));
        EXPECT_EQ(receipt["orderId"], Json::Value(std::string("N-") + c.receiptPrice));
        EXPECT_EQ(receipt["goodsRegisterId"], Json::Value("com.vesk.n"));
    }
    // Without goods nothing is sent.
    const std::size_t before = verifyRequests();
    store->verifyOrderNotification(host::Notification{"verifyOrder", nullptr});
    // The condition never holds, so this runs for the full 100 ms and gives an unwanted request
    // time to show up.
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(verifyRequests(), before);
}

// 64 receipt bytes, NUL and high bytes among them.
std::string receiptBytes(char seed)
{
    std::string bytes;
    // The sum wraps at 256: from 'a' (97) the bytes run 97, 134, 171, 208, 245, 26. As 37 is odd,
    // no value repeats within the 64, and different seeds give different receipts.
    for (int i = 0; i < 64; ++i)
        bytes += static_cast<char>(seed + i * 37);
    return bytes;
}

// Works on the process-wide in-app store and game info, so both are put back in TearDown as well;
// otherwise a product, a fault or the account would carry over into the next test.
class StorePurchaseTest : public StoreScreenTest
{
protected:
    void SetUp() override
    {
        StoreScreenTest::SetUp();
        iap().resetForTesting();
        // With no question before charging, a purchase runs to its end without the test having to
        // answer anything.
        iap().setAsksBeforeCharging(false);
        // The identifier must match the one goods() puts on the record, because a product missing
        // here makes the purchase fail.
        iap().addProduct({"com.vesk.d60", "钻石", "6.00"});
        // The first value is the receipt of a paid transaction and the second an error text; an
        // empty error means the payment succeeds.
        iap().setPaymentOutcome({receiptBytes('a'), ""});
        TZMGGameInfo::sharedInstance()->setUserAccount(std::string("acc-7"));
        serve(items(1));
        open();
        item = goods("6");
    }

    void TearDown() override
    {
        TZMGGameInfo::sharedInstance()->setUserAccount(std::nullopt);
        iap().resetForTesting();
        host::ui::Screen::setNetworkActivityIndicatorVisible(false);
        StoreScreenTest::TearDown();
    }

    static host::InAppStore &iap() { return host::InAppStore::shared(); }

    // Buys the goods and waits until the verification's answer has been handled.
    void buy(int32_t type = 1)
    {
        // Counts verifications, not orders, so this helper suits only purchases that get as far as
        // a receipt. One that fails earlier would wait here until the time runs out, which is why
        // the failure test calls the store directly.
        const std::size_t before = verifyRequests();
        store->requestPaymentByType(type, item);
        ASSERT_TRUE(drainUntil([&] {
            return verifyRequests() > before && host::HttpClient::shared().runningThreads() == 0 &&
                   host::MainQueue::shared().pendingCount() == 0 && !loading();
        }));
    }

    std::size_t unfinished() const { return iap().unfinishedTransactions().size(); }

    std::shared_ptr<TZMGGoodsInfoModel> item;
};

TEST_F(StorePurchaseTest, TypeOneBuysInTheStoreAndAVerifiedReceiptPays)
{
    // More goods than the table shows: the reload after the payment brings them in.
    store->goodsList()->push_back(goods("12", "金币", "com.vesk.g12"));
    store->goodsList()->push_back(goods("30", "礼包", "com.vesk.g30"));
    store->goodsList()->push_back(goods("68", "月卡", "com.vesk.g68"));
    // Three goods share a row, so the four records now in the list need two rows. The table still
    // answers one until it is reloaded, which makes the two rows expected below proof of the
    // reload.
    ASSERT_EQ(store->tableView()->numberOfRowsInSection(0), 1);
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1,"message":"ok"})"));
    // Both streams are captured around the purchase alone, and reading them back ends the capture.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    buy();
    const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();

    EXPECT_EQ(createRequests(), 0u) << "no server order for an in-app purchase";
    EXPECT_EQ(iap().paymentRequests(), std::vector<std::string>{"com.vesk.d60"});
    const Json::Value body = publishergateway::parseJsonObject(verifyRequestLog().back().body).value_or(Json::Value());
    const std::string receipt = vesk::base64Text(receiptBytes('a'));
    EXPECT_EQ(body["receipt"], Json::Value(receipt));
    EXPECT_EQ(receipt.find('\n'), std::string::npos);
    EXPECT_EQ(body["account_id"], Json::Value("acc-7"));
    EXPECT_EQ(body["user_id"], Json::Value(kUser));
    EXPECT_EQ(body["goods_register_id"], Json::Value("com.vesk.d60"));
    // The exact count guards against a further field slipping into the request.
    EXPECT_EQ(body.size(), 4u);

    EXPECT_EQ(shownMessages(), std::vector<std::string>{"支付成功"});
    EXPECT_EQ(store->tableView()->numberOfRowsInSection(0), 2);
    ASSERT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    // The game is handed the fields that were sent for verification, not the gateway's answer.
    EXPECT_EQ(delegate->calls[0].second, body);
    EXPECT_TRUE(journal().entries().empty());
    // A finished transaction stays in this list, so one here and none unfinished means bought once
    // and closed.
    EXPECT_EQ(iap().transactions().size(), 1u);
    EXPECT_EQ(unfinished(), 0u) << "finished once verified";
    EXPECT_FALSE(host::ui::Screen::networkActivityIndicatorVisible());
    // Looking for just the first 16 characters also catches a receipt that was logged cut short.
    EXPECT_EQ(log.find(receipt.substr(0, 16)), std::string::npos) << "receipts never reach the log";
    step(2.5);
    host::MainQueue::shared().drain();
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(StorePurchaseTest, NoPurchaseNoVerification)
{
    // Not allowed to pay: nothing at all.
    iap().setCanMakePayments(false);
    store->requestPaymentByType(1, item);
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(loading());
    EXPECT_FALSE(frontAlert());
    EXPECT_TRUE(iap().paymentRequests().empty());
    EXPECT_FALSE(host::ui::Screen::networkActivityIndicatorVisible());
    iap().setCanMakePayments(true);

    // Failed product request, failed payment, a product the store does not sell: the one alert.
    const std::function<void()> faults[] = {
        [] { iap().setProductRequestError("Cannot connect"); },
        [] { iap().setPaymentOutcome({"", "Payment cancelled"}); },
        [this] { item->setValue("goods_register_id", "com.vesk.gone"); },
    };
    // Each round sets one fault, waits for the alert, dismisses it so that the next round cannot
    // mistake it for its own, and then undoes all three faults whichever was set.
    for (const auto &fault : faults) {
        fault();
        store->requestPaymentByType(1, item);
        ASSERT_TRUE(drainUntil([&] { return frontAlert() != nullptr; }));
        const auto alert = frontAlert();
        EXPECT_EQ(alert->title(), std::optional<std::string>("支付失败"));
        EXPECT_EQ(alert->message(), std::optional<std::string>("无法登陆iTunes Store."));
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        alert->dismissWithClickedButtonIndex(0);
        EXPECT_FALSE(loading());
        EXPECT_FALSE(host::ui::Screen::networkActivityIndicatorVisible());
        iap().setProductRequestError("");
        iap().setPaymentOutcome({receiptBytes('a'), ""});
        item->setValue("goods_register_id", "com.vesk.d60");
    }
    // A record without a product buys nothing.
    item->setValue("goods_register_id", "");
    // An empty identifier ends quietly, unlike an unknown one, which brings up the alert.
    store->requestPaymentByType(1, item);
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(frontAlert());
    // Covers every attempt in the test: the cancelled payment left no transaction either, so there
    // was no receipt to verify.
    EXPECT_EQ(iap().transactions().size(), 0u);
    EXPECT_EQ(verifyRequests(), 0u);
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(StorePurchaseTest, OnlyADefiniteAnswerEndsTheReceipt)
{
    struct Case
    {
        GatewayReply reply;
        const char *message;
        bool kept;
    };
    // Only an object with an error_code ends the receipt, under status 400 and 200 alike. A status
    // of 1 does not count as paid when it comes with a 500, inside an array or beside a
    // client_message; such receipts are kept.
    const Case cases[] = {
        {GatewayReply::json(500, R"({"status":1})"), "网络错误，请稍后重试。", true},
        {GatewayReply::raw(200, ""), "网络错误，请稍后重试。", true},
        {GatewayReply::raw(200, "<html>ok</html>", "text/html"), "网络错误，请稍后重试。", true},
        {GatewayReply::json(200, R"([{"status":1}])"), "网络错误，请稍后重试。", true},
        {GatewayReply::json(200, R"({"status":1,"client_message":"处理中"})"), "处理中", true},
        {GatewayReply::drop(), "网络错误，请稍后重试。", true},
        {GatewayReply::json(400, R"({"error_code":40001,"client_message":"凭证无效"})"), "凭证无效", false},
        {GatewayReply::json(200, R"({"error_code":40002,"client_message":"重复凭证"})"), "重复凭证", false},
    };
    char seed = 'A';
    std::size_t kept = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message + std::string(" ") + c.reply.body);
        // A new seed for each row, starting at 'B', because the journal's key is made from the
        // receipt: a repeated one would share a key with an earlier row's entry and the count
        // would not grow.
        iap().setPaymentOutcome({receiptBytes(++seed), ""});
        gateway.enqueue("POST", kVerifyPath, c.reply);
        buy();
        // Adds one for a kept row and nothing otherwise, so the count climbs to 6 and stays there
        // for the last two rows.
        kept += c.kept;
        EXPECT_EQ(shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(journal().entries().size(), kept);
        EXPECT_EQ(unfinished(), kept) << "a transaction is finished only when its receipt leaves the journal";
        // The totals cannot tell which entry left, so this row's own receipt is looked up by its
        // key.
        EXPECT_EQ(journal().find(TZMGPendingPaymentJournal::keyForReceipt(vesk::base64Text(receiptBytes(seed)))).has_value(),
                  c.kept);
        step(2.5);
        host::MainQueue::shared().drain();
    }
    EXPECT_TRUE(delegate->calls.empty()) << "the game hears nothing of a failed verification";
    EXPECT_FALSE(frontAlert());
}

TEST_F(StorePurchaseTest, RetrySendsTheKeptReceiptAgainAndNeverBuysAgain)
{
    // An empty object has no error_code, so the receipt is kept. Unlike the answers in the test
    // above, this one also brings up an alert with a retry button.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(400, "{}"));
    buy();
    const auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "重试");
    EXPECT_EQ(journal().entries().size(), 1u);

    // Must be queued before the button is pressed, since the press sends the kept receipt again.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1})"));
    alert->dismissWithClickedButtonIndex(1);
    // Waits for the game's callback because buy() would start a second purchase, the very thing
    // ruled out here.
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    const auto sent = verifyRequestLog();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, sent[1].body) << "the same receipt, sent again";
    EXPECT_EQ(iap().paymentRequests().size(), 1u) << "bought once";
    EXPECT_EQ(iap().transactions().size(), 1u);
    EXPECT_EQ(unfinished(), 0u);
    EXPECT_TRUE(journal().entries().empty());
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
}

TEST_F(StorePurchaseTest, AReleasedGoodsRecordStillBuysAndVerifiesItsProduct)
{
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1})"));
    store->paymentAppStoreWithGoodsInfo(item);
    // Drops the test's reference before any answer is drained, so the purchase has to keep for
    // itself whatever it needs of the record until the verification is sent.
    item.reset();
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(iap().paymentRequests(), std::vector<std::string>{"com.vesk.d60"});
    const Json::Value body = publishergateway::parseJsonObject(verifyRequestLog().back().body).value_or(Json::Value());
    EXPECT_EQ(body["goods_register_id"], Json::Value("com.vesk.d60"));
}

} // namespace
