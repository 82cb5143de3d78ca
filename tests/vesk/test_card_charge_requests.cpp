// The card charges' requests: the plain form post (new client per endpoint, no SDK headers or sign,
// status alone deciding), the broker entries and their "bill_time", what an answer shows, and the two
// signed service operations with their (model, nil) block.
#include "GatewayServiceTest.h"

#include "Business/Payment/Models/TZMGGamecardGetmodel.h"
#include "Business/Payment/Services/TZMGCardChargeReply.h"
#include "Business/Payment/Services/TZMGCardChargeRequest.h"
#include "Business/Payment/Services/TZMGGameCardService.h"
#include "Business/Payment/Services/TZMGOrderUploadService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using publishergateway::GatewayReply;

// A loopback port nothing listens on.
int closedPort()
{
    // No listen() is called on this socket, so once it is closed a connection to the port is
    // refused. The result is 0 when bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves sin_port at 0, which asks the system to pick a free port;
    // getsockname then reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the buffer size and writes back the size used, so it must be set
    // before the call.
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

class CardChargeRequestTest : public GatewayServiceTest
{
protected:
    // What the two blocks of a post reported. Calls are counted instead of flagged, so a block
    // that runs twice, or a success followed by a failure, shows up in the checks.
    struct Outcome
    {
        int successes = 0;
        int failures = 0;
        // Stays -1 until the failure block runs, which keeps "not called" apart from the 0 that an
        // unreachable host reports.
        int status = -1;
        std::string body;
    };

    // Sends one form post to the full address and pumps the queue until a block has run. Each call
    // asks for a client by that endpoint, so one test can address several hosts.
    Outcome post(const std::string &endpoint, const Json::Value &fields)
    {
        // The blocks hold the outcome by shared pointer, so one that runs after this method has
        // returned still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        TZMGCardChargeRequest::clientWithBaseURL(endpoint)->postForm(
            fields,
            [outcome](const std::string &body) {
                ++outcome->successes;
                outcome->body = body;
            },
            [outcome](int status, const std::string &body) {
                ++outcome->failures;
                outcome->status = status;
                outcome->body = body;
            });
        // EXPECT is used because a method that returns a value cannot use ASSERT; on a timeout the
        // caller gets an outcome with both counts at 0.
        EXPECT_TRUE(drainUntil([&] { return outcome->successes + outcome->failures > 0; }));
        // The condition is never met, so this keeps draining for another 50 ms and gives a wrong
        // second callback the chance to be counted.
        drainUntil([] { return false; }, std::chrono::milliseconds(50));
        return *outcome;
    }
};

TEST_F(CardChargeRequestTest, AFormPostCarriesTheFieldsAloneAndTheStatusAloneDecides)
{
    gateway.addCardPayRoutes();
    // The queued answers are used in order: the first post gets the 200, the second the 503. The
    // 200 carries an error code on purpose, since it must still count as a success.
    gateway.enqueue("POST", "pay/SdkHeepayServlet", GatewayReply::json(200, R"({"error_code":"1","message":"x"})"));
    gateway.enqueue("POST", "pay/SdkHeepayServlet", GatewayReply::raw(503, "<html>busy</html>", "text/html"));
    Json::Value fields;
    // The space, comma and non-ASCII text, and the "&" and "=" below, have to be escaped in a form
    // body. Unescaped, "VK&1=2" would arrive as the field bill_id=VK plus a second field 1=2.
    fields["card_data"] = "ab cd,密码 1,50";
    fields["bill_id"] = "VK&1=2";

    const Outcome ok = post(TZMGCardChargeRequest::gatewayAddress(TZMGCardChargeRequest::kCardBrokerPath), fields);
    EXPECT_EQ(ok.successes, 1);
    EXPECT_EQ(ok.failures, 0);
    EXPECT_EQ(ok.body, R"({"error_code":"1","message":"x"})");
    const auto sent = lastRequest();
    EXPECT_EQ(sent.path, "/pay/SdkHeepayServlet");
    EXPECT_EQ(sent.formField("card_data"), "ab cd,密码 1,50");
    EXPECT_EQ(sent.formField("bill_id"), "VK&1=2");
    // Guards against extra fields, both ones added by the client and ones split off by a missing
    // escape.
    EXPECT_EQ(sent.formFields.size(), 2u);
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // These headers would show that the form post had gone through the signed service path.
    for (const char *header : {"sign", "appkey", "tag", "debug"})
        EXPECT_FALSE(sent.hasHeader(header)) << header;

    // Same address and fields as before, so the status is what turns this answer into a failure.
    // The HTML body is handed on unparsed.
    const Outcome refused = post(TZMGCardChargeRequest::gatewayAddress(TZMGCardChargeRequest::kCardBrokerPath), fields);
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "<html>busy</html>");

    // With no HTTP answer at all, the failure block still runs once, with status 0 and an empty
    // body.
    const Outcome unreachable = post("http://127.0.0.1:" + std::to_string(closedPort()) + "/pay/x", fields);
    EXPECT_EQ(unreachable.failures, 1);
    EXPECT_EQ(unreachable.status, 0);
    EXPECT_EQ(unreachable.body, "");
}

