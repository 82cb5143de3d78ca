// Every developer web API request against the loopback developer server: paths, parameters, the
// common ones, the double escaping, and how replies and failures come back.
#include "CorvelTestBase.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/RequestEndedException.h"
#include "common/utils/ServiceException.h"
#include "http/HttpClient.h"
#include "operation/PayInfo.h"
#include "webApi/CVWebApi.h"
#include "webApi/http/CVHttpMethod.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <map>
#include <set>
#include <thread>

using devserver::DeveloperServer;
using loopbackhttp::RecordedRequest;

namespace {

// The names expected on top of an operation's own parameters. The test below compares complete
// name sets, so a common parameter added to or dropped from the requests needs the same change
// here.
const std::vector<std::string> kCommonNames = {"gameCode", "site",  "channel",       "appVersion",  "gameVersion",
                                               "mode",     "uniqueKey", "platform",  "model",       "systemVersion",
                                               "networkType", "appKey", "sdkVersion", "accessToken", "area"};

// A loopback port nothing listens on: bound and never listened on, and kept so for the rest of the run,
// so that no server a test starts meanwhile is given it.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays 0 from the zero initialisation, which asks the system to pick a free one.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    // The address still holds port 0 after bind, so the port actually assigned has to be read
    // back, and converted from network byte order.
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

class WebApiTest : public CorvelTestBase
{
protected:
    // The session values set here come back in the requests under other names in places: the auth
    // value as accountId in the order and charge posts, the area id as the text "12" in area.
    void SetUp() override
    {
        CorvelTestBase::SetUp();
        configure();
        CVCommonData::sharedInstance()->setGameVersion(std::string("105"));
        CVUserSession *session = CVUserSession::sharedInstance();
        session->setAccessToken(std::string("session-token"));
        session->setAuthValue(std::string("player@x"));
        session->setRoleId(std::string("r1"));
        session->setUserId(std::string("u1"));
        session->setAreaId(12);
    }

