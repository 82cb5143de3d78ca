// Resumable downloads against a loopback file server: cuts, resumes, servers that ignore or misreport
// ranges, changed files, files beyond the size limit, and a target that only ever holds a whole file.
#include "LoopbackHttpServer.h"

#include "dispatch/MainQueue.h"
#include "http/HttpDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using host::DownloadCallbacks;
using host::DownloadRequest;
using host::HttpDownload;
using host::HttpError;
using host::HttpResponse;
using loopbackhttp::LoopbackHttpServer;
using loopbackhttp::ServedFile;

constexpr size_t kMiB = 1024 * 1024;

// Uses a generator with a fixed seed, so a file is the same on every run while another seed gives
// other bytes. A part of one file joined to the tail of another therefore fails a plain
// comparison.
std::string randomBytes(size_t size, unsigned seed)
{
    std::string out(size, '\0');
    std::mt19937 rng(seed);
    for (char &c : out) {
        c = static_cast<char>(rng());
    }
    return out;
}

// A file that cannot be opened reads as an empty string, so absence is checked with exists() and
// not through this.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class HttpDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = std::string(VANTOR_TEST_OUTPUT_DIR) + "/download_" + name;
        // Removes what an earlier run left here; a leftover part could make the first request ask
        // for a range.
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        target = dir + "/patch.zip";
        source = randomBytes(3 * kMiB, 11);
    }

    // One attempt; records every progress report.
    HttpResponse attempt(const std::string &path)
    {
        progress.clear();
        // The callbacks fire before run() returns, so tests read these flags straight after the
        // call; without the reset they could still show the previous attempt.
        succeeded = failed = false;
        DownloadRequest request;
        request.url = server.url(path);
        request.target = target;
        request.maxBytes = maxBytes;
        DownloadCallbacks callbacks;
        callbacks.progress = [this](int64_t bytes, int64_t total) { progress.emplace_back(bytes, total); };
        callbacks.success = [this](const std::string &) { succeeded = true; };
        callbacks.failure = [this](const HttpResponse &) { failed = true; };
        return HttpDownload::run(request, callbacks);
    }

    // Leaves the first megabyte of `source` in the part, as a download cut there would.
    void cutAtOneMebibyte(const std::string &path)
    {
        // Needs an absent target, so a test that calls this in a loop removes the finished file
        // first. A fatal assertion in here ends only this helper, not the calling test.
        ServedFile cut{source};
        // The next request sends this tag as If-Range: a file served later under "v1" counts as
        // unchanged, one under another tag as changed.
        cut.etag = "\"v1\"";
        cut.faults.dropAfter = kMiB;
        server.serveFile(path, cut);
        const HttpResponse first = attempt(path);
        ASSERT_FALSE(first.ok());
        ASSERT_TRUE(failed);
        ASSERT_FALSE(exists(target)) << "the target never holds a partial file";
        ASSERT_EQ(readFile(HttpDownload::partPath(target)).size(), kMiB);
        // Drops the cut request, so requests().at(0) is afterwards the resuming one.
        server.clearRequests();
    }

    LoopbackHttpServer server;
    std::string dir, target, source;
    std::vector<std::pair<int64_t, int64_t>> progress;
    bool succeeded = false, failed = false;
    // Zero sets no limit: with this default the whole 3 MiB files go through.
    int64_t maxBytes = 0;
};

TEST_F(HttpDownloadTest, ACutDownloadResumesFromItsPartAndEndsEqualToTheSource)
{
    cutAtOneMebibyte("/patch.zip");
    ServedFile whole{source};
    whole.etag = "\"v1\"";
    server.serveFile("/patch.zip", whole);

    const HttpResponse second = attempt("/patch.zip");
    ASSERT_TRUE(second.ok()) << second.errorMessage;
    EXPECT_TRUE(succeeded);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The part holds bytes 0 to 1048575 (1024 * 1024 of them), so the first missing byte is number
    // 1048576; the open end asks for all the rest.
    EXPECT_EQ(requests[0].header("Range"), "bytes=1048576-");
    EXPECT_EQ(requests[0].header("If-Range"), "\"v1\"");
    EXPECT_EQ(second.status, 206);
    EXPECT_TRUE(readFile(target) == source);
    EXPECT_FALSE(exists(HttpDownload::partPath(target)));
    EXPECT_FALSE(exists(HttpDownload::metaPath(target)));
    ASSERT_FALSE(progress.empty());
    // The first report is already (1048576, 3145728): its total is the whole file, not the 2 MiB
    // still to come.
    EXPECT_EQ(progress.front(), (std::pair<int64_t, int64_t>(kMiB, 3 * kMiB))) << "progress counts the resumed part";
    EXPECT_EQ(progress.back(), (std::pair<int64_t, int64_t>(3 * kMiB, 3 * kMiB)));
}

