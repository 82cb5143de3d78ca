// The editor's easing curves by number: -1 a cubic curve of four control points, 0 linear, 1 to 30 in
// threes (in, out, in-out) for sine, quadratic, cubic, quartic, quintic, exponential, circular, elastic,
// back and bounce; any other number eases sine in-out.
#pragma once

#include "Studio/Armature/animation/CCProcessBase.h"

namespace tern2d {
namespace extension {

class CCTweenFunction
{
public:
    // `paramCount` is the length of `params` (a key frame's easing parameters; may be null): the custom
    // curve needs 8 values, elastic curves take params[0] as their period.
    static float tweenTo(float time, CCTweenType type, const float *params, int paramCount);

    static float customEase(float time, const float *params, int paramCount);
    static float quintEaseInOut(float time);
    static float circEaseInOut(float time);
    static float elasticEaseIn(float time, const float *params, int paramCount);
    static float elasticEaseOut(float time, const float *params, int paramCount);
    static float elasticEaseInOut(float time, const float *params, int paramCount);
    static float backEaseInOut(float time);
    static float bounceEaseInOut(float time);
};

float bounceTime(float time);

} // namespace extension
} // namespace tern2d
