// The log's level and the outside services said once: which level the process is at (the environment as
// it was at the first use, until something sets it), what the debug variant writes at each level, and a
// service that does not answer, said once by name whatever number of requests fail there.
#include "http/HttpClient.h"
#include "log/LogLevel.h"
#include "net/OutsideService.h"
#include "support/ClosedPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class LogLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("VANTOR_LOG");
        host::resetLogLevel();
        host::resetOutsideServices();
    }
    void TearDown() override
    {
        unsetenv("VANTOR_LOG");
        host::resetLogLevel();
        host::resetOutsideServices();
    }

    static size_t count(const std::string &text, const std::string &part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(LogLevelTest, TheEnvironmentAtTheFirstUseDecidesUntilALevelIsSet)
{
    struct Case
    {
        const char *environment;
        host::LogLevel level;
    };
    // Anything but the two names leaves the normal level (the executable refuses it before it runs).
    const Case cases[] = {{nullptr, host::LogLevel::Normal},
                          {"debug", host::LogLevel::Debug},
                          {"normal", host::LogLevel::Normal},
                          {"DEBUG", host::LogLevel::Normal},
                          {"", host::LogLevel::Normal}};
    for (const Case &c : cases) {
        if (c.environment)
            setenv("VANTOR_LOG", c.environment, 1);
        else
            unsetenv("VANTOR_LOG");
        host::resetLogLevel();
        EXPECT_EQ(host::logLevel(), c.level) << (c.environment ? c.environment : "(unset)");
    }

    // Read once: the environment changed later (as another thread's setenv would) changes nothing.
    unsetenv("VANTOR_LOG");
    host::resetLogLevel();
    EXPECT_FALSE(host::logsDebug());
    setenv("VANTOR_LOG", "debug", 1);
    EXPECT_FALSE(host::logsDebug());
    testing::internal::CaptureStderr();
    host::debugLog("hidden");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    host::setLogLevel(host::LogLevel::Normal);
    EXPECT_FALSE(host::logsDebug()) << "a level set wins over the environment";
    host::resetLogLevel();
    EXPECT_TRUE(host::logsDebug());
}

TEST_F(LogLevelTest, DebugLinesAreWrittenOnlyAtTheDebugLevel)
{
    testing::internal::CaptureStderr();
    host::debugLog("hidden %d", 1);
    host::setLogLevel(host::LogLevel::Debug);
    host::debugLog("shown %d and %s", 2, "more");
    host::debugLog(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown 2 and more\n");
}

TEST_F(LogLevelTest, AServiceThatDoesNotAnswerIsSaidOnceWithItsSetting)
{
    // One address however it is written: a URL with the scheme's port, one without, or host:port.
    host::nameOutsideService("http://collector.example/upload", "the uploads (UPLOAD_URL)");
    host::nameOutsideService("collector.example:80", "the posts (POST_URL)");
    host::nameOutsideService("collector.example:80", "the posts (POST_URL)");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(host::reportUnreachable("http://collector.example:80/a", "refused"));
    EXPECT_FALSE(host::reportUnreachable("http://collector.example/b", "refused"));
    EXPECT_TRUE(host::reportUnreachable("https://collector.example/c", "refused")) << "port 443 is another address";
    EXPECT_TRUE(host::reportUnreachable("10.0.0.9:7", "timed out"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(said, "\n"), 3u) << said;
    EXPECT_EQ(count(said, "host: the uploads (UPLOAD_URL); the posts (POST_URL) at collector.example:80 failed "
                          "(refused); later failures there are logged at the debug level\n"),
              1u)
        << said;
    EXPECT_EQ(count(said, "host: collector.example:443 failed (refused)"), 1u) << said;
    EXPECT_EQ(count(said, "host: 10.0.0.9:7 failed (timed out)"), 1u) << said;

    // At the debug level each later failure is a line of its own.
    host::setLogLevel(host::LogLevel::Debug);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::reportUnreachable("http://collector.example/d", "refused"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: collector.example:80 failed: refused\n");
}

TEST_F(LogLevelTest, RequestsToAClosedPortSayItOnceAndEachRequestOnlyAtTheDebugLevel)
{
    const std::string url = testsupport::closedPortUrl();
    host::nameOutsideService(url, "the test service (TEST_URL)");
    host::HttpRequest request;
    request.url = url + "/ping";
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host::HttpClient::shared().send(request).error, host::HttpError::Transport);
    const std::string normal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(normal, "\n"), 1u) << normal;
    EXPECT_EQ(count(normal, "host: the test service (TEST_URL) at 127.0.0.1:"), 1u) << normal;

    host::setLogLevel(host::LogLevel::Debug);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::HttpClient::shared().send(request).error, host::HttpError::Transport);
    const std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(debug, "host: http: GET 127.0.0.1:"), 1u) << debug;
    EXPECT_EQ(count(debug, ":" + url.substr(url.rfind(':') + 1) + " failed: "), 1u) << debug;
}

TEST_F(LogLevelTest, TheLineSaidOnceNamesNoUserPathOrQuery)
{
    // The address of a request may carry a login, a player's phone number in its path and a token in its
    // query; the line a person reads at the normal level holds only the service's host and port. Text
    // that is no address at all is not repeated.
    const std::string url = testsupport::closedPortUrl();
    const std::string withSecrets = "http://player7:hunter2@" + url.substr(url.find("://") + 3) +
                                    "/user/13800138000/orders?token=tok-secret-1#frag-secret";
    host::nameOutsideService(withSecrets, "the test service (TEST_URL)");
    host::HttpRequest request;
    request.url = withSecrets;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(host::HttpClient::shared().send(request).error, host::HttpError::Transport);
    EXPECT_TRUE(host::reportUnreachable("gopher://player7:hunter2@h.example/13800138000?token=tok-secret-1", "refused"));
    EXPECT_FALSE(host::reportUnreachable("http://h.example/a b?token=tok-secret-1", "refused"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(said, "\n"), 2u) << said;
    EXPECT_EQ(count(said, "host: the test service (TEST_URL) at 127.0.0.1:"), 1u) << said;
    EXPECT_EQ(count(said, "host: (malformed address) failed (refused)"), 1u) << said;
    for (const char *secret : {"player7", "hunter2", "13800138000", "tok-secret-1", "frag-secret", "/orders"})
        EXPECT_EQ(said.find(secret), std::string::npos) << "\"" << secret << "\" in:\n" << said;
}

} // namespace
