#include "draw_nodes/CCDrawingPrimitives.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "actions/CCActionCatmullRom.h"
#include "cocoa/CCAutoreleasePool.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/mat4.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCPointExtension.h"
#include "support/HeadlessGL.h"
#include "support/ImageCompare.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

const Pixel kBlack = {0, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kSteel = {51, 102, 204, 255};

// A 64 x 64 surface whose GL coordinates are pixels: x to the right, y up, pixel (x, y) covering
// [x, x + 1) x [y, y + 1), so lines and points at .5 coordinates run through pixel centres.
class DrawingPrimitivesTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        ccGLInvalidateStateCache();
        ccDrawFree(); // nothing may survive from another test's context
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, 64, 0, 64, -1024, 1024);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        ccDrawColor4F(1, 1, 1, 1);
        ccPointSize(1);
        clear();
    }

    void TearDown() override
    {
        // The programs belong to this test's context, which dies with the surface.
        ccDrawFree();
        CCShaderCache::purgeSharedShaderCache();
        ccGLInvalidateStateCache();
        CCPoolManager::sharedPoolManager()->pop();
        HeadlessGLTest::TearDown();
    }

    static void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Pixel (x, y) counted from the bottom-left corner, as GL places it.
    Pixel at(int x, int y)
    {
        glFinish();
        return pixelAt(x, 63 - y);
    }

    // The leftmost pixel of a row that is not black, or -1.
    int firstLitColumn(int y)
    {
        for (int x = 0; x < 64; ++x)
            if (at(x, y) != kBlack)
                return x;
        return -1;
    }

    // Every pixel that is not black.
    int litPixels()
    {
        const host::RgbaImage image = capture();
        int lit = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4)
            lit += (image.pixels[i] | image.pixels[i + 1] | image.pixels[i + 2]) != 0;
        return lit;
    }
};

// ---- Lines, rectangles and polygons -------------------------------------------------------------------

TEST_F(DrawingPrimitivesTest, LineAndRectOutlineHitExactPixels)
{
    ccDrawColor4B(51, 102, 204, 255);
    unsigned int draws = g_uNumberOfDraws;
    ccDrawLine(ccp(2.5f, 10.5f), ccp(20.5f, 10.5f));
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    for (int x : {3, 10, 19})
        EXPECT_EQ(at(x, 10), kSteel) << x;
    EXPECT_EQ(at(10, 9), kBlack);
    EXPECT_EQ(at(10, 11), kBlack);
    EXPECT_EQ(at(22, 10), kBlack) << "the line stops at its end";

    draws = g_uNumberOfDraws;
    ccDrawRect(ccp(30.5f, 30.5f), ccp(50.5f, 50.5f));
    EXPECT_EQ(g_uNumberOfDraws, draws + 4) << "four edges, four draws";
    EXPECT_EQ(at(40, 30), kSteel);
    EXPECT_EQ(at(50, 40), kSteel);
    EXPECT_EQ(at(40, 50), kSteel);
    EXPECT_EQ(at(30, 40), kSteel);
    EXPECT_EQ(at(40, 40), kBlack) << "an outline leaves the inside alone";
    EXPECT_EQ(at(40, 29), kBlack);
}

TEST_F(DrawingPrimitivesTest, SolidRectFillsItsCornersInOneDraw)
{
    const unsigned int draws = g_uNumberOfDraws;
    ccDrawSolidRect(ccp(4, 4), ccp(20, 12), ccc4f(1, 0, 0, 1));
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(at(4, 4), kRed);
    EXPECT_EQ(at(19, 11), kRed);
    EXPECT_EQ(at(12, 8), kRed);
    EXPECT_EQ(at(3, 8), kBlack);
    EXPECT_EQ(at(20, 8), kBlack);
    EXPECT_EQ(at(12, 12), kBlack);
    EXPECT_EQ(litPixels(), 16 * 8);

    // The corners may come in any order.
    clear();
    ccDrawSolidRect(ccp(20, 12), ccp(4, 4), ccc4f(1, 0, 0, 1));
    EXPECT_EQ(litPixels(), 16 * 8);
}

TEST_F(DrawingPrimitivesTest, PolyOutlineClosesOnlyWhenAsked)
{
    const CCPoint triangle[] = {ccp(30.5f, 10.5f), ccp(50.5f, 10.5f), ccp(40.5f, 30.5f)};
    // (35, 20) lies on the closing edge from the last point back to the first.
    ccDrawPoly(triangle, 3, false);
    EXPECT_EQ(at(40, 10), kWhite);
    EXPECT_EQ(at(45, 20), kWhite);
    EXPECT_EQ(at(35, 20), kBlack);

    clear();
    const unsigned int draws = g_uNumberOfDraws;
    ccDrawPoly(triangle, 3, true);
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(at(35, 20), kWhite);
    EXPECT_EQ(at(40, 15), kBlack) << "outline only";
}

