#include "GUI/CCControlExtension/CCControlValueRange.h"

#include <cmath>

#include "platform/CCCommon.h"

namespace tern2d {
namespace extension {

namespace {

// m + 1, or the next float above m where adding 1 is lost to rounding, so the range never becomes empty.
float above(float m)
{
    const float next = m + 1.0f;
    return next > m ? next : std::nextafter(m, INFINITY);
}

float below(float m)
{
    const float next = m - 1.0f;
    return next < m ? next : std::nextafter(m, -INFINITY);
}

} // namespace

float clampToRange(float value, float minimum, float maximum)
{
    if (!(value >= minimum)) {
        value = minimum; // also a value that is not a number
    }
    if (value > maximum) {
        value = maximum;
    }
    return value;
}

float fractionOfRange(float value, float minimum, float maximum)
{
    const float span = maximum - minimum;
    return span > 0 ? (value - minimum) / span : 0.0f;
}

bool setRangeMinimum(float &minimum, float &maximum, float newMinimum, const char *caller)
{
    if (!std::isfinite(newMinimum)) {
        CCLog("%s: %f is not a finite number; ignored", caller, newMinimum);
        return false;
    }
    minimum = newMinimum;
    if (minimum >= maximum) {
        maximum = above(minimum);
    }
    return true;
}

bool setRangeMaximum(float &minimum, float &maximum, float newMaximum, const char *caller)
{
    if (!std::isfinite(newMaximum)) {
        CCLog("%s: %f is not a finite number; ignored", caller, newMaximum);
        return false;
    }
    maximum = newMaximum;
    if (maximum <= minimum) {
        minimum = below(maximum);
    }
    return true;
}

} // namespace extension
} // namespace tern2d
