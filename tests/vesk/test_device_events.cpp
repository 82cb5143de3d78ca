// The device id, the MAC address and the analytics event texts.
#include "VeskTestHome.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"

#include "device/DeviceIdentifier.h"
#include "dispatch/WallClock.h"

#include <net/if.h>

#include <ctime>

namespace {

using F = TZMGGlobleChannelFunction;

// Checks the device id, the MAC address and the analytics texts against a controlled clock, time
// zone and system version. The time tests fix the wall clock and zone first, because every event
// text starts with the local time; the id tests switch the version, which decides between a stored
// UUID and the MAC address.
class DeviceEventsTest : public VeskTestHome
{
protected:
    void TearDown() override
    {
        // The fixed clock is process-wide, so it is undone before the next test can read it.
        host::WallClock::reset();
        VeskTestHome::TearDown();
    }

    static bool isDigits(const std::string &text)
    {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }
};

TEST_F(DeviceEventsTest, SeparatorIsCodeOne)
{
    EXPECT_EQ(F::tabStr(), std::string(1, '\x01'));
}

TEST_F(DeviceEventsTest, CurDateIsLocalTimeInFourteenDigits)
{
    setZone("Asia/Shanghai");
    const std::time_t before = std::time(nullptr);
    const std::string date = F::curDate();
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(date.size(), 14u);
    ASSERT_TRUE(isDigits(date)) << date;
    // Shanghai is UTC+8 all year: the text read back as UTC, less eight hours, is the moment itself.
    std::tm fields{};
    ASSERT_NE(strptime(date.c_str(), "%Y%m%d%H%M%S", &fields), nullptr);
    const std::time_t moment = timegm(&fields) - 8 * 3600;
    // A second of slack on both sides, since the text has whole seconds.
    EXPECT_GE(moment, before - 1);
    EXPECT_LE(moment, after + 1);

    // A fixed wall clock gives a known text.
    host::WallClock::set(1394006820.0); // 2014-03-05 08:07:00 UTC
    // 08:07 UTC is 16:07 in Shanghai.
    EXPECT_EQ(F::curDate(), "20140305160700");
    setZone("UTC0");
    EXPECT_EQ(F::curDate(), "20140305080700");
}

TEST_F(DeviceEventsTest, EventTextsHaveTheirShapes)
{
    host::WallClock::set(1394006820.0);
    setZone("Asia/Shanghai");
    const std::string flow = vesk::flowEventText("110011", "弹出登录窗口");
    // The literals are split because a hex escape swallows following hex digits: "\x010" would be
    // one character.
    EXPECT_EQ(flow, "20140305160700\x01" "0\x01" "110011\x01" "弹出登录窗口");
    EXPECT_EQ(fields(flow).size(), 4u);

    EXPECT_EQ(vesk::pageActionText("PA01", "MGB"), "20140305160700\x01PA01_MGB");
    EXPECT_EQ(vesk::pageEventText("PA01"), "20140305160700\x01PA01");

    const std::string header = vesk::headerEventText({"a", "b_c", "", "d", "e", "f", "1.08.015"});
    // The empty third value leaves two separators side by side, so seven fields remain.
    EXPECT_EQ(header, "#a\x01" "b_c\x01\x01" "d\x01" "e\x01" "f\x01" "1.08.015");
    EXPECT_EQ(fields(header).size(), 7u);
}

TEST_F(DeviceEventsTest, DeviceIdFromSevenOnIsAKeptUuid)
{
    setProfile("7.1");
    const std::string id = F::deviceID();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(host::DeviceIdentifier::isUuid(id)) << id;
    // Reloading the stored defaults shows that the id was saved, not merely remembered.
    reloadDefaults();
    EXPECT_EQ(F::deviceID(), id);
    setProfile("7.0");
    EXPECT_EQ(F::deviceID(), id);
}

TEST_F(DeviceEventsTest, DeviceIdBelowSevenIsTheMacAddressOrEmpty)
{
    setProfile("6.1");
    // Checked where the machine lacks "en0"; elsewhere the address would vary.
    if (if_nametoindex("en0") == 0) {
        EXPECT_EQ(F::getMacAddress(), std::nullopt); // this machine has no "en0"
        EXPECT_EQ(F::deviceID(), "");
    }
    F::setMacInterfaceForTesting("vesk-none9");
    EXPECT_EQ(F::getMacAddress(), std::nullopt);
    EXPECT_EQ(F::deviceID(), "");

    // Loopback has a predictable all-zero hardware address.
    F::setMacInterfaceForTesting("lo");
    EXPECT_EQ(F::getMacAddress(), vesk::Text("00:00:00:00:00:00"));
    EXPECT_EQ(F::deviceID(), "00:00:00:00:00:00");
    // "6.9.1" still reads as below 7.
    setProfile("6.9.1");
    EXPECT_EQ(F::deviceID(), "00:00:00:00:00:00");
}

} // namespace
