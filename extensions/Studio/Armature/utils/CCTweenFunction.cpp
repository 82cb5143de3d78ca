/*
 * Maps linear progress from 0 to 1 onto eased progress, with the curve chosen by number. tweenTo
 * holds the short formulas itself and hands the longer ones to the other methods, passing the
 * caller's parameters on to the custom and elastic curves. Nothing is kept between calls, so a
 * result depends on the arguments alone. Back, elastic and custom curves can leave the 0 to 1
 * range on their way.
 */
#include "Studio/Armature/utils/CCTweenFunction.h"

#include <cmath>

namespace tern2d {
namespace extension {

namespace {

// The constants are the floats the editor's curves were tuned with.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = kPi * 2.0f;
constexpr float kDefaultPeriod = 0.3f;

float sineEaseInOut(float t)
{
    return -0.5f * (cosf(kPi * t) - 1);
}

// The period of an elastic curve: params[0] when there is one. A period that is not finite, or so small
// that 2π / period overflows, would make the curve NaN: the default stands in for it.
float elasticPeriod(const float *params, int paramCount, float zeroPeriod)
{
    // Without parameters the period is 0.3 for all three elastic curves; zeroPeriod steps in only
    // for an explicit 0.
    float period = params && paramCount > 0 ? params[0] : kDefaultPeriod;
    if (period == 0) {
        period = zeroPeriod;
    }
    if (!std::isfinite(period) || !std::isfinite(kTwoPi / period)) {
        period = kDefaultPeriod;
    }
    return period;
}

} // namespace

// Four arcs of the same parabola, each shifted to reach 1 at its right end, where the next one
// starts. At 0.5 the second arc gives 7.5625 * 0.04545² + 0.75 = 0.765625.
float bounceTime(float time)
{
    // The thresholds are compared in double precision, the offsets are floats.
    if (time < 1 / 2.75) {
        return 7.5625f * time * time;
    }
    if (time < 2 / 2.75) {
        time -= 0.54545456f;
        return 7.5625f * time * time + 0.75f;
    }
    if (time < 2.5 / 2.75) {
        time -= 0.8181818f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 0.95454544f;
    return 7.5625f * time * time + 0.984375f;
}

float CCTweenFunction::customEase(float t, const float *params, int paramCount)
{
    // Too few control values fall back to linear motion.
    if (!params || paramCount < 8) {
        return t;
    }
    // The vertical coordinates of a cubic Bézier curve; its horizontal coordinates are not used.
    const float s = 1 - t;
    // The curve starts at params[1] and ends at params[7], so it runs from 0 to 1 only if those
    // two values do.
    return params[1] * s * s * s + 3 * params[3] * t * s * s + 3 * params[5] * t * t * s + params[7] * t * t * t;
}

float CCTweenFunction::quintEaseInOut(float t)
{
    t *= 2;
    if (t < 1) {
        return 0.5f * t * t * t * t * t;
    }
    // The second half is the first turned about the middle: 0.25 gives 0.015625 and 0.75 gives
    // 0.984375.
    t -= 2;
    return 0.5f * (t * t * t * t * t + 2);
}

float CCTweenFunction::circEaseInOut(float t)
{
    t *= 2;
    if (t < 1) {
        return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(1 - t * t)) - 1));
    }
    t -= 2;
    return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(1 - t * t)) + 1));
}

float CCTweenFunction::elasticEaseIn(float t, const float *params, int paramCount)
{
    // The ends are returned exactly; at 0 the formula would leave a remainder of up to 2^-10.
    if (t == 0 || t == 1) {
        return t;
    }
    const float period = elasticPeriod(params, paramCount, kDefaultPeriod);
    t -= 1;
    // The quarter-period shift puts the sine at -1 when the shifted t reaches 0, so the curve
    // arrives at 1 for any period.
    return -powf(2, 10 * t) * sinf((t - period / 4) * kTwoPi / period);
}

float CCTweenFunction::elasticEaseOut(float t, const float *params, int paramCount)
{
    if (t == 0 || t == 1) {
        return t;
    }
    const float period = elasticPeriod(params, paramCount, kDefaultPeriod);
    return powf(2, -10 * t) * sinf((t - period / 4) * kTwoPi / period) + 1;
}

