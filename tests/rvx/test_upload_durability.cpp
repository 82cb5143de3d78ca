// No loss and no duplicate across kills: a child logs numbered events and runs upload passes while the
// collector fails some of them; the test kills it at seeded random moments and starts it again on the
// same home. In the end every event the child reported is in exactly one archive name.
#include "RecordFixture.h"
#include "ZipReading.h"

#include "Tzlib/Tzlib.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using C = analyticscollector::AnalyticsCollector;

// The child's numbered lines, read from a pipe with a bound on the wait for each: a child stuck before it
// reports fails the test instead of holding it until the test runner's limit.
class ChildReports
{
public:
    explicit ChildReports(int fd) : m_fd(fd) {}
    ~ChildReports() { close(m_fd); }

    // The next number; none at the end of the pipe, or when none came within `limitSeconds` (timedOut).
    std::optional<long> next(int limitSeconds)
    {
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                const long number = std::strtol(m_buffer.c_str(), nullptr, 10);
                m_buffer.erase(0, end + 1);
                return number;
            }
            pollfd ready{m_fd, POLLIN, 0};
            const int polled = poll(&ready, 1, limitSeconds * 1000);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled == 0) {
                timedOut = true;
                return std::nullopt;
            }
            char chunk[4096];
            const ssize_t got = read(m_fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    bool timedOut = false;

private:
    int m_fd;
    std::string m_buffer;
};

// Long enough for a start and a pass on a loaded machine; a child silent this long is stuck.
constexpr int kChildSilenceLimitSeconds = 120;

class UploadDurabilityTest : public RecordFixture
{
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        Tzlib::resetForTesting();
        TZFileASIUpload::setUploadBaseUrls(collector.baseUrl(), collector.monitorBaseUrl());
        TZFileASIUpload::setUploadTimeout(0.3);
    }
    void TearDown() override
    {
        Tzlib::resetForTesting();
        RecordFixture::TearDown();
    }

    std::set<std::string> archivesLeft() const
    {
        std::set<std::string> names;
        std::error_code ignored;
        for (const char *root : {"RVX", "NEWRVX"}) {
            for (const auto &entry : std::filesystem::directory_iterator(home + "Documents/" + root, ignored))
                names.insert(std::string(root) + "/" + entry.path().filename().string());
        }
        return names;
    }
};

// The child: events with a short interval, a pass after every few, each pass a simulated minute later
// (so every batch has its own archive name). Rounds start days apart for the same reason.
[[noreturn]] void runChild(int round, int reportFd)
{
    host::WallClock::set(1402560000 + round * 864000.0);
    host::NetworkState::setOverride(host::NetworkStatus{true, true});
    TZFileASIUpload::setUploadTimeout(0.3);
    Tzlib::onStart(std::string("KEY1"), std::string("appstore"));
    for (long i = 0;; ++i) {
        const long number = round * 1000000L + i;
        Tzlib::onEvent("n" + std::to_string(number));
        const std::string line = std::to_string(number) + "\n";
        if (write(reportFd, line.data(), line.size()) < 0)
            _exit(1);
        if (i % 7 == 6) {
            host::WallClock::advance(60);
            TZFileUploadService::uploading();
        }
        usleep(300); // the events' pace, so that the parent's kill finds passes under way
    }
}

// The child driver, started by the test below as a fresh process of this program (a plain fork of a
// process with server threads could inherit a lock one of them held).
TEST(UploadDurabilityChild, Drive)
{
    const char *round = std::getenv("VANTOR_RVX_CHILD_ROUND");
    if (!round)
        GTEST_SKIP() << "the durability test's child driver";
    host::AppPaths::set(std::getenv("VANTOR_RVX_CHILD_BUNDLE"), std::getenv("VANTOR_RVX_CHILD_HOME"));
    host::UserDefaultsStore::standard().reload();
    TZFileASIUpload::setUploadBaseUrls(std::getenv("VANTOR_RVX_CHILD_BI"), std::getenv("VANTOR_RVX_CHILD_MONITOR"));
    runChild(std::atoi(round), std::atoi(std::getenv("VANTOR_RVX_CHILD_FD")));
}

