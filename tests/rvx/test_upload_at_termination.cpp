// The upload when the app terminates, against a collector that holds the app up: the upload thread's
// request in flight is cancelled and the thread joined, the last pass closes its batch whole and its
// requests share one deadline, and every archive not confirmed waits on disk for a later pass.
#include "RecordFixture.h"
#include "support/WaitingArchives.h"

#include "Tzlib/Tzlib.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"
#include "VeskAnalysis_SDKDemo/TZLogService.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

namespace {

using C = analyticscollector::AnalyticsCollector;

class UploadAtTerminationTest : public RecordFixture
{
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        Tzlib::resetForTesting();
        TZFileASIUpload::setUploadBaseUrls(collector.baseUrl(), collector.monitorBaseUrl());
        // Short for the test, long beside the time the termination allows.
        TZFileASIUpload::setUploadTimeout(5);
        TZFileUploadService::setInterval(0.05);
    }
    void TearDown() override
    {
        *released = true;
        TZFileUploadService::stopThread();
        TZFileUploadService::setAfterPassHook(nullptr);
        TZFileUploadService::setInterval(60);
        TZFileASIUpload::setUploadTimeout(60);
        Tzlib::resetForTesting();
        RecordFixture::TearDown();
    }

    // A record in the Log folder of each root.
    void writeRecords()
    {
        for (const char *root : {"RVX", "NEWRVX"})
            TZLogService::loginClickWithPath(root);
        settlePosts();
    }

    std::set<std::string> archives() const { return testsupport::waitingArchives(home); }

    bool hasBatch(const char *root) const { return std::filesystem::exists(home + "Documents/" + root + "/Log"); }

    // "RVX/<archive>.zip" of the archives each root's route received after its first `bi` and `monitor`.
    std::set<std::string> receivedSince(size_t bi, size_t monitor) const
    {
        std::set<std::string> names;
        size_t seen[2] = {0, 0};
        for (const C::Upload &upload : collector.uploads()) {
            const bool toBi = upload.route == C::kUpload;
            const C::Part *file = upload.file();
            if (seen[toBi ? 0 : 1]++ >= (toBi ? bi : monitor) && file)
                names.insert((toBi ? "RVX/" : "NEWRVX/") + file->fileName);
        }
        return names;
    }

    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(UploadAtTerminationTest, TheUploadThreadsSendIsCancelledAndTheLastPassSharesOneDeadline)
{
    struct Case
    {
        const char *what;
        loopbackhttp::ScriptedReply reply;
    };
    const std::vector<Case> cases = {
        {"a collector that never answers", C::heldConfirmation([flag = released] { return flag->load(); })},
        {"a collector that answers byte by byte", C::slowConfirmation()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home + "Documents");
        collector.script(C::kUpload, {c.reply}, true);
        collector.script(C::kMonitorUpload, {c.reply}, true);
        // Two archives wait under each root, closed a minute apart while offline.
        host::NetworkState::setOverride(host::NetworkStatus{false, false});
        for (int pass = 0; pass < 2; ++pass) {
            writeRecords();
            TZFileUploadService::uploading();
            host::WallClock::advance(60);
        }
        host::NetworkState::setOverride(host::NetworkStatus{true, true});
        ASSERT_EQ(archives().size(), 4u);
        const size_t before = collector.uploads().size();

        // The upload thread's pass is sending its first archive when the app terminates.
        writeRecords();
        TZFileUploadService::Threadrun();
        ASSERT_TRUE(collector.waitForRequests(C::kUpload, collector.requestsTo(C::kUpload).size() + 1, 30));
        // A batch for the last pass to close (under "NEWRVX" the thread's pass has yet to close its own).
        host::WallClock::advance(60);
        TZLogService::loginClickWithPath("RVX");
        settlePosts();
        Tzlib::willTerminate();

        EXPECT_FALSE(TZFileUploadService::isThreadRunning());
        // One request of the thread's pass, cancelled; one of the last pass, which used up its time.
        EXPECT_EQ(collector.uploads().size(), before + 2);
        // Both passes closed their batches whole, and nothing was confirmed: 2 + 1 + 1 under "RVX", 2 + 1
        // under "NEWRVX".
        EXPECT_FALSE(hasBatch("RVX"));
        EXPECT_FALSE(hasBatch("NEWRVX"));
        const std::set<std::string> waiting = archives();
        EXPECT_EQ(waiting.size(), 7u);

        // A later start, with a collector that answers: everything waiting is sent and deleted.
        collector.script(C::kUpload, {C::json(200, "{\"success\":1}")});
        collector.script(C::kMonitorUpload, {C::json(200, "{\"success\":1}")});
        const size_t bi = collector.requestsTo(C::kUpload).size();
        const size_t monitor = collector.requestsTo(C::kMonitorUpload).size();
        host::WallClock::advance(60);
        writeRecords();
        TZFileUploadService::uploading();
        EXPECT_TRUE(archives().empty());
        const std::set<std::string> sent = receivedSince(bi, monitor);
        for (const std::string &archive : waiting)
            EXPECT_EQ(sent.count(archive), 1u) << archive;
    }
}

// An upload thread that has not ended by the deadline, though it is outside a pass: no last pass runs, so
// the batches stay as they are for a later start, nothing is packed or sent, and one line says so.
TEST_F(UploadAtTerminationTest, NoLastPassWhileTheUploadThreadHasNotEnded)
{
    collector.script(C::kUpload, {C::json(200, "{\"success\":1}")}, true);
    collector.script(C::kMonitorUpload, {C::json(200, "{\"success\":1}")}, true);
    auto held = std::make_shared<std::atomic<bool>>(false);
    TZFileUploadService::setAfterPassHook([held, flag = released] {
        held->store(true);
        for (int i = 0; i < 3000 && !flag->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    TZFileUploadService::Threadrun();
    for (int i = 0; i < 3000 && !held->load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held->load()) << "the upload thread ran no pass";

    // Records of a later minute, which a pass would close into new archives.
    host::WallClock::advance(60);
    writeRecords();
    const std::set<std::string> waiting = archives();
    const size_t uploads = collector.uploads().size();
    testing::internal::CaptureStderr();
    Tzlib::willTerminate();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(TZFileUploadService::isThreadRunning());
    EXPECT_TRUE(hasBatch("RVX"));
    EXPECT_TRUE(hasBatch("NEWRVX"));
    EXPECT_EQ(archives(), waiting);
    EXPECT_EQ(collector.uploads().size(), uploads);
    const std::string said = "rvx: no last upload pass: the upload thread did not end in time";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_EQ(log.find("rvx: "), log.rfind("rvx: ")) << "one line\n" << log;
}

} // namespace
