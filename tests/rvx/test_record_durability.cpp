// Record files under concurrent writers and a killed process: whole lines only, every row once.
#include "AnalyticsTestHome.h"

#include "VeskAnalysis_SDKDemo/LogFileStore.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZLogService.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

// Checks that the record files survive concurrent writers and a process killed at a random moment.
// Rows go in through TZLogService::event() and are read back from event.log, where one prefix line
// must come first and each row must be whole and unique. The last test turns to LogFileStore's
// outcomes when a file cannot be written or a name is refused. Channel and prefix are shared by
// the process, so they are set before each test and cleared after it.
class RecordDurabilityTest : public AnalyticsTestHome
{
protected:
    void SetUp() override
    {
        AnalyticsTestHome::SetUp();
        strChannel.set(std::string("appstore"));
        // The literals are split because a hex escape takes in every hex digit that follows:
        // "\x01c" would be read as one character.
        TZRVXGameinfo::sharedInstance()->setPrefixStr(std::string("#KEY\x01") + "1_0\x01s\x01" + "c\x01" + "d\n");
    }
    void TearDown() override
    {
        strChannel.set(std::nullopt);
        TZRVXGameinfo::sharedInstance()->setPrefixStr(std::nullopt);
        AnalyticsTestHome::TearDown();
    }

    // getline() drops the newline and also returns an unfinished last line, so callers check the
    // final byte of the file separately.
    std::vector<std::string> eventLines() const
    {
        std::istringstream in(readFile(home + "Documents/NEWRVX/Log/event.log"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(RecordDurabilityTest, ThreeThreadsAppendingToOneRootLoseNoRow)
{
    constexpr int kRows = 10000;
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kRows; ++i)
                TZLogService::event("t" + std::to_string(t) + "-" + std::to_string(i), "NEWRVX");
        });
    }
    for (std::thread &w : writers)
        w.join();
    const std::string text = readFile(home + "Documents/NEWRVX/Log/event.log");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = eventLines();
    // One prefix line and 3 * 10000 rows make 30001 lines; a lost row or a second prefix changes
    // the count.
    ASSERT_EQ(lines.size(), 1u + 3u * kRows);
    // The prefix was set with "1_0" and is written as "10", without the underscore.
    EXPECT_EQ(lines[0].rfind("#KEY\x01" "10\x01", 0), 0u) << "the prefix line comes first, once";
    std::set<std::string> seen(lines.begin() + 1, lines.end());
    EXPECT_EQ(seen.size(), 3u * kRows) << "each row once";
    for (int t = 0; t < 3; ++t) {
        EXPECT_TRUE(seen.count("t" + std::to_string(t) + "-0"));
        EXPECT_TRUE(seen.count("t" + std::to_string(t) + "-" + std::to_string(kRows - 1)));
    }
}

TEST_F(RecordDurabilityTest, AKilledWriterLeavesWholeLinesAndEveryReportedRow)
{
    // The fixed seed repeats the kill counts and delays, though scheduling still varies between
    // runs.
    std::mt19937 random(20141231);
    std::set<long> reported;
    std::string diagnostics;
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // Each round numbers its rows apart, so a row written but not yet reported before the kill
            // cannot be mistaken for a later one.
            for (long i = 0; i < 100000; ++i) {
                // Row 5 of round 2 becomes 2000005; i stays below 1000000, so rounds cannot
                // overlap.
                const long number = round * 1000000L + i;
                TZLogService::event("n" + std::to_string(number), "NEWRVX");
                // Reported only after event() has returned, so a reported row must be in the file.
                // A write this short to a pipe is atomic, so the kill cannot leave half a number.
                const std::string line = std::to_string(number) + "\n";
                if (write(fds[1], line.data(), line.size()) < 0)
                    _exit(1);
            }
            // _exit() skips the exit handlers and stdio buffers copied from the test process.
            _exit(0);
        }
        // While the parent held its own write end, the reading loop after the kill would never see
        // the end of the pipe.
        close(fds[1]);
        const int killAfter = std::uniform_int_distribution<int>(20, 400)(random);
        FILE *in = fdopen(fds[0], "r");
        long number = 0;
        int count = 0;
        while (count < killAfter && fscanf(in, "%ld", &number) == 1) {
            reported.insert(number);
            ++count;
        }
        // The kill comes at a random moment, mid-write as likely as between rows.
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        // What the child reported before it died also counts.
        while (fscanf(in, "%ld", &number) == 1)
            reported.insert(number);
        fclose(in);
        int status = 0;
        // Reaps the child, so it is gone before the next round or the final read.
        waitpid(child, &status, 0);
        diagnostics += " round " + std::to_string(round) + ": " + std::to_string(count) + " rows";
    }

    const std::string text = readFile(home + "Documents/NEWRVX/Log/event.log");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last line is whole";
    const std::vector<std::string> lines = eventLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("#KEY\x01", 0), 0u);
    std::set<long> written;
    // Starts after the prefix. A prefix written again by a later round would fail the row check.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        ASSERT_TRUE(line.size() > 1 && line[0] == 'n' &&
                    line.find_first_not_of("0123456789", 1) == std::string::npos)
            << "line " << i << " is not a whole row: " << line;
        EXPECT_TRUE(written.insert(std::stol(line.substr(1))).second) << "row twice: " << line;
    }
    // Checked in one direction only: the kill may fall between writing a row and reporting it, so
    // unreported rows are allowed.
    for (long number : reported)
        EXPECT_TRUE(written.count(number)) << "reported but missing: " << number;
    // Each round waits for at least 20 reports before the kill, so six rounds give 120 or more.
    EXPECT_GE(reported.size(), static_cast<size_t>(kRounds) * 20u) << diagnostics;
}

TEST_F(RecordDurabilityTest, AnUnwritableLogFileLosesOnlyItsOwnRecords)
{
    // A directory where the file should be: the record is lost, the next kinds are written.
    std::filesystem::create_directories(home + "Documents/RVX/Log/loginbut.log");
    TZLogService::loginClickWithPath("RVX");
    TZLogService::sdkStartwithPath("RVX");
    EXPECT_TRUE(std::filesystem::is_directory(home + "Documents/RVX/Log/loginbut.log"));
    EXPECT_TRUE(std::filesystem::is_regular_file(home + "Documents/RVX/Log/sdkstart.log"));
    // A root name that would leave Documents is refused.
    EXPECT_EQ(LogFileStore::writeRecord("../x", "a.log", "h\n", "r\n"), LogFileStore::Outcome::Failed);
    EXPECT_EQ(LogFileStore::writeRecord("RVX", "../a.log", "h\n", "r\n"), LogFileStore::Outcome::Failed);
    // The header is written only when the file is created; the second call adds just its row,
    // leaving h, r and s.
    EXPECT_EQ(LogFileStore::writeRecord("RVX", "a.log", "h\n", "r\n"), LogFileStore::Outcome::Created);
    EXPECT_EQ(LogFileStore::writeRecord("RVX", "a.log", "h\n", "s\n"), LogFileStore::Outcome::Appended);
    EXPECT_EQ(readFile(home + "Documents/RVX/Log/a.log"), "h\nr\ns\n");
}

} // namespace
