/*
 * Checks vantor from two sides: its option parser, called in this process, and the built
 * executable, started through the shell. The option tests fill an Options and look at its fields
 * or at the error text. The run tests judge a whole run by its exit status, its captured output
 * and, where it takes one, its screenshot, whose old file is deleted first so that a picture read
 * back is from this run. Environment variables belong to the whole process, so the option tests
 * that set some unset them at their end; later tests count on finding the defaults.
 */
#include "Options.h"
#include "Runner.h"
#include "SampleGoldens.h"
#include "image/PngFile.h"
#include "support/ImageCompare.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Puts a program name in front, as the parser gets it from main, so callers list just the options.
// The array has no closing null pointer, so the count is its one bound. The Options is passed on
// as it stands, which lets a test parse twice into the same one.
bool parse(std::vector<const char*> args, Options& o, std::string& error)
{
    args.insert(args.begin(), "vantor");
    return parseOptions(int(args.size()), args.data(), o, error);
}

} // namespace

// Ten options in one call, then an empty command line for the defaults.
TEST(VantorOptions, ParsesEveryOption)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--bundle", "/b", "--home", "/h", "--headless", "--frames", "3", "--screenshot",
                       "out.png", "--size", "320x480", "--scale", "1.5", "--idiom", "pad", "--system-version", "6.1", "--server", "10.0.0.2:7001"},
                      o, error))
        << error;
    // The value is split into a host kept as text and a port turned into a number.
    EXPECT_EQ(o.serverHost, "10.0.0.2");
    EXPECT_EQ(o.serverPort, 7001);
    EXPECT_FLOAT_EQ(o.scale, 1.5f);
    EXPECT_TRUE(o.pad);
    EXPECT_EQ(o.systemVersion, "6.1");
    EXPECT_EQ(o.bundleDir, "/b");
    EXPECT_EQ(o.homeDir, "/h");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 480);

    // A new Options, so that no value of the first call can pass for a default.
    Options defaults;
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_FALSE(defaults.bundleDir.empty());
    EXPECT_FALSE(defaults.homeDir.empty());
    // -1 means that no count was given. It cannot be mistaken for a typed one, since --frames
    // refuses whatever is not above 0.
    EXPECT_EQ(defaults.frames, -1);
    EXPECT_FLOAT_EQ(defaults.scale, 2.0f);
    EXPECT_FALSE(defaults.pad);
    EXPECT_EQ(defaults.systemVersion, "7.0");
    // 0 can mark the missing server because --server refuses port 0.
    EXPECT_EQ(defaults.serverPort, 0) << "no server unless one is named";
    EXPECT_NE(defaults.bundleDir.find("sample"), std::string::npos) << defaults.bundleDir;
}

// The variable stands in for --server and goes through the same check.
TEST(VantorOptions, TheServerMayComeFromTheEnvironment)
{
    setenv("VANTOR_SERVER", "game.local:9000", 1);
    Options o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.serverHost, "game.local");
    EXPECT_EQ(o.serverPort, 9000);
    // The command line wins.
    ASSERT_TRUE(parse({"--server", "127.0.0.1:1"}, o, error)) << error;
    // The same Options held game.local and 9000 from the parse before, so this also shows that a
    // later parse replaces what an earlier one left.
    EXPECT_EQ(o.serverHost, "127.0.0.1");
    EXPECT_EQ(o.serverPort, 1);
    setenv("VANTOR_SERVER", "no-port", 1);
    EXPECT_FALSE(parse({}, o, error));
    // The message names the option even though the bad value came from the variable.
    EXPECT_NE(error.find("--server takes HOST:PORT"), std::string::npos) << error;
    unsetenv("VANTOR_SERVER");
}