float CCTweenFunction::elasticEaseInOut(float t, const float *params, int paramCount)
{
    if (t == 0 || t == 1) {
        return t;
    }
    // An explicit period of 0 becomes 0.45 here, against 0.3 in the other two elastic curves.
    const float period = elasticPeriod(params, paramCount, kDefaultPeriod * 1.5f);
    // v runs from -1 to 1. Both branches give 0.5 at v = 0, so the halves join without a jump.
    const float v = t * 2 - 1;
    const float wave = sinf((v - period / 4) * kTwoPi / period);
    if (v < 0) {
        return -0.5f * powf(2, 10 * v) * wave;
    }
    return powf(2, -10 * v) * wave * 0.5f + 1;
}

float CCTweenFunction::backEaseInOut(float t)
{
    t *= 2;
    if (t < 1) {
        // Dips below 0 before rising: 0.25 gives about -0.1, and the second half overshoots to
        // about 1.1 at 0.75.
        return 0.5f * t * t * (3.5949094f * t - 2.5949094f);
    }
    t -= 2;
    return 0.5f * t * t * (3.5949094f * t + 2.5949094f) + 1;
}

float CCTweenFunction::bounceEaseInOut(float t)
{
    if (t < 0.5f) {
        // The first half plays the bounce backwards and upside down: 0.25 gives (1 - 0.765625) *
        // 0.5 = 0.1171875.
        return (1 - bounceTime(1 - t * 2)) * 0.5f;
    }
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

float CCTweenFunction::tweenTo(float t, CCTweenType type, const float *params, int paramCount)
{
    // Doubled time for the in-out curves: below 1 their first half applies, from 1 on their
    // second.
    float u = t * 2;
    switch (type) {
    case -1:
        return customEase(t, params, paramCount);
    case 0:
        return t;
    case 1:
        return -1 * cosf(t * kHalfPi) + 1;
    case 2:
        return sinf(t * kHalfPi);
    case 3:
        return sineEaseInOut(t);
    case 4:
        return t * t;
    case 5:
        return -t * (t - 2);
    case 6:
        if (u < 1) {
            return 0.5f * u * u;
        }
        u -= 1;
        return -0.5f * (u * (u - 2) - 1);
    case 7:
        return t * t * t;
    case 8:
        t -= 1;
        return t * t * t + 1;
    case 9:
        if (u < 1) {
            return 0.5f * u * u * u;
        }
        u -= 2;
        return 0.5f * (u * u * u + 2);
    case 10:
        return t * t * t * t;
    case 11:
        t -= 1;
        return -(t * t * t * t - 1);
    case 12:
        if (u < 1) {
            return 0.5f * u * u * u * u;
        }
        u -= 2;
        return -0.5f * (u * u * u * u - 2);
    case 13:
        return t * t * t * t * t;
    case 14:
        t -= 1;
        return t * t * t * t * t + 1;
    case 15:
        return quintEaseInOut(t);
    case 16:
        // Time 0 is answered directly; at 1 the result is 0.999, because of the subtracted 0.001.
        return t == 0 ? 0 : powf(2, 10 * (t - 1)) - 0.001f;
    case 17:
        return t == 1 ? 1 : -powf(2, -10 * t) + 1;
    case 18:
        if (u < 1) {
            // The ends are only approached: time 0 gives about 0.0005 and time 1 about 0.9995.
            return 0.5f * powf(2, 10 * (u - 1));
        }
        return 0.5f * (-powf(2, -10 * (u - 1)) + 2);
    case 19:
        // Needs t within -1 to 1, or the root is taken of a negative number and gives NaN.
        return static_cast<float>(-1 * (std::sqrt(static_cast<double>(1 - t * t)) - 1));
    case 20:
        t -= 1;
        return sqrtf(1 - t * t);
    case 21:
        return circEaseInOut(t);
    case 22:
        return elasticEaseIn(t, params, paramCount);
    case 23:
        return elasticEaseOut(t, params, paramCount);
    case 24:
        return elasticEaseInOut(t, params, paramCount);
    case 25:
        return t * t * (2.70158f * t - 1.70158f);
    case 26:
        t -= 1;
        return t * t * (2.70158f * t + 1.70158f) + 1;
    case 27:
        return backEaseInOut(t);
    case 28:
        // The ease-in is the ease-out read from its end and subtracted from 1.
        return 1 - bounceTime(1 - t);
    case 29:
        return bounceTime(t);
    case 30:
        return bounceEaseInOut(t);
    default:
        return sineEaseInOut(t);
    }
}

} // namespace extension
} // namespace tern2d
