// Scalars of the binary container are stored as text; these read them as the C library would, but with
// out-of-range numbers saturated instead of left undefined.
#pragma once

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tern2d {
namespace extension {

// Leading whitespace, a sign and digits, as atoi reads them; 0 when there are none.
inline int binaryTextToInt(const char *text)
{
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// As atof reads it, narrowed to float; a finite value beyond float's range becomes an infinity.
inline float binaryTextToFloat(const char *text)
{
    if (!text)
        return 0.0f;
    double value = std::strtod(text, nullptr);
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        value = std::copysign(HUGE_VAL, value);
    return static_cast<float>(value);
}

} // namespace extension
} // namespace tern2d
