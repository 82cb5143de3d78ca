// The IP address fact: the interface walk over lists the test builds, a live call, and a call inside
// a network namespace of the test's own.
#include "AnalyticsTestHome.h"

#include "VeskAnalysis_SDKDemo/GetIPAddress.h"
#include "VeskAnalysis_SDKDemo/GetMacAddress.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"

#include "device/AdvertisingIdentifier.h"
#include "support/ChildProcess.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Builds interface lists byte for byte as the SIOCGIFCONF request would return them, and passes
// them to the walk in GetIPAddress with a flag lookup that the test controls. That makes aliases,
// interfaces that are down and cut-off lists testable on a machine that has none. The reported
// address is the second one recorded, the first normally being loopback. The last test uses real
// interfaces instead: a child process enters its own network namespace, changes the loopback
// there, and sends its findings back through a pipe as text lines.
ifreq entry(const std::string &name, const std::string &address, int family = AF_INET)
{
    ifreq request;
    std::memset(&request, 0, sizeof request);
    // No NUL is added, so a name of 16 characters fills the field completely, as the partial-list
    // test needs.
    std::memcpy(request.ifr_name, name.data(), std::min(name.size(), sizeof request.ifr_name));
    sockaddr_in in;
    std::memset(&in, 0, sizeof in);
    in.sin_family = static_cast<sa_family_t>(family);
    // For the AF_INET6 entry this conversion of "::1" fails and the address stays zero; just the
    // family matters there, as the walk passes over the entry.
    inet_pton(AF_INET, address.c_str(), &in.sin_addr);
    std::memcpy(&request.ifr_addr, &in, sizeof in);
    return request;
}

// The result of one walk, with the names whose flags were requested, in order, so a test can see
// which entries were passed over before the lookup.
struct Walk
{
    InterfaceAddressTable table;
    std::vector<std::string> asked;
};

Walk walk(const std::vector<ifreq> &list, const std::map<std::string, short> &flags, size_t extraBytes = 0)
{
    Walk result;
    // The extra bytes follow the last whole entry and are filled with 'x', so that reading them as
    // an entry would give a visible wrong name.
    std::vector<char> bytes(list.size() * sizeof(ifreq) + extraBytes, 'x');
    // An empty vector may hand out a null pointer, which memcpy does not accept even for zero
    // bytes.
    if (!list.empty())
        std::memcpy(bytes.data(), list.data(), list.size() * sizeof(ifreq));
    GetIPAddress::recordInterfaces(
        bytes.data(), bytes.size(),
        [&](const std::string &name) -> std::optional<short> {
            result.asked.push_back(name);
            const auto it = flags.find(name);
            // A name missing from the map plays an interface whose flags cannot be read.
            return it == flags.end() ? std::nullopt : std::optional<short>(it->second);
        },
        result.table);
    return result;
}

const short kUp = IFF_UP | IFF_RUNNING;

TEST(InterfaceWalkTest, AnAliasRightAfterItsInterfaceCountsOnce)
{
    const Walk w = walk({entry("lo", "127.0.0.1"), entry("eth0", "10.0.0.2"), entry("eth0:1", "10.0.0.3")},
                        {{"lo", kUp}, {"eth0", kUp}});
    // The entries below are indexed, so a wrong count ends the test here.
    ASSERT_EQ(w.table.nextAddr, 2);
    EXPECT_EQ(w.table.if_names[1], "eth0");
    EXPECT_EQ(w.table.ip_names[1], "10.0.0.2");
    EXPECT_EQ(w.table.ip_addrs[1], inet_addr("10.0.0.2"));
    EXPECT_EQ(GetIPAddress::secondAddress(w.table), "10.0.0.2");
    EXPECT_EQ(w.asked, (std::vector<std::string>{"lo", "eth0"})) << "the alias's flags are not even asked";
}

