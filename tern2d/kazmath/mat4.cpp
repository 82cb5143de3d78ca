/*
 * Builds and combines 4x4 matrices for column vectors, with the element at a given row and column
 * stored at column * 4 + row. The builders start from the identity and overwrite the elements that
 * differ, except the view matrix, which writes all sixteen. Multiplication and inversion compute
 * into a local array and copy it out last, which is what lets the output be one of the inputs.
 * Degenerate input is tested before any division by the value concerned.
 */
#include "kazmath/mat4.h"

#include <cmath>
#include <cstring>

kmMat4* kmMat4Identity(kmMat4* pOut)
{
    std::memset(pOut->mat, 0, sizeof(pOut->mat));
    pOut->mat[0] = pOut->mat[5] = pOut->mat[10] = pOut->mat[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pMat)
{
    // memmove rather than memcpy, because assigning a matrix to itself makes source and
    // destination the same memory.
    std::memmove(pOut->mat, pMat, sizeof(pOut->mat));
    return pOut;
}

kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn)
{
    return kmMat4Fill(pOut, pIn->mat);
}

kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2)
{
    const kmScalar* a = pM1->mat;
    const kmScalar* b = pM2->mat;
    kmScalar r[16];
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 4; ++row)
        {
            // Row of the left matrix times column of the right one; writing straight into pOut
            // would spoil elements still to be read when it aliases an input.
            r[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] +
                               a[8 + row] * b[col * 4 + 2] + a[12 + row] * b[col * 4 + 3];
        }
    }
    return kmMat4Fill(pOut, r);
}

kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM)
{
    // Adjugate over determinant, expanded through the 2x2 minors of the top and bottom row pairs.
    const kmScalar* m = pM->mat;
    // s0 to s5 are the minors of rows 0 and 1, c0 to c5 those of rows 2 and 3. Each s is paired in
    // the determinant with the c of the two remaining columns: s0 uses columns 0 and 1, c5 columns
    // 2 and 3.
    kmScalar s0 = m[0] * m[5] - m[4] * m[1];
    kmScalar s1 = m[0] * m[9] - m[8] * m[1];
    kmScalar s2 = m[0] * m[13] - m[12] * m[1];
    kmScalar s3 = m[4] * m[9] - m[8] * m[5];
    kmScalar s4 = m[4] * m[13] - m[12] * m[5];
    kmScalar s5 = m[8] * m[13] - m[12] * m[9];
    kmScalar c5 = m[10] * m[15] - m[14] * m[11];
    kmScalar c4 = m[6] * m[15] - m[14] * m[7];
    kmScalar c3 = m[6] * m[11] - m[10] * m[7];
    kmScalar c2 = m[2] * m[15] - m[14] * m[3];
    kmScalar c1 = m[2] * m[11] - m[10] * m[3];
    kmScalar c0 = m[2] * m[7] - m[6] * m[3];

    kmScalar det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The test is for exactly zero, so a nearly singular matrix is still inverted, with very large
    // elements. The finite check catches overflow and NaN in the input.
    if (det == 0.0f || !std::isfinite(det))
    {
        kmMat4Identity(pOut);
        return nullptr;
    }
    kmScalar inv = 1.0f / det;

    kmScalar r[16];
    r[0] = (m[5] * c5 - m[9] * c4 + m[13] * c3) * inv;
    r[4] = (-m[4] * c5 + m[8] * c4 - m[12] * c3) * inv;
    r[8] = (m[7] * s5 - m[11] * s4 + m[15] * s3) * inv;
    r[12] = (-m[6] * s5 + m[10] * s4 - m[14] * s3) * inv;

    r[1] = (-m[1] * c5 + m[9] * c2 - m[13] * c1) * inv;
    r[5] = (m[0] * c5 - m[8] * c2 + m[12] * c1) * inv;
    r[9] = (-m[3] * s5 + m[11] * s2 - m[15] * s1) * inv;
    r[13] = (m[2] * s5 - m[10] * s2 + m[14] * s1) * inv;

    r[2] = (m[1] * c4 - m[5] * c2 + m[13] * c0) * inv;
    r[6] = (-m[0] * c4 + m[4] * c2 - m[12] * c0) * inv;
    r[10] = (m[3] * s4 - m[7] * s2 + m[15] * s0) * inv;
    r[14] = (-m[2] * s4 + m[6] * s2 - m[14] * s0) * inv;

    r[3] = (-m[1] * c3 + m[5] * c1 - m[9] * c0) * inv;
    r[7] = (m[0] * c3 - m[4] * c1 + m[8] * c0) * inv;
    r[11] = (-m[3] * s3 + m[7] * s1 - m[11] * s0) * inv;
    r[15] = (m[2] * s3 - m[6] * s1 + m[10] * s0) * inv;

    return kmMat4Fill(pOut, r);
}

kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z)
{
    kmMat4Identity(pOut);
    pOut->mat[12] = x;
    pOut->mat[13] = y;
    pOut->mat[14] = z;
    return pOut;
}

kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z)
{
    kmMat4Identity(pOut);
    pOut->mat[0] = x;
    pOut->mat[5] = y;
    pOut->mat[10] = z;
    return pOut;
}

kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* pAxis, kmScalar radians)
{
    kmVec3 n;
    kmVec3Normalize(&n, pAxis);
    // Normalising gives exact zeros for an axis of length 0, so comparing with 0 is enough here.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
    {
        kmMat4Identity(pOut);
        return nullptr;
    }
    kmScalar c = cosf(radians);
    kmScalar s = sinf(radians);
    // For 90 degrees about z, c is about 0, s and t about 1: m[1] becomes 1 and m[4] becomes -1,
    // which turns the x axis onto the y axis.
    kmScalar t = 1.0f - c;

    kmMat4Identity(pOut);
    kmScalar* m = pOut->mat;
    m[0] = t * n.x * n.x + c;
    m[1] = t * n.x * n.y + s * n.z;
    m[2] = t * n.x * n.z - s * n.y;
    m[4] = t * n.x * n.y - s * n.z;
    m[5] = t * n.y * n.y + c;
    m[6] = t * n.y * n.z + s * n.x;
    m[8] = t * n.x * n.z + s * n.y;
    m[9] = t * n.y * n.z - s * n.x;
    m[10] = t * n.z * n.z + c;
    return pOut;
}

kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp)
{
    kmVec3 f, up, s, u;
    kmVec3Subtract(&f, pCenter, pEye);
    kmVec3Normalize(&f, &f);
    kmVec3Normalize(&up, pUp);
    kmVec3Cross(&s, &f, &up);
    kmVec3Normalize(&s, &s);
    // The cross product vanishes when the forward vector is zero or parallel to up, so this one
    // test covers both cases.
    if (s.x == 0.0f && s.y == 0.0f && s.z == 0.0f)
    {
        kmMat4Identity(pOut);
        return nullptr;
    }
    // Needs no normalising, since s and f are perpendicular unit vectors. It replaces the caller's
    // up, which need not be at right angles to the view.
    kmVec3Cross(&u, &s, &f);

    // Rows are side, up and the negated forward axis; then the eye is moved to the origin.
    kmScalar* m = pOut->mat;
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = -kmVec3Dot(&s, pEye);
    m[13] = -kmVec3Dot(&u, pEye);
    // Positive because the third row is already -f. With the eye at (0, 0, 10) looking at the
    // origin, f is (0, 0, -1) and this is -10, so the origin lands 10 units ahead on the negative
    // z axis.
    m[14] = kmVec3Dot(&f, pEye);
    m[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear, kmScalar zFar)
{
    kmScalar r = kmDegreesToRadians(fovY / 2.0f);
    kmScalar deltaZ = zFar - zNear;
    kmScalar s = sinf(r);
    // The sine and the aspect are both divisors below, as is the distance between the planes.
    if (deltaZ == 0.0f || s == 0.0f || aspect == 0.0f)
    {
        kmMat4Identity(pOut);
        return nullptr;
    }
    kmScalar cotangent = cosf(r) / s;

    kmMat4Identity(pOut);
    pOut->mat[0] = cotangent / aspect;
    pOut->mat[5] = cotangent;
    // Together with element 14 this maps z = -zNear to -1 and z = -zFar to 1 after the division by
    // w. For planes 1 and 3 the elements are -2 and -3: z = -3 gives 6 - 3 = 3, over w = 3, which
    // is 1.
    pOut->mat[10] = -(zFar + zNear) / deltaZ;
    pOut->mat[11] = -1.0f;
    pOut->mat[14] = -2.0f * zNear * zFar / deltaZ;
    // Clears the 1 left by the identity, so that w is exactly -z.
    pOut->mat[15] = 0.0f;
    return pOut;
}

kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal)
{
    if (right == left || top == bottom || farVal == nearVal)
    {
        kmMat4Identity(pOut);
        return nullptr;
    }
    kmMat4Identity(pOut);
    // Scale and offset together map left to -1 and right to 1: for 0 to 480 the scale is 2/480 and
    // the offset -1, so x = 480 gives 2 - 1 = 1.
    pOut->mat[0] = 2.0f / (right - left);
    pOut->mat[5] = 2.0f / (top - bottom);
    // Negative because the view looks down negative z: z = -nearVal maps to -1 and z = -farVal to
    // 1.
    pOut->mat[10] = -2.0f / (farVal - nearVal);
    pOut->mat[12] = -(right + left) / (right - left);
    pOut->mat[13] = -(top + bottom) / (top - bottom);
    pOut->mat[14] = -(farVal + nearVal) / (farVal - nearVal);
    return pOut;
}
