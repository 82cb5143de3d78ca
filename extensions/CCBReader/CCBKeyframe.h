// One keyframe of an animated property track: a value at a time, with the easing toward the next one.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {
namespace extension {

class CCBKeyframe : public CCObject
{
public:
    CCBKeyframe() = default;
    virtual ~CCBKeyframe();

    CCObject *getValue() const { return value; }
    // Retains the new value and releases the old one.
    void setValue(CCObject *newValue);
    float getTime() const { return time; }
    void setTime(float t) { time = t; }
    int getEasingType() const { return easingType; }
    void setEasingType(int type) { easingType = type; }
    float getEasingOpt() const { return easingOpt; }
    void setEasingOpt(float opt) { easingOpt = opt; }

private:
    CCObject *value = nullptr;
    float time = 0;
    int easingType = 0;
    float easingOpt = 0;
};

} // namespace extension
} // namespace tern2d