    // The server keeps its requests until they are cleared, so a test that posts to one path
    // repeatedly must clear them first or the count of one fails. With no request at all it
    // returns an empty record instead of reading past the list.
    RecordedRequest onlyRequestTo(const std::string &path)
    {
        const auto requests = server.requestsTo(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? RecordedRequest() : requests.back();
    }

    // A name that occurs twice collapses into one entry holding the last value, so this view
    // cannot show duplicates.
    static std::map<std::string, std::string> fieldMap(const RecordedRequest &request)
    {
        std::map<std::string, std::string> map;
        for (const auto &field : DeveloperServer::formFields(request))
            map[field.first] = field.second;
        return map;
    }

    static PayInfo payInfo()
    {
        PayInfo info;
        info.orderNO = "O-77";
        info.srcNO = "r1";
        info.productId = "gold60";
        info.productName = "60 金";
        info.payDesc = "60 金";
        // Zero on purpose: the order and charge cases expect the request to carry a quantity of
        // "1".
        info.quantity = 0;
        return info;
    }
};

TEST_F(WebApiTest, EachOperationPostsItsPathAndParametersWithTheCommonOnes)
{
    // One row per operation: the path it must post to, the call that triggers it, and the
    // parameters it adds to, or overrides among, the common ones.
    struct Case
    {
        std::string path;
        std::function<void(CVWebApi &)> call;
        std::map<std::string, std::string> own;
    };
    const std::vector<Case> cases = {
        {"/user/active", [](CVWebApi &api) { api.active(); }, {}},
        {"/user/login", [](CVWebApi &api) { api.loginWithAuthValue("player@x", "pw&1"); },
         {{"authValue", "player@x"}, {"passwd", "pw&1"}}},
        {"/user/create", [](CVWebApi &api) { api.registerWithAuthValue("new one", "pw"); },
         {{"authValue", "new one"}, {"passwd", "pw"}}},
        {"/user/tokenLogin", [](CVWebApi &api) { api.loginWithAccessToken("given-token", 3); },
         {{"authValueType", "3"}, {"accessToken", "given-token"}}},
        {"/user/autoLogin", [](CVWebApi &api) { api.autoLoginWithAuthValue("", 5, "record-data", "app9"); },
         {{"authValue", ""}, {"authValueType", "5"}, {"accessToken", "record-data"}, {"appId", "app9"}}},
        {"/game/get_role", [](CVWebApi &api) { api.getRoleInfo(); }, {}},
        {"/bill/gameprices", [](CVWebApi &api) { api.getGamePrices(); }, {}},
        {"/order/get_charge_forpay", [](CVWebApi &api) { api.getChargeOrderForPayInfo(payInfo()); },
         {{"productId", "gold60"}, {"productName", "60 金"}, {"payDesc", "60 金"}, {"srcNO", "r1"},
          {"accountId", "player@x"}, {"quantity", "1"}}},
        {"/game/check_role_name", [](CVWebApi &api) { api.checkRoleName("英雄 1"); },
         {{"roleId", "r1"}, {"roleName", "英雄 1"}}},
        {"/game/share", [](CVWebApi &api) { api.shareSuccess(); }, {{"roleId", "r1"}}},
        {"/bill/charge", [](CVWebApi &api) { api.chargeForPayInfo(payInfo(), std::string("rcpt")); },
         {{"productId", "gold60"}, {"productName", "60 金"}, {"payDesc", "60 金"}, {"srcNO", "r1"},
          {"accountId", "player@x"}, {"quantity", "1"}, {"orderNO", "O-77"}, {"receipt", "rcpt"}}},
        {"/game/pipe", [](CVWebApi &api) { api.serverPipelineForURL("/game/pipe"); },
         {{"roleId", "r1"}, {"userId", "u1"}}},
    };
    server.setReply("/game/pipe", "{\"returnStatus\":0}");
    // Read once up front, since every request must carry this same key.
    const std::string uniqueKey = CVCommonData::sharedInstance()->uniqueKey().value();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Drops the previous row's requests, so that the count of one in onlyRequestTo concerns
        // this call alone.
        server.http().clearRequests();
        CVWebApi api;
        ASSERT_NO_THROW(c.call(api));
        const RecordedRequest request = onlyRequestTo(c.path);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
        std::map<std::string, std::string> fields = fieldMap(request);
        std::set<std::string> expectedNames;
        for (const auto &own : c.own) {
            expectedNames.insert(own.first);
            EXPECT_EQ(fields[own.first], own.second) << own.first;
        }
        // The set union absorbs an accessToken that is both an operation's own parameter and a
        // common one, as in the two token logins.
        expectedNames.insert(kCommonNames.begin(), kCommonNames.end());
        // The names are gathered before the common values are looked up below, because operator[]
        // on the map would insert a missing common name and hide its absence.
        std::set<std::string> names;
        for (const auto &field : fields)
            names.insert(field.first);
        // Set equality makes an unexpected extra parameter fail as well as a missing common one.
        EXPECT_EQ(names, expectedNames);
        // These values come from the configured plist and from SetUp. The model is checked by name
        // only, not by value.
        EXPECT_EQ(fields["gameCode"], "vt");
        EXPECT_EQ(fields["site"], "cn01");
        EXPECT_EQ(fields["channel"], "appstore");
        EXPECT_EQ(fields["appVersion"], "1.2.0");
        EXPECT_EQ(fields["gameVersion"], "105");
        EXPECT_EQ(fields["mode"], "release");
        EXPECT_EQ(fields["uniqueKey"], uniqueKey);
        EXPECT_EQ(fields["platform"], "ios");
        EXPECT_EQ(fields["systemVersion"], "7.0");
        EXPECT_EQ(fields["networkType"], "WIFI");
        EXPECT_EQ(fields["appKey"], "app-key-1");
        EXPECT_EQ(fields["sdkVersion"], "2.1");
        EXPECT_EQ(fields["area"], "12");
        // Operations that bring their own token were already checked against it in the loop above;
        // the others must fall back to the session's token from SetUp.
        if (!c.own.count("accessToken")) {
            EXPECT_EQ(fields["accessToken"], "session-token");
        }
    }
}

TEST_F(WebApiTest, ValuesTravelEscapedTwiceAndDecodeToTheOriginal)
{
    CVWebApi api;
    // Both streams are captured around the two logins, so that anything the layer prints while
    // sending a password or a token can be searched afterwards.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    api.loginWithAuthValue("a b&c中", "~!*'();:@&=+$,/?%#[]");
    api.loginWithAccessToken("secret-token-9", 1);
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Neither the password nor the token reaches a log.
    for (const std::string &line : logLines())
        EXPECT_EQ(line.find("secret-token-9"), std::string::npos) << line;
    EXPECT_EQ(printed.find("secret-token-9"), std::string::npos) << printed;
    // The password's "!" becomes %21 and then %2521 on the second escaping, so this fragment would
    // show up if the escaped form were printed.
    EXPECT_EQ(printed.find("%2521"), std::string::npos) << printed;
    const RecordedRequest request = onlyRequestTo("/user/login");
    // Each byte is escaped and then its percent sign is escaped again: a space goes to %20 and
    // then %2520, "&" to %26 and then %2526, and the three UTF-8 bytes E4 B8 AD to
    // %25E4%25B8%25AD. The closing "&" pins down where the value ends.
    EXPECT_NE(request.body.find("authValue=a%2520b%2526c%25E4%25B8%25AD&"), std::string::npos) << request.body;
    EXPECT_EQ(DeveloperServer::formField(request, "authValue"), "a b&c中");
    EXPECT_EQ(DeveloperServer::formField(request, "passwd"), "~!*'();:@&=+$,/?%#[]");
    // A single pass leaves letters, digits and "-_.~" alone and writes a space as %20, never as
    // "+", while a real plus becomes %2B.
    EXPECT_EQ(CVHttpMethod::encodeToPercentEscapeString("Az09-_.~ +/"), "Az09-_.~%20%2B%2F");
}

TEST_F(WebApiTest, RepliesAreDecodedBeforeTheyAreRead)
{
    // A bare "+" decodes to a space while %2B gives a real plus. Cut-off or invalid escapes yield
    // no value at all, which is distinct from the empty text that an empty reply decodes to.
    const std::vector<std::pair<std::string, CVText>> cases = {
        {"a+b%2B", std::string("a b+")},
        {"%E4%B8%AD", std::string("中")},
        {"plain", std::string("plain")},
        {"", std::string("")},
        {"100%", std::nullopt},
        {"%zz", std::nullopt},
        {"%4", std::nullopt},
        {"%FF", std::nullopt}, // not UTF-8
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CVHttpMethod::decodeFromPercentEscapeString(text), expected) << text;
}

TEST_F(WebApiTest, TokenLoginSendsItsOwnTokenAndMissingOrdersSendExactlyTheirKeys)
{
    CVWebApi api;
    api.loginWithAccessToken("mine", 1);
    // SetUp stored "session-token" in the session, so finding "mine" shows that the argument wins
    // over the common value.
    EXPECT_EQ(DeveloperServer::formField(onlyRequestTo("/user/tokenLogin"), "accessToken"), "mine");

    Json::Value order;
    order["orderNO"] = "O-1";
    order["productId"] = "gold60";
    order["quantity"] = "2";
    order["gameCode"] = "vt";
    api.chargeForMissingOrder(order);
    const RecordedRequest request = onlyRequestTo("/bill/charge");
    const auto fields = DeveloperServer::formFields(request);
    std::map<std::string, std::string> map(fields.begin(), fields.end());
    // The whole map is compared, so a common parameter slipped into this post would fail. The
    // gameCode here comes from the stored order itself.
    EXPECT_EQ(map, (std::map<std::string, std::string>{
                       {"gameCode", "vt"}, {"orderNO", "O-1"}, {"productId", "gold60"}, {"quantity", "2"}}));
}

TEST_F(WebApiTest, ReplyStatusDecidesSuccess)
{
    CVWebApi api;
    server.setReply("/user/login", "{\"returnStatus\":0,\"userId\":\"u5\"}");
    // Status 0 hands the parsed reply back to the caller, who can read further members from it.
    EXPECT_EQ(api.loginWithAuthValue("a", "b")["userId"].asString(), "u5");

    server.setReply("/user/login", "{\"returnStatus\":1,\"errorCode\":1001,\"errorMessage\":\"密码错误\"}");
    try {
        api.loginWithAuthValue("a", "b");
        ADD_FAILURE() << "no exception";
    } catch (const ServiceException &e) {
        EXPECT_EQ(e.errorCode(), 1001);
        EXPECT_EQ(e.errorMsg(), "密码错误");
        // The name and the reason both carry the server's message, so code that knows only those
        // two still gets the text.
        EXPECT_EQ(e.name(), "密码错误");
        EXPECT_EQ(e.reason(), "密码错误");
    }

    // No status is a success; so is a status text reading 0.
    server.setReply("/user/login", "{\"userId\":\"u6\"}");
    EXPECT_EQ(api.loginWithAuthValue("a", "b")["userId"].asString(), "u6");
    server.setReply("/user/login", "{\"returnStatus\":\"0\",\"userId\":\"u7\"}");
    EXPECT_EQ(api.loginWithAuthValue("a", "b")["userId"].asString(), "u7");
    // A status text with a code of its own fails; so does a list where a number belongs.
    server.setReply("/user/login", "{\"returnStatus\":\"2\",\"errorCode\":\"1002\"}");
    EXPECT_THROW(api.loginWithAuthValue("a", "b"), ServiceException);
    // A list is not convertible to a status number even though its single element is 0, and it
    // counts as a service error, not as a success.
    server.setReply("/user/login", "{\"returnStatus\":[0]}");
    EXPECT_THROW(api.loginWithAuthValue("a", "b"), ServiceException);
}

TEST_F(WebApiTest, RepliesThatCannotBeReadAreJsonErrorsWhereTheyAreRead)
{
    // An empty reply, a broken escape, valid JSON that is a list and not an object, plain text,
    // and a byte that is not UTF-8.
    const std::vector<std::string> unreadable = {"", "100%", "[1,2]", "not json", "%FF"};
    using Call = std::function<void(CVWebApi &)>;
    // The operations whose reply is read as an object. Each is run against each unreadable reply,
    // and the outcome must be a "json error", never a ServiceException, which stands for an answer
    // the server did give or a failed connection.
    const std::vector<std::pair<std::string, Call>> readers = {
        {"/user/login", [](CVWebApi &api) { api.loginWithAuthValue("a", "b"); }},
        {"/user/create", [](CVWebApi &api) { api.registerWithAuthValue("a", "b"); }},
        {"/user/tokenLogin", [](CVWebApi &api) { api.loginWithAccessToken("t", 1); }},
        {"/user/autoLogin", [](CVWebApi &api) { api.autoLoginWithAuthValue("a", 1, "t", ""); }},
        {"/game/get_role", [](CVWebApi &api) { api.getRoleInfo(); }},
        {"/bill/gameprices", [](CVWebApi &api) { api.getGamePrices(); }},
        {"/order/get_charge_forpay", [](CVWebApi &api) { api.getChargeOrderForPayInfo(PayInfo()); }},
    };
    for (const auto &[path, call] : readers) {
        for (const std::string &reply : unreadable) {
            server.setReply(path, reply);
            CVWebApi api;
            // Handlers are tried in order, so a ServiceException lands in its own clause before
            // the PlatformException one is considered.
            try {
                call(api);
                ADD_FAILURE() << path << " accepted \"" << reply << "\"";
            } catch (const ServiceException &) {
                ADD_FAILURE() << path << " gave a service error for \"" << reply << "\"";
            } catch (const PlatformException &e) {
                EXPECT_EQ(e.name(), "json error") << path << " " << reply;
            }
        }
    }
    // Where nothing is read, an empty or undecodable reply, or a list, stays a success; text that is
    // not JSON does not.
    for (const char *reply : {"", "100%", "[1]"}) {
        server.setReply("/user/active", reply);
        EXPECT_NO_THROW(CVWebApi().active()) << reply;
    }
    server.setReply("/user/active", "not json");
    EXPECT_THROW(CVWebApi().active(), PlatformException);
}

// A token login answered with a redirect to another server: the form, with the token and the device's
// key, goes nowhere else, and the redirect is no login.
TEST_F(WebApiTest, ARedirectedLoginSendsTheOtherServerNothingAndFails)
{
    // This server would answer with a successful login, so following the redirect would show up as
    // an accepted login as well as in its request count.
    loopbackhttp::LoopbackHttpServer other;
    other.route("POST", "/user/tokenLogin",
                loopbackhttp::ScriptedReply{200, {}, "{\"returnStatus\":0,\"accessToken\":\"other\"}"});
    // Status 307 tells a client to repeat the same method and body at the new address, which is
    // exactly what would carry the form along.
    server.setReply("/user/tokenLogin",
                    loopbackhttp::ScriptedReply{307, {{"Location", other.url("/user/tokenLogin")}}, ""});
    try {
        CVWebApi().loginWithAccessToken("tok-redirected", 1);
        ADD_FAILURE() << "a redirect was taken as a login";
    } catch (const ServiceException &e) {
        ADD_FAILURE() << "a service error for a redirect: " << e.errorMsg();
    } catch (const PlatformException &e) {
        EXPECT_EQ(e.name(), "json error");
    }
    // The first server saw the form once, so the redirect did not cause a retry there either.
    EXPECT_EQ(server.requestsTo("/user/tokenLogin").size(), 1u);
    EXPECT_EQ(other.requestCount(), 0u);
}

TEST_F(WebApiTest, TransportFailureIsConnectError)
{
    // Host and port are written afresh with a port that refuses connections, and the remaining
    // standard entries are kept from "GameSet" on. That key has to be present in
    // standardEntries(): substr throws when find returns npos.
    writeInfoPlist("<key>Platform_Host</key><string>127.0.0.1</string><key>Platform_Port</key><integer>" +
                   std::to_string(closedPort()) + "</integer>" + standardEntries().substr(standardEntries().find("<key>GameSet")));
    // SetUp already loaded the earlier settings, so they are loaded again for the new host and
    // port to be used.
    CVCommonData::sharedInstance()->initData();
    CVWebApi api;
    try {
        api.active();
        ADD_FAILURE() << "no exception";
    } catch (const ServiceException &e) {
        // No server answered, so there is no code to report: 0 goes with the fixed text "connect
        // error".
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.errorMsg(), "connect error");
    }
    CVParameters parameters;
    // The lower-level call reports the same failure, so the exception does not depend on going
    // through one of the named operations.
    EXPECT_THROW(api.connectForStringResp(CVCommonData::sharedInstance()->host().value() + "/x", parameters, false),
                 ServiceException);
}

