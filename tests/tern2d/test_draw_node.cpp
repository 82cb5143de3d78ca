#include "draw_nodes/CCDrawNode.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/mat4.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCPointExtension.h"
#include "support/HeadlessGL.h"
#include "support/ImageCompare.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

const Pixel kBlack = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

const ccColor4F kRedF = {1, 0, 0, 1};
const ccColor4F kBlueF = {0, 0, 1, 1};
const ccColor4F kClearF = {0, 0, 0, 0};

// Opens the buffer to the tests.
class ProbeDrawNode : public CCDrawNode
{
public:
    static ProbeDrawNode *create()
    {
        ProbeDrawNode *node = new ProbeDrawNode();
        EXPECT_TRUE(node->init());
        node->autorelease();
        return node;
    }

    unsigned int count() const { return m_nBufferCount; }
    unsigned int capacity() const { return m_uBufferCapacity; }
    const ccV2F_C4B_T2F &at(unsigned int i) const { return m_pBuffer[i]; }
    ccV2F_C4B_T2F *buffer() { return m_pBuffer; }
    GLuint vbo() const { return m_uVbo; }
};

CCPoint position(const ccV2F_C4B_T2F &v) { return ccp(v.vertices.x, v.vertices.y); }
CCPoint texCoords(const ccV2F_C4B_T2F &v) { return ccp(v.texCoords.u, v.texCoords.v); }

// A 64 x 64 surface whose GL coordinates are pixels (x right, y up).
class DrawNodeTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        ccGLInvalidateStateCache();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, 64, 0, 64, -1024, 1024);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        clear(0, 0, 0);
    }

    void TearDown() override
    {
        // Nodes go before the context they hold GL objects in.
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
        ccGLInvalidateStateCache();
        HeadlessGLTest::TearDown();
    }

    static void clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Pixel (x, y) counted from the bottom-left corner.
    Pixel at(int x, int y)
    {
        glFinish();
        return pixelAt(x, 63 - y);
    }
};

// ---- Vertex buffer -------------------------------------------------------------------------------------

TEST_F(DrawNodeTest, SegmentCornersAndTextureCoordinates)
{
    ProbeDrawNode *node = ProbeDrawNode::create();
    EXPECT_EQ(node->count(), 0u);
    EXPECT_EQ(node->capacity(), 512u);

    node->drawSegment(ccp(0, 0), ccp(10, 0), 1, ccc4f(0.5f, 1, 0, 1));
    ASSERT_EQ(node->count(), 18u);
    // n = (0, 1), t = (-1, 0). Triangles (A, B, C), (D, B, C), (D, E, C), (D, E, F), (G, E, F), (G, H, F).
    const CCPoint A(11, -1), B(11, 1), C(10, -1), D(10, 1), E(0, -1), F(0, 1), G(-1, -1), H(-1, 1);
    const CCPoint tA(1, -1), tB(1, 1), tC(0, -1), tD(0, 1), tE(0, -1), tF(0, 1), tG(-1, -1), tH(-1, 1);
    const CCPoint positions[18] = {A, B, C, D, B, C, D, E, C, D, E, F, G, E, F, G, H, F};
    const CCPoint texture[18] = {tA, tB, tC, tD, tB, tC, tD, tE, tC, tD, tE, tF, tG, tE, tF, tG, tH, tF};
    for (unsigned int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(position(node->at(i)).equals(positions[i]))
            << position(node->at(i)).x << ", " << position(node->at(i)).y;
        EXPECT_TRUE(texCoords(node->at(i)).equals(texture[i]));
        // 0.5 x 255 = 127.5, truncated.
        EXPECT_EQ(node->at(i).colors.r, 127);
        EXPECT_EQ(node->at(i).colors.g, 255);
        EXPECT_EQ(node->at(i).colors.b, 0);
        EXPECT_EQ(node->at(i).colors.a, 255);
    }
}

TEST_F(DrawNodeTest, BufferGrowsByAtLeastDoublingAndKeepsItsContents)
{
    ProbeDrawNode *node = ProbeDrawNode::create();
    for (int i = 0; i < 28; ++i)
        node->drawSegment(ccp(i, 0), ccp(i, 10), 0.5f, kRedF);
    EXPECT_EQ(node->count(), 504u);
    EXPECT_EQ(node->capacity(), 512u);

    node->drawSegment(ccp(40, 0), ccp(40, 10), 0.5f, kBlueF);
    EXPECT_EQ(node->count(), 522u);
    EXPECT_EQ(node->capacity(), 1024u);
    EXPECT_TRUE(position(node->at(3)).equals(ccp(-0.5f, 10))) << "the first segment survived the move";
    EXPECT_EQ(node->at(521).colors.b, 255);

    // A shape bigger than the capacity grows it by its own size.
    std::vector<CCPoint> ring;
    for (int i = 0; i < 200; ++i)
        ring.push_back(ccp(32 + 20 * std::cos(i * 0.0314f), 32 + 20 * std::sin(i * 0.0314f)));
    node->drawPolygon(ring.data(), 200, kRedF, 0, kClearF);
    EXPECT_EQ(node->count(), 522u + 1794u);
    EXPECT_EQ(node->capacity(), 1024u + 1794u);

    // clear keeps the capacity.
    node->clear();
    EXPECT_EQ(node->count(), 0u);
    EXPECT_EQ(node->capacity(), 1024u + 1794u);
}

