// The gateway's accounts and customer service over real HTTP: sign-in with the SDK's password form,
// a proposed name, registration by name and by mobile number with its code, refusals with their codes;
// work orders filed, listed by account and status a page at a time, and answered.
#include "GatewayTest.h"

#include "GatewayAccounts.h"
#include "GatewayWorkOrders.h"

#include <json/json.h>

using namespace publishergateway;

namespace {

// Drives sign-in, registration and work orders through signed HTTP requests, and checks both the
// answers and the state held by the service objects. Each fixture attaches its service to the
// gateway of the base class, and its helpers turn an exchange into parsed JSON, with the status
// where a test needs it. GoogleTest builds a new fixture for each test, so state lasts for one
// test and its steps depend on their order: an account must be registered before it signs in, and
// an order filed before it is listed or answered.
class AccountsTest : public GatewayTest {
protected:
    // (status, answer) of a signed POST.
    std::pair<int, Json::Value> call(const std::string& path, const Json::Value& body)
    {
        auto res = post("/gateway/vesk/" + path, compactJson(body));
        EXPECT_TRUE(res);
        // A failed exchange becomes status 0 with a null value, so the caller's comparisons fail
        // normally instead of reading an empty result.
        return res ? std::make_pair(res->status, parsedJson(res->body)) : std::make_pair(0, Json::Value());
    }
    std::pair<int, Json::Value> login(const std::string& name, const std::string& password)
    {
        Json::Value body(Json::objectValue);
        body["device_id"] = "D1";
        // The password travels as hex of its DES encryption. The same password sent as plain text
        // is refused, as the "password not DES" case shows.
        body["password"] = desEncryptHex(password);
        body["phone"] = "";
        body["username"] = name;
        return call("user/login.json", body);
    }

    // Constructed after the base class's gateway and before SetUp() starts it, and destroyed
    // before the gateway, so the reference stays valid throughout.
    GatewayAccounts accounts{gateway};
};

TEST_F(AccountsTest, SignInRegistrationByNameAndByMobile)
{
    const std::string uid = accounts.addAccount("vantor01", "play2024");
    auto ok = login("vantor01", "play2024");
    ASSERT_EQ(ok.first, 200);
    EXPECT_EQ(ok.second["uid"].asString(), uid);
    const std::string token = ok.second["token"].asString();
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(accounts.accountOfToken(token)->name, "vantor01");
    // Each sign-in has a token of its own.
    EXPECT_NE(login("vantor01", "play2024").second["token"].asString(), token);
    // Two successful sign-ins so far: the one that gave `token` and the one compared with it.
    EXPECT_EQ(accounts.account("vantor01")->signIns, 2);

    // A proposed name is free; registering it signs the account in at once.
    Json::Value device(Json::objectValue);
    device["device_id"] = "D1";
    const std::string proposed = call("user/autoCreateCn.json", device).second["cn"].asString();
    ASSERT_FALSE(proposed.empty());
    // Proposing a name creates no account; that happens only when the name comes back with a
    // password.
    EXPECT_FALSE(accounts.account(proposed));
    Json::Value named(Json::objectValue);
    named["cn"] = proposed;
    named["password"] = desEncryptHex("s3cret!");
    named["device_id"] = "D1";
    auto registered = call("user/autoLogin.json", named);
    ASSERT_EQ(registered.first, 200);
    EXPECT_EQ(registered.second["cn"].asString(), proposed);
    EXPECT_FALSE(registered.second["token"].asString().empty());
    EXPECT_EQ(login(proposed, "s3cret!").first, 200);

    // A mobile number: the code goes to the SMS sink, the right code makes the account.
    std::vector<std::string> texts;
    // The sink holds `texts` by reference, so it may be called only while this test body runs.
    accounts.setSmsSink([&](const std::string& mobile, const std::string& text) { texts.push_back(mobile + " " + text); });
    Json::Value number(Json::objectValue);
    number["account"] = "13800000001";
    ASSERT_EQ(call("account/cellphone/verify.json", number).first, 200);
    const std::optional<std::string> code = accounts.codeSentTo("13800000001");
    ASSERT_TRUE(code);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(*code), std::string::npos);
    Json::Value mobile(Json::objectValue);
    mobile["account"] = "13800000001";
    mobile["password"] = desEncryptHex("phone-pw");
    // Picks a code that is certain to be wrong: "000000", or "111111" if "000000" happens to be
    // the code sent.
    mobile["captcha"] = "000000" == *code ? "111111" : "000000";
    EXPECT_EQ(call("account/cellphone/register.json", mobile).second["error_code"].asInt(), GatewayAccounts::kWrongCode);
    // The failed attempt does not use up the code: the right one is still accepted afterwards.
    mobile["captcha"] = *code;
    ASSERT_EQ(call("account/cellphone/register.json", mobile).first, 200);
    EXPECT_EQ(login("13800000001", "phone-pw").first, 200);
    // The number serves both as the account's name, used for the lookup and the sign-in, and as
    // its mobile number.
    EXPECT_EQ(accounts.account("13800000001")->mobile, "13800000001");
}

