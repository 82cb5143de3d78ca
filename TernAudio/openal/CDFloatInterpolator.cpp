#include "openal/CDFloatInterpolator.h"

#include <cmath>

namespace TernAudio {

CDFloatInterpolator::CDFloatInterpolator(int type, float startVal, float endVal)
    : start_(startVal), end_(endVal), interpolationType_(type)
{
}

float CDFloatInterpolator::interpolate(float t) const
{
    if (!(t < 1.0f)) {
        return end_;
    }
    float delta = end_ - start_;
    switch (interpolationType_) {
    case kCDInterpolationLinear:
        return start_ + delta * t;
    case kCDInterpolationSCurve:
        return start_ + delta * (t * t * (3.0f - 2.0f * t));
    case kCDInterpolationExponential:
        if (end_ > start_) {
            // Rising: slow start, fast finish.
            float f = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
            return start_ + delta * f;
        }
        // Falling: fast start, slow finish.
        return start_ + delta * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

} // namespace TernAudio