TEST_F(DrawNodeTest, PolygonVertexCounts)
{
    const CCPoint triangle[] = {ccp(10, 10), ccp(30, 10), ccp(20, 30)};
    const CCPoint square[] = {ccp(10, 10), ccp(30, 10), ccp(30, 30), ccp(10, 30)};
    const CCPoint two[] = {ccp(10, 10), ccp(30, 20)};
    const CCPoint level[] = {ccp(10, 10), ccp(30, 10)}; // unit normals whose dot product is exactly -1
    struct Case
    {
        const char *what;
        const CCPoint *points;
        unsigned int count;
        float borderWidth;
        ccColor4F border;
        unsigned int vertices;
    };
    const Case cases[] = {
        {"triangle without border", triangle, 3, 0, kRedF, 21},
        {"triangle with a transparent border", triangle, 3, 2, kClearF, 21},
        {"square with border", square, 4, 2, kRedF, 30},
        {"two points", two, 2, 1, kRedF, 12},
        {"two points without border", two, 2, 0, kRedF, 12},
        {"two points on a level line", level, 2, 1, kRedF, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProbeDrawNode *node = ProbeDrawNode::create();
        node->drawPolygon(c.points, c.count, kBlueF, c.borderWidth, c.border);
        ASSERT_EQ(node->count(), c.vertices);
        for (unsigned int i = 0; i < node->count(); ++i) {
            // Edges that turn straight back (every point of a two-point polygon) have no mitre.
            EXPECT_TRUE(std::isfinite(node->at(i).vertices.x) && std::isfinite(node->at(i).vertices.y)) << i;
            EXPECT_TRUE(std::isfinite(node->at(i).texCoords.u) && std::isfinite(node->at(i).texCoords.v)) << i;
        }
    }
}

TEST_F(DrawNodeTest, PolygonFillShiftsOnlyWithoutBorder)
{
    // Counter-clockwise square: the mitre vectors point inward, (1, 1) at the first corner.
    const CCPoint square[] = {ccp(10, 10), ccp(30, 10), ccp(30, 30), ccp(10, 30)};

    ProbeDrawNode *plain = ProbeDrawNode::create();
    plain->drawPolygon(square, 4, kBlueF, 0, kRedF);
    // The fan's first vertex is pulled half a unit against the mitre: outward.
    EXPECT_TRUE(position(plain->at(0)).equals(ccp(9.5f, 9.5f)));
    EXPECT_TRUE(texCoords(plain->at(0)).equals(CCPointZero));
    // The first edge's band: inner vertices have texture coordinates 0, outer ones the edge normal.
    const ccV2F_C4B_T2F *band = &plain->at(6);
    EXPECT_TRUE(position(band[0]).equals(ccp(9.5f, 9.5f)));
    EXPECT_TRUE(texCoords(band[0]).equals(CCPointZero));
    EXPECT_TRUE(position(band[2]).equals(ccp(29.5f, 10.5f)));
    EXPECT_TRUE(texCoords(band[2]).equals(ccp(0, 1)));
    EXPECT_EQ(band[0].colors.b, 255) << "the fringe has the fill colour";

    ProbeDrawNode *bordered = ProbeDrawNode::create();
    bordered->drawPolygon(square, 4, kBlueF, 2, kRedF);
    EXPECT_TRUE(position(bordered->at(0)).equals(ccp(10, 10))) << "the border covers the fill's rim";
    band = &bordered->at(6);
    EXPECT_TRUE(position(band[0]).equals(ccp(8, 8)));
    EXPECT_TRUE(texCoords(band[0]).equals(ccp(0, -1)));
    EXPECT_TRUE(position(band[2]).equals(ccp(28, 12)));
    EXPECT_TRUE(texCoords(band[2]).equals(ccp(0, 1)));
    EXPECT_EQ(band[0].colors.r, 255);
    EXPECT_EQ(band[0].colors.b, 0);
}

TEST_F(DrawNodeTest, ColoursAreTruncatedAndClampedToBytes)
{
    ProbeDrawNode *node = ProbeDrawNode::create();
    node->drawSegment(ccp(0, 0), ccp(1, 0), 1, ccc4f(1.5f, -0.25f, NAN, 0.999f));
    const ccColor4B c = node->at(0).colors;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 254) << "254.7 truncates toward zero";
}

