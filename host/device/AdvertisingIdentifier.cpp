#include "device/AdvertisingIdentifier.h"

#include "defaults/UserDefaultsStore.h"
#include "device/DeviceIdentifier.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>

namespace host {

namespace {

const char *const kDefaultsKey = "VantorAdvertisingIdentifier";

// The identifier the settings hold, in capitals; none while they hold no valid one.
std::optional<std::string> storedIdentifier(UserDefaultsStore &defaults)
{
    std::optional<std::string> stored = defaults.stringForKey(kDefaultsKey);
    if (!stored || !isUuidText(*stored))
        return std::nullopt;
    for (char &c : *stored)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return stored;
}

} // namespace

bool isUuidText(const std::string &text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string advertisingIdentifier()
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    UserDefaultsStore &defaults = UserDefaultsStore::standard();
    if (std::optional<std::string> stored = storedIdentifier(defaults))
        return *stored;
    // As the device identifier: one the file holds wins once the file reads again.
    const std::string made = DeviceIdentifier::makeUuid();
    defaults.setString(kDefaultsKey, made);
    std::string error;
    if (!defaults.synchronize(&error))
        std::fprintf(stderr, "host: advertising identifier not saved: %s\n", error.c_str());
    // The save may have read the file at last, and the identifier it held won: that one from now on.
    return storedIdentifier(defaults).value_or(made);
}

} // namespace host
