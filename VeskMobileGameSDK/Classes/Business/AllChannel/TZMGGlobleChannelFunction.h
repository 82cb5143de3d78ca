// The channel dispatcher's static helpers that the whole SDK uses: the separator and timestamp of the
// analytics event texts, and the device id of the login record. No state; any thread.
#pragma once

#include "Common/VeskText.h"

#include <string>

class TZMGGlobleChannelFunction
{
public:
    // The one-character text of code 1 that separates the fields of an event text.
    static std::string tabStr();
    // Now on the wall clock in the process's time zone, "yyyyMMddHHmmss".
    static std::string curDate();
    // From system version 7.0 on the advertising identifier (36 characters, upper case); below it the
    // MAC address, or "" when that cannot be read. Never nil.
    static std::string deviceID();
    // "%02X:%02X:%02X:%02X:%02X:%02X" of the link-level address of "en0"; nil when there is none.
    static vesk::Text getMacAddress();

    // Tests point the MAC lookup at another interface name ("" restores "en0").
    static void setMacInterfaceForTesting(const std::string &name);
};
