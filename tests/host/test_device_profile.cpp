// The device profile's derived facts: the version as a number, the status bar, the languages.
#include <gtest/gtest.h>

#include "device/DeviceProfile.h"

namespace {

using host::DeviceProfile;

class DeviceProfileTest : public ::testing::Test
{
protected:
    // The current profile is shared by the whole process, so it is put back after each test.
    void TearDown() override { DeviceProfile::reset(); }
};

TEST_F(DeviceProfileTest, DefaultsAreThePhonesAndThePadIsAnIPad)
{
    const DeviceProfile phone = DeviceProfile::current();
    EXPECT_EQ(phone.systemName, "iPhone OS");
    EXPECT_EQ(phone.systemVersion, "7.0");
    EXPECT_EQ(phone.model, "iPhone");
    EXPECT_EQ(phone.statusBarOrientation, host::InterfaceOrientation::Portrait);
    EXPECT_FALSE(phone.statusBarHidden);
    EXPECT_EQ(DeviceProfile::pad().model, "iPad");
}

TEST_F(DeviceProfileTest, SystemVersionReadsAsItsLeadingDecimalNumber)
{
    const struct
    {
        const char *text;
        // Reading stops at the second dot, so "7.1.2" gives 7.1. Text that is no number gives 0,
        // and so does "inf", which strtod would read as infinity.
        double number;
    } cases[] = {{"7.0", 7.0}, {"7.1.2", 7.1}, {"6.1", 6.1}, {"10", 10.0}, {"", 0.0}, {"beta", 0.0}, {"inf", 0.0}};
    DeviceProfile profile;
    for (const auto &c : cases) {
        profile.systemVersion = c.text;
        EXPECT_DOUBLE_EQ(profile.systemVersionNumber(), c.number) << c.text;
    }
}

TEST_F(DeviceProfileTest, StatusBarFrameFollowsTheScreenUnlessSetOrHidden)
{
    DeviceProfile profile;
    profile.pixelWidth = 640;
    profile.pixelHeight = 1136;
    host::ui::Rect frame = profile.statusBarFrame();
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    // 640 pixels make 320 points, two pixels to a point on a default profile.
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 20);

    // A landscape width, which the pixel size above would not give, so 568 can only come from the
    // override.
    profile.statusBarFrameOverride = host::ui::Rect{0, 0, 568, 20};
    EXPECT_EQ(profile.statusBarFrame().width, 568);

    // The override is still set here, so this also shows that hiding wins over it.
    profile.statusBarHidden = true;
    frame = profile.statusBarFrame();
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(frame.height, 0);
}

TEST_F(DeviceProfileTest, PreferredLanguagesAreSetOnesOrTheCurrentLanguage)
{
    DeviceProfile profile;
    profile.language = "en";
    EXPECT_EQ(profile.preferredLanguages(), std::vector<std::string>{"en"});
    // The language stays "en", yet the list is returned as set, in its own order.
    profile.languages = {"zh-Hans", "en"};
    EXPECT_EQ(profile.preferredLanguages(), (std::vector<std::string>{"zh-Hans", "en"}));
}

} // namespace
