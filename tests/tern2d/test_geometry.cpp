// Points, sizes, rectangles, affine transforms and the ccp point math.
#include "cocoa/CCAffineTransform.h"
#include "cocoa/CCGeometry.h"
#include "support/CCPointExtension.h"
#include "support/CCVertex.h"
#include "support/TransformUtils.h"
#include "support/ccUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tern2d;

namespace {

// As a float this is about 3.1415927, slightly above pi, so sines and cosines of its fractions
// miss their exact values by a tiny amount. Angle checks therefore carry a tolerance.
const float kPi = 3.14159265358979f;

// A tolerance of 0 demands exact equality, which callers ask for when the arithmetic involves only
// values a float holds exactly.
void expectPointNear(const CCPoint &actual, float x, float y, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

// Compares the six components one by one, so a failure names the component. A point maps to x' =
// a*x + c*y + tx and y' = b*x + d*y + ty.
void expectTransformNear(const CCAffineTransform &t, const CCAffineTransform &expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(t.a, expected.a, tolerance);
    EXPECT_NEAR(t.b, expected.b, tolerance);
    EXPECT_NEAR(t.c, expected.c, tolerance);
    EXPECT_NEAR(t.d, expected.d, tolerance);
    EXPECT_NEAR(t.tx, expected.tx, tolerance);
    EXPECT_NEAR(t.ty, expected.ty, tolerance);
}

} // namespace

// The limit is absolute and does not grow with the values. 2^-23 is about 1.19e-7, so 1e-7 equals
// 0 and 1.2e-7 does not. From 2 upwards neighbouring floats are at least 2^-22 apart, so there
// equality means identical values.
TEST(GeometryValues, EqualityWithinSinglePrecisionEpsilon)
{
    struct Case
    {
        float a, b;
        bool equal;
    };
    // Components compare with an absolute difference strictly below 2^-23.
    const Case cases[] = {
        {0, 0, true},
        {0, 1e-7f, true},
        {0, 1.2e-7f, false},
        {1, 1 + 1e-8f, true},                   // rounds to 1
        {1, std::nextafter(1.0f, 0.0f), true},  // 2^-24 apart
        {1, std::nextafter(1.0f, 2.0f), false}, // exactly 2^-23 apart
        {2, 2 + 1e-6f, false},
        {100, std::nextafter(100.0f, 200.0f), false},
        {-3, -3.0000001f, true},
    };
    // Each pair goes through both components of a point and of a size, and through the first and
    // last component of a rectangle, with the others held equal so that the pair alone decides.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(CCPoint(c.a, 2).equals(CCPoint(c.b, 2)), c.equal);
        EXPECT_EQ(CCPoint(2, c.a).equals(CCPoint(2, c.b)), c.equal);
        EXPECT_EQ(CCSize(c.a, 3).equals(CCSize(c.b, 3)), c.equal);
        EXPECT_EQ(CCSize(3, c.a).equals(CCSize(3, c.b)), c.equal);
        EXPECT_EQ(CCRect(c.a, 0, 4, 4).equals(CCRect(c.b, 0, 4, 4)), c.equal);
        EXPECT_EQ(CCRect(0, 0, 4, c.a).equals(CCRect(0, 0, 4, c.b)), c.equal);
    }
    // 1 + 1e-8f rounds back to 1, while 1 + 1e-6f lands eight float steps above it, well past the
    // limit.
    EXPECT_TRUE(CCPoint(1, 2).equals(CCPoint(1 + 1e-8f, 2)));
    EXPECT_FALSE(CCPoint(1, 2).equals(CCPoint(1 + 1e-6f, 2)));
}

TEST(GeometryValues, FuzzyEqualsIncludesItsBounds)
{
    const CCPoint p(1, 1);
    // Both components are exactly 0.5 away and still match. In the next check y is 0.75 away, and
    // one component out of range is enough to fail. A variance of 0 accepts only identical values.
    EXPECT_TRUE(p.fuzzyEquals(CCPoint(1.5f, 0.5f), 0.5f));
    EXPECT_FALSE(p.fuzzyEquals(CCPoint(1.5f, 0.25f), 0.5f));
    EXPECT_TRUE(ccpFuzzyEqual(p, CCPoint(1, 1), 0));
    EXPECT_FALSE(ccpFuzzyEqual(p, CCPoint(1, 1.0001f), 0));
}

