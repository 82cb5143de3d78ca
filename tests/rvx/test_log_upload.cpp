// The upload pass: batches closed into zip archives, sent to their two routes, deleted only when the
// collector confirms them, and kept, bounded, otherwise.
#include "RecordFixture.h"
#include "ZipReading.h"
#include "support/DebugLogLevel.h"
#include "support/WaitUntil.h"

#include "VeskAnalysis_SDKDemo/TZFileManager.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"
#include "VeskAnalysis_SDKDemo/TZLogService.h"

#include "dispatch/Clock.h"
#include "http/HttpClient.h"

#include <json/json.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using C = analyticscollector::AnalyticsCollector;

// Runs whole upload passes against the fixture's collector. A test writes records through
// TZLogService, calls TZFileUploadService::uploading() on its own thread, then compares what is
// left in the root folders under Documents with what the collector received. The wall clock is
// moved by hand because archive names carry the minute, and the network state is overridden to
// hold archives back. Queue limits, time-out, interval and current clock are process-wide, so they
// are reset by the fixture or by the test that changes them. The later tests cover the thread that
// repeats the pass, the key kept out of logs, and the judging of reply bodies.
class LogUploadTest : public RecordFixture
{
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        TZFileASIUpload::setUploadBaseUrls(collector.baseUrl(), collector.monitorBaseUrl());
        TZFileASIUpload::setUploadTimeout(2.0);
        // The limits are static, so they are reset here against whatever ran earlier and again in
        // TearDown() for whatever runs next.
        TZFileUploadService::setQueueLimits(TZFileUploadService::kMaxArchives, TZFileUploadService::kMaxArchiveBytes);
    }
    void TearDown() override
    {
        TZFileUploadService::setQueueLimits(TZFileUploadService::kMaxArchives, TZFileUploadService::kMaxArchiveBytes);
        RecordFixture::TearDown();
    }

    std::string rootDir(const std::string &root) const { return home + "Documents/" + root + "/"; }

    // Lists names directly under a root, without descending. The set makes comparisons independent
    // of directory order.
    std::set<std::string> rootEntries(const std::string &root) const
    {
        std::set<std::string> names;
        // With an error code the iterator becomes an end iterator when the folder cannot be
        // opened, so a root that does not exist reads as empty instead of throwing.
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(rootDir(root), ignored))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Both roots get a login click and a login, but only NEWRVX gets an event. Tests that look
    // inside the archives rely on that difference to tell the two roots apart.
    void writeRecords()
    {
        for (const char *root : {"RVX", "NEWRVX"}) {
            TZLogService::loginClickWithPath(root);
            TZLogService::loginWithPath(root);
        }
        TZLogService::event(std::string("20140612160000\x01PB06"), "NEWRVX");
        settlePosts();
    }

    // Expected archive name at the starting minute: project, app key, minute, version. Advancing
    // the wall clock by 60 s turns 201406121600 into 201406121601.
    const std::string name = "RVX001_KEY1_201406121600_1.0.13";
};

