// The store's gateway requests against the gateway stand-in: the goods list and the online
// configuration (with its storing in the user defaults), server orders (also against the stand-in's
// order book) and pages of top-up records.
#include "GatewayServiceTest.h"

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Models/TZMGOnlineConfigModel.h"
#include "Business/Payment/Models/TZMGOrderInfoModel.h"
#include "Business/Payment/Services/TZMGGoodsInfoService.h"
#include "Business/Payment/Services/TZMGOnlineConfigService.h"
#include "Business/Payment/Services/TZMGOrderCreateService.h"
#include "Business/Payment/Services/TZMGOrderInfoService.h"
#include "Common/TZMGUserDefaultConfig.h"

#include "GatewayOrderBook.h"

namespace {

using publishergateway::GatewayReply;
using publishergateway::SignVerdict;

const char *const kGoods = "gateway/vesk/goods/goodslist.json";
const char *const kConfig = "gateway/vesk/sys/maintainmap/query.json";
const char *const kCreate = "gateway/vesk/order/serverCreate.json";
const char *const kQuery = "gateway/vesk/order/query.json";

// What a list request's block received. When result.isArray is set the records are in
// result.models; otherwise the one record, which may be a failure record, is in result.model. An
// unset error does not mean success: see isNetworkError() in the failure tests.
struct ListAnswer
{
    TZMGModelResult result;
    std::optional<TZMGTransportError> error;
};

// Orders get their own answer type because their block passes a single record and a TZMGOrderError
// instead of a list result and a transport error. On failure both members are filled.
struct OrderAnswer
{
    std::shared_ptr<TZMGCreateOrderModel> result;
    std::optional<TZMGOrderError> error;
};

class StoreRequestsTest : public GatewayServiceTest
{
protected:
    // Turns a block-based request into a plain call: await() supplies the block that start hands
    // to a service, and the pair it returns holds the block's two arguments. The template
    // arguments must match the block's signature, here that of TZMGListBlock.
    template <typename Start> ListAnswer list(Start start)
    {
        auto got = await<TZMGModelResult, std::optional<TZMGTransportError>>(start);
        return {got.first, got.second};
    }

    ListAnswer goods() { return list([](TZMGListBlock b) { TZMGGoodsInfoService::clientInstance()->requestGoodsInfoWithBlock(b); }); }
    ListAnswer config() { return list([](TZMGListBlock b) { TZMGOnlineConfigService::clientInstance()->requestOnlineConfigWithBlock(b); }); }
    ListAnswer query(const vesk::Text &account, int page, int size, const vesk::Text &status)
    {
        // Capturing by reference is enough, since list() comes back with the answer while the
        // caller's arguments are still alive.
        return list([&](TZMGListBlock b) {
            TZMGOrderInfoService::clientInstance()->requestOrderInfoWithAccount(account, page, size, status, b);
        });
    }

    OrderAnswer order(const std::shared_ptr<TZMGCreateOrderParamsModel> &params)
    {
        // params is dereferenced without a check, so a test must pass a real record. It stays
        // shared with the caller, who can change fields before the call, as the test with group_id
        // does.
        auto got = await<std::shared_ptr<TZMGCreateOrderModel>, std::optional<TZMGOrderError>>(
            [&](TZMGOrderCreateService::Block block) {
                TZMGOrderCreateService::clientInstance()->createOrderWithParams(*params, block);
            });
        return {got.first, got.second};
    }

    // The record a channel adapter sends: the eight members of an ordinary purchase.
    static std::shared_ptr<TZMGCreateOrderParamsModel> adapterParams(const Json::Value &price = "6.80")
    {
        auto params = std::make_shared<TZMGCreateOrderParamsModel>();
        TZMGGoodsInfoModel goods;
        goods.setValue("goods_id", "g1");
        goods.setValue("goods_register_id", "reg.g1");
        // The number is set as a JSON integer but reaches the gateway as the text "60"; the price
        // keeps whatever JSON type the test passes in, so both text and numeric prices can be
        // tried.
        goods.setValue("goods_number", 60);
        goods.setValue("goods_price", price);
        params->setGoodsFields(goods);
        params->setText("user_id", std::string("u1"));
        params->setText("account_id", std::string("u1"));
        params->setText("push_info", std::string("push-7"));
        // These are six ordinary characters, not an unset value, so game_channel counts among the
        // members that are sent.
        params->setText("game_channel", std::string("(null)"));
        return params;
    }