TEST(GeometryValues, ConstructionOperatorsAndZeroConstants)
{
    // A size converts to a point with width as x and height as y, both on construction and on
    // assignment.
    CCPoint fromSize(CCSize(3, 4));
    expectPointNear(fromSize, 3, 4, 0);
    CCPoint assigned;
    assigned = CCSize(5, 6);
    expectPointNear(assigned, 5, 6, 0);
    expectPointNear(CCPoint(1, 2) + CCPoint(3, 5), 4, 7, 0);
    expectPointNear(CCPoint(1, 2) - CCPoint(3, 5), -2, -3, 0);
    expectPointNear(-CCPoint(1, -2), -1, 2, 0);
    expectPointNear(CCPoint(1, 2) * 3, 3, 6, 0);
    expectPointNear(CCPoint(3, 6) / 3, 1, 2, 0);

    EXPECT_EQ(CCPointZero.x, 0);
    EXPECT_EQ(CCSizeZero.height, 0);
    EXPECT_TRUE(CCRectZero.equals(CCRect()));
    CCRect r;
    r.setRect(1, 2, 3, 4);
    EXPECT_TRUE(r.equals(CCRectMake(1, 2, 3, 4)));
}

TEST(GeometryRect, AccessorsKeepNegativeSizes)
{
    // The middle is the origin plus half the size, 10 + 30/2 = 25 and 20 + 40/2 = 40. The maximum
    // is the origin plus the full size, 40 and 60.
    const CCRect r(10, 20, 30, 40);
    EXPECT_EQ(r.getMinX(), 10);
    EXPECT_EQ(r.getMidX(), 25);
    EXPECT_EQ(r.getMaxX(), 40);
    EXPECT_EQ(r.getMinY(), 20);
    EXPECT_EQ(r.getMidY(), 40);
    EXPECT_EQ(r.getMaxY(), 60);

    // not normalised: min is the origin even when it is the larger coordinate
    const CCRect negative(10, 10, -4, -6);
    EXPECT_EQ(negative.getMinX(), 10);
    EXPECT_EQ(negative.getMaxX(), 6);
    EXPECT_EQ(negative.getMaxY(), 4);
    // A contained x would have to be at least 10 and at most 6, so a rectangle with a negative
    // size contains no point, not even one between its corners.
    EXPECT_FALSE(negative.containsPoint(CCPoint(8, 8)));
}