TEST(InterfaceWalkTest, OnlyThePreviousIpv4EntrysNameIsCompared)
{
    // An IPv6 entry between the two does not end the alias run; a name seen two entries back counts again.
    const Walk w = walk({entry("lo", "127.0.0.1"), entry("eth0", "10.0.0.2"), entry("eth1", "::1", AF_INET6),
                         entry("eth0:1", "10.0.0.3"), entry("wlan0", "192.168.1.4"), entry("eth0", "10.0.0.4")},
                        {{"lo", kUp}, {"eth0", kUp}, {"wlan0", kUp}, {"eth1", kUp}});
    // The four are lo, eth0, wlan0 and the second eth0. The alias is skipped because eth0 is still
    // the last IPv4 name, whereas by the final entry wlan0 has taken that place.
    ASSERT_EQ(w.table.nextAddr, 4);
    EXPECT_EQ(w.table.ip_names[2], "192.168.1.4");
    EXPECT_EQ(w.table.ip_names[3], "10.0.0.4");
}

TEST(InterfaceWalkTest, DownAndUnreadableInterfacesAreSkipped)
{
    // wlan0 has flags but not IFF_UP, and gone0 has none at all; with both skipped, eth1 moves up
    // to second place.
    const Walk w = walk({entry("lo", "127.0.0.1"), entry("wlan0", "192.168.1.4"), entry("gone0", "10.1.1.1"),
                         entry("eth1", "172.16.0.9")},
                        {{"lo", kUp}, {"wlan0", IFF_BROADCAST}, {"eth1", kUp}});
    ASSERT_EQ(w.table.nextAddr, 2);
    EXPECT_EQ(GetIPAddress::secondAddress(w.table), "172.16.0.9");
}

TEST(InterfaceWalkTest, FortyEntriesKeepThirtyTwo)
{
    std::vector<ifreq> list;
    std::map<std::string, short> flags;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "veth" + std::to_string(i);
        list.push_back(entry(name, "10.0.1." + std::to_string(i + 1)));
        flags[name] = kUp;
    }
    const Walk w = walk(list, flags);
    // The table is full after veth0 to veth31, and the other eight entries are left out. Addresses
    // start at 1, so index 31 holds 10.0.1.32.
    EXPECT_EQ(w.table.nextAddr, kMaxInterfaceAddresses);
    EXPECT_EQ(w.table.if_names[31], "veth31");
    EXPECT_EQ(w.table.ip_names[31], "10.0.1.32");
}

TEST(InterfaceWalkTest, LoopbackAloneEmptyAndPartialListsGiveNull)
{
    EXPECT_EQ(GetIPAddress::secondAddress(walk({entry("lo", "127.0.0.1")}, {{"lo", kUp}}).table), "(null)");
    EXPECT_EQ(GetIPAddress::secondAddress(walk({}, {}).table), "(null)");
    // A trailing part of an entry is not read; a name filling all 16 bytes has no NUL and still reads.
    const Walk w = walk({entry("lo", "127.0.0.1"), entry("abcdefghijklmnop", "10.2.2.2")},
                        {{"lo", kUp}, {"abcdefghijklmnop", kUp}}, sizeof(ifreq) - 1);
    ASSERT_EQ(w.table.nextAddr, 2);
    EXPECT_EQ(w.table.if_names[1], "abcdefghijklmnop");
    InterfaceAddressTable table;
    // The length claims 400 bytes, but the list and the lookup are both null, so the walk has to
    // return before it uses either.
    GetIPAddress::recordInterfaces(nullptr, 400, nullptr, table);
    EXPECT_EQ(table.nextAddr, 0);
}

TEST(InterfaceWalkTest, ALiveCallGivesADottedAddressOrNull)
{
    const std::string address = GetIPAddress::getIPAdress();
    in_addr parsed;
    EXPECT_TRUE(address == "(null)" || inet_pton(AF_INET, address.c_str(), &parsed) == 1) << address;
    // The table helpers leave it empty.
    GetIPAddresses();
    FreeAddresses();
    InitAddresses();
}