    static void expectOrderError(const OrderAnswer &answer)
    {
        // The error must be present before it is read. ASSERT_TRUE leaves just this helper on
        // failure and the calling test goes on, so a test still has to guard what it dereferences
        // itself.
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->domain, "com.vesk.orderError");
        EXPECT_EQ(answer.error->code, -1000);
        EXPECT_EQ(answer.error->localizedDescription, "is a order error");
    }
};

TEST_F(StoreRequestsTest, GoodsListMapsEachReplyShape)
{
    // Replies are queued before the request that uses them. The three records differ on purpose:
    // an unknown member, a null name with a numeric price, and a text price with missing members.
    gateway.enqueue("GET", kGoods, GatewayReply::json(200, R"([
        {"goods_id":"g1","goods_name":"元宝","goods_price":"6","goods_icon":"http://x/1.png","type":1,"extra":"ignored"},
        {"goods_id":"g2","goods_name":null,"goods_price":6.8,"goods_register_id":"reg.g2"},
        {"goods_id":"g3","goods_price":"1000000.01","goods_describe":"随心"}])"));
    ListAnswer three = goods();
    EXPECT_FALSE(three.error);
    ASSERT_TRUE(three.result.isArray);
    ASSERT_EQ(three.result.models.size(), 3u);
    const auto first = TZMGBaseModel::as<TZMGGoodsInfoModel>(three.result.models[0]);
    const auto second = TZMGBaseModel::as<TZMGGoodsInfoModel>(three.result.models[1]);
    const auto third = TZMGBaseModel::as<TZMGGoodsInfoModel>(three.result.models[2]);
    EXPECT_EQ(first->goods_id(), Json::Value("g1"));
    EXPECT_EQ(first->type(), Json::Value(1)); // kept as the JSON types it
    // Five members remain of the six sent: goods_id, goods_name, goods_price, goods_icon and type.
    EXPECT_EQ(first->toDictionary().size(), 5u); // "extra" has no field
    EXPECT_TRUE(second->goods_name().isNull());
    EXPECT_TRUE(second->goods_price().isDouble()); // a number stays a number
    EXPECT_EQ(second->price().twoDecimalText(), "6.80");
    // Whole yuan are rounded, not cut: 6.8 gives "7". The tie 6.5 in the query test gives "6", so
    // a half does not simply go up.
    EXPECT_EQ(second->price().wholeYuanText(), "7");
    // A member missing from the JSON reads as null, just as the explicit null of goods_name does.
    EXPECT_TRUE(second->goods_icon().isNull());
    EXPECT_EQ(third->goods_id(), Json::Value("g3"));
    EXPECT_EQ(third->price().twoDecimalText(), "1000000.01");

    // A GET without parameters: no query at all, signed over the empty text.
    const auto request = lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/gateway/vesk/goods/goodslist.json");
    EXPECT_EQ(request.rawQuery, "");
    EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
    EXPECT_EQ(request.header("sign"), sign(""));

    // An object, or an empty body, is one record and no list.
    gateway.enqueue("GET", kGoods, GatewayReply::json(200, R"({"goods_id":"g9"})"));
    // The two replies are used in the order queued, so pass 0 of the loop gets the object with its
    // one member and pass 1 the empty body, which gives a record with no members.
    gateway.enqueue("GET", kGoods, GatewayReply::raw(200, "", "application/json"));
    for (int i = 0; i < 2; ++i) {
        ListAnswer one = goods();
        EXPECT_FALSE(one.result.isArray);
        ASSERT_TRUE(std::dynamic_pointer_cast<TZMGGoodsInfoModel>(one.result.model));
        EXPECT_EQ(one.result.model->toDictionary().size(), i == 0 ? 1u : 0u);
    }

    // The game's goods request: the same path and mapping through the configuration service.
    gateway.enqueue("GET", kGoods, GatewayReply::json(200, R"([{"goods_id":"g1"}])"));
    ListAnswer game = list([](TZMGListBlock b) { TZMGOnlineConfigService::clientInstance()->requestGoodListWithBlock(b); });
    ASSERT_EQ(game.result.models.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<TZMGGoodsInfoModel>(game.result.models[0]));
    EXPECT_EQ(lastRequest().path, "/gateway/vesk/goods/goodslist.json");
}