TEST(GeometryRect, ContainmentAndIntersectionTable)
{
    // All four edges belong to the rectangle: the points (0, 0) and (10, 10) are inside, and a
    // step of 0.001 beyond an edge is outside.
    const CCRect box(0, 0, 10, 10);
    struct PointCase
    {
        CCPoint p;
        bool inside;
    };
    const PointCase points[] = {
        {{0, 0}, true},     {{10, 10}, true},     {{5, 10}, true},  {{10.001f, 5}, false},
        {{-0.001f, 5}, false}, {{5, 10.001f}, false}, {{5, 5}, true},
    };
    for (const PointCase &c : points)
    {
        EXPECT_EQ(box.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }

    struct RectCase
    {
        CCRect other;
        bool intersects;
    };
    // Rectangles intersect when their ranges meet on both axes, and a shared edge or corner
    // counts. The last one spans y from -5.5 to -0.5 and so stops short of the box.
    const RectCase rects[] = {
        {{10, 0, 5, 5}, true},       // touching along the right edge
        {{10.001f, 0, 5, 5}, false}, // just past it
        {{0, 10, 5, 5}, true},       // touching along the top edge
        {{-5, -5, 5, 5}, true},      // touching at a corner
        {{2, 2, 1, 1}, true},        // inside
        {{-5, -5, 30, 30}, true},    // enclosing
        {{0, -5.5f, 10, 5}, false},  // below
    };
    for (const RectCase &c : rects)
    {
        SCOPED_TRACE(testing::Message() << c.other.origin.x << "," << c.other.origin.y);
        EXPECT_EQ(box.intersectsRect(c.other), c.intersects);
        // Swapping the two rectangles must not change the answer, which matters most for the
        // enclosing and inside cases.
        EXPECT_EQ(c.other.intersectsRect(box), c.intersects);
    }
}

TEST(GeometryPoint, AnglesAndRotation)
{
    // The signed angle runs from the receiver to the argument and is positive counter-clockwise,
    // so exchanging the two vectors changes its sign. Lengths play no part.
    EXPECT_NEAR(CCPoint(1, 0).getAngle(CCPoint(0, 1)), kPi / 2, 1e-6f);
    EXPECT_NEAR(CCPoint(0, 1).getAngle(CCPoint(1, 0)), -kPi / 2, 1e-6f);
    EXPECT_NEAR(ccpAngleSigned(CCPoint(2, 0), CCPoint(-3, 0)), kPi, 1e-6f);
    // a zero vector counts as (1, 0)
    EXPECT_NEAR(ccpAngleSigned(CCPointZero, CCPoint(0, 5)), kPi / 2, 1e-6f);
    EXPECT_EQ(CCPoint(3, 3).getAngle(CCPoint(1, 1)), 0.0f);

    EXPECT_NEAR(ccpAngle(CCPoint(1, 0), CCPoint(0, 3)), kPi / 2, 1e-6f);
    EXPECT_NEAR(ccpAngle(CCPoint(1, 0), CCPoint(-1, 0)), kPi, 1e-6f);

    expectPointNear(CCPoint(1, 0).rotateByAngle(CCPointZero, kPi / 2), 0, 1);
    // The offset from the pivot is turned and the pivot added back. The offset here is (1, 0):
    // half a turn gives (-1, 0) and the point (1, 2), a quarter turn gives (0, 1) and the point
    // (2, 3).
    expectPointNear(ccpRotateByAngle(CCPoint(3, 2), CCPoint(2, 2), kPi), 1, 2);
    expectPointNear(ccpRotateByAngle(CCPoint(3, 2), CCPoint(2, 2), kPi / 2), 2, 3);
}

TEST(GeometryPoint, AngleOfEqualVectorsIsExactlyZero)
{
    // For the first two the dot product of the normalised vectors rounds to just above 1, where an
    // unclamped acosf gives NaN.
    const CCPoint vectors[] = {{0.37f, 4.4f}, {0.37f, 2.64f}, {1, 0}, {0, -2}};
    for (const CCPoint &v : vectors)
    {
        // Compared exactly, which a NaN fails as well. The opposite vector below takes the dot
        // product to the other end of the range acosf accepts, near -1.
        EXPECT_EQ(ccpAngle(v, v), 0.0f) << v.x << "," << v.y;
        EXPECT_NEAR(ccpAngle(v, -v), kPi, 1e-6f) << v.x << "," << v.y;
    }
}

TEST(GeometryPoint, VectorHelpers)
{
    // A zero vector has no direction; it normalises to (1, 0) instead of dividing by zero, in line
    // with the way ccpAngleSigned treats it.
    expectPointNear(ccpNormalize(CCPointZero), 1, 0, 0);
    expectPointNear(ccpNormalize(CCPoint(3, 4)), 0.6f, 0.8f);
    EXPECT_FLOAT_EQ(ccpLength(CCPoint(3, 4)), 5);
    EXPECT_FLOAT_EQ(ccpDistance(CCPoint(1, 1), CCPoint(4, 5)), 5);
    EXPECT_FLOAT_EQ(ccpDistanceSQ(CCPoint(1, 1), CCPoint(4, 5)), 25);
    EXPECT_FLOAT_EQ(ccpDot(CCPoint(1, 2), CCPoint(3, 4)), 11);
    // The cross product is the single number 1*4 - 2*3 = -2. It is negative because the second
    // vector lies clockwise from the first.
    EXPECT_FLOAT_EQ(ccpCross(CCPoint(1, 2), CCPoint(3, 4)), -2);
    // ccpPerp turns a quarter counter-clockwise, (x, y) to (-y, x), and ccpRPerp a quarter
    // clockwise, (x, y) to (y, -x).
    expectPointNear(ccpPerp(CCPoint(1, 2)), -2, 1, 0);
    expectPointNear(ccpRPerp(CCPoint(1, 2)), 2, -1, 0);
    // The second vector is scaled by dot(a, b) / dot(b, b): 8 / 16 of (4, 0) is (2, 0).
    expectPointNear(ccpProject(CCPoint(2, 2), CCPoint(4, 0)), 2, 0);
    expectPointNear(ccpMidpoint(CCPoint(0, 0), CCPoint(4, 6)), 2, 3, 0);
    // rotate by the angle of (0, 1), then back
    expectPointNear(ccpRotate(CCPoint(2, 0), CCPoint(0, 1)), 0, 2, 0);
    expectPointNear(ccpUnrotate(CCPoint(0, 2), CCPoint(0, 1)), 2, 0, 0);
    expectPointNear(ccpForAngle(kPi / 2), 0, 1);
    EXPECT_FLOAT_EQ(ccpToAngle(CCPoint(0, -2)), -kPi / 2);
    // A zero vector has the angle 0, matching its treatment as (1, 0) above.
    EXPECT_EQ(ccpToAngle(CCPointZero), 0.0f);
    // Start plus a quarter of the difference: 0 + 0.25*10 = 2.5 and 10 + 0.25*10 = 12.5.
    expectPointNear(ccpLerp(CCPoint(0, 10), CCPoint(10, 20), 0.25f), 2.5f, 12.5f);
    expectPointNear(ccpCompMult(CCPoint(2, 3), CCPoint(4, 5)), 8, 15, 0);
    expectPointNear(ccpFromSize(CCSize(7, 8)), 7, 8, 0);
}

// The two bounds may come in either order: with 10 and 0 they are exchanged, so -1 gives 0 and 5
// stays 5. A value on a bound is kept.
TEST(GeometryPoint, ClampTable)
{
    struct Case
    {
        float value, bound1, bound2, expected;
    };
    const Case cases[] = {
        {5, 10, 0, 5},   // bounds swapped first
        {-1, 10, 0, 0},
        {11, 0, 10, 10},
        {-1, 0, 10, 0},
        {10, 0, 10, 10},
        {3, 3, 3, 3},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(clampf(c.value, c.bound1, c.bound2), c.expected) << c.value << " in " << c.bound1 << ".." << c.bound2;
    }
    // Each axis is clamped by itself: x rises from -5 to 0 and y falls from 50 to 10.
    expectPointNear(ccpClamp(CCPoint(-5, 50), CCPoint(0, 0), CCPoint(10, 10)), 0, 10, 0);
}

// The lines flag is about endless lines through the points, the segments flag about the stretches
// between them. In "meeting beyond an end" the lines cross at (4, 4), twice as far from A as B is,
// so the segments miss. Points on one shared line count as intersecting lines; their segments do
// so only if they overlap or touch. A line given by two equal points fails, even where that point
// lies on the other line, as (1, 1) does.
TEST(GeometryPoint, LineAndSegmentIntersectionTable)
{
    struct Case
    {
        const char *name;
        CCPoint A, B, C, D;
        bool lines, segments;
    };
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true},
        {"meeting beyond an end", {0, 0}, {2, 2}, {3, 5}, {5, 3}, true, false},
        {"touching at an end", {0, 0}, {2, 0}, {2, 0}, {2, 5}, true, true},
        {"parallel and distinct", {0, 0}, {1, 1}, {0, 1}, {1, 2}, false, false},
        {"same line, apart", {0, 0}, {1, 1}, {2, 2}, {3, 3}, true, false},
        {"same line, overlapping", {0, 0}, {2, 2}, {1, 1}, {3, 3}, true, true},
        {"same line, reversed and touching", {0, 0}, {2, 2}, {4, 4}, {2, 2}, true, true},
        {"degenerate first line", {1, 1}, {1, 1}, {0, 2}, {2, 0}, false, false},
        {"degenerate second line", {0, 0}, {2, 2}, {3, 3}, {3, 3}, false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        float s = 0, t = 0;
        EXPECT_EQ(ccpLineIntersect(c.A, c.B, c.C, c.D, &s, &t), c.lines);
        EXPECT_EQ(ccpSegmentIntersect(c.A, c.B, c.C, c.D), c.segments);
    }

    float s = 0, t = 0;
    ASSERT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(2, 2), CCPoint(0, 2), CCPoint(2, 0), &s, &t));
    // S is the fraction of the way from A to B and T from C to D, so 0.5 on each is the midpoint
    // (1, 1) of both diagonals.
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    expectPointNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(2, 2), CCPoint(0, 2), CCPoint(2, 0)), 1, 1);
    // the intersection of lines lies outside the segments here
    expectPointNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 0), CCPoint(3, -1), CCPoint(3, 1)), 3, 0);
    // Parallel lines have no single crossing and give (0, 0), so the result by itself does not
    // tell this apart from a crossing at the origin.
    expectPointNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 1), CCPoint(0, 1), CCPoint(1, 2)), 0, 0, 0);

    // a degenerate line leaves S and T as they were
    s = 7;
    t = 8;
    EXPECT_FALSE(ccpLineIntersect(CCPoint(1, 1), CCPoint(1, 1), CCPoint(0, 2), CCPoint(2, 0), &s, &t));
    EXPECT_EQ(s, 7);
    EXPECT_EQ(t, 8);
    // null result pointers are allowed
    EXPECT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(2, 2), CCPoint(0, 2), CCPoint(2, 0), nullptr, nullptr));
}