TEST_F(CardChargeRequestTest, BrokerEntriesTakeTheCodesAmountAndTheTimeOfConfirmation)
{
    TZMGDebugGloble::sharedInstance()->baseOneCardUrl = std::string("http://billing.test");
    // std::tm counts years from 1900 and months from 0, so 127 and 1 mean February 2027. Month,
    // day, hour, minute and second are padded to two digits, giving 20270203090507.
    std::tm at{};
    at.tm_year = 2027 - 1900;
    at.tm_mon = 1;
    at.tm_mday = 3;
    at.tm_hour = 9;
    at.tm_min = 5;
    at.tm_sec = 7;
    EXPECT_EQ(TZMGCardChargeRequest::billTime(at), "20270203090507");

    // The call is passed no amount, so the expected one goes with the card code: "10" gives "0",
    // the other four give "50".
    struct Case
    {
        const char *code;
        const char *amount;
    } cases[] = {{"10", "0"}, {"42", "50"}, {"41", "50"}, {"44", "50"}, {"43", "50"}};
    for (const Case &c : cases) {
        const Json::Value entries = TZMGCardChargeRequest::cardBrokerEntries(
            "VK-9", "20270203090507", c.code, "CSC5 1234 abcd 99", "1234 5678 9");
        // The count makes an added or dropped entry fail even where its value is not compared.
        EXPECT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries["bill_id"].asString(), "VK-9");
        EXPECT_EQ(entries["card_type"].asString(), c.code);
        EXPECT_EQ(entries["pay_amt"].asString(), c.amount);
        // Spaces are removed from the card number and password, which are then joined with the
        // amount by commas. For code 42 this gives "CSC51234abcd99,123456789,50".
        EXPECT_EQ(entries["card_data"].asString(), std::string("CSC51234abcd99,123456789,") + c.amount);
        EXPECT_EQ(entries["notify_url"].asString(), "http://billing.test/service/SdkHeepayNotifyServlet");
    }
}

TEST(CardChargeReplyTest, TheStatusDecidesAndAFailureShowsTheServersMessageWhenItCanBeRead)
{
    // One answer and what the screen should show for it. A text of nullopt means that the failure
    // label is left unset, which differs from an empty string.
    struct Case
    {
        bool broker;
        bool succeeded;
        std::string body;
        const char *flag;
        vesk::Text text;
        bool toast;
    } cases[] = {
        {false, true, R"({"error_code":"9","client_message":"失败"})", "1", std::nullopt, true},
        {true, true, "", "1", std::nullopt, false},
        {false, false, R"({"client_message":"卡号错误"})", "0", std::string("卡号错误"), false},
        {true, false, R"({"client_message":"卡号错误"})", "0", std::string("卡号错误,请返回游戏重新购买！"), false},
        {true, false, R"({"error_code":"7"})", "0", std::string(",请返回游戏重新购买！"), false},
        {false, false, R"({"error_code":"7"})", "0", std::nullopt, false},
        {true, false, "<html><body>502</body></html>", "0", std::nullopt, false},
        {false, false, R"(["卡号错误"])", "0", std::nullopt, false},
        {true, false, "", "0", std::nullopt, false},
        {true, false, "{\"client_message\":\"\xff\"}", "0", std::nullopt, false},
    };
    for (const Case &c : cases) {
        // A broker failure adds a fixed ending to client_message, and shows that ending alone when
        // a readable object has no such key. A body that cannot be read, such as HTML, nothing or
        // the invalid UTF-8 byte 0xff, leaves the text unset for the broker too.
        const TZMGCardChargeReply reply = TZMGCardChargeReply::read(c.broker, c.succeeded, c.body);
        EXPECT_EQ(reply.secssedFlag, c.flag) << c.body;
        // The label follows the success argument alone: the first row has error_code "9" and still
        // reads as paid.
        EXPECT_EQ(reply.statesLabel, c.succeeded ? "已付款" : "充值失败");
        EXPECT_EQ(reply.falierLabelText, c.text) << c.body;
        EXPECT_EQ(reply.toast.has_value(), c.toast) << c.body;
    }
    EXPECT_EQ(TZMGCardChargeReply::read(false, true, R"({"message":"销卡完成"})").message, std::string("销卡完成"));
}

