// The ad-tracking posts: the form body, the reply judge and the repeat budget, against the loopback
// collector.
#include "RecordFixture.h"

#include "http/HttpRequest.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

using C = analyticscollector::AnalyticsCollector;
using Kind = TZFileASIUpload::PostKind;
using Verdict = TZFileASIUpload::Verdict;

// Sends posts through TZFileASIUpload to the loopback collector, whose replies are scripted for
// each path, and counts the requests that arrive. A reply judged Failed is sent again while its
// counter is below 3, each repeat adding one; a failure at 3 sets the counter back to 0 and sends
// nothing. Login, registration and activation draw on one counter and charges on another. The
// plain tests of encoding and judging need no fixture, while the others call settlePosts before
// they count anything.
class AdTrackingPostsTest : public RecordFixture
{
};

// Encoding works on UTF-8 bytes, so each of the two Chinese characters becomes three escapes. A
// space becomes %20 rather than "+". In a form body an absent value is sent as the text "(null)"
// with its brackets escaped, while an empty value stays empty, so the two can be told apart.
TEST(AdTrackingFormTest, ValuesArePercentEncodedAndAbsentOnesReadNull)
{
    EXPECT_EQ(TZFileASIUpload::percentEncode("a b"), "a%20b");
    EXPECT_EQ(TZFileASIUpload::percentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(TZFileASIUpload::percentEncode("移动"), "%E7%A7%BB%E5%8A%A8");
    EXPECT_EQ(TZFileASIUpload::percentEncode("+&=/?%*"), "%2B%26%3D%2F%3F%25%2A");
    EXPECT_EQ(TZFileASIUpload::formBody({{"a", std::string("1 2")}, {"b", std::nullopt}, {"c", std::string("")}}),
              "a=1%202&b=%28null%29&c=");
}

TEST(AdTrackingJudgeTest, RepliesAreJudgedByPostKind)
{
    // The status is reduced to an integer before it is compared: the text "1", true and 1.7 read
    // as 1, and "1x" reads as its leading 1. An activation fails on 1, whereas a registration or a
    // charge is confirmed by 1. A transport failure outranks the body, as the last row shows: its
    // JSON would read as Failed, yet the post is dropped.
    struct Case
    {
        Kind kind;
        bool transport;
        int status;
        const char *body;
        Verdict expected;
    } cases[] = {
        {Kind::Login, false, 200, "{\"msg\":\"success\"}", Verdict::Confirmed},
        {Kind::Login, false, 200, "{\"msg\":\"fail\"}", Verdict::Failed},
        {Kind::Login, false, 200, "{\"msg\":1}", Verdict::Failed},
        {Kind::Login, false, 200, "{}", Verdict::Failed},
        // As the service has always been read, an activation answered "status" 1 is sent again.
        {Kind::Activation, false, 200, "{\"status\":1}", Verdict::Failed},
        {Kind::Activation, false, 200, "{\"status\":\"1\"}", Verdict::Failed},
        {Kind::Activation, false, 200, "{\"status\":true}", Verdict::Failed},
        {Kind::Activation, false, 200, "{\"status\":1.7}", Verdict::Failed},
        {Kind::Activation, false, 200, "{\"status\":0}", Verdict::Confirmed},
        {Kind::Activation, false, 200, "{\"status\":[1]}", Verdict::Confirmed},
        {Kind::Registration, false, 200, "{\"status\":0}", Verdict::Failed},
        {Kind::Registration, false, 200, "{}", Verdict::Failed},
        {Kind::Registration, false, 200, "{\"status\":\"1x\"}", Verdict::Confirmed},
        {Kind::Charge, false, 200, "{\"status\":null}", Verdict::Failed},
        {Kind::Charge, false, 200, "{\"status\":1}", Verdict::Confirmed},
        // Any other status with a JSON object repeats; no JSON object never does.
        {Kind::Login, false, 404, "{\"msg\":\"success\"}", Verdict::Failed},
        {Kind::Registration, false, 500, "{\"status\":1}", Verdict::Failed},
        {Kind::Login, false, 500, "<html><body>Server Error</body></html>", Verdict::Dropped},
        {Kind::Login, false, 200, "[1]", Verdict::Dropped},
        {Kind::Login, false, 200, "\"success\"", Verdict::Dropped},
        {Kind::Login, false, 200, "", Verdict::Dropped},
        {Kind::Login, false, 200, "{\"msg\":\"success\"} x", Verdict::Dropped},
        {Kind::Login, false, 200, "{\"msg\":\"\xff\"}", Verdict::Dropped},
        {Kind::Login, true, 0, "", Verdict::Dropped},
        {Kind::Activation, true, 200, "{\"status\":1}", Verdict::Dropped},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TZFileASIUpload::judgeReply(c.kind, c.transport, c.status, c.body), c.expected)
            << static_cast<int>(c.kind) << " " << c.status << " " << c.body;
    }
}