TEST(GeometryAffine, ApplyTranslateScaleRotate)
{
    const CCAffineTransform t = CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 1), t), 1 + 3 + 5, 2 + 4 + 6, 0);
    // A size has an extent but no position, so the translation is left out: 1 + 3 = 4 and 2 + 4 =
    // 6.
    const CCSize s = CCSizeApplyAffineTransform(CCSize(1, 1), t);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 6);

    // translation and scale act before the transform they modify
    const CCAffineTransform scaled = CCAffineTransformScale(CCAffineTransformMakeIdentity(), 2, 3);
    // The origin first moves to (1, 1) and is then scaled to (2, 3). Were the translation applied
    // last, the result would be (1, 1).
    expectPointNear(CCPointApplyAffineTransform(CCPointZero, CCAffineTransformTranslate(scaled, 1, 1)), 2, 3, 0);
    const CCAffineTransform moved = CCAffineTransformTranslate(CCAffineTransformMakeIdentity(), 10, 0);
    // Scaled to (2, 2) first and then moved by 10, which gives (12, 2). The other order would give
    // 22 for x.
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 1), CCAffineTransformScale(moved, 2, 2)), 12, 2, 0);

    // rotation is counter-clockwise in radians and keeps the translation
    const CCAffineTransform rotated = CCAffineTransformRotate(CCAffineTransformTranslate(CCAffineTransformIdentity, 5, 0), kPi / 2);
    // (1, 0) turns to (0, 1), and the existing translation of 5 is then added.
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 0), rotated), 5, 1);

    // concatenation applies the first, then the second
    const CCAffineTransform concat = CCAffineTransformConcat(moved, CCAffineTransformScale(CCAffineTransformIdentity, 2, 2));
    // The move comes first here: (1 + 10) * 2 = 22 and 1 * 2 = 2.
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 1), concat), 22, 2, 0);
}

