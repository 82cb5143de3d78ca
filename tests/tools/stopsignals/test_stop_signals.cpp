// The stop of the four stand-in programs (SIGINT or SIGTERM, tools/stopsignals): no stop is missed or
// handled by default, whenever it comes.
#include "support/ChildProcess.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::exitStatus;

struct StandInProgram {
    const char *name;
    const char *path;
    // Its options before the port file's path, which it writes once it listens.
    std::vector<std::string> options;
};

void PrintTo(const StandInProgram &program, std::ostream *out)
{
    *out << program.name;
}

const StandInProgram kPrograms[] = {
    {"game_server_standin", GAME_SERVER_STANDIN, {"--port", "0", "--port-file"}},
    {"developer_server_standin", DEVELOPER_SERVER_STANDIN, {"--port-file"}},
    {"analytics_collector_standin", ANALYTICS_COLLECTOR_STANDIN, {"--port-file"}},
    {"publisher_gateway", PUBLISHER_GATEWAY_EXE, {"--port-file"}},
};

class StandInStopTest : public ::testing::TestWithParam<StandInProgram> {
protected:
    // Starts the program, its port file `portFile` removed first.
    pid_t start(const std::string &portFile) const
    {
        std::remove(portFile.c_str());
        std::vector<std::string> args = {GetParam().path};
        args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
        args.push_back(portFile);
        return testsupport::startProgram(args, output("out"));
    }
    // A file of this program's in the output folder.
    std::string output(const std::string &what) const
    {
        return testsupport::outputDir() + "/" + GetParam().name + "-stop." + what;
    }
};

// Polled every 0.2 ms, so that a signal sent once it is there comes as soon as it can; up to 20 s, as a
// sanitizer build on a busy machine is slow to start.
bool appears(const std::string &file)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The mask on the line `field` of a /proc status file ("SigBlk", "SigCgt"), as the kernel prints it in hex.
unsigned long long signalMask(const std::string &statusFile, const std::string &field)
{
    std::ifstream in(statusFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
    ADD_FAILURE() << "no " << field << " in " << statusFile;
    return 0;
}

constexpr unsigned long long bit(int signal)
{
    return 1ull << (signal - 1);
}

constexpr unsigned long long kStop = bit(SIGINT) | bit(SIGTERM);

} // namespace

// A stop can never be missed: no handler takes SIGINT or SIGTERM on the side (one that only sets a flag lets
// a signal landing between the flag's test and the wait go unheard, and the program never ends), and every
// thread, the waiting one too, blocks both, so either stays pending until it is read.
TEST_P(StandInStopTest, EveryThreadBlocksTheStopAndNoHandlerTakesIt)
{
    const std::string portFile = output("port");
    testsupport::ChildGuard standIn(start(portFile));
    ASSERT_GT(standIn.pid(), 0);
    ASSERT_TRUE(appears(portFile)) << "no port reported: " << testsupport::readAll(output("out"));
    const std::string proc = "/proc/" + std::to_string(standIn.pid());
    EXPECT_EQ(signalMask(proc + "/status", "SigCgt") & kStop, 0u);
    // Read again and again over the first half second of listening: the main thread goes into its wait
    // just after it writes the port file, and a wait that unblocks the signals while it waits shows there.
    std::size_t threads = 0;
    for (int look = 0; look < 50; ++look) {
        std::vector<std::string> unblocked;
        threads = 0;
        for (const auto &task : std::filesystem::directory_iterator(proc + "/task")) {
            if ((signalMask(task.path().string() + "/status", "SigBlk") & kStop) != kStop)
                unblocked.push_back(task.path().filename().string());
            ++threads;
        }
        ASSERT_TRUE(unblocked.empty()) << "look " << look << ": thread " << unblocked.front()
                                       << " does not block SIGINT and SIGTERM";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(threads, 2u) << "the server's own threads were expected beside the main one";
    ASSERT_EQ(kill(standIn.pid(), SIGTERM), 0);
    const std::optional<int> status = standIn.wait();
    ASSERT_TRUE(status) << "still running " << testsupport::kChildEndLimit.count() << " s after SIGTERM";
    EXPECT_EQ(exitStatus(*status), 0) << testsupport::readAll(output("out"));
}

// SIGTERM at the moment the port file appears, and at once after the start, before anything listens: each
// run ends within the limit, normally or (before the signals are blocked) by the signal itself. A few runs
// of each suffice: a stop that could be missed or taken by a handler, or a thread that lets it through, is
// what many runs at once would only catch by chance, and the mask test above sees each of those every time.
TEST_P(StandInStopTest, EndsOnTermWheneverItComes)
{
    const std::string portFile = output("port");
    for (const bool atPortFile : {true, false}) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(std::string(atPortFile ? "at the port file, run " : "at once, run ") + std::to_string(run));
            testsupport::ChildGuard standIn(start(portFile));
            ASSERT_GT(standIn.pid(), 0);
            if (atPortFile) {
                ASSERT_TRUE(appears(portFile)) << "no port reported: " << testsupport::readAll(output("out"));
            }
            ASSERT_EQ(kill(standIn.pid(), SIGTERM), 0);
            const std::optional<int> status = standIn.wait();
            ASSERT_TRUE(status) << "still running " << testsupport::kChildEndLimit.count() << " s after SIGTERM";
            if (atPortFile || !WIFSIGNALED(*status))
                EXPECT_EQ(exitStatus(*status), 0) << testsupport::readAll(output("out"));
            else
                EXPECT_EQ(WTERMSIG(*status), SIGTERM);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StandInStopTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<StandInProgram> &info) { return info.param.name; });
