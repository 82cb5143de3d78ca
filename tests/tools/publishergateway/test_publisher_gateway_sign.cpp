/*
 * Checks how the gateway judges the signature and form of a request, and what it logs for each
 * verdict. The fixture queues replies for a login POST and a goods GET; tests then send requests
 * signed over the right or the wrong text and compare the status, the answer and the newest log
 * entry. Accepted requests use up a reply and refused ones do not, so queue counts also serve as
 * evidence. Refusals share one helper, which must run before another request is sent because it
 * reads the last entry logged.
 */
#include "GatewayTest.h"

#include <json/json.h>

#include <functional>

using namespace publishergateway;

namespace {

const char* const kLogin = "/gateway/vesk/user/login.json";
const char* const kGoods = "/gateway/vesk/goods/goodslist.json";
const std::string kBody = R"({"device_id":"D-1","password":"9c78fcfe","phone":"","username":"玩家一号"})";

Json::Value parseJson(const std::string& text)
{
    Json::Value root;
    std::istringstream in(text);
    in >> root;
    return root;
}

class GatewaySignTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        // Four replies per route are enough for the tests below, so a 404 from an empty queue does
        // not get in the way of a verdict.
        for (int i = 0; i < 4; ++i) {
            // Queued without the leading slash, yet requests to kLogin find it: paths are matched
            // in one form.
            gateway.enqueue("POST", "gateway/vesk/user/login.json", GatewayReply::json(200, R"({"uid":"7"})"));
            gateway.enqueue("GET", kGoods, GatewayReply::json(200, "[]"));
        }
    }

    // Expects a 400 JSON refusal with a numeric code, logged as refused for `why`.
    void expectRefused(const httplib::Result& res, const std::string& why)
    {
        // An ASSERT here leaves only this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
        Json::Value answer = parseJson(res->body);
        EXPECT_TRUE(answer["error_code"].isInt()) << res->body;
        EXPECT_TRUE(answer["client_message"].isString());
        // The answer carries the same reason text as the log entry, so one string checks both.
        EXPECT_EQ(answer["sys_message"].asString(), why);
        GatewayRequest entry = lastRequest();
        EXPECT_EQ(entry.verdict, SignVerdict::Refused);
        EXPECT_STREQ(verdictName(entry.verdict), "refused");
        EXPECT_EQ(entry.refusal, why);
        EXPECT_EQ(entry.status, 400);
    }
};

TEST_F(GatewaySignTest, CorrectPostAndGetAreValid)
{
    auto res = post(kLogin, kBody);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"uid":"7"})");
    EXPECT_STREQ(verdictName(lastRequest().verdict), "valid");

    // "b" comes before "A" both in the query and in the signed text: the parameters are not sorted
    // before signing.
    res = client().Get((std::string(kGoods) + "?b=2&A=1").c_str(), getHeaders("b=2&A=1"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);

    // Neither query nor body: signed over app key and secret alone.
    res = client().Get(kGoods, getHeaders(""));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);
    EXPECT_EQ(gateway.requests().size(), 3u);
}

TEST_F(GatewaySignTest, GetIsCheckedOverTheDecodedQueryInReceivedOrder)
{
    // The query goes on the wire and signedText is what the sign is made over. For example,
    // b%20c=d%2Fe is sent but "b c=d/e" is signed.
    struct Case {
        std::string query, signedText;
    } cases[] = {
        {"A=1&b=2", "A=1&b=2"},
        {"b%20c=d%2Fe", "b c=d/e"},
        {"flag&x=%E4%B8%AD+1", "flag&x=中+1"}, // a bare name stays bare; "+" is not a blank here
    };
    for (const auto& c : cases) {
        auto res = client().Get((std::string(kGoods) + "?" + c.query).c_str(), getHeaders(c.signedText));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << c.query;
        GatewayRequest entry = lastRequest();
        EXPECT_EQ(entry.verdict, SignVerdict::Valid) << c.query;
        // The entry keeps both forms, the query as received and the decoded text that was checked.
        EXPECT_EQ(entry.rawQuery, c.query);
        EXPECT_EQ(entry.query, c.signedText);
    }
    EXPECT_EQ(lastRequest().queryField("x"), "中+1");

    // Signed over the escaped text instead: refused.
    auto res = client().Get((std::string(kGoods) + "?b%20c=d%2Fe").c_str(), getHeaders("b%20c=d%2Fe"));
    expectRefused(res, "sign does not match");
}

TEST_F(GatewaySignTest, EachFaultIsRefusedAndLogged)
{
    std::string changed = kBody;
    // The body ends in a quote and a brace, so this is the last byte of the name. Flipping its
    // lowest bit turns B7 into B6, which is still valid UTF-8 and JSON; otherwise the refusal
    // could be for the body's form and not for its sign.
    changed[changed.size() - 3] ^= 1; // one byte of the user name
    // Each row has one fault and is otherwise correct; the non-JSON body, for instance, is
    // properly signed.
    struct Case {
        const char* name;
        httplib::Headers headers;
        std::string body;
        std::string why;
    } cases[] = {
        {"changed body byte", signedHeaders(kBody), changed, "sign does not match"},
        {"wrong secret", signedHeaders(kBody, kKey, "not-the-secret"), kBody, "sign does not match"},
        {"unknown app key", signedHeaders(kBody, "999999", kSecret), kBody, "unknown app_key"},
        {"non-JSON body", signedHeaders("device_id=1"), "device_id=1", "body is not JSON"},
        {"missing sign", {}, kBody, "missing header sign"},
        {"missing tag", {}, kBody, "missing header tag"},
    };
    // Rows 4 and 5 are completed here because a header has to be erased from a full set. The
    // indexes follow the table, so adding a row above them means changing these.
    cases[4].headers = signedHeaders(kBody);
    cases[4].headers.erase("sign");
    cases[5].headers = signedHeaders(kBody);
    cases[5].headers.erase("tag");
    for (const auto& c : cases) {
        // The checks sit in a shared helper, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        auto res = client().Post(kLogin, c.headers, c.body, "application/json; charset=utf-8");
        expectRefused(res, c.why);
        EXPECT_EQ(lastRequest().body, c.body);
    }
    // Refusals take nothing from the queue.
    EXPECT_EQ(gateway.pendingReplies("POST", kLogin), 4u);
}

