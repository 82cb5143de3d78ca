// The device's identifier for the vendor: an upper-case UUID made once and kept in the app's defaults,
// so it stays the same across restarts (until the defaults are wiped, as on the phone after a reinstall).
#pragma once

#include <string>

namespace host {

class DeviceIdentifier
{
public:
    // The defaults key the identifier is kept under.
    static const char *const kDefaultsKey;

    // The kept identifier ("8F14E45F-CEEA-467F-A8C4-3D3B2A6A1B2C"); made, stored and synchronised on the
    // first call. When the defaults cannot be written the identifier still answers for this run (and the
    // failure is logged). Any thread.
    static std::string value();

    // A new random (version 4) UUID in upper case.
    static std::string makeUuid();
    // Whether `text` has the 8-4-4-4-12 upper-case hexadecimal form.
    static bool isUuid(const std::string &text);
};

} // namespace host
