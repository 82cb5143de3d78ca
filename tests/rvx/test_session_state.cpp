// The session values shared across threads and the session time file.
#include "AnalyticsTestHome.h"

#include "VeskAnalysis_SDKDemo/GetTimer.h"
#include "VeskAnalysis_SDKDemo/PlistTextDictionary.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Sets the clock to a fixed moment for each test, so the times written to the file can be compared
// as exact texts.
class SessionTimeFileTest : public AnalyticsTestHome
{
protected:
    void SetUp() override
    {
        AnalyticsTestHome::SetUp();
        host::WallClock::set(1402560000); // 2014-06-12 16:00:00 in UTC+8
        // Asked for after the base class has set up, because the path lies under that test's
        // `home`.
        path = GetTimer::filePath();
    }

    bool exists() const
    {
        // Reports success for a directory as well as a file, since just the result of the call is
        // tested and not the kind of entry.
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }

    std::string path;
};

// Separates three states: no file, a file with a start but no end, and, in the next test, a file
// whose times were reset. An end that was never set reads as absent and not as "0".
TEST_F(SessionTimeFileTest, FirstStartCreatesTheFileWithStartTimeOnly)
{
    EXPECT_EQ(path, home + "Documents/VeskAnalysis_SDK-Info.plist");
    EXPECT_EQ(GetTimer::getDuration(), 0);
    GetTimer::initTime();
    // A reset without a file must not make one, or the first launch would find a "0" start that no
    // session wrote.
    EXPECT_FALSE(exists()) << "initTime creates nothing";
    EXPECT_EQ(GetTimer::getStartTime(), std::nullopt);

    GetTimer::setStartTime();
    ASSERT_TRUE(exists());
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("2014-06-12 16:00:00"));
    EXPECT_EQ(GetTimer::getEndTime(), std::nullopt);
    // Parses the bytes on their own as well, so the key names in the file are checked and not just
    // that the getters agree with the setters.
    const auto parsed = PlistTextDictionary::parse(readFile(path));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text("StartTime"), std::optional<std::string>("2014-06-12 16:00:00"));
    EXPECT_EQ(parsed->text("EndTime"), std::nullopt);
    EXPECT_EQ(GetTimer::getDuration(), 0) << "no end yet";
}

// The start and end are stored as texts and the duration is worked out from them on request, so
// 16:00:00 to 16:00:31 gives 31.
TEST_F(SessionTimeFileTest, ASessionIsMeasuredFromStartToEndThenReset)
{
    GetTimer::setStartTime();
    host::WallClock::advance(31);
    GetTimer::setEndTime();
    EXPECT_EQ(GetTimer::getEndTime(), std::optional<std::string>("2014-06-12 16:00:31"));
    EXPECT_EQ(GetTimer::getDuration(), 31);

    GetTimer::initTime();
    // A reset stores the text "0" in both entries and keeps the entries, which is why the getters
    // return a value here and not an absent one.
    EXPECT_EQ(GetTimer::getStartTime(), std::optional<std::string>("0"));
    EXPECT_EQ(GetTimer::getEndTime(), std::optional<std::string>("0"));
    EXPECT_EQ(GetTimer::getDuration(), 0);

    // A new start after the reset, and an end stamped before it (the clock set back) measure negative.
    GetTimer::setStartTime();
    EXPECT_EQ(GetTimer::getDuration(), 0) << "EndTime \"0\" measures nothing";
    // The start was stamped at 16:00:31, so the end becomes 16:00:26 and the difference is -5.
    // Callers of `getDuration` must expect negative results.
    host::WallClock::advance(-5);
    GetTimer::setEndTime();
    EXPECT_EQ(GetTimer::getDuration(), -5);
}

