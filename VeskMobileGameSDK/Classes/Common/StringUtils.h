// Text helpers of the SDK: MD5 digests, the reformatting of server date texts, random UUIDs. Any thread.
#pragma once

#include "Common/VeskText.h"

#include <string>

class StringUtils
{
public:
    // MD5 of the text's bytes up to the first NUL, as 32 lower-case hexadecimal digits.
    static std::string getMD5(const std::string &text);

    // Reformats a "yyyy-MM-dd HH:mm:ss" text (a real date and time of day, nothing before or after it).
    // Type 0: "yyyy年MM月dd日 EE" with the weekday abbreviated in the device's language ("周三" in
    // Chinese, "Wed" otherwise); type 1: "HH:mm"; any other type: "". A text that does not match gives
    // nil for types 0 and 1, never a partial date.
    static vesk::Text getNewDateWithString(const vesk::Text &dateText, int type);

    // A new random UUID, upper case, 8-4-4-4-12.
    static std::string UUID();

    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
    static bool isUtf8(const std::string &bytes);
};