// The HTTP client closed for the process's end: a request is no failure of the server's, and the layer's
// exception log says nothing of it; once the client is open again the same request goes out.
TEST_F(WebApiTest, ARequestTheProcesssEndStopsIsNoFailureAndLogsNothing)
{
    // Reopens the process-wide client however the test ends; left closed, it would stop the
    // requests of later tests. On the normal path reopen runs twice, once below and once here.
    struct Reopen
    {
        ~Reopen() { host::HttpClient::reopen(); }
    } reopen;
    host::HttpClient::closeForTermination();
    CVWebApi api;
    try {
        api.active();
        ADD_FAILURE() << "no exception";
    } catch (const RequestEndedException &ended) {
        // Counted right before logging, so only a line added by LogException itself can change the
        // number.
        const size_t before = logLines().size();
        CVCommonUtils::LogException(ended);
        EXPECT_EQ(logLines().size(), before);
    } catch (const std::exception &other) {
        ADD_FAILURE() << "a failure: " << other.what();
    }
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_ACTIVE).empty());
    host::HttpClient::reopen();
    EXPECT_NO_THROW(api.active());
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_ACTIVE).size(), 1u);
}

TEST_F(WebApiTest, PipelineAnswersTheRawTextAndRefusesPathsOffTheHost)
{
    server.setReply("/game/notice", "not json at all");
    CVWebApi api;
    // The text comes back as it is, without being parsed, so a reply that is not JSON is no error
    // here.
    EXPECT_EQ(api.serverPipelineForURL("/game/notice"), "not json at all");

    server.http().clearRequests();
    // Put straight behind a host name, "@other.host/x" would turn that host into user info and
    // ".evil/x" would lengthen its name, so both would lead to another server. A path has to start
    // with a slash; the refusal is an empty answer and a log line, not an exception.
    for (const char *path : {"@other.host/x", "", "x/y", ".evil/x"}) {
        EXPECT_EQ(api.serverPipelineForURL(path), "") << path;
    }
    EXPECT_EQ(server.http().requestCount(), 0u);
    EXPECT_TRUE(logMentions("serverPipelineForURL: refused"));
}

