// A fixture for the SDK tests: a temporary home whose user defaults the SDK reads and writes, a phone
// profile set by the test, the process's time zone, and a host data source the test fills in. Restores
// the defaults, the profile, the zone and the shared game information afterwards.
#pragma once

#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Core/TZMGGameInfo.h"
#include "OuterInterface/TZMGHostProtocols.h"

#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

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
        char pattern[] = "/tmp/vantor-vesk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        host::AppPaths::set(root + "/bundle", root + "/home");
        host::UserDefaultsStore::standard().reload();
        setProfile("7.1");
        if (const char *tz = std::getenv("TZ"))
            savedTz = tz;
        hadTz = std::getenv("TZ") != nullptr;
        dataSource = std::make_shared<FakeDataSource>();
        TZMGGameInfo::sharedInstance()->setDatasource(dataSource);
    }

    void TearDown() override
    {
        TZMGGameInfo::sharedInstance()->setDatasource({});
        TZMGGlobleChannelFunction::setMacInterfaceForTesting("");
        host::DeviceProfile::reset();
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

    static void setZone(const char *zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    // What a restart sees: the defaults read again from the file.
    static void reloadDefaults() { host::UserDefaultsStore::standard().reload(); }

    std::string defaultsFile() const
    {
        return root + "/home/Library/Preferences/" + host::UserDefaultsStore::kAppDomain + ".plist";
    }

    std::string root;
    std::shared_ptr<FakeDataSource> dataSource;

private:
    std::string savedTz;
    bool hadTz = false;
};
