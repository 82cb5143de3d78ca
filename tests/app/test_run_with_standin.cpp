// The game-server stand-in as a program, and the script make run uses to start it beside the game.
#include "LaunchTestSupport.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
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

bool acceptsConnections(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int exitStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(GameServerStandInProgram, ListensOnTheLoopbackPortItReportsAndStopsOnTerm)
{
    const std::string portFile = testsupport::outputDir() + "/standin.port";
    std::remove(portFile.c_str());
    const char *const argv[] = {GAME_SERVER_STANDIN, "--port", "0", "--port-file", portFile.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, GAME_SERVER_STANDIN, nullptr, nullptr, const_cast<char *const *>(argv), environ), 0);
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

TEST(RunGameScript, RunsTheGameAgainstTheStandInAndStopsIt)
{
    const std::string out = testsupport::outputDir();
    // The fixture's entry script connects and sends "hello"; the game's exit status comes back.
    const Options options = launchtest::headlessRun(launchtest::fixtureBundle("server"));
    const std::string command = std::string("bash ") + VANTOR_RUN_GAME + " " + VANTOR_BUILD_DIR +
                                " --headless --frames 3 --size 16x24 --bundle " + options.bundleDir + " --home " +
                                options.homeDir + " > " + out + "/run-game.out 2> " + out + "/run-game.err";
    ASSERT_EQ(exitStatus(std::system(command.c_str())), 0) << readAll(out + "/run-game.err");
    const std::string messages = readAll(out + "/run-game.err");
    const std::string marker = "listening on 127.0.0.1:";
    const size_t at = messages.find(marker);
    ASSERT_NE(at, std::string::npos) << messages;
    const int port = std::stoi(messages.substr(at + marker.size()));
    EXPECT_FALSE(acceptsConnections(port)) << "the stand-in stopped with the game";
    // The analytics collector ran beside it and stopped with it too.
    const std::string collector = "analytics_collector_standin: listening on http://127.0.0.1:";
    const size_t collectorAt = messages.find(collector);
    ASSERT_NE(collectorAt, std::string::npos) << messages;
    EXPECT_FALSE(acceptsConnections(std::stoi(messages.substr(collectorAt + collector.size()))));
    // How to log in is said once, by the script, for the account this build logs in with.
    const std::string hint = "run-game: log in as demo / demo";
    EXPECT_NE(messages.find(hint), std::string::npos) << messages;
    EXPECT_EQ(messages.find(hint), messages.rfind(hint)) << messages;
    EXPECT_EQ(messages.find("password demo"), std::string::npos) << messages;

    // A game that fails still stops the stand-in, and its status is the script's.
    const std::string failing = std::string("bash ") + VANTOR_RUN_GAME + " " + VANTOR_BUILD_DIR +
                                " --frames nope 2> /dev/null";
    EXPECT_EQ(exitStatus(std::system(failing.c_str())), 2);
}
