// The wall clock that date texts come from, and the configured SIM carrier.
#include "device/Telephony.h"
#include "dispatch/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Checks two pieces of process-wide state, the clock and the SIM carrier, by setting each, reading
// it back and putting it back to its unset state at the end.
TEST(WallClockTest, ATestFixesAndStepsItAndResetReturnsToRealTime)
{
    using namespace std::chrono;
    const double real = duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
    // The five seconds allow for the time that passes between the two readings.
    EXPECT_NEAR(host::WallClock::nowSeconds(), real, 5.0);
    host::WallClock::set(1420041590.5);
    EXPECT_TRUE(host::WallClock::isFixed());
    EXPECT_DOUBLE_EQ(host::WallClock::nowSeconds(), 1420041590.5);
    // Steps add up and may be negative: 1420041590.5 + 31 - 1 = 1420041620.5.
    host::WallClock::advance(31);
    host::WallClock::advance(-1);
    EXPECT_DOUBLE_EQ(host::WallClock::nowSeconds(), 1420041620.5);
    host::WallClock::reset();
    EXPECT_FALSE(host::WallClock::isFixed());
    EXPECT_NEAR(host::WallClock::nowSeconds(), real, 5.0);
}

TEST(TelephonyTest, NoCarrierUntilOneIsConfigured)
{
    EXPECT_FALSE(host::Telephony::subscriberCarrier());
    host::Telephony::setSubscriberCarrier(host::CellularCarrier{"中国移动", "460", std::string("02")});
    ASSERT_TRUE(host::Telephony::subscriberCarrier());
    EXPECT_EQ(host::Telephony::subscriberCarrier()->mobileNetworkCode, std::optional<std::string>("02"));
    // Clearing the carrier also keeps it from reaching later tests in the same process.
    host::Telephony::setSubscriberCarrier(std::nullopt);
    EXPECT_FALSE(host::Telephony::subscriberCarrier());
}

} // namespace