TEST(GeometryAffine, InvertAndEquality)
{
    const CCAffineTransform translation = CCAffineTransformTranslate(CCAffineTransformIdentity, 3, 4);
    const CCAffineTransform inverse = CCAffineTransformInvert(translation);
    EXPECT_TRUE(CCAffineTransformEqualToTransform(inverse, CCAffineTransformMake(1, 0, 0, 1, -3, -4)));

    // The determinant is 2*4 = 8, so the diagonal becomes 4/8 and 2/8, and the translation -6*0.5
    // = -3 and -8*0.25 = -2. A float holds all of these exactly, hence the zero tolerance.
    expectTransformNear(CCAffineTransformInvert(CCAffineTransformMake(2, 0, 0, 4, 6, 8)),
                        CCAffineTransformMake(0.5f, 0, 0, 0.25f, -3, -2), 0);

    const CCAffineTransform general = CCAffineTransformRotate(CCAffineTransformMake(1.5f, 0.25f, -0.5f, 2, 7, -3), 0.7f);
    // Concatenation depends on order, so the inverse is checked on both sides of the transform.
    // Rotation keeps the determinant at 1.5*2 + 0.25*0.5 = 3.125, well away from zero.
    expectTransformNear(CCAffineTransformConcat(general, CCAffineTransformInvert(general)), CCAffineTransformIdentity);
    expectTransformNear(CCAffineTransformConcat(CCAffineTransformInvert(general), general), CCAffineTransformIdentity);

    EXPECT_TRUE(CCAffineTransformEqualToTransform(CCAffineTransformMakeIdentity(), CCAffineTransformIdentity));
    // Transform equality is exact: a difference of 1e-7, which equals() on a point would accept,
    // is enough to fail here.
    EXPECT_FALSE(CCAffineTransformEqualToTransform(CCAffineTransformMake(1, 0, 0, 1, 0, 1e-7f), CCAffineTransformIdentity));

    // singular transforms are not guarded
    const CCAffineTransform singular = CCAffineTransformInvert(CCAffineTransformMake(1, 2, 2, 4, 0, 0));
    EXPECT_TRUE(std::isinf(singular.a));
}