TEST_F(DrawingPrimitivesTest, SolidPolyFillsInItsOwnColourAndKeepsTheDrawingColour)
{
    ccDrawColor4B(0, 0, 255, 255);
    const CCPoint triangle[] = {ccp(8, 8), ccp(40, 8), ccp(8, 40)};
    const unsigned int draws = g_uNumberOfDraws;
    ccDrawSolidPoly(triangle, 3, ccc4f(1, 0, 0, 1));
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(20, 20), kRed);
    EXPECT_EQ(at(30, 30), kBlack) << "beyond the hypotenuse";

    ccDrawLine(ccp(0, 50.5f), ccp(64, 50.5f));
    EXPECT_EQ(at(32, 50), kBlue) << "the solid colour did not replace the drawing colour";

    ccDrawColor4F(0.2f, 0.4f, 0.8f, 1.0f);
    ccDrawLine(ccp(0, 52.5f), ccp(64, 52.5f));
    EXPECT_EQ(at(32, 52), kSteel);
}

// ---- Points ---------------------------------------------------------------------------------------------

TEST_F(DrawingPrimitivesTest, PointSizeIsInPointsAndSentInPixels)
{
    ccDrawPoint(ccp(10.5f, 10.5f));
    EXPECT_EQ(at(10, 10), kWhite);
    EXPECT_EQ(at(11, 10), kBlack);
    EXPECT_EQ(at(10, 9), kBlack);

    ccPointSize(5);
    ccDrawColor4B(255, 0, 0, 255);
    const unsigned int draws = g_uNumberOfDraws;
    ccDrawPoint(ccp(30.5f, 30.5f));
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(at(30 + d, 30), kRed) << d;
        EXPECT_EQ(at(30, 30 + d), kRed) << d;
    }
    EXPECT_EQ(at(27, 30), kBlack);
    EXPECT_EQ(at(33, 30), kBlack);
    EXPECT_EQ(at(30, 33), kBlack);

    // Several points, one draw.
    clear();
    ccPointSize(1);
    const CCPoint points[] = {ccp(5.5f, 5.5f), ccp(20.5f, 40.5f), ccp(60.5f, 2.5f)};
    ccDrawPoints(points, 3);
    EXPECT_EQ(g_uNumberOfDraws, draws + 2);
    EXPECT_EQ(at(5, 5), kRed);
    EXPECT_EQ(at(20, 40), kRed);
    EXPECT_EQ(at(60, 2), kRed);
    EXPECT_EQ(litPixels(), 3);

    // On a display of content scale factor 2 the size given in points reaches the shader doubled.
    CCDirector *director = CCDirector::sharedDirector();
    const float scale = director->getContentScaleFactor();
    director->setContentScaleFactor(2.0f);
    ccPointSize(2);
    director->setContentScaleFactor(scale);
    ccDrawPoint(ccp(50.5f, 50.5f));
    CCGLProgram *program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    GLfloat sent = 0;
    glGetUniformfv(program->getProgram(), glGetUniformLocation(program->getProgram(), "u_pointSize"), &sent);
    EXPECT_EQ(sent, 4.0f);
    EXPECT_EQ(at(48, 50), kRed);
    EXPECT_EQ(at(51, 50), kRed);
    EXPECT_EQ(at(52, 50), kBlack);
}

// ---- Circles and curves ---------------------------------------------------------------------------------

TEST_F(DrawingPrimitivesTest, CircleOfFourSegmentsIsAClosedDiamond)
{
    // Vertices (52.5, 32.5), (32.5, 52.5), (12.5, 32.5), (32.5, 12.5) and back to the first.
    const CCPoint center = ccp(32.5f, 32.5f);
    const unsigned int draws = g_uNumberOfDraws;
    ccDrawCircle(center, 20, 0, 4, false);
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(at(42, 42), kWhite);
    EXPECT_EQ(at(22, 42), kWhite);
    EXPECT_EQ(at(22, 22), kWhite);
    EXPECT_EQ(at(42, 22), kWhite) << "the last segment closes the ring";
    EXPECT_EQ(at(32, 32), kBlack);
    EXPECT_EQ(at(40, 32), kBlack) << "no spoke";

    clear();
    ccDrawCircle(center, 20, 0, 4, true);
    EXPECT_EQ(at(42, 22), kWhite);
    EXPECT_EQ(at(40, 32), kWhite) << "the spoke from the first vertex to the centre";
    EXPECT_EQ(at(32, 40), kBlack);

    // Half the height: the upper right edge runs from (52.5, 32.5) to (32.5, 42.5).
    clear();
    ccDrawCircle(center, 20, 0, 4, false, 1.0f, 0.5f);
    EXPECT_EQ(at(42, 37), kWhite);
    EXPECT_EQ(at(42, 42), kBlack);

    // Starting at 45 degrees turns the diamond into an axis-aligned square.
    clear();
    ccDrawCircle(center, 20, static_cast<float>(M_PI / 4), 4, false);
    EXPECT_EQ(at(40, 46), kWhite) << "a square: its top edge runs at y = 32.5 + 14.14";
    EXPECT_EQ(at(42, 42), kBlack);
}

