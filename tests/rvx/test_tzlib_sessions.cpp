// The analytics interface following the app's life cycle into sessions (notifications posted by the
// test, the wall clock stepped by hand).
#include "RecordFixture.h"

#include "Tzlib/Tzlib.h"
#include "VeskAnalysis_SDKDemo/GetTimer.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"

#include "dispatch/NotificationCenter.h"

namespace {

using C = analyticscollector::AnalyticsCollector;

// Drives the interface as the platform would, by posting life cycle notifications, while the wall
// clock moves just when a test says so.
class TzlibSessionsTest : public RecordFixture
{
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // The interface and the notification centre keep state for the whole process, so both are
        // cleared before and after each test. Otherwise a launch posted in one test could reach
        // the next.
        Tzlib::resetForTesting();
        host::NotificationCenter::defaultCenter().forget();
        // Sends uploads to the test collector, which the base class has to provide first.
        TZFileASIUpload::setUploadBaseUrls(collector.baseUrl(), collector.monitorBaseUrl());
        TZFileASIUpload::setUploadTimeout(2.0);
    }
    void TearDown() override
    {
        // The upload thread is stopped first, so it is not running while the state is reset and
        // the base class takes its own parts down.
        TZFileUploadService::stopThread();
        Tzlib::resetForTesting();
        host::NotificationCenter::defaultCenter().forget();
        RecordFixture::TearDown();
    }

    static void post(const char *name) { host::NotificationCenter::defaultCenter().postNotification(name); }

    // `onStart` comes before the notifications because the interface ignores activation until it
    // has been started. Posts are settled at the end so that callers can count them at once.
    void launch()
    {
        Tzlib::onStart(std::string("KEY1"), std::string("appstore"));
        post(host::UIApplicationDidFinishLaunchingNotification);
        post(host::UIApplicationDidBecomeActiveNotification);
        settlePosts();
    }

    // Leaves, lets `seconds` pass and returns. The end time is stamped on leaving, before the
    // clock moves, so the return can tell how long the app was away.
    void goAway(double seconds)
    {
        post(host::UIApplicationWillResignActiveNotification);
        post(host::UIApplicationDidEnterBackgroundNotification);
        host::WallClock::advance(seconds);
        post(host::UIApplicationDidBecomeActiveNotification);
    }
};

// Absent arguments get different replacements: the channel becomes "UNKNOWN" while the key becomes
// the text "(null)". Before the start the channel reads "(null)" too.
TEST_F(TzlibSessionsTest, StartSetsTheSessionValuesAndTheChannel)
{
    EXPECT_EQ(Tzlib::popularizeChannelID(), "(null)");
    Tzlib::onStart(std::nullopt, std::nullopt);
    EXPECT_EQ(Tzlib::popularizeChannelID(), "UNKNOWN");
    EXPECT_EQ(strAppkey.get(), std::optional<std::string>("(null)"));
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    EXPECT_EQ(info->appaccountid(), std::optional<std::string>("0"));
    EXPECT_EQ(info->userID(), std::optional<std::string>("0"));
    EXPECT_EQ(info->applevel(), 0);
    Tzlib::loginClick();
    // The channel is the third common column, so this shows that the records carry the replacement
    // and not just the getter.
    EXPECT_EQ(split(lines(readFile(logFile("RVX", "loginbut.log"))).at(1)).at(2), "UNKNOWN");
    Tzlib::setRoleName(std::string("角色"));
    EXPECT_EQ(info->approleName(), std::optional<std::string>("角色"));
    EXPECT_EQ(Tzlib::TZDeviceID(), deviceId);
}

