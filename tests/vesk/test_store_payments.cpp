// The store's own payment paths: the typed payment's server order and where it goes next, its refusals,
// and the verification asked for by notification. The gateway stand-in keeps the order book.
#include "StoreScreenTest.h"

#include <cctype>

namespace {

using testsupport::GatewayReply;

// Upper-case 8-4-4-4-12 hexadecimal.
bool isUuid(const std::string &text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F')))
            return false;
    }
    return true;
}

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
        ASSERT_TRUE(drainUntil([&] {
            return createRequests() > before && host::HttpClient::shared().runningThreads() == 0 &&
                   host::MainQueue::shared().pendingCount() == 0 && !storeLoading();
        }));
    }

    Json::Value lastOrderBody() const
    {
        const auto log = gateway.requests();
        for (auto request = log.rbegin(); request != log.rend(); ++request)
            if (request->path == kCreatePath)
                return testsupport::parseJsonObject(request->body).value_or(Json::Value());
        return Json::Value();
    }
};

TEST_F(StorePaymentsTest, EveryTypeButOneCreatesOneOrderUnderTheRecordsOwnNumber)
{
    std::set<std::string> numbers;
    for (int32_t type : {3, 9, 0, -1}) {
        SCOPED_TRACE(type);
        auto item = goods("6");
        const std::size_t before = createRequests();
        store->requestPaymentByType(type, item);
        EXPECT_TRUE(storeLoading());
        awaitOrder(before);
        EXPECT_EQ(createRequests() - before, 1u);
        const Json::Value body = lastOrderBody();
        const std::string orderId = body.get("order_id", "").asString();
        EXPECT_TRUE(isUuid(orderId)) << orderId;
        EXPECT_EQ(item->order_id(), Json::Value(orderId));
        EXPECT_TRUE(numbers.insert(orderId).second) << "a new number each time";
        EXPECT_EQ(body["user_id"], Json::Value(kUser));
        EXPECT_EQ(body["goods_register_id"], Json::Value("com.vesk.d60"));
        EXPECT_EQ(body["goods_price"], Json::Value("6"));
        ASSERT_TRUE(book().order(orderId)) << "the gateway took the client's number";
        // Nothing follows for these types.
        EXPECT_TRUE(shownMessages().empty());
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
        gateway.enqueue("POST", kCreatePath, c.reply);
        const std::size_t before = createRequests();
        store->requestPaymentByType(2, goods("6"));
        awaitOrder(before);
        EXPECT_EQ(shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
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
    for (const Case &c : {Case{"6", "6.00"}, Case{"0.5", "0.50"}, Case{nullptr, "0.00"}}) {
        SCOPED_TRACE(c.receiptPrice);
        auto item = goods(c.price ? c.price : "", "钻石", "com.vesk.n");
        item->setValue("goods_price", c.price ? Json::Value(c.price) : Json::Value());
        item->setValue("order_id", std::string("N-") + c.receiptPrice);
        gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1})"));
        const std::size_t before = verifyRequests();
        store->verifyOrderNotification(host::Notification{"verifyOrder", static_cast<const TZMGBaseModel *>(item.get())});
        ASSERT_TRUE(drainUntil([&] { return verifyRequests() > before && !journal().find(std::string("N-") + c.receiptPrice); }));
        const Json::Value body = testsupport::parseJsonObject(verifyRequestLog().back().body).value_or(Json::Value());
        const Json::Value receipt = decodeReceipt(body["receipt"].asString());
        EXPECT_EQ(receipt["goodsPrice"], Json::Value(c.receiptPrice));
        EXPECT_EQ(receipt["orderId"], Json::Value(std::string("N-") + c.receiptPrice));
        EXPECT_EQ(receipt["goodsRegisterId"], Json::Value("com.vesk.n"));
    }
    // Without goods nothing is sent.
    const std::size_t before = verifyRequests();
    store->verifyOrderNotification(host::Notification{"verifyOrder", nullptr});
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(verifyRequests(), before);
}

} // namespace