TEST_F(LogUploadTest, OneOnlinePassSendsBothRootsArchivesAndDeletesTheConfirmedOnes)
{
    writeRecords();
    // Neither a file without the .log ending nor a folder with it may reach the archive, yet
    // neither may keep the batch folder from being removed.
    std::ofstream(rootDir("RVX") + "Log/notes.txt") << "not a record";
    std::filesystem::create_directory(rootDir("RVX") + "Log/sub.log");
    // The body confirms while the status says failure, which shows that the body alone decides
    // about deletion.
    collector.script(C::kMonitorUpload, {C::json(500, "{\"success\":1}")});
    TZFileUploadService::uploading();

    EXPECT_EQ(rootEntries("RVX"), (std::set<std::string>{})) << "no Log, no batch folder, no archive left";
    EXPECT_EQ(rootEntries("NEWRVX"), (std::set<std::string>{})) << "deleted on success 1 even with status 500";

    const auto uploads = collector.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    // RVX is sent first, to the upload route, and NEWRVX second, to the monitor route.
    EXPECT_EQ(uploads[0].route, C::kUpload);
    EXPECT_EQ(uploads[1].route, C::kMonitorUpload);
    for (const auto &upload : uploads) {
        EXPECT_EQ(upload.project(), "RVX001");
        const C::Part *file = upload.file();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileName, name + ".zip");
        // The form field is named after the file too. The two agree here because the archive is
        // sent in the minute it was closed; an older archive shows them differ.
        EXPECT_EQ(file->name, name + ".zip");
        EXPECT_EQ(file->contentType, "application/zip");
        bool readable = false;
        const auto entries = readZipBytes(file->content, root + "/scratch.zip", &readable);
        ASSERT_TRUE(readable);
        std::set<std::string> names;
        for (const auto &entry : entries) {
            names.insert(entry.name);
            EXPECT_EQ(entry.method, Z_DEFLATED) << entry.name;
            // A record file may open with a column header, a prefix line or the text (null).
            // Calling rfind with position 0 looks only at the start, so this is a starts-with
            // test.
            EXPECT_EQ(entry.content.rfind("time\x01", 0) == 0 || entry.content.rfind("#", 0) == 0 ||
                          entry.content.rfind("(null)", 0) == 0,
                      true)
                << entry.name;
        }
        const std::set<std::string> expected =
            upload.route == std::string(C::kUpload) ? std::set<std::string>{"login.log", "loginbut.log"}
                                                    : std::set<std::string>{"event.log", "login.log", "loginbut.log"};
        EXPECT_EQ(names, expected);
    }

    // The collector lists what it received, for a person running the stand-in.
    host::HttpRequest listing;
    listing.url = collector.baseUrl() + C::kReceived;
    const host::HttpResponse answer = host::HttpClient::shared().send(listing);
    ASSERT_TRUE(answer.ok());
    Json::Value received;
    ASSERT_TRUE(Json::Reader().parse(answer.body, received)) << answer.body;
    ASSERT_EQ(received["uploads"].size(), 2u) << answer.body;
    for (Json::ArrayIndex i = 0; i < 2; ++i) {
        EXPECT_EQ(received["uploads"][i]["route"].asString(), uploads[i].route);
        EXPECT_EQ(received["uploads"][i]["file"].asString(), name + ".zip");
        EXPECT_EQ(received["uploads"][i]["bytes"].asUInt64(), uploads[i].file()->content.size());
    }
    // The ad-tracking posts with their fields, as the form carried them.
    std::vector<std::pair<std::string, std::string>> listed;
    // Both sides are flattened into field and value pairs and sorted, because the JSON listing
    // does not keep the order of the form. Vectors rather than sets keep repeated pairs, so a post
    // missing from the listing still shows.
    for (const Json::Value &post : received["posts"])
        if (post["route"].asString() == C::kLogin)
            for (const std::string &field : post["fields"].getMemberNames())
                listed.emplace_back(field, post["fields"][field].asString());
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto &request : collector.requestsTo(C::kLogin))
        for (const auto &field : C::formFields(request.body))
            sent.push_back(field);
    // Without this, two empty lists would compare equal and the check below would prove nothing.
    ASSERT_FALSE(sent.empty());
    std::sort(listed.begin(), listed.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(listed, sent) << answer.body;
}

