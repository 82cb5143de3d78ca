#include "device/AdvertisingIdentifier.h"

#include "defaults/UserDefaultsStore.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <random>

namespace host {

namespace {

const char *const kDefaultsKey = "VantorAdvertisingIdentifier";

std::string randomUuid()
{
    std::random_device device;
    unsigned char bytes[16];
    for (unsigned char &b : bytes)
        b = static_cast<unsigned char>(device() & 0xFF);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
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
    if (auto stored = defaults.stringForKey(kDefaultsKey); stored && isUuidText(*stored)) {
        for (char &c : *stored)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return *stored;
    }
    const std::string made = randomUuid();
    // As the device identifier: one the file holds wins once the file reads again.
    defaults.setMergeForKey(kDefaultsKey, [](const std::string &stored, const std::string &run) {
        return isUuidText(stored) ? stored : run;
    });
    defaults.setString(kDefaultsKey, made);
    std::string error;
    if (!defaults.synchronize(&error))
        std::fprintf(stderr, "host: advertising identifier not saved: %s\n", error.c_str());
    // The save may have read the file at last: what it holds is the identifier from now on.
    if (auto kept = defaults.stringForKey(kDefaultsKey); kept && isUuidText(*kept)) {
        for (char &c : *kept)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return *kept;
    }
    return made;
}

} // namespace host