TEST_F(StoreRequestsTest, GoodsFailuresCarryTheRecordAndTheirError)
{
    // A 400 with a JSON body keeps the gateway's own message in the record and adds the transport
    // error with the status. Callers need both: the text to show and the status to judge by.
    gateway.enqueue("GET", kGoods, GatewayReply::json(400, R"({"error_code":20001,"client_message":"商品下架"})"));
    ListAnswer refused = goods();
    EXPECT_FALSE(refused.result.isArray);
    ASSERT_TRUE(std::dynamic_pointer_cast<TZMGGoodsInfoModel>(refused.result.model));
    EXPECT_EQ(refused.result.model->client_message(), Json::Value("商品下架"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->status, 400);

    // Not JSON on 200: the network error and no transport error; the configuration never passes one.
    gateway.enqueue("GET", kGoods, GatewayReply::raw(200, "<html/>", "text/html"));
    // With status 200 there is no transport error to report, so a caller that looks only at error
    // would take this answer for a success. The record's isNetworkError() is what tells them
    // apart.
    ListAnswer html = goods();
    EXPECT_TRUE(html.result.model->isNetworkError());
    EXPECT_FALSE(html.error);
    // The body is valid JSON, yet a 500 becomes the network error, unlike the 400 above whose
    // record keeps its message.
    gateway.enqueue("GET", kConfig, GatewayReply::json(500, "{}"));
    ListAnswer failed = config();
    EXPECT_TRUE(failed.result.model->isNetworkError());
    EXPECT_FALSE(failed.error);
}

TEST_F(StoreRequestsTest, ConfigurationPairsAreStoredLaterWinning)
{
    // Nine pairs cover the cases: a repeated key, three without a text key (null, absent, a
    // number), and values that are a number, a boolean and an object.
    gateway.enqueue("GET", kConfig, GatewayReply::json(200, R"([
        {"map_key":"KEY_A","map_value":"http://old"},
        {"map_key":"KEY_B","map_value":"b"},
        {"map_key":"KEY_A","map_value":"http://new"},
        {"map_key":null,"map_value":"orphan"},
        {"map_value":"orphan"},
        {"map_key":7,"map_value":"orphan"},
        {"map_key":"KEY_N","map_value":12.5},
        {"map_key":"KEY_F","map_value":true},
        {"map_key":"KEY_O","map_value":{"a":1}}])"));
    ListAnswer answer = config();
    ASSERT_TRUE(answer.result.isArray);
    EXPECT_TRUE(std::dynamic_pointer_cast<TZMGOnlineConfigModel>(answer.result.models[0]));
    // The result counts writes, not distinct keys: KEY_A twice, KEY_B, KEY_N and KEY_F make 5,
    // though four keys end up stored. The three pairs without a text key and the object value are
    // skipped.
    EXPECT_EQ(TZMGOnlineConfigService::storeOnlineConfig(answer.result), 5);
    // The values are read after a reload, so the checks cover what was stored and not just what
    // was set in memory.
    reloadDefaults();
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("KEY_A"), Json::Value("http://new"));
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("KEY_B"), Json::Value("b"));
    // Numbers and booleans are stored as text, so readers get "12.5" and "true" and must not
    // expect the JSON types.
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("KEY_N"), Json::Value("12.5"));
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("KEY_F"), Json::Value("true"));
    EXPECT_TRUE(TZMGUserDefaultConfig::getValueForKey("KEY_O").isNull());
    // Pairs without a usable key must not end up under the empty key.
    EXPECT_TRUE(TZMGUserDefaultConfig::getValueForKey("").isNull());

    // A failure, an object answer and an empty list store nothing; the earlier values stay.
    gateway.enqueue("GET", kConfig, GatewayReply::json(400, R"({"error_code":1,"client_message":"x"})"));
    gateway.enqueue("GET", kConfig, GatewayReply::json(200, R"({"map_key":"KEY_A","map_value":"object"})"));
    gateway.enqueue("GET", kConfig, GatewayReply::json(200, "[]"));
    for (int i = 0; i < 3; ++i) {
        ListAnswer other = config();
        EXPECT_EQ(TZMGOnlineConfigService::storeOnlineConfig(other.result), 0);
    }
    reloadDefaults();
    // The default is used just for a key that was not stored: KEY_A has a value and ignores it,
    // KEY_Z falls back to it.
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("KEY_A", "default"), Json::Value("http://new"));
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("KEY_Z", "default"), Json::Value("default"));
}

