/*
 * Turns clock, bundle, device and network state into the text forms that log records carry, and
 * reads date and version texts back into numbers. The getters ask the host layer and format the
 * answer; a text from getDate can go straight to mxGetStringTimeDiff, which compares two dates
 * through parseDateText. What stays in memory between calls is the Info.plist dictionary with its
 * path, behind a mutex in infoPlistText. getopenUDID chooses its source by leadingVersionNumber,
 * so a change to that parse can change the identifier a device reports.
 */
#include "VeskAnalysis_SDKDemo/TZGetData.h"

#include "VeskAnalysis_SDKDemo/GetMacAddress.h"
#include "VeskAnalysis_SDKDemo/PlistTextDictionary.h"
#include "VeskAnalysis_SDKDemo/TZMGDeviceInfo.h"

#include "device/AdvertisingIdentifier.h"
#include "device/DeviceProfile.h"
#include "device/Telephony.h"
#include "dispatch/WallClock.h"
#include "fs/AppPaths.h"
#include "net/NetworkState.h"

#include <nettle/md5.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

// The bundle's Info.plist is read once per file and kept, as the platform keeps its bundle's
// dictionary for the life of the process (the bundle is read-only).
std::optional<std::string> infoPlistText(const std::string &key)
{
    // Guards the path and the dictionary as one pair, so no thread sees a new path with the old
    // file's values.
    static std::mutex mutex;
    static std::string cachedPath;
    static std::optional<PlistTextDictionary> cached;

    const std::string path = host::AppPaths::infoPlistPath();
    std::lock_guard<std::mutex> lock(mutex);
    if (path != cachedPath) {
        PlistTextDictionary info;
        // Dropped before the load, so a failed load leaves every key absent instead of answering
        // from the previous path's file.
        cached.reset();
        if (PlistTextDictionary::load(path, info) == PlistTextDictionary::LoadResult::Loaded)
            cached = std::move(info);
        // Remembered after a failed load too: a missing or broken file is tried once and not again
        // until the path changes.
        cachedPath = path;
    }
    return cached ? cached->text(key) : std::nullopt;
}

// Reads between `minDigits` and `maxDigits` decimal digits at `p` and moves past them.
bool readNumber(const char *&p, int minDigits, int maxDigits, long long &value)
{
    value = 0;
    int digits = 0;
    // Stops at maxDigits without failing: for "20145-01-01" the year reads 2014 and the left-over
    // 5 then fails the caller's '-' test. Signs and spaces are not accepted, and p has moved even
    // when the result is false.
    while (*p >= '0' && *p <= '9' && digits < maxDigits) {
        value = value * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    return digits >= minDigits;
}

bool isLeapYear(long long year)
{
    // 2012 passes the first test, 1900 fails both, and 2000 passes by the 400 rule.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::string formatFixed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

} // namespace

std::string TZGetData::getDate()
{
    // Rounds down, where a bare cast would round toward zero and put times before 1970 a second
    // late.
    const time_t seconds = static_cast<time_t>(std::floor(host::WallClock::nowSeconds()));
    struct tm local;
    if (!::localtime_r(&seconds, &local))
        return std::string();
    char text[64];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return std::string();
    return text;
}

bool TZGetData::parseDateText(const std::string &text, long long &epochSeconds)
{
    // An embedded NUL would end the parse early and let trailing bytes through.
    if (text.find('\0') != std::string::npos)
        return false;
    // The || chain stops at the first mismatch, so nothing past the terminating NUL is read. The
    // year needs four digits, the other fields one or two: "2014-6-2 9:05:00" parses.
    const char *p = text.c_str();
    long long year, month, day, hour, minute, second;
    if (!readNumber(p, 4, 4, year) || *p++ != '-' || !readNumber(p, 1, 2, month) || *p++ != '-' ||
        !readNumber(p, 1, 2, day) || *p++ != ' ' || !readNumber(p, 1, 2, hour) || *p++ != ':' ||
        !readNumber(p, 1, 2, minute) || *p++ != ':' || !readNumber(p, 1, 2, second) || *p != '\0')
        return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. readNumber yields no negative values, so hour,
    // minute and second need just an upper bound.
    if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59 || day < 1)
        return false;
    const int monthDays = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (day > monthDays)
        return false;
    struct tm local;
    std::memset(&local, 0, sizeof local);
    // struct tm counts years from 1900 and months from 0: June 2014 is stored as 114 and 5.
    local.tm_year = static_cast<int>(year - 1900);
    local.tm_mon = static_cast<int>(month - 1);
    local.tm_mday = static_cast<int>(day);
    local.tm_hour = static_cast<int>(hour);
    local.tm_min = static_cast<int>(minute);
    local.tm_sec = static_cast<int>(second);
    local.tm_isdst = -1; // the zone's own rule for that day
    // mktime also returns -1 for the valid second before the epoch, so errno, cleared here, tells
    // that apart from a failure.
    errno = 0;
    const time_t seconds = std::mktime(&local);
    if (seconds == static_cast<time_t>(-1) && errno != 0)
        return false;
    epochSeconds = static_cast<long long>(seconds);
    return true;
}