TEST_F(GatewaySignTest, RecordRouteAnswersAMismatchAndNotesIt)
{
    const char* path = "/gateway/vesk/order/verify.json";
    gateway.addRoute("POST", path, SignCheck::Record);
    gateway.enqueue("POST", path, GatewayReply::json(200, R"({"status":1})"));
    // Both texts are the same JSON but differ in blanks. The sign covers the exact bytes, so it
    // does not match the body sent.
    auto res = client().Post(path, signedHeaders("{\"a\" : \"b\"}"), R"({"a":"b"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    GatewayRequest entry = lastRequest();
    // Mismatch differs from Refused: the reason is noted, but the queued reply is still given.
    EXPECT_EQ(entry.verdict, SignVerdict::Mismatch);
    EXPECT_EQ(entry.refusal, "sign does not match");
    EXPECT_EQ(entry.status, 200);

    // Other faults are still refused there.
    auto headers = signedHeaders(R"({"a":"b"})", "123");
    // The only reply was used above, so 400 and not 404 shows that the key is checked before the
    // queue.
    res = client().Post(path, headers, R"({"a":"b"})", "application/json");
    expectRefused(res, "unknown app_key");
}

TEST_F(GatewaySignTest, BadInputIsAnswered400AndLogged)
{
    // A malformed escape in the query, signed or not.
    for (const char* target : {"/gateway/vesk/goods/goodslist.json?a=%zz", "/gateway/vesk/goods/goodslist.json?a=%4",
                               "/nowhere?%"}) {
        SCOPED_TRACE(target);
        // The last target has no route, yet it is answered 400: the query is decoded before the
        // path is looked up.
        expectRefused(client().Get(target, getHeaders("a=")), "malformed percent escape in the query");
    }

    // A body over 1 MiB; exactly 1 MiB still passes.
    std::string big = R"({"pad":")" + std::string(PublisherGateway::kMaxBody - 10, 'x') + R"("})";
    ASSERT_EQ(big.size(), PublisherGateway::kMaxBody);
    gateway.enqueue("POST", kLogin, GatewayReply::json(200, "{}"));
    auto res = post(kLogin, big);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);
    // One trailing blank is still valid JSON, and post signs it, so size is the only fault.
    expectRefused(post(kLogin, big + " "), "body over 1 MiB");
    EXPECT_EQ(lastRequest().path, kLogin);

    // Not HTTP at all, over a raw connection.
    httplib::Client raw(gateway.baseUrl());
    std::size_t before = gateway.requests().size();
    {
        // The request is built by hand because the client has no call for a made-up method.
        httplib::Request req;
        req.method = "BREW";
        req.path = "/pot";
        auto brewed = raw.send(req);
        expectRefused(brewed, "malformed request (HTTP 400)");
    }
    // The malformed request is logged once, not twice and not left out.
    EXPECT_EQ(gateway.requests().size(), before + 1);

    // Still serving.
    res = post(kLogin, kBody);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(GatewaySignTest, LogKeepsExactBytesAndSecretsAreNeverPrinted)
{
    std::string body = R"({"role_name":"剑客·李","note":"a : b,  c"})";
    auto headers = signedHeaders(body);
    headers.emplace("X-Role", "剑客 李");
    // Both streams are captured before the requests and released before the first ASSERT, so a
    // failing check cannot leave the capture on.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto res = client().Post(kLogin, headers, body, "application/json; charset=utf-8");
    // A wrong secret takes the refusal path, so its output is searched as well.
    auto refused = client().Post(kLogin, signedHeaders(body, kKey, "wrong"), body, "application/json");
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_TRUE(res);
    ASSERT_TRUE(refused);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(refused->status, 400);

    auto log = gateway.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].order, 0u);
    EXPECT_EQ(log[1].order, 1u);
    EXPECT_EQ(log[0].body, body);
    // Header names are looked up without regard to case, and the value keeps its UTF-8 bytes and
    // its blank.
    EXPECT_EQ(log[0].header("x-role"), "剑客 李");
    EXPECT_EQ(log[0].header("sign"), gatewaySign(kKey, kSecret, body));
    EXPECT_EQ(log[0].header("Content-Type"), "application/json; charset=utf-8");
    // The HTTP library adds this entry to a request's headers on the server side; the log holds
    // only what the client sent.
    EXPECT_FALSE(log[0].hasHeader("REMOTE_ADDR"));

    EXPECT_EQ(out.find(kSecret), std::string::npos);
    EXPECT_EQ(out.find(gatewaySign(kKey, kSecret, body)), std::string::npos);
    // The sign that was actually sent with the refused request. An empty value would be found at
    // position 0 and fail, so the header must also have been logged.
    EXPECT_EQ(out.find(log[1].header("sign")), std::string::npos);
    // The refusal must not tell the caller which sign would have been accepted.
    EXPECT_EQ(refused->body.find(gatewaySign(kKey, kSecret, body)), std::string::npos);
}

} // namespace