class CardChargeServiceTest : public GatewayServiceTest
{
protected:
    // Runs a service call that takes a (model, error) block and returns the two values the block
    // was given, so that tests can check them in sequence.
    template <class Start> std::pair<TZMGModelResult, std::optional<TZMGTransportError>> run(Start start)
    {
        return await<TZMGModelResult, std::optional<TZMGTransportError>>(start);
    }
};

TEST_F(CardChargeServiceTest, TheOwnCardOperationSendsTheSetFieldsSignedAndHandsOnTheModelWithNil)
{
    // A 400 with a readable JSON body is used to show that a refusal reaches the block as a model,
    // with the error left nil.
    gateway.enqueue("POST", TZMGOrderUploadService::kPath,
                    GatewayReply::json(400, R"({"error_code":"20031","client_message":"卡号错误","sys_message":"s"})"));
    TZMGOrderUploadServiceModel params;
    params.setText("transactionId", std::string("VK-1"));
    params.setText("cardId", std::string("12345678901234567890"));
    const auto [result, error] = run([&](TZMGListBlock block) {
        TZMGOrderUploadService::clientInstance()->uploadcardAndPasswordWithParams(params, block);
    });
    EXPECT_FALSE(error);
    // ASSERT stops the test here, because the next lines dereference the model.
    ASSERT_TRUE(result.model);
    EXPECT_EQ(result.model->error_code().asString(), "20031");
    EXPECT_EQ(result.model->client_message().asString(), "卡号错误");
    // The answer arrives in the same model class that carried the request.
    EXPECT_TRUE(std::dynamic_pointer_cast<TZMGOrderUploadServiceModel>(result.model));
    const auto sent = lastRequest();
    EXPECT_EQ(sent.verdict, publishergateway::SignVerdict::Valid);
    const Json::Value body = *TZMGBaseService::parseAnswer(sent.body);
    // Fields that were not set are absent from the body, not sent as null. JsonCpp returns member
    // names sorted, so cardId comes first although it was set second.
    EXPECT_EQ(body.getMemberNames(), (std::vector<std::string>{"cardId", "transactionId"}));
}

TEST_F(CardChargeServiceTest, ThePhoneCardOperationReadsSuccessAndErrorAndARefusedPortGivesTheNetworkModel)
{
    gateway.enqueue("POST", TZMGGameCardService::kPath, GatewayReply::json(200, R"({"success":"true","error":""})"));
    TZMGGameCardModel params;
    params.setText("orderNum", std::string("VK-2"));
    params.setText("cardAmt", std::string("0"));
    // Not const, unlike in the test above, because std::tie assigns the second call's values to
    // the same two names.
    auto [result, error] = run([&](TZMGListBlock block) {
        TZMGGameCardService::clientInstance()->uploadGameCardAndPasswordWithParams(params, block);
    });
    EXPECT_FALSE(error);
    auto answer = std::dynamic_pointer_cast<TZMGGamecardGetmodel>(result.model);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->success().asString(), "true");
    // The answer's empty "error" must not be taken for an error code.
    EXPECT_FALSE(answer->hasErrorCode());

    // Points the service at a refused port for the second call; the params are reused unchanged.
    TZMGDebugGloble::sharedInstance()->baseUrl = "http://127.0.0.1:" + std::to_string(closedPort());
    std::tie(result, error) = run([&](TZMGListBlock block) {
        TZMGGameCardService::clientInstance()->uploadGameCardAndPasswordWithParams(params, block);
    });
    // A failed connection is not reported through the error either. The block gets a model marked
    // as a network error, with a fixed message to show.
    EXPECT_FALSE(error);
    ASSERT_TRUE(result.model);
    EXPECT_TRUE(result.model->isNetworkError());
    EXPECT_EQ(result.model->client_message().asString(), "网络错误，请稍后重试。");
}

} // namespace
