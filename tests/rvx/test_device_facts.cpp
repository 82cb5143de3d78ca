// Device, app and network facts in their exact text forms.
#include "AnalyticsTestHome.h"

#include "VeskAnalysis_SDKDemo/GetMacAddress.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"
#include "VeskAnalysis_SDKDemo/TZMGDeviceInfo.h"

#include "device/AdvertisingIdentifier.h"

#include <sys/utsname.h>

#include <cstdio>
#include <optional>

namespace {

// Feeds known device, carrier, network and clock state to the host layer and compares the texts
// that TZGetData and its helpers make from it. The expected strings are literal because the
// records carry them as they are, cut characters and uneven capitals included. A test sets the
// state, calls the getter, and may set the state again, since the getters follow the current
// values. Facts of the real machine, such as its model or MAC address, are compared with what the
// system reports or with a stated fallback.
host::DeviceProfile phoneOfPoints(int width, int height, const std::string &version = "7.0")
{
    host::DeviceProfile profile;
    // With the scale fixed at 2, doubling the points below gives pixels that convert back to
    // exactly the width and height asked for.
    profile.scale = 2.0f;
    profile.pixelWidth = width * 2;
    profile.pixelHeight = height * 2;
    profile.systemVersion = version;
    return profile;
}

class DeviceFactsTest : public AnalyticsTestHome
{
};

TEST_F(DeviceFactsTest, ResolutionIsHeightStarWidthInTheirCutForms)
{
    // Both lengths are cut from decimal texts. A width of 1024 keeps its first three characters,
    // "102", and a width of 64 keeps "64." with the point, while a height of 96 ends before its
    // point as "96".
    struct Case
    {
        int width, height;
        const char *expected;
    } cases[] = {
        {320, 480, "480*320"},
        {320, 568, "568*320"},
        {768, 1024, "1024*768"},
        // The width keeps three characters only, the height four up to the point.
        {1024, 768, "768*102"},
        {1024, 1366, "1366*102"},
        {64, 96, "96*64."},
    };
    for (const Case &c : cases) {
        // A rejected profile must stop the test, or the next line would measure the device of the
        // previous case.
        ASSERT_TRUE(host::DeviceProfile::set(phoneOfPoints(c.width, c.height)));
        EXPECT_EQ(TZGetData::getResolution(), c.expected) << c.width << " x " << c.height;
    }
}

TEST_F(DeviceFactsTest, CarrierIsReadFromTheMobileNetworkCodeAlone)
{
    // The code is compared as text, so "02" names a carrier and "2" does not. The row with country
    // 310 gives the same result as 460, which shows that the country is ignored.
    struct Case
    {
        std::optional<std::string> country, network;
        const char *expected;
    } cases[] = {
        {"460", "02", "移动"}, {"310", "02", "移动"}, {"460", "00", "移动"}, {"460", "07", "移动"},
        {"460", "01", "联通"}, {"460", "06", "联通"}, {"460", "03", "电信"}, {"460", "05", "电信"},
        {"460", "11", "0"},    {"460", "0", "0"},     {"460", "2", "0"},     {"460", std::nullopt, "0"},
    };
    for (const Case &c : cases) {
        host::Telephony::setSubscriberCarrier(host::CellularCarrier{"carrier", c.country.value_or(""), c.network});
        EXPECT_EQ(TZGetData::checkCarrier(), c.expected) << c.network.value_or("(no code)");
    }
    host::Telephony::setSubscriberCarrier(std::nullopt);
    EXPECT_EQ(TZGetData::checkCarrier(), "0") << "no SIM";
}

// The table's spelling is part of the result: "iPad Air " keeps its trailing space for one model
// and lacks it for another, and "ipad mini" stands beside "iPad mini". Tidying these names would
// change the device field in the records.
TEST_F(DeviceFactsTest, ModelNamesAreReturnedExactlyAsTabled)
{
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("iPad4,2"), std::optional<std::string>("iPad Air "));
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("iPad4,1"), std::optional<std::string>("iPad Air"));
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("iPhone6,1"), std::optional<std::string>("iphone 5s"));
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("iPad2,7"), std::optional<std::string>("ipad mini"));
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("iPad2,5"), std::optional<std::string>("iPad mini"));
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("x86_64"), std::optional<std::string>("iPhone Simulator"));
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("iPhone7,2"), std::nullopt) << "a newer model";
    EXPECT_EQ(TZMGDeviceInfo::hardwareNameForIdentifier("iphone6,1"), std::nullopt) << "case-sensitive";

    // The host's own machine field goes through the same table.
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(TZMGDeviceInfo::platform(), name.machine);
    // On a machine that is not in the table both sides are empty, so the comparison holds on other
    // hosts too.
    EXPECT_EQ(TZGetData::getDeviceName(), TZMGDeviceInfo::hardwareNameForIdentifier(name.machine));
    if (std::string(name.machine) == "x86_64") {
        EXPECT_EQ(TZGetData::getDeviceName(), std::optional<std::string>("iPhone Simulator"));
    }
}