TEST_F(LogUploadTest, UnconfirmedArchivesStay)
{
    struct Case
    {
        const char *what;
        loopbackhttp::ScriptedReply reply;
    };
    // A confirming body that arrives too late: the reply is held for 1.5 s while the time-out set
    // below is 0.4 s, so the archive must stay although the collector answered success 1.
    auto slow = C::json(200, "{\"success\":1}");
    slow.faults.delaySeconds = 1.5;
    const std::vector<Case> cases = {
        {"success 0", C::json(200, "{\"success\":0}")},
        {"HTML", loopbackhttp::ScriptedReply(500, {}, "<html><body>error</body></html>")},
        {"an array", C::json(200, "[1]")},
        {"success 2", C::json(200, "{\"success\":2}")},
        {"a closed connection", C::closedConnection()},
        {"a time-out", slow},
        // Past the JSON reader's stack limit, and past what any reply should be (DECISIONS D28: the archive
        // waits).
        {"JSON nested 100,000 deep", C::json(200, std::string(100000, '[') + std::string(100000, ']'))},
        {"10 MB of '['", C::json(200, std::string(10u << 20, '['))},
    };
    TZFileASIUpload::setUploadTimeout(0.4);
    for (const Case &c : cases) {
        // The clock stands still across the cases, so each one closes an archive of the same name.
        // An archive left by the case before would hold that name and satisfy the check without
        // this case's reply being tested.
        std::filesystem::remove_all(home + "Documents");
        collector.script(C::kUpload, {c.reply});
        TZLogService::sdkStartwithPath("RVX");
        TZFileUploadService::uploading();
        EXPECT_EQ(rootEntries("RVX"), (std::set<std::string>{name + ".zip"})) << c.what;
    }
    // Each success reading of 1 deletes: true and "1".
    for (const char *body : {"{\"success\":true}", "{\"success\":\"1\"}"}) {
        collector.script(C::kUpload, {C::json(200, body)});
        TZLogService::sdkStartwithPath("RVX");
        // The archive kept by the last case above is still there under the 16:00 name. Moving on a
        // minute gives the new batch its own name, so the first round has two archives to send and
        // both must be gone afterwards.
        host::WallClock::advance(60);
        TZFileUploadService::uploading();
        EXPECT_TRUE(rootEntries("RVX").empty()) << body;
    }
}

TEST_F(LogUploadTest, OfflineArchivesWaitForTheNextOnlinePassWithABatch)
{
    writeRecords();
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    TZFileUploadService::uploading();
    // Being offline stops only the sending: the batch is still closed into an archive, and the Log
    // folder is gone.
    EXPECT_EQ(rootEntries("RVX"), (std::set<std::string>{name + ".zip"}));
    EXPECT_EQ(collector.uploads().size(), 0u);

    // Online, but no Log folder and no realm: nothing is sent though archives wait.
    host::NetworkState::setOverride(host::NetworkStatus{true, true});
    // With no realm the pass takes no process sample, which would otherwise create a new batch and
    // so trigger the sending this step must not see.
    TZRVXGameinfo::sharedInstance()->setAppgamerealm(std::nullopt);
    host::WallClock::advance(60);
    TZFileUploadService::uploading();
    EXPECT_EQ(collector.uploads().size(), 0u);

    // Never sent: an upper-case extension and a folder named like an archive.
    std::ofstream(rootDir("RVX") + "X.ZIP") << "x";
    std::filesystem::create_directory(rootDir("RVX") + "a.zip");

    host::WallClock::advance(60);
    // Only RVX gets a new batch. NEWRVX still has an archive from the first pass, but without a
    // batch of its own it is not sent, which is why both requests below go to RVX's route.
    TZLogService::sdkStartwithPath("RVX");
    TZFileUploadService::uploading();
    const auto uploads = collector.uploads();
    ASSERT_EQ(uploads.size(), 2u) << "the old and the new archive, one request each";
    std::set<std::string> fileNames;
    for (const auto &upload : uploads) {
        EXPECT_EQ(upload.route, C::kUpload);
        fileNames.insert(upload.file()->fileName);
        // The field name comes from the minute of the sending pass, the file name from the archive
        // itself. After two advances of 60 s the pass runs at 16:02, so the archive closed at
        // 16:00 travels under a 16:02 field name.
        EXPECT_EQ(upload.file()->name, "RVX001_KEY1_201406121602_1.0.13.zip") << "the later minute";
    }
    EXPECT_EQ(fileNames, (std::set<std::string>{name + ".zip", "RVX001_KEY1_201406121602_1.0.13.zip"}));
    EXPECT_EQ(rootEntries("RVX"), (std::set<std::string>{"X.ZIP", "a.zip"}));
}

