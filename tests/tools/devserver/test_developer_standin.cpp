// The developer-server stand-in the sample plays against: accounts and logins, the update offered to
// installations behind it, orders and charges checked against the payment service's receipts, and its
// state kept across a restart.
#include "DeveloperStandIn.h"
#include "ReceiptVerifier.h"

#include "http/HttpClient.h"
#include "sdk/PayService.h"
#include "GatewayHelpers.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using devserver::DeveloperServer;
using devserver::DeveloperStandIn;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string readAll(const std::string &path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An empty directory under the test output directory (emptied when it exists).
std::string freshDirectory(const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(testsupport::outputDir()) / name;
    // State left by an earlier run would otherwise be loaded as if this test had written it.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A form post as the client sends it (each value escaped twice), its reply parsed.
Json::Value postTo(const std::string &baseUrl, const std::string &path, const Fields &fields)
{
    host::HttpRequest request;
    request.method = "POST";
    request.url = baseUrl + path;
    Fields escaped;
    // This is the first of the two escapes; setFormBody adds the second. A value "a b&c" becomes
    // "a%20b%26c" here and "a%2520b%2526c" in the body.
    for (const auto &f : fields)
        escaped.emplace_back(f.first, host::formEscape(f.second));
    request.setFormBody(escaped);
    const host::HttpResponse response = host::HttpClient::shared().send(request);
    Json::Value reply;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // A reply that is not JSON fails the test without stopping it, and the caller still gets a
    // value back.
    EXPECT_TRUE(reader->parse(response.body.data(), response.body.data() + response.body.size(), &reply, &errors))
        << path << ": " << response.body;
    return reply;
}

class DeveloperStandInTest : public ::testing::Test
{
protected:
    // Reaches the fixture's own server only; tests that start further servers call postTo with
    // their address.
    Json::Value post(const std::string &path, const Fields &fields) { return postTo(server.baseUrl(), path, fields); }
    host::HttpResponse get(const std::string &path)
    {
        host::HttpRequest request;
        request.url = server.baseUrl() + path;
        return host::HttpClient::shared().send(request);
    }
    // A reply without a returnStatus gives -1, which matches neither the 0 of success nor the 1 of
    // a refusal.
    static int status(const Json::Value &reply) { return reply.get("returnStatus", -1).asInt(); }

    // An order of the product for the account of `token`.
    std::string order(const std::string &token, const std::string &product)
    {
        const Json::Value reply = post("/order/get_charge_forpay", {{"accessToken", token}, {"productId", product}});
        // A refused order fails the test here but still returns, with an empty number when the
        // reply has none.
        EXPECT_EQ(status(reply), 0) << reply.toStyledString();
        return reply["orderNO"].asString();
    }
    Json::Value charge(const std::string &orderNO, const std::string &product, const std::string &receipt)
    {
        // The quantity is fixed at 1, so the amount in the receipt is the price of a single
        // product.
        return post("/bill/charge", {{"orderNO", orderNO}, {"productId", product}, {"receipt", receipt}, {"quantity", "1"}});
    }

    DeveloperServer server;
};

TEST_F(DeveloperStandInTest, TheDemoAccountAndRegisteredAccountsLogIn)
{
    DeveloperStandIn standIn(server);
    const Json::Value demo = post("/user/login", {{"authValue", "demo"}, {"passwd", "demo"}});
    EXPECT_EQ(status(demo), 0);
    EXPECT_EQ(demo["accessToken"].asString(), DeveloperStandIn::kDemoToken);
    EXPECT_EQ(demo["authValue"].asString(), "demo");
    EXPECT_EQ(demo["authValueType"].asInt(), DeveloperStandIn::kAccountType);

    // A wrong password and an unknown account share code 1001. Creating an account gives 1004 for
    // a name already taken, 1002 for a name that is empty or contains a space, and 1003 for the
    // password "abc".
    const struct
    {
        const char *path, *account, *password;
        int code;
    } refused[] = {
        {"/user/login", "demo", "wrong", 1001},   {"/user/login", "nobody", "demo", 1001},
        {"/user/create", "demo", "secret", 1004}, {"/user/create", "a b", "secret", 1002},
        {"/user/create", "", "secret", 1002},     {"/user/create", "ann", "abc", 1003},
    };
    for (const auto &c : refused) {
        const Json::Value reply = post(c.path, {{"authValue", c.account}, {"passwd", c.password}});
        EXPECT_EQ(status(reply), 1) << c.path << " " << c.account;
        EXPECT_EQ(reply["errorCode"].asInt(), c.code) << c.path << " " << c.account;
        EXPECT_FALSE(reply["errorMessage"].asString().empty());
    }

    // The space and the "&" in the password would split or change the form if one of the two
    // escapes were lost; the login below shows that the same password comes back out.
    const Json::Value made = post("/user/create", {{"authValue", "ann@x"}, {"passwd", "p w&1"}});
    ASSERT_EQ(status(made), 0) << made.toStyledString();
    const std::string token = made["accessToken"].asString();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(status(post("/user/login", {{"authValue", "ann@x"}, {"passwd", "p w&1"}})), 0);
    const Json::Value byToken = post("/user/tokenLogin", {{"accessToken", token}, {"authValueType", "24"}});
    EXPECT_EQ(status(byToken), 0);
    EXPECT_EQ(byToken["authValue"].asString(), "ann@x");
    EXPECT_EQ(post("/user/tokenLogin", {{"accessToken", "stale"}, {"authValueType", "24"}})["errorCode"].asInt(), 1005);
    // The token is valid here, so the refusal comes from the account type alone, and with the same
    // code as an unknown token.
    EXPECT_EQ(post("/user/tokenLogin", {{"accessToken", token}, {"authValueType", "0"}})["errorCode"].asInt(), 1005);

    const Json::Value role = post("/game/get_role", {{"accessToken", token}, {"area", "1"}});
    // A role is named after its account, and an empty token gets none.
    EXPECT_EQ(role["roleName"].asString(), "ann@x");
    EXPECT_FALSE(role["roleId"].asString().empty());
    EXPECT_EQ(status(post("/game/get_role", {{"accessToken", ""}})), 1);
}

// The publisher's adapter sends no account name, only the publisher's verification record: its user is
// the account, made on first sight and the same at the next login. A record that does not read is refused.
TEST_F(DeveloperStandInTest, AnAutoLoginIsThePublisherUserItsRecordNames)
{
    DeveloperStandIn standIn(server);
    // Wraps the inner text as the publisher does: encrypted, written as hex, and placed in the
    // validateInfo field of an outer JSON object. The inner text need not be JSON, which the
    // refused cases below make use of.
    const auto record = [](const std::string &inner) {
        return "{\"validateInfo\":\"" + publishergateway::desEncryptHex(inner) + "\"}";
    };
    const std::string data = record(R"({"uid":"pub-77","token":"tk","deviceid":"d","userip":"1.2.3.4"})");
    const Json::Value first = post("/user/autoLogin", {{"authValue", ""}, {"authValueType", "24"}, {"accessToken", data}});
    ASSERT_EQ(status(first), 0) << first.toStyledString();
    EXPECT_EQ(first["authValue"].asString(), "pub-77");
    // The second login must find the account made by the first, so the user id has to be equal and
    // not merely present.
    const Json::Value again = post("/user/autoLogin", {{"authValue", ""}, {"authValueType", "24"}, {"accessToken", data}});
    EXPECT_EQ(again["userId"].asString(), first["userId"].asString());
    // A name that is sent wins over the uid in the record, even though the record itself reads
    // well.
    EXPECT_EQ(post("/user/autoLogin", {{"authValue", "named"}, {"accessToken", data}})["authValue"].asString(), "named");

    // Each record fails one step further on: nothing at all, an object without validateInfo, a
    // value that is not hex, a decrypted object without a uid, and decrypted text that is not
    // JSON. All of them give 1002.
    for (const std::string &bad : {std::string(), std::string("{}"), std::string("{\"validateInfo\":\"zz\"}"),
                                   record(R"({"token":"tk"})"), record("not json")}) {
        const Json::Value refused = post("/user/autoLogin", {{"authValue", ""}, {"accessToken", bad}});
        EXPECT_EQ(refused["errorCode"].asInt(), 1002) << bad;
    }
}

TEST_F(DeveloperStandInTest, AnInstallationBehindThePatchIsOfferedItWithItsRealSize)
{
    DeveloperStandIn standIn(server);
    devserver::Update update;
    std::string error;
    // The version and the file name come from the patch itself, so the values below change with
    // the sample patch.
    ASSERT_TRUE(devserver::readUpdate(VANTOR_SAMPLE_PATCH, update, error)) << error;
    EXPECT_EQ(update.version, 2);
    EXPECT_EQ(update.fileName, "res-2.zip");
    standIn.setUpdate(update);

    // Logs in as an installation of the given version. The manifest arrives as JSON text inside a
    // string field of the reply, so it has to be parsed a second time.
    const auto manifestFor = [&](const char *version) {
        const Json::Value login =
            post("/user/login", {{"authValue", "demo"}, {"passwd", "demo"}, {"gameVersion", version}});
        Json::Value manifest;
        std::string errors;
        const std::string text = login["gameVersionInfos"].asString();
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &manifest, &errors)) << text;
        return manifest;
    };
    const Json::Value behind = manifestFor("1");
    // Only the resources are behind; a resource patch must not ask for a new app as well.
    EXPECT_FALSE(behind["appNeedUpdate"].asBool());
    ASSERT_EQ(behind["resourceUpdateConfigs"].size(), 1u);
    EXPECT_EQ(behind["resourceUpdateConfigs"][0]["updatePackageUrl"].asString(), server.baseUrl() + "/patches/res-2.zip");
    EXPECT_EQ(behind["resourceUpdateConfigs"][0]["updateFileName"].asString(), "res-2.zip");
    EXPECT_EQ(behind["updateTips"]["contents"].size(), 1u);
    // An installation at the patch's version 2 and one already past it at 3 both get an empty
    // list.
    for (const char *current : {"2", "3"})
        EXPECT_EQ(manifestFor(current)["resourceUpdateConfigs"].size(), 0u) << current;

    const host::HttpResponse patch = get("/patches/res-2.zip");
    EXPECT_EQ(patch.status, 200);
    EXPECT_EQ(patch.body, update.archive);
    // The header comes back as a pointer that is null when absent, so this must stop the test
    // before the next line dereferences it.
    ASSERT_NE(patch.header("Content-Length"), nullptr);
    EXPECT_EQ(*patch.header("Content-Length"), std::to_string(update.archive.size()));

    // What is not a patch is refused with the reason.
    const std::string notZip = freshDirectory("standin-patch") + "/not.zip";
    std::ofstream(notZip) << "plain text";
    // One path exists but is no archive, the other does not exist. Both errors must name the path,
    // which also shows that the text was written anew for each.
    for (const std::string &path : {notZip, notZip + ".missing"}) {
        devserver::Update none;
        EXPECT_FALSE(devserver::readUpdate(path, none, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST_F(DeveloperStandInTest, AChargeIsAcceptedOnceForItsOrderAndItsReceipt)
{
    DeveloperStandIn standIn(server);
    // An unknown token and an unknown product are both refused before any order is made.
    EXPECT_EQ(status(post("/order/get_charge_forpay", {{"accessToken", "stale"}, {"productId", "gems60"}})), 1);
    EXPECT_EQ(post("/order/get_charge_forpay", {{"accessToken", "demo-token"}, {"productId", "gold"}})["errorCode"].asInt(),
              3001);
    // Two open orders of one account are needed so that a genuine receipt for one can be presented
    // for the other.
    const std::string first = order("demo-token", "gems300");
    const std::string second = order("demo-token", "gems60");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);

    // Refused: the wrong amount, another order's receipt, a forged one, an order never given.
    EXPECT_EQ(charge(first, "gems300", host::PayService::makeReceipt(first, 3000))["errorCode"].asInt(), 4002)
        << "the price is 27.00 after its discount";
    // The amount is right and the receipt is genuine, so only the order number inside it can cause
    // the refusal.
    EXPECT_EQ(charge(first, "gems300", host::PayService::makeReceipt(second, 2700))["errorCode"].asInt(), 4002);
    EXPECT_EQ(charge(first, "gems300", "receipt")["errorCode"].asInt(), 4002);
    // The receipt fits the order here, but the reported product is not the one that was ordered.
    EXPECT_EQ(charge(first, "gems60", host::PayService::makeReceipt(first, 2700))["errorCode"].asInt(), 4002);
    // An unknown order is refused with 4001 although its receipt matches the number and amount
    // given.
    EXPECT_EQ(charge("VT999999", "gems60", host::PayService::makeReceipt("VT999999", 600))["errorCode"].asInt(), 4001);
    // While the switch is on, even a correct charge gets 5001. The order stays open, because the
    // same order is accepted once the switch is off again.
    standIn.setRefusingCharges(true);
    EXPECT_EQ(charge(first, "gems300", host::PayService::makeReceipt(first, 2700))["errorCode"].asInt(), 5001);
    standIn.setRefusingCharges(false);
    // None of the refusals above may leave a trace in the accepted charges.
    EXPECT_TRUE(standIn.acceptedCharges().empty());

    const std::string receipt = host::PayService::makeReceipt(first, 2700);
    EXPECT_EQ(status(charge(first, "gems300", receipt)), 0);
    // The same report again (the answer was lost on its way): answered as done, credited once.
    EXPECT_EQ(status(charge(first, "gems300", receipt)), 0);
    // The repeat is counted separately, so one accepted charge and one repeated charge together
    // account for the two successful answers.
    ASSERT_EQ(standIn.acceptedCharges().size(), 1u);
    EXPECT_EQ(standIn.acceptedCharges()[0].orderNO, first);
    EXPECT_EQ(standIn.acceptedCharges()[0].amountFen, 2700);
    EXPECT_EQ(standIn.acceptedCharges()[0].account, "demo");
    EXPECT_EQ(standIn.repeatedCharges(), 1);
    // The list is compared as text, so the order of its keys and the missing spaces are part of
    // the expectation.
    const host::HttpResponse listed = get("/standin/charges");
    EXPECT_EQ(listed.body, "[{\"account\":\"demo\",\"amountFen\":2700,\"orderNO\":\"" + first +
                               "\",\"productId\":\"gems300\"}]");
}

// The payment service's receipts, as the server checks them with the service's own signature.
TEST(ReceiptVerifier, AServiceReceiptVerifiesOnlyForItsOrderAndAmountAndIntact)
{
    // The order number contains a dot, which is also the character around the amount in a receipt,
    // so the verifier must not be confused by dots within the number.
    const std::string receipt = host::PayService::makeReceipt("VT|1.x", 600);
    EXPECT_TRUE(devserver::verifyReceipt(receipt, "VT|1.x", 600)) << "any order number fits";
    // Same order and same amount, yet a different text, so a receipt cannot be checked by making
    // it again and comparing.
    EXPECT_NE(host::PayService::makeReceipt("VT|1.x", 600), receipt) << "each payment its own";

    std::string tampered = receipt;
    // The last character becomes "1" if it was "0" and "0" otherwise, so the copy differs from the
    // original whatever it ended in.
    tampered[tampered.size() - 1] = tampered.back() == '0' ? '1' : '0';
    std::string otherAmount = receipt;
    // The dots on both sides make sure that the amount is replaced and not a chance "600"
    // elsewhere. The five characters ".600." become ".6000.".
    otherAmount.replace(otherAmount.find(".600."), 5, ".6000.");
    // The altered amount is checked against 6000, so the numbers agree and only the signature can
    // refuse it. The remaining cases change the shape: an empty text, empty fields, an extra dot
    // at the end, and another five-character prefix.
    const struct
    {
        std::string receipt, order;
        int64_t fen;
    } refused[] = {
        {receipt, "VT|1.y", 600},  {receipt, "VT|1.x", 601}, {tampered, "VT|1.x", 600},
        {otherAmount, "VT|1.x", 6000}, {"", "VT|1.x", 600}, {"vpay1....", "", 0},
        {receipt + ".", "VT|1.x", 600}, {"vpay2" + receipt.substr(5), "VT|1.x", 600},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(devserver::verifyReceipt(c.receipt, c.order, c.fen)) << c.receipt << " " << c.order << " " << c.fen;
}

TEST_F(DeveloperStandInTest, AccountsOrdersAndChargesSurviveARestartAndABadStateIsLeftAlone)
{
    const std::string data = freshDirectory("standin-state");
    std::string token, orderNO;
    {
        DeveloperStandIn standIn(server, data);
        EXPECT_TRUE(standIn.loadProblem().empty());
        token = post("/user/create", {{"authValue", "bo"}, {"passwd", "pass1"}})["accessToken"].asString();
        orderNO = order(token, "gems60");
        EXPECT_EQ(status(charge(orderNO, "gems60", host::PayService::makeReceipt(orderNO, 600))), 0);
        // A second order, left unpaid. With one charge but two orders saved, the number VT000003
        // below shows that the orders are what is counted on.
        order(token, "starter");
    }
    EXPECT_EQ(readAll(data + "/state.json").find("pass1"), std::string::npos) << "a password kept as it was typed";
    // The new server shares nothing with the first but the directory, so the token can be known
    // only from the saved state.
    DeveloperServer restarted;
    DeveloperStandIn again(restarted, data);
    EXPECT_TRUE(again.loadProblem().empty()) << again.loadProblem();
    ASSERT_EQ(again.acceptedCharges().size(), 1u);
    EXPECT_EQ(again.acceptedCharges()[0].orderNO, orderNO);
    // It knows the token, and numbers its orders on.
    EXPECT_EQ(postTo(restarted.baseUrl(), "/user/tokenLogin", {{"accessToken", token}, {"authValueType", "24"}})["authValue"],
              "bo");
    EXPECT_EQ(postTo(restarted.baseUrl(), "/order/get_charge_forpay", {{"accessToken", token}, {"productId", "gems60"}})
                  ["orderNO"],
              "VT000003");

    const std::string broken = freshDirectory("standin-broken");
    // The JSON breaks off in the middle, so the file opens and reads but does not parse.
    std::ofstream(broken + "/state.json") << "{\"accounts\":[1,2";
    DeveloperServer third;
    DeveloperStandIn damaged(third, broken);
    EXPECT_NE(damaged.loadProblem().find("state.json"), std::string::npos);
    // Creating an account would normally change the saved state, which makes it the request that
    // could overwrite the file.
    EXPECT_EQ(status(postTo(third.baseUrl(), "/user/create", {{"authValue", "cy"}, {"passwd", "pass1"}})), 0);
    EXPECT_EQ(readAll(broken + "/state.json"), "{\"accounts\":[1,2") << "a state it could not read is not overwritten";

    // A state that cannot even be opened is not taken for a missing one (and then replaced).
    const std::string closed = freshDirectory("standin-closed");
    // The link points to itself, so opening it fails for any user. Taking away the read permission
    // would not stop a test run as root.
    std::filesystem::create_symlink("state.json", closed + "/state.json");
    DeveloperServer fourth;
    DeveloperStandIn unopened(fourth, closed);
    EXPECT_NE(unopened.loadProblem().find("cannot read"), std::string::npos) << unopened.loadProblem();
    EXPECT_EQ(status(postTo(fourth.baseUrl(), "/user/create", {{"authValue", "dy"}, {"passwd", "pass1"}})), 0);
    // A state written to a new file and moved into place would have left a regular file here
    // instead of the link.
    EXPECT_TRUE(std::filesystem::is_symlink(closed + "/state.json"));
}

} // namespace
