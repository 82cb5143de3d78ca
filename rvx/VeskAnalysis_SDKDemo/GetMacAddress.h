// The MAC address of the device's primary interface "en0". Stateless; any thread.
#pragma once

#include <optional>
#include <string>

class GetMacAddress
{
public:
    // "%02X:%02X:%02X:%02X:%02X:%02X" of "en0"'s link-level address; nothing when there is no such
    // interface or its address cannot be read.
    static std::optional<std::string> getMacAddress();
    // The same for any interface name.
    static std::optional<std::string> macAddressOfInterface(const std::string &name);
};