TEST_F(WebApiTest, AMissingCommonValueFailsBeforeAnythingIsSent)
{
    // An unset value, unlike an empty one, cannot be filled into the common parameters. The
    // resulting error names the missing parameter and is not a ServiceException, as no server was
    // involved.
    CVCommonData::sharedInstance()->setGameVersion(std::nullopt);
    server.http().clearRequests();
    try {
        CVWebApi().active();
        ADD_FAILURE() << "no exception";
    } catch (const ServiceException &) {
        ADD_FAILURE() << "a service error";
    } catch (const PlatformException &e) {
        EXPECT_NE(e.reason().find("gameVersion"), std::string::npos) << e.reason();
    }
    // A role-bound request without a role fails the same way.
    CVCommonData::sharedInstance()->setGameVersion(std::string("1"));
    // The game version is set again first, so the missing role is the one thing left that can make
    // shareSuccess fail.
    CVUserSession::sharedInstance()->setRoleId(std::nullopt);
    EXPECT_THROW(CVWebApi().shareSuccess(), PlatformException);
    // Covers both failed calls, as requests were last cleared before the first of them. It has to
    // stay ahead of the missing-order post, which does send something.
    EXPECT_EQ(server.http().requestCount(), 0u);
    // The missing-order post adds nothing, so it needs nothing.
    Json::Value order;
    order["orderNO"] = "O";
    EXPECT_NO_THROW(CVWebApi().chargeForMissingOrder(order));
}

