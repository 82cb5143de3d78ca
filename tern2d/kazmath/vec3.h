// Three-component float vector of the engine's matrix library.
#pragma once

#include "kazmath/utility.h"

struct kmMat4;

struct kmVec3
{
    kmScalar x;
    kmScalar y;
    kmScalar z;
};

kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z);
kmScalar kmVec3Length(const kmVec3* pIn);
// A zero vector stays zero instead of turning into NaNs.
kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn);
kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
// M x (x, y, z, 1), without dividing by w.
kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
// M x (x, y, z, 1) divided by the resulting w; a w of 0 (a point at infinity) is left undivided.
kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
