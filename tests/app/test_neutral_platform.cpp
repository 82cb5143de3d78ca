// The developer layer's entry table before that layer exists: neutral answers, the Info.plist texts the
// layer would read, logged actions, and entries someone else set left alone.
#include "LaunchTestSupport.h"
#include "NeutralPlatformCallBack.h"
#include "fs/AppPaths.h"
#include "platform/Platform_CallBack.h"
#include "platform/linux/CCInfoPlist.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

using P = Platform_CallBack;

namespace {

// Stands for an entry that other code put in the table; the test compares its address, not the
// text it returns.
const char *ownChannel()
{
    return "own";
}

} // namespace

TEST(NeutralPlatformCallBack, AnswersNeutrallyAndLeavesEntriesThatAreSetAlone)
{
    struct Case
    {
        const char *bundle;
        const char *appKey;
        const char *appVersion;
        const char *appStore; // by the key's presence, whatever its value
    };
    // The second bundle covers missing answers: key and version come back as empty strings, not
    // null, and the store answer as "0".
    const Case cases[] = {{"platform", "tz-key", "1.2.3", "1"}, {"launch", "", "", "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bundle);
        // The paths go first, so that the reload after them reads this case's bundle and not the
        // previous one's.
        host::AppPaths::set(launchtest::fixtureBundle(c.bundle), testsupport::outputDir() + "/neutral-home");
        tern2d::CCInfoPlist::reload();
        // Set before the table is constructed, which must find this entry taken and fill only the
        // others.
        P::getChannel = ownChannel;
        {
            // Lives only to the end of this block, because the checks after it need the table
            // destroyed.
            NeutralPlatformCallBack table;
            EXPECT_STREQ(P::getAppKey(), c.appKey);
            EXPECT_STREQ(P::getAppVersion(), c.appVersion);
            EXPECT_STREQ(P::isAppStore(), c.appStore);
            EXPECT_EQ(std::string(P::getResPath()), host::AppPaths::documentsDir());
            EXPECT_STREQ(P::getGameAreas(), "");
            EXPECT_STREQ(P::getProductConfigs(), "");
            EXPECT_STREQ(P::onAreaSelected(3), "");
            EXPECT_EQ(P::checkRoleName("name"), 0);
            EXPECT_EQ(P::IsWifiConnect(), 0);
            EXPECT_EQ(P::getChannel, &ownChannel);

            testing::internal::CaptureStdout();
            P::onPay("product-1");
            P::LoginOut();
            const std::string logged = testing::internal::GetCapturedStdout();
            EXPECT_NE(logged.find("onPay"), std::string::npos) << logged;
            EXPECT_NE(logged.find("LoginOut"), std::string::npos) << logged;
        }
        // The entries are static and outlive the table, so its destructor has to set those it
        // filled back to null.
        EXPECT_EQ(P::getAppKey, nullptr);
        EXPECT_EQ(P::onPay, nullptr);
        EXPECT_EQ(P::getChannel, &ownChannel) << "an entry set by someone else stays";
        P::getChannel = nullptr;
    }
    // Paths and plist texts are shared by the whole process; without this reset later tests would
    // still see the last bundle.
    host::AppPaths::set("", "");
    tern2d::CCInfoPlist::reload();
}