// The result is the upright box around the four transformed corners, not the turned shape. A
// quarter turn sends (x, y) to (-y, x), so a 2x1 rectangle covers x from -1 to 0 and y from 0 to
// 2. The shear adds y to x, which widens the unit square to 2. Taking the smallest and largest
// corners also makes a negative size positive.
TEST(GeometryAffine, RectBoundsUnderTransforms)
{
    struct Case
    {
        const char *name;
        CCRect rect;
        CCAffineTransform t;
        CCRect expected;
    };
    const Case cases[] = {
        {"quarter turn of 2x1", {0, 0, 2, 1}, CCAffineTransformRotate(CCAffineTransformIdentity, kPi / 2), {-1, 0, 1, 2}},
        {"quarter turn of 10x20", {0, 0, 10, 20}, CCAffineTransformRotate(CCAffineTransformIdentity, kPi / 2), {-20, 0, 20, 10}},
        {"eighth turn of a unit square", {0, 0, 1, 1}, CCAffineTransformRotate(CCAffineTransformIdentity, kPi / 4),
         {-0.70710678f, 0, 1.41421356f, 1.41421356f}},
        {"mirror in x", {1, 2, 3, 4}, CCAffineTransformMake(-1, 0, 0, 1, 0, 0), {-4, 2, 3, 4}},
        {"scale and move", {1, 1, 2, 2}, CCAffineTransformMake(2, 0, 0, 3, 10, 20), {12, 23, 4, 6}},
        {"shear", {0, 0, 1, 1}, CCAffineTransformMake(1, 0, 1, 1, 0, 0), {0, 0, 2, 1}},
        {"negative size normalised by the box", {0, 0, -2, -2}, CCAffineTransformIdentity, {-2, -2, 2, 2}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const CCRect r = CCRectApplyAffineTransform(c.rect, c.t);
        // Compared by component with a tolerance, since the rounding of a rotation can exceed the
        // tiny limit that equals() allows.
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-5f);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-5f);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-5f);
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-5f);
    }
}

TEST(GeometryAffine, AffineToGLMatrixLayout)
{
    float m[16];
    for (float &v : m)
    {
        // A filler that appears nowhere in the expected matrix, so an element left unwritten is
        // caught, including those that must be 0.
        v = 99;
    }
    const CCAffineTransform t = CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    CGAffineToGL(&t, m);
    // The 4x4 matrix is laid out column by column: a and b start the first column, c and d the
    // second, and the translation starts the fourth at elements 12 and 13. Z passes through
    // unchanged.
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m[i], expected[i]) << "element " << i;
    }
}

// Powers of two are kept and other values go up to the next one, 1025 to 2048. Zero stays 0. Above
// 0x80000000 the next power no longer fits in 32 bits and the result is 0, so callers cannot take
// a nonzero result for granted.
TEST(GeometryUtils, NextPowerOfTwoTable)
{
    struct Case
    {
        unsigned int x, expected;
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024}, {1025, 2048},
        {0x80000000u, 0x80000000u}, {0x80000001u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(ccNextPOT(c.x), c.expected) << c.x;
    }
}

TEST(GeometryVertex, LineIntersectAlongTheFirstLine)
{
    float t = -1;
    ASSERT_TRUE(ccVertexLineIntersect(0, 0, 10, 0, 5, -1, 5, 1, &t));
    // T is the fraction along the first line only: the crossing at x = 5 is halfway from 0 to 10.
    EXPECT_FLOAT_EQ(t, 0.5f);
    // beyond B, on a slanted first line
    ASSERT_TRUE(ccVertexLineIntersect(0, 0, 2, 2, 4, 0, 0, 8, &t));
    // The second line is y = 8 - 2x, which meets y = x at 8/3. From (0, 0) to (2, 2) that is 4/3
    // of the way, so T above 1 is a valid result for lines.
    EXPECT_FLOAT_EQ(t, 4.0f / 3.0f);
    // parallel and degenerate lines fail and leave T alone
    t = 7;
    // Three failures in a row share one T: parallel lines, a first line with equal ends, and a
    // second one with equal ends. The check after them covers all three.
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 10, 0, 0, 1, 10, 1, &t));
    EXPECT_FALSE(ccVertexLineIntersect(1, 1, 1, 1, 0, 0, 5, 5, &t));
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 5, 5, 2, 2, 2, 2, &t));
    EXPECT_EQ(t, 7);
}

