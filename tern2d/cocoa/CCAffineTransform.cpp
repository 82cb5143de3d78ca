/*
 * Does the arithmetic of 2D affine transforms on plain values: each function returns a new result
 * and leaves its arguments as they were. Points act as row vectors, so in a product the left
 * transform applies first. Translate, scale and rotate are that product written out with a simple
 * matrix on the left, which is why they act in the coordinates that t maps from. Rectangles go
 * through the point mapping, corner by corner.
 */
#include "cocoa/CCAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace tern2d {

const CCAffineTransform CCAffineTransformIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    CCAffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = tx;
    t.ty = ty;
    return t;
}

CCAffineTransform CCAffineTransformMakeIdentity()
{
    return __CCAffineTransformMake(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

CCPoint __CCPointApplyAffineTransform(const CCPoint &point, const CCAffineTransform &t)
{
    CCPoint p;
    p.x = static_cast<float>(static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx);
    p.y = static_cast<float>(static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty);
    return p;
}

CCSize __CCSizeApplyAffineTransform(const CCSize &size, const CCAffineTransform &t)
{
    CCSize s;
    s.width = static_cast<float>(static_cast<double>(t.a) * size.width + static_cast<double>(t.c) * size.height);
    s.height = static_cast<float>(static_cast<double>(t.b) * size.width + static_cast<double>(t.d) * size.height);
    return s;
}

CCRect CCRectApplyAffineTransform(const CCRect &rect, const CCAffineTransform &anAffineTransform)
{
    // Top and bottom are only labels for the smaller and larger y; the result does not depend on
    // which way the y axis points.
    float top = rect.getMinY();
    float left = rect.getMinX();
    float right = rect.getMaxX();
    float bottom = rect.getMaxY();

    CCPoint topLeft = __CCPointApplyAffineTransform(CCPoint(left, top), anAffineTransform);
    CCPoint topRight = __CCPointApplyAffineTransform(CCPoint(right, top), anAffineTransform);
    CCPoint bottomLeft = __CCPointApplyAffineTransform(CCPoint(left, bottom), anAffineTransform);
    CCPoint bottomRight = __CCPointApplyAffineTransform(CCPoint(right, bottom), anAffineTransform);

    // Rotation or a negative scale can make a different corner the extreme one, so all four are
    // compared. With x scaled by -1, a span from 10 to 30 becomes -30 to -10, and the width stays
    // 20.
    float minX = std::min({topLeft.x, topRight.x, bottomLeft.x, bottomRight.x});
    float maxX = std::max({topLeft.x, topRight.x, bottomLeft.x, bottomRight.x});
    float minY = std::min({topLeft.y, topRight.y, bottomLeft.y, bottomRight.y});
    float maxY = std::max({topLeft.y, topRight.y, bottomLeft.y, bottomRight.y});

    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform &t, float tx, float ty)
{
    // The offset passes through t's own axes: if t scales by 2 and has tx 5, translating by 3
    // gives tx 5 + 2 * 3 = 11.
    return __CCAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

CCAffineTransform CCAffineTransformScale(const CCAffineTransform &t, float sx, float sy)
{
    return __CCAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

CCAffineTransform CCAffineTransformRotate(const CCAffineTransform &t, float anAngle)
{
    // A positive angle turns the x axis towards the y axis: a quarter turn on the identity sends
    // (1, 0) to (0, 1), within float rounding.
    float fSin = static_cast<float>(sin(static_cast<double>(anAngle)));
    float fCos = static_cast<float>(cos(static_cast<double>(anAngle)));
    return __CCAffineTransformMake(t.a * fCos + t.c * fSin, t.b * fCos + t.d * fSin, t.c * fCos - t.a * fSin,
                                   t.d * fCos - t.b * fSin, t.tx, t.ty);
}

CCAffineTransform CCAffineTransformConcat(const CCAffineTransform &t1, const CCAffineTransform &t2)
{
    // Order matters: doubling and then moving by 10 takes x = 3 to 16, while moving first and then
    // doubling takes it to 26.
    return __CCAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                   t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                   t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

bool CCAffineTransformEqualToTransform(const CCAffineTransform &t1, const CCAffineTransform &t2)
{
    // There is no tolerance, so transforms reached by different calculations may differ in the
    // last bit. A NaN in a field makes a transform unequal even to itself.
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform &t)
{
    // The variable holds the reciprocal of the determinant. For a scale of 2 with tx 10 it is
    // 0.25, giving a = 0.5 and tx = -5, which takes 16 back to 3.
    float determinant = 1.0f / (t.a * t.d - t.b * t.c);
    return __CCAffineTransformMake(determinant * t.d, -determinant * t.b, -determinant * t.c, determinant * t.a,
                                   determinant * (t.c * t.ty - t.d * t.tx), determinant * (t.b * t.tx - t.a * t.ty));
}

} // namespace tern2d
