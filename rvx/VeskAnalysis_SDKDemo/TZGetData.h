// Device, app and network facts in the exact text forms the publisher's servers receive them in.
// Every call asks again (nothing is cached). Stateless; any thread.
#pragma once

#include <optional>
#include <string>

class TZGetData
{
public:
    // The wall clock's local time (zone from TZ) as "yyyy-MM-dd HH:mm:ss", calendar year, 24-hour.
    static std::string getDate();
    // Whole seconds from `start` to `end`, both "yyyy-MM-dd HH:mm:ss" local times, truncated toward
    // zero and kept within 32 bits; negative when end comes first; 0 when either text is no such date.
    static long mxGetStringTimeDiff(const std::string &start, const std::string &end);
    // Info.plist's "CFBundleShortVersionString" and "CFBundleIdentifier"; nothing when absent.
    static std::optional<std::string> getAppVersion();
    static std::optional<std::string> getBundleID();
    // The system name immediately followed by its version ("iPhone OS7.0").
    static std::string getSystemName();
    // The model name (TZMGDeviceInfo::hardwareName); nothing for a model not in the table.
    static std::optional<std::string> getDeviceName();
    // The screen's point size as height "*" width, in their cut forms ("568*320").
    static std::string getResolution();
    // "移动", "联通", "电信" by the SIM's mobile network code, otherwise "0".
    static std::string checkCarrier();
    // "wifi" (any non-cellular route), "3G" (cellular) or "nonetwork".
    static std::string checkNetWoriking();
    // Whether the default route is usable now.
    static bool connectedToNetwork();
    // MD5 of the text's bytes up to its first NUL, as 32 lower-case hexadecimal digits.
    static std::string getMD5(const std::string &text);
    // The device identifier: from system version 7.0 the advertising identifier, below it the MAC text
    // of "en0", or the advertising identifier when that is absent or empty.
    static std::string getopenUDID();

    // Parses a "yyyy-MM-dd HH:mm:ss" local time; false for anything else (out-of-range fields, extra
    // text, a day the month does not have).
    static bool parseDateText(const std::string &text, long long &epochSeconds);
    // The leading decimal number of a version text ("6.1.4" reads 6.1); 0 when there is none.
    static double leadingVersionNumber(const std::string &version);
};
