// The easing curves by number: a table of every type at four times against the curves written out in
// double precision, the exact values the editor relies on, and the easing parameters (custom curve,
// elastic period) taken only as far as the key frame has them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Studio/Armature/utils/CCTweenFunction.h"

using tern2d::extension::CCTweenFunction;

namespace {

constexpr double kPi = 3.141592653589793;

double bounce(double t)
{
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
    if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double elastic(int type, double t, double p)
{
    if (t == 0 || t == 1) return t;
    if (type == 22) return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - p / 4) * 2 * kPi / p);
    if (type == 23) return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
    if (p == 0) p = 0.45;
    const double v = 2 * t - 1;
    if (v < 0) return -0.5 * std::pow(2, 10 * v) * std::sin((v - p / 4) * 2 * kPi / p);
    return 0.5 * std::pow(2, -10 * v) * std::sin((v - p / 4) * 2 * kPi / p) + 1;
}

// The curves as written, in double precision.
double curve(int type, double t)
{
    const double u = 2 * t;
    switch (type) {
    case -1: case 0: return t;
    case 1: return 1 - std::cos(t * kPi / 2);
    case 2: return std::sin(t * kPi / 2);
    case 4: return t * t;
    case 5: return -t * (t - 2);
    case 6: return u < 1 ? 0.5 * u * u : -0.5 * ((u - 1) * (u - 3) - 1);
    case 7: return t * t * t;
    case 8: return std::pow(t - 1, 3) + 1;
    case 9: return u < 1 ? 0.5 * std::pow(u, 3) : 0.5 * (std::pow(u - 2, 3) + 2);
    case 10: return std::pow(t, 4);
    case 11: return 1 - std::pow(t - 1, 4);
    case 12: return u < 1 ? 0.5 * std::pow(u, 4) : -0.5 * (std::pow(u - 2, 4) - 2);
    case 13: return std::pow(t, 5);
    case 14: return std::pow(t - 1, 5) + 1;
    case 15: return u < 1 ? 0.5 * std::pow(u, 5) : 0.5 * (std::pow(u - 2, 5) + 2);
    case 16: return t == 0 ? 0 : std::pow(2, 10 * (t - 1)) - 0.001;
    case 17: return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case 18: return u < 1 ? 0.5 * std::pow(2, 10 * (u - 1)) : 0.5 * (2 - std::pow(2, -10 * (u - 1)));
    case 19: return -(std::sqrt(1 - t * t) - 1);
    case 20: return std::sqrt(1 - (t - 1) * (t - 1));
    case 21: return u < 1 ? -0.5 * (std::sqrt(1 - u * u) - 1) : 0.5 * (std::sqrt(1 - (u - 2) * (u - 2)) + 1);
    case 22: case 23: case 24: return elastic(type, t, 0.3);
    case 25: return t * t * (2.70158 * t - 1.70158);
    case 26: return (t - 1) * (t - 1) * (2.70158 * (t - 1) + 1.70158) + 1;
    case 27:
        return u < 1 ? 0.5 * u * u * (3.5949094 * u - 2.5949094)
                     : 0.5 * (u - 2) * (u - 2) * (3.5949094 * (u - 2) + 2.5949094) + 1;
    case 28: return 1 - bounce(1 - t);
    case 29: return bounce(t);
    case 30: return t < 0.5 ? 0.5 * (1 - bounce(1 - 2 * t)) : 0.5 * bounce(2 * t - 1) + 0.5;
    default: return -0.5 * (std::cos(kPi * t) - 1); // 3 and anything else
    }
}

TEST(ArmatureTweenFunction, EveryTypeAtFourTimesFollowsItsCurve)
{
    for (int type = -1; type <= 30; ++type) {
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            SCOPED_TRACE("type " + std::to_string(type) + " at " + std::to_string(t));
            EXPECT_NEAR(CCTweenFunction::tweenTo(t, type, nullptr, 0), curve(type, t), 2e-6);
        }
    }
}

