/*
 * Computes lengths, angles, clamps and line crossings on 2D points, as free functions without
 * shared state. ccpAngle builds on ccpNormalize and clampf, while ccpSegmentIntersect and
 * ccpIntersectPoint both start from ccpLineIntersect and read its S and T as fractions along A-B
 * and C-D.
 */
#include "support/CCPointExtension.h"

#include <cfloat>
#include <cmath>

namespace tern2d {

float ccpLength(const CCPoint &v)
{
    return sqrtf(ccpLengthSQ(v));
}

float ccpDistance(const CCPoint &v1, const CCPoint &v2)
{
    return ccpLength(ccpSub(v1, v2));
}

CCPoint ccpNormalize(const CCPoint &v)
{
    float length = ccpLength(v);
    // A zero vector has no direction and would divide by zero, so it is taken to point along the x
    // axis.
    if (length == 0.0f)
    {
        return CCPoint(1.0f, 0.0f);
    }
    return v / length;
}

CCPoint ccpForAngle(float a)
{
    return CCPoint(cosf(a), sinf(a));
}

float ccpToAngle(const CCPoint &v)
{
    return atan2f(v.y, v.x);
}

// alpha is not clamped: from (0, 0) to (10, 20), 0.25 gives (2.5, 5) and 1.5 extrapolates to (15,
// 30).
CCPoint ccpLerp(const CCPoint &a, const CCPoint &b, float alpha)
{
    return ccpAdd(ccpMult(a, 1.0f - alpha), ccpMult(b, alpha));
}

float clampf(float value, float min_inclusive, float max_inclusive)
{
    if (min_inclusive > max_inclusive)
    {
        float tmp = min_inclusive;
        min_inclusive = max_inclusive;
        max_inclusive = tmp;
    }
    return value < min_inclusive ? min_inclusive : value < max_inclusive ? value : max_inclusive;
}

CCPoint ccpClamp(const CCPoint &p, const CCPoint &min_inclusive, const CCPoint &max_inclusive)
{
    return CCPoint(clampf(p.x, min_inclusive.x, max_inclusive.x), clampf(p.y, min_inclusive.y, max_inclusive.y));
}

CCPoint ccpFromSize(const CCSize &s)
{
    return CCPoint(s);
}

CCPoint ccpCompMult(const CCPoint &a, const CCPoint &b)
{
    return CCPoint(a.x * b.x, a.y * b.y);
}

bool ccpFuzzyEqual(const CCPoint &a, const CCPoint &b, float variance)
{
    return a.fuzzyEquals(b, variance);
}

float ccpAngleSigned(const CCPoint &a, const CCPoint &b)
{
    return a.getAngle(b);
}

float ccpAngle(const CCPoint &a, const CCPoint &b)
{
    // The dot product of two unit vectors can round to just past +-1, where acosf gives NaN;
    // clamping keeps the angle of parallel vectors at 0 and of opposite ones at pi.
    float dot = clampf(ccpDot(ccpNormalize(a), ccpNormalize(b)), -1.0f, 1.0f);
    float angle = acosf(dot);
    if (fabsf(angle) < FLT_EPSILON)
    {
        return 0.0f;
    }
    return angle;
}

CCPoint ccpRotateByAngle(const CCPoint &v, const CCPoint &pivot, float angle)
{
    return v.rotateByAngle(pivot, angle);
}

bool ccpLineIntersect(const CCPoint &A, const CCPoint &B, const CCPoint &C, const CCPoint &D, float *S, float *T)
{
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y))
    {
        return false;
    }

    float unusedS = 0.0f;
    float unusedT = 0.0f;
    if (!S)
    {
        S = &unusedS;
    }
    if (!T)
    {
        T = &unusedT;
    }

    const float BAx = B.x - A.x;
    const float BAy = B.y - A.y;
    const float DCx = D.x - C.x;
    const float DCy = D.y - C.y;
    const float ACx = A.x - C.x;
    const float ACy = A.y - C.y;

    // Cross product of the two directions, zero when they are parallel. For A (0, 0), B (4, 0), C
    // (1, -1), D (1, 1) it is 8, the raw S is 2 and the raw T is 4, so S ends as 0.25 and T as
    // 0.5, both meaning the point (1, 0).
    const float denom = DCy * BAx - DCx * BAy;

    *S = DCx * ACy - DCy * ACx;
    *T = BAx * ACy - BAy * ACx;

    if (denom == 0.0f)
    {
        // parallel: the lines meet only when they coincide
        return *S == 0.0f || *T == 0.0f;
    }

    *S = *S / denom;
    *T = *T / denom;
    return true;
}

bool ccpSegmentIntersect(const CCPoint &A, const CCPoint &B, const CCPoint &C, const CCPoint &D)
{
    float S = 0.0f;
    float T = 0.0f;
    if (!ccpLineIntersect(A, B, C, D, &S, &T))
    {
        return false;
    }
    // The line test also succeeds for coinciding lines, so the same determinant is computed again
    // to tell that case from a true crossing.
    const float denom = (D.y - C.y) * (B.x - A.x) - (D.x - C.x) * (B.y - A.y);
    if (denom == 0.0f)
    {
        // Segments on one line: the line test's S and T say nothing about where they lie, so
        // compare their extents along A-B instead (touching ends count).
        const CCPoint dir = B - A;
        const float lengthSQ = ccpLengthSQ(dir);
        const float tC = ccpDot(C - A, dir) / lengthSQ;
        const float tD = ccpDot(D - A, dir) / lengthSQ;
        // The extents overlap when the larger end is not before A and the smaller is not past B.
        // For A (0, 0), B (4, 0), C (3, 0), D (6, 0), tC is 0.75 and tD is 1.5, so they meet.
        return (tC > tD ? tC : tD) >= 0.0f && (tC < tD ? tC : tD) <= 1.0f;
    }
    return S >= 0.0f && S <= 1.0f && T >= 0.0f && T <= 1.0f;
}

CCPoint ccpIntersectPoint(const CCPoint &A, const CCPoint &B, const CCPoint &C, const CCPoint &D)
{
    float S = 0.0f;
    float T = 0.0f;
    if (ccpLineIntersect(A, B, C, D, &S, &T))
    {
        return CCPoint(A.x + S * (B.x - A.x), A.y + S * (B.y - A.y));
    }
    // The zero point can also be a genuine crossing, so this result alone does not tell the two
    // cases apart.
    return CCPointZero;
}

} // namespace tern2d
