// Whether the network is up and whether it goes over Wi-Fi, read from the machine's interfaces and
// routes; no outside host is contacted. Tests and `make run` override it.
#pragma once

#include <string>

namespace host {

struct NetworkStatus
{
    // A non-loopback interface is up with an address.
    bool reachable = false;
    // The default route leaves through a wireless interface (implies reachable).
    bool wifi = false;
    // The route is the cellular (WWAN) one (implies reachable, excludes wifi). A Linux machine has no
    // cellular modem of its own: only an override or VANTOR_NETWORK=wwan says so.
    bool cellular = false;
};

class NetworkState
{
public:
    // The override when one is set, else the environment's VANTOR_NETWORK ("down", "wwan" or "wifi":
    // loopback-only runs say the network is up), else the machine. Any thread.
    static NetworkStatus current();
    static bool isReachable() { return current().reachable; }
    static bool isWifi() { return current().wifi; }
    static bool isCellular() { return current().cellular; }
    // Whether `hostName` could be reached now, asked the way the phone's reachability asks: by route,
    // without sending anything, so any named host is reachable exactly when the network is. An empty
    // name never is.
    static bool isHostReachable(const std::string &hostName) { return !hostName.empty() && isReachable(); }

    // Overrides the answer until cleared; wifi or cellular without reachable is taken as down, and
    // cellular wins over wifi.
    static void setOverride(NetworkStatus status);
    static void clearOverride();

    // The machine's own answer, ignoring overrides.
    static NetworkStatus machine();
    // The interface of the IPv4 or IPv6 default route, empty when there is none.
    static std::string defaultRouteInterface();
    static bool isWireless(const std::string &interfaceName);
};

} // namespace host
