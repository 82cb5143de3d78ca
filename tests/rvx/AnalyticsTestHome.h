// A fixture for the analytics tests: a temporary bundle (with Info.plist) and home, the wall clock
// fixed in a known zone, and the device profile, telephony and network state back to their defaults
// afterwards.
#pragma once

#include "device/DeviceProfile.h"
#include "device/Telephony.h"
#include "dispatch/WallClock.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "net/NetworkState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

class AnalyticsTestHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantor-rvx-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        bundle = root + "/bundle/";
        home = root + "/home/";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directories(home);
        writeFile(bundle + "Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "<key>CFBundleIdentifier</key><string>com.vantor.sample</string>\n"
                  "<key>CFBundleShortVersionString</key><string>1.0.13</string>\n"
                  "</dict>\n</plist>\n");
        host::AppPaths::set(bundle, home);
        host::UserDefaultsStore::standard().reload();
        if (const char *tz = std::getenv("TZ"))
            savedTz = tz;
        hadTz = std::getenv("TZ") != nullptr;
        // China Standard Time, written as a POSIX rule so that no zone database is needed.
        setenv("TZ", "CST-8", 1);
        tzset();
    }

    void TearDown() override
    {
        host::WallClock::reset();
        host::DeviceProfile::reset();
        host::Telephony::setSubscriberCarrier(std::nullopt);
        host::NetworkState::clearOverride();
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        host::AppPaths::set("", "");
        host::UserDefaultsStore::standard().reload();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void writeFile(const std::string &path, const std::string &bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string readFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string root;
    std::string bundle;
    std::string home;

private:
    std::string savedTz;
    bool hadTz = false;
};