TEST_F(WebApiTest, ExceptionsAreLoggedWithTheirCodeOrName)
{
    // A service error is logged with its numeric code, any other platform exception with its name.
    CVCommonUtils::LogException(ServiceException(1001, "bad password"));
    CVCommonUtils::LogException(PlatformException("json error", "json error"));
    EXPECT_TRUE(logged("ServiceException Caught 1001: bad password"));
    EXPECT_TRUE(logged("Exception Caught json error: json error"));
}

TEST_F(WebApiTest, RequestsReadTheRecordsWhileTheMainThreadWritesThem)
{
    std::atomic<bool> stop{false};
    // Stands in for the main thread: it overwrites the token, the game version and the area
    // without pause while the loop below reads them to fill requests.
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            CVUserSession::sharedInstance()->setAccessToken("token-" + std::to_string(i));
            CVCommonData::sharedInstance()->setGameVersion(std::to_string(i));
            CVUserSession::sharedInstance()->setAreaId(i);
        }
    });
    for (int i = 0; i < 20; ++i) {
        CVParameters parameters;
        CVWebApi().fillCommonInfoForParameters(parameters);
        const std::string token = *parameters.get("accessToken");
        // The first value is possible if a read comes before the writer's first round; after that
        // it must be a complete "token-N". Keep this an EXPECT: an early return would destroy a
        // thread that is still joinable and end the process.
        EXPECT_TRUE(token == "session-token" || token.rfind("token-", 0) == 0) << token;
    }
    // The flag has to be set before the join, since the writer's loop has no other end.
    stop.store(true);
    writer.join();
}

} // namespace