TEST_F(DeviceFactsTest, Md5IsTheRfc1321DigestOfTheBytesBeforeTheFirstNul)
{
    EXPECT_EQ(TZGetData::getMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TZGetData::getMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(TZGetData::getMD5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // The explicit length of 7 carries the NUL and "def" into the string; a plain literal would
    // already end at "abc" and prove nothing. The digest equals the one for "abc".
    EXPECT_EQ(TZGetData::getMD5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(DeviceFactsTest, DeviceIdentifierFollowsTheSystemVersion)
{
    const std::string advertising = host::advertisingIdentifier();
    EXPECT_TRUE(host::isUuidText(advertising)) << advertising;
    for (char c : advertising)
        EXPECT_FALSE(c >= 'a' && c <= 'f') << "upper case: " << advertising;
    EXPECT_EQ(host::advertisingIdentifier(), advertising) << "made once";
    // Reloading between the two reads checks that the identifier comes back from the store, not
    // merely from a value held in memory.
    host::UserDefaultsStore::standard().reload();
    EXPECT_EQ(host::advertisingIdentifier(), advertising) << "kept in the defaults";

    ASSERT_TRUE(host::DeviceProfile::set(phoneOfPoints(320, 568, "7.0")));
    EXPECT_EQ(TZGetData::getopenUDID(), advertising);
    ASSERT_TRUE(host::DeviceProfile::set(phoneOfPoints(320, 568, "7.1.2")));
    EXPECT_EQ(TZGetData::getopenUDID(), advertising);

    // Below 7.0 the MAC text of "en0", or the advertising identifier where the machine has no "en0"
    // (the namespace test below gives one).
    ASSERT_TRUE(host::DeviceProfile::set(phoneOfPoints(320, 568, "6.1.4")));
    const std::optional<std::string> mac = GetMacAddress::getMacAddress();
    // An absent and an empty MAC text both lead to the advertising identifier, so the test passes
    // with or without an "en0".
    EXPECT_EQ(TZGetData::getopenUDID(), mac && !mac->empty() ? *mac : advertising);

    // Only the first two components count: "6.1.3" gives 6.1, which compares as below 7.0. A text
    // with no leading number gives 0 and so also ranks below it.
    EXPECT_DOUBLE_EQ(TZGetData::leadingVersionNumber("6.1.3"), 6.1);
    EXPECT_DOUBLE_EQ(TZGetData::leadingVersionNumber("7"), 7.0);
    EXPECT_DOUBLE_EQ(TZGetData::leadingVersionNumber("beta"), 0.0);
}

TEST_F(DeviceFactsTest, MacTextIsUpperCaseHexJoinedByColons)
{
    EXPECT_EQ(GetMacAddress::macAddressOfInterface("lo"), std::optional<std::string>("00:00:00:00:00:00"));
    EXPECT_EQ(GetMacAddress::macAddressOfInterface("no-such-if"), std::nullopt);
    EXPECT_EQ(GetMacAddress::macAddressOfInterface(""), std::nullopt);
    // Forty characters cannot fit the 16 bytes of an interface name; the result is absent, not the
    // address of an interface with a shortened name.
    EXPECT_EQ(GetMacAddress::macAddressOfInterface(std::string(40, 'e')), std::nullopt);
}

TEST_F(DeviceFactsTest, AppAndSystemTextsComeFromInfoPlistAndTheProfile)
{
    EXPECT_EQ(TZGetData::getAppVersion(), std::optional<std::string>("1.0.13"));
    EXPECT_EQ(TZGetData::getBundleID(), std::optional<std::string>("com.vantor.sample"));
    ASSERT_TRUE(host::DeviceProfile::set(phoneOfPoints(320, 568, "7.0.4")));
    EXPECT_EQ(TZGetData::getSystemName(), "iPhone OS7.0.4");

    // Another bundle whose Info.plist does not read.
    std::filesystem::create_directories(root + "/other");
    writeFile(root + "/other/Info.plist", "not a plist");
    // The paths move to the second bundle because the one made by SetUp has a readable Info.plist.
    host::AppPaths::set(root + "/other", home);
    EXPECT_EQ(TZGetData::getAppVersion(), std::nullopt);
    EXPECT_EQ(TZGetData::getBundleID(), std::nullopt);
}

TEST_F(DeviceFactsTest, NetworkKindFollowsTheNetworkState)
{
    host::NetworkState::setOverride(host::NetworkStatus{true, true});
    EXPECT_EQ(TZGetData::checkNetWoriking(), "wifi");
    EXPECT_TRUE(TZGetData::connectedToNetwork());
    host::NetworkState::setOverride(host::NetworkStatus{true, false});
    EXPECT_EQ(TZGetData::checkNetWoriking(), "wifi") << "a wired route is not cellular";
    host::NetworkState::setOverride(host::NetworkStatus{true, false, true});
    EXPECT_EQ(TZGetData::checkNetWoriking(), "3G");
    // The first flag decides before the others: with it false, the cellular flag that gave "3G"
    // above no longer matters.
    host::NetworkState::setOverride(host::NetworkStatus{false, false, true});
    EXPECT_EQ(TZGetData::checkNetWoriking(), "nonetwork");
    EXPECT_FALSE(TZGetData::connectedToNetwork());
}

TEST_F(DeviceFactsTest, DateTextIsTheWallClocksLocalTime)
{
    // The fraction is dropped, not rounded: 50.75 s reads 50. Eight hours ahead of UTC the time is
    // ten seconds before the new year, so the advance of 20 s below changes the day, month and
    // year.
    host::WallClock::set(1420041590.75); // 2014-12-31 15:59:50.75 UTC
    EXPECT_EQ(TZGetData::getDate(), "2014-12-31 23:59:50");
    host::WallClock::advance(20);
    EXPECT_EQ(TZGetData::getDate(), "2015-01-01 00:00:10");
    // The instant stays the same and only the zone changes, so the text moves back eight hours.
    // tzset makes the C library take up the new value.
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(TZGetData::getDate(), "2014-12-31 16:00:10");
}

TEST_F(DeviceFactsTest, TimeDifferenceUsesTheCalendarYear)
{
    // The rows near the turn of the year tell a calendar year from a week-based one: 2014-12-29
    // already lies in ISO week 1 of 2015, yet the difference must be one day. From 1990 to 2100
    // there are 3471292800 s, which is held at 2147483647. The 2016 row crosses 29 February: 86400
    // s plus one.
    struct Case
    {
        const char *start, *end;
        long expected;
    } cases[] = {
        {"2014-12-31 23:59:50", "2015-01-01 00:00:10", 20},
        {"2015-01-01 00:00:10", "2014-12-31 23:59:50", -20},
        {"2014-12-28 12:00:00", "2014-12-29 12:00:00", 86400},
        {"2016-02-28 23:59:59", "2016-03-01 00:00:00", 86401},
        {"2014-06-01 10:00:00", "2014-06-01 10:01:30", 90},
        {"1990-01-01 00:00:00", "2100-01-01 00:00:00", 2147483647},
        // Unreadable texts measure nothing.
        {"0", "2014-06-01 10:00:00", 0},
        {"2014-06-01 10:00:00", "0", 0},
        {"2014-06-01 10:00:00", "", 0},
        {"2014-06-01 10:00:00", "2014-06-01 10:00:00 ", 0},
        {"2014-06-01 10:00:00", "2014-13-01 10:00:00", 0},
        {"2014-06-01 10:00:00", "2014-02-29 10:00:00", 0},
        {"2014-06-01 10:00:00", "2014-06-01 24:00:00", 0},
        {"2014-06-01 10:00:00", "14-06-01 10:00:00", 0},
        {"2014-06-01 10:00:00", "2014-06-01T10:00:05", 0},
        {"not a date", "2014-06-01 10:00:00", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TZGetData::mxGetStringTimeDiff(c.start, c.end), c.expected) << c.start << " -> " << c.end;
    // The length of 24 takes in the NUL and "junk" after the 19 characters of the date. Reading
    // only up to the NUL would give 5; the whole text must fit, so the result is 0.
    EXPECT_EQ(TZGetData::mxGetStringTimeDiff(std::string("2014-06-01 10:00:00"),
                                             std::string("2014-06-01 10:00:05\0junk", 24)),
              0);
    EXPECT_EQ(TZGetData::mxGetStringTimeDiff(std::string(100000, '9'), "2014-06-01 10:00:00"), 0);
}

} // namespace
