// The registration service against the gateway stand-in: each request's path and exact members, the
// block's (answer, error) for success, refusal, a 200 carrying an error code and a time-out, and the
// logs of all of it free of secrets.
#include "GatewayServiceTest.h"

#include "Business/Register/TZMGRegisterService.h"
#include "Common/TZMGDesUtil.h"

namespace {

using publishergateway::GatewayReply;
using publishergateway::SignVerdict;

// Collects what the block received. The counter tells a block that never ran from one that ran
// with empty arguments, and also reveals a second call.
struct Answer
{
    int calls = 0;
    std::shared_ptr<TZMGIphoneVerifyModel> result;
    std::optional<TZMGTransportError> error;
};

// Runs registration requests one at a time and hands back what each block received. Replies are
// queued per path beforehand, and the gateway's log then shows what was really sent.
class RegisterServiceTest : public GatewayServiceTest
{
protected:
    // Starts one request on a fresh service and waits for its block.
    template <typename Start> std::shared_ptr<Answer> run(Start startRequest)
    {
        // The block holds its own share of the answer, so a call that comes after the wait has
        // given up still writes to a live object.
        auto answer = std::make_shared<Answer>();
        startRequest(*TZMGRegisterService::clientInstance(),
                     [answer](const std::shared_ptr<TZMGIphoneVerifyModel> &result,
                              const std::optional<TZMGTransportError> &error) {
                         ++answer->calls;
                         answer->result = result;
                         answer->error = error;
                     });
        // These are EXPECT checks because the fatal ASSERT macros can be used only in functions
        // returning void. If the wait fails, the caller still gets an answer, with no model in it.
        EXPECT_TRUE(drainUntil([&] { return answer->calls > 0; }));
        EXPECT_EQ(answer->calls, 1);
        return answer;
    }

    // A body that doesn't parse is reported here and returned as null. Its size is then 0, so the
    // member count check in the caller stops the test.
    static Json::Value bodyOf(const publishergateway::GatewayRequest &request)
    {
        std::optional<Json::Value> body = TZMGBaseService::parseAnswer(request.body);
        EXPECT_TRUE(body) << request.body;
        return body.value_or(Json::Value());
    }

    // Already encrypted, as the service passes the password on unchanged: the first test finds
    // this very text in the request bodies. The log test looks for the plain form as well.
    const std::string password = TZMGDesUtil::DESEncrypt("pass-1234");
};

TEST_F(RegisterServiceTest, EachRequestSendsExactlyItsMembers)
{
    // One answer serves all four requests, since the replies are queued by path and this test is
    // mainly about what goes out.
    const std::string ok = "{\"status\":1,\"message\":\"ok\",\"cn\":\"vk001\",\"uid\":\"10086\",\"token\":\"tk-reg\"}";
    for (const char *path : {TZMGRegisterService::kCellphoneVerifyPath, TZMGRegisterService::kCellphoneRegisterPath,
                             TZMGRegisterService::kAccountRegisterPath, TZMGRegisterService::kProposedAccountPath})
        gateway.enqueue("POST", path, GatewayReply::json(200, ok));

    using Block = TZMGRegisterService::Block;
    const std::string pw = password;
    // The order of these four runs must match the rows of expected below, because the log is
    // compared with them by index. Each run waits for its block, which keeps the log in that
    // order.
    run([](TZMGRegisterService &s, Block b) { s.requestCellphoneInfoVerifyWithAccount("123", b); });
    run([&](TZMGRegisterService &s, Block b) { s.requestCellphoneInfoRegistWithAccount("13800000000", pw, "4321", b); });
    run([&](TZMGRegisterService &s, Block b) { s.requestEmailInfoRegistWithAccount("vk001", pw, "DEV-1", b); });
    auto last = run([](TZMGRegisterService &s, Block b) { s.requestVerifyWithAccountdeviceID("DEV-1", b); });

    const auto log = gateway.requests();
    ASSERT_EQ(log.size(), 4u);
    // The paths are written out instead of taken from the service's constants, so that an
    // accidental change to a constant fails the test.
    const struct
    {
        const char *path;
        std::vector<std::pair<std::string, std::string>> members;
    } expected[] = {
        {"/gateway/vesk/account/cellphone/verify.json", {{"account", "123"}}},
        {"/gateway/vesk/account/cellphone/register.json",
         {{"account", "13800000000"}, {"captcha", "4321"}, {"password", pw}}},
        {"/gateway/vesk/user/autoLogin.json", {{"cn", "vk001"}, {"device_id", "DEV-1"}, {"password", pw}}},
        {"/gateway/vesk/user/autoCreateCn.json", {{"device_id", "DEV-1"}}},
    };
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(log[i].method, "POST");
        EXPECT_EQ(log[i].path, expected[i].path);
        EXPECT_EQ(log[i].verdict, SignVerdict::Valid) << log[i].refusal;
        const Json::Value body = bodyOf(log[i]);
        // The count together with the check of each member makes the match exact: a surplus member
        // changes the size, and a missing one reads as null. Comparing with text values also
        // rejects an account "123" sent as a number.
        ASSERT_EQ(body.size(), expected[i].members.size()) << log[i].body;
        for (const auto &member : expected[i].members)
            EXPECT_EQ(body[member.first], Json::Value(member.second)) << member.first; // texts, unchanged
    }

    ASSERT_TRUE(last->result);
    EXPECT_FALSE(last->error);
    EXPECT_EQ(last->result->cn(), Json::Value("vk001"));
    EXPECT_EQ(last->result->status(), 1);
    EXPECT_EQ(last->result->token(), Json::Value("tk-reg"));
    EXPECT_FALSE(last->result->hasErrorCode());
}

