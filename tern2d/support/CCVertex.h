// Polyline helpers: a triangle strip of a given width along a line of points.
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

// One vertex of a triangle strip.
struct ccVertex2F
{
    float x;
    float y;
};

inline ccVertex2F vertex2(float x, float y)
{
    return ccVertex2F{x, y};
}

// Builds the strip for points offset .. offset + count - 1, two vertices per point (2i and 2i + 1
// for point i). vertices holds room for 2 * (offset + count); the vertices of earlier points are
// left untouched (they are read to untwist the joint with point offset). Nothing happens for fewer
// than two points in all.
void ccVertexLineToPolygon(CCPoint *points, float stroke, ccVertex2F *vertices, unsigned int offset,
                           unsigned int nuPoints);

// Where line P3-P4 crosses line P1-P2, as a fraction of the length of P1-P2 along it. False for
// a degenerate or parallel pair; *T is then left as it was.
bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                           float *T);

} // namespace tern2d
