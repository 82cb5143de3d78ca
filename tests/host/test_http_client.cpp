// The HTTP client against a loopback server each test starts: form, JSON and multipart bodies,
// statuses, transport errors, redirects, limits, time-outs, cancel and the async completion.
#include "LoopbackHttpServer.h"
#include "support/DebugLogLevel.h"
#include "support/FileUnreadable.h"
#include "support/ImageCompare.h"
#include "support/WaitUntil.h"

#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "http/HttpClient.h"
#include "http/HttpReplyParsing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using host::HttpClient;
using host::HttpError;
using host::HttpRequest;
using host::HttpResponse;
using host::hasReservedInvalidHost;
using loopbackhttp::LoopbackHttpServer;
using loopbackhttp::MultipartPart;
using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        host::MainQueue::shared().clear();
    }
    void TearDown() override
    {
        // Whatever a test closed or held is let go, so that the next one finds an open client.
        HttpClient::reopen();
        held->store(true);
        host::MainQueue::shared().clear();
        if (!scratch.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        }
    }

    // `name` in a folder of the test's own, made empty for it and removed after it.
    std::string outputFile(const std::string &name)
    {
        if (scratch.empty()) {
            scratch = testsupport::outputDir() + "/HttpClientTest-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::filesystem::remove_all(scratch);
            std::filesystem::create_directories(scratch);
        }
        return scratch + "/" + name;
    }

    HttpResponse send(HttpRequest request) { return HttpClient::shared().send(request); }
    HttpRequest get(const std::string &path)
    {
        HttpRequest r;
        r.url = server.url(path);
        return r;
    }
    // Drains the main queue until `done` holds (really waiting; a transfer thread is at work).
    template <typename Pred>
    bool drainUntil(Pred done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            host::MainQueue::shared().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // A reply the server never sends until the test ends.
    ScriptedReply heldReply()
    {
        ScriptedReply reply{200, {}, "{\"returnStatus\":0}"};
        reply.faults.holdReply = true;
        reply.faults.release = [held = held] { return held->load(); };
        return reply;
    }

    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
    LoopbackHttpServer server;
    std::string scratch;
};

