// Paying by text message: the content request against the gateway stand-in.
#include "GatewayServiceTest.h"

#include "Business/Payment/Services/TZMGMDOMessageContentService.h"

namespace {

using testsupport::GatewayReply;

class MessageContentTest : public GatewayServiceTest
{
protected:
    static constexpr const char *kPath = "/gateway/vesk/mdo/msgcontent/msgquery.json";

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
        const auto result = request(std::string("A1 7"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->msgphone(), c.phone);
        EXPECT_EQ(result->msgcontent(), c.content);
        EXPECT_EQ(result->client_message(), c.message);
        EXPECT_EQ(result->error_code(), c.code);
        const auto sent = lastRequest();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.path, kPath);
        EXPECT_EQ(sent.query, "order_id=A1 7");
        EXPECT_EQ(sent.verdict, testsupport::SignVerdict::Valid) << sent.refusal;
    }
}

TEST_F(MessageContentTest, WithoutAnOrderNothingIsSent)
{
    for (const vesk::Text &orderId : {vesk::Text(), vesk::Text(std::string())}) {
        const auto result = request(orderId);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isNetworkError());
        EXPECT_TRUE(result->msgphone().isNull());
    }
    EXPECT_TRUE(gateway.requests().empty());
}

} // namespace