TEST_F(DrawingPrimitivesTest, BeziersPassThroughTheirMidpoints)
{
    // Two segments: from, the curve at t = 0.5, to.
    unsigned int draws = g_uNumberOfDraws;
    ccDrawQuadBezier(ccp(10.5f, 10.5f), ccp(30.5f, 50.5f), ccp(50.5f, 10.5f), 2);
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(at(20, 20), kWhite) << "towards the midpoint (30.5, 30.5)";
    EXPECT_EQ(at(40, 20), kWhite);
    EXPECT_EQ(at(30, 40), kBlack) << "the control point is not on the curve";

    // Midpoint of this cubic: (from + 3 c1 + 3 c2 + to) / 8 = (30.5, 40.5).
    clear();
    ccDrawCubicBezier(ccp(10.5f, 10.5f), ccp(10.5f, 50.5f), ccp(50.5f, 50.5f), ccp(50.5f, 10.5f), 2);
    EXPECT_EQ(at(20, 25), kWhite);
    EXPECT_EQ(at(40, 25), kWhite);
    EXPECT_EQ(at(30, 48), kBlack);

    // Enough segments follow the curve: its top at t = 0.5 is (30.5, 40.5) and it never rises above.
    clear();
    ccDrawCubicBezier(ccp(10.5f, 10.5f), ccp(10.5f, 50.5f), ccp(50.5f, 50.5f), ccp(50.5f, 10.5f), 64);
    EXPECT_EQ(at(30, 40), kWhite);
    EXPECT_EQ(at(30, 41), kBlack);
    EXPECT_EQ(at(10, 10), kWhite);
    EXPECT_EQ(at(50, 11), kWhite);

    // No segments: only the end point is sent, which draws nothing visible but is still a draw.
    clear();
    draws = g_uNumberOfDraws;
    ccDrawQuadBezier(ccp(10.5f, 10.5f), ccp(30.5f, 50.5f), ccp(50.5f, 10.5f), 0);
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(DrawingPrimitivesTest, SplinesRunThroughTheirControlPoints)
{
    CCPointArray *points = CCPointArray::create(3);
    points->addControlPoint(ccp(10.5f, 10.5f));
    points->addControlPoint(ccp(30.5f, 50.5f));
    points->addControlPoint(ccp(50.5f, 10.5f));

    // Tension 1 has no tangents: the curve runs straight from point to point.
    const unsigned int draws = g_uNumberOfDraws;
    ccDrawCardinalSpline(points, 1.0f, 60);
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(at(20, 30), kWhite);
    EXPECT_EQ(at(40, 30), kWhite);
    EXPECT_EQ(at(30, 49), kWhite);
    EXPECT_EQ(at(30, 30), kBlack);

    // A lower tension bows out beyond the straight lines, and Catmull-Rom is tension 0.5.
    const int straightX = firstLitColumn(37);
    EXPECT_EQ(straightX, 23) << "x = 10.5 + (y - 10.5) / 2 on the straight rise";
    clear();
    ccDrawCardinalSpline(points, 0.5f, 60);
    const host::RgbaImage cardinal = capture();
    EXPECT_GE(firstLitColumn(37), 0);
    EXPECT_LT(firstLitColumn(37), straightX) << "the rise bows outward";
    clear();
    ccDrawCatmullRom(points, 60);
    EXPECT_TRUE(testsupport::imagesMatch(capture(), cardinal, 0, "catmull_rom_vs_cardinal"));

    // One control point: every vertex is that point.
    clear();
    CCPointArray *single = CCPointArray::create(1);
    single->addControlPoint(ccp(20.5f, 20.5f));
    ccPointSize(1);
    ccDrawCardinalSpline(single, 0.5f, 4);
    EXPECT_EQ(litPixels(), 0) << "a strip of coinciding vertices";
}

// ---- Refused input --------------------------------------------------------------------------------------

TEST_F(DrawingPrimitivesTest, BadCountsAndMissingPointsDrawNothing)
{
    CCPointArray *empty = CCPointArray::create(0);
    CCPointArray *two = CCPointArray::create(2);
    two->addControlPoint(ccp(1, 1));
    two->addControlPoint(ccp(60, 60));
    const unsigned int minusThree = static_cast<unsigned int>(-3);

    struct Case
    {
        const char *what;
        std::function<void()> call;
        const char *logged;
    };
    const Case cases[] = {
        {"circle of 0 segments", [] { ccDrawCircle(ccp(32, 32), 20, 0, 0, true); }, "ccDrawCircle"},
        {"circle of -3 segments", [=] { ccDrawCircle(ccp(32, 32), 20, 0, minusThree, true); }, "ccDrawCircle"},
        {"spline of 0 segments", [=] { ccDrawCardinalSpline(two, 0.5f, 0); }, "ccDrawCardinalSpline"},
        {"Catmull-Rom of -3 segments", [=] { ccDrawCatmullRom(two, minusThree); }, "ccDrawCardinalSpline"},
        {"spline without points", [=] { ccDrawCardinalSpline(empty, 0.5f, 10); }, "ccDrawCardinalSpline"},
        {"spline of null", [] { ccDrawCatmullRom(nullptr, 10); }, "ccDrawCardinalSpline"},
        {"quad Bezier of -1 segments",
         [] { ccDrawQuadBezier(ccp(1, 1), ccp(30, 60), ccp(60, 1), static_cast<unsigned int>(-1)); }, "ccDrawQuadBezier"},
        {"cubic Bezier of -3 segments",
         [=] { ccDrawCubicBezier(ccp(1, 1), ccp(1, 60), ccp(60, 60), ccp(60, 1), minusThree); }, "ccDrawCubicBezier"},
        {"null points", [] { ccDrawPoints(nullptr, 3); }, "ccDrawPoints"},
        {"null polygon", [] { ccDrawPoly(nullptr, 3, true); }, "ccDrawPoly"},
        {"null solid polygon", [] { ccDrawSolidPoly(nullptr, 3, ccc4f(1, 0, 0, 1)); }, "ccDrawSolidPoly"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned int draws = g_uNumberOfDraws;
        testing::internal::CaptureStdout();
        c.call();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_uNumberOfDraws, draws);
        EXPECT_EQ(log.rfind(std::string("Tern2d: ") + c.logged + ": ", 0), 0u) << log;
        EXPECT_NE(log.find("nothing is drawn"), std::string::npos) << log;
    }
    EXPECT_EQ(litPixels(), 0);

    // A wrapped negative count is reported as the negative number it was.
    testing::internal::CaptureStdout();
    ccDrawCircle(ccp(32, 32), 20, 0, minusThree, false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("-3 segments"), std::string::npos);

    // The primitives still draw afterwards.
    ccDrawCircle(ccp(32.5f, 32.5f), 20, 0, 4, false);
    EXPECT_EQ(at(42, 42), kWhite);
}

// ---- Shared shader --------------------------------------------------------------------------------------

TEST_F(DrawingPrimitivesTest, ShaderIsLookedUpOnceAndAgainAfterFree)
{
    CCGLProgram *program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    const unsigned int held = program->retainCount();
    ccDrawLine(ccp(0, 0.5f), ccp(64, 0.5f));
    EXPECT_EQ(program->retainCount(), held + 1) << "the primitives keep the program";
    ccDrawPoint(ccp(5.5f, 5.5f));
    ccDrawCircle(ccp(32, 32), 10, 0, 10, false);
    EXPECT_EQ(program->retainCount(), held + 1) << "looked up once";

    ccDrawFree();
    EXPECT_EQ(program->retainCount(), held);

    // A new shader cache: the next primitive must use the new program, not the deleted one.
    CCShaderCache::purgeSharedShaderCache();
    clear();
    ccDrawColor4B(255, 0, 0, 255);
    ccDrawLine(ccp(0, 20.5f), ccp(64, 20.5f));
    EXPECT_EQ(at(32, 20), kRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawingPrimitivesTest, DirectorPurgeReleasesTheSharedShader)
{
    CCGLProgram *program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    program->retain();
    const unsigned int held = program->retainCount();
    ccDrawPoint(ccp(5.5f, 5.5f));
    ASSERT_EQ(program->retainCount(), held + 1);

    CCDirector *director = CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    EXPECT_EQ(program->retainCount(), held - 1) << "released by the primitives and by the purged cache";
    program->release();
    // The purge invalidated the state cache and the matrices: set them up again for TearDown's checks.
    ccGLInvalidateStateCache();
}

} // namespace