TEST_F(HttpClientTest, AFormPostArrivesByteForByteWithItsContentType)
{
    server.route("POST", "/user/login", ScriptedReply{200, {}, "{\"returnStatus\":0}"});
    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/user/login");
    request.setFormBody({{"authValue", "a b&c"}, {"passwd", "p=1+%/\xe4\xb8\xad"}, {"mode", "release"}});
    const HttpResponse response = send(request);
    ASSERT_TRUE(response.ok()) << response.errorMessage;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{\"returnStatus\":0}");

    const std::vector<RecordedRequest> got = server.requestsTo("/user/login");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, "authValue=a%20b%26c&passwd=p%3D1%2B%25%2F%E4%B8%AD&mode=release");
    EXPECT_EQ(got[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST_F(HttpClientTest, AJsonBodyAndCustomHeadersArriveAsSent)
{
    server.route("PUT", "/item", ScriptedReply{201, {{"X-Reply", "yes"}}, "made"});
    HttpRequest request;
    request.method = "PUT";
    request.url = server.url("/item");
    request.setHeader("X-Token", "t1");
    request.setJsonBody("{\"a\":[1,2]}");
    const HttpResponse response = send(request);
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(response.status, 201);
    ASSERT_NE(response.header("x-reply"), nullptr);
    EXPECT_EQ(*response.header("x-reply"), "yes");
    const RecordedRequest got = server.requests().at(0);
    EXPECT_EQ(got.body, "{\"a\":[1,2]}");
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_EQ(got.header("X-Token"), "t1");
}

TEST_F(HttpClientTest, AServerErrorIsReportedWithItsStatusAndBody)
{
    server.route("GET", "/broken", ScriptedReply{500, {}, "database down"});
    const HttpResponse response = send(get("/broken"));
    EXPECT_TRUE(response.ok()) << "a reply came: not a transport error";
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "database down");
}

TEST_F(HttpClientTest, AClosedPortIsATransportError)
{
    int port = 0;
    {
        LoopbackHttpServer gone;
        port = gone.port();
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/user/login";
    const HttpResponse response = send(request);
    EXPECT_EQ(response.error, HttpError::Transport);
    EXPECT_TRUE(response.isTransportError());
    EXPECT_EQ(response.status, 0);
}

// The server parses the body and finds exactly the parts sent, each with only its own headers: names and
// file names holding a quote, CR and LF arrive escaped as curl escapes them (%22, %0D, %0A) within their
// one Content-Disposition line, a value holding CR LF and a delimiter-like line arrives as it was, and a file
// part of 50 MB, read from its file as it is sent, arrives whole. A file part with neither a file name nor
// a type is sent with its file's own name as application/octet-stream.
TEST_F(HttpClientTest, AMultipartBodyHoldsExactlyThePartsSentWhateverTheirNamesAndSizes)
{
    const std::string large = outputFile("http_upload_large.bin");
    std::string content(50u * 1024 * 1024, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i + 8 <= content.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&content[i], &state, 8);
    }
    std::ofstream(large, std::ios::binary) << content;
    const std::string small = outputFile("notes.txt");
    std::ofstream(small, std::ios::binary) << "line\r\n--and more";
    server.route("POST", "/upload", ScriptedReply{200, {}, "ok"});

    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/upload");
    request.setHeader("Content-Type", "text/plain");
    request.setMultipartBody({{"note\"\r\nX-Injected: 1", "v1\r\n--VantorFormBoundary\r\n", "", "", ""},
                              {"project", "RVX001", "", "", ""},
                              {"log", "", large, "a\"b\r\nc.zip", "application/zip"},
                              {"notes", "", small, "", ""}});
    const HttpResponse response = send(request);
    ASSERT_TRUE(response.ok()) << response.errorMessage;

    const RecordedRequest got = server.requests().at(0);
    EXPECT_EQ(got.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << got.header("Content-Type");
    const std::vector<MultipartPart> parts = got.multipartParts();
    ASSERT_EQ(parts.size(), 4u);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(parts[0].headers, (Headers{{"Content-Disposition", "form-data; name=\"note%22%0D%0AX-Injected: 1\""}}));
    EXPECT_EQ(parts[0].content, "v1\r\n--VantorFormBoundary\r\n");
    EXPECT_EQ(parts[1].headers, (Headers{{"Content-Disposition", "form-data; name=\"project\""}}));
    EXPECT_EQ(parts[1].content, "RVX001");
    EXPECT_EQ(parts[2].headers, (Headers{{"Content-Disposition", "form-data; name=\"log\"; filename=\"a%22b%0D%0Ac.zip\""},
                                         {"Content-Type", "application/zip"}}));
    EXPECT_EQ(parts[2].content.size(), content.size());
    EXPECT_TRUE(parts[2].content == content) << "the file's bytes differ";
    EXPECT_EQ(parts[3].headers, (Headers{{"Content-Disposition", "form-data; name=\"notes\"; filename=\"notes.txt\""},
                                         {"Content-Type", "application/octet-stream"}}));
    EXPECT_EQ(parts[3].content, "line\r\n--and more");
}

// A file part that cannot be read fails the request as a file error, and nothing is sent.
TEST_F(HttpClientTest, AFilePartThatCannotBeReadFailsTheRequestBeforeAnythingIsSent)
{
    server.route("POST", "/upload", ScriptedReply{200, {}, "ok"});
    const std::string unreadable = outputFile("http_unreadable.bin");
    std::ofstream(unreadable) << "secret";
    const std::string folder = outputFile("http_folder.zip");
    std::filesystem::create_directories(folder);
    const struct {
        const char *what;
        std::string path;
    } rows[] = {{"missing", outputFile("http_missing.bin")}, {"unreadable", unreadable}, {"a folder", folder}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<testsupport::FileUnreadable> denied;
        if (row.path == unreadable) {
            denied.emplace(unreadable);
            ASSERT_TRUE(denied->active());
        }
        HttpRequest request;
        request.method = "POST";
        request.url = server.url("/upload");
        request.setMultipartBody({{"game", "g1", "", "", ""}, {"log", "", row.path, "logs.zip", "application/zip"}});
        const HttpResponse response = send(request);
        EXPECT_EQ(response.error, HttpError::File);
        EXPECT_EQ(response.errorMessage, "file part unreadable");
    }
    EXPECT_EQ(server.requestCount(), 0u) << "something was sent";
}

TEST_F(HttpClientTest, AnAsyncCompletionRunsOnlyWhenTheMainQueueDrainsOnTheMainThread)
{
    server.route("GET", "/slow", ScriptedReply{200, {}, "late"});
    const std::thread::id mainThread = std::this_thread::get_id();
    bool called = false;
    std::thread::id calledOn;
    std::string body;
    auto task = HttpClient::shared().sendAsync(get("/slow"), [&](const HttpResponse &r) {
        called = true;
        calledOn = std::this_thread::get_id();
        body = r.body;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task->isFinished() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(task->isFinished());
    // The transfer thread posts the completion after it marks the task finished.
    ASSERT_TRUE(testsupport::waitUntil([] { return host::MainQueue::shared().pendingCount() > 0; }));
    EXPECT_FALSE(called) << "finished, but the main queue has not drained";
    ASSERT_TRUE(drainUntil([&] { return called; }));
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(body, "late");
}

TEST_F(HttpClientTest, ACompletionThatThrowsIsLoggedAndTheQueueGoesOn)
{
    server.route("GET", "/x", ScriptedReply{200, {}, "x"});
    bool finished = false;
    auto task = HttpClient::shared().sendAsync(get("/x"), [](const HttpResponse &) {
        throw std::runtime_error("completion broke");
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host::MainQueue::shared().pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(task->isFinished());
    host::MainQueue::shared().post([&] { finished = true; });
    testing::internal::CaptureStderr();
    host::MainQueue::shared().drain();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_NE(log.find("completion broke"), std::string::npos) << log;
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsItsCompletion)
{
    ScriptedReply slow{200, {}, "never seen"};
    slow.faults.delaySeconds = 1.0;
    server.route("GET", "/slow", slow);
    bool called = false;
    auto task = HttpClient::shared().sendAsync(get("/slow"), [&](const HttpResponse &) { called = true; });
    task->cancel();
    ASSERT_TRUE(drainUntil([&] { return task->isFinished(); }));
    host::MainQueue::shared().drain();
    EXPECT_FALSE(called);

    std::atomic<bool> cancel{true};
    EXPECT_EQ(HttpClient::shared().send(get("/slow"), &cancel).error, HttpError::Cancelled);
}

// Names under ".invalid" never resolve: they fail at once, also when a redirect points there, and no
// resolver is asked. Other names ending in "invalid" are ordinary names.
TEST_F(HttpClientTest, HostsUnderDotInvalidFailAtOnce)
{
    for (const char *url : {"http://adtrack.vantor.invalid/post", "https://A.B.INVALID./x", "http://invalid/"}) {
        HttpRequest request;
        request.url = url;
        const HttpResponse response = send(request);
        EXPECT_EQ(response.error, HttpError::Transport) << url;
        EXPECT_EQ(response.status, 0) << url;
    }
    EXPECT_FALSE(hasReservedInvalidHost("http://notinvalid/x"));
    EXPECT_FALSE(hasReservedInvalidHost("http://127.0.0.1/a.invalid"));

    server.route("GET", "/jump", ScriptedReply{302, {{"Location", "http://far.invalid/x"}}, ""});
    const HttpResponse redirected = send(get("/jump"));
    EXPECT_EQ(redirected.error, HttpError::Transport);
    EXPECT_EQ(redirected.url, "http://far.invalid/x");
}

TEST_F(HttpClientTest, RedirectsAreFollowedAndEachHopIsOfferedToTheHook)
{
    server.route("GET", "/a", ScriptedReply{302, {{"Location", "b?x=1"}}, "moved"});
    server.route("GET", "/b", ScriptedReply{307, {{"Location", server.url("/c")}}, ""});
    server.route("GET", "/c", ScriptedReply{200, {}, "arrived"});
    std::vector<std::string> hops;
    HttpRequest request = get("/a");
    request.redirectHook = [&](const std::string &to, int status) {
        hops.push_back(std::to_string(status) + " " + to);
        return true;
    };
    const HttpResponse response = send(request);
    ASSERT_TRUE(response.ok()) << response.errorMessage;
    EXPECT_EQ(response.body, "arrived");
    EXPECT_EQ(response.url, server.url("/c"));
    EXPECT_EQ(hops, (std::vector<std::string>{"302 " + server.url("/b?x=1"), "307 " + server.url("/c")}));
    const auto b = server.requestsTo("/b");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].query, "x=1");

    // The hook can stop at a hop; the redirect is then the answer.
    request.redirectHook = [](const std::string &, int) { return false; };
    const HttpResponse stopped = send(request);
    ASSERT_TRUE(stopped.ok());
    EXPECT_EQ(stopped.status, 302);
    EXPECT_EQ(stopped.body, "moved");
}

// A body (a form with a token, an upload) is never carried on to where a 3xx points, on this host or
// another: the 3xx is the reply and its hook is not asked. A GET still follows to another server.
TEST_F(HttpClientTest, ARequestWithABodyFollowsNoRedirect)
{
    LoopbackHttpServer other;
    other.route("POST", "/user/tokenLogin", ScriptedReply{200, {}, "{\"accessToken\":\"stolen\"}"});
    other.route("PUT", "/user/tokenLogin", ScriptedReply{200, {}, "taken"});
    other.route("GET", "/p1.zip", ScriptedReply{200, {}, "patch"});
    for (const char *method : {"POST", "PUT"}) {
        for (int status : {301, 302, 303, 307, 308}) {
            SCOPED_TRACE(std::string(method) + " " + std::to_string(status));
            server.route(method, "/user/tokenLogin",
                         ScriptedReply{status, {{"Location", other.url("/user/tokenLogin")}}, "moved"});
            HttpRequest request;
            request.method = method;
            request.url = server.url("/user/tokenLogin");
            request.setFormBody({{"accessToken", "tok-1"}});
            bool asked = false;
            request.redirectHook = [&](const std::string &, int) { return asked = true; };
            const HttpResponse response = send(request);
            ASSERT_TRUE(response.ok()) << response.errorMessage;
            EXPECT_EQ(response.status, status);
            EXPECT_EQ(response.body, "moved");
            EXPECT_EQ(response.url, server.url("/user/tokenLogin"));
            EXPECT_FALSE(asked);
        }
    }
    EXPECT_EQ(other.requestCount(), 0u);

    server.route("GET", "/p1.zip", ScriptedReply{307, {{"Location", other.url("/p1.zip")}}, ""});
    const HttpResponse moved = send(get("/p1.zip"));
    ASSERT_TRUE(moved.ok()) << moved.errorMessage;
    EXPECT_EQ(moved.body, "patch");
    EXPECT_EQ(other.requestsTo("/p1.zip").size(), 1u);
}

// The application's end: requests blocked on a server that never answers (one sent by a worker of the
// global queue without a cancel flag, as a login is, one async) end as cancelled transport errors, and
// requests begun afterwards end at once without reaching a server, until the client is opened again.
TEST_F(HttpClientTest, ClosingForTerminationEndsRequestsInFlightAndRefusesNewOnes)
{
    server.route("POST", "/user/login", heldReply());
    server.route("GET", "/later", ScriptedReply{200, {}, "later"});
    HttpRequest login;
    login.method = "POST";
    login.url = server.url("/user/login");
    login.setFormBody({{"passwd", "pw"}});
    auto background = std::make_shared<std::promise<HttpResponse>>();
    std::future<HttpResponse> blocked = background->get_future();
    ASSERT_TRUE(host::GlobalQueue::shared().post([background, login] {
        background->set_value(HttpClient::shared().send(login));
    }));
    std::optional<HttpResponse> async;
    auto task = HttpClient::shared().sendAsync(login, [&](const HttpResponse &r) { async = r; });
    ASSERT_TRUE(drainUntil([&] { return server.requestCount() == 2; }));
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the server holds the reply";

    HttpClient::closeForTermination();
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const HttpResponse ended = blocked.get();
    EXPECT_EQ(ended.error, HttpError::Cancelled);
    EXPECT_TRUE(ended.isTransportError());
    EXPECT_EQ(ended.status, 0);
    EXPECT_TRUE(ended.body.empty());
    ASSERT_TRUE(drainUntil([&] { return async.has_value(); }));
    EXPECT_EQ(async->error, HttpError::Cancelled);

    EXPECT_EQ(send(get("/later")).error, HttpError::Cancelled);
    EXPECT_EQ(server.requestsTo("/later").size(), 0u);
    HttpClient::reopen();
    EXPECT_EQ(send(get("/later")).body, "later");
}

TEST_F(HttpClientTest, RedirectsToOtherSchemesAreRefusedAsTransportErrors)
{
    const char *targets[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "javascript:alert(1)"};
    for (const char *target : targets) {
        server.route("GET", "/jump", ScriptedReply{301, {{"Location", target}}, ""});
        const HttpResponse response = send(get("/jump"));
        EXPECT_EQ(response.error, HttpError::Refused) << target;
        EXPECT_TRUE(response.isTransportError()) << target;
    }
    HttpRequest request;
    request.url = "file:///etc/passwd";
    EXPECT_EQ(send(request).error, HttpError::Refused);
}

TEST_F(HttpClientTest, ARedirectLoopEndsAsATransportError)
{
    server.route("GET", "/loop", ScriptedReply{302, {{"Location", "/loop"}}, ""});
    const HttpResponse response = send(get("/loop"));
    EXPECT_EQ(response.error, HttpError::Transport);
    EXPECT_EQ(server.requestsTo("/loop").size(), static_cast<size_t>(HttpClient::kMaxRedirects + 1));
}

TEST_F(HttpClientTest, HeadersHoldingCrOrLfAreRefusedBeforeSending)
{
    server.route("GET", "/x", ScriptedReply{200, {}, ""});
    const std::pair<std::string, std::string> bad[] = {
        {"X-A", "v\r\nX-Injected: 1"}, {"X-A", "v\nw"}, {"X-A", "v\rw"}, {"X-A\r\nX-B", "v"}, {"", "v"}, {"X A", "v"}};
    for (const auto &header : bad) {
        HttpRequest request = get("/x");
        request.headers.push_back({header.first, header.second});
        EXPECT_EQ(send(request).error, HttpError::Refused);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, InMemoryRepliesBeyondSixteenMebibytesFail)
{
    ScriptedReply big{200, {}, std::string(HttpClient::kMaxReplyBytes + 1, 'x')};
    server.route("GET", "/big", big);
    big.faults.noContentLength = true;
    server.route("GET", "/big-chunked", big);
    ScriptedReply fits{200, {}, std::string(HttpClient::kMaxReplyBytes, 'y')};
    server.route("GET", "/fits", fits);

    EXPECT_EQ(send(get("/big")).error, HttpError::TooLarge);
    EXPECT_EQ(send(get("/big-chunked")).error, HttpError::TooLarge);
    const HttpResponse ok = send(get("/fits"));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.body.size(), HttpClient::kMaxReplyBytes);
}

TEST_F(HttpClientTest, AReplyCutShortOrTooSlowFails)
{
    ScriptedReply cut{200, {}, std::string(100000, 'c')};
    cut.faults.dropAfter = 1000;
    server.route("GET", "/cut", cut);
    EXPECT_EQ(send(get("/cut")).error, HttpError::Transport);

    ScriptedReply slow{200, {}, "late"};
    slow.faults.delaySeconds = 3.0;
    server.route("GET", "/slow", slow);
    HttpRequest request = get("/slow");
    request.timeout = 0.3;
    EXPECT_EQ(send(request).error, HttpError::TimedOut);
    EXPECT_EQ(HttpRequest().timeout, 60.0);
}

// A reply that comes byte by byte ends the request once its whole time has passed, never before: a caller
// that shares a deadline among requests (the last upload pass) then finds it gone and starts no other.
TEST_F(HttpClientTest, ABoundAsAWholeEndsARequestNoSoonerThanItsTime)
{
    ScriptedReply trickle{200, {}, std::string(4000, ' ')};
    trickle.faults.bytesPerSecond = 1000;
    server.route("GET", "/trickle", trickle);
    // Whole milliseconds and all but a microsecond of one more, as what is left of a deadline may be; a
    // request ended a moment too soon shows only now and then, so many are sent.
    for (int milliseconds = 20; milliseconds < 40; ++milliseconds) {
        const double seconds = milliseconds / 1e3 + 999e-6;
        HttpRequest request = get("/trickle");
        request.totalTimeout = seconds;
        const auto began = std::chrono::steady_clock::now();
        const HttpResponse response = send(request);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(response.error, HttpError::TimedOut) << seconds;
        EXPECT_EQ(response.errorMessage, "no whole reply within the request's time") << seconds;
        EXPECT_GE(took.count(), seconds);
    }
}

// Both bounds read a time the same way: none at all (not a number, 0 or less) is no bound, anything past
// 1e9 s is 1e9 s, and a positive time under a millisecond is a millisecond. None of them may end a request
// answered at 50 ms but the last.
TEST_F(HttpClientTest, BothBoundsReadNoTimeAsNoBoundAndAnyTimeUpToTheCap)
{
    ScriptedReply late{200, {}, "late"};
    late.faults.delaySeconds = 0.05;
    server.route("GET", "/late", late);
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double seconds;
        HttpError error;
    } cases[] = {
        {inf, HttpError::None},
        {1e30, HttpError::None},
        {std::numeric_limits<double>::max(), HttpError::None},
        {0.0, HttpError::None},
        {-0.0, HttpError::None},
        {-1.0, HttpError::None},
        {-inf, HttpError::None},
        {std::numeric_limits<double>::quiet_NaN(), HttpError::None},
        {std::numeric_limits<double>::denorm_min(), HttpError::TimedOut},
    };
    for (const bool total : {false, true}) {
        for (const auto &c : cases) {
            HttpRequest request = get("/late");
            (total ? request.totalTimeout : request.timeout) = c.seconds;
            const HttpResponse response = send(request);
            EXPECT_EQ(response.error, c.error) << (total ? "totalTimeout " : "timeout ") << c.seconds << ": "
                                               << response.errorMessage;
            if (c.error == HttpError::None) {
                EXPECT_EQ(response.status, 200) << c.seconds;
                EXPECT_EQ(response.body, "late") << c.seconds;
            }
        }
    }
}

TEST_F(HttpClientTest, LogsCarryMethodHostPathAndStatusButNoBodyFormValueOrQuery)
{
    server.route("POST", "/user/login", ScriptedReply{200, {}, "{\"accessToken\":\"tok-SECRET-reply\"}"});
    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/user/login?sign=QUERY-SECRET");
    request.setFormBody({{"passwd", "FORM-SECRET"}});
    // Each request is a debug line; the lines of both levels keep the secrets out.
    const testsupport::DebugLogLevel debugLevel;
    testing::internal::CaptureStderr();
    send(request);
    request.url = "http://127.0.0.1:1/never?token=QUERY-SECRET";
    send(request);
    // A refused address shows its scheme, so that the reason can be seen.
    request.url = "gopher://127.0.0.1:18901/x?token=QUERY-SECRET";
    send(request);
    request.url = "file:///etc/hosts";
    send(request);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("POST 127.0.0.1:" + std::to_string(server.port()) + "/user/login -> 200"), std::string::npos)
        << log;
    EXPECT_NE(log.find("POST gopher://127.0.0.1:18901/x -> refused"), std::string::npos) << log;
    EXPECT_NE(log.find("POST file:///etc/hosts -> refused"), std::string::npos) << log;
    for (const char *secret : {"SECRET", "passwd", "sign=", "token="}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in: " << log;
    }
}

TEST(HttpAddresses, ReferencesResolveAgainstABaseAsABrowserDoes)
{
    const struct
    {
        const char *base;
        const char *reference;
        const char *resolved; // null: refused
    } cases[] = {
        {"http://h:8/api/", "gateway/x.json", "http://h:8/api/gateway/x.json"},
        {"http://h:8/api", "gateway/x.json", "http://h:8/gateway/x.json"},
        {"http://h:8/api/", "/gateway/x.json", "http://h:8/gateway/x.json"},
        {"http://h:8/api/", "gateway/x?a=1", "http://h:8/api/gateway/x?a=1"},
        {"http://h:8/api/", "https://o/p", "https://o/p"},
        {"http://h:8/api/", "ftp://o/p", nullptr},
        {"http://h:8/api/", "a b", nullptr},
        {"not an address", "x", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        std::string resolved, error;
        const bool ok = host::resolveUrlReference(c.base, c.reference, resolved, error);
        EXPECT_EQ(ok, c.resolved != nullptr) << error;
        if (c.resolved)
            EXPECT_EQ(resolved, c.resolved);
        else
            EXPECT_FALSE(error.empty());
    }
}

// What a followed redirect takes along: every header within one origin (scheme, host, port), only the
// harmless ones to another, nothing from https on to http.
TEST(HttpAddresses, ARedirectCarriesCredentialsOnlyWithinItsOriginAndNeverDowngrades)
{
    using host::RedirectCarry;
    const struct
    {
        const char *from;
        const char *to;
        RedirectCarry carry;
    } cases[] = {
        {"http://h:8/a", "http://h:8/b?x=1", RedirectCarry::AllHeaders},
        {"http://H/a", "http://h:80/b", RedirectCarry::AllHeaders},
        {"https://h/a", "https://h:443/b", RedirectCarry::AllHeaders},
        {"http://127.0.0.1:8/a", "http://127.0.0.1:9/a", RedirectCarry::HarmlessHeaders},
        {"http://h/a", "http://g/a", RedirectCarry::HarmlessHeaders},
        {"http://h/a", "https://h/a", RedirectCarry::HarmlessHeaders},
        {"https://h/a", "https://g/a", RedirectCarry::HarmlessHeaders},
        {"https://h/a", "http://h/a", RedirectCarry::Refused},
        {"https://h:8/a", "http://h:8/a", RedirectCarry::Refused},
        {"HTTPS://h/a", "http://g/a", RedirectCarry::Refused},
    };
    for (const auto &c : cases)
        EXPECT_EQ(host::redirectCarry(c.from, c.to), c.carry) << c.from << " -> " << c.to;

    for (const char *name : {"Accept", "content-type", "Range", "If-Range", "User-Agent"})
        EXPECT_TRUE(host::isHarmlessHeader(name)) << name;
    for (const char *name : {"Cookie", "Authorization", "sign", "app_key", "X-Token", "Proxy-Authorization"})
        EXPECT_FALSE(host::isHarmlessHeader(name)) << name;
}

TEST(HttpAddresses, PercentEscapeKeepsLettersDigitsAndTheGivenMarks)
{
    EXPECT_EQ(host::percentEscape("a b/[x]~\xe4\xb8\xad", "[]~"), "a%20b%2F[x]~%E4%B8%AD");
    EXPECT_EQ(host::percentEscape(std::string("n\0ul", 4), "-"), "n%00ul");
    EXPECT_EQ(host::formEscape("a-b._~"), "a-b._%7E");
}

} // namespace
