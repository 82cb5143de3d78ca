// How vantor starts: the app's directories come from the options, and a GL context that cannot be made
// ends the run with a message instead of a view.
#include "Options.h"
#include "Runner.h"
#include "fs/AppPaths.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

// Runs vantor in this process, not as a command, because the directories it sets can be read from
// AppPaths just here.
TEST(VantorStart, TakesTheAppDirectoriesFromTheOptions)
{
    const std::string out = testsupport::outputDir();
    Options options;
    options.bundleDir = out + "/start-bundle";
    options.homeDir = out + "/start-home";
    options.headless = true;
    // A counted run ends by itself, so runVantor returns.
    options.frames = 2;
    options.width = 16;
    options.height = 16;
    options.screenshot = out + "/vantor-start.png";
    std::remove(options.screenshot.c_str());

    ASSERT_EQ(runVantor(options), 0);
    // The options name the directories without a closing slash; AppPaths gives them back with one.
    EXPECT_EQ(host::AppPaths::bundleDir(), options.bundleDir + "/");
    EXPECT_EQ(host::AppPaths::homeDir(), options.homeDir + "/");
    EXPECT_TRUE(std::ifstream(options.screenshot).good()) << "the last frame was kept";
    // The paths are shared by the whole process, so they are emptied for the tests after this one.
    host::AppPaths::set("", "");
}

// The two output streams go to separate files: the message and the usage must be in the error
// stream, while the other stays empty.
TEST(VantorStart, ABadServerGivesTheUsageAndNoLaunch)
{
    const std::string out = testsupport::outputDir();
    const std::string home = out + "/bad-server-home";
    const std::string command = std::string(VANTOR_EXECUTABLE) + " --headless --frames 1 --home " + home +
                                " --server 127.0.0.1:port > " + out + "/bad-server.out 2> " + out + "/bad-server.err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream err(out + "/bad-server.err");
    const std::string messages{std::istreambuf_iterator<char>(err), {}};
    EXPECT_NE(messages.find("--server takes HOST:PORT"), std::string::npos) << messages;
    EXPECT_NE(messages.find("usage: vantor"), std::string::npos) << messages;
    std::ifstream log(out + "/bad-server.out");
    const std::string logged{std::istreambuf_iterator<char>(log), {}};
    EXPECT_EQ(logged, "") << "nothing of the game ran";
    // The test names this directory but does not create it, so finding it would mean that a launch
    // had begun.
    EXPECT_FALSE(std::filesystem::exists(home)) << "no launch, no home";
}

// The options are good here, so the status is 1, a failed start, and not the 2 of a bad command
// line. Just the error stream is kept, so the message has to be written there.
TEST(VantorStart, WithoutAGLContextItExitsWithAMessage)
{
    const std::string log = testsupport::outputDir() + "/vantor-no-context.log";
    // No EGL vendor library can be found, so neither a window nor a pbuffer gets a context.
    const std::string command = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " + std::string(VANTOR_EXECUTABLE) +
                                " --headless --frames 1 --home " + testsupport::outputDir() +
                                "/no-context-home > /dev/null 2> " + log;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(log);
    const std::string messages{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(messages.find("vantor: no GL context could be created"), std::string::npos) << messages;
}
