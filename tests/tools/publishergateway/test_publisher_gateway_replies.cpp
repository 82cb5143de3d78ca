/*
 * Runs a PublisherGateway over loopback HTTP and checks what it sends back and what it logs. Tests
 * queue replies per method and path, send requests with an httplib client, then compare the answer
 * with the gateway's request log. A queued reply is used up by one accepted request, so replies
 * must be queued before the request that needs them, and the order of requests within a test
 * matters. The later tests cover dropped connections, stopping with work pending, unsigned routes,
 * the static pages, and two gateways in one process.
 */
#include "GatewayTest.h"
#include "support/ClosedPort.h"

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace publishergateway;

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const char* const kOrder = "/gateway/vesk/order/serverCreate.json";
const std::string kBody = R"({"goods_id":"g1"})";

// A page of the gateway's own pages folder, as it is on disk.
std::string readPage(const std::string& name)
{
    // Binary mode keeps the bytes as stored, so they can be compared with a served body. If the
    // file cannot be opened the result is an empty string, and the comparison with a non-empty
    // page fails.
    std::ifstream in(std::string(GATEWAY_PAGES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class GatewayReplyTest : public GatewayTest {};

TEST_F(GatewayReplyTest, RepliesArriveAsScriptedInQueueOrderThen404)
{
    // Each row pairs a reply with the Content-Type it must arrive with. The third row names no
    // type and expects plain text in UTF-8.
    struct Expected {
        GatewayReply reply;
        // Empty means the answer has no such header, because get_header_value gives an empty
        // string for an absent one.
        std::string contentType;
    } script[] = {
        {GatewayReply::json(200, R"({"order_id":"A1","status":1})"), "application/json; charset=utf-8"},
        {GatewayReply::json(200, R"([{"id":1},{"id":2},{"id":3}])"), "application/json; charset=utf-8"},
        {GatewayReply::raw(200, "<<not json>>"), "text/plain; charset=utf-8"},
        {GatewayReply::raw(200, "", ""), ""},
        {GatewayReply::json(400, R"({"error_code":1001,"client_message":"余额不足"})"), "application/json; charset=utf-8"},
        {GatewayReply::json(400, R"({"error_code":"E_ORDER","client_message":"订单无效"})"),
         "application/json; charset=utf-8"},
        {GatewayReply::raw(400, "<html><body>Bad Request</body></html>", "text/html"), "text/html"},
        {GatewayReply::raw(500, "", ""), ""},
        {GatewayReply::raw(503, "busy", "text/plain").header("Retry-After", "1"), "text/plain"},
    };
    // Everything is queued before the first request, so matching the rows one by one below proves
    // first in, first out.
    for (const auto& step : script)
        gateway.enqueue("POST", kOrder, step.reply);
    EXPECT_EQ(gateway.pendingReplies("POST", kOrder), std::size(script));

    for (const auto& step : script) {
        auto res = post(kOrder, kBody);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, step.reply.status);
        EXPECT_EQ(res->body, step.reply.body);
        EXPECT_EQ(res->get_header_value("Content-Type"), step.contentType);
        EXPECT_EQ(lastRequest().status, step.reply.status);
        // The verdict is about the request's signature alone, so it stays Valid even when the
        // scripted status is 400, 500 or 503.
        EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);
    }
    EXPECT_EQ(gateway.requests().back().header("Retry-After"), ""); // a reply header, not a request one
    // The tenth request is signed like the others, so the 404 comes from the empty queue and not
    // from a refusal.
    auto res = post(kOrder, kBody);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(lastRequest().status, 404);

    // A path nobody declared answers 404 too, and is logged.
    res = client().Get("/gateway/vesk/unknown.json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Unsigned);
    // Nine scripted requests, one to the emptied queue and one to the unknown path make 11
    // entries.
    EXPECT_EQ(gateway.requests().size(), std::size(script) + 2);
}

TEST_F(GatewayReplyTest, DelayRedirectAndDroppedConnection)
{
    // Four replies for four requests in turn: a late one, a redirect, a dropped connection and a
    // normal one to show that the gateway goes on afterwards.
    gateway.enqueue("POST", kOrder, GatewayReply::json(200, "{}").after(milliseconds(1500)));
    gateway.enqueue("POST", kOrder, GatewayReply::redirect("http://127.0.0.1:9/pay/done?x=1"));
    gateway.enqueue("POST", kOrder, GatewayReply::drop());
    gateway.enqueue("POST", kOrder, GatewayReply::json(200, R"({"after":"drop"})"));

    // The request is logged on arrival, before its delayed answer.
    auto start = Clock::now();
    // The request needs its own thread, since post blocks until the answer comes and the log has
    // to be read before that.
    auto delayed = std::async(std::launch::async, [&] { return post(kOrder, kBody); });
    ASSERT_TRUE(gateway.waitForRequests(1, milliseconds(5000)));
    // Status 0 marks an entry with no answer yet. The 1500 ms delay is what leaves time to see it;
    // the same entry is updated to 200 later.
    EXPECT_EQ(gateway.requests()[0].status, 0);
    auto res = delayed.get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The clock started before the request was sent, so the elapsed time includes the whole delay.
    // Only the lower bound is checked, which a slow machine cannot break.
    EXPECT_GE(Clock::now() - start, milliseconds(1500));
    EXPECT_EQ(gateway.requests()[0].status, 200);

    // The client does not follow redirects by default, so the 302 itself is seen and nothing
    // contacts the address in Location.
    res = post(kOrder, kBody);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "http://127.0.0.1:9/pay/done?x=1");

    res = post(kOrder, kBody);
    EXPECT_FALSE(res);
    // Read, not Connection: the connection was made and the request sent, but no answer could be
    // read. The log entry therefore exists and keeps status 0.
    EXPECT_EQ(res.error(), httplib::Error::Read);
    EXPECT_EQ(lastRequest().status, 0);

    res = post(kOrder, kBody);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"after":"drop"})");
}

