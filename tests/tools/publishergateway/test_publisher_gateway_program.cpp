/*
 * Tests the publisher gateway at two levels: scripts, kept worlds and remembered logins inside the
 * test process, and the gateway program as a child process. A child's first printed line gives the
 * address that HTTP clients then use, so a test checks that address before sending anything.
 * Signals and wait statuses show how the program ends, and its output is complete only once it has
 * been stopped. State passes between runs through directories under the test output, which outlive
 * each process. Tests of refusal check the exit code, the reason given and what was left on disk.
 */
#include "GatewayTest.h"

#include "KeptState.h"
#include "PublisherDemo.h"
#include "PublisherRememberedLogin.h"
#include "GatewayScript.h"
#include "support/ChildProcess.h"
#include "support/ImageCompare.h"
#include "defaults/UserDefaultsStore.h"

#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace publishergateway;

namespace {

// A file that cannot be opened reads as an empty string, so callers may poll a path before
// anything stands there. Binary mode keeps the bytes exact for the comparisons of whole files
// below.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string readFixture(const std::string& relative)
{
    return readAll(testsupport::fixturePath(relative));
}

// An empty directory of the test output named `name`.
std::string freshDirectory(const std::string& name)
{
    // The process id keeps test programs running at the same time out of each other's directories.
    // Ids are reused, so a directory left by an earlier run is removed first.
    const std::string path = testsupport::outputDir() + "/" + name + "-" + std::to_string(getpid());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// Reads what `fd` offers until `stop` says enough, end of file, or 20 s pass.
std::string readUntil(int fd, const std::function<bool(const std::string&)>& stop)
{
    std::string text;
    char buffer[4096];
    // 200 rounds of at most 100 ms make the 20 s. A round that brings data counts too, so one call
    // returns at most 200 × 4096 = 819,200 bytes. `stop` is asked before each round, the first
    // time with an empty text, and sees all that was read so far, not just the latest piece.
    for (int rounds = 0; rounds < 200 && !stop(text); ++rounds) {
        pollfd p{fd, POLLIN, 0};
        // A timeout and a failed poll are treated alike: both use up a round and the loop tries
        // again.
        if (poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero is end of file, which a pipe reports once no process holds its write end any more.
        // That makes draining a finished program quick.
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// The gateway program run with `args`, its standard output and error read through pipes; `base` is the
// address it printed first (empty when it printed none). Killed at the end if still running.
class GatewayProcess {
public:
    // Returns once the program has printed a line, closed its output or let the limit pass. A
    // failed start throws nothing and is seen as an empty `base`, which tests check before they
    // use it.
    explicit GatewayProcess(std::vector<std::string> args)
    {
        int outPipe[2], errPipe[2];
        if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the write ends become standard output and standard error. Its copies of the
        // read ends are closed, as only the test reads.
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
        posix_spawn_file_actions_addclose(&actions, outPipe[0]);
        posix_spawn_file_actions_addclose(&actions, errPipe[0]);
        // The program path goes in before any pointer is taken, because inserting moves the
        // strings. `argv` then points into `args`, which must stay unchanged until the spawn.
        args.insert(args.begin(), PUBLISHER_GATEWAY_EXE);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // The argument array has to end with a null pointer, since no count is passed along.
        argv.push_back(nullptr);
        // The path is used as it is, without a search through PATH, and the child gets the test's
        // environment. On failure -1 marks that there is no process to signal.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The test must give up its own write ends. Otherwise the pipes would never report end of
        // file, and each drain in `stop` would last the full 20 s.
        close(outPipe[1]);
        close(errPipe[1]);
        out = outPipe[0];
        err = errPipe[0];
        // One newline is enough to know the address line is whole. A program that refuses to start
        // ends its output instead, so that case need not wait for the limit either.
        printed = readUntil(out, [](const std::string& s) { return s.find('\n') != std::string::npos; });
        // `printed` may already hold more than the first line, so the address is cut at the first
        // newline. Any other first line, such as an error text, leaves `base` empty.
        if (printed.rfind("http://127.0.0.1:", 0) == 0)
            base = printed.substr(0, printed.find('\n'));
    }
    ~GatewayProcess()
    {
        // Skipped after an explicit `stop`, which sets `pid_` to -1. A test that returns early
        // through a failed ASSERT still leaves no program running.
        if (pid_ > 0)
            stop(SIGKILL);
        for (int fd : {out, err})
            if (fd >= 0)
                close(fd);
    }

    // Sends `signal` (0: none, for a program that ends by itself), waits for the end and reads what is left
    // of both streams. Answers the wait status; a program that has not ended within the limit is killed,
    // and the test fails saying so.
    int stop(int signal)
    {
        if (signal != 0 && pid_ > 0)
            kill(pid_, signal);
        // The wait comes before the reading, so what the program still writes while ending has to
        // fit in the pipes' buffers.
        const std::optional<int> status = testsupport::waitWithLimit(pid_);
        EXPECT_TRUE(status) << "the gateway program did not end within " << testsupport::kChildEndLimit.count()
                            << " s" << (signal == 0 ? "" : " of its signal") << "; it was killed";
        // The process has been waited for and its id may be given to another one, so it must not
        // be signalled again.
        pid_ = -1;
        // A condition that is never met reads up to end of file. The text is appended, so what a
        // test had read from the stream before the stop stays in front.
        logged += readUntil(err, [](const std::string&) { return false; });
        printed += readUntil(out, [](const std::string&) { return false; });
        // -1 stands for a program that had to be killed. Its low bits are all set, so WIFEXITED is
        // false for it and a check for a normal exit fails as well.
        return status.value_or(-1);
    }

    // -1 means not open and is passed over when closing. The descriptors are public because a test
    // may need to read a stream while the program still runs.
    int out = -1, err = -1;
    // `printed` is filled from the start, while `logged` stays empty until `stop` or until a test
    // reads `err` itself. A failure message that shows `logged` before then shows nothing.
    std::string base, printed, logged;

private:
    // Above zero only while there is a child that has not been waited for.
    pid_t pid_ = -1;
};

// Adds nothing to the fixture and only gives the script tests a suite name of their own. They
// apply scripts to a gateway inside the test process, without starting the program.
class GatewayScriptTest : public GatewayTest {};

TEST_F(GatewayScriptTest, FixtureScriptAnswersAsWritten)
{
    // A route's replies are handed out in the order of the script, one for each request, so the
    // order of the requests below is part of the test.
    std::string error;
    ASSERT_TRUE(applyGatewayScript(gateway, readFixture("vesk/gateway-routes.json"), error)) << error;
    const char* login = "/gateway/vesk/user/login.json";
    const std::string body = R"({"username":"u"})";

    auto res = post(login, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"token":"tk-1","uid":"10086"})");
    res = post(login, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, R"({"client_message":"密码错误","error_code":1001})");
    res = post(login, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html");
    EXPECT_EQ(res->get_header_value("X-Note"), "html");
    // The fourth request gets no HTTP response at all, which httplib reports as an empty result.
    // This differs from the 404 that the verify route gives below.
    EXPECT_FALSE(post(login, body));

    // The same query sent twice gets two answers: the message first, then the error for an expired
    // order.
    for (const char* expected : {R"({"msgcontent":"PAY 10086","msgphone":"10658000"})",
                                 R"({"client_message":"订单已过期","error_code":50001})"}) {
        res = client().Get("/gateway/vesk/mdo/msgcontent/msgquery.json?order_id=A1", getHeaders("order_id=A1"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, expected);
    }

    // This request takes the route's reply, so that the next one finds the queue empty.
    res = post("/gateway/vesk/order/verify.json", "{}");
    ASSERT_TRUE(res);
    // The signature is made over "{ }" while "{}" is sent. One space is enough for a mismatch,
    // since the signature covers the exact text and not the JSON value.
    res = client().Post("/gateway/vesk/order/verify.json", signedHeaders("{ }"), "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404); // queue used up; the mismatch was not refused
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Mismatch);

    // httplib does not follow redirects unless told to, so the 302 itself and its Location header
    // can be checked.
    res = client().Post("/pay/GetTargetUrlServlet", "lc=CN", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    res = client().Get("/pages/confirm-redirect-query");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Location"), "http://127.0.0.1:1/pay/tenpay/callback_url.jsp?pay_result=0");
}

TEST_F(GatewayScriptTest, FaultyScriptsAreRefusedWithAReason)
{
    // Each row breaks one rule of the script format. The reason is compared as a whole, so a
    // change of wording in the script reader has to be made here too.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"routes": {}})", "\"routes\" is not an array"},
        {R"({"routes": [{"path": "/x"}]})", "a route needs a \"method\" and a \"path\""},
        {R"({"routes": [{"method": "GET", "path": "/x", "sign": "maybe"}]})",
         "unknown \"sign\" mode \"maybe\" (refuse, record, none)"},
        {R"({"routes": [{"method": "GET", "path": "/x", "replies": [{"status": 99}]}]})",
         "GET /x: \"status\" is not an HTTP status"},
        {R"({"routes": [{"method": "GET", "path": "/x", "replies": [{"body": {}}]}]})",
         "GET /x: \"body\" and \"content_type\" must be texts"},
        {R"({"routes": [{"method": "GET", "path": "/x", "replies": [{"headers": {"A": 1}}]}]})",
         "GET /x: header \"A\" is not a text"},
        {R"({"apps": {"k": {}}})", "the secret of an app is not a text"},
        {R"([1, 2])", "the description is not a JSON object"},
    };
    // A new gateway for each row keeps anything taken over from one faulty script out of the next.
    for (const auto& c : cases) {
        PublisherGateway fresh;
        std::string error;
        EXPECT_FALSE(applyGatewayScript(fresh, c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // For text that is not JSON at all only the presence of a reason is checked, not its wording.
    std::string error;
    EXPECT_FALSE(applyGatewayScript(gateway, "{\"routes\": [", error));
    EXPECT_FALSE(error.empty());
}

TEST(PublisherGatewayProgram, PrintsItsAddressServesAndKeepsSecretsOff)
{
    GatewayProcess program({"--routes", testsupport::fixturePath("vesk/gateway-routes.json")});
    ASSERT_FALSE(program.base.empty()) << program.printed;
    const std::string base = program.base;

    // The first request is signed with this secret and the second carries a made-up signature. The
    // verdict "valid" in the log shows that the program works with the same secret for this app
    // key.
    const std::string secret = "s3cr3t-b7f1e2", body = R"({"username":"u"})";
    auto headers = [&](const std::string& sign) {
        return httplib::Headers{{"Accept", "application/json"}, {"app_key", "100231"}, {"channel_id", "1"},
                                {"tag", "100001"}, {"clientVersion", "1.08.015"}, {"debug", "true"}, {"sign", sign}};
    };
    httplib::Client c(base);
    auto res = c.Post("/gateway/vesk/user/login.json", headers(gatewaySign("100231", secret, body)), body,
                      "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    res = c.Post("/gateway/vesk/user/login.json", headers("0123456789abcdef"), body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);

    // Waits for the line of the second request, numbered from #0, before the stop. The final
    // newline shows the line is whole. The search comes first, so `back` is never called on an
    // empty text. `stop` appends the rest to `logged`.
    program.logged = readUntil(
        program.err, [](const std::string& s) { return s.find("#1 ") != std::string::npos && s.back() == '\n'; });
    const int status = program.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string &logged = program.logged, &printed = program.printed;

    EXPECT_NE(logged.find("#0 POST /gateway/vesk/user/login.json valid\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("#1 POST /gateway/vesk/user/login.json refused (sign does not match)\n"), std::string::npos)
        << logged;
    // The secret, the right signature and the wrong one are looked for in both streams. The
    // refusal may say that the sign does not match, but must not quote it.
    for (const std::string& hidden : {secret, gatewaySign("100231", secret, body), std::string("0123456789abcdef")}) {
        EXPECT_EQ(printed.find(hidden), std::string::npos);
        EXPECT_EQ(logged.find(hidden), std::string::npos);
    }
}

// With a request log the request lines go there, a line at a time, the last run's only, up to the last
// request before the stop; the terminal keeps none of them. A log it cannot write is refused before it serves.
TEST(PublisherGatewayProgram, WritesItsRequestLinesToTheRequestLog)
{
    const std::string dir = freshDirectory("gateway-request-log"), log = dir + "/requests.log";
    // A line from a supposed earlier run. The comparisons with the whole file below fail if the
    // program appends to the log instead of starting it anew.
    std::ofstream(log) << "#0 GET /from/an/earlier/run unsigned\n";
    GatewayProcess program({"--request-log", log});
    ASSERT_FALSE(program.base.empty()) << program.printed << program.logged;
    httplib::Client c(program.base);
    ASSERT_TRUE(c.Get("/nowhere"));
    ASSERT_TRUE(c.Get("/nowhere?a=%zz"));
    // An unsigned request is noted as such, while a malformed query is noted as refused. Both
    // still get an HTTP answer, as the two ASSERTs above require.
    const std::string expected =
        "#0 GET /nowhere unsigned\n#1 GET /nowhere refused (malformed percent escape in the query)\n";
    // Polled: the program writes its lines on its next tick.
    for (int i = 0; i < 200 && readAll(log) != expected; ++i)
        usleep(25 * 1000);
    // Read again after the loop, so that running out of its 200 × 25 ms = 5 s shows up as a failed
    // comparison with the actual text.
    EXPECT_EQ(readAll(log), expected);
    // A request answered just before the stop, within the tick, is written too.
    ASSERT_TRUE(c.Get("/last"));
    const int status = program.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readAll(log), expected + "#2 GET /last unsigned\n");
    // With a request log nothing may reach standard error, not even the line of the last request
    // written at the stop.
    EXPECT_EQ(program.logged, "");

    GatewayProcess refused({"--request-log", dir + "/no/such/folder/requests.log"});
    // No signal is sent, as the program has to end by itself. Had it started to serve, it would be
    // killed at the limit and the test would fail.
    const int refusal = refused.stop(0);
    EXPECT_TRUE(WIFEXITED(refusal) && WEXITSTATUS(refusal) == 1) << refusal;
    EXPECT_TRUE(refused.base.empty()) << refused.printed;
    EXPECT_NE(refused.logged.find("cannot write the request log " + dir + "/no/such/folder/requests.log"),
              std::string::npos)
        << refused.logged;
}

TEST(PublisherGatewayProgram, RefusesABadRoutesFile)
{
    std::string path = testsupport::outputDir() + "/bad-gateway-routes.json";
    // The route has a method but no path. The temporary stream is closed at the end of the
    // statement, so the file is complete before the program starts.
    std::ofstream(path) << R"({"routes": [{"method": "GET"}]})";
    const std::string output = testsupport::outputDir() + "/bad-gateway-routes.out";
    // Started with its output going to a file instead of through `GatewayProcess`, so the text is
    // read back after the program has ended.
    const pid_t pid = testsupport::startProgram({PUBLISHER_GATEWAY_EXE, "--routes", path}, output);
    ASSERT_GT(pid, 0);
    const std::optional<int> status = testsupport::waitWithLimit(pid);
    ASSERT_TRUE(status) << "not refused: still running after " << testsupport::kChildEndLimit.count() << " s";
    EXPECT_EQ(testsupport::exitStatus(*status), 1);
    const std::string text = readAll(output);
    EXPECT_NE(text.find("a route needs a \"method\" and a \"path\""), std::string::npos) << text;
}

} // namespace

namespace {

// Signed requests to the sample's publisher world on a gateway program at `base`, as the SDK makes them.
class DemoWorld {
public:
    explicit DemoWorld(std::string base) : base_(std::move(base)) {}

    // (status, answer) of a signed POST to the gateway path `path`.
    std::pair<int, Json::Value> post(const std::string& path, const std::string& text) const
    {
        // The text that is signed must be the text that is sent, byte for byte, so both come from
        // the same string.
        auto res = client().Post(("/gateway/vesk/" + path).c_str(),
                                 sdkHeaders(text, kAppKey, kAppSecret), text,
                                 "application/json; charset=utf-8");
        return answerOf(res);
    }
    std::pair<int, Json::Value> get(const std::string& path, const std::string& query) const
    {
        // A GET has no body, so the query is signed instead, without its question mark and exactly
        // as it stands in the address.
        auto headers = sdkHeaders(query, kAppKey, kAppSecret);
        headers.emplace("Content-Type", "application/json;encoding=utf-8");
        return answerOf(client().Get(("/gateway/vesk/" + path + "?" + query).c_str(), headers));
    }

    // Registration by name, and sign-in, with the password as the SDK sends it.
    std::pair<int, Json::Value> registerName(const std::string& name, const std::string& password) const
    {
        return withPassword("user/autoLogin.json", "cn", name, password);
    }
    std::pair<int, Json::Value> login(const std::string& name, const std::string& password) const
    {
        return withPassword("user/login.json", "username", name, password);
    }
    // The web cashier's verification of `orderId`, 680 diamonds for ¥68.
    std::pair<int, Json::Value> verify(const std::string& uid, const std::string& orderId) const
    {
        return post("order/verify.json", cashierVerification(uid, orderId, "68.00", kGoods));
    }

    static constexpr const char* kGoods = "org.vantor.sample.gems680";

private:
    // Registration and sign-in differ only in the path and in the field that carries the name:
    // "cn" for the first, "username" for the second. The password leaves here encrypted, never as
    // typed.
    std::pair<int, Json::Value> withPassword(const std::string& path, const char* nameField, const std::string& name,
                                             const std::string& password) const
    {
        Json::Value body(Json::objectValue);
        body[nameField] = name;
        body["password"] = desEncryptHex(password);
        body["device_id"] = "D1";
        return post(path, compactJson(body));
    }
    httplib::Client client() const
    {
        // Each request gets a client of its own, so no connection is carried over from one call to
        // the next.
        httplib::Client c(base_);
        c.set_read_timeout(10, 0);
        return c;
    }
    static std::pair<int, Json::Value> answerOf(const httplib::Result& res)
    {
        // Status 0 stands for no response. No HTTP status is 0, so a test that expects 200 or 400
        // fails instead of reading an empty answer as a result.
        if (!res)
            return {0, Json::Value()};
        Json::Value answer;
        std::istringstream in(res->body);
        // The outcome of parsing is not reported. Callers look at the status, or at fields they
        // expect to find in the answer.
        Json::parseFromStream(Json::CharReaderBuilder(), in, &answer, nullptr);
        return {res->status, answer};
    }

    std::string base_;
};

TEST(PublisherGatewayProgram, TheDemoWorldOutlivesTheProgramInItsDataDirectory)
{
    // Three runs share this directory one after the other. Each block ends its program before the
    // next opens the same state.
    const std::string data = freshDirectory("gateway-world");
    std::string uid, orderId;
    {
        GatewayProcess run({"--demo", "--data", data});
        ASSERT_FALSE(run.base.empty()) << run.printed << run.logged;
        const DemoWorld world(run.base);
        const auto registered = world.registerName("keeper01", "kept#2024");
        ASSERT_EQ(registered.first, 200) << registered.second;
        uid = registered.second["uid"].asString();
        Json::Value order(Json::objectValue);
        order["user_id"] = uid;
        order["goods_id"] = "g680";
        order["goods_register_id"] = DemoWorld::kGoods;
        order["goods_price"] = "68.00";
        const auto made = world.post("order/serverCreate.json", compactJson(order));
        ASSERT_EQ(made.first, 200) << made.second;
        orderId = made.second["order_id"].asString();
        // The payment company takes the payment; the program is killed before anyone verifies it.
        auto paid = httplib::Client(run.base).Get(("/cashier/pay?out_trade_no=" + orderId).c_str());
        ASSERT_TRUE(paid);
        ASSERT_EQ(paid->status, 302);
        // SIGKILL gives the program no chance to save on its way out, so what the next run finds
        // must have been written while it was serving.
        run.stop(SIGKILL);
    }
    const std::string kept = readAll(data + "/state.json");
    EXPECT_NE(kept.find(orderId), std::string::npos) << kept;
    // Neither the typed password nor the encrypted form in which it travels may stand in the file.
    for (const std::string& secret : {std::string("kept#2024"), desEncryptHex("kept#2024")})
        EXPECT_EQ(kept.find(secret), std::string::npos) << "the password is kept as it was sent";

    {
        GatewayProcess run({"--demo", "--data", data});
        ASSERT_FALSE(run.base.empty()) << run.printed << run.logged;
        const DemoWorld world(run.base);
        // The account signs in as itself; the next registration is given a uid of its own.
        const auto signedIn = world.login("keeper01", "kept#2024");
        EXPECT_EQ(signedIn.first, 200);
        EXPECT_EQ(signedIn.second["uid"].asString(), uid);
        EXPECT_EQ(world.login("keeper01", "kept#2025").first, 400);
        const auto next = world.registerName("keeper02", "other#2024");
        ASSERT_EQ(next.first, 200) << next.second;
        // The uid counter must have been kept along with the accounts. If keeper01 had 20002,
        // keeper02 has to get 20003 and not a number already in use.
        EXPECT_EQ(next.second["uid"].asString(), std::to_string(std::stoll(uid) + 1));
        EXPECT_EQ(world.registerName("keeper01", "again#2024").second["error_code"].asInt(),
                  GatewayAccounts::kNameTaken);

        // The order paid before the restart is credited now, once.
        const auto verified = world.verify(uid, orderId);
        EXPECT_EQ(verified.first, 200);
        EXPECT_FALSE(verified.second.isMember("client_message")) << verified.second;
        EXPECT_EQ(verified.second["message"].asString(), "验证成功");
        // The same verification a second time is answered with "已验证" (already verified) instead of
        // "验证成功" (verification succeeded).
        EXPECT_EQ(world.verify(uid, orderId).second["message"].asString(), "已验证");
        run.stop(SIGKILL);
    }
    {
        GatewayProcess run({"--demo", "--data", data});
        ASSERT_FALSE(run.base.empty()) << run.printed << run.logged;
        const DemoWorld world(run.base);
        // The second run was killed too, so this answer shows that the credit itself was kept and
        // not just the payment.
        EXPECT_EQ(world.verify(uid, orderId).second["message"].asString(), "已验证") << "credited again";
        const auto credited = world.get("order/query.json", "user_id=" + uid + "&page_no=1&page_size=10");
        ASSERT_EQ(credited.second.size(), 1u) << credited.second;
        EXPECT_EQ(credited.second[0]["order_id"].asString(), orderId);
        EXPECT_EQ(credited.second[0]["order_status"].asInt(), BookOrder::Credited);
        EXPECT_EQ(world.login("keeper02", "other#2024").first, 200);
        // The demo account still has its uid after two restarts and two registrations by other
        // names.
        EXPECT_EQ(world.login(kDemoAccount, kDemoPassword).second["uid"].asString(),
                  "20001");
    }
}

TEST(PublisherGatewayProgram, AKeptWorldItCannotReadIsRefusedAndLeftAsItWas)
{
    // What stands at the state's path: a file with `text`, a folder, or a link to itself (it cannot be opened).
    enum Kind { File, Folder, Loop };
    // `says` is a part of the expected complaint. It names the section and the field at fault, or
    // the trouble with the path itself. `text` is used by the File rows only.
    const struct {
        const char* name;
        Kind kind;
        const char* text;
        const char* says;
    } cases[] = {
        {"truncated", File, R"({"accounts":[{"name":"keeper01")",
         "is not a kept state (a JSON object): Line 1, Column"},
        {"not an object", File, "[1,2]", "is not a kept state (a JSON object): another kind of value"},
        {"a name of another type", File,
         R"({"accounts":[{"name":7,"uid":"20001"}],"nextUid":2,"orders":[],"nextOrder":1})",
         "accounts: \"name\" is not a text"},
        {"an order of an unknown state", File,
         R"({"accounts":[],"nextUid":1,"orders":[{"orderId":"VK1","status":9}],"nextOrder":2,"workOrders":[]})",
         "orders: an order without a number, or of an unknown state"},
        {"no uid counter", File, R"({"accounts":[],"orders":[],"nextOrder":1,"workOrders":[]})",
         "accounts: \"nextUid\" is not a positive number"},
        {"a folder", Folder, "", "state.json is not a file"},
        {"a file that cannot be opened", Loop, "", "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = freshDirectory("gateway-refused"), state = data + "/state.json";
        if (c.kind == File)
            std::ofstream(state, std::ios::binary) << c.text;
        else if (c.kind == Folder)
            std::filesystem::create_directory(state);
        else
            std::filesystem::create_symlink("state.json", state);
        GatewayProcess run({"--demo", "--data", data});
        const int status = run.stop(0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_TRUE(run.base.empty()) << "it served: " << run.printed;
        EXPECT_NE(run.logged.find(c.says), std::string::npos) << run.logged;
        EXPECT_NE(run.logged.find("not started"), std::string::npos) << run.logged;
        // symlink_status looks at the link itself. Following it would fail on the loop and could
        // not show that the link is still there.
        const std::filesystem::file_type left = std::filesystem::symlink_status(state).type();
        EXPECT_EQ(left, c.kind == File     ? std::filesystem::file_type::regular
                        : c.kind == Folder ? std::filesystem::file_type::directory
                                           : std::filesystem::file_type::symlink);
        if (c.kind == File) {
            // The unreadable state must keep its bytes, so that a refused start costs nobody the
            // data in it.
            EXPECT_EQ(readAll(state), c.text);
        }
    }
}

// A world kept before the order book counted verifications (its orders carry credits only) reads as it
// was, with one verification for each credit, and is kept with its counts from then on.
TEST(PublisherDemoWorld, AWorldKeptBeforeVerificationsWereCountedStillReads)
{
    const std::string data = freshDirectory("gateway-uncounted-world");
    std::filesystem::copy_file(testsupport::fixturePath("gateway/kept-world-without-counts.json"), data + "/state.json");
    // The world is built on a gateway in the test process. It is loaded from the directory before
    // the gateway starts, so its book can be checked before any request changes it.
    PublisherGateway gateway;
    PublisherDemo world(gateway, data);
    ASSERT_EQ(world.loadProblem(), "");
    // What the orders should read as. Credited orders have one credit and so get one verification,
    // while paid and unpaid ones have neither.
    const struct {
        const char* orderId;
        int status, verifications, credits;
    } kept[] = {
        {"VK0000000001", BookOrder::Credited, 1, 1},
        {"VK0000000002", BookOrder::Paid, 0, 0},
        {"VK0000000003", BookOrder::Unpaid, 0, 0},
        {"AS0000000004", BookOrder::Credited, 1, 1},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.orderId);
        const auto order = world.book().order(k.orderId);
        ASSERT_TRUE(order);
        EXPECT_EQ(order->status, k.status);
        EXPECT_EQ(order->verifications, k.verifications);
        EXPECT_EQ(order->credits, k.credits);
    }

    // The credited order verified again is counted and credits nothing; the paid one is credited now.
    ASSERT_TRUE(gateway.start());
    const DemoWorld client(gateway.baseUrl());
    const auto verify = [&](const char* orderId, const char* price, const char* goods) {
        return client.post("order/verify.json", cashierVerification("20001", orderId, price, goods)).second;
    };
    EXPECT_EQ(verify("VK0000000001", "6.00", "org.vantor.sample.gems60")["message"].asString(), "已验证");
    EXPECT_EQ(verify("VK0000000002", "30.00", "org.vantor.sample.gems300")["message"].asString(), "验证成功");
    // The first gateway stops before a second world reads the directory. The second gateway is
    // never started, as only the book that was read back matters.
    gateway.stop();
    PublisherGateway restarted;
    PublisherDemo reread(restarted, data);
    ASSERT_EQ(reread.loadProblem(), "");
    // The first order had one verification from its old credit and now has 1 + 1 = 2, still with
    // one credit. The second goes from 0 to 1 in both counts.
    EXPECT_EQ(reread.book().order("VK0000000001")->verifications, 2);
    EXPECT_EQ(reread.book().order("VK0000000001")->credits, 1);
    EXPECT_EQ(reread.book().order("VK0000000002")->verifications, 1);
    EXPECT_EQ(reread.book().order("VK0000000002")->credits, 1);
}

// The demo login stored for runs that cannot type: the session of a sign-in of the world's own demo
// account, under the keys the publisher SDK and its host read at start. A home with a login to start from
// is left as it was; one whose player logged out (no host user id) gets the demo's.
TEST(PublisherDemoWorld, RemembersTheDemoLoginUnlessTheHomeHasOne)
{
    // A kept world in which the demo account has a uid of its own.
    const std::string data = freshDirectory("gateway-remembering-world");
    // The uid 20007 differs from the 20001 that the demo account has in the other tests. Finding
    // it in the defaults shows that the login comes from this world's account and is not a fixed
    // value.
    Json::Value kept = parseJsonObject(R"({"accounts":[{"name":"vantor01","uid":"20007","mobile":""}],
        "nextUid":8,"orders":[],"nextOrder":1,"workOrders":[]})").value_or(Json::Value());
    kept["accounts"][0]["passwordDigest"] = passwordDigest(kDemoAccount, kDemoPassword);
    std::string error;
    ASSERT_TRUE(writeKeptState(data + "/state.json", kept, error)) << error;
    PublisherGateway gateway;
    PublisherDemo world(gateway, data);
    ASSERT_EQ(world.loadProblem(), "");

    const std::string home = freshDirectory("gateway-remembering-home");
    const std::string file = home + "/Library/Preferences/" + host::UserDefaultsStore::kAppDomain + ".plist";
    ASSERT_TRUE(rememberDemoLogin(world, home, error)) << error;
    const auto demo = world.accounts().account(kDemoAccount);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->signIns, 1);
    {
        host::UserDefaultsStore stored(file);
        ASSERT_TRUE(stored.stringForKey("token"));
        // The stored token must be one the world knows and must lead back to the demo account, so
        // a run that starts with it counts as signed in.
        EXPECT_EQ(world.accounts().accountOfToken(*stored.stringForKey("token"))->name, kDemoAccount);
        EXPECT_EQ(stored.stringForKey("uid"), "20007");
        EXPECT_EQ(stored.stringForKey("userid"), "20007");
        EXPECT_EQ(stored.integerForKey("loginType"), 0);
        EXPECT_EQ(stored.stringForKey("userAccount"), kDemoAccount);
    }

    // Remembered now: not signed in again, not a byte written.
    const std::string remembered = readAll(file);
    ASSERT_TRUE(rememberDemoLogin(world, home, error)) << error;
    // Comparing the whole file also catches a rewrite with a new token, which checks of the uid
    // and the account name would miss.
    EXPECT_EQ(readAll(file), remembered);
    EXPECT_EQ(world.accounts().account(kDemoAccount)->signIns, 1);

    // Logged out: the stale session gives way to a new sign-in's.
    {
        host::UserDefaultsStore stored(file);
        // Only the host's user id and account name are emptied. The old token stays in the file,
        // so the next call must not take its presence for a login.
        stored.setString("userid", "");
        stored.setString("userAccount", "");
        ASSERT_TRUE(stored.synchronize(&error)) << error;
    }
    ASSERT_TRUE(rememberDemoLogin(world, home, error)) << error;
    host::UserDefaultsStore again(file);
    // The stored token has to be the account's current one, from the second sign-in.
    EXPECT_EQ(again.stringForKey("token"), world.accounts().account(kDemoAccount)->token);
    EXPECT_EQ(world.accounts().account(kDemoAccount)->signIns, 2);
    EXPECT_EQ(again.stringForKey("userid"), "20007");
    EXPECT_EQ(again.stringForKey("userAccount"), kDemoAccount);

    // Defaults that cannot be written: refused with the reason.
    const std::string blocked = freshDirectory("gateway-remembering-blocked");
    // A plain file named Library stands where the folder should be, so the preferences folder
    // cannot be made below it.
    std::ofstream(blocked + "/Library") << "not a folder";
    // Emptied first, so that the text found afterwards can only come from this call.
    error.clear();
    EXPECT_FALSE(rememberDemoLogin(world, blocked, error));
    EXPECT_FALSE(error.empty());
}

// The program remembers the login for its demo world only, and shows no token while it does.
TEST(PublisherGatewayProgram, RemembersTheDemoLoginWithItsDemoWorldOnly)
{
    const std::string home = freshDirectory("gateway-program-remembering");
    {
        GatewayProcess refused({"--remember-login", home});
        const int status = refused.stop(0);
        // Options that do not go together end the program with 2, unlike the 1 for a routes file,
        // request log or kept world it cannot use.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        EXPECT_NE(refused.logged.find("it goes with --demo"), std::string::npos) << refused.logged;
    }
    EXPECT_FALSE(std::filesystem::exists(home + "/Library")) << "nothing stored without the demo world";

    GatewayProcess run({"--demo", "--remember-login", home});
    ASSERT_FALSE(run.base.empty()) << run.printed << run.logged;
    // Stored before the address was printed.
    host::UserDefaultsStore stored(home + "/Library/Preferences/" + host::UserDefaultsStore::kAppDomain + ".plist");
    const std::optional<std::string> token = stored.stringForKey("token");
    ASSERT_TRUE(token && !token->empty());
    EXPECT_EQ(stored.stringForKey("uid"), "20001");
    EXPECT_EQ(stored.stringForKey("userAccount"), kDemoAccount);
    const int status = run.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Checked after the stop, when both streams have been read to their end, so a token printed at
    // any time during the run would be found.
    EXPECT_EQ((run.printed + run.logged).find(*token), std::string::npos);
}

} // namespace