// Runs `body` in a child process inside a new user and network namespace (where it holds the network
// administrator's rights) and returns what it wrote, or nothing when namespaces are not available.
std::optional<std::string> inNetworkNamespace(const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    // The namespaces belong to the child alone, so what it does to the loopback interface ends
    // with it and the test process keeps its own network.
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        close(fds[0]);
        // The new user namespace is what grants the right to configure the new network one without
        // being root. Where the system forbids this, the non-zero exit status becomes an empty
        // result and the test is skipped.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(77);
        const std::string out = body();
        if (write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            _exit(1);
        // _exit runs no destructors or exit handlers, so the child neither cleans up the fixture's
        // temporary home nor reports as a second test run.
        _exit(0);
    }
    // The parent gives up its copy of the write end; while that stayed open, the read loop below
    // would never meet the end of the data.
    close(fds[1]);
    // What the child writes is a few lines, well within what the pipe holds: it ends before it is read.
    const std::optional<int> status = testsupport::waitWithLimit(child);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (!status) {
        ADD_FAILURE() << "the child in the namespaces did not end within " << testsupport::kChildEndLimit.count()
                      << " s";
        return std::nullopt;
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return std::nullopt;
    return out;
}

// Replaces the interface's flags as a whole rather than adding to them, so passing 0 takes it
// down.
bool setFlags(int fd, const char *name, short flags)
{
    ifreq request;
    std::memset(&request, 0, sizeof request);
    // The structure was zeroed and at most IFNAMSIZ - 1 characters are copied, so the name keeps
    // its NUL.
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    request.ifr_flags = flags;
    return ioctl(fd, SIOCSIFFLAGS, &request) == 0;
}

class NetworkNamespaceTest : public AnalyticsTestHome
{
};

TEST_F(NetworkNamespaceTest, LoopbackAloneGivesNullAndAnEn0GivesTheMacIdentifier)
{
    host::DeviceProfile profile;
    // A version below 7.0 makes getopenUDID look for the MAC text of "en0" first, which is the
    // path this test follows.
    profile.systemVersion = "6.1.4";
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    // Read before the fork, so that the child finds the same identifier already made and its
    // report can be compared with it.
    const std::string advertising = host::advertisingIdentifier();

    const std::optional<std::string> out = inNetworkNamespace([] {
        std::string report;
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0 || !setFlags(fd, "lo", IFF_UP))
            return std::string("setup failed");
        // At this point lo is the only interface that is up, so there is no second address, and
        // with no "en0" the identifier falls back to the advertising one.
        report += "ip=" + GetIPAddress::getIPAdress() + "\n";
        report += "udid=" + TZGetData::getopenUDID() + "\n";
        // Name the loopback interface "en0" (it must be down to be renamed) and give it an alias.
        ifreq rename;
        std::memset(&rename, 0, sizeof rename);
        std::strcpy(rename.ifr_name, "lo");
        std::strcpy(rename.ifr_newname, "en0");
        // The order matters: Linux refuses to rename an interface that is up, so it goes down, is
        // renamed, and comes up under the new name.
        if (!setFlags(fd, "lo", 0) || ioctl(fd, SIOCSIFNAME, &rename) != 0 || !setFlags(fd, "en0", IFF_UP))
            return report + "rename failed";
        ifreq alias;
        std::memset(&alias, 0, sizeof alias);
        std::strcpy(alias.ifr_name, "en0:1");
        sockaddr_in address;
        std::memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "10.9.9.9", &address.sin_addr);
        std::memcpy(&alias.ifr_addr, &address, sizeof address);
        // Setting an address on "en0:1" creates the alias. The outcome goes into the report, so a
        // failed check below shows whether the alias existed.
        const bool aliased = ioctl(fd, SIOCSIFADDR, &alias) == 0;
        report += std::string("aliased=") + (aliased ? "1" : "0") + "\n";
        report += "ip2=" + GetIPAddress::getIPAdress() + "\n";
        report += "mac=" + GetMacAddress::getMacAddress().value_or("(absent)") + "\n";
        report += "udid2=" + TZGetData::getopenUDID() + "\n";
        close(fd);
        return report;
    });
    if (!out)
        GTEST_SKIP() << "no user and network namespaces here";
    EXPECT_NE(out->find("ip=(null)\n"), std::string::npos) << *out;
    EXPECT_NE(out->find("udid=" + advertising + "\n"), std::string::npos) << "no en0 yet: " << *out;
    EXPECT_NE(out->find("ip2=(null)\n"), std::string::npos) << "an alias counts once: " << *out;
    EXPECT_NE(out->find("mac=00:00:00:00:00:00\n"), std::string::npos) << *out;
    // The renamed loopback has an all-zero hardware address. Its text is not empty, so it is taken
    // as the identifier in place of the advertising one.
    EXPECT_NE(out->find("udid2=00:00:00:00:00:00\n"), std::string::npos) << *out;
}

} // namespace
