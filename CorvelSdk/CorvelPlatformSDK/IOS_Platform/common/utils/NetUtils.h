// Connectivity and the device's addresses. Reachability and Wi-Fi come from the host's network state
// (which tests and loopback runs override); nothing here contacts an outside host except getCurrentIP.
#pragma once

#include "common/utils/CVLog.h"

#include <string>

class NetUtils
{
public:
    static bool isConnectedToNetwork();
    static bool isWifiConnect();
    // The link-level address of "en0" as "AA:BB:CC:DD:EE:FF"; null, with the failure printed, when the
    // interface does not exist (it never does on Linux) or has no such address.
    static CVText getMacAddress();
    // The reply text of a GET to the address-echo service; null when the request fails.
    static CVText getCurrentIP();

    // The address-echo service getCurrentIP asks: VANTOR_IP_ECHO_URL when set, otherwise a public one.
    static std::string addressEchoUrl();
    static void setAddressEchoUrl(const std::string &url);
};

// The same test as NetUtils::isWifiConnect.
bool IsWifiConnect();
