/*
 * Answers how the machine is connected by taking the first source that speaks: an override set in
 * the process, then VANTOR_NETWORK, then the machine itself. The machine's answer has two parts:
 * the interface list tells whether the network is reachable, and the interface of the default
 * route, looked up in sysfs, tells whether that is Wi-Fi. Nothing is cached, so a call without an
 * override reads the sources again.
 */
#include "net/NetworkState.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace host {

namespace {

// Guards the flag and the status as a pair, so a reader cannot see the flag set beside a
// half-written status.
std::mutex s_mutex;
bool s_overridden = false;
NetworkStatus s_override;

bool pathExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

NetworkStatus NetworkState::current()
{
    {
        // The lock covers only the copy of the override; the environment and the system files are
        // read after it is released.
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_overridden) {
            return s_override;
        }
    }
    // An unknown or empty value matches none of the three words and falls through to the machine's
    // answer.
    if (const char *env = std::getenv("VANTOR_NETWORK")) {
        if (std::strcmp(env, "down") == 0) {
            return NetworkStatus{false, false};
        }
        if (std::strcmp(env, "wwan") == 0) {
            return NetworkStatus{true, false, true};
        }
        if (std::strcmp(env, "wifi") == 0) {
            return NetworkStatus{true, true};
        }
    }
    return machine();
}

void NetworkState::setOverride(NetworkStatus status)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_overridden = true;
    // Keeps the rules of NetworkStatus: {true, true, true} is stored as {true, false, true}, and
    // {false, true, true} as all false.
    const bool cellular = status.reachable && status.cellular;
    s_override = NetworkStatus{status.reachable, status.reachable && status.wifi && !cellular, cellular};
}

void NetworkState::clearOverride()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_overridden = false;
}

NetworkStatus NetworkState::machine()
{
    NetworkStatus status;
    ifaddrs *list = nullptr;
    // On failure the default status goes back, which reads as down, and there is no list to free.
    if (getifaddrs(&list) != 0) {
        return status;
    }
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        // An interface may be listed without an address, so the pointer is tested before the
        // family is read through it.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) {
            continue;
        }
        const int family = a->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            status.reachable = true;
            break;
        }
    }
    freeifaddrs(list);
    // Unless reachable, the route files are not read and wifi stays false.
    status.wifi = status.reachable && isWireless(defaultRouteInterface());
    return status;
}

std::string NetworkState::defaultRouteInterface()
{
    // Columns: Iface Destination Gateway Flags ...; a zero destination with a zero mask is the default.
    std::ifstream route("/proc/net/route");
    std::string line;
    // Drops the heading row. If the file cannot be opened, both reads fail and the search goes on
    // to IPv6.
    std::getline(route, line);
    while (std::getline(route, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refcnt, use, metric, mask;
        // The flags are hexadecimal and bit 1 means the route is up: "0003" gives 3, and 3 & 1 is
        // 1. The first matching row wins.
        if (fields >> name >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask &&
            destination == "00000000" && mask == "00000000" && (std::strtoul(flags.c_str(), nullptr, 16) & 1)) {
            return name;
        }
    }
    // IPv6: destination, prefix length, source, source prefix, next hop, metric, refcnt, use, flags, name.
    std::ifstream route6("/proc/net/ipv6_route");
    // This table has no heading, so its first line is parsed as a route too.
    while (std::getline(route6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, next, metric, refcnt, use, flags, name;
        if (fields >> destination >> prefix >> source >> sourcePrefix >> next >> metric >> refcnt >> use >> flags >> name &&
            destination == std::string(32, '0') && prefix == "00" && name != "lo" &&
            (std::strtoul(flags.c_str(), nullptr, 16) & 1)) {
            return name;
        }
    }
    return std::string();
}

bool NetworkState::isWireless(const std::string &interfaceName)
{
    // The name becomes part of a path, so a slash or a leading dot, as in "..", could point
    // outside /sys/class/net.
    if (interfaceName.empty() || interfaceName.find('/') != std::string::npos || interfaceName[0] == '.') {
        return false;
    }
    const std::string base = "/sys/class/net/" + interfaceName;
    return pathExists(base + "/wireless") || pathExists(base + "/phy80211");
}

} // namespace host
