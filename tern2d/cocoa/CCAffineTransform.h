// 2D affine transform: maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

struct CCAffineTransform
{
    float a, b, c, d;
    float tx, ty;
};

// (1, 0, 0, 1, 0, 0); constant-initialised.
extern const CCAffineTransform CCAffineTransformIdentity;

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
// Inline: node transforms are built with this once per moved node per frame.
inline CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return CCAffineTransform{a, b, c, d, tx, ty};
}
CCAffineTransform CCAffineTransformMakeIdentity();

// The sums are formed in double precision, then rounded to float.
CCPoint __CCPointApplyAffineTransform(const CCPoint &point, const CCAffineTransform &t);
inline CCPoint CCPointApplyAffineTransform(const CCPoint &point, const CCAffineTransform &t)
{
    return __CCPointApplyAffineTransform(point, t);
}
// Like a point, without the translation.
CCSize __CCSizeApplyAffineTransform(const CCSize &size, const CCAffineTransform &t);
inline CCSize CCSizeApplyAffineTransform(const CCSize &size, const CCAffineTransform &t)
{
    return __CCSizeApplyAffineTransform(size, t);
}
// The axis-aligned bounding box of the four transformed corners.
CCRect CCRectApplyAffineTransform(const CCRect &rect, const CCAffineTransform &anAffineTransform);

// Translation, scale and rotation applied before t.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform &t, float tx, float ty);
CCAffineTransform CCAffineTransformScale(const CCAffineTransform &t, float sx, float sy);
// Radians.
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform &t, float anAngle);
// t1 followed by t2.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform &t1, const CCAffineTransform &t2);
// All six fields exactly equal.
bool CCAffineTransformEqualToTransform(const CCAffineTransform &t1, const CCAffineTransform &t2);
// A singular transform is not guarded: the result holds the float arithmetic's infinities.
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform &t);

} // namespace tern2d
