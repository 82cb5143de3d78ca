/*
 * Sends points, lines, fans and curves from client memory to GL with one shared single-colour
 * shader. Calls that take an array or a segment count check it first, the circle and the curves
 * build their vertices in a temporary heap array, and drawing ends in drawArrays, which has
 * prepare set the state and then issues and counts the draw. The shader and its uniform locations
 * are looked up on the first draw and kept in file-level variables until ccDrawFree. The drawing
 * colour and point size are held there too, from one call to the next.
 */
#include "draw_nodes/CCDrawingPrimitives.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "CCDirector.h"
#include "actions/CCActionCatmullRom.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"

namespace tern2d {

// Point arrays go to GL as they are: two floats a vertex, tightly packed.
static_assert(sizeof(CCPoint) == 2 * sizeof(GLfloat), "CCPoint must be two packed floats");

namespace {

bool s_bInitialized = false;
CCGLProgram *s_drawShader = nullptr; // retained
GLint s_colorUniform = -1;
GLint s_pointSizeUniform = -1;
ccColor4F s_drawColor = {1.0f, 1.0f, 1.0f, 1.0f};
GLfloat s_pointSize = 1.0f;

// glDrawArrays takes a signed count, and the longest strip sends segments + 2 vertices.
const unsigned int kMaxSegments = INT_MAX - 2;

bool lazyInit()
{
    // s_bInitialized is set only on success, so after a missing shader the next primitive tries,
    // and logs, again.
    if (s_bInitialized)
        return true;
    CCGLProgram *program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    if (!program) {
        CCLog("ccDraw: the shader \"%s\" is missing; nothing is drawn", kCCShader_Position_uColor);
        return false;
    }
    program->retain();
    s_drawShader = program;
    s_colorUniform = glGetUniformLocation(program->getProgram(), "u_color");
    s_pointSizeUniform = glGetUniformLocation(program->getProgram(), "u_pointSize");
    s_bInitialized = true;
    return true;
}

// Steps shared by every primitive: program, matrices, colour (and point size for points), the
// position attribute pointed at `vertices`. False when there is no shader to draw with.
bool prepare(const void *vertices, const ccColor4F &color, bool points)
{
    if (!lazyInit())
        return false;
    // The program has to be current before the uniforms are set, because GL writes uniforms into
    // the program in use.
    s_drawShader->use();
    s_drawShader->setUniformsForBuiltins();
    GLfloat rgba[4] = {color.r, color.g, color.b, color.a};
    s_drawShader->setUniformLocationWith4fv(s_colorUniform, rgba, 1);
    if (points)
        s_drawShader->setUniformLocationWith1f(s_pointSizeUniform, s_pointSize);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    // GL records just the address here and reads the points during glDrawArrays, so `vertices`
    // must stay alive until the draw call returns.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    return true;
}

void drawArrays(GLenum mode, const void *vertices, unsigned int count, const ccColor4F &color)
{
    if (!prepare(vertices, color, mode == GL_POINTS))
        return;
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    ++g_uNumberOfDraws;
}

// Vertex arrays from the caller: a null array is refused, and so is a count GL cannot take.
bool acceptVertices(const char *function, const CCPoint *vertices, unsigned int count)
{
    if (!vertices) {
        CCLog("%s: no points given; nothing is drawn", function);
        return false;
    }
    // Beyond INT_MAX the cast to GLsizei in drawArrays would turn the count negative.
    if (count > static_cast<unsigned int>(INT_MAX)) {
        CCLog("%s: %u points is more than can be drawn at once; nothing is drawn", function, count);
        return false;
    }
    return true;
}

// A count that wrapped around from a negative number is the usual way to get here with a huge one.
bool acceptSegments(const char *function, unsigned int segments, bool allowZero)
{
    if ((segments == 0 && !allowZero) || segments > kMaxSegments) {
        // A wrapped count is logged as the negative number it came from: 4294967295 prints as -1.
        CCLog("%s: %lld segments refused (%u to %u allowed); nothing is drawn", function,
              segments > static_cast<unsigned int>(INT_MAX) ? static_cast<long long>(static_cast<int>(segments))
                                                             : static_cast<long long>(segments),
              allowZero ? 0u : 1u, kMaxSegments);
        return false;
    }
    return true;
}

// A zero-filled array of `count` vertices, or null (logged) when memory runs out.
CCPoint *allocVertices(const char *function, unsigned int count)
{
    // calloc checks the multiplication by the element size, so a huge count gives null instead of
    // a short array. The caller frees the result.
    void *memory = std::calloc(count, sizeof(CCPoint));
    if (!memory)
        CCLog("%s: no memory for %u vertices; nothing is drawn", function, count);
    return static_cast<CCPoint *>(memory);
}

} // namespace

void ccDrawFree()
{
    CC_SAFE_RELEASE_NULL(s_drawShader);
    // The uniform locations belong to the released program and are dropped with it. Clearing
    // s_bInitialized sends the next primitive through lazyInit again; colour and point size are
    // kept.
    s_colorUniform = -1;
    s_pointSizeUniform = -1;
    s_bInitialized = false;
}

void ccDrawPoint(const CCPoint &point)
{
    GLfloat vertex[2] = {point.x, point.y};
    drawArrays(GL_POINTS, vertex, 1, s_drawColor);
}

void ccDrawPoints(const CCPoint *points, unsigned int numberOfPoints)
{
    if (!acceptVertices("ccDrawPoints", points, numberOfPoints))
        return;
    drawArrays(GL_POINTS, points, numberOfPoints, s_drawColor);
}

void ccDrawLine(const CCPoint &origin, const CCPoint &destination)
{
    GLfloat vertices[4] = {origin.x, origin.y, destination.x, destination.y};
    drawArrays(GL_LINES, vertices, 2, s_drawColor);
}

void ccDrawRect(CCPoint origin, CCPoint destination)
{
    ccDrawLine(CCPoint(origin.x, origin.y), CCPoint(destination.x, origin.y));
    ccDrawLine(CCPoint(destination.x, origin.y), CCPoint(destination.x, destination.y));
    ccDrawLine(CCPoint(destination.x, destination.y), CCPoint(origin.x, destination.y));
    ccDrawLine(CCPoint(origin.x, destination.y), CCPoint(origin.x, origin.y));
}

void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color)
{
    // The corners go round the edge, so the fan's triangles (0, 1, 2) and (0, 2, 3) cover the
    // whole rectangle. Swapping two neighbours would make the outline cross itself.
    const CCPoint vertices[4] = {
        origin,
        CCPoint(destination.x, origin.y),
        destination,
        CCPoint(origin.x, destination.y),
    };
    ccDrawSolidPoly(vertices, 4, color);
}

