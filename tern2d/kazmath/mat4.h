// 4x4 float matrix of the engine's matrix library, stored column by column as GL expects
// (the translation sits in elements 12 to 14).
#pragma once

#include "kazmath/utility.h"
#include "kazmath/vec3.h"

struct kmMat4
{
    kmScalar mat[16];
};

// Functions returning a matrix pointer return pOut, or null when the input is degenerate; in that
// case pOut holds the identity, so a caller that ignores the result never reads garbage.
// pOut may alias any input.

kmMat4* kmMat4Identity(kmMat4* pOut);
kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pMat);
kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn);

// pOut = pM1 x pM2 (pM2 is applied to a vector first).
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2);
// Null for a singular matrix.
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM);

kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
// Counter-clockwise rotation by radians about the axis (normalised here); null for a zero axis.
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* pAxis, kmScalar radians);

// View matrix looking from the eye to the centre; null when eye and centre coincide or up is
// parallel to the viewing direction.
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp);
// fovY in degrees; null when aspect is 0, the planes coincide or the field of view is 0.
kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear, kmScalar zFar);
// Null when a pair of opposite planes coincides.
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal);
