/*
 * Checks the scripted gateway from two sides: a JSON description applied to a gateway inside the
 * test process, and the built program run as a child that is seen only through its output, log and
 * exit status. Both sides use the same fixture file, so what one test shows of the login replies
 * also holds for the spawned program. A route's replies form a queue that each answered request
 * shortens, which makes the order of requests part of every expectation. The child test relies on
 * closing its pipe ends at the right moment, because end of file is how it learns that the program
 * has gone.
 */
#include "GatewayTest.h"

#include "support/GatewayScript.h"
#include "support/ImageCompare.h"

#include <fstream>
#include <sstream>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {
namespace {

std::string readFixture(const std::string& relative)
{
    // A file that cannot be opened gives an empty string here; the failure shows only when the
    // script is applied.
    std::ifstream in(fixturePath(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reads what `fd` offers until `stop` says enough, end of file, or 20 s pass.
std::string readUntil(int fd, const std::function<bool(const std::string&)>& stop)
{
    std::string text;
    char buffer[4096];
    // Each round waits at most 100 ms, so 200 silent rounds make the 20 s. Rounds that deliver
    // data count as well, which caps the text at 200 reads of 4096 bytes.
    for (int rounds = 0; rounds < 200 && !stop(text); ++rounds) {
        pollfd p{fd, POLLIN, 0};
        // A timeout and a failed poll both just use up a round.
        if (poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        // Once every write end is closed, poll reports the hang-up and read returns 0, which ends
        // the loop early.
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

class GatewayScriptTest : public GatewayTest {};

TEST_F(GatewayScriptTest, FixtureScriptAnswersAsWritten)
{
    std::string error;
    ASSERT_TRUE(applyGatewayScript(gateway, readFixture("vesk/gateway-routes.json"), error)) << error;
    const char* login = "/gateway/vesk/user/login.json";
    const std::string body = R"({"username":"u"})";

    // Four identical logins walk through the queue: a token, a 400 with a JSON error, an HTML
    // page, and last an exchange without any response.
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
    // The result is false only when no HTTP response arrived, so an error status would not satisfy
    // this.
    EXPECT_FALSE(post(login, body));

    for (const char* expected : {R"({"msgcontent":"PAY 10086","msgphone":"10658000"})",
                                 R"({"client_message":"订单已过期","error_code":50001})"}) {
        res = client().Get("/gateway/vesk/mdo/msgcontent/msgquery.json?order_id=A1", getHeaders("order_id=A1"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, expected);
    }

    res = post("/gateway/vesk/order/verify.json", "{}");
    ASSERT_TRUE(res);
    // The signature is made over "{ }" while "{}" is sent; one space is enough for a mismatch.
    res = client().Post("/gateway/vesk/order/verify.json", signedHeaders("{ }"), "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404); // queue used up; the mismatch was not refused
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Mismatch);

    res = client().Post("/pay/GetTargetUrlServlet", "lc=CN", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    res = client().Get("/pages/confirm-redirect-query");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Location"), "http://127.0.0.1:1/pay/tenpay/callback_url.jsp?pay_result=0");
}

TEST_F(GatewayScriptTest, FaultyScriptsAreRefusedWithAReason)
{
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
    // Every script gets a gateway of its own, so nothing that one case sets can reach the next.
    for (const auto& c : cases) {
        PublisherGateway fresh;
        std::string error;
        EXPECT_FALSE(applyGatewayScript(fresh, c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    // Broken JSON syntax, unlike the cases above, is only required to give some reason; its
    // wording is left open.
    EXPECT_FALSE(applyGatewayScript(gateway, "{\"routes\": [", error));
    EXPECT_FALSE(error.empty());
}

TEST(PublisherGatewayProgram, PrintsItsAddressServesAndKeepsSecretsOff)
{
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output and error become the two pipes, kept apart so that the address
    // and the log can be checked separately.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // argv takes pointers to writable characters, so both texts live in named strings that last
    // beyond the spawn.
    std::string exe = PUBLISHER_GATEWAY_EXE, routes = fixturePath("vesk/gateway-routes.json");
    char* argv[] = {exe.data(), const_cast<char*>("--routes"), routes.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held these write ends, the pipes would never reach end of file, and the
    // last two reads would each wait their full 20 s.
    close(out[1]);
    close(err[1]);

    // The address carries the port, which the test learns only from this line.
    std::string printed = readUntil(out[0], [](const std::string& s) { return s.find('\n') != std::string::npos; });
    ASSERT_EQ(printed.rfind("http://127.0.0.1:", 0), 0u) << printed;
    std::string base = printed.substr(0, printed.find('\n'));

    // This has to equal the secret the routes file gives for app 100231, or the first request
    // would not be logged as valid.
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
    // The second scripted login reply is a 400 too, so the status alone does not prove a refusal;
    // the log line checked below does.
    res = c.Post("/gateway/vesk/user/login.json", headers("0123456789abcdef"), body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);

    // Waiting for the closing newline keeps the entry from being cut in half. The search runs
    // first, so back() is not reached on an empty text.
    std::string logged =
        readUntil(err[0], [](const std::string& s) { return s.find("#1 ") != std::string::npos && s.back() == '\n'; });
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A process killed by the signal would not count as exited, so the program has to handle
    // SIGTERM and end with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child is gone, so this reads to end of file and brings output written during shutdown
    // into the checks below.
    logged += readUntil(err[0], [](const std::string&) { return false; });
    printed += readUntil(out[0], [](const std::string&) { return false; });
    close(out[0]);
    close(err[0]);

    EXPECT_NE(logged.find("#0 POST /gateway/vesk/user/login.json valid\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("#1 POST /gateway/vesk/user/login.json refused (sign does not match)\n"), std::string::npos)
        << logged;
    for (const std::string& hidden : {secret, gatewaySign("100231", secret, body), std::string("0123456789abcdef")}) {
        EXPECT_EQ(printed.find(hidden), std::string::npos);
        EXPECT_EQ(logged.find(hidden), std::string::npos);
    }
}

TEST(PublisherGatewayProgram, RefusesABadRoutesFile)
{
    std::string path = outputDir() + "/bad-gateway-routes.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(path) << R"({"routes": [{"method": "GET"}]})";
    // popen captures standard output only; the redirection adds the error text.
    std::string command = std::string(PUBLISHER_GATEWAY_EXE) + " --routes " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[512];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(text.find("a route needs a \"method\" and a \"path\""), std::string::npos) << text;
}

} // namespace
} // namespace testsupport
