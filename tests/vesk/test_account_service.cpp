// Sign-in and quick registration against the gateway stand-in: exact members, the encrypted password,
// answers, refusals and failures, and logs free of passwords and tokens.
#include "GatewayServiceTest.h"

#include "Business/Account/Services/TZMGAccountService.h"
#include "Common/TZMGDesUtil.h"

#include <algorithm>
#include <cctype>

namespace {

using testsupport::GatewayReply;
using testsupport::SignVerdict;

const char *const kLogin = "gateway/vesk/user/login.json";
const char *const kRegister = "gateway/vesk/user/register.json";

template <class Model> struct Answer
{
    int calls = 0;
    std::shared_ptr<Model> result;
    std::optional<TZMGTransportError> error;
};

class AccountServiceTest : public GatewayServiceTest
{
protected:
    Answer<TZMGLoginResultModel> login(const std::string &password, const std::string &user = "vk001")
    {
        auto answer = std::make_shared<Answer<TZMGLoginResultModel>>();
        TZMGAccountService::clientInstance()->requestLoginInfoWithDeviceID(
            "DEV-1", password, "", user,
            [answer](const std::shared_ptr<TZMGLoginResultModel> &result, const std::optional<TZMGTransportError> &error) {
                ++answer->calls;
                answer->result = result;
                answer->error = error;
            });
        EXPECT_TRUE(drainUntil([&] { return answer->calls > 0; }));
        EXPECT_EQ(answer->calls, 1);
        return *answer;
    }
};

TEST_F(AccountServiceTest, SignInSendsFourMembersAndTheEncryptedPassword)
{
    const std::string password = TZMGDesUtil::DESEncrypt("abcd1234");
    EXPECT_EQ(password.size(), 32u);
    EXPECT_EQ(TZMGDesUtil::DESEncrypt("abcd1234"), password); // no salt, no initialisation vector
    EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(testsupport::desDecryptHex(password), std::string("abcd1234"));

    gateway.enqueue("POST", kLogin, GatewayReply::json(200, R"({"uid":"10086","token":"tk-1","extra":1})"));
    auto ok = login(password);
    EXPECT_FALSE(ok.error);
    EXPECT_FALSE(ok.result->hasErrorCode());
    EXPECT_EQ(ok.result->uid(), Json::Value("10086"));
    EXPECT_EQ(ok.result->token(), Json::Value("tk-1"));

    const auto request = lastRequest();
    EXPECT_EQ(request.path, "/gateway/vesk/user/login.json");
    EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
    const Json::Value body = *TZMGBaseService::parseAnswer(request.body);
    EXPECT_EQ(body.getMemberNames(), (std::vector<std::string>{"device_id", "password", "phone", "username"}));
    EXPECT_EQ(body["phone"], Json::Value("")); // sent empty, never left out
    EXPECT_EQ(body["password"], Json::Value(password));
    EXPECT_EQ(body["username"], Json::Value("vk001"));

    // A success without uid or token: empty fields, still a success.
    gateway.enqueue("POST", kLogin, GatewayReply::json(200, "{}"));
    auto bare = login(password);
    EXPECT_FALSE(bare.error);
    EXPECT_TRUE(bare.result->uid().isNull());
    EXPECT_FALSE(bare.result->hasErrorCode());
}

TEST_F(AccountServiceTest, RefusalsAndNetworkFailures)
{
    const std::string password = TZMGDesUtil::DESEncrypt("abcd1234");
    gateway.enqueue("POST", kLogin, GatewayReply::json(400, R"({"error_code":1001,"client_message":"密码错误","sys_message":"bad pw","request":"login"})"));
    auto refused = login(password);
    EXPECT_EQ(refused.result->error_code(), Json::Value(1001));
    EXPECT_EQ(refused.result->client_message(), Json::Value("密码错误"));
    EXPECT_EQ(refused.result->sys_message(), Json::Value("bad pw"));
    EXPECT_EQ(refused.result->request(), Json::Value("login"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->status, 400);

    gateway.enqueue("POST", kLogin, GatewayReply::json(500, R"({"error_code":1})"));
    auto serverError = login(password);
    EXPECT_TRUE(serverError.result->isNetworkError());
    EXPECT_TRUE(serverError.error);

    TZMGDebugGloble::sharedInstance()->baseUrl = testsupport::closedPortUrl();
    auto refusedPort = login(password);
    EXPECT_TRUE(refusedPort.result->isNetworkError());
    EXPECT_EQ(refusedPort.result->client_message(), Json::Value("网络错误，请稍后重试。"));
    ASSERT_TRUE(refusedPort.error);
    EXPECT_NE(refusedPort.error->kind, host::HttpError::None);
}

TEST_F(AccountServiceTest, QuickRegistrationSendsTheDeviceOnly)
{
    gateway.enqueue("POST", kRegister, GatewayReply::json(200, R"({"userid":"u9","username":"vk9","password":"pw-9"})"));
    auto answer = std::make_shared<Answer<TZMGLoginInfoModel>>();
    TZMGAccountService::clientInstance()->requestQuickInfoWithDeviceID(
        "DEV-1", [answer](const std::shared_ptr<TZMGLoginInfoModel> &result, const std::optional<TZMGTransportError> &error) {
            ++answer->calls;
            answer->result = result;
            answer->error = error;
        });
    ASSERT_TRUE(drainUntil([&] { return answer->calls > 0; }));
    EXPECT_FALSE(answer->error);
    EXPECT_EQ(answer->result->userid(), Json::Value("u9"));
    EXPECT_EQ(answer->result->username(), Json::Value("vk9"));
    EXPECT_EQ(answer->result->password(), Json::Value("pw-9"));
    EXPECT_EQ(lastRequest().path, "/gateway/vesk/user/register.json");
    EXPECT_EQ(lastRequest().body, "{\"device_id\":\"DEV-1\"}");
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);

    // Without a block the request still goes out.
    gateway.enqueue("POST", kLogin, GatewayReply::json(200, "{}"));
    TZMGAccountService::clientInstance()->requestLoginInfoWithDeviceID("DEV-1", "00", "", "vk", nullptr);
    EXPECT_TRUE(gateway.waitForRequests(2, std::chrono::seconds(10)));
    EXPECT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
}

TEST_F(AccountServiceTest, LogsKeepPasswordsAndTokensOut)
{
    const std::string password = TZMGDesUtil::DESEncrypt("secret-pw-81");
    gateway.enqueue("POST", kLogin, GatewayReply::json(200, R"({"uid":"uid-55102","token":"tk-secret-9931"})"));
    gateway.enqueue("POST", kLogin, GatewayReply::json(400, R"({"uid":"uid-55102","token":"tk-secret-9931","error_code":1})"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto ok = login(password);
    auto refused = login(password);
    (void)ok.result->description();
    std::fprintf(stderr, "%s\n", refused.result->description().c_str());
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    std::vector<std::string> secrets = {kSecret, "secret-pw-81", password, "uid-55102", "tk-secret-9931"};
    for (const auto &request : gateway.requests())
        secrets.push_back(request.header("sign"));
    for (const std::string &secret : secrets)
        EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in:\n" << output;
    EXPECT_NE(output.find("vesk: gateway POST gateway/vesk/user/login.json -> 200"), std::string::npos) << output;
}

} // namespace
