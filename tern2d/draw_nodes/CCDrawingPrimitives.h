// Immediate drawing of points, lines, rectangles, polygons, circles and curves in one solid colour,
// under the current model-view and projection matrices. Meant to be called from a node's draw().
// Every call that draws adds its GL draw calls to g_uNumberOfDraws; a refused call (logged) draws
// nothing and counts nothing. Main (GL) thread only: the colour, point size and shader are shared state.
#pragma once

#include <GLES2/gl2.h>

#include "cocoa/CCGeometry.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCPointArray;

// Releases the shared shader, so the next primitive looks it up in the shader cache again. The
// director calls it when it is purged; call it before the shader cache of a GL context goes away.
void ccDrawFree();

void ccDrawPoint(const CCPoint &point);
// Reads numberOfPoints points from `points`.
void ccDrawPoints(const CCPoint *points, unsigned int numberOfPoints);
void ccDrawLine(const CCPoint &origin, const CCPoint &destination);
// The four edges between two opposite corners: four line draws.
void ccDrawRect(CCPoint origin, CCPoint destination);
// Filled in `color`; the current drawing colour is left as it is.
void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color);
// An outline through the points, closed back to the first when closePolygon is set.
void ccDrawPoly(const CCPoint *vertices, unsigned int numberOfVertices, bool closePolygon);
// A triangle fan from the first point, filled in `color`; the current drawing colour is left as it is.
void ccDrawSolidPoly(const CCPoint *vertices, unsigned int numberOfVertices, ccColor4F color);

// A ring of `segments` straight pieces starting at `angle` (radians), x scaled by scaleX and y by
// scaleY, with a spoke back to the centre when drawLineToCenter is set. At least one segment.
void ccDrawCircle(const CCPoint &center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX = 1.0f, float scaleY = 1.0f);
// With 0 segments only the end point is sent (nothing visible, one draw).
void ccDrawQuadBezier(const CCPoint &origin, const CCPoint &control, const CCPoint &destination,
                      unsigned int segments);
void ccDrawCubicBezier(const CCPoint &origin, const CCPoint &control1, const CCPoint &control2,
                       const CCPoint &destination, unsigned int segments);
// Through the control points of a non-empty array, with at least one segment.
void ccDrawCardinalSpline(CCPointArray *config, float tension, unsigned int segments);
// The cardinal spline of tension 0.5.
void ccDrawCatmullRom(CCPointArray *arrayOfControlPoints, unsigned int segments);

// The colour of every primitive except the solid ones; starts opaque white.
void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
// Each byte / 255.
void ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
// In points; stored and sent in pixels (times the director's content scale factor). Starts at 1 pixel.
void ccPointSize(GLfloat pointSize);

} // namespace tern2d
