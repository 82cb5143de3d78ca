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
#include "support/ScopedAppHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

class AnalyticsTestHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = std::make_unique<testsupport::ScopedAppHome>();
        m_zone = std::make_unique<testsupport::ScopedTimeZone>();
        root = m_home->root();
        bundle = m_home->bundle();
        home = m_home->home();
        writeFile(bundle + "Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "<key>CFBundleIdentifier</key><string>com.vantor.sample</string>\n"
                  "<key>CFBundleShortVersionString</key><string>1.0.13</string>\n"
                  "</dict>\n</plist>\n");
        // China Standard Time, written as a POSIX rule so that no zone database is needed.
        testsupport::ScopedTimeZone::set("CST-8");
    }

    void TearDown() override
    {
        host::WallClock::reset();
        host::DeviceProfile::reset();
        host::Telephony::setSubscriberCarrier(std::nullopt);
        host::NetworkState::clearOverride();
        m_zone.reset();
        m_home.reset();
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
    std::unique_ptr<testsupport::ScopedAppHome> m_home;
    std::unique_ptr<testsupport::ScopedTimeZone> m_zone;
};