TEST_F(StoreRequestsTest, MissingCompletionsStillSend)
{
    gateway.enqueue("GET", kGoods, GatewayReply::json(200, "[]"));
    // Two goods replies are needed because the goods service and the configuration service both
    // ask for this path.
    gateway.enqueue("GET", kGoods, GatewayReply::json(200, "[]"));
    gateway.enqueue("GET", kConfig, GatewayReply::json(200, "[]"));
    gateway.enqueue("GET", kQuery, GatewayReply::json(200, "[]"));
    TZMGGoodsInfoService::clientInstance()->requestGoodsInfoWithBlock(nullptr);
    TZMGOnlineConfigService::clientInstance()->requestGoodListWithBlock(nullptr);
    TZMGOnlineConfigService::clientInstance()->requestOnlineConfigWithBlock(nullptr);
    TZMGOrderInfoService::clientInstance()->requestOrderInfoWithAccount(std::string("u1"), 1, 10, std::string(), nullptr);
    // With no block there is nothing to await, so the order of waits matters: the four requests
    // arrive, the client threads end, then the main queue is drained. A completion that called the
    // empty block would thus fail in this test and not in a later one.
    EXPECT_TRUE(gateway.waitForRequests(4, std::chrono::seconds(10)));
    EXPECT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
    host::MainQueue::shared().drain();
    // A sum of zero shows that all four replies were taken, so the requests went to the expected
    // paths.
    EXPECT_EQ(gateway.pendingReplies("GET", kGoods) + gateway.pendingReplies("GET", kConfig) +
                  gateway.pendingReplies("GET", kQuery),
              0u);
}

TEST_F(StoreRequestsTest, OrderBodiesHoldExactlyTheSetFields)
{
    gateway.enqueue("POST", kCreate, GatewayReply::json(200, R"({"status":1,"message":"ok","order_id":"S-1"})"));
    OrderAnswer made = order(adapterParams(6.8));
    EXPECT_FALSE(made.error);
    EXPECT_EQ(made.result->order_id(), Json::Value("S-1"));
    EXPECT_EQ(made.result->status(), 1);
    auto request = lastRequest();
    EXPECT_EQ(request.path, "/gateway/vesk/order/serverCreate.json");
    EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
    const Json::Value body = *TZMGBaseService::parseAnswer(request.body);
    // Only the member names of this object matter; its values stay null. getMemberNames() returns
    // names in sorted order for both objects, so the comparison catches a missing or an extra
    // member whatever order the body uses.
    Json::Value expected(Json::objectValue);
    for (const char *name : {"goods_id", "goods_register_id", "goods_number", "goods_price", "user_id", "account_id",
                             "push_info", "game_channel"})
        expected[name] = Json::Value();
    ASSERT_EQ(body.getMemberNames(), expected.getMemberNames()) << request.body;
    EXPECT_EQ(body["goods_price"], Json::Value("6.8")); // a numeric price goes as its shortest text
    EXPECT_EQ(body["goods_number"], Json::Value("60"));

    // "" is sent; unset is not.
    auto params = adapterParams();
    params->setText("group_id", std::string());
    // Setting nullopt takes back the value that adapterParams() gave, so the member disappears
    // from the body instead of being sent empty.
    params->setText("push_info", std::nullopt);
    // A 200 without an order_id still counts as success, so callers must check order_id for null
    // before using it.
    gateway.enqueue("POST", kCreate, GatewayReply::json(200, R"({"status":1})"));
    OrderAnswer noNumber = order(params);
    EXPECT_FALSE(noNumber.error);
    EXPECT_TRUE(noNumber.result->order_id().isNull());
    const Json::Value second = *TZMGBaseService::parseAnswer(lastRequest().body);
    EXPECT_EQ(second["group_id"], Json::Value(""));
    EXPECT_FALSE(second.isMember("push_info"));
    EXPECT_EQ(second["goods_price"], Json::Value("6.80"));
}