TEST_F(HttpDownloadTest, RepliesThatDoNotJoinThePartStartOverFromByteZero)
{
    struct Case
    {
        const char *name;
        ServedFile file;
        bool sendsRange;
    };
    ServedFile ignoresRange{source};
    ignoresRange.honourRange = false;
    ServedFile wrongOffset{source};
    wrongOffset.etag = "\"v1\"";
    // The ETag still matches, so the offset in the reply is the sign that it does not fit the
    // part.
    wrongOffset.rangeShift = -4096;
    // As long as the source but with other bytes, so a wrong join would have the right size and
    // show only in the content.
    const std::string changed = randomBytes(3 * kMiB, 99);
    ServedFile newVersion{changed};
    newVersion.etag = "\"v2\"";
    ServedFile joinsAnotherVersion{changed};
    joinsAnotherVersion.etag = "\"v2\"";
    // The server sends a 206 although If-Range names "v1", so the client has to notice the new
    // ETag in the reply itself.
    joinsAnotherVersion.ignoreIfRange = true;
    // This file ends at 524288, before the part does at 1048576, so the range cannot be met even
    // though the ETag is the same.
    ServedFile shorter{source.substr(0, 512 * 1024)};
    shorter.etag = "\"v1\"";
    const Case cases[] = {
        {"server ignores Range (200)", ignoresRange, true},
        {"206 at another offset", wrongOffset, true},
        {"changed ETag, If-Range answered with 200", newVersion, true},
        {"206 of a new version (ETag moved) from a server ignoring If-Range", joinsAnotherVersion, true},
        {"416 for a part longer than the file", shorter, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cutAtOneMebibyte("/patch.zip");
        server.serveFile("/patch.zip", c.file);
        const HttpResponse response = attempt("/patch.zip");
        ASSERT_TRUE(response.ok()) << response.errorMessage;
        EXPECT_TRUE(readFile(target) == c.file.content);
        EXPECT_EQ(server.requests().at(0).header("Range"), "bytes=1048576-");
        // The count starts again with the file: the shorter one ends at 524288, not at 1048576 +
        // 524288 = 1572864.
        EXPECT_EQ(progress.back().first, static_cast<int64_t>(c.file.content.size()));
        // cutAtOneMebibyte() asserts that no target exists, so the finished file has to go before
        // the next case.
        std::remove(target.c_str());
    }
}

TEST_F(HttpDownloadTest, AChangedLastModifiedGuardsTheRangeWhenThereIsNoETag)
{
    ServedFile cut{source};
    cut.lastModified = "Wed, 01 Jan 2025 00:00:00 GMT";
    cut.faults.dropAfter = kMiB;
    server.serveFile("/p", cut);
    ASSERT_FALSE(attempt("/p").ok());
    server.clearRequests();
    // At 2 MiB the new file is longer than the 1 MiB part, so the range by itself could be served;
    // the changed date is what rules it out.
    const std::string changed = randomBytes(2 * kMiB, 5);
    ServedFile now{changed};
    now.lastModified = "Thu, 02 Jan 2025 00:00:00 GMT";
    server.serveFile("/p", now);
    ASSERT_TRUE(attempt("/p").ok());
    EXPECT_EQ(server.requests().at(0).header("If-Range"), "Wed, 01 Jan 2025 00:00:00 GMT");
    EXPECT_TRUE(readFile(target) == changed);
}

TEST_F(HttpDownloadTest, APartLeftByAnotherAddressIsNotJoined)
{
    // The part lies at a path derived from the target, not from the address, so the part of
    // /old.zip waits exactly where the download of /new.zip looks for one.
    cutAtOneMebibyte("/old.zip");
    const std::string other = randomBytes(2 * kMiB, 3);
    server.serveFile("/new.zip", ServedFile{other});
    ASSERT_TRUE(attempt("/new.zip").ok());
    EXPECT_FALSE(server.requests().at(0).hasHeader("Range"));
    EXPECT_TRUE(readFile(target) == other);
}

TEST_F(HttpDownloadTest, WithoutContentLengthTheExpectedTotalStaysZeroUntilDone)
{
    ServedFile chunked{source};
    chunked.faults.noContentLength = true;
    server.serveFile("/c", chunked);
    ASSERT_TRUE(attempt("/c").ok());
    ASSERT_GE(progress.size(), 2u);
    // Leaves out the last report, the one that carries the total. Writing i + 1 < size() also
    // holds for an empty list, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(progress[i].second, 0) << i;
    }
    EXPECT_EQ(progress.back(), (std::pair<int64_t, int64_t>(3 * kMiB, 3 * kMiB)));
    EXPECT_TRUE(readFile(target) == source);
}