long TZGetData::mxGetStringTimeDiff(const std::string &start, const std::string &end)
{
    // The calendar year on both sides, as getDate writes it: the week-based year put dates in the last
    // days of December a year off.
    long long from = 0, to = 0;
    if (!parseDateText(start, from) || !parseDateText(end, to))
        return 0;
    // Taken between epoch seconds, so a daylight-saving change in between counts as real elapsed
    // time. The limits below are reached at about 68 years.
    const long long difference = to - from;
    if (difference > INT_MAX)
        return INT_MAX;
    if (difference < INT_MIN)
        return INT_MIN;
    return static_cast<long>(difference);
}

std::optional<std::string> TZGetData::getAppVersion()
{
    return infoPlistText("CFBundleShortVersionString");
}

std::optional<std::string> TZGetData::getBundleID()
{
    return infoPlistText("CFBundleIdentifier");
}

std::string TZGetData::getSystemName()
{
    const host::DeviceProfile profile = host::DeviceProfile::current();
    return profile.systemName + profile.systemVersion;
}

std::optional<std::string> TZGetData::getDeviceName()
{
    return TZMGDeviceInfo::hardwareName();
}

std::string TZGetData::getResolution()
{
    const host::DeviceProfile profile = host::DeviceProfile::current();
    // The height keeps its first four characters up to the point, the width its first three
    // characters only: a width of 1000 points or more loses digits, as the servers have always seen it.
    std::string height = formatFixed(profile.pointHeight()).substr(0, 4);
    // A height of 568 is "568." after the cut and loses its point here; 1024 fills all four
    // characters and has none.
    const std::string::size_type point = height.find('.');
    if (point != std::string::npos)
        height.erase(point);
    const std::string width = formatFixed(profile.pointWidth()).substr(0, 3);
    return height + "*" + width;
}

std::string TZGetData::checkCarrier()
{
    const std::optional<host::CellularCarrier> carrier = host::Telephony::subscriberCarrier();
    if (!carrier || !carrier->mobileNetworkCode)
        return "0";
    const std::string &code = *carrier->mobileNetworkCode;
    if (code == "0")
        return "0";
    // Codes compare as text, so the leading zero matters: "2" is not "02" and ends as "0".
    if (code == "00" || code == "02" || code == "07")
        return "移动";
    if (code == "01" || code == "06")
        return "联通";
    if (code == "03" || code == "05")
        return "电信";
    return "0";
}

std::string TZGetData::checkNetWoriking()
{
    const host::NetworkStatus status = host::NetworkState::current();
    if (!status.reachable)
        return "nonetwork";
    return status.cellular ? "3G" : "wifi";
}

bool TZGetData::connectedToNetwork()
{
    return host::NetworkState::current().reachable;
}

std::string TZGetData::getMD5(const std::string &text)
{
    const size_t length = ::strnlen(text.c_str(), text.size());
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, reinterpret_cast<const uint8_t *>(text.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    char hex[2 * MD5_DIGEST_SIZE + 1];
    // Each pass writes two digits and a NUL that the next pass overwrites; the last NUL needs the
    // buffer's extra byte.
    for (size_t i = 0; i < sizeof digest; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return std::string(hex, 2 * MD5_DIGEST_SIZE);
}

double TZGetData::leadingVersionNumber(const std::string &version)
{
    // By hand rather than strtod: the process locale must not change what "6.1" reads as.
    const char *p = version.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // "6.1.4" gives 6, then adds 0.1, and the second point ends the scan. "7.10" reads as 7.1, so
    // the result suits whole-number thresholds, not the ordering of minor versions.
    double value = 0;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p, digits = true)
        value = value * 10 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10, digits = true)
            value += (*p - '0') * scale;
    }
    return digits ? value : 0;
}

std::string TZGetData::getopenUDID()
{
    // A version text without a number reads 0 and takes the MAC branch.
    if (leadingVersionNumber(host::DeviceProfile::current().systemVersion) >= 7.0)
        return host::advertisingIdentifier();
    const std::optional<std::string> mac = GetMacAddress::getMacAddress();
    if (mac && !mac->empty())
        return *mac;
    return host::advertisingIdentifier();
}