void ccDrawPoly(const CCPoint *vertices, unsigned int numberOfVertices, bool closePolygon)
{
    if (!acceptVertices("ccDrawPoly", vertices, numberOfVertices))
        return;
    drawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numberOfVertices, s_drawColor);
}

void ccDrawSolidPoly(const CCPoint *vertices, unsigned int numberOfVertices, ccColor4F color)
{
    if (!acceptVertices("ccDrawSolidPoly", vertices, numberOfVertices))
        return;
    // Each triangle joins the first point to a pair of neighbours, so a convex outline fills
    // exactly, while a concave one can spill outside its edges.
    drawArrays(GL_TRIANGLE_FAN, vertices, numberOfVertices, color);
}

void ccDrawCircle(const CCPoint &center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY)
{
    // Zero segments would divide the ring by zero.
    if (!acceptSegments("ccDrawCircle", segments, false))
        return;
    CCPoint *vertices = allocVertices("ccDrawCircle", segments + 2);
    if (!vertices)
        return;

    // The loop includes i = segments, so the last ring point falls on the first again and closes
    // the strip. With 4 segments coef is about 1.5708 and the points lie at 0, 90, 180, 270 and
    // 360 degrees from `angle`.
    const float coef = 6.2831855f / segments;
    for (unsigned int i = 0; i <= segments; ++i) {
        const float rads = i * coef;
        vertices[i].x = radius * cosf(rads + angle) * scaleX + center.x;
        vertices[i].y = radius * sinf(rads + angle) * scaleY + center.y;
    }
    // The centre is stored after the ring either way; the count passed to drawArrays decides
    // whether the strip runs on to it. For 4 segments that is 6 vertices with the spoke and 5
    // without.
    vertices[segments + 1] = center;

    drawArrays(GL_LINE_STRIP, vertices, drawLineToCenter ? segments + 2 : segments + 1, s_drawColor);
    std::free(vertices);
}