// A download redirected to another origin (another port of the loopback host) takes no cookie,
// authorization, key or sign along, nor back to its first origin later in the chain; within one origin
// everything goes on.
TEST_F(HttpDownloadTest, ARedirectToAnotherOriginTakesNoCredentialAlong)
{
    // The chain runs from /patch.zip to /moved.zip on the first server, then to /mirror.zip on
    // this one and back to /back.zip on the first. Only the step to /moved.zip stays within one
    // origin.
    LoopbackHttpServer other;
    other.route("GET", "/mirror.zip", loopbackhttp::ScriptedReply{302, {{"Location", server.url("/back.zip")}}, ""});
    server.route("GET", "/patch.zip", loopbackhttp::ScriptedReply{302, {{"Location", "/moved.zip"}}, ""});
    server.route("GET", "/moved.zip", loopbackhttp::ScriptedReply{307, {{"Location", other.url("/mirror.zip")}}, ""});
    server.serveFile("/back.zip", ServedFile{source});

    DownloadRequest request;
    request.url = server.url("/patch.zip");
    request.target = target;
    request.headers = {{"Cookie", "session=SECRET"}, {"Authorization", "Bearer SECRET"}, {"sign", "SECRET"},
                       {"app_key", "SECRET"}, {"Accept", "application/zip"}};
    ASSERT_TRUE(HttpDownload::run(request, DownloadCallbacks()).ok());
    EXPECT_TRUE(readFile(target) == source);

    // Joins the four values so that one comparison covers them all.
    const auto credentials = [](const loopbackhttp::RecordedRequest &r) {
        return r.header("Cookie") + r.header("Authorization") + r.header("sign") + r.header("app_key");
    };
    ASSERT_EQ(server.requestsTo("/moved.zip").size(), 1u);
    EXPECT_EQ(credentials(server.requestsTo("/moved.zip")[0]), "session=SECRETBearer SECRETSECRETSECRET");
    // The braces copy both requests into a list that lives as long as the loop, so r does not
    // refer into temporary results. at(0) throws if a hop was not made.
    for (const loopbackhttp::RecordedRequest &r :
         {other.requestsTo("/mirror.zip").at(0), server.requestsTo("/back.zip").at(0)}) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(credentials(r), "");
        EXPECT_EQ(r.header("Accept"), "application/zip");
    }
}

