/*
 * Helpers for date texts, MD5 digests, UUIDs and UTF-8 checking that keep no state between calls.
 * A date text is first parsed strictly into numbers, then checked against the calendar, and only
 * then formatted, with the weekday computed here and named in the device's current language. The
 * digest, UUID and UTF-8 functions stand apart from that path.
 */
#include "Common/StringUtils.h"

#include "Common/TZMGDesUtil.h"

#include "device/DeviceIdentifier.h"
#include "device/DeviceProfile.h"

#include <nettle/md5.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct DateFields
{
    int year, month, day, hour, minute, second;
};

// The caller must make sure that `at + count` lies within the text. On false, `out` holds the
// digits read so far.
bool digitsAt(const std::string &text, std::size_t at, std::size_t count, int &out)
{
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Exactly "yyyy-MM-dd HH:mm:ss" naming a real calendar date and time of day.
bool parseDate(const std::string &text, DateFields &f)
{
    // The length test comes first because the fixed positions read here and below need all 19
    // characters.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return false;
    if (!digitsAt(text, 0, 4, f.year) || !digitsAt(text, 5, 2, f.month) || !digitsAt(text, 8, 2, f.day) ||
        !digitsAt(text, 11, 2, f.hour) || !digitsAt(text, 14, 2, f.minute) || !digitsAt(text, 17, 2, f.second))
        return false;
    // The month's range is tested before daysInMonth uses it as an index. Hours, minutes and
    // seconds need no lower bound, since digitsAt accepts no sign.
    return f.year >= 1 && f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.year, f.month) &&
           f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

// 0 for Sunday .. 6 for Saturday, in the proleptic Gregorian calendar.
int weekday(int year, int month, int day)
{
    // January and February count with the previous year, so a leap day affects only the months
    // after it. For 2024-02-29 the year becomes 2023: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, and
    // 2545 % 7 = 4, Thursday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

// The abbreviated weekday as the device's language writes it. Chinese and English are the languages
// the game ships in; any other language takes the English form.
const char *weekdayName(int index)
{
    static const char *const chinese[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    static const char *const english[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return host::DeviceProfile::current().currentLanguage() == "zh" ? chinese[index] : english[index];
}

} // namespace

std::string StringUtils::getMD5(const std::string &text)
{
    // The digest covers the bytes before the first NUL only.
    const std::size_t length = std::strlen(text.c_str());
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, reinterpret_cast<const uint8_t *>(text.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    return TZMGDesUtil::hexText(std::string(reinterpret_cast<const char *>(digest), sizeof digest), false);
}

vesk::Text StringUtils::getNewDateWithString(const vesk::Text &dateText, int type)
{
    // The type is checked before the date, so an unknown type gives "" even for an unreadable
    // date, while a known type gives nullopt there. "2024-02-29 08:05:00" becomes "08:05" for type
    // 1 and "2024年02月29日 周四" for type 0 in Chinese.
    if (type != 0 && type != 1)
        return std::string();
    DateFields f{};
    if (!dateText || !parseDate(*dateText, f))
        return std::nullopt;
    char text[64];
    if (type == 1) {
        std::snprintf(text, sizeof text, "%02d:%02d", f.hour, f.minute);
    } else {
        std::snprintf(text, sizeof text, "%04d年%02d月%02d日 %s", f.year, f.month, f.day,
                      weekdayName(weekday(f.year, f.month, f.day)));
    }
    return std::string(text);
}

std::string StringUtils::UUID()
{
    return host::DeviceIdentifier::makeUuid();
}

bool StringUtils::isUtf8(const std::string &bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra;
        uint32_t value;
        if (c < 0x80) {
            ++i;
            // Lead bytes C0 and C1 fall through to the refusal, as they could only start overlong
            // forms; two-byte sequences therefore need no range check later.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            value = c & 0x07u;
        } else {
            return false;
        }
        // The sequence's last byte is at `i + extra`, so a truncated character is refused before
        // reading past the end.
        if (i + extra >= n)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        // Refuses overlong forms, surrogates and values above 10FFFF: E0 80 80 decodes to 0, below
        // 0x800, and ED A0 80 to the surrogate D800.
        if ((extra == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (extra == 3 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}