// No session file may appear and the online flag must stay off, since no key or channel is known
// yet.
TEST_F(TzlibSessionsTest, NotificationsBeforeStartAreIgnored)
{
    post(host::UIApplicationDidBecomeActiveNotification);
    post(host::UIApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(ONLINE_FLAG.load());
    EXPECT_FALSE(std::filesystem::exists(GetTimer::filePath()));
}

TEST_F(TzlibSessionsTest, LaunchStartsASessionRecordsAndTheUploadThread)
{
    launch();
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("2014-06-12 16:00:00"));
    EXPECT_EQ(GetTimer::getEndTime(), std::nullopt);
    for (const char *root : {"RVX", "NEWRVX"}) {
        // Two lines are the header and one row, so the launch and the activation that follows it
        // together write one start record and not two.
        EXPECT_EQ(lines(readFile(logFile(root, "start.log"))).size(), 2u) << root;
        EXPECT_EQ(lines(readFile(logFile(root, "active.log"))).size(), 2u) << root;
    }
    // Both roots wrote an activation row, but just the one under "NEWRVX" is posted.
    EXPECT_EQ(collector.requestsTo(C::kActivate).size(), 1u);
    EXPECT_TRUE(TZFileUploadService::isThreadRunning());
    EXPECT_TRUE(ONLINE_FLAG.load());
}

// After a short absence the same session goes on: the start stays, and the end holds the moment of
// leaving, which is still 16:00:00 because the clock had not moved before that.
TEST_F(TzlibSessionsTest, AwayTwentySecondsOnlySetsTheEndTime)
{
    launch();
    goAway(20);
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("2014-06-12 16:00:00"));
    EXPECT_EQ(GetTimer::getEndTime(), std::optional<std::string>("2014-06-12 16:00:00"));
    EXPECT_TRUE(ONLINE_FLAG.load());
}

// Together with the test above, this shows that the limit for a new session lies between 20 and 31
// seconds away.
TEST_F(TzlibSessionsTest, AwayThirtyOneSecondsStartsANewSession)
{
    launch();
    host::WallClock::advance(100);
    goAway(31);
    // 16:00:00 plus 100 seconds in use is 16:01:40, and 31 seconds away make 16:02:11. The new
    // session starts at the return and not at the leaving.
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("2014-06-12 16:02:11"));
    EXPECT_EQ(GetTimer::getEndTime(), std::optional<std::string>("0")) << "reset, then a new start";
}

// On termination the session is closed and reset to "0", the online flag is cleared, and one
// upload pass runs before the post returns.
TEST_F(TzlibSessionsTest, TerminateMeasuresAndRunsOnePass)
{
    launch();
    // Stopped before the count is taken, so the extra pass can come from the terminate handler
    // alone and not from the loop.
    TZFileUploadService::stopThread();
    host::WallClock::advance(90);
    const int passes = TZFileUploadService::passCount();
    post(host::UIApplicationWillResignActiveNotification);
    post(host::UIApplicationWillTerminateNotification);
    EXPECT_EQ(TZFileUploadService::passCount(), passes + 1);
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("0"));
    EXPECT_EQ(GetTimer::getEndTime(), std::optional<std::string>("0"));
    EXPECT_FALSE(ONLINE_FLAG.load());
    EXPECT_EQ(collector.uploads().size(), 2u) << "both roots' batches went in the terminate pass";
}

// Here the loop is left running, unlike in the test above, so the terminate handler itself has to
// stop it.
TEST_F(TzlibSessionsTest, TerminateEndsTheUploadLoop)
{
    launch();
    ASSERT_TRUE(TZFileUploadService::isThreadRunning());
    post(host::UIApplicationWillResignActiveNotification);
    post(host::UIApplicationWillTerminateNotification);
    EXPECT_FALSE(TZFileUploadService::isThreadRunning()) << "nothing of the app runs on after it terminated";
}

