// Sign-in and quick registration against the gateway stand-in: exact members, the encrypted password,
// answers, refusals and failures, and logs free of passwords and tokens.
#include "GatewayServiceTest.h"

#include "Business/Account/Services/TZMGAccountService.h"
#include "Common/TZMGDesUtil.h"
#include "support/ClosedPort.h"

#include <algorithm>
#include <cctype>

namespace {

using publishergateway::GatewayReply;
using publishergateway::SignVerdict;

// Each test queues a canned reply for a method and path, calls the account service, and waits
// until its block has delivered a model and an optional transport error. It then checks that pair
// and, where the wire format matters, the request the gateway recorded. The reply must be queued
// before the call it answers, and two replies for one path are queued in the order of the calls.
// Passwords are encrypted by the caller, not by the service.
const char *const kLogin = "gateway/vesk/user/login.json";
const char *const kRegister = "gateway/vesk/user/register.json";

class AccountServiceTest : public GatewayServiceTest
{
protected:
    using LoginAnswer = std::pair<std::shared_ptr<TZMGLoginResultModel>, std::optional<TZMGTransportError>>;

    // Turns the two arguments of the service's block into a pair, so a test can read the result as
    // if the call were synchronous. The password goes into the body just as given, so callers pass
    // the hex from DESEncrypt. The phone is always the empty string here.
    LoginAnswer login(const std::string &password, const std::string &user = "vk001")
    {
        return await<std::shared_ptr<TZMGLoginResultModel>, std::optional<TZMGTransportError>>(
            [&](TZMGAccountService::Block<TZMGLoginResultModel> block) {
                TZMGAccountService::clientInstance()->requestLoginInfoWithDeviceID("DEV-1", password, "", user, block);
            });
    }
};

TEST_F(AccountServiceTest, SignInSendsFourMembersAndTheEncryptedPassword)
{
    const std::string password = TZMGDesUtil::DESEncrypt("abcd1234");
    // DES works on 8-byte blocks. The 8 characters of abcd1234 come out as 32 hex digits, which is
    // 16 bytes or two blocks, so a full last block still gets another one after it.
    EXPECT_EQ(password.size(), 32u);
    EXPECT_EQ(TZMGDesUtil::DESEncrypt("abcd1234"), password); // no salt, no initialisation vector
    EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(publishergateway::desDecryptHex(password), std::string("abcd1234"));

    gateway.enqueue("POST", kLogin, GatewayReply::json(200, R"({"uid":"10086","token":"tk-1","extra":1})"));
    auto ok = login(password);
    EXPECT_FALSE(ok.second);
    EXPECT_FALSE(ok.first->hasErrorCode());
    // Json::Value equality also compares the type, so this fails if the uid arrives as the number
    // 10086 instead of a string.
    EXPECT_EQ(ok.first->uid(), Json::Value("10086"));
    EXPECT_EQ(ok.first->token(), Json::Value("tk-1"));

    const auto request = lastRequest();
    EXPECT_EQ(request.path, "/gateway/vesk/user/login.json");
    EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
    const Json::Value body = *TZMGBaseService::parseAnswer(request.body);
    // getMemberNames returns the keys in sorted order, so the expected list is alphabetical,
    // whatever order the service adds them in. Comparing the whole list also catches an extra
    // member.
    EXPECT_EQ(body.getMemberNames(), (std::vector<std::string>{"device_id", "password", "phone", "username"}));
    EXPECT_EQ(body["phone"], Json::Value("")); // sent empty, never left out
    EXPECT_EQ(body["password"], Json::Value(password));
    EXPECT_EQ(body["username"], Json::Value("vk001"));

    // A success without uid or token: empty fields, still a success.
    gateway.enqueue("POST", kLogin, GatewayReply::json(200, "{}"));
    auto bare = login(password);
    EXPECT_FALSE(bare.second);
    EXPECT_TRUE(bare.first->uid().isNull());
    EXPECT_FALSE(bare.first->hasErrorCode());
}

TEST_F(AccountServiceTest, RefusalsAndNetworkFailures)
{
    const std::string password = TZMGDesUtil::DESEncrypt("abcd1234");
    gateway.enqueue("POST", kLogin, GatewayReply::json(400, R"({"error_code":1001,"client_message":"密码错误","sys_message":"bad pw","request":"login"})"));
    auto refused = login(password);
    // A 400 with a JSON record fills the model from that record and still reports a transport
    // error, so the caller gets both halves of the pair.
    EXPECT_EQ(refused.first->error_code(), Json::Value(1001));
    EXPECT_EQ(refused.first->client_message(), Json::Value("密码错误"));
    EXPECT_EQ(refused.first->sys_message(), Json::Value("bad pw"));
    EXPECT_EQ(refused.first->request(), Json::Value("login"));
    // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
    // undefined behaviour when it is empty.
    ASSERT_TRUE(refused.second);
    EXPECT_EQ(refused.second->status, 400);

    gateway.enqueue("POST", kLogin, GatewayReply::json(500, R"({"error_code":1})"));
    auto serverError = login(password);
    // Unlike the 400 above, a 500 counts as a network error even though its body is a readable
    // record with an error_code.
    EXPECT_TRUE(serverError.first->isNetworkError());
    EXPECT_TRUE(serverError.second);

    // From here on calls go to a port where nothing listens and no longer reach the gateway, so
    // this case has to come after those that need a queued reply.
    TZMGDebugGloble::sharedInstance()->baseUrl = testsupport::closedPortUrl();
    auto refusedPort = login(password);
    EXPECT_TRUE(refusedPort.first->isNetworkError());
    EXPECT_EQ(refusedPort.first->client_message(), Json::Value("网络错误，请稍后重试。"));
    ASSERT_TRUE(refusedPort.second);
    // No HTTP answer ever came, so the failure shows in the error's kind, not in a status as with
    // the 400.
    EXPECT_NE(refusedPort.second->kind, host::HttpError::None);
}

TEST_F(AccountServiceTest, QuickRegistrationSendsTheDeviceOnly)
{
    gateway.enqueue("POST", kRegister, GatewayReply::json(200, R"({"userid":"u9","username":"vk9","password":"pw-9"})"));
    auto answer = await<std::shared_ptr<TZMGLoginInfoModel>, std::optional<TZMGTransportError>>(
        [](TZMGAccountService::Block<TZMGLoginInfoModel> block) {
            TZMGAccountService::clientInstance()->requestQuickInfoWithDeviceID("DEV-1", block);
        });
    EXPECT_FALSE(answer.second);
    EXPECT_EQ(answer.first->userid(), Json::Value("u9"));
    EXPECT_EQ(answer.first->username(), Json::Value("vk9"));
    EXPECT_EQ(answer.first->password(), Json::Value("pw-9"));
    EXPECT_EQ(lastRequest().path, "/gateway/vesk/user/register.json");
    // Compares the raw text, not parsed JSON, so it pins the compact form without spaces as well
    // as the single member.
    EXPECT_EQ(lastRequest().body, "{\"device_id\":\"DEV-1\"}");
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);