TEST_F(DrawNodeTest, PolygonsOfFewerThanTwoPointsAreRefused)
{
    ProbeDrawNode *node = ProbeDrawNode::create();
    const CCPoint one[] = {ccp(10, 10)};
    struct Case
    {
        const CCPoint *points;
        unsigned int count;
    };
    for (const Case &c : {Case{one, 1}, Case{one, 0}, Case{nullptr, 5}}) {
        testing::internal::CaptureStdout();
        node->drawPolygon(c.points, c.count, kBlueF, 1, kRedF);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.rfind("Tern2d: CCDrawNode::drawPolygon: needs at least 2 points", 0), 0u) << log;
    }
    EXPECT_EQ(node->count(), 0u);
    EXPECT_EQ(node->capacity(), 512u);
}

// ---- Drawing --------------------------------------------------------------------------------------------

TEST_F(DrawNodeTest, SegmentHasRoundCapsAndOneDrawCall)
{
    CCDrawNode *node = CCDrawNode::create();
    ASSERT_NE(node, nullptr);
    node->drawSegment(ccp(16, 32), ccp(48, 32), 6, kRedF);
    const unsigned int draws = g_uNumberOfDraws;
    node->draw();
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);

    EXPECT_EQ(at(32, 32), kRed);
    EXPECT_EQ(at(32, 37), kRed);
    EXPECT_EQ(at(32, 38), kBlack) << "the body is 2 x radius thick";
    EXPECT_EQ(at(11, 32), kRed) << "the cap reaches the radius beyond the end";
    EXPECT_EQ(at(52, 32), kRed);
    // The corners of the cap squares lie outside the half discs.
    EXPECT_EQ(at(11, 27), kBlack);
    EXPECT_EQ(at(11, 36), kBlack);
    EXPECT_EQ(at(52, 27), kBlack);
    EXPECT_EQ(at(52, 36), kBlack);
    EXPECT_EQ(at(9, 32), kBlack);

    // A segment of no length is a dot.
    CCDrawNode *dot = CCDrawNode::create();
    dot->drawSegment(ccp(32, 10), ccp(32, 10), 4, kBlueF);
    dot->draw();
    EXPECT_EQ(at(32, 10), kBlue);
    EXPECT_EQ(at(29, 10), kBlue);
    EXPECT_EQ(at(29, 7), kBlue);
    EXPECT_EQ(at(28, 6), kBlack) << "a disc, not a square";
}

TEST_F(DrawNodeTest, PolygonWithAndWithoutBorder)
{
    const CCPoint square[] = {ccp(16, 16), ccp(48, 16), ccp(48, 48), ccp(16, 48)};
    CCDrawNode *bordered = CCDrawNode::create();
    bordered->drawPolygon(square, 4, kBlueF, 2, kRedF);
    bordered->draw();
    EXPECT_EQ(at(32, 32), kBlue);
    // The band spans two units to each side of the edge x = 16.
    EXPECT_EQ(at(19, 32), kBlue);
    EXPECT_EQ(at(17, 32), kRed);
    EXPECT_EQ(at(14, 32), kRed);
    EXPECT_EQ(at(13, 32), kBlack);
    EXPECT_EQ(at(14, 14), kRed) << "mitred corner";
    EXPECT_EQ(at(12, 12), kBlack);

    clear(0, 0, 0);
    CCDrawNode *plain = CCDrawNode::create();
    plain->drawPolygon(square, 4, kBlueF, 3, kClearF); // a transparent border is no border
    plain->draw();
    EXPECT_EQ(at(32, 32), kBlue);
    EXPECT_EQ(at(16, 32), kBlue);
    EXPECT_EQ(at(47, 32), kBlue);
    EXPECT_EQ(at(14, 32), kBlack);
    EXPECT_EQ(at(49, 32), kBlack);

    // Clockwise order turns the mitres outward: the fill is pulled half a unit inside instead, and the
    // fringe still reaches half a unit beyond the edges.
    clear(0, 0, 0);
    const CCPoint clockwise[] = {ccp(16, 16), ccp(16, 48), ccp(48, 48), ccp(48, 16)};
    CCDrawNode *reversed = CCDrawNode::create();
    reversed->drawPolygon(clockwise, 4, kBlueF, 0, kRedF);
    reversed->draw();
    EXPECT_EQ(at(32, 32), kBlue);
    EXPECT_EQ(at(17, 32), kBlue);
    EXPECT_EQ(at(16, 32), kBlue);
    EXPECT_EQ(at(14, 32), kBlack);
}