void ccDrawQuadBezier(const CCPoint &origin, const CCPoint &control, const CCPoint &destination, unsigned int segments)
{
    if (!acceptSegments("ccDrawQuadBezier", segments, true))
        return;
    CCPoint *vertices = allocVertices("ccDrawQuadBezier", segments + 1);
    if (!vertices)
        return;

    // t grows by 1 / segments a step. With 2 segments the loop gives t = 0, the origin, and t =
    // 0.5, which is 0.25 origin + 0.5 control + 0.25 destination. With 0 segments the loop, and so
    // its division, does not run.
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        vertices[i].x = u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x;
        vertices[i].y = u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y;
        t += 1.0f / segments;
    }
    // Set directly, so rounding built up in t cannot move the end of the curve.
    vertices[segments] = destination;

    drawArrays(GL_LINE_STRIP, vertices, segments + 1, s_drawColor);
    std::free(vertices);
}

void ccDrawCubicBezier(const CCPoint &origin, const CCPoint &control1, const CCPoint &control2,
                       const CCPoint &destination, unsigned int segments)
{
    if (!acceptSegments("ccDrawCubicBezier", segments, true))
        return;
    CCPoint *vertices = allocVertices("ccDrawCubicBezier", segments + 1);
    if (!vertices)
        return;

    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        const float a = u * u * u;
        const float b = 3.0f * u * u * t;
        const float c = 3.0f * u * t * t;
        const float d = t * t * t;
        vertices[i].x = a * origin.x + b * control1.x + c * control2.x + d * destination.x;
        vertices[i].y = a * origin.y + b * control1.y + c * control2.y + d * destination.y;
        t += 1.0f / segments;
    }
    vertices[segments] = destination;

    drawArrays(GL_LINE_STRIP, vertices, segments + 1, s_drawColor);
    std::free(vertices);
}

void ccDrawCardinalSpline(CCPointArray *config, float tension, unsigned int segments)
{
    // An empty array has no point to ask for, and zero segments would divide by zero.
    if (!config || config->count() == 0) {
        CCLog("ccDrawCardinalSpline: no control points; nothing is drawn");
        return;
    }
    if (!acceptSegments("ccDrawCardinalSpline", segments, false))
        return;
    CCPoint *vertices = allocVertices("ccDrawCardinalSpline", segments + 1);
    if (!vertices)
        return;

    const unsigned int n = config->count();
    // Each control point gets an equal share, 1 / n, of the curve parameter. With 4 points and 8
    // segments, i = 3 gives dt = 0.375, so p = 1 and lt = 0.5: midway between points 1 and 2, with
    // points 0 and 3 shaping the bend.
    const float deltaT = 1.0f / n;
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / segments;
        unsigned int p;
        float lt;
        // At dt = 1 the division would give p = n, one past the last point, so the end is fixed at
        // p = n - 1 with lt = 1.
        if (dt == 1.0f) {
            p = n - 1;
            lt = 1.0f;
        } else {
            p = static_cast<unsigned int>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // Indices past the end read the last point.
        CCPoint pp0 = config->getControlPointAtIndex(p == 0 ? 0 : p - 1);
        CCPoint pp1 = config->getControlPointAtIndex(p);
        CCPoint pp2 = config->getControlPointAtIndex(p + 1);
        CCPoint pp3 = config->getControlPointAtIndex(p + 2);
        vertices[i] = ccCardinalSplineAt(pp0, pp1, pp2, pp3, tension, lt);
    }

    drawArrays(GL_LINE_STRIP, vertices, segments + 1, s_drawColor);
    std::free(vertices);
}

void ccDrawCatmullRom(CCPointArray *points, unsigned int segments)
{
    ccDrawCardinalSpline(points, 0.5f, segments);
}

void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    s_drawColor = ccc4f(r, g, b, a);
}

void ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    s_drawColor = ccc4f(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void ccPointSize(GLfloat pointSize)
{
    // The scale factor is read here, so a later change of it does not affect the stored size. A
    // size of 4 at factor 2 is stored as 8.
    s_pointSize = pointSize * CCDirector::sharedDirector()->getContentScaleFactor();
}

} // namespace tern2d
