// The game-server stand-in as a program: the port it reports, its stop on SIGTERM, and its refusal of bad
// options.
#include "support/ChildProcess.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using testsupport::acceptsConnections;
using testsupport::exitStatus;
using testsupport::readAll;

} // namespace

TEST(GameServerStandInProgram, ListensOnTheLoopbackPortItReportsAndStopsOnTerm)
{
    const std::string portFile = testsupport::outputDir() + "/standin.port";
    std::remove(portFile.c_str());
    const char *const argv[] = {GAME_SERVER_STANDIN, "--port", "0", "--port-file", portFile.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, GAME_SERVER_STANDIN, nullptr, nullptr, const_cast<char *const *>(argv), environ), 0);
    // The program writes the port once it listens: polled for up to 5 s.
    std::string port;
    for (int i = 0; i < 200 && port.empty(); ++i) {
        port = readAll(portFile);
        if (port.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_FALSE(port.empty()) << "no port reported";
    EXPECT_TRUE(acceptsConnections(std::stoi(port)));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(exitStatus(status), 0);
    EXPECT_FALSE(acceptsConnections(std::stoi(port)));
}

TEST(GameServerStandInProgram, RefusesABadPortWithItsUsage)
{
    const std::string err = testsupport::outputDir() + "/standin-bad.err";
    for (const char *bad : {"--port 70000", "--port x", "--port", "--what"}) {
        const int status = std::system((std::string(GAME_SERVER_STANDIN) + " " + bad + " 2> " + err).c_str());
        EXPECT_EQ(exitStatus(status), 2) << bad;
        EXPECT_NE(readAll(err).find("usage: game_server_standin"), std::string::npos) << bad;
    }
}