// Three variables are set and three options given, but they overlap in the gateway and the
// settings file alone. Test billing comes just from the environment, billing just from the command
// line, and the test gateway from neither, so its slot stays empty.
TEST(VantorOptions, PublisherRootsAndTheSettingsFileComeFromOptionsOrTheEnvironment)
{
    setenv("VANTOR_PUBLISHER_GATEWAY", "http://127.0.0.1:8001/", 1);
    setenv("VANTOR_PUBLISHER_TEST_BILLING", "http://billing.local:9", 1);
    setenv("VANTOR_INFO_PLIST", "/b/Info-env.plist", 1);
    Options o;
    std::string error;
    // Billing is given before the gateway, yet lands in the last slot: the option's name picks the
    // slot, not its place on the line. The brackets keep the colons of the IPv6 address apart from
    // the one before the port.
    ASSERT_TRUE(parse({"--publisher-billing", "https://pay.example.org", "--publisher-gateway", "http://[::1]:8002/",
                       "--info-plist", "/b/Info-publisher.plist"},
                      o, error))
        << error;
    // Test gateway, test billing, gateway, billing; the command line wins over the environment.
    EXPECT_EQ(o.publisherRoots, (std::array<std::string, 4>{"", "http://billing.local:9", "http://[::1]:8002/",
                                                            "https://pay.example.org"}));
    EXPECT_EQ(o.infoPlist, "/b/Info-publisher.plist");
    // Parsed into the same Options: slot 2 goes from the command line's [::1] root back to the
    // variable's, so nothing of an earlier command line outlives a new parse.
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.publisherRoots[2], "http://127.0.0.1:8001/");
    EXPECT_EQ(o.infoPlist, "/b/Info-env.plist");
    // A root that is not a server root is refused at once, whichever way it came.
    setenv("VANTOR_PUBLISHER_TEST_BILLING", "http://billing.local/pay/", 1);
    // A single closing slash was accepted above; /pay/ is more than a root.
    EXPECT_FALSE(parse({}, o, error));
    EXPECT_NE(error.find("--publisher-test-billing (or VANTOR_PUBLISHER_TEST_BILLING) must be an http URL of a server root"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("it has a path"), std::string::npos) << error;
    for (const char* name : {"VANTOR_PUBLISHER_GATEWAY", "VANTOR_PUBLISHER_TEST_BILLING", "VANTOR_INFO_PLIST"})
        unsetenv(name);
}

TEST(VantorOptions, TheWebPagesRootComesFromTheOptionOrTheEnvironment)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.publisherWebPages, "");
    setenv("VANTOR_PUBLISHER_WEB_PAGES", "http://127.0.0.1:8003/", 1);
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.publisherWebPages, "http://127.0.0.1:8003/");
    ASSERT_TRUE(parse({"--publisher-web-pages", "http://pages.local:9"}, o, error)) << error;
    EXPECT_EQ(o.publisherWebPages, "http://pages.local:9");
    setenv("VANTOR_PUBLISHER_WEB_PAGES", "http://pages.local/member/", 1);
    EXPECT_FALSE(parse({}, o, error));
    // Searching backwards from position 0 can match at the start alone, so this asks that the
    // message begin with these words.
    EXPECT_EQ(error.rfind("--publisher-web-pages (or VANTOR_PUBLISHER_WEB_PAGES) must be an http URL of a server root",
                          0),
              0u)
        << error;
    unsetenv("VANTOR_PUBLISHER_WEB_PAGES");
}

TEST(VantorOptions, TheDebugLevelComesFromVerboseOrVANTOR_LOG)
{
    // A null environment means the variable is unset, which is a different case from one set to
    // "normal".
    struct Case { const char* environment; std::vector<const char*> args; bool verbose; };
    const Case cases[] = {
        {nullptr, {}, false},
        {nullptr, {"--verbose"}, true},
        {"debug", {}, true},
        {"normal", {}, false},
        {"normal", {"--verbose"}, true},
    };
    // The variable is set or removed for each case, since the one before may have left its value.
    for (const Case& c : cases) {
        if (c.environment)
            setenv("VANTOR_LOG", c.environment, 1);
        else
            unsetenv("VANTOR_LOG");
        Options o;
        std::string error;
        ASSERT_TRUE(parse(c.args, o, error)) << error;
        EXPECT_EQ(o.verbose, c.verbose) << (c.environment ? c.environment : "(unset)") << " " << c.args.size();
    }
    setenv("VANTOR_LOG", "loud", 1);
    Options o;
    std::string error;
    // --verbose alone would settle the level, but a bad value in the variable is refused all the
    // same.
    EXPECT_FALSE(parse({"--verbose"}, o, error));
    EXPECT_EQ(error, "VANTOR_LOG takes debug or normal, not \"loud\"");
    unsetenv("VANTOR_LOG");
}