TEST_F(AdTrackingPostsTest, LoginPostCarriesTheFactsInOrder)
{
    TZRVXGameinfo::sharedInstance()->setAppaccountid(std::string("玩家 1"));
    // Cleared after SetUp gave it "KEY1", to show that an absent key is still sent as a field.
    strAppkey.set(std::nullopt);
    TZFileASIUpload::uploadLogin();
    settlePosts();
    const auto posts = collector.requestsTo(C::kLogin);
    // An assertion that ends the test, because posts[0] is indexed below.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    const auto fields = C::formFields(posts[0].body);
    // The address depends on the machine, so the received value is put into the expected list and
    // just the position and name of "ip" are compared. The size test keeps a short body from being
    // indexed out of range; the comparison below then reports it.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"bundleid", "com.vantor.sample"}, {"uid", deviceId}, {"secretkey", "(null)"}, {"accountid", "玩家 1"},
        {"devicetype", model}, {"devicesystem", "iPhone OS7.0"}, {"image", "568*320"},
        {"ip", fields.size() > 7 ? fields[7].second : ""}, {"jailbroken", "0"}, {"version", "1.0.13"},
        {"network", "wifi"}, {"operator", "移动"}};
    EXPECT_EQ(fields, expected);
    // formFields gives decoded values, so the escapes are looked for in the raw body.
    EXPECT_NE(posts[0].body.find("accountid=%E7%8E%A9%E5%AE%B6%201&"), std::string::npos) << posts[0].body;
    EXPECT_NE(posts[0].body.find("secretkey=%28null%29&"), std::string::npos);
}

TEST_F(AdTrackingPostsTest, ChargePostAddsTheAmountAndHasItsOwnBudget)
{
    collector.script(C::kPayment, {C::json(200, "{\"status\":0}")});
    // The shared counter starts at its limit on purpose. Had the charge used it, the first failure
    // would have reset it and only one request would have arrived; with its own counter at 0 the
    // charge is sent four times.
    TZFileASIUpload::setRepeatCounts(3, 0);
    TZFileASIUpload::uploadChargeWithPaymoney(std::string("6.00"));
    settlePosts();
    const auto posts = collector.requestsTo(C::kPayment);
    ASSERT_EQ(posts.size(), 4u);
    // The amount sits at index 3, where a login carries "accountid", and moves that field to index
    // 4.
    EXPECT_EQ(C::formFields(posts[0].body).at(3), (std::pair<std::string, std::string>("paymoney", "6.00")));
    EXPECT_EQ(C::formFields(posts[0].body).at(4).first, "accountid");
    EXPECT_EQ(TZFileASIUpload::chargeRepeatCount(), 0);
    EXPECT_EQ(TZFileASIUpload::sharedRepeatCount(), 3) << "the shared budget is not the charge's";
}

TEST_F(AdTrackingPostsTest, ConfirmedOnceFailingFourTimesInAll)
{
    TZFileASIUpload::uploadLogin();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kLogin).size(), 1u);

    // The last scripted reply goes on answering, so one "fail" is enough for the whole run. The
    // counter goes 1, 2, 3 with a repeat each time, and the fourth failure resets it to 0: four
    // requests, added to the one confirmed above.
    collector.script(C::kLogin, {C::json(200, "{\"msg\":\"fail\"}")});
    TZFileASIUpload::uploadLogin();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kLogin).size(), 5u) << "one first send and three repeats";
    EXPECT_EQ(TZFileASIUpload::sharedRepeatCount(), 0);

    collector.script(C::kRegister, {C::json(404, "{\"status\":1}"), C::json(200, "{\"status\":1}")});
    TZFileASIUpload::uploadRegister();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kRegister).size(), 2u) << "404 with JSON repeats";
    EXPECT_EQ(TZFileASIUpload::sharedRepeatCount(), 1) << "a success leaves the counter as it was";

    // The counter is still 1 from the registration, so this failure takes it to 2, which leaves
    // room for the repeat.
    collector.script(C::kActivate, {C::json(200, "{\"status\":\"1\"}"), C::json(200, "{\"status\":0}")});
    TZFileASIUpload::uploadActive();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kActivate).size(), 2u) << "\"1\" as a text reads 1";
}

