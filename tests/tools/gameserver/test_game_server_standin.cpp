// The game-server stand-in as a program: the port it reports, its stop on SIGTERM, and its refusal of bad
// options.
#include "support/ChildProcess.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::acceptsConnections;
using testsupport::exitStatus;
using testsupport::readAll;

} // namespace

TEST(GameServerStandInProgram, ListensOnTheLoopbackPortItReportsAndStopsOnTerm)
{
    const std::string portFile = testsupport::outputDir() + "/standin.port";
    // A port file left by an earlier run would end the poll at once with an old number, so it is
    // removed before the start.
    std::remove(portFile.c_str());
    testsupport::ChildGuard standIn(testsupport::startProgram(
        {GAME_SERVER_STANDIN, "--port", "0", "--port-file", portFile}, testsupport::outputDir() + "/standin.out"));
    // kill() with a pid of 0 or below signals a group of processes, so the test must end here if
    // the start failed.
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
    ASSERT_EQ(kill(standIn.pid(), SIGTERM), 0);
    const std::optional<int> status = standIn.wait();
    ASSERT_TRUE(status) << "still running " << testsupport::kChildEndLimit.count() << " s after SIGTERM";
    EXPECT_EQ(exitStatus(*status), 0);
    EXPECT_FALSE(acceptsConnections(std::stoi(port)));
}

TEST(GameServerStandInProgram, RefusesABadPortWithItsUsage)
{
    const std::string err = testsupport::outputDir() + "/standin-bad.err";
    // 70000 is past 65535, the highest port; "x" is no number; the third list lacks its value; the
    // fourth is an unknown option.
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
