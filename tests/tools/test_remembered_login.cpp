// The demo login the stand-ins store for counted runs, while the settings it would go into cannot be read:
// whatever is set then is kept beside them and joined over them once they read, so storing it would
// replace the player's own login.
#include "DeveloperStandIn.h"
#include "PublisherDemo.h"
#include "PublisherGateway.h"
#include "PublisherRememberedLogin.h"
#include "RememberedLogin.h"
#include "defaults/UserDefaultsStore.h"
#include "support/FileUnreadable.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

struct UnreadLoginCase
{
    const char *standIn;
    const char *home; // under the test output
    // The player's own login, stored before the settings become unreadable.
    std::map<std::string, std::string> stored;
    std::function<bool(const std::string &home, std::string &error, std::string *notStored)> remember;
};

TEST(RememberedLogin, NothingIsStoredWhileTheSettingsCannotBeRead)
{
    publishergateway::PublisherGateway gateway;
    publishergateway::PublisherDemo world(gateway);
    const UnreadLoginCase cases[] = {
        {"developer server", "remembered-login-unread-developer",
         {{"ACCESSTOKEN", "player-token"}, {"AUTHVALUE", "player7"}, {"AUTHVALUETYPE", "24"}},
         [](const std::string &home, std::string &error, std::string *notStored) {
             return devserver::rememberDemoLogin(home, error, notStored);
         }},
        {"publisher gateway", "remembered-login-unread-publisher",
         {{"token", "player-session"}, {"uid", "20042"}, {"userid", "20042"}, {"userAccount", "player7"}},
         [&world](const std::string &home, std::string &error, std::string *notStored) {
             return publishergateway::rememberDemoLogin(world, home, error, notStored);
         }},
    };
    for (const UnreadLoginCase &c : cases) {
        SCOPED_TRACE(c.standIn);
        const std::string home = testsupport::outputDir() + "/" + c.home + "-" + std::to_string(getpid());
        std::filesystem::remove_all(home);
        const std::string file = home + "/Library/Preferences/" + host::UserDefaultsStore::kAppDomain + ".plist";
        std::string error;
        {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            host::UserDefaultsStore player(file);
            for (const auto &[key, value] : c.stored)
                player.setString(key, value);
            ASSERT_TRUE(player.synchronize(&error)) << error;
        }
        {
            testsupport::FileUnreadable unreadable(file);
            ASSERT_TRUE(unreadable.active()) << "the settings file could still be read";
            std::string notStored;
            testing::internal::CaptureStderr(); // the store's own line on the unread file
            const bool remembered = c.remember(home, error, &notStored);
            testing::internal::GetCapturedStderr();
            EXPECT_TRUE(remembered) << error;
            EXPECT_NE(notStored.find("the demo login is not stored: " + file + " cannot be read"), std::string::npos)
                << notStored;
        }
        EXPECT_FALSE(std::filesystem::exists(file + ".pending")) << "a change kept for the unread settings";

        // The next start, which reads them.
        host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
        store.reload();
        for (const auto &[key, value] : c.stored)
            EXPECT_EQ(store.stringForKey(key), value) << key;
    }
    const auto demo = world.accounts().account(publishergateway::kDemoAccount);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->signIns, 0) << "the demo account signed in for a login that was not stored";
}

} // namespace
