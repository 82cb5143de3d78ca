// How vantor starts: the app's directories come from the options, and a GL context that cannot be made
// ends the run with a message instead of a view.
#include "Options.h"
#include "Runner.h"
#include "fs/AppPaths.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

TEST(VantorStart, TakesTheAppDirectoriesFromTheOptions)
{
    const std::string out = testsupport::outputDir();
    Options options;
    options.bundleDir = out + "/start-bundle";
    options.homeDir = out + "/start-home";
    options.headless = true;
    options.frames = 2;
    options.width = 16;
    options.height = 16;
    options.screenshot = out + "/vantor-start.png";
    std::remove(options.screenshot.c_str());

    ASSERT_EQ(runVantor(options), 0);
    EXPECT_EQ(host::AppPaths::bundleDir(), options.bundleDir + "/");
    EXPECT_EQ(host::AppPaths::homeDir(), options.homeDir + "/");
    EXPECT_TRUE(std::ifstream(options.screenshot).good()) << "the last frame was kept";
    host::AppPaths::set("", "");
}

TEST(VantorStart, WithoutAGLContextItExitsWithAMessage)
{
    const std::string log = testsupport::outputDir() + "/vantor-no-context.log";
    // No EGL vendor library can be found, so neither a window nor a pbuffer gets a context.
    const std::string command = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " + std::string(VANTOR_EXECUTABLE) +
                                " --headless --frames 1 > /dev/null 2> " + log;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(log);
    const std::string messages{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(messages.find("vantor: no GL context could be created"), std::string::npos) << messages;
}