namespace {

// Checks as many vertices as are expected, so the array behind the pointer must hold at least that
// many; later ones are not looked at.
void expectVertices(const ccVertex2F *actual, const std::vector<CCPoint> &expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << "vertex " << i;
    }
}

} // namespace

TEST(GeometryVertex, StraightLineStripIsUntwisted)
{
    CCPoint points[] = {{0, 0}, {10, 0}, {20, 0}};
    // Each point yields two vertices, one on either side of the line, so three points need six.
    ccVertex2F vertices[6];
    // A stroke of 2 puts each vertex 1 away from the line. The right-hand side comes first in the
    // direction of travel, here y = -1, and must do so in each pair or the strip would cross over
    // itself.
    ccVertexLineToPolygon(points, 2, vertices, 0, 3);
    // the middle pair is placed the other way round and then swapped back
    expectVertices(vertices, {{0, -1}, {0, 1}, {10, -1}, {10, 1}, {20, -1}, {20, 1}});
}

TEST(GeometryVertex, CornersBendTheStrip)
{
    // a right angle: the middle pair lies along the bisector of the corner
    CCPoint right[] = {{0, 0}, {10, 0}, {10, 10}};
    ccVertex2F vertices[6];
    ccVertexLineToPolygon(right, 2, vertices, 0, 3);
    const float h = 0.70710678f;
    // The middle vertices lie 1 away from the corner, measured along the bisector, which is 0.7071
    // on each axis. They are not pushed out to (11, -1) and (9, 1), where the straight edges would
    // meet. The last segment runs upwards, so its right-hand vertex is (11, 10).
    expectVertices(vertices, {{0, -1}, {0, 1}, {10 + h, -h}, {10 - h, h}, {11, 10}, {9, 10}});

    // a hairpin (the line folds back on itself) must not produce NaNs
    CCPoint hairpin[] = {{0, 0}, {10, 0}, {0, 0.0001f}};
    ccVertexLineToPolygon(hairpin, 2, vertices, 0, 3);
    // Only finiteness is checked, as the two segments point in almost opposite directions and the
    // bisector there is poorly defined.
    for (const ccVertex2F &v : vertices)
    {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

TEST(GeometryVertex, OffsetLeavesEarlierVerticesAlone)
{
    CCPoint points[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    ccVertex2F full[8];
    ccVertexLineToPolygon(points, 2, full, 0, 4);

    // extend a strip of the first two points by the other two
    ccVertex2F vertices[8];
    ccVertexLineToPolygon(points, 2, vertices, 0, 2);
    // Copied before the second call, since that call works on the same array.
    const ccVertex2F firstPair[2] = {vertices[0], vertices[1]};
    // The offset counts points, and both arrays are passed from their start. Offset 2 with two
    // more points covers points[2] and points[3], whose pairs land in vertices[4] to vertices[7].
    ccVertexLineToPolygon(points, 2, vertices, 2, 2);
    EXPECT_EQ(vertices[0].y, firstPair[0].y);
    EXPECT_EQ(vertices[1].y, firstPair[1].y);
    expectVertices(vertices, {{0, -1}, {0, 1}, {10, -1}, {10, 1}, {20, -1}, {20, 1}, {30, -1}, {30, 1}});
    // The line is straight, so a strip built in two steps must match the one built in a single
    // call.
    expectVertices(full, {{0, -1}, {0, 1}, {10, -1}, {10, 1}, {20, -1}, {20, 1}, {30, -1}, {30, 1}});

    // fewer than two points in all: nothing is written
    ccVertex2F untouched[2] = {{5, 5}, {5, 5}};
    // Offset plus count is 1 here, and one point gives no direction to widen. The filler value 5
    // shows that the array was left alone.
    ccVertexLineToPolygon(points, 2, untouched, 0, 1);
    EXPECT_EQ(untouched[0].x, 5);
    EXPECT_EQ(untouched[1].y, 5);
}