TEST_F(StoreRequestsTest, EveryOrderFailureCarriesTheOrderError)
{
    gateway.enqueue("POST", kCreate,
                    GatewayReply::json(400, R"({"error_code":30001,"client_message":"商品不存在","sys_message":"no goods"})"));
    OrderAnswer refused = order(adapterParams());
    expectOrderError(refused);
    // The order error is the same for all failures; what went wrong has to be read from the
    // record, which keeps the gateway's code and message here.
    EXPECT_EQ(refused.result->error_code(), Json::Value(30001));
    EXPECT_EQ(refused.result->client_message(), Json::Value("商品不存在"));
    EXPECT_FALSE(refused.result->isNetworkError());

    gateway.enqueue("POST", kCreate, GatewayReply::raw(200, "<html><body>maintenance</body></html>", "text/html"));
    // An array is a normal answer for the list requests but a failure for an order, even with
    // status 200. The three replies are queued in the order of the names in the loop.
    gateway.enqueue("POST", kCreate, GatewayReply::json(200, R"([{"order_id":"A"}])"));
    gateway.enqueue("POST", kCreate, GatewayReply::json(502, "{}"));
    for (const char *what : {"html", "array", "502"}) {
        SCOPED_TRACE(what);
        OrderAnswer failed = order(adapterParams());
        expectOrderError(failed);
        ASSERT_TRUE(failed.result);
        EXPECT_TRUE(failed.result->isNetworkError());
        EXPECT_EQ(failed.result->client_message(), Json::Value("网络错误，请稍后重试。"));
    }
}

TEST_F(StoreRequestsTest, OrderBookRoundTrip)
{
    publishergateway::GatewayOrderBook book(gateway);
    // The goods are registered first so that the order book can give a name to orders for "g1";
    // the page queried below returns it as goods_name.
    book.addGoods("g1", "元宝");
    OrderAnswer made = order(adapterParams("1000000.01"));
    ASSERT_FALSE(made.error);
    const std::string id = made.result->order_id().asString();
    ASSERT_TRUE(book.order(id));
    // 1000000.01 yuan is 100000001 fen. The amount is chosen to expose lost digits: a 32-bit float
    // cannot hold that number exactly.
    EXPECT_EQ(book.order(id)->priceFen, 100000001);

    // The answer is lost after the gateway made the order: the network error, yet the order exists.
    gateway.enqueue("POST", kCreate, GatewayReply::drop());
    OrderAnswer lost = order(adapterParams("6"));
    expectOrderError(lost);
    EXPECT_TRUE(lost.result->isNetworkError());
    ASSERT_EQ(book.orders().size(), 2u);
    // The client never learned this number, so it is taken from the book, where the second order
    // is the one whose answer was dropped.
    const std::string lostId = book.orders()[1].orderId;

    ListAnswer page = query(std::string("u1"), 1, 10, std::string());
    ASSERT_TRUE(page.result.isArray);
    ASSERT_EQ(page.result.models.size(), 2u);
    // The loop accepts the two records in either order. The flag makes sure the lost order was
    // among them, since the else branch alone would not notice its absence.
    bool sawLost = false;
    for (const auto &model : page.result.models) {
        const auto record = TZMGBaseModel::as<TZMGOrderInfoModel>(model);
        if (record->order_id().asString() == lostId) {
            sawLost = true;
            EXPECT_EQ(record->order_status(), 1); // unpaid
            EXPECT_EQ(record->price().twoDecimalText(), "6.00");
        } else {
            EXPECT_EQ(record->price().twoDecimalText(), "1000000.01");
            EXPECT_EQ(record->goods_name(), Json::Value("元宝"));
        }
    }
    EXPECT_TRUE(sawLost);
}