TEST_F(DrawNodeTest, BlendsWithPremultipliedAlphaWhateverTheBlendStateWas)
{
    clear(1, 1, 1);
    ccGLBlendFunc(GL_ONE, GL_ZERO); // blending off before the node draws
    CCDrawNode *node = CCDrawNode::create();
    node->drawSegment(ccp(0, 32), ccp(64, 32), 8, ccc4f(0, 0, 1, 0.5f));
    node->draw();
    // The shader premultiplies (0, 0, 1, 0.5) to (0, 0, 0.5, 0.5); (ONE, ONE_MINUS_SRC_ALPHA) over white
    // gives (0.5, 0.5, 1). Straight alpha blending would give 0.25 more blue in the colour only.
    const Pixel p = at(32, 32);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 255);
    GLint src = 0;
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(DrawNodeTest, UploadsOnlyAfterAChangeAndClearDrawsNothing)
{
    ProbeDrawNode *node = ProbeDrawNode::create();
    node->drawSegment(ccp(0, 32), ccp(64, 32), 4, kRedF);
    node->draw();
    EXPECT_EQ(at(32, 32), kRed);

    // Changed behind the node's back: nothing is uploaded, so the old colour is drawn again.
    for (unsigned int i = 0; i < node->count(); ++i)
        node->buffer()[i].colors = ccc4(0, 0, 255, 255);
    clear(0, 0, 0);
    node->draw();
    EXPECT_EQ(at(32, 32), kRed);

    // Any change uploads the whole array.
    node->drawSegment(ccp(32, 0), ccp(32, 8), 1, kBlueF);
    clear(0, 0, 0);
    node->draw();
    EXPECT_EQ(at(32, 32), kBlue);
    EXPECT_EQ(at(32, 4), kBlue);

    // An empty node still issues its (empty) draw call.
    node->clear();
    clear(0, 0, 0);
    const unsigned int draws = g_uNumberOfDraws;
    node->draw();
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_EQ(at(32, 32), kBlack);
    EXPECT_EQ(at(32, 4), kBlack);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawNodeTest, DrawsThroughTheNodeTreeAndFreesItsGLObjects)
{
    CCNode *root = CCNode::create();
    CCDrawNode *node = CCDrawNode::create();
    root->addChild(node);
    node->setPosition(ccp(10, 10));
    node->drawSegment(ccp(0, 0), ccp(20, 0), 2, kRedF);
    root->visit();
    EXPECT_EQ(at(20, 10), kRed) << "drawn in the node's own space";
    EXPECT_EQ(at(20, 0), kBlack);

    ProbeDrawNode *probe = ProbeDrawNode::create();
    probe->retain();
    const GLuint vbo = probe->vbo();
    EXPECT_TRUE(glIsBuffer(vbo));
    CCPoolManager::sharedPoolManager()->pop();
    probe->release();
    EXPECT_FALSE(glIsBuffer(vbo));

    // Later nodes still draw: the state cache does not keep the deleted vertex array.
    clear(0, 0, 0);
    CCDrawNode *again = CCDrawNode::create();
    again->drawSegment(ccp(0, 50), ccp(64, 50), 2, kBlueF);
    again->draw();
    EXPECT_EQ(at(32, 50), kBlue);
}

// ---- Golden image --------------------------------------------------------------------------------------

TEST_F(DrawNodeTest, MixedShapesMatchTheGoldenImage)
{
    clear(0.1f, 0.1f, 0.1f);
    CCDrawNode *node = CCDrawNode::create();
    // A thick line with round caps, a thin diagonal, a bordered triangle and a plain translucent pentagon.
    node->drawSegment(ccp(8, 8), ccp(56, 14), 4, ccc4f(1, 0.5f, 0, 1));
    node->drawSegment(ccp(6, 58), ccp(40, 30), 1.5f, ccc4f(0.3f, 0.8f, 1, 1));
    const CCPoint triangle[] = {ccp(34, 24), ccp(58, 24), ccp(46, 46)};
    node->drawPolygon(triangle, 3, ccc4f(0.2f, 0.6f, 0.2f, 1), 1.5f, ccc4f(1, 1, 1, 1));
    CCPoint pentagon[5];
    for (int i = 0; i < 5; ++i) {
        const float angle = static_cast<float>(M_PI / 2 + i * 2 * M_PI / 5);
        pentagon[i] = ccp(20 + 12 * std::cos(angle), 38 + 12 * std::sin(angle));
    }
    node->drawPolygon(pentagon, 5, ccc4f(0.8f, 0.2f, 0.6f, 0.6f), 0, kClearF);
    node->draw();
    // llvmpipe rasterises deterministically; the tolerance absorbs rounding in other GL drivers.
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "draw/draw_node.png", 2));
}

} // namespace
