/*
 * Does the vector arithmetic behind the matrix builders and applies matrices to points. Results
 * pass through one fill function as values, so they are fully computed before the output is
 * written and it may be an input as well.
 */
#include "kazmath/vec3.h"

#include "kazmath/mat4.h"

#include <cmath>

kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z)
{
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    return pOut;
}

kmScalar kmVec3Length(const kmVec3* pIn)
{
    return sqrtf(pIn->x * pIn->x + pIn->y * pIn->y + pIn->z * pIn->z);
}

kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn)
{
    kmScalar len = kmVec3Length(pIn);
    // Only an exact 0 is caught; otherwise (3, 0, 4) has length 5 and becomes about (0.6, 0, 0.8).
    if (len == 0.0f)
    {
        return kmVec3Fill(pOut, 0.0f, 0.0f, 0.0f);
    }
    kmScalar inv = 1.0f / len;
    return kmVec3Fill(pOut, pIn->x * inv, pIn->y * inv, pIn->z * inv);
}

kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2)
{
    return kmVec3Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
}

kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2)
{
    // Computed into temporaries so pOut may alias an input.
    kmScalar x = pV1->y * pV2->z - pV1->z * pV2->y;
    kmScalar y = pV1->z * pV2->x - pV1->x * pV2->z;
    kmScalar z = pV1->x * pV2->y - pV1->y * pV2->x;
    return kmVec3Fill(pOut, x, y, z);
}

kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM)
{
    const kmScalar* m = pM->mat;
    // Adding m[12] unscaled treats the input as a point with w = 1, so translation applies; a pure
    // direction would be shifted too.
    kmScalar x = pV->x * m[0] + pV->y * m[4] + pV->z * m[8] + m[12];
    kmScalar y = pV->x * m[1] + pV->y * m[5] + pV->z * m[9] + m[13];
    kmScalar z = pV->x * m[2] + pV->y * m[6] + pV->z * m[10] + m[14];
    return kmVec3Fill(pOut, x, y, z);
}

kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM)
{
    const kmScalar* m = pM->mat;
    // Must be computed before the transform below, which overwrites pV when pOut is the same
    // vector.
    kmScalar w = pV->x * m[3] + pV->y * m[7] + pV->z * m[11] + m[15];
    kmVec3Transform(pOut, pV, pM);
    if (w != 0.0f)
    {
        kmVec3Fill(pOut, pOut->x / w, pOut->y / w, pOut->z / w);
    }
    return pOut;
}
