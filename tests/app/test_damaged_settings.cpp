// Stored settings through the real program: a settings file that does not read is set aside before the
// start saves new settings over it, and the next start reads the new file as it is; anything else at the
// settings path is left as it is.
#include "SampleGoldens.h"

#include "DeveloperStandIn.h"
#include "defaults/UserDefaultsStore.h"
#include "device/DeviceIdentifier.h"
#include "DeveloperServer.h"
#include "RememberedLogin.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One headless run of the sample against the developer stand-in, of `frames` frames; answers its output,
// and how it exited in `exitCode` when given. A run that has not ended after five minutes is ended (a
// blocked main thread) and exits with 124.
std::string runGame(const std::string &home, devserver::DeveloperServer &developer, const std::string &name,
                    int frames = 30, int *exitCode = nullptr)
{
    const std::string out = testsupport::outputDir();
    const std::string log = out + "/" + name + ".log";
    // As in the other runs of the sanitized game: what the font and TLS libraries keep to the end.
    const std::string suppressions = out + "/" + name + ".supp";
    std::ofstream(suppressions) << "leak:libfontconfig.so\nleak:libcrypto.so\n";
    const std::string command = "timeout -k 10 300 env -u VANTOR_BUNDLE -u VANTOR_SERVER -u VANTOR_HOME VANTOR_NETWORK=wwan "
                                "LSAN_OPTIONS=suppressions=" +
                                suppressions + " ASAN_OPTIONS=intercept_tls_get_addr=0 " + VANTOR_EXECUTABLE +
                                " --developer-server 127.0.0.1:" + std::to_string(developer.port()) +
                                " --headless --frames " + std::to_string(frames) + " --home " + home + " > " + log + " 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = slurp(log);
    EXPECT_TRUE(WIFEXITED(status)) << output;
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST(DamagedSettings, AStartSetsTheUnreadableFileAsideAndTheNextStartKeepsTheNewOne)
{
    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn(developer);
    const std::string home = samplegoldens::freshDirectory("damaged-settings-home");
    const std::string prefs =
        home + "/Library/Preferences/" + std::string(host::UserDefaultsStore::kAppDomain) + ".plist";
    fs::create_directories(home + "/Library/Preferences");
    // A stored login nested 200,000 levels deep.
    std::string damaged = "<plist><dict><key>ACCESSTOKEN</key><string>tok-SECRET</string><key>x</key>";
    for (int i = 0; i < 200000; ++i)
        damaged += "<dict>";
    std::ofstream(prefs, std::ios::binary) << damaged;

    const std::string first = runGame(home, developer, "damaged-settings-first");
    const std::string aside = prefs + ".damaged-1";
    EXPECT_NE(first.find(prefs + " does not read as settings ("), std::string::npos) << first;
    EXPECT_NE(first.find("; set aside as " + aside + ", the settings start empty\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("tok-SECRET"), std::string::npos);
    EXPECT_TRUE(slurp(aside) == damaged) << "the damaged bytes are kept beside";
    const std::optional<std::string> device = host::UserDefaultsStore(prefs).stringForKey("VantorDeviceIdentifier");
    ASSERT_TRUE(device && host::DeviceIdentifier::isUuid(*device)) << "the start saved new settings\n" << first;

    // The new file reads: nothing more is set aside, and the device keeps its identifier.
    const std::string second = runGame(home, developer, "damaged-settings-second");
    EXPECT_EQ(second.find("does not read as settings"), std::string::npos) << second;
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(home + "/Library/Preferences"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{fs::path(prefs).filename().string(),
                                               fs::path(aside).filename().string()}));
    EXPECT_EQ(host::UserDefaultsStore(prefs).stringForKey("VantorDeviceIdentifier"), device);
}

// A directory, a FIFO or a dangling link at the settings path: the game starts with empty settings, says
// why once, and leaves it as it was (nothing set aside, nothing saved over it, a FIFO never waited on);
// what the run saves is kept beside it.
TEST(DamagedSettings, WhatIsNoSettingsFileIsLeftAsItIsAndTheGameStarts)
{
    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn(developer);
    struct Case
    {
        const char *kind;
        std::function<void(const std::string &)> make;
    };
    const Case cases[] = {
        {"a directory", [](const std::string &path) { fs::create_directory(path); }},
        {"a FIFO", [](const std::string &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a symbolic link", [](const std::string &path) { fs::create_symlink("gone.plist", path); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string home = samplegoldens::freshDirectory("damaged-settings-kind-home");
        const std::string dir = home + "/Library/Preferences";
        const std::string prefs = dir + "/" + std::string(host::UserDefaultsStore::kAppDomain) + ".plist";
        fs::create_directories(dir);
        c.make(prefs);
        const fs::file_type type = fs::symlink_status(prefs).type();

        const std::string log = runGame(home, developer, "damaged-settings-kind");
        const std::string why = prefs + " is " + c.kind + ", not a settings file; it is left as it is";
        size_t said = 0;
        for (size_t at = log.find(why); at != std::string::npos; at = log.find(why, at + 1))
            ++said;
        EXPECT_EQ(said, 1u) << log;
        EXPECT_NE(log.find("Corvel: start screen:"), std::string::npos) << "the game started\n" << log;

        EXPECT_EQ(fs::symlink_status(prefs).type(), type);
        if (type == fs::file_type::symlink) {
            EXPECT_EQ(fs::read_symlink(prefs), "gone.plist");
        }
        if (type == fs::file_type::directory) {
            EXPECT_TRUE(fs::is_empty(prefs));
        }
        std::vector<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        const std::string name = fs::path(prefs).filename().string();
        EXPECT_EQ(names, (std::vector<std::string>{name, name + ".pending"}));
    }
}

// A FIFO where the engine's older settings file was kept is never opened: the game logs in, plays its
// frames and says once that it cannot read it.
TEST(DamagedSettings, AFifoInPlaceOfTheOlderSettingsFileDoesNotBlockTheGame)
{
    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn(developer);
    const std::string home = samplegoldens::freshDirectory("damaged-settings-legacy-fifo-home");
    std::string error;
    ASSERT_TRUE(devserver::rememberDemoLogin(home, error)) << error;
    fs::create_directories(home + "/Library/Caches");
    const std::string legacy = home + "/Library/Caches/UserDefault.xml";
    ASSERT_EQ(::mkfifo(legacy.c_str(), 0600), 0);

    int exitCode = -1;
    const std::string log = runGame(home, developer, "damaged-settings-legacy-fifo", 120, &exitCode);
    EXPECT_EQ(exitCode, 0) << log;
    const std::string said = "can not read xml file (a FIFO); it is left in place";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_EQ(log.find(said), log.rfind(said)) << log;
    EXPECT_TRUE(fs::is_fifo(legacy));
}

} // namespace