TEST_F(LogUploadTest, ASecondPassInOneMinuteNeverOverwritesAnUnsentArchive)
{
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    TZLogService::sdkStartwithPath("RVX");
    TZFileUploadService::uploading();
    const std::string first = readFile(rootDir("RVX") + name + ".zip");
    // A different record kind from the first pass, so an overwritten archive would have different
    // bytes and fail the comparison below.
    TZLogService::loginClickWithPath("RVX");
    TZFileUploadService::uploading();
    EXPECT_EQ(readFile(rootDir("RVX") + name + ".zip"), first);
    EXPECT_TRUE(std::filesystem::exists(rootDir("RVX") + "Log/loginbut.log")) << "the batch waits for the next minute";
    host::WallClock::advance(60);
    TZFileUploadService::uploading();
    // One minute later the waiting batch gets the free name ending its minute in 01, and the first
    // archive is still beside it.
    EXPECT_EQ(rootEntries("RVX"), (std::set<std::string>{name + ".zip", "RVX001_KEY1_201406121601_1.0.13.zip"}));
}

TEST_F(LogUploadTest, WhatAKilledPassLeftIsPackedOrRemoved)
{
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    // A batch folder moved away but never packed, and one whose archive was already written.
    const std::string leftover = "RVX001_KEY1_201406121500_1.0.13";
    // This folder has no archive, so its rows exist nowhere else: it must be packed, and under its
    // own 15:00 name rather than the current minute's.
    std::filesystem::create_directories(rootDir("RVX") + leftover);
    std::ofstream(rootDir("RVX") + leftover + "/start.log") << "row\n";
    TZLogService::sdkStartwithPath("NEWRVX");
    TZFileUploadService::uploading();
    // Here the archive of the same name already exists from the pass above, so the folder must be
    // removed without being packed again. Its row differs from what the archive holds, so
    // repacking would change the bytes compared at the end.
    std::filesystem::create_directories(rootDir("NEWRVX") + name);
    std::ofstream(rootDir("NEWRVX") + name + "/start.log") << "row\n";
    // A half-written temporary archive must be removed, neither sent nor renamed into place.
    std::ofstream(rootDir("NEWRVX") + name + ".zip.tmp-99999") << "half";
    // Read before the second pass, to have the bytes that pass must leave alone.
    const std::string packed = readFile(rootDir("NEWRVX") + name + ".zip");
    host::WallClock::advance(60);
    TZFileUploadService::uploading();
    EXPECT_EQ(rootEntries("RVX"), (std::set<std::string>{leftover + ".zip"}));
    EXPECT_EQ(readZipBytes(readFile(rootDir("RVX") + leftover + ".zip"), root + "/s.zip").at(0).content, "row\n");
    EXPECT_EQ(rootEntries("NEWRVX"), (std::set<std::string>{name + ".zip"}));
    EXPECT_EQ(readFile(rootDir("NEWRVX") + name + ".zip"), packed);
}

TEST_F(LogUploadTest, TheQueueIsBoundedOldestFirst)
{
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    // Three archives at most, with a byte limit far above what these small batches need, so only
    // the count can cause a drop.
    TZFileUploadService::setQueueLimits(3, 1024 * 1024);
    std::vector<std::string> names;
    for (int minute = 0; minute < 5; ++minute) {
        TZLogService::sdkStartwithPath("RVX");
        // The name is built from the current minute, so it is taken before the clock moves. Five
        // passes give 16:00 to 16:04, and a limit of three leaves 16:02, 16:03 and 16:04.
        names.push_back(TZFileUploadService::getNewZipName() + ".zip");
        TZFileUploadService::uploading();
        host::WallClock::advance(60);
    }
    EXPECT_EQ(rootEntries("RVX"), (std::set<std::string>{names[2], names[3], names[4]}));

    // The byte bound: archives of about 2.4 KiB each (random letters barely compress) under a 4 KiB
    // bound: each new one drops what came before it.
    TZFileUploadService::setQueueLimits(64, 4096);
    // The fixed seed gives the same letters, and so about the same archive size, on every run.
    std::mt19937 random(7);
    std::string big;
    // One of 26 letters carries about 4.7 bits, so 4000 of them cannot shrink much below 2350
    // bytes. One such archive fits under 4096 bytes and two do not.
    for (int i = 0; i < 4000; ++i)
        big += static_cast<char>('a' + random() % 26);
    for (int i = 0; i < 3; ++i) {
        TZLogService::event(big + std::to_string(i), "RVX");
        TZFileUploadService::uploading();
        host::WallClock::advance(60);
    }
    uint64_t total = 0;
    for (const std::string &entry : rootEntries("RVX"))
        total += std::filesystem::file_size(rootDir("RVX") + entry);
    EXPECT_LE(total, 4096u);
    // The three small archives from the first half are older than the big ones, so they have been
    // dropped as well and only the newest big archive is left.
    EXPECT_EQ(rootEntries("RVX").size(), 1u);
}

