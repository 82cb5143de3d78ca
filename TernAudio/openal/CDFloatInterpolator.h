// A curve from a start value to an end value over progress 0 to 1.
#pragma once

#include "cocoa/CCObject.h"

namespace TernAudio {

enum
{
    kCDInterpolationLinear = 0,
    kCDInterpolationSCurve = 1,
    kCDInterpolationExponential = 2,
};

class CDFloatInterpolator : public tern2d::CCObject
{
public:
    CDFloatInterpolator(int type, float startVal, float endVal);

    // Progress of 1.0 or more, or NaN, gives the end value; an unknown type gives 0.0.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float value) { start_ = value; }
    float end() const { return end_; }
    void setEnd(float value) { end_ = value; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

private:
    float start_;
    float end_;
    int interpolationType_;
};

} // namespace TernAudio