// The times in the file survive the end of a process, so a session that was never terminated can
// still be measured from disk later.
TEST_F(TzlibSessionsTest, ASessionEndedInTheBackgroundIsMeasuredAtTheNextLaunch)
{
    launch();
    TZFileUploadService::stopThread();
    host::WallClock::advance(40);
    post(host::UIApplicationWillResignActiveNotification);
    post(host::UIApplicationDidEnterBackgroundNotification);
    // The start is 16:00:00 and the background notification stamped 16:00:40, which leaves 40 on
    // disk for the next launch.
    EXPECT_EQ(GetTimer::getDuration(), 40);
    // The process ends without the terminate notification; the next one launches.
    Tzlib::resetForTesting();
    host::NotificationCenter::defaultCenter().forget();
    host::WallClock::advance(600);
    launch();
    // 40 + 600 seconds after 16:00:00 is 16:10:40. The end reads "0" because the old session was
    // reset before the new start was written.
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("2014-06-12 16:10:40"));
    EXPECT_EQ(GetTimer::getEndTime(), std::optional<std::string>("0"));
    for (const char *root : {"RVX", "NEWRVX"})
        EXPECT_EQ(lines(readFile(logFile(root, "start.log"))).size(), 3u) << root;
    EXPECT_EQ(collector.requestsTo(C::kActivate).size(), 1u) << "activation once per installation";
}

// The launch notification can be posted before the app calls `onStart`. The call then has to do
// the launch work itself, and no activation notification is sent here that could do it instead.
TEST_F(TzlibSessionsTest, ALateStartStillRunsTheLaunchHandler)
{
    post(host::UIApplicationDidFinishLaunchingNotification);
    Tzlib::onStart(std::string("KEY1"), std::string("appstore"));
    settlePosts();
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("2014-06-12 16:00:00"));
    EXPECT_EQ(collector.requestsTo(C::kActivate).size(), 1u);
    EXPECT_TRUE(TZFileUploadService::isThreadRunning());
}

// Each operation has its own choice of roots, and this test pins them: some write under one root,
// the login, registration and recharge click records under both, and a charge sends no payment
// post.
TEST_F(TzlibSessionsTest, RootsOfEachOperation)
{
    Tzlib::onStart(std::string("KEY1"), std::string("appstore"));
    Tzlib::SDKStart();
    Tzlib::onEvent(std::string("e1"));
    // Calls the interface from a second thread, and joins at once so that its row is on disk
    // before the files are read.
    std::thread([] { Tzlib::onEventActionID(std::string("BG")); }).join();
    Tzlib::onSDKEvent(std::string("110011"), std::string("20140612160000"));
    Tzlib::onCharge(6, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    Tzlib::onItemBuy(std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt, 1);
    Tzlib::onItemUse(std::nullopt, std::nullopt, 1);
    Tzlib::onUpgrade(3);
    Tzlib::registerClick();
    Tzlib::onRegister();
    Tzlib::chargeClick();
    Tzlib::onLogin();
    settlePosts();
    EXPECT_FALSE(std::filesystem::exists(home + "Documents/RVX/Log/sdkstart.log"));
    EXPECT_FALSE(std::filesystem::exists(home + "Documents/RVX/Log/event.log"));
    EXPECT_FALSE(std::filesystem::exists(home + "Documents/RVX/Log/propsbuy.log"));
    EXPECT_FALSE(std::filesystem::exists(home + "Documents/NEWRVX/Log/propsexpend.log"));
    EXPECT_EQ(lines(readFile(logFile("NEWRVX", "event.log"))).at(2),
              std::string("20140612160000\x01" "0\x01" "110011\x01"));
    EXPECT_EQ(split(lines(readFile(logFile("NEWRVX", "gameevent.log"))).at(1)).at(1), "_BG");
    // These four kinds go under both roots, so each name is looked for twice.
    for (const char *file : {"registerbut.log", "register.log", "rechargebut.log", "login.log"}) {
        EXPECT_TRUE(std::filesystem::exists(logFile("RVX", file))) << file;
        EXPECT_TRUE(std::filesystem::exists(logFile("NEWRVX", file))) << file;
    }
    EXPECT_EQ(collector.requestsTo(C::kPayment).size(), 0u);
}

} // namespace
