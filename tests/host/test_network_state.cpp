// Network state from the machine's interfaces and routes, and its override.
#include "net/NetworkState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <fstream>
#include <string>

namespace {

using host::NetworkState;
using host::NetworkStatus;

class NetworkStateTest : public ::testing::Test
{
protected:
    void SetUp() override { unsetenv("VANTOR_NETWORK"); }
    void TearDown() override
    {
        // The override and VANTOR_NETWORK are both process-wide, so each test starts without the
        // variable and ends without either; a leftover would decide the answers of the next test.
        NetworkState::clearOverride();
        unsetenv("VANTOR_NETWORK");
    }
};

// An independent reading of the machine: an interface other than lo whose operstate is not "down"
// and which has an IPv4 or IPv6 address, as /proc lists them.
bool machineLooksReachable()
{
    bool found = false;
    std::ifstream v6("/proc/net/if_inet6");
    std::string addr, idx, prefix, scope, flags, name;
    // Each address has six columns, with the device name last. A missing file fails the first read
    // and leaves found as it was.
    while (v6 >> addr >> idx >> prefix >> scope >> flags >> name) {
        found = found || name != "lo";
    }
    FILE *pipe = popen("ip -o -4 addr show up 2>/dev/null", "r");
    if (pipe) {
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            const std::string text(line);
            // The spaces around lo keep a device such as wlo1 from being taken for loopback.
            found = found || text.find(" lo ") == std::string::npos;
        }
        pclose(pipe);
    }
    return found;
}

TEST_F(NetworkStateTest, TheOverrideDownGivesNeitherReachableNorWifi)
{
    // Wifi is set but reachable is not, so isWifi() has to take both fields into account.
    NetworkState::setOverride(NetworkStatus{false, true});
    EXPECT_FALSE(NetworkState::isReachable());
    EXPECT_FALSE(NetworkState::isWifi());
    NetworkState::setOverride(NetworkStatus{true, true});
    EXPECT_TRUE(NetworkState::isReachable());
    EXPECT_TRUE(NetworkState::isWifi());
    NetworkState::clearOverride();
    EXPECT_EQ(NetworkState::isReachable(), NetworkState::machine().reachable);
}

TEST_F(NetworkStateTest, CellularIsOnlyEverAnOverrideOrTheEnvironment)
{
    NetworkState::setOverride(NetworkStatus{true, true, true});
    EXPECT_TRUE(NetworkState::isCellular());
    EXPECT_FALSE(NetworkState::isWifi()) << "one route: cellular wins";
    NetworkState::setOverride(NetworkStatus{false, false, true});
    EXPECT_FALSE(NetworkState::isCellular()) << "down is down";
    NetworkState::clearOverride();
    EXPECT_FALSE(NetworkState::machine().cellular);
}

TEST_F(NetworkStateTest, TheEnvironmentCanSayLoopbackIsTheNetwork)
{
    setenv("VANTOR_NETWORK", "wwan", 1);
    EXPECT_TRUE(NetworkState::isReachable());
    EXPECT_FALSE(NetworkState::isWifi());
    EXPECT_TRUE(NetworkState::isCellular());
    // The variable changes with no other call in between, so the next query has to see the new
    // value.
    setenv("VANTOR_NETWORK", "down", 1);
    EXPECT_FALSE(NetworkState::isReachable());
    NetworkState::setOverride(NetworkStatus{true, false});
    EXPECT_TRUE(NetworkState::isReachable()) << "a test's override wins over the environment";
}

TEST_F(NetworkStateTest, WithoutOverrideTheAnswerMatchesTheMachinesInterfaces)
{
    // Without ip, machineLooksReachable() would see IPv6 addresses alone and could disagree on a
    // machine that has only IPv4.
    if (std::system("command -v ip >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no ip command to cross-check with";
    }
    const NetworkStatus status = NetworkState::current();
    EXPECT_EQ(status.reachable, machineLooksReachable());
    // The default route as `ip` reports it, and whether the kernel calls its device wireless.
    std::string device;
    if (FILE *pipe = popen("ip route show default 2>/dev/null", "r")) {
        char line[512];
        if (fgets(line, sizeof line, pipe)) {
            const std::string text(line);
            const size_t dev = text.find(" dev ");
            if (dev != std::string::npos) {
                // In "default via gw dev wlan0 proto dhcp" the match is at 14, the name starts at
                // 19 and the next space is at 24, which leaves 24 - 14 - 5 = 5 characters. With no
                // space or newline after the name, substr() clamps the length to the end of the
                // text.
                device = text.substr(dev + 5, text.find_first_of(" \n", dev + 5) - dev - 5);
            }
        }
        pclose(pipe);
    }
    struct stat st;
    const bool wireless = !device.empty() && (stat(("/sys/class/net/" + device + "/wireless").c_str(), &st) == 0 ||
                                              stat(("/sys/class/net/" + device + "/phy80211").c_str(), &st) == 0);
    if (!device.empty()) {
        EXPECT_EQ(NetworkState::defaultRouteInterface(), device);
    }
    // With no default route wireless is false, and the status must not claim wifi.
    EXPECT_EQ(status.wifi, status.reachable && wireless);
    EXPECT_FALSE(NetworkState::isWireless("lo"));
    // A name made of parent steps must not count as a wireless device, wherever the joined path
    // leads.
    EXPECT_FALSE(NetworkState::isWireless("../../../etc"));
}

} // namespace
