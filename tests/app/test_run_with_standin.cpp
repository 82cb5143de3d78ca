// The script make run uses to start the game beside the stand-ins of its servers, and the publisher
// build's script around it.
#include "LaunchTestSupport.h"
#include "PublisherDemo.h"
#include "SampleGoldens.h"
#include "defaults/UserDefaultsStore.h"
#include "support/ChildProcess.h"
#include "support/ImageCompare.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::acceptsConnections;
using testsupport::exitStatus;
using testsupport::readAll;

// The sample's publisher build run on a new `home` by its script, as `make run-publisher ARGS="..."` runs it,
// with `options` (the channel, vantor's options); answers the script's exit status, its output in `output`.
int runPublisher(const std::string &home, const std::string &options, std::string &output)
{
    // The stand-ins keep their worlds beside the home.
    std::filesystem::remove_all(home + ".gateway");
    std::filesystem::remove_all(home + ".developer-server");
    const std::string out = testsupport::outputDir();
    const std::string log = out + "/run-publisher.log";
    // As in the other runs of the sanitized game: what the font and TLS libraries keep to the end.
    const std::string suppressions = out + "/run-publisher.supp";
    std::ofstream(suppressions) << "leak:libfontconfig.so\nleak:libcrypto.so\n";
    // At the log level of a person's run unless the options say otherwise.
    const std::string command = "env -u VANTOR_BUNDLE -u VANTOR_SERVER -u VANTOR_HOME -u VANTOR_LOG"
                                " LSAN_OPTIONS=suppressions=" + suppressions +
                                " ASAN_OPTIONS=intercept_tls_get_addr=0 bash " + VANTOR_RUN_PUBLISHER + " " +
                                VANTOR_BUILD_DIR + " " + options + " --home " + home + " > " + log + " 2>&1";
    const int status = exitStatus(std::system(command.c_str()));
    output = readAll(log);
    return status;
}

// Whether `text` holds a line of the publisher gateway's request trace ("#3 GET /gateway/... valid").
bool holdsGatewayRequestLine(const std::string &text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        if (line.size() < 2 || line[0] != '#' || space == std::string::npos || space < 2 ||
            line.find_first_not_of("0123456789", 1) != space)
            continue;
        if (line.compare(space + 1, 5, "GET /") == 0 || line.compare(space + 1, 6, "POST /") == 0)
            return true;
    }
    return false;
}

// The settings file of the game's home, and the accounts the developer-server stand-in kept beside it.
std::string settingsFile(const std::string &home)
{
    return home + "/Library/Preferences/" + host::UserDefaultsStore::kAppDomain + ".plist";
}

std::vector<std::string> developerAccounts(const std::string &home)
{
    Json::Value state;
    std::istringstream in(readAll(home + ".developer-server/state.json"));
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &state, nullptr) || !state["accounts"].isObject())
        return {};
    return state["accounts"].getMemberNames();
}

} // namespace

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
                                " --frames nope --home " + options.homeDir + " 2> /dev/null";
    EXPECT_EQ(exitStatus(std::system(failing.c_str())), 2);
}

// What the stand-ins store in the game's home before the game starts (here it refuses its options at
// once): for a counted run the publisher demo's login, and never the developer server's demo login, which
// is not this build's.
TEST(RunPublisherScript, OnlyACountedRunHasThePublisherLoginStored)
{
    const struct {
        const char *options;
        bool stored;
    } cases[] = {{"--frames nope", true}, {"--app-store --frames nope", true}, {"--size nope", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const std::string home = samplegoldens::freshDirectory("run-publisher-stored");
        std::string output;
        ASSERT_EQ(runPublisher(home, c.options, output), 2) << output;
        host::UserDefaultsStore settings(settingsFile(home));
        EXPECT_EQ(settings.stringForKey("userAccount").has_value(), c.stored);
        EXPECT_EQ(settings.stringForKey("userid"), c.stored ? std::optional<std::string>("20001") : std::nullopt);
        EXPECT_FALSE(settings.stringForKey("ACCESSTOKEN"));
    }
}

// The runs of the test below, one a channel, each a CTest entry of its own (SPLIT_SUITES).
struct CountedRun {
    const char *name;
    const char *options;
    bool verbose;
};

class CountedPublisherRun : public ::testing::TestWithParam<CountedRun>
{
};

// A counted run cannot type: on a fresh home the publisher's automatic login takes the remembered demo
// login into the game, on either channel, as the publisher's player at the developer server. The terminal
// holds what a person needs, the game's debug lines only with --verbose, and the gateway's requests at no
// level: they are in its request log, which the script names.
TEST_P(CountedPublisherRun, OnAFreshHomeLogsInAndReachesTheGame)
{
    const CountedRun &run = GetParam();
    const std::string home = samplegoldens::freshDirectory("run-publisher-fresh");
    std::string output;
    ASSERT_EQ(runPublisher(home, run.options + std::string(" --headless --frames 600 --size 160x240"), output), 0)
        << output;
    EXPECT_NE(output.find("sample: the tutorial mask went"), std::string::npos) << output;
    EXPECT_EQ(developerAccounts(home), (std::vector<std::string>{"20001", "demo"}));
    const std::optional<std::string> token = host::UserDefaultsStore(settingsFile(home)).stringForKey("token");
    ASSERT_TRUE(token);
    EXPECT_EQ(output.find(*token), std::string::npos) << "a token in the output";

    EXPECT_EQ(output.find("host: http: ") != std::string::npos, run.verbose) << output;
    EXPECT_FALSE(holdsGatewayRequestLine(output)) << output;
    const std::string requestLog = home + ".gateway/requests.log";
    EXPECT_NE(output.find("logs its requests in " + requestLog), std::string::npos) << output;
    EXPECT_TRUE(holdsGatewayRequestLine(readAll(requestLog))) << readAll(requestLog);
}

INSTANTIATE_TEST_SUITE_P(RunPublisherScript, CountedPublisherRun,
                         ::testing::Values(CountedRun{"OwnChannel", "", false},
                                           CountedRun{"AppStoreChannelVerbose", "--app-store --verbose", true}),
                         [](const ::testing::TestParamInfo<CountedRun> &info) { return info.param.name; });

// A home that remembers a login keeps it: the run logs in with that one, and the session is as it was.
TEST(RunPublisherScript, AHomeWithARememberedLoginIsLeftAsItWas)
{
    const std::string home = samplegoldens::freshDirectory("run-publisher-remembered");
    const std::vector<std::pair<const char *, const char *>> session = {
        {"token", "tk-kept-4711"}, {"uid", "20002"}, {"userAccount", "keeper02"}, {"userid", "20002"}};
    {
        host::UserDefaultsStore settings(settingsFile(home));
        for (const auto &[key, value] : session)
            settings.setString(key, value);
        settings.setInteger("loginType", 0);
        std::string error;
        ASSERT_TRUE(settings.synchronize(&error)) << error;
    }
    std::string output;
    ASSERT_EQ(runPublisher(home, "--headless --frames 600 --size 160x240", output), 0) << output;
    EXPECT_NE(output.find("sample: the tutorial mask went"), std::string::npos) << output;
    host::UserDefaultsStore settings(settingsFile(home));
    for (const auto &[key, value] : session)
        EXPECT_EQ(settings.stringForKey(key), value) << key;
    EXPECT_EQ(settings.integerForKey("loginType"), 0);
    EXPECT_EQ(developerAccounts(home), (std::vector<std::string>{"20002", "demo"})) << "the remembered player";
}
