// A fixture for the SDK tests: a temporary home whose user defaults the SDK reads and writes, a phone
// profile set by the test, the process's time zone, a host data source the test fills in, and settings of
// the test's as Info.plist. Restores the defaults, the profile, the zone, Info.plist and the shared game
// information afterwards.
#pragma once

#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Core/TZMGGameInfo.h"
#include "OuterInterface/TZMGHostProtocols.h"

#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"
#include "platform/linux/CCInfoPlist.h"
#include "support/ScopedAppHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A data source whose answers are fields; an optional operation left unset answers nil, as one the host
// does not implement.
class FakeDataSource : public TZMGGameInfoDataSource
{
public:
    vesk::Text user, key, secret, channel, pushInfo;
    vesk::Text thirdAppId, thirdAppKey, weiboKey, weiboRedirect, qqAppId, thirdLoginId;

    vesk::Text userID() override { return user; }
    vesk::Text appKey() override { return key; }
    vesk::Text appSecrect() override { return secret; }
    vesk::Text channelID() override { return channel; }
    vesk::Text orderPushInfo() override { return pushInfo; }
    vesk::Text thirdPartyChannel_AppID() override { return thirdAppId; }
    vesk::Text thirdPartyChannel_AppKey() override { return thirdAppKey; }
    vesk::Text appKeyForSinaWeibo() override { return weiboKey; }
    vesk::Text redirectURIForSinaWeibo() override { return weiboRedirect; }
    vesk::Text appIDForQQ() override { return qqAppId; }
    vesk::Text thirdPartyChannel_loginID() override { return thirdLoginId; }
};

class VeskTestHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = std::make_unique<testsupport::ScopedAppHome>();
        m_zone = std::make_unique<testsupport::ScopedTimeZone>();
        setProfile("7.1");
        dataSource = std::make_shared<FakeDataSource>();
        TZMGGameInfo::sharedInstance()->setDatasource(dataSource);
    }

    void TearDown() override
    {
        // The shared instance holds the session in memory; it goes with the home, so that no test
        // starts signed in as the one before it.
        TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
        info->setUid(std::nullopt);
        info->setToken(std::nullopt);
        info->setUserAccount(std::nullopt);
        info->setLoginType(0);
        info->setDatasource({});
        TZMGGlobleChannelFunction::setMacInterfaceForTesting("");
        if (m_infoPlist) {
            host::AppPaths::setInfoPlist(std::string());
            tern2d::CCInfoPlist::reload();
            m_infoPlist = false;
        }
        host::DeviceProfile::reset();
        m_zone.reset();
        m_home.reset();
    }

    // An iPhone 5 class phone (320 x 568 points) running `version`.
    static void setProfile(const std::string &version, const std::string &language = "zh")
    {
        host::DeviceProfile profile;
        profile.pixelWidth = 640;
        profile.pixelHeight = 1136;
        profile.scale = 2.0f;
        profile.systemName = "iPhone OS";
        profile.systemVersion = version;
        profile.language = language;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
    }

    static void setZone(const char *zone) { testsupport::ScopedTimeZone::set(zone); }

    // What a restart sees: the defaults read again from the file.
    static void reloadDefaults() { host::UserDefaultsStore::standard().reload(); }

    // A file's bytes; "" when it cannot be read.
    static std::string readFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // An analytics event text's fields, split at the separator of code 1.
    static std::vector<std::string> fields(const std::string &text)
    {
        std::vector<std::string> out(1);
        for (char c : text) {
            if (c == '\x01')
                out.emplace_back();
            else
                out.back() += c;
        }
        return out;
    }

    // Settings read as the run's Info.plist from now on, until the test ends: a file in the home whose
    // dictionary holds `keys` (plist XML).
    void useInfoPlist(const std::string &keys)
    {
        const std::string plist = host::AppPaths::homeDir() + "Info-test.plist";
        std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << keys
                             << "</dict></plist>\n";
        host::AppPaths::setInfoPlist(plist);
        tern2d::CCInfoPlist::reload();
        m_infoPlist = true;
    }

    std::string defaultsFile() const
    {
        return m_home->home() + "Library/Preferences/" + host::UserDefaultsStore::kAppDomain + ".plist";
    }

    std::shared_ptr<FakeDataSource> dataSource;

private:
    std::unique_ptr<testsupport::ScopedAppHome> m_home;
    std::unique_ptr<testsupport::ScopedTimeZone> m_zone;
    bool m_infoPlist = false;
};