TEST_F(AdTrackingPostsTest, UnreadableRepliesAndTransportFailuresAreNotRepeated)
{
    collector.script(C::kLogin, {loopbackhttp::ScriptedReply(500, {}, "<html>error</html>")});
    TZFileASIUpload::uploadLogin();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kLogin).size(), 1u);

    // The connection is closed without a reply, so there is no JSON object to judge and the post
    // ends after one attempt.
    collector.script(C::kRegister, {C::closedConnection()});
    TZFileASIUpload::uploadRegister();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kRegister).size(), 1u);

    // Replies the JSON reader cannot take: past its stack limit, and 10 MB of brackets.
    for (const std::string &body : {std::string(100000, '[') + std::string(100000, ']'), std::string(10u << 20, '[')}) {
        collector.script(C::kPayment, {C::json(200, body)});
        // The collector's list grows through the test, so each body is measured against the count
        // before its own post.
        const size_t before = collector.requestsTo(C::kPayment).size();
        TZFileASIUpload::uploadChargeWithPaymoney(std::string("6.00"));
        settlePosts();
        EXPECT_EQ(collector.requestsTo(C::kPayment).size(), before + 1) << body.size() << " bytes: not repeated";
    }

    collector.script(C::kActivate, {[] {
                         auto slow = C::json(200, "{\"status\":1}");
                         // The delay of 1.5 s is well beyond the 0.3 s limit set below, so the
                         // client gives up first. The body itself would count as a failure and be
                         // repeated if it were read in time.
                         slow.faults.delaySeconds = 1.5;
                         return slow;
                     }()});
    TZFileASIUpload::setPostTimeout(0.3);
    TZFileASIUpload::uploadActive();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kActivate).size(), 1u) << "a time-out is not repeated";
    EXPECT_EQ(TZFileASIUpload::sharedRepeatCount(), 0);

    // A port nobody listens on: refused, one attempt, nothing repeated.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, so the system picks a free one and getsockname reads it back. The
    // socket never listens and is closed before the post, which is why the connection is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    close(fd);
    // From here the posts no longer reach the collector, so the counter, not a request count,
    // shows that nothing was repeated. This step stays last for that reason.
    TZFileASIUpload::setAdTrackingBaseUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    TZFileASIUpload::uploadLogin();
    settlePosts();
    EXPECT_EQ(TZFileASIUpload::sharedRepeatCount(), 0);
}

TEST_F(AdTrackingPostsTest, TheSharedBudgetSpansTheThreePostKinds)
{
    collector.script(C::kLogin, {C::json(200, "{\"msg\":\"fail\"}"), C::json(200, "{\"msg\":\"success\"}")});
    collector.script(C::kRegister, {C::json(200, "{\"status\":0}")});
    // One below the limit, so that a single failed login brings the shared counter to 3.
    TZFileASIUpload::setRepeatCounts(2, 0);
    // One failure repeats (counter 3), the repeat's success leaves it at 3.
    TZFileASIUpload::uploadLogin();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kLogin).size(), 2u);
    EXPECT_EQ(TZFileASIUpload::sharedRepeatCount(), 3);
    // The next failure, of another kind, resets the counter and repeats nothing.
    TZFileASIUpload::uploadRegister();
    settlePosts();
    EXPECT_EQ(collector.requestsTo(C::kRegister).size(), 1u);
    EXPECT_EQ(TZFileASIUpload::sharedRepeatCount(), 0);
}

TEST_F(AdTrackingPostsTest, ConcurrentFailuresKeepTheBudget)
{
    // All four logins fail, and so do their repeats, since the same reply goes on answering.
    collector.script(C::kLogin, {C::json(200, "{\"msg\":\"fail\"}")});
    for (int i = 0; i < 4; ++i)
        TZFileASIUpload::uploadLogin();
    settlePosts();
    // Each failure either spends one unit of the budget (and repeats) or, at the end of it, resets
    // it: however they interleave, the counter stays within 0..3 and the repeats are bounded.
    const size_t sent = collector.requestsTo(C::kLogin).size();
    EXPECT_GE(sent, 4u);
    // A chain of repeats ends only when its failure meets the counter at 3, and the counter must
    // climb from 0 to 3 before each such end. Four chains thus allow 4 x 3 = 12 repeats on top of
    // the four first sends.
    EXPECT_LE(sent, 4u + 12u);
    EXPECT_GE(TZFileASIUpload::sharedRepeatCount(), 0);
    EXPECT_LE(TZFileASIUpload::sharedRepeatCount(), 3);
}

} // namespace