TEST_F(UploadDurabilityTest, EveryReportedEventReachesTheCollectorInOneArchiveName)
{
    auto slow = C::json(200, "{\"success\":1}");
    slow.faults.delaySeconds = 0.6;
    collector.script(C::kMonitorUpload,
                     {C::json(200, "{\"success\":0}"), C::json(200, "{\"success\":1}"),
                      loopbackhttp::ScriptedReply(500, {}, "<html>down</html>"), C::closedConnection(),
                      C::json(500, "{\"success\":1}"), slow, C::json(200, "{\"success\":1}")},
                     true);
    std::mt19937 random(81828);
    std::set<long> reported;
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The child's arguments and environment are made before the fork: the child of a process whose
        // server threads may hold the allocator's lock must not allocate before it execs.
        std::vector<std::string> environment;
        for (char **variable = environ; *variable; ++variable) {
            if (std::strncmp(*variable, "VANTOR_RVX_CHILD_", 17) != 0)
                environment.emplace_back(*variable);
        }
        environment.push_back("VANTOR_RVX_CHILD_ROUND=" + std::to_string(round));
        environment.push_back("VANTOR_RVX_CHILD_FD=" + std::to_string(fds[1]));
        environment.push_back("VANTOR_RVX_CHILD_BUNDLE=" + bundle);
        environment.push_back("VANTOR_RVX_CHILD_HOME=" + home);
        environment.push_back("VANTOR_RVX_CHILD_BI=" + collector.baseUrl());
        environment.push_back("VANTOR_RVX_CHILD_MONITOR=" + collector.monitorBaseUrl());
        std::vector<char *> envp;
        for (std::string &variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        const char *arguments[] = {"rvx_tests", "--gtest_filter=UploadDurabilityChild.Drive", nullptr};
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            execve("/proc/self/exe", const_cast<char *const *>(arguments), envp.data());
            _exit(127);
        }
        close(fds[1]);
        const int killAfter = std::uniform_int_distribution<int>(30, 160)(random);
        ChildReports reports(fds[0]);
        for (int count = 0; count < killAfter; ++count) {
            const std::optional<long> number = reports.next(kChildSilenceLimitSeconds);
            if (!number)
                break;
            reported.insert(*number);
        }
        // The kill comes at a random moment: during an event, a pass or an upload.
        usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        kill(child, SIGKILL);
        while (const std::optional<long> number = reports.next(kChildSilenceLimitSeconds))
            reported.insert(*number);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_FALSE(reports.timedOut) << "round " << round << ": the child reported nothing for "
                                       << kChildSilenceLimitSeconds << " s";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child ended before its kill, status " << status;
    }

    // The last start of the app, with a collector that now confirms everything: what waits is sent.
    collector.script(C::kMonitorUpload, {C::json(200, "{\"success\":1}")});
    host::WallClock::set(1402560000 + kRounds * 864000.0);
    Tzlib::onStart(std::string("KEY1"), std::string("appstore"));
    Tzlib::onEvent(std::string("final"));
    for (int pass = 0; pass < 3; ++pass) {
        TZFileUploadService::uploading();
        host::WallClock::advance(60);
    }
    EXPECT_EQ(archivesLeft(), (std::set<std::string>{})) << "everything was confirmed and deleted";

    std::map<std::string, std::string> archives; // file name -> bytes (the first copy)
    size_t repeatedNames = 0;
    for (const C::Upload &upload : collector.uploads()) {
        ASSERT_EQ(upload.route, C::kMonitorUpload);
        const C::Part *file = upload.file();
        ASSERT_NE(file, nullptr);
        const auto inserted = archives.emplace(file->fileName, file->content);
        if (!inserted.second) {
            ++repeatedNames;
            EXPECT_EQ(inserted.first->second, file->content) << "one name, one content: " << file->fileName;
        }
    }
    std::map<long, std::string> numberArchive;
    for (const auto &[fileName, bytes] : archives) {
        bool readable = false;
        const auto entries = readZipBytes(bytes, root + "/scratch.zip", &readable);
        ASSERT_TRUE(readable) << fileName;
        for (const auto &entry : entries) {
            ASSERT_EQ(entry.name, "event.log") << fileName;
            std::istringstream lines(entry.content);
            std::string line;
            std::getline(lines, line); // the prefix line
            while (std::getline(lines, line)) {
                if (line == "final")
                    continue;
                ASSERT_TRUE(line.size() > 1 && line[0] == 'n') << fileName << ": " << line;
                const long number = std::stol(line.substr(1));
                const auto placed = numberArchive.emplace(number, fileName);
                EXPECT_TRUE(placed.second) << number << " in " << placed.first->second << " and " << fileName;
            }
        }
    }
    size_t missing = 0;
    for (long number : reported)
        missing += numberArchive.count(number) == 0;
    EXPECT_EQ(missing, 0u) << "of " << reported.size() << " reported events";
    EXPECT_GE(reported.size(), static_cast<size_t>(kRounds) * 30u);
    std::printf("%zu events in %zu archives; %zu archive names received more than once (a kill or a lost reply "
                "between the collector's answer and the delete)\n",
                reported.size(), archives.size(), repeatedNames);
}

} // namespace