TEST_F(AccountsTest, RefusalsCarryTheirCodes)
{
    accounts.addAccount("vantor01", "play2024");
    const auto named = [&](const std::string& name, const std::string& password) {
        Json::Value body(Json::objectValue);
        body["cn"] = name;
        // An empty password leaves the field out altogether, which is how the "no password" case
        // is made.
        if (!password.empty())
            body["password"] = password;
        return call("user/autoLogin.json", body).second["error_code"].asInt();
    };
    const auto number = [&](const std::string& mobile) {
        Json::Value body(Json::objectValue);
        body["account"] = mobile;
        return call("account/cellphone/verify.json", body).second["error_code"].asInt();
    };
    // The requests run while the array is initialised, in the order written; the loop below only
    // compares the codes. "newname1" can appear twice because both attempts are refused and leave
    // the name free.
    struct Case {
        const char* name;
        int code;
        int expected;
    } cases[] = {
        {"wrong password", login("vantor01", "nope").second["error_code"].asInt(), GatewayAccounts::kWrongPassword},
        {"unknown account", login("nobody", "play2024").second["error_code"].asInt(), GatewayAccounts::kWrongPassword},
        {"password not DES", call("user/login.json", parsedJson(R"({"username":"vantor01","password":"play2024"})"))
                                 .second["error_code"].asInt(),
         GatewayAccounts::kWrongPassword},
        {"name taken", named("vantor01", desEncryptHex("abcd1")), GatewayAccounts::kNameTaken},
        {"name too short", named("abc", desEncryptHex("abcd1")), GatewayAccounts::kBadName},
        {"name with a space", named("ab cde", desEncryptHex("abcd1")), GatewayAccounts::kBadName},
        {"no password", named("newname1", ""), GatewayAccounts::kBadPassword},
        {"short password", named("newname1", desEncryptHex("abc")), GatewayAccounts::kBadPassword},
        {"not a mobile number", number("1380000"), GatewayAccounts::kBadMobile},
        {"no code was sent", [&] {
             Json::Value body(Json::objectValue);
             body["account"] = "13900000000";
             // The number and password are well formed, so the code that was never sent is the one
             // thing left to refuse.
             body["password"] = desEncryptHex("phone-pw");
             body["captcha"] = "123456";
             return call("account/cellphone/register.json", body).second["error_code"].asInt();
         }(),
         GatewayAccounts::kWrongCode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, c.expected) << c.name;
    // "[1]" is valid JSON but an array, not an object, and must give a plain 400.
    auto unreadable = post("/gateway/vesk/user/login.json", "[1]");
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->status, 400);
    EXPECT_FALSE(accounts.account("newname1"));
}

