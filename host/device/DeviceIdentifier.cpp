#include "device/DeviceIdentifier.h"

#include "defaults/UserDefaultsStore.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace host {

const char *const DeviceIdentifier::kDefaultsKey = "VantorDeviceIdentifier";

std::string DeviceIdentifier::makeUuid()
{
    std::random_device device;
    unsigned char bytes[16];
    for (unsigned char &byte : bytes)
        byte = static_cast<unsigned char>(device() & 0xff);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

bool DeviceIdentifier::isUuid(const std::string &text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

std::string DeviceIdentifier::value()
{
    // Serialises the first making, so two threads asking at once keep one identifier.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    UserDefaultsStore &store = UserDefaultsStore::standard();
    if (std::optional<std::string> kept = store.stringForKey(kDefaultsKey); kept && isUuid(*kept))
        return *kept;
    // Made while the settings file could not be read, it gives way to the one the file holds once it
    // reads (the settings' join of this key, DECISIONS D43): the device keeps one identifier.
    const std::string made = makeUuid();
    store.setString(kDefaultsKey, made);
    std::string error;
    if (!store.synchronize(&error))
        std::fprintf(stderr, "host: device identifier not saved: %s\n", error.c_str());
    // The save may have read the file at last, and the identifier it held won: that one from now on.
    return store.stringForKey(kDefaultsKey).value_or(made);
}

} // namespace host