TEST_F(GatewayReplyTest, ClosedPortRefuses)
{
    // The counterpart of a dropped reply: here no connection is made at all, and the client
    // reports a different error.
    httplib::Client closed(testsupport::closedPortUrl());
    auto res = closed.Get("/");
    EXPECT_FALSE(res);
    EXPECT_EQ(res.error(), httplib::Error::Connection);
}

TEST_F(GatewayReplyTest, StopWithADelayedReplyPendingReturnsPromptly)
{
    // The delay is 60 s and the limit checked below is 10 s, so a stop that waited for the reply
    // could not pass.
    gateway.enqueue("POST", kOrder, GatewayReply::json(200, "{}").after(milliseconds(60000)));
    auto pending = std::async(std::launch::async, [&] { return post(kOrder, kBody); });
    // The first request must have arrived before the stop, and before the second connection opens,
    // so that it is entry 0.
    ASSERT_TRUE(gateway.waitForRequests(1, milliseconds(5000)));
    // And a client that sent half a request and went quiet.
    int quiet = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port and address must be in network byte order for the socket call.
    addr.sin_port = htons(static_cast<uint16_t>(gateway.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(quiet, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The blank line that ends the headers is left out, so the gateway is still waiting for the
    // rest when it is stopped.
    const char half[] = "POST /gateway/vesk/order/serverCreate.json HTTP/1.1\r\nHost: x\r\n";
    // The array's size includes the terminating zero byte, which is not sent.
    ASSERT_EQ(send(quiet, half, sizeof half - 1, 0), static_cast<ssize_t>(sizeof half - 1));

    auto start = Clock::now();
    gateway.stop();
    // Far below the scripted delay: the delay was cut short, not waited out.
    EXPECT_LT(Clock::now() - start, milliseconds(10000));
    EXPECT_FALSE(gateway.running());
    auto res = pending.get();
    EXPECT_FALSE(res); // the connection was dropped
    EXPECT_EQ(gateway.requests()[0].status, 0);
    // The half request may or may not be logged as malformed, depending on when its reader woke.
    for (const auto& entry : gateway.requests()) {
        // Entry 0 is the delayed request, which has no refusal; a later entry can only come from
        // the half request.
        if (entry.order > 0) {
            EXPECT_EQ(entry.refusal, "malformed request (HTTP 400)");
        }
    }
    close(quiet);
}

TEST_F(GatewayReplyTest, UnsignedRoutesSplitFormsAndQueries)
{
    // The path is given without its leading slash here and requested with one below; both forms
    // name the same route.
    gateway.addRoute("POST", "pay/GetTargetUrlServlet", SignCheck::None);
    gateway.enqueue("POST", "pay/GetTargetUrlServlet",
                    GatewayReply::json(200, R"({"targetUrl":"http://127.0.0.1/pages/actions.html"})"));
    gateway.addRoute("GET", "/pay/tenpay/payRequest.jsp", SignCheck::None);
    gateway.enqueue("GET", "/pay/tenpay/payRequest.jsp", GatewayReply::raw(200, "<html></html>", "text/html"));

    // Six fields, one of them empty. Splitting comes before decoding: in item_name the "+" becomes
    // a blank and %26 becomes "&" without starting a new field.
    std::string form = "lc=CN&amount=6&currency=CNY&item_name=%E9%87%91%E5%B8%81+100%26more&notify_url=&invoice=O-1";
    auto res = client().Post("/pay/GetTargetUrlServlet", form, "application/x-www-form-urlencoded; charset=utf-8");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    GatewayRequest entry = lastRequest();
    EXPECT_EQ(entry.verdict, SignVerdict::Unsigned);
    EXPECT_EQ(entry.body, form);
    ASSERT_EQ(entry.formFields.size(), 6u);
    EXPECT_EQ(entry.formField("item_name"), "金币 100&more");
    EXPECT_EQ(entry.formField("notify_url"), "");
    // Fields keep the order in which they were sent, so the last one is at index 5.
    EXPECT_EQ(entry.formFields[5], std::make_pair(std::string("invoice"), std::string("O-1")));

    res = client().Get("/pay/tenpay/payRequest.jsp?sp_billno=O-1&total_fee=600&desc=%E9%87%91%20%26");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    entry = lastRequest();
    EXPECT_EQ(entry.queryField("desc"), "金 &");
    EXPECT_EQ(entry.queryField("total_fee"), "600");

    // A malformed form body is refused like a malformed query.
    res = client().Post("/pay/GetTargetUrlServlet", "lc=%G0", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(lastRequest().refusal, "malformed percent escape in the form body");
}

TEST_F(GatewayReplyTest, ServesTheWebPages)
{
    auto res = client().Get("/pages/actions.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(res->body, readPage("actions.html"));
    EXPECT_NE(res->body.find("<title>诺凡账号服务</title>"), std::string::npos);
    // Entries that end in a quote must match the whole address; the others match only its
    // beginning, and a value may follow.
    for (const char* link : {"ios://iphoneRegister?username=val1&password=val2", "ios://openURL?url=",
                             "ios://registerError?errorCode=", "ios://showHud?msgHud=", "ios://gotoMailRegist?url=",
                             "ios://gotoTelRegist?url=", "ios://getBackPas?url=", "ios://loginMyEmail?emailAddress=",
                             "ios://gotoVeskProtocol\"", "ios://registerSuccess\"", "ios://startRegister\""})
        EXPECT_NE(res->body.find(std::string("href=\"") + link), std::string::npos) << link;

    res = client().Get("/pages/untitled.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body.find("<title"), std::string::npos);
    EXPECT_NE(res->body.find("<body>"), std::string::npos);

    // Until setConfirmRedirect is called, the target is the tenpay callback on this gateway.
    res = client().Get("/pages/confirm-redirect");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), gateway.baseUrl() + "/pay/tenpay/callback_url.jsp");
    // The second argument shows up only through confirm-redirect-query, which joins it to the
    // address with "?"; confirm-redirect leaves it out.
    gateway.setConfirmRedirect(gateway.baseUrl() + "/pay/mo9/callback_url.jsp", "status=ok&invoice=O-1");
    res = client().Get("/pages/confirm-redirect");
    EXPECT_EQ(res->get_header_value("Location"), gateway.baseUrl() + "/pay/mo9/callback_url.jsp");
    res = client().Get("/pages/confirm-redirect-query");
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), gateway.baseUrl() + "/pay/mo9/callback_url.jsp?status=ok&invoice=O-1");

    // Nothing outside the pages folder, nothing hidden, nothing missing.
    for (const char* path : {"/pages/..%2Factions.html", "/pages/..%2F..%2FCMakeLists.txt", "/pages/.", "/pages/",
                             "/pages/missing.html"}) {
        // %2F is an escaped slash, so the first two paths would climb out of the folder once
        // decoded.
        res = client().Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
    }
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Unsigned);
    // Only the loop's last request is looked at here, so this depends on the order of the list.
    EXPECT_EQ(lastRequest().path, "/pages/missing.html");
}

TEST(PublisherGatewayPair, TwoGatewaysStayIndependent)
{
    // Both run at once in this process, each with its own port, apps, queues and log.
    PublisherGateway one, two;
    ASSERT_TRUE(one.start());
    ASSERT_TRUE(two.start());
    EXPECT_NE(one.port(), two.port());
    one.addApp("k1", "s1");
    two.addApp("k2", "s2");
    // No route is added: queueing a reply is enough for the path to answer, and its requests must
    // be signed.
    one.enqueue("GET", "/x", GatewayReply::json(200, R"("one")"));
    two.enqueue("GET", "/x", GatewayReply::json(200, R"("two")"));
    two.enqueue("GET", "/x", GatewayReply::json(200, R"("two again")"));

    // The sign is made over an empty text because these requests have neither query nor body.
    auto headers = [](const std::string& key, const std::string& secret) {
        return httplib::Headers{{"Accept", "application/json"}, {"app_key", key}, {"channel_id", "1"},
                                {"tag", "100001"}, {"clientVersion", "1.08.015"}, {"debug", "false"},
                                {"Content-Type", "application/json"}, {"sign", gatewaySign(key, secret, "")}};
    };
    auto res = httplib::Client(one.baseUrl()).Get("/x", headers("k1", "s1"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"("one")");
    // The other gateway does not know the first one's app.
    res = httplib::Client(two.baseUrl()).Get("/x", headers("k1", "s1"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    one.stop();
    // Still the first reply of this queue, since the refused request took none, and stopping the
    // other gateway did not disturb this one.
    res = httplib::Client(two.baseUrl()).Get("/x", headers("k2", "s2"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"("two")");
    // The log can still be read after the stop. The second gateway counts two: the refused request
    // and the answered one.
    EXPECT_EQ(one.requests().size(), 1u);
    EXPECT_EQ(two.requests().size(), 2u);
}

} // namespace