TEST(VantorOptions, RefusesBadInputWithAMessage)
{
    // `says` is a piece of the message, found anywhere in it, so the wording around it may change.
    struct Case { std::vector<const char*> args; const char* says; };
    // Several values sit just past a limit or begin well. "3x", "2x" and "70x" start with a
    // number, so a conversion that stops at the first bad character would take them. "nan"
    // converts to a float, and a check written as "value <= 0" would let it through, as nan
    // compares false. 65536 is one above the highest port, and "0x10" has the form of a size but a
    // width of 0.
    const Case cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "whole number above 0"},
        {{"--frames", "3x"}, "whole number above 0"},
        {{"--frames", "-2"}, "whole number above 0"},
        {{"--size", "640"}, "WIDTHxHEIGHT"},
        {{"--size", "0x10"}, "WIDTHxHEIGHT"},
        {{"--size", "99999x10"}, "WIDTHxHEIGHT"},
        {{"--what"}, "unknown option \"--what\""},
        {{"--scale", "0"}, "--scale takes a number above 0"},
        {{"--scale", "2x"}, "--scale takes a number above 0"},
        {{"--scale", "nan"}, "--scale takes a number above 0"},
        {{"--idiom", "watch"}, "--idiom takes phone or pad"},
        {{"--system-version", ""}, "--system-version needs a version"},
        {{"--server"}, "--server needs a value"},
        {{"--server", "localhost"}, "--server takes HOST:PORT"},
        {{"--server", "localhost:"}, "--server takes HOST:PORT"},
        {{"--server", ":7001"}, "--server takes HOST:PORT"},
        {{"--server", "localhost:0"}, "--server takes HOST:PORT"},
        {{"--server", "localhost:65536"}, "--server takes HOST:PORT"},
        {{"--server", "localhost:70x"}, "--server takes HOST:PORT"},
        {{"--server", "a b:7001"}, "--server takes HOST:PORT"},
        {{"--info-plist"}, "--info-plist needs a value"},
        {{"--publisher-gateway"}, "--publisher-gateway needs a value"},
        {{"--publisher-gateway", "127.0.0.1:8001"}, "not an http:// or https:// URL"},
        {{"--publisher-test-gateway", "ftp://h/"}, "not an http:// or https:// URL"},
        {{"--publisher-billing", "http://h:8/v1"}, "it has a path"},
        {{"--publisher-billing", "http://h/?a=1"}, "no query or fragment"},
        {{"--publisher-gateway", "http://u:p@h/"}, "no user name or password"},
        {{"--publisher-gateway", "http://:80/"}, "names no host"},
        {{"--publisher-gateway", "http://h:0/"}, "port is not a number from 1 to 65535"},
        {{"--publisher-gateway", "http://h:65536"}, "port is not a number from 1 to 65535"},
        {{"--publisher-web-pages"}, "--publisher-web-pages needs a value"},
        {{"--publisher-web-pages", "http://h/zc"}, "it has a path"},
        {{"--publisher-web-pages", "reg.example:8080"}, "not an http:// or https:// URL"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The director clears every frame to opaque black; an empty scene draws nothing over it.
constexpr uint8_t kDirectorClear[4] = {0, 0, 0, 255};

// An empty bundle has no start script to run, yet the run still ends with status 0 and a picture,
// which must be the clear colour throughout.
TEST(Vantor, HeadlessRunShowsTheDirectorsClearColour)
{
    const std::string shot = testsupport::outputDir() + "/vantor-headless.png";
    std::remove(shot.c_str());
    const std::string command =
        std::string(VANTOR_EXECUTABLE) + " --headless --frames 3 --size 48x32 --bundle " +
        samplegoldens::freshDirectory("vantor-empty-bundle") + " --home " +
        samplegoldens::freshDirectory("vantor-headless-home") + " --screenshot " + shot;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    host::RgbaImage image;
    std::string error;
    ASSERT_TRUE(host::readPng(shot, image, &error)) << error;
    ASSERT_EQ(image.width, 48);
    ASSERT_EQ(image.height, 32);
    // Four bytes a pixel, so i / 4 is the pixel's number: 48 x 32 gives 1536 pixels in 6144 bytes.
    // The first wrong byte ends the test instead of flooding the output.
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(image.pixels[i + c], kDirectorClear[c]) << "pixel " << i / 4;
}

// The run must fail with status 1 and still write its screenshot, so both are checked.
TEST(Vantor, ACountedRunThatNeverReachesTheGameFailsWithThePictureOfWhatItShowed)
{
    const std::string out = testsupport::outputDir();
    const std::string shot = out + "/vantor-no-network.png";
    const std::string log = out + "/vantor-no-network.log";
    std::remove(shot.c_str());
    // No network: the start-up stops at its network alert and the game never starts. Leak checks of the
    // game run in-process elsewhere (the text drawing's font library keeps its caches to the end), and
    // without them the game needs none of this suite's slow unwinding, which can deadlock in the GL
    // driver's code generator.
    const std::string command = "VANTOR_NETWORK=down ASAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS= " +
                                std::string(VANTOR_EXECUTABLE) +
                                " --headless --frames 3 --size 160x240 --scale 1 --bundle " + VANTOR_SAMPLE_DIR +
                                " --home " + samplegoldens::freshDirectory("vantor-no-network") +
                                " --screenshot " + shot + " > " + log + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string messages{std::istreambuf_iterator<char>(in), {}};
    // std::system gives a packed wait status; WEXITSTATUS has a meaning just when WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status)) << messages;
    EXPECT_EQ(WEXITSTATUS(status), 1) << messages;
    EXPECT_NE(messages.find("vantor: the game did not start within 60 stepped seconds"), std::string::npos)
        << messages;
    // The general message must not follow the precise one.
    EXPECT_EQ(messages.find("the application did not start"), std::string::npos) << "one reason, once";
    // The picture is the alert over the start screen: a light panel in the middle, the start screen's dark
    // band at the bottom.
    host::RgbaImage image;
    ASSERT_TRUE(host::readPng(shot, image)) << messages;
    ASSERT_EQ(image.width, 160);
    ASSERT_EQ(image.height, 240);
    // The byte offset is (row * width + column) * 4. Row 120, column 80 is the middle of the 160 x
    // 240 picture, at byte 77120; row 234, column 5 is near the bottom left, at byte 149780.
    const uint8_t *centre = &image.pixels[(static_cast<size_t>(120) * 160 + 80) * 4];
    const uint8_t *corner = &image.pixels[(static_cast<size_t>(234) * 160 + 5) * 4];
    // Red, green and blue together must pass 600, an average above 200; the band below must stay
    // under 300, an average below 100.
    EXPECT_GT(centre[0] + centre[1] + centre[2], 3 * 200) << "the alert's panel";
    EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 100) << "the start screen around it";
}