    // Without a block the request still goes out.
    gateway.enqueue("POST", kLogin, GatewayReply::json(200, "{}"));
    // With a null block there is nothing for await to wait on, so the two waits below watch the
    // gateway and the HTTP client instead.
    TZMGAccountService::clientInstance()->requestLoginInfoWithDeviceID("DEV-1", "00", "", "vk", nullptr);
    // The count covers the whole test: one registration above plus this sign-in makes 2.
    EXPECT_TRUE(gateway.waitForRequests(2, std::chrono::seconds(10)));
    // The request reaching the gateway does not mean the client is done with the reply. Draining
    // until no client thread runs keeps that work from outliving the test.
    EXPECT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
}

TEST_F(AccountServiceTest, LogsKeepPasswordsAndTokensOut)
{
    const std::string password = TZMGDesUtil::DESEncrypt("secret-pw-81");
    gateway.enqueue("POST", kLogin, GatewayReply::json(200, R"({"uid":"uid-55102","token":"tk-secret-9931"})"));
    // The refusal carries a uid and token too, so the description of a failed record is checked
    // for leaks as well as that of a success.
    gateway.enqueue("POST", kLogin, GatewayReply::json(400, R"({"uid":"uid-55102","token":"tk-secret-9931","error_code":1})"));
    // Capture starts before the first call, so whatever the service logs while sending and
    // answering is included.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto ok = login(password);
    auto refused = login(password);
    (void)ok.first->description();
    // Printed on purpose, so the description's own text becomes part of the captured output that
    // is searched below.
    std::fprintf(stderr, "%s\n", refused.first->description().c_str());
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // The password is listed both in plain text and as encrypted hex, since the hex alone is what
    // the gateway accepts at sign-in.
    std::vector<std::string> secrets = {kSecret, "secret-pw-81", password, "uid-55102", "tk-secret-9931"};
    for (const auto &request : gateway.requests())
        secrets.push_back(request.header("sign"));
    for (const std::string &secret : secrets)
        EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in:\n" << output;
    // Guards the searches above: with nothing captured they would all pass, so one expected log
    // line must be present.
    EXPECT_NE(output.find("vesk: gateway POST gateway/vesk/user/login.json -> 200"), std::string::npos) << output;
}

} // namespace