TEST_F(LogUploadTest, ArchiveNamesKeepTheAppKeyInsideTheRoot)
{
    strAppkey.set(std::string("../a/b..c"));
    // Each dot and slash becomes one underscore: "../a/b..c" turns into "___a_b__c", and the
    // separator after RVX001 adds the fourth underscore in front of the a. No path step survives
    // in the name.
    EXPECT_EQ(TZFileUploadService::getNewZipName(), "RVX001____a_b__c_201406121600_1.0.13");
    strAppkey.set(std::nullopt);
    // An unset key still fills its field, so the name keeps its four parts.
    EXPECT_EQ(TZFileUploadService::getNewZipName(), "RVX001_(null)_201406121600_1.0.13");
    EXPECT_TRUE(host::isUuidText(TZFileASIUpload::uuid()));
    EXPECT_NE(TZFileASIUpload::uuid(), TZFileASIUpload::uuid());
}

TEST_F(LogUploadTest, APassSamplesTheProcessOnlyWithARealmWhileActive)
{
    ONLINE_FLAG.store(true);
    TZRVXGameinfo::sharedInstance()->setAppgamerealm(std::string(""));
    TZFileUploadService::uploading();
    EXPECT_EQ(collector.uploads().size(), 0u) << "no realm, no records: nothing to close or send";
    TZRVXGameinfo::sharedInstance()->setAppgamerealm(std::string("s1"));
    host::WallClock::advance(60);
    TZFileUploadService::uploading();
    // Cleared before the first ASSERT, since a failing ASSERT leaves the test at once and the flag
    // would stay set for later tests.
    ONLINE_FLAG.store(false);
    const auto uploads = collector.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto &upload : uploads) {
        const auto entries = readZipBytes(upload.file()->content, root + "/s.zip");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "online.log");
        EXPECT_EQ(split(lines(entries[0].content).at(1)).at(15), "s1");
    }
}

TEST_F(LogUploadTest, TheUploadThreadRunsAPassEachInterval)
{
    TZFileUploadService::setInterval(0.05);
    // The count runs on across tests in the process, so progress is measured from its value here.
    const int before = TZFileUploadService::passCount();
    TZFileUploadService::Threadrun();
    // Started twice on purpose: the single stopThread() below must still leave no thread running.
    TZFileUploadService::Threadrun();
    // Real time, so that a thread that never runs a pass fails the test after 10 s instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TZFileUploadService::passCount() < before + 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    TZFileUploadService::stopThread();
    TZFileUploadService::setInterval(60);
    EXPECT_GE(TZFileUploadService::passCount(), before + 3);
    EXPECT_FALSE(TZFileUploadService::isThreadRunning());
}

