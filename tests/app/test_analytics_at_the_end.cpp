// The end of a counted run of the publisher build while the analytics' collector holds its uploads up: the
// upload thread is in a send that gets no answer, or one that comes byte by byte, when the run ends, and
// the process still ends at once (DECISIONS D40, DECISIONS D42); the archives wait on disk and go at a
// later start. The end is for good, so it runs in a process of its own (a death test), ended as main ends
// it.
#include "PublisherLaunchTest.h"

#include "process/ProcessExit.h"
#include "support/ImageCompare.h"
#include "support/WaitingArchives.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

using C = analyticscollector::AnalyticsCollector;
using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point s_endBegan;

// Runs at std::exit, before the statics' destructors.
void sayHowLongTheEndTook()
{
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - s_endBegan).count();
    std::fprintf(stderr, "the statics were torn down %s (%.2f s)\n",
                 seconds < 2.0 ? "within 2 s" : "after more than 2 s", seconds);
}

class AnalyticsAtTheEnd : public PublisherLaunchTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void TearDown() override
    {
        TZFileUploadService::setInterval(60);
        PublisherLaunchTest::TearDown();
    }

    // How the collector answers the uploads: never ("silent"), or byte by byte ("slow").
    loopbackhttp::ScriptedReply collectorReply() const
    {
        return std::string(GetParam()) == "silent" ? C::heldConfirmation([] { return false; })
                                                   : C::slowConfirmation();
    }
};

TEST_P(AnalyticsAtTheEnd, ACollectorThatHoldsTheUploadsUpDoesNotHoldTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Known to this process and to the one the death test starts.
    const std::string home = testsupport::outputDir() + "/analytics-at-the-end-" + GetParam();
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(home);
            collector.script(C::kUpload, {collectorReply()}, true);
            collector.script(C::kMonitorUpload, {collectorReply()}, true);
            // The upload thread's first pass a second of the run's clock after the launch.
            TZFileUploadService::setInterval(1);
            launch("Info-publisher.plist", home);
            if (!runUntil([&] { return !collector.requestsTo(C::kUpload).empty(); }))
                std::_Exit(3);
            std::atexit(sayHowLongTheEndTook);
            // The run's end, as the runner's: the session goes, then main ends the process.
            s_endBegan = SteadyClock::now();
            session.reset();
            host::ProcessExit::end(0);
        },
        ::testing::ExitedWithCode(0), "the statics were torn down within 2 s");
    // The upload thread's pass closed both roots' batches; nothing was confirmed.
    const std::set<std::string> waiting = testsupport::waitingArchives(home);
    for (const std::string root : {"RVX/", "NEWRVX/"}) {
        EXPECT_TRUE(std::any_of(waiting.begin(), waiting.end(),
                                [&](const std::string &archive) { return archive.rfind(root, 0) == 0; }))
            << "an archive waits under " << root;
    }

    // A later start, with the collector that answers: the run's end sends what waits, and deletes it.
    launch("Info-publisher.plist", home);
    endRun();
    EXPECT_TRUE(testsupport::waitingArchives(home).empty());
    std::set<std::string> received;
    for (const C::Upload &upload : collector.uploads()) {
        if (const C::Part *file = upload.file())
            received.insert((upload.route == C::kUpload ? "RVX/" : "NEWRVX/") + file->fileName);
    }
    for (const std::string &archive : waiting)
        EXPECT_EQ(received.count(archive), 1u) << archive;
}

INSTANTIATE_TEST_SUITE_P(Collectors, AnalyticsAtTheEnd, ::testing::Values("silent", "slow"));

} // namespace