TEST_F(RegisterServiceTest, RefusalsErrorCodesAndTimeOuts)
{
    using Block = TZMGRegisterService::Block;
    const std::string pw = password;
    // The same request is used for all the answers with a block, so the differences between them
    // come from the reply alone.
    auto request = [&](TZMGRegisterService &s, Block b) { s.requestCellphoneInfoRegistWithAccount("13800000000", pw, "1", b); };
    const char *path = TZMGRegisterService::kCellphoneRegisterPath;

    // Refused with 400: the server's fields and a transport error.
    gateway.enqueue("POST", path, GatewayReply::json(400, "{\"error_code\":30001,\"client_message\":\"验证码错误\"}"));
    auto refused = run(request);
    ASSERT_TRUE(refused->result);
    // The code keeps the JSON type the server used: a number here, the text "22016" in the next
    // case.
    EXPECT_EQ(refused->result->error_code(), Json::Value(30001));
    EXPECT_EQ(refused->result->client_message(), Json::Value("验证码错误"));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->kind, host::HttpError::Status);
    EXPECT_EQ(refused->error->status, 400);

    // A 200 carrying an error code is a result without error; the model tells the caller.
    gateway.enqueue("POST", path, GatewayReply::json(200, "{\"error_code\":\"22016\",\"client_message\":\"已注册\"}"));
    auto carried = run(request);
    EXPECT_FALSE(carried->error);
    EXPECT_EQ(carried->result->error_code(), Json::Value("22016"));
    EXPECT_FALSE(carried->result->isNetworkError());

    // An array where one answer belongs: the synthetic model.
    gateway.enqueue("POST", path, GatewayReply::json(200, "[{\"cn\":\"a\"}]"));
    auto array = run(request);
    // The status is 200 and the text is valid JSON, but an array is not an answer object, so the
    // model counts as a network error.
    EXPECT_TRUE(array->result->isNetworkError());

    // A time-out: the synthetic model, typed as the answer, and the transport error.
    TZMGBaseService::setTimeoutForTesting(0.3);
    gateway.enqueue("POST", path, GatewayReply::json(200, "{}").after(std::chrono::milliseconds(3000)));
    auto late = run(request);
    ASSERT_TRUE(late->result);
    EXPECT_TRUE(late->result->isNetworkError());
    // No server text arrived, so this message comes from the client itself and callers can show it
    // like any other client_message.
    EXPECT_EQ(late->result->client_message(), Json::Value("网络错误，请稍后重试。"));
    ASSERT_TRUE(late->error);
    EXPECT_EQ(late->error->kind, host::HttpError::TimedOut);

    // A request without a block still runs; its reply is dropped.
    gateway.enqueue("POST", TZMGRegisterService::kCellphoneVerifyPath, GatewayReply::json(200, "{}"));
    gateway.enqueue("POST", path, GatewayReply::json(200, "{}"));
    TZMGRegisterService::clientInstance()->requestCellphoneInfoVerifyWithAccount("1", nullptr);
    TZMGRegisterService::clientInstance()->requestCellphoneInfoRegistWithAccount("1", pw, "1", nullptr);
    // Without a block there is nothing to count, so the end of the client's threads marks both
    // requests as finished.
    EXPECT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
    // Six is the four runs above (refused, carried, array and late) plus the two requests without
    // a block. No reply left pending on the path means that each one queued there was taken.
    EXPECT_EQ(gateway.requests().size(), 6u);
    EXPECT_EQ(gateway.pendingReplies("POST", path), 0u);
}

TEST_F(RegisterServiceTest, LogsKeepSecretsOut)
{
    using Block = TZMGRegisterService::Block;
    const std::string pw = password;
    const std::string answer = "{\"cn\":\"vk001\",\"uid\":\"uid-77231\",\"token\":\"tk-secret-5521\"}";
    // The two replies on this path answer the two identical calls below, so the masking is tested
    // for an accepted and for a refused answer with the same uid and token.
    gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath, GatewayReply::json(200, answer));
    gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath, GatewayReply::json(400, answer));
    gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath, GatewayReply::json(200, answer));

    // Capturing begins after the replies are queued and ends once the last block has run, so the
    // text covers all three requests. Both streams are joined, as a secret must not appear in
    // either.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run([](TZMGRegisterService &s, Block b) { s.requestVerifyWithAccountdeviceID("DEV-1", b); });
    run([](TZMGRegisterService &s, Block b) { s.requestVerifyWithAccountdeviceID("DEV-1", b); });
    run([&](TZMGRegisterService &s, Block b) { s.requestEmailInfoRegistWithAccount("vk001", pw, "DEV-1", b); });
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    // The password is searched for in encrypted and in plain form. The sign header of each request
    // is added from the gateway's log, because its value is known only after sending.
    std::vector<std::string> secrets = {kSecret, "uid-77231", "tk-secret-5521", pw, "pass-1234"};
    for (const auto &request : gateway.requests())
        secrets.push_back(request.header("sign"));
    for (const std::string &secret : secrets) {
        // Searching for an empty text succeeds at position 0, so a missing header would otherwise
        // look like a leaked secret.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in:\n" << output;
    }
    // What the logs do say: the request, its status, and the masked answer.
    EXPECT_NE(output.find("vesk: gateway POST gateway/vesk/user/autoCreateCn.json -> 200"), std::string::npos) << output;
    EXPECT_NE(output.find("vesk: gateway POST gateway/vesk/user/autoCreateCn.json -> 400"), std::string::npos) << output;
    // The account name stays readable while uid and token are masked, which is why "vk001" is not
    // in the list of secrets.
    EXPECT_NE(output.find("cn = \"vk001\"; uid = <masked>; token = <masked>"), std::string::npos) << output;
}

} // namespace
