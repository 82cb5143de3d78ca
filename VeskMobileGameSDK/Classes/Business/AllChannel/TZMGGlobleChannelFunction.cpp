/*
 * Makes the small texts that event and login records carry, working each one out afresh on every
 * call. deviceID falls back on getMacAddress below system version 7.0. The interface name that
 * lookup reads is the only shared state here, and a mutex guards it.
 */
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"

#include "VeskAnalysis_SDKDemo/GetMacAddress.h"

#include "device/AdvertisingIdentifier.h"
#include "device/DeviceProfile.h"
#include "dispatch/WallClock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace {

std::mutex s_seamMutex;
std::string s_macInterface;

} // namespace

std::string TZMGGlobleChannelFunction::tabStr()
{
    return std::string(1, '\x01');
}

std::string TZMGGlobleChannelFunction::curDate()
{
    // Floor, not a plain cast, keeps times before the epoch in their own second: -0.5 gives -1,
    // where a cast would give 0.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(host::WallClock::nowSeconds()));
    std::tm local{};
    char text[32];
    if (!::localtime_r(&seconds, &local) || std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local) == 0)
        return std::string();
    return text;
}

std::string TZMGGlobleChannelFunction::deviceID()
{
    if (host::DeviceProfile::current().systemVersionNumber() >= 7.0)
        return host::advertisingIdentifier();
    return getMacAddress().value_or(std::string());
}

vesk::Text TZMGGlobleChannelFunction::getMacAddress()
{
    std::string name;
    {
        // The lock covers only the copy of the name, so the lookup itself runs without holding it.
        std::lock_guard<std::mutex> lock(s_seamMutex);
        name = s_macInterface.empty() ? "en0" : s_macInterface;
    }
    return GetMacAddress::macAddressOfInterface(name);
}

void TZMGGlobleChannelFunction::setMacInterfaceForTesting(const std::string &name)
{
    std::lock_guard<std::mutex> lock(s_seamMutex);
    s_macInterface = name;
}
