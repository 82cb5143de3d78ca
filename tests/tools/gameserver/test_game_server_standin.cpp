// The game-server stand-in as a program: the port it reports, its stop on SIGTERM, and its refusal of bad
// options.
#include "support/ChildProcess.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::acceptsConnections;
using testsupport::exitStatus;
using testsupport::readAll;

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

} // namespace

TEST(GameServerStandInProgram, ListensOnTheLoopbackPortItReportsAndStopsOnTerm)
{
    const std::string portFile = testsupport::outputDir() + "/standin.port";
    std::remove(portFile.c_str());
    testsupport::ChildGuard standIn(testsupport::startProgram(
        {GAME_SERVER_STANDIN, "--port", "0", "--port-file", portFile}, testsupport::outputDir() + "/standin.out"));
    ASSERT_GT(standIn.pid(), 0);
    // The program writes the port once it listens: polled for up to 5 s.
    std::string port;
    for (int i = 0; i < 200 && port.empty(); ++i) {
        port = readAll(portFile);
        if (port.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_FALSE(port.empty()) << "no port reported";
    EXPECT_TRUE(acceptsConnections(std::stoi(port)));
    // A stop can never be missed: no handler takes SIGINT or SIGTERM on the side (one that only sets a flag
    // lets a signal landing between the flag's test and the wait go unheard, and the program never ends),
    // and every thread, the waiting one too, blocks both, so either stays pending until it is read.
    const std::string proc = "/proc/" + std::to_string(standIn.pid());
    EXPECT_EQ(signalMask(proc + "/status", "SigCgt") & (bit(SIGINT) | bit(SIGTERM)), 0u);
    int threads = 0;
    for (const auto &task : std::filesystem::directory_iterator(proc + "/task")) {
        SCOPED_TRACE("thread " + task.path().filename().string());
        EXPECT_EQ(signalMask(task.path().string() + "/status", "SigBlk") & (bit(SIGINT) | bit(SIGTERM)),
                  bit(SIGINT) | bit(SIGTERM));
        ++threads;
    }
    EXPECT_GE(threads, 2) << "the server's own thread was expected beside the main one";
    ASSERT_EQ(kill(standIn.pid(), SIGTERM), 0);
    const std::optional<int> status = standIn.wait();
    ASSERT_TRUE(status) << "still running " << testsupport::kChildEndLimit.count() << " s after SIGTERM";
    EXPECT_EQ(exitStatus(*status), 0);
    EXPECT_FALSE(acceptsConnections(std::stoi(port)));
}

// SIGTERM at the moment the port file appears, and at once after the start, before anything listens: each
// run ends within the limit, normally or (before the signals are blocked) by the signal itself.
TEST(GameServerStandInProgram, EndsOnTermWheneverItComes)
{
    const std::string portFile = testsupport::outputDir() + "/standin-term.port";
    for (const bool atPortFile : {true, false}) {
        for (int run = 0; run < 100; ++run) {
            SCOPED_TRACE(std::string(atPortFile ? "at the port file, run " : "at once, run ") + std::to_string(run));
            std::remove(portFile.c_str());
            testsupport::ChildGuard standIn(testsupport::startProgram(
                {GAME_SERVER_STANDIN, "--port", "0", "--port-file", portFile},
                testsupport::outputDir() + "/standin-term.out"));
            ASSERT_GT(standIn.pid(), 0);
            if (atPortFile) {
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!std::filesystem::exists(portFile) && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                ASSERT_TRUE(std::filesystem::exists(portFile)) << "no port reported";
            }
            ASSERT_EQ(kill(standIn.pid(), SIGTERM), 0);
            const std::optional<int> status = standIn.wait();
            ASSERT_TRUE(status) << "still running " << testsupport::kChildEndLimit.count() << " s after SIGTERM";
            if (atPortFile || !WIFSIGNALED(*status))
                EXPECT_EQ(exitStatus(*status), 0);
            else
                EXPECT_EQ(WTERMSIG(*status), SIGTERM);
        }
    }
}

TEST(GameServerStandInProgram, RefusesABadPortWithItsUsage)
{
    const std::string err = testsupport::outputDir() + "/standin-bad.err";
    const std::vector<std::vector<std::string>> cases = {{"--port", "70000"}, {"--port", "x"}, {"--port"}, {"--what"}};
    for (const std::vector<std::string> &bad : cases) {
        SCOPED_TRACE(bad.front() + (bad.size() > 1 ? " " + bad.back() : ""));
        std::vector<std::string> args = {GAME_SERVER_STANDIN};
        args.insert(args.end(), bad.begin(), bad.end());
        const pid_t pid = testsupport::startProgram(args, err);
        ASSERT_GT(pid, 0);
        const std::optional<int> status = testsupport::waitWithLimit(pid);
        ASSERT_TRUE(status) << "not refused: still running after " << testsupport::kChildEndLimit.count() << " s";
        EXPECT_EQ(exitStatus(*status), 2);
        EXPECT_NE(readAll(err).find("usage: game_server_standin"), std::string::npos) << readAll(err);
    }
}