// The upload thread keeps to the clock its ticks were read from, though another becomes the current one:
// whether a tick went by during a pass is asked of that clock, whichever way the two disagree. A tick
// reached in time keeps the thread on it; ticks missed while the thread was held are skipped, not made
// up, and the interval counts again on the current clock.
TEST_F(LogUploadTest, TheUploadThreadSkipsMissedTicksOnItsOwnClockWhateverTheCurrentOneReads)
{
    struct Case
    {
        const char *what;
        double currentAhead; // of the thread's clock; both start at the same time
        double moved;        // the thread's clock, the interval being 10 s
        bool staysOnItsClock;
    };
    // With ticks every 10 s, moving 10 reaches the first tick and the thread then waits for 20 on
    // the same clock. Moving 35 passes the ticks at 10, 20 and 30 at once; a single pass runs and
    // the wait moves to the current clock.
    const Case cases[] = {{"the current clock ahead, the tick reached in time", 500, 10, true},
                          {"the current clock behind, three ticks missed", -500, 35, false}};
    TZFileUploadService::setInterval(10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host::ManualClock counted;
        host::ManualClock current;
        current.advance(c.currentAhead);
        host::Clock::setCurrent(&counted);
        const int before = TZFileUploadService::passCount();
        TZFileUploadService::Threadrun();
        // The thread must already be waiting on its clock before the current one is swapped, or it
        // could take its first tick from the wrong clock. EXPECT rather than ASSERT, so that the
        // thread is stopped and the clock put back even after a failure.
        EXPECT_TRUE(testsupport::waitUntil([&] { return counted.waiterCount() == 1; }));
        host::Clock::setCurrent(&current);
        counted.advance(c.moved);
        // One pass, after which the thread waits for its next tick on one clock or the other.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return TZFileUploadService::passCount() > before && counted.waiterCount() + current.waiterCount() == 1;
        }));
        // The wait above accepts more than one pass, so the exact count is checked here: missed
        // ticks must not be made up.
        EXPECT_EQ(TZFileUploadService::passCount(), before + 1);
        EXPECT_EQ(counted.waiterCount(), c.staysOnItsClock ? 1 : 0);
        // Both clocks are locals of this round. The thread has to stop waiting on them, and the
        // current clock has to stop pointing at one, before they are destroyed.
        TZFileUploadService::stopThread();
        host::Clock::setCurrent(nullptr);
    }
    TZFileUploadService::setInterval(60);
}

TEST_F(LogUploadTest, LogsNeverShowTheAppKey)
{
    strAppkey.set(std::string("SECRETKEY42"));
    // An archive kept for the next try is a debug line; no line of either level shows the key.
    const testsupport::DebugLogLevel debugLevel;
    testing::internal::CaptureStderr();
    // With room for one archive, the second offline pass drops the 16:00 archive, which produces
    // the "dropped" line looked for below.
    TZFileUploadService::setQueueLimits(1, 1024 * 1024);
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    for (int i = 0; i < 2; ++i) {
        TZLogService::loginWithPath("RVX");
        TZFileUploadService::uploading();
        host::WallClock::advance(60);
    }
    host::NetworkState::setOverride(host::NetworkStatus{true, true});
    // The connection is closed without a reply, so the archive stays and the "kept" line is
    // logged.
    collector.script(C::kUpload, {C::closedConnection()});
    TZLogService::loginWithPath("RVX");
    TZLogService::loginWithPath("NEWRVX"); // and its login post, which carries the key
    TZFileUploadService::uploading();
    settlePosts();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("SECRETKEY42"), std::string::npos) << log;
    EXPECT_NE(log.find("RVX/RVX001_*_201406121600_1.0.13.zip dropped"), std::string::npos) << log;
    EXPECT_NE(log.find("kept"), std::string::npos) << log;
    // Shows that the key was really in use: it went out in the login post, so its absence from the
    // log is not due to an unset key.
    EXPECT_EQ(C::field(collector.requestsTo(C::kLogin).at(0).body, "secretkey"), "SECRETKEY42");
    // The key may contain underscores itself, so everything between the project and the minute is
    // replaced by one asterisk. A name without this shape is not echoed at all, as the next check
    // shows.
    EXPECT_EQ(TZFileUploadService::loggedName("RVX001_a_b_201406121600_1.0.13"), "RVX001_*_201406121600_1.0.13");
    EXPECT_EQ(TZFileUploadService::loggedName("other.zip"), "(an archive)");
}

TEST(UploadJudgeTest, OnlyASuccessReadingOneConfirms)
{
    // 1.5 confirms as well, so the value is not compared with 1 exactly.
    for (const char *yes : {"{\"success\":1}", "{\"success\":true}", "{\"success\":\"1\"}", "{\"success\":1.5}"})
        EXPECT_TRUE(TZFileASIUpload::uploadConfirmed(yes)) << yes;
    // The whole body has to be one JSON object: text after a confirming object voids it, and so
    // does an empty body.
    for (const char *no : {"{\"success\":0}", "{}", "[1]", "<html>", "", "{\"success\":\"yes\"}", "{\"success\":[1]}",
                           "{\"success\":1} trailing"})
        EXPECT_FALSE(TZFileASIUpload::uploadConfirmed(no)) << no;
}

} // namespace
