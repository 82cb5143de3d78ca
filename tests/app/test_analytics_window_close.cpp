// The window of the sample's publisher build closed while the analytics' collector holds the uploads up
// (`vantor` on a virtual display, its analytics pointed at the loopback collector by the settings make
// run-publisher uses): the close's last upload pass gets no answer, or one byte by byte, and the game still
// ends at once (DECISIONS D40, DECISIONS D42); the archives wait on disk and go when a later start closes
// against a collector that answers.
#include "AnalyticsCollector.h"
#include "DeveloperServer.h"
#include "DeveloperStandIn.h"
#include "PublisherDemo.h"
#include "PublisherGateway.h"
#include "WindowGameTest.h"
#include "support/WaitingArchives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace windowgame;
using C = analyticscollector::AnalyticsCollector;

class AnalyticsAtTheWindowTest : public WindowGameTest
{
protected:
    void SetUp() override
    {
        WindowGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        world = std::make_unique<publishergateway::PublisherDemo>(gateway);
        ASSERT_TRUE(gateway.start());
    }

    void TearDown() override
    {
        WindowGameTest::TearDown();
        *released = true;
        gateway.stop();
        for (const char *name : kSettings)
            unsetenv(name);
    }

    // The publisher build on the test's home, its analytics on the collector; back at its login screen.
    void launchToTheLogin()
    {
        setenv("VANTOR_BI_UPLOAD_URL", collector.baseUrl().c_str(), 1);
        setenv("VANTOR_MONITOR_URL", collector.monitorBaseUrl().c_str(), 1);
        setenv("VANTOR_ADTRACK_URL", collector.baseUrl().c_str(), 1);
        const std::string root = gateway.baseUrl() + "/";
        const size_t asked = loginScreensAsked();
        ASSERT_NO_FATAL_FAILURE(
            launch({"--info-plist", std::string(VANTOR_SAMPLE_DIR) + "/Info-publisher.plist", "--developer-server",
                    "127.0.0.1:" + std::to_string(developer.port()), "--publisher-gateway", root,
                    "--publisher-billing", root, "--publisher-test-gateway", root, "--publisher-test-billing", root}));
        ASSERT_TRUE(waitFor([&] { return loginScreensAsked() > asked; }, 60)) << readAll(log);
    }

    // The publisher's login screen asks the gateway whether it is in maintenance first.
    size_t loginScreensAsked() const
    {
        size_t count = 0;
        for (const auto &request : gateway.requests())
            count += request.path == "/gateway/vesk/sys/maintainmap/query.json";
        return count;
    }

    std::set<std::string> archives() const { return testsupport::waitingArchives(home); }

    static constexpr const char *kSettings[] = {"VANTOR_BI_UPLOAD_URL", "VANTOR_MONITOR_URL", "VANTOR_ADTRACK_URL"};

    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn{developer};
    publishergateway::PublisherGateway gateway;
    std::unique_ptr<publishergateway::PublisherDemo> world;
    C collector;
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(AnalyticsAtTheWindowTest, ClosingEndsTheGameAtOnceWhileTheCollectorHoldsTheUploadsUp)
{
    struct Case
    {
        const char *what;
        loopbackhttp::ScriptedReply reply;
    };
    for (const Case &c :
         {Case{"a collector that never answers", C::heldConfirmation([flag = released] { return flag->load(); })},
          Case{"a collector that answers byte by byte", C::slowConfirmation()}}) {
        SCOPED_TRACE(c.what);
        collector.script(C::kUpload, {c.reply}, true);
        collector.script(C::kMonitorUpload, {c.reply}, true);
        const size_t sent = collector.requestsTo(C::kUpload).size();
        const std::set<std::string> before = archives();
        ASSERT_NO_FATAL_FAILURE(launchToTheLogin());
        closeEndsTheGameAtOnce();
        EXPECT_GT(collector.requestsTo(C::kUpload).size(), sent) << "the close's pass sent to the collector";
        // The close's batches (unless one of this minute waits already) and every earlier one stay.
        const std::set<std::string> after = archives();
        EXPECT_FALSE(after.empty());
        EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
    }

    // A later start against a collector that answers: its close sends every archive waiting, and each one
    // confirmed is deleted.
    collector.script(C::kUpload, {C::json(200, "{\"success\":1}")});
    collector.script(C::kMonitorUpload, {C::json(200, "{\"success\":1}")});
    ASSERT_NO_FATAL_FAILURE(launchToTheLogin());
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
    EXPECT_EQ(archives(), std::set<std::string>());
}

} // namespace