// A file that cannot be read as a dictionary is left as it is, even by the setters, so its
// contents are not lost. The four texts are plain text, nothing, a list as the root, and a key
// without a value.
TEST_F(SessionTimeFileTest, AnUnreadableFileKeepsItsBytesAndMeasuresNothing)
{
    host::makeDirectories(home + "Documents");
    for (const std::string &bytes : {std::string("not a plist"), std::string(""),
                                    std::string("<plist><array><string>x</string></array></plist>"),
                                    std::string("<plist><dict><key>StartTime</key></dict></plist>")}) {
        writeFile(path, bytes);
        GetTimer::setStartTime();
        GetTimer::setEndTime();
        GetTimer::initTime();
        EXPECT_EQ(GetTimer::getDuration(), 0);
        EXPECT_EQ(GetTimer::getStartTime(), std::nullopt);
        // The whole content is compared after two setters and a reset, so any write at all, even a
        // repaired file, fails here.
        EXPECT_EQ(readFile(path), bytes);
    }
    // A directory in the file's place is never read or replaced.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    GetTimer::setStartTime();
    GetTimer::initTime();
    EXPECT_EQ(GetTimer::getDuration(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Setting one time rewrites the file from the parsed dictionary, so an entry of a kind this code
// does not use, here an integer, must be carried through.
TEST_F(SessionTimeFileTest, ValuesOfOtherKindsSurviveARewrite)
{
    host::makeDirectories(home + "Documents");
    writeFile(path, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                    "<key>StartTime</key><string>2014-06-12 15:59:00</string>"
                    "<key>Count</key><integer>7</integer>"
                    "<key>EndTime</key><string>2014-06-12 15:59:30</string></dict></plist>");
    EXPECT_EQ(GetTimer::getDuration(), 30);
    GetTimer::setEndTime();
    // The start is 15:59:00. The stored end 15:59:30 gave 30, and the new end is the fixture's
    // 16:00:00, which gives 60.
    EXPECT_EQ(GetTimer::getDuration(), 60);
    EXPECT_NE(readFile(path).find("<integer>7</integer>"), std::string::npos) << readFile(path);
}

// Runs the calculation on texts alone, with no file or clock, so the rule is plain to see: a
// duration needs two readable times, and everything else gives 0.
TEST(SessionFileTextTest, DurationOfFileTexts)
{
    const auto file = [](const std::string &entries) {
        return "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
    };
    struct Case
    {
        std::string bytes;
        long expected;
    } cases[] = {
        {file("<key>StartTime</key><string>2014-12-31 23:59:50</string>"
              "<key>EndTime</key><string>2015-01-01 00:00:10</string>"),
         20},
        {file("<key>StartTime</key><string>0</string><key>EndTime</key><string>0</string>"), 0},
        {file("<key>StartTime</key><string>2014-12-31 23:59:50</string>"), 0},
        {file("<key>EndTime</key><string>2015-01-01 00:00:10</string>"), 0},
        {file("<key>StartTime</key><string>0</string><key>EndTime</key><string>2015-01-01 00:00:10</string>"), 0},
        {file("<key>StartTime</key><integer>1</integer><key>EndTime</key><string>2015-01-01 00:00:10</string>"), 0},
        {file("<key>StartTime</key><string>2014-12-31 23:59:50</string><key>EndTime</key>"), 0},
        {"not a plist", 0},
        {"", 0},
    };
    // The text is printed on failure because the cases have no names.
    for (const Case &c : cases)
        EXPECT_EQ(GetTimer::durationOfFileText(c.bytes), c.expected) << c.bytes;
}

TEST(SessionValuesTest, SharedInstanceRacedFromTwoThreadsIsOne)
{
    // Works as a starting gate: each thread counts itself in and spins until both have arrived, so
    // the two calls to `sharedInstance` come as close together as possible.
    std::atomic<int> ready{0};
    TZRVXGameinfo *seen[2] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // `i` is captured by value because the loop changes it while the thread runs. Each thread
        // writes its own slot of `seen`, so the slots need no lock, and they are read after the
        // joins.
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < 2) {
            }
            seen[i] = TZRVXGameinfo::sharedInstance();
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], TZRVXGameinfo::sharedInstance());
}

// One thread keeps swapping the values while two others read. Each value is judged alone, so a
// reader may see a new prefix beside an old user, but never part of one value.
TEST(SessionValuesTest, ReadersOnlyEverSeeWholeWrittenValues)
{
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    // The texts differ in every character and in length, so a copy that mixes the two, or pairs
    // one's length with the other's bytes, equals neither.
    const std::string a(4096, 'a'), b(3000, 'b');
    // Every value is set before a thread starts, because the readers count an absent value as torn
    // too.
    info->setPrefixStr(a);
    strChannel.set(a);
    info->setApplevel(1);
    info->setUserID(a);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i) {
            const std::string &value = i % 2 ? a : b;
            info->setPrefixStr(value);
            info->setUserID(value);
            strChannel.set(value);
            // In two's complement 1 and -1 differ in all bits but the lowest, so a half-written
            // number would match neither.
            info->setApplevel(i % 2 ? 1 : -1);
        }
        stop.store(true);
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const auto prefix = info->prefixStr();
                if (!prefix || (*prefix != a && *prefix != b))
                    ++torn;
                const auto channel = strChannel.get();
                if (!channel || (*channel != a && *channel != b))
                    ++torn;
                const auto user = info->userID();
                if (!user || (*user != a && *user != b))
                    ++torn;
                const int level = info->applevel();
                if (level != 1 && level != -1)
                    ++torn;
            }
        });
    }
    writer.join();
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);

    info->setApproleName(std::string("角色"));
    EXPECT_EQ(info->approleName(), std::optional<std::string>("角色"));
    info->setApproleName(std::nullopt);
    EXPECT_EQ(info->approleName(), std::nullopt) << "an absent value is stored as absent";
    ONLINE_FLAG.store(true);
    EXPECT_TRUE(ONLINE_FLAG.load());
    ONLINE_FLAG.store(false);
    // The instance and the channel outlive this test, so the large texts are cleared for whatever
    // runs next in the same process.
    strChannel.set(std::nullopt);
    info->setPrefixStr(std::nullopt);
    info->setUserID(std::nullopt);
    info->setApplevel(0);
}

} // namespace