TEST_F(HttpDownloadTest, AFileBeyondTheLimitIsRefusedAndLeavesNoPartBehind)
{
    ServedFile announced{source};
    announced.etag = "\"v1\"";
    ServedFile unannounced{source};
    unannounced.faults.noContentLength = true;
    // The source is 3 MiB. In the third case the missing 2 MiB would fit the limit by themselves;
    // only with the 1 MiB part do they make 3 MiB and exceed it. In the fourth the part's 1048576
    // bytes are already more than the limit of 524288.
    const struct
    {
        const char *name;
        ServedFile file;
        // A part of the first mebibyte is left by a cut first.
        bool cutFirst;
        int64_t limit;
    } cases[] = {
        {"a length announced beyond the limit", announced, false, 2 * kMiB},
        {"no length, and more bytes than the limit", unannounced, false, 2 * kMiB},
        {"a resumed part whose whole file is beyond the limit", announced, true, 2 * kMiB},
        {"a part already beyond the limit", announced, true, kMiB / 2},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        std::remove(target.c_str());
        if (each.cutFirst) {
            // The limit of the case before still stands here; under 2 MiB the announced 3 MiB
            // would be refused and leave no part to resume.
            maxBytes = 0;
            cutAtOneMebibyte("/big.zip");
        }
        // Written after the cut, which demands an absent target. The temporary stream closes at
        // the end of the statement, so the text is in the file before the download begins.
        std::ofstream(target, std::ios::binary) << "previous version";
        server.serveFile("/big.zip", each.file);
        maxBytes = each.limit;
        const HttpResponse response = attempt("/big.zip");
        EXPECT_EQ(response.error, HttpError::TooLarge) << response.errorMessage;
        EXPECT_TRUE(failed);
        EXPECT_FALSE(succeeded);
        EXPECT_FALSE(exists(HttpDownload::partPath(target)));
        EXPECT_FALSE(exists(HttpDownload::metaPath(target)));
        EXPECT_TRUE(readFile(target) == "previous version");
        for (const auto &report : progress)
            EXPECT_LE(report.first, each.limit);
    }

    // A file of exactly the limit is whole.
    maxBytes = static_cast<int64_t>(source.size());
    // With no length announced the received bytes have to be counted, and 3145728 of 3145728 must
    // still pass.
    server.serveFile("/big.zip", unannounced);
    ASSERT_TRUE(attempt("/big.zip").ok());
    EXPECT_TRUE(readFile(target) == source);
}

TEST_F(HttpDownloadTest, AFailedDownloadLeavesAnEarlierTargetUntouched)
{
    std::ofstream(target, std::ios::binary) << "previous version";
    ServedFile cut{source};
    cut.faults.dropAfter = 100000;
    server.serveFile("/p", cut);
    EXPECT_FALSE(attempt("/p").ok());
    EXPECT_EQ(readFile(target), "previous version");

    // The error reply has a body, which must not be taken for the file.
    server.route("GET", "/missing", loopbackhttp::ScriptedReply{404, {}, "no such patch"});
    const HttpResponse notFound = attempt("/missing");
    EXPECT_EQ(notFound.error, HttpError::Status);
    EXPECT_EQ(notFound.status, 404);
    EXPECT_TRUE(failed);
    EXPECT_EQ(readFile(target), "previous version");
}

TEST_F(HttpDownloadTest, ATargetInAMissingDirectoryFails)
{
    server.serveFile("/p", ServedFile{source});
    target = dir + "/no/such/dir/patch.zip";
    const HttpResponse response = attempt("/p");
    EXPECT_EQ(response.error, HttpError::File);
    EXPECT_TRUE(failed);
    // The missing directory is noticed before the network is used, so the server sees no request.
    EXPECT_EQ(server.requestCount(), 0u);
    target = dir;
    EXPECT_EQ(attempt("/p").error, HttpError::File) << "a directory is never written as a file";
}

TEST_F(HttpDownloadTest, AStartedDownloadReportsOnAWorkerAndCanBeCancelled)
{
    // The queue is bound but not drained in this test, so a callback sent through it would not run
    // and done would stay false.
    host::MainQueue::shared().bindToCurrentThread();
    server.serveFile("/p", ServedFile{source});
    std::atomic<bool> done{false};
    std::atomic<bool> onMain{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    DownloadCallbacks callbacks;
    callbacks.progress = [&](int64_t, int64_t) { onMain = onMain || std::this_thread::get_id() == mainThread; };
    callbacks.success = [&](const std::string &) { done = true; };
    auto task = HttpDownload::start(DownloadRequest{server.url("/p"), target, {}, 60.0}, callbacks);
    // One deadline serves both waits: the second gets what the first left of the 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(readFile(target) == source);

    // Clears the finished file, so the last check of the target speaks only for the cancelled
    // download.
    std::remove(target.c_str());
    ServedFile slow{source};
    // Holds the reply back for half a second, so that cancel() comes before the download can
    // finish.
    slow.faults.delaySeconds = 0.5;
    server.serveFile("/slow", slow);
    bool anyCallback = false;
    DownloadCallbacks quiet;
    quiet.success = [&](const std::string &) { anyCallback = true; };
    quiet.failure = [&](const HttpResponse &) { anyCallback = true; };
    auto cancelled = HttpDownload::start(DownloadRequest{server.url("/slow"), target, {}, 60.0}, quiet);
    cancelled->cancel();
    while (!cancelled->isFinished() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_FALSE(anyCallback) << "no callback after cancel";
    EXPECT_FALSE(exists(target));
}

} // namespace
