// The order verification request against the gateway stand-in: the body holds exactly the set fields
// (and "push_info" for the App Store record), and every kind of answer with the verdict it gets. A 400
// answer without an error code, an empty or non-JSON 2xx body and a 2xx answer carrying only a message
// are never a verified payment.
#include "PaymentVerifyTest.h"

#include "Core/TZMGRequestText.h"

namespace {

using publishergateway::GatewayReply;

// The tests follow one pattern: queue a reply on the gateway, send the params through the service,
// then check either the request the gateway recorded or the model and error that came back. The
// reply has to be queued before the send, because the send waits for its answer.
class PurchaseVerifyServiceTest : public PaymentVerifyTest
{
protected:
    using Answer = std::pair<std::shared_ptr<TZMGVerifyResultModel>, std::optional<TZMGTransportError>>;

    // Turns the callback call into a return value: await hands over a block, the lambda starts the
    // request with it, and the two arguments the block gets come back as a pair, model first and
    // transport error second.
    Answer send(const std::shared_ptr<TZMGVerifyParamsModel> &params)
    {
        return await<Answer::first_type, Answer::second_type>(
            [&](TZMGPurchaseVerifyService::Block block) {
                TZMGPurchaseVerifyService::clientInstance()->verifyOrderWithParams(params, block);
            });
    }

    // Builds a fresh model on each call, so a test can send it more than once without sharing
    // state. Both account_id and user_id carry kUser, which is why the expected body below fills
    // them in one loop.
    static std::shared_ptr<TZMGVerifyParamsModel> orderParams()
    {
        auto params = std::make_shared<TZMGVerifyParamsModel>();
        params->setValue("account_id", kUser);
        params->setValue("user_id", kUser);
        params->setValue("goods_register_id", "com.vesk.gold60");
        params->setValue("receipt", "eyJvcmRlcklkIjoiQTEifQ==");
        return params;
    }
};

TEST_F(PurchaseVerifyServiceTest, TheBodyHoldsExactlyTheSetFields)
{
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":2,"message":"ok"})"));
    send(orderParams());
    auto request = lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.verdict, publishergateway::SignVerdict::Valid) << request.refusal;
    Json::Value expected(Json::objectValue);
    for (const char *name : {"account_id", "user_id"})
        expected[name] = kUser;
    expected["goods_register_id"] = "com.vesk.gold60";
    expected["receipt"] = "eyJvcmRlcklkIjoiQTEifQ==";
    // Comparing the whole text catches a surplus field as well as a missing or altered one. The
    // order of the assignments above doesn't matter, since a Json::Value object keeps its members
    // sorted by name.
    EXPECT_EQ(request.body, TZMGRequestText::compactJson(expected));

    // The App Store record: "push_info" beside the base fields; "" is a set field and goes out.
    auto appStore = std::make_shared<TZMGVerifyParamsAppStoreModel>();
    appStore->setValue("account_id", "acc-1");
    appStore->setValue("receipt", "TUlJQw==");
    appStore->setValue("group_id", "3");
    appStore->setValue("role_id", "");
    appStore->setValue("push_info", "push-7");
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}"));
    send(appStore);
    // Starting again from an empty object matters: user_id and goods_register_id from the first
    // body would otherwise still be expected here, although this record never sets them.
    expected = Json::Value(Json::objectValue);
    expected["account_id"] = "acc-1";
    expected["receipt"] = "TUlJQw==";
    expected["group_id"] = "3";
    expected["role_id"] = "";
    expected["push_info"] = "push-7";
    EXPECT_EQ(lastRequest().body, TZMGRequestText::compactJson(expected));
}

TEST_F(PurchaseVerifyServiceTest, EveryAnswerGetsItsVerdict)
{
    using V = TZMGVerifyVerdict;
    struct Case
    {
        const char *what;
        GatewayReply reply;
        V verdict;
        bool error;        // the transport error argument is present
        bool networkError; // the result is the "400404" record
    };
    // The two flags vary independently: an empty 200 body gives the "400404" record without a
    // transport error, a 400 gives an error without that record, and a dropped connection gives
    // both. The body "{}" shows why the verdict needs the error too, being Verified with 201 but
    // Undecided with 400. An error code counts whether it is text ("30002") or a number (30001),
    // yet not under a 500.
    const std::vector<Case> cases = {
        {"2xx JSON with status", GatewayReply::json(200, R"({"status":2,"message":"ok"})"), V::Verified, false, false},
        {"2xx empty object", GatewayReply::json(201, "{}"), V::Verified, false, false},
        {"2xx empty body", GatewayReply::raw(200, ""), V::Undecided, false, true},
        {"2xx HTML", GatewayReply::raw(200, "<html>ok</html>", "text/html"), V::Undecided, false, true},
        {"2xx array", GatewayReply::json(200, "[{}]"), V::Undecided, false, true},
        {"2xx carrying only a message", GatewayReply::json(200, R"({"client_message":"订单处理中"})"), V::Undecided,
         false, false},
        {"2xx with an error code", GatewayReply::json(200, R"({"error_code":"30002"})"), V::Refused, false, false},
        {"400 empty object", GatewayReply::json(400, "{}"), V::Undecided, true, false},
        {"400 refusal", GatewayReply::json(400, R"({"error_code":30001,"client_message":"订单不存在"})"), V::Refused,
         true, false},
        {"500 with an error code", GatewayReply::json(500, R"({"error_code":"30001"})"), V::Undecided, true, true},
        {"connection dropped", GatewayReply::drop(), V::Undecided, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gateway.enqueue("POST", kVerifyPath, c.reply);
        const auto [result, error] = send(orderParams());
        // The checks below dereference the result, so a missing one has to stop the test. Even the
        // dropped connection must deliver a model.
        ASSERT_TRUE(result);
        EXPECT_EQ(error.has_value(), c.error);
        EXPECT_EQ(result->isNetworkError(), c.networkError);
        EXPECT_EQ(TZMGPurchaseVerifyService::verdictOf(*result, error), c.verdict);
    }
    // What the answer's own fields carry.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":2,"message":"ok"})"));
    const Answer ok = send(orderParams());
    EXPECT_EQ(ok.first->status(), 2);
    EXPECT_EQ(ok.first->message().asString(), "ok");
    // For a 400 the server's text arrives in the model, while the HTTP status arrives in the
    // transport error.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(400, R"({"error_code":30001,"client_message":"订单不存在"})"));
    const Answer refused = send(orderParams());
    EXPECT_EQ(refused.first->client_message().asString(), "订单不存在");
    EXPECT_EQ(refused.second->status, 400);
}

TEST_F(PurchaseVerifyServiceTest, WithoutABlockTheRequestStillGoesOut)
{
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}"));
    TZMGPurchaseVerifyService::clientInstance()->verifyOrderWithParams(orderParams(), nullptr);
    // There is no block to wait for, so arrival is observed on the gateway's side first. The wait
    // for zero client threads then lets the reply be dealt with before the test ends.
    EXPECT_TRUE(gateway.waitForRequests(1, std::chrono::seconds(10)));
    EXPECT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
    EXPECT_EQ(verifyRequests(), 1u);
}

} // namespace