TEST(ArmatureTweenFunction, ExactValuesAndUnknownTypes)
{
    for (float t : {0.0f, 0.1f, 0.25f, 0.333f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_EQ(CCTweenFunction::tweenTo(t, 0, nullptr, 0), t);
        // Outside -1 to 30 a curve is sine in-out, to the bit.
        const float sineInOut = CCTweenFunction::tweenTo(t, 3, nullptr, 0);
        for (int type : {31, -2, 100, 10000, -1000}) {
            EXPECT_EQ(CCTweenFunction::tweenTo(t, type, nullptr, 0), sineInOut) << type;
        }
    }
    EXPECT_EQ(CCTweenFunction::tweenTo(0.5f, 11, nullptr, 0), 0.9375f);
    // Exponential in keeps its offset; in-out has no special case at its ends.
    EXPECT_EQ(CCTweenFunction::tweenTo(1.0f, 16, nullptr, 0), 1 - 0.001f);
    EXPECT_FLOAT_EQ(CCTweenFunction::tweenTo(0.0f, 18, nullptr, 0), 0.5f * std::pow(2.0f, -10.0f));
    // Bounce thresholds: the first arc ends exactly at 1/2.75 compared in double precision.
    EXPECT_NEAR(tern2d::extension::bounceTime(0.36f), 7.5625 * 0.36f * 0.36f, 1e-6);
}

TEST(ArmatureTweenFunction, TheCustomCurveNeedsEightParameters)
{
    // Control points (x, y) pairs; only the y values count.
    const float points[8] = {0, 0, 0.2f, 0.9f, 0.6f, 1.2f, 1, 1};
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        const double s = 1 - t;
        const double expected = 0 * s * s * s + 3 * 0.9 * t * s * s + 3 * 1.2 * t * t * s + 1 * t * t * t;
        EXPECT_NEAR(CCTweenFunction::tweenTo(t, -1, points, 8), expected, 1e-6);
        // Fewer than eight values (a short "twEP") are not a curve: linear, and nothing past them is read.
        std::unique_ptr<float[]> two(new float[2]{0.9f, 0.1f});
        EXPECT_EQ(CCTweenFunction::tweenTo(t, -1, two.get(), 2), t);
        EXPECT_EQ(CCTweenFunction::tweenTo(t, -1, points, 7), t);
        EXPECT_EQ(CCTweenFunction::tweenTo(t, -1, nullptr, 8), t);
    }
}

TEST(ArmatureTweenFunction, ElasticPeriodsComeFromTheFirstParameterAndNeverMakeNaN)
{
    std::unique_ptr<float[]> two(new float[2]{0.5f, 99.0f});
    for (int type : {22, 23, 24}) {
        for (float t : {0.1f, 0.4f, 0.7f}) {
            SCOPED_TRACE(type);
            EXPECT_NEAR(CCTweenFunction::tweenTo(t, type, two.get(), 2), elastic(type, t, 0.5), 2e-6);
            // No parameters, or an empty list: the period is 0.3.
            EXPECT_NEAR(CCTweenFunction::tweenTo(t, type, two.get(), 0), elastic(type, t, 0.3), 2e-6);
        }
    }
    // A period of 0: 0.45 in in-out as ever; in and out would divide by it, and take 0.3.
    const float zero[1] = {0};
    EXPECT_NEAR(CCTweenFunction::tweenTo(0.3f, 24, zero, 1), elastic(24, 0.3, 0.45), 2e-6);
    EXPECT_NEAR(CCTweenFunction::tweenTo(0.3f, 22, zero, 1), elastic(22, 0.3, 0.3), 2e-6);
    EXPECT_NEAR(CCTweenFunction::tweenTo(0.3f, 23, zero, 1), elastic(23, 0.3, 0.3), 2e-6);

    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e-40f, -0.0f};
    for (float period : hostile) {
        for (int type : {22, 23, 24}) {
            for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
                const float value = CCTweenFunction::tweenTo(t, type, &period, 1);
                EXPECT_TRUE(std::isfinite(value)) << type << " period " << period << " t " << t;
            }
            EXPECT_NEAR(CCTweenFunction::tweenTo(0.4f, type, &period, 1),
                        period == 0 && type == 24 ? elastic(type, 0.4, 0.45) : elastic(type, 0.4, 0.3), 2e-6)
                << type << " period " << period;
        }
    }
}

} // namespace