TEST(Vantor, DebugLinesShowWithVerboseOrVANTOR_LOGOnly)
{
    // The start-up dumps the resource path it searches, a debug line of its own; the bundle's missing
    // start script is said at every level.
    struct Case { const char* environment; const char* option; bool debug; };
    // `environment` is put before the command as a shell assignment. Where it is empty the game
    // inherits this process's variables, so the first case needs VANTOR_LOG unset here.
    const Case cases[] = {
        {"", "", false},
        {"", "--verbose", true},
        {"VANTOR_LOG=debug", "", true},
        {"VANTOR_LOG=normal", "", false},
    };
    const std::string out = testsupport::outputDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.option);
        const std::string home = samplegoldens::freshDirectory("vantor-log-level-home");
        const std::string log = out + "/vantor-log-level.log";
        const std::string command = std::string(c.environment) + " " + VANTOR_EXECUTABLE +
                                    " --headless --frames 3 --size 48x32 --bundle " +
                                    samplegoldens::freshDirectory("vantor-empty-bundle") + " --home " + home + " " +
                                    c.option + " > " + log + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(log);
        const std::string messages{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(messages.find("can not get file data of res/scripts/start.lua"), std::string::npos) << messages;
        // The line breaks on both sides ask for the path on a line of its own, so a longer line
        // that mentions the home does not count. Its presence is compared with `debug`, which
        // checks both directions at once.
        EXPECT_EQ(messages.find("\n" + home + "/Documents/\n") != std::string::npos, c.debug) << messages;
    }
}

// Help goes to standard output with status 0. A bad option gives 2, apart from the 1 of a run that
// did not reach the game.
TEST(Vantor, HelpAndBadOptionsExitAsExpected)
{
    const std::string exe = VANTOR_EXECUTABLE;
    const std::string help = testsupport::outputDir() + "/vantor-help.txt";
    EXPECT_EQ(std::system((exe + " --help > " + help).c_str()), 0);
    std::ifstream in(help);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (const char* listed : {"--verbose", "VANTOR_LOG=debug", "VANTOR_ADTRACK_URL", "VANTOR_BI_UPLOAD_URL",
                               "VANTOR_MONITOR_URL"})
        EXPECT_NE(text.find(listed), std::string::npos) << listed << " is not in:\n" << text;
    int status = std::system((exe + " --frames nope 2> /dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// Without --headless the game must draw in a real window. A machine that cannot offer one skips
// the test instead of failing it.
TEST(VantorInAWindow, OpensAWindowUnderAVirtualDisplay)
{
    // Has to outlive the game's run, which draws on it.
    testsupport::VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << "no Xvfb server could be started";
    const std::string problem = display.windowContextProblem();
    if (!problem.empty())
        GTEST_SKIP() << problem;
    const std::string out = testsupport::outputDir();
    const std::string shot = out + "/vantor-window.png";
    const std::string log = out + "/vantor-window.log";
    std::remove(shot.c_str());
    // The game inherits DISPLAY, and the sanitizer options of the suite.
    const std::string command =
        std::string(VANTOR_EXECUTABLE) + " --frames 3 --size 64x48 --bundle " +
        samplegoldens::freshDirectory("vantor-empty-bundle") + " --home " +
        samplegoldens::freshDirectory("vantor-window-home") + " --screenshot " + shot + " 2> " + log;
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string messages{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(status, 0) << command << "\n" << messages;
    // A run that fell back could still give the right picture, so the log is what tells the two
    // apart.
    EXPECT_EQ(messages.find("offscreen"), std::string::npos) << "fell back to a pbuffer: " << messages;
    host::RgbaImage image;
    ASSERT_TRUE(host::readPng(shot, image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    // The first pixel is enough here; the headless run compares the whole picture.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(image.pixels[c], kDirectorClear[c]);
}