class WorkOrdersTest : public GatewayTest {
protected:
    std::pair<int, Json::Value> file(const Json::Value& body)
    {
        auto res = post("/gateway/vesk/customers/workorder/create.json", compactJson(body));
        EXPECT_TRUE(res);
        return res ? std::make_pair(res->status, parsedJson(res->body)) : std::make_pair(0, Json::Value());
    }
    Json::Value get(const std::string& path, const std::string& fields)
    {
        // The sign covers the query without its question mark. With no fields the mark is dropped
        // too, and the sign is made over an empty text.
        auto res = client().Get(("/gateway/vesk/customers/" + path + (fields.empty() ? "" : "?" + fields)).c_str(),
                                getHeaders(fields));
        EXPECT_TRUE(res);
        return res ? parsedJson(res->body) : Json::Value();
    }

    // An order names its type by position in this list, counted from 1: "2" is 账号问题, and "3" is
    // already past the end.
    GatewayWorkOrders workOrders{gateway, {"充值问题", "账号问题"}};
};

TEST_F(WorkOrdersTest, FiledListedByStatusAndAnswered)
{
    Json::Value types = get("workordertype/query.json", "");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1]["order_type_name"].asString(), "账号问题");

    Json::Value order(Json::objectValue);
    order["user_account"] = "vantor01";
    order["order_type"] = "2";
    order["order_content"] = "忘记了密码";
    order["user_tel"] = "13800000001";
    ASSERT_EQ(file(order).first, 200);
    order["order_content"] = "第二个问题";
    ASSERT_EQ(file(order).first, 200);
    ASSERT_EQ(workOrders.workOrders().size(), 2u);
    EXPECT_EQ(workOrders.workOrders()[0].phone, "13800000001");

    // Two open orders with a page size of 1 put the newer on page 1 and the older on page 2, so
    // this checks the order and the paging together.
    Json::Value open = get("workorder/query.json", "order_status=0&page_no=1&page_size=1&user_account=vantor01");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["work_order_replys"][0]["reply_content"].asString(), "第二个问题") << "newest first";
    EXPECT_EQ(open[0]["order_type_name"].asString(), "账号问题");
    EXPECT_EQ(get("workorder/query.json", "order_status=0&page_no=2&page_size=1&user_account=vantor01").size(), 1u);
    EXPECT_EQ(get("workorder/query.json", "order_status=0&page_no=1&page_size=10&user_account=other").size(), 0u);

    // Answering moves the order from status 0 to status 2 and appends the answer to its replies,
    // where entry 0 is the user's own text and entry 1 the answer.
    ASSERT_TRUE(workOrders.answer(workOrders.workOrders()[0].id, "已为您重置"));
    Json::Value answered = get("workorder/query.json", "order_status=2&page_no=1&page_size=10&user_account=vantor01");
    ASSERT_EQ(answered.size(), 1u);
    ASSERT_EQ(answered[0]["work_order_replys"].size(), 2u);
    EXPECT_EQ(answered[0]["work_order_replys"][1]["reply_content"].asString(), "已为您重置");
    EXPECT_FALSE(workOrders.answer("WO-none", "x"));

    // Refusals: a type past the list, no content, no account; a query without its fields.
    for (const char* bad : {R"({"user_account":"a","order_type":"3","order_content":"x"})",
                            R"({"user_account":"a","order_type":"1"})", R"({"order_type":"1","order_content":"x"})"}) {
        auto refused = file(parsedJson(bad));
        EXPECT_EQ(refused.first, 400) << bad;
        EXPECT_TRUE(refused.second.isMember("error_code")) << bad;
    }
    EXPECT_EQ(get("workorder/query.json", "page_no=1&page_size=10&user_account=a")["error_code"].asInt(),
              GatewayWorkOrders::kMissingParameter);
    // Still the two orders filed at the start: a refused order leaves nothing behind.
    EXPECT_EQ(workOrders.workOrders().size(), 2u);
}

} // namespace
