/*
 * Turns attribute texts and floating-point numbers into int and float values, clamping at the
 * type's limits. The functions hold no state and report no errors: input without a usable number
 * comes out as 0.
 */
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tern2d {
namespace extension {

int readerTextToInt(const char *text)
{
    if (!text)
        return 0;
    // isspace and isdigit need a value in the unsigned char range; a plain char above 127 may be
    // negative, which is undefined for them.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (std::isspace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Accumulated as a magnitude one past INT_MAX at most, so the negative limit is reachable.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    while (std::isdigit(*p)) {
        magnitude = magnitude * 10 + (*p - '0');
        // Clamping at each digit keeps the next multiplication well inside long long:
        // "-3000000000" stops at 2147483648 and gives INT_MIN.
        if (magnitude > limit)
            magnitude = limit;
        ++p;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

float readerTextToFloat(const char *text)
{
    if (!text)
        return 0.0f;
    const double value = std::atof(text);
    if (!std::isfinite(value))
        return 0.0f;
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

int readerFloatToInt(double value)
{
    // NaN fails both comparisons below, so without this test it would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

float readerFinite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace extension
} // namespace tern2d
