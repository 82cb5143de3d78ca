#include "support/CCVertex.h"

#include "support/CCPointExtension.h"

#include <cmath>

namespace tern2d {

void ccVertexLineToPolygon(CCPoint *points, float stroke, ccVertex2F *vertices, unsigned int offset,
                           unsigned int nuPoints)
{
    nuPoints += offset;
    if (nuPoints <= 1)
    {
        return;
    }

    stroke *= 0.5f;

    const unsigned int nuPointsMinus = nuPoints - 1;

    for (unsigned int i = offset; i < nuPoints; i++)
    {
        const unsigned int idx = i * 2;
        const CCPoint p1 = points[i];
        CCPoint perpVector;

        if (i == 0)
        {
            perpVector = ccpPerp(ccpNormalize(ccpSub(p1, points[i + 1])));
        }
        else if (i == nuPointsMinus)
        {
            perpVector = ccpPerp(ccpNormalize(ccpSub(points[i - 1], p1)));
        }
        else
        {
            const CCPoint p2 = points[i + 1];
            const CCPoint p0 = points[i - 1];

            const CCPoint p2p1 = ccpNormalize(ccpSub(p2, p1));
            const CCPoint p0p1 = ccpNormalize(ccpSub(p0, p1));

            // Clamped so that rounding past +-1 cannot turn the angle into NaN.
            const float angle = acosf(clampf(ccpDot(p2p1, p0p1), -1.0f, 1.0f));

            if (angle < 1.2217305f) // 70 degrees: a sharp corner
            {
                perpVector = ccpPerp(ccpNormalize(ccpMidpoint(p2p1, p0p1)));
            }
            else if (angle < 2.9670596f) // 170 degrees: a bend
            {
                perpVector = ccpNormalize(ccpMidpoint(p2p1, p0p1));
            }
            else // nearly straight
            {
                perpVector = ccpPerp(ccpNormalize(ccpSub(p2, p0)));
            }
        }
        perpVector = ccpMult(perpVector, stroke);

        vertices[idx].x = p1.x + perpVector.x;
        vertices[idx].y = p1.y + perpVector.y;
        vertices[idx + 1].x = p1.x - perpVector.x;
        vertices[idx + 1].y = p1.y - perpVector.y;
    }

    // Keep the strip from crossing itself: when the long diagonals of a segment's quad do not
    // cross inside it, its far pair of vertices is the wrong way round.
    offset = (offset == 0) ? 0 : offset - 1;
    for (unsigned int i = offset; i < nuPointsMinus; i++)
    {
        const unsigned int idx = i * 2;
        const unsigned int idx1 = idx + 2;

        ccVertex2F p1 = vertices[idx];
        ccVertex2F p2 = vertices[idx + 1];
        ccVertex2F p3 = vertices[idx1];
        ccVertex2F p4 = vertices[idx1 + 1];

        float s = 0.0f;
        const bool fixVertex = !ccVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &s);
        if (fixVertex || s < 0.0f || s > 1.0f)
        {
            vertices[idx1] = p4;
            vertices[idx1 + 1] = p3;
        }
    }
}

bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                           float *T)
{
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy))
    {
        return false;
    }

    // Move A to the origin and turn A-B onto the positive x axis.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;

    const float distAB = sqrtf(Bx * Bx + By * By);
    const float theCos = Bx / distAB;
    const float theSin = By / distAB;

    float newX = Cx * theCos + Cy * theSin;
    Cy = Cy * theCos - Cx * theSin;
    Cx = newX;

    newX = Dx * theCos + Dy * theSin;
    Dy = Dy * theCos - Dx * theSin;
    Dx = newX;

    if (Cy == Dy)
    {
        return false; // parallel
    }

    // where C-D crosses the x axis
    const float position = Dx + (Cx - Dx) * Dy / (Dy - Cy);
    if (T)
    {
        *T = position / distAB;
    }
    return true;
}

} // namespace tern2d