TEST_F(StoreRequestsTest, QuerySendsItsFourParameters)
{
    gateway.enqueue("GET", kQuery, GatewayReply::json(200, "[]"));
    ListAnswer empty = query(std::string("u-77"), 2, 10, std::string("1,4,5,6"));
    EXPECT_TRUE(empty.result.isArray);
    EXPECT_TRUE(empty.result.models.empty());
    EXPECT_FALSE(empty.error);
    auto request = lastRequest();
    EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
    EXPECT_EQ(request.queryField("user_id"), "u-77");
    EXPECT_EQ(request.queryField("page_no"), "2");
    EXPECT_EQ(request.queryField("page_size"), "10");
    // The list of states travels as one field with its commas intact, not as four fields, which
    // the count below confirms.
    EXPECT_EQ(request.queryField("status"), "1,4,5,6");
    EXPECT_EQ(request.queryFields.size(), 4u);

    // An absent status is left out; "" is sent.
    gateway.enqueue("GET", kQuery, GatewayReply::json(200, R"({"order_id":"X","goods_price":"6.5"})"));
    ListAnswer one = query(std::string("u-77"), 1, 10, std::nullopt);
    EXPECT_EQ(lastRequest().queryFields.size(), 3u);
    // Searching the raw query also rules out a bare "status=" with no value.
    EXPECT_EQ(lastRequest().rawQuery.find("status"), std::string::npos);
    EXPECT_FALSE(one.result.isArray);
    const auto record = std::dynamic_pointer_cast<TZMGOrderInfoModel>(one.result.model);
    ASSERT_TRUE(record);
    // The reply has no order_status, and the accessor gives 0 for it rather than failing; an
    // unpaid order from the book has 1.
    EXPECT_EQ(record->order_status(), 0);
    EXPECT_EQ(record->price().wholeYuanText(), "6");
    gateway.enqueue("GET", kQuery, GatewayReply::json(200, "[]"));
    query(std::string("u-77"), 1, 10, std::string());
    // The count is what proves that the empty status was sent, as its empty value alone could be
    // mistaken for an absent field.
    EXPECT_EQ(lastRequest().queryFields.size(), 4u);
    EXPECT_EQ(lastRequest().queryField("status"), "");

    // Failures reach the block as records, never with an error.
    gateway.enqueue("GET", kQuery, GatewayReply::json(400, R"({"error_code":5,"client_message":"请重试"})"));
    // The goods request passes a transport error for the same 400 status; here the caller has only
    // the record to go by.
    ListAnswer refused = query(std::string("u-77"), 1, 10, std::string());
    EXPECT_EQ(refused.result.model->client_message(), Json::Value("请重试"));
    EXPECT_FALSE(refused.error);
}

TEST_F(StoreRequestsTest, QueryWithoutAnAccountSendsNothing)
{
    // Standard error is collected from here until GetCapturedStderr(), so the log covers the
    // refused calls as well as the two requests that are sent.
    testing::internal::CaptureStderr();
    // An unset account and an empty one are treated alike. The block is still called, with a login
    // message in the record that is not marked as a network error, so a waiting caller is not left
    // hanging.
    for (const vesk::Text &account : {vesk::Text(), vesk::Text("")}) {
        ListAnswer answer = query(account, 1, 10, std::string());
        EXPECT_FALSE(answer.result.isArray);
        ASSERT_TRUE(answer.result.model);
        EXPECT_EQ(answer.result.model->client_message(), Json::Value("请先登录"));
        EXPECT_FALSE(answer.result.model->isNetworkError());
    }
    gateway.enqueue("GET", kQuery, GatewayReply::json(200, "[]"));
    query(std::string("u1"), 1, 10, std::string());
    // A good and an unreadable answer are both needed, because the success and failure branches
    // write different log lines.
    gateway.enqueue("GET", kQuery, GatewayReply::raw(200, "nope"));
    query(std::string("u1"), 1, 10, std::string());
    const std::string log = testing::internal::GetCapturedStderr();
    // Four queries were made and two arrived, so the two without an account stopped before the
    // network.
    EXPECT_EQ(gateway.requests().size(), 2u);

    for (const char *line : {"requestOrderInfoWithAccount(", "requestOrderInfoWithAccount service start",
                             "requestOrderInfoWithAccount service end",
                             "requestOrderInfoWithAccount service response success start",
                             "requestOrderInfoWithAccount service response success end",
                             "requestOrderInfoWithAccount service response failure start",
                             "requestOrderInfoWithAccount service response failure end"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in:\n" << log;
    // Inside a lambda, __func__ commonly yields "operator()". Lines logged from within the
    // response blocks must carry the method's name instead, or the log could not be searched by
    // it.
    EXPECT_EQ(log.find("operator()"), std::string::npos) << log;
}

} // namespace
