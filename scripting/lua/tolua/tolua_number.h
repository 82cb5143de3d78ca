// Lua numbers to the native number types of binding parameters and fields. Generated bindings reach these
// helpers through the post-processing of the generator's output (see tolua_postprocess.cmake); hand-written
// bindings call them directly.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "tolua++.h"
#include "tolua/tolua_fast.h"

// The rules scripts rely on: a float parameter gets the nearest float, a double the number unchanged; an
// integer is truncated toward zero and saturates at the type's bounds (an unsigned type gives 0 for a
// negative number); a byte-sized integer takes the low 8 bits of the number truncated to a signed 32-bit
// integer (256 gives 0, -1 gives 255); NaN gives 0 for integers. Enumerations convert like their underlying
// type. A plain C cast would be undefined for every out-of-range case.
template <typename T>
TOLUA_FAST_INLINE T tolua_number_cast(lua_Number number)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) {
        return static_cast<U>(tolua_number_cast<std::underlying_type_t<U>>(number));
    } else if constexpr (std::is_same_v<U, bool>) {
        return number != 0;
    } else if constexpr (std::is_same_v<U, float>) {
        // The common case first: one comparison, false for NaN.
        if (std::fabs(number) <= FLT_MAX) {
            return static_cast<float>(number);
        }
        if (std::isnan(number) || std::isinf(number)) {
            return static_cast<float>(number);
        }
        if (number > FLT_MAX) {
            return FLT_MAX;
        }
        if (number < -FLT_MAX) {
            return -FLT_MAX;
        }
        return static_cast<float>(number);
    } else if constexpr (std::is_floating_point_v<U>) {
        return static_cast<U>(number);
    } else if constexpr (sizeof(U) == 1) {
        const int32_t wide = tolua_number_cast<int32_t>(number);
        return static_cast<U>(static_cast<uint8_t>(static_cast<uint32_t>(wide) & 0xFFu));
    } else {
        static_assert(std::is_integral_v<U>, "tolua_number_cast: not a number type");
        if (std::isnan(number)) {
            return 0;
        }
        const double truncated = std::trunc(number);
        constexpr U low = std::numeric_limits<U>::min();
        constexpr U high = std::numeric_limits<U>::max();
        if (truncated <= static_cast<double>(low)) {
            return low;
        }
        // The double nearest to a 64-bit maximum lies above it, so >= catches every number beyond.
        if (truncated >= static_cast<double>(high)) {
            return high;
        }
        return static_cast<U>(truncated);
    }
}

// tolua_tonumber with the conversion above.
template <typename T>
TOLUA_FAST_INLINE T tolua_tonumber_as(lua_State *L, int narg, lua_Number def)
{
    return tolua_number_cast<T>(tolua_fast_tonumber(L, narg, def));
}
