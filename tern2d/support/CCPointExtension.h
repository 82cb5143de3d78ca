// Point math with the ccp prefix: vector arithmetic, angles, clamping and line intersection.
// Angles are in radians.
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

inline CCPoint ccp(float x, float y) { return CCPoint(x, y); }

inline CCPoint ccpNeg(const CCPoint &v) { return -v; }
inline CCPoint ccpAdd(const CCPoint &v1, const CCPoint &v2) { return v1 + v2; }
inline CCPoint ccpSub(const CCPoint &v1, const CCPoint &v2) { return v1 - v2; }
inline CCPoint ccpMult(const CCPoint &v, float s) { return v * s; }
inline CCPoint ccpMidpoint(const CCPoint &v1, const CCPoint &v2) { return (v1 + v2) * 0.5f; }
inline float ccpDot(const CCPoint &v1, const CCPoint &v2) { return v1.x * v2.x + v1.y * v2.y; }
inline float ccpCross(const CCPoint &v1, const CCPoint &v2) { return v1.x * v2.y - v1.y * v2.x; }
// Counter-clockwise and clockwise perpendiculars.
inline CCPoint ccpPerp(const CCPoint &v) { return CCPoint(-v.y, v.x); }
inline CCPoint ccpRPerp(const CCPoint &v) { return CCPoint(v.y, -v.x); }
// Projection of v1 onto v2; a zero v2 gives the float arithmetic's NaNs.
inline CCPoint ccpProject(const CCPoint &v1, const CCPoint &v2) { return v2 * (ccpDot(v1, v2) / ccpDot(v2, v2)); }
// v1 rotated by the angle of v2 (complex multiplication), and back.
inline CCPoint ccpRotate(const CCPoint &v1, const CCPoint &v2)
{
    return CCPoint(v1.x * v2.x - v1.y * v2.y, v1.x * v2.y + v1.y * v2.x);
}
inline CCPoint ccpUnrotate(const CCPoint &v1, const CCPoint &v2)
{
    return CCPoint(v1.x * v2.x + v1.y * v2.y, v1.y * v2.x - v1.x * v2.y);
}
inline float ccpLengthSQ(const CCPoint &v) { return ccpDot(v, v); }
inline float ccpDistanceSQ(const CCPoint &p1, const CCPoint &p2) { return ccpLengthSQ(p1 - p2); }

float ccpLength(const CCPoint &v);
float ccpDistance(const CCPoint &v1, const CCPoint &v2);
// The zero vector gives (1, 0).
CCPoint ccpNormalize(const CCPoint &v);
CCPoint ccpForAngle(float a);
float ccpToAngle(const CCPoint &v);
CCPoint ccpLerp(const CCPoint &a, const CCPoint &b, float alpha);

// The bounds may come in either order.
float clampf(float value, float min_inclusive, float max_inclusive);
CCPoint ccpClamp(const CCPoint &p, const CCPoint &min_inclusive, const CCPoint &max_inclusive);
CCPoint ccpFromSize(const CCSize &s);
CCPoint ccpCompMult(const CCPoint &a, const CCPoint &b);
bool ccpFuzzyEqual(const CCPoint &a, const CCPoint &b, float variance);

// Signed angle from a to b; zero vectors count as (1, 0).
float ccpAngleSigned(const CCPoint &a, const CCPoint &b);
// Unsigned angle between a and b, in [0, pi].
float ccpAngle(const CCPoint &a, const CCPoint &b);
CCPoint ccpRotateByAngle(const CCPoint &v, const CCPoint &pivot, float angle);

// Whether line A-B meets line C-D, with A + S*(B - A) = C + T*(D - C). Coinciding lines meet (S and
// T then hold unscaled values); a degenerate line (A == B or C == D) fails and leaves S and T as
// they were. S or T may be null.
bool ccpLineIntersect(const CCPoint &A, const CCPoint &B, const CCPoint &C, const CCPoint &D, float *S, float *T);
// The segments A-B and C-D cross (S and T both in [0, 1]).
bool ccpSegmentIntersect(const CCPoint &A, const CCPoint &B, const CCPoint &C, const CCPoint &D);
// Where the lines meet, or the zero point when they do not.
CCPoint ccpIntersectPoint(const CCPoint &A, const CCPoint &B, const CCPoint &C, const CCPoint &D);

} // namespace tern2d
