/*
 * Checks the two meshes a node can be drawn through, the continuous CCGrid3D and the tiled
 * CCTiledGrid3D. One group of tests reads vertices, indices and texture coordinates from the
 * grids, the last two through probe subclasses that open the mesh arrays. The drawing tests hang a
 * grid on a small scene of RectNode children, activate it, render, and look at surface pixels.
 * Nearly all expected numbers derive from the 480 x 320 surface that GridTest asks for, so
 * changing that size invalidates them. In the drawing tests a grid is set on its node and
 * activated before the visit that should go through it.
 */
#include "effects/CCGrid.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "CCCamera.h"
#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "kazmath/GL/matrix.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

// The clear colour in render() is the same opaque black, so kBlack at a pixel means that nothing
// was drawn there.
const Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// Opens the mesh arrays to the tests.
class ProbeGrid3D : public CCGrid3D
{
public:
    // Returned by reference, so the result must not be used after the grid has been released.
    const std::vector<GLushort> &indices() const { return m_indices; }
    const std::vector<GLfloat> &texCoordinates() const { return m_texCoordinates; }
};

class ProbeTiledGrid3D : public CCTiledGrid3D
{
public:
    const std::vector<GLushort> &indices() const { return m_indices; }
    const std::vector<GLfloat> &texCoordinates() const { return m_texCoordinates; }
};

// Fills its content size with a colour.
class RectNode : public CCNode
{
public:
    // The new node's single reference goes to the autorelease pool, so the caller owns nothing and
    // must retain the node or add it to a parent to keep it.
    static RectNode *create(const CCRect &rect, const ccColor4F &color)
    {
        RectNode *node = new RectNode();
        node->init();
        node->setPosition(rect.origin);
        node->setContentSize(rect.size);
        node->m_color = color;
        node->autorelease();
        return node;
    }
    void draw() override
    {
        // Drawn from the node's own origin, because the position set in create() is already part
        // of the modelview matrix during a visit.
        ccDrawSolidRect(CCPointZero, CCPoint(m_obContentSize.width, m_obContentSize.height), m_color);
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelViewAtDraw);
    }
    // Written by draw() only, so it holds no meaningful value until the node has been visited, and
    // each visit overwrites the last one.
    kmMat4 modelViewAtDraw;

private:
    ccColor4F m_color = {1, 1, 1, 1};
};

// A 480 x 320 view given to the director with the 2D projection: scene points are surface pixels,
// origin bottom-left.
class GridTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr int kWidth = 480, kHeight = 320;

    // The cell steps, texture sizes and pixel positions in the tests all follow from this size.
    std::pair<int, int> surfaceSize() const override { return {kWidth, kHeight}; }

    // Clears to opaque black, visits the node and waits for the pixels.
    void render(CCNode *node)
    {
        // The previous picture has to go first: a gap torn into the mesh would otherwise show old
        // pixels instead of black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        node->visit();
        glFinish();
    }

    // Turns a bottom-left y into the top-left row that pixelAt() counts in: y = 0 is row 319, and
    // y = 300 is row 19.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kHeight - 1 - y); }

    // Red on the left half, blue on the right half, a white square in the middle.
    CCNode *halves()
    {
        CCNode *root = CCNode::create();
        root->addChild(RectNode::create(CCRect(0, 0, 240, 320), ccc4f(1, 0, 0, 1)));
        root->addChild(RectNode::create(CCRect(240, 0, 240, 320), ccc4f(0, 0, 1, 1)));
        // Added last so that it covers both halves. It spans x 200 to 280 and y 120 to 200, which
        // puts the red and blue border at x = 240 behind its middle.
        root->addChild(RectNode::create(CCRect(200, 120, 80, 80), ccc4f(1, 1, 1, 1)));
        return root;
    }
};

// ---- Construction and numbering --------------------------------------------------------------------------

TEST_F(GridTest, AWindowOf480By320CapturesIntoA512By512TextureWithItsCellSteps)
{
    // The step is the surface over the cell count: 480 / 15 = 32 and 320 / 10 = 32. The texture
    // sides are the next power of two above 480 and 320, which is 512 for both.
    CCGrid3D *grid = CCGrid3D::create(CCSize(15, 10));
    ASSERT_NE(grid, nullptr);
    CCTexture2D *texture = grid->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 512u);
    EXPECT_EQ(texture->getPixelsHigh(), 512u);
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(CCSize(480, 320)));
    EXPECT_TRUE(grid->getStep().equals(CCPoint(32, 32)));
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_FALSE(grid->isTextureFlipped());

    CCTiledGrid3D *tiled = CCTiledGrid3D::create(CCSize(15, 10));
    ASSERT_NE(tiled, nullptr);
    EXPECT_EQ(tiled->getTexture()->getPixelsWide(), 512u);
    EXPECT_TRUE(tiled->getStep().equals(CCPoint(32, 32)));
}

TEST_F(GridTest, Grid3DNumbersPointsColumnByColumnAndSplitsEachCellInTwoTriangles)
{
    ProbeGrid3D *grid = new ProbeGrid3D();
    ASSERT_TRUE(grid->initWithSize(CCSize(2, 1)));
    // Step (240, 320); point (1, 1) is number 1 x 2 + 1 = 3.
    const ccVertex3F v = grid->vertex(CCPoint(1, 1));
    EXPECT_FLOAT_EQ(v.x, 240);
    EXPECT_FLOAT_EQ(v.y, 320);
    EXPECT_FLOAT_EQ(v.z, 0);
    // Two cells of two triangles each take 2 x 6 = 12 indices.
    ASSERT_EQ(grid->indices().size(), 12u);
    // Cell (1, 0) has the corners 2 (bottom left), 3 (top left), 4 (bottom right) and 5 (top
    // right). Its triangles 2-4-3 and 4-5-3 share the diagonal from 4 to 3. Its indices start at
    // 6, after those of cell (0, 0).
    const GLushort cell10[6] = {2, 4, 3, 4, 5, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid->indices()[6 + i], cell10[i]) << i;
    // Texture coordinates are positions over the power-of-two size.
    EXPECT_FLOAT_EQ(grid->texCoordinates()[3 * 2], 240.0f / 512);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[3 * 2 + 1], 320.0f / 512);
    grid->release();

    // Flipped: the v coordinate runs down from the picture's top.
    CCTexture2D *texture = new CCTexture2D();
    const std::vector<unsigned char> zeros(64 * 64 * 4, 0);
    // The content is 40 x 30 inside a 64 x 64 texture. Steps come from the content, 40 / 2 = 20
    // and 30 / 1 = 30, while texture coordinates divide by 64.
    ASSERT_TRUE(texture->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 64, CCSize(40, 30)));
    ProbeGrid3D *flipped = new ProbeGrid3D();
    ASSERT_TRUE(flipped->initWithSize(CCSize(2, 1), texture, true));
    EXPECT_TRUE(flipped->getStep().equals(CCPoint(20, 30)));
    EXPECT_FLOAT_EQ(flipped->texCoordinates()[3 * 2], 20.0f / 64);
    // Point 3 is at the top, y = 30, so its flipped v is (30 - 30) / 64 = 0. Point 0 at the bottom
    // gets (30 - 0) / 64.
    EXPECT_FLOAT_EQ(flipped->texCoordinates()[3 * 2 + 1], 0.0f);
    EXPECT_FLOAT_EQ(flipped->texCoordinates()[0 * 2 + 1], 30.0f / 64);
    flipped->release();
    texture->release();
}

TEST_F(GridTest, TiledGridNumbersTilesColumnByColumnWithFourCornersEach)
{
    ProbeTiledGrid3D *grid = new ProbeTiledGrid3D();
    ASSERT_TRUE(grid->initWithSize(CCSize(2, 2)));
    // Step (240, 160); tile (1, 0) is number 2.
    const ccQuad3 q = grid->tile(CCPoint(1, 0));
    EXPECT_FLOAT_EQ(q.bl.x, 240);
    EXPECT_FLOAT_EQ(q.bl.y, 0);
    EXPECT_FLOAT_EQ(q.br.x, 480);
    EXPECT_FLOAT_EQ(q.br.y, 0);
    EXPECT_FLOAT_EQ(q.tl.x, 240);
    EXPECT_FLOAT_EQ(q.tl.y, 160);
    EXPECT_FLOAT_EQ(q.tr.x, 480);
    EXPECT_FLOAT_EQ(q.tr.y, 160);
    ASSERT_EQ(grid->indices().size(), 24u);
    // Each tile owns four vertices in the order bl, br, tl, tr, so tile 2 starts at vertex 2 x 4 =
    // 8 and at index 2 x 6 = 12. Nothing is shared with its neighbours, which is what lets tiles
    // move apart.
    const GLushort tile2[6] = {8, 9, 10, 9, 10, 11};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid->indices()[12 + i], tile2[i]) << i;
    // The top-right corner of tile 2.
    EXPECT_FLOAT_EQ(grid->texCoordinates()[2 * 8 + 6], 480.0f / 512);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[2 * 8 + 7], 160.0f / 512);
    grid->release();
}

TEST_F(GridTest, ReuseTakesTheMovedVerticesAsOriginalsOncePerCount)
{
    CCGrid3D *grid = CCGrid3D::create(CCSize(2, 2));
    ASSERT_NE(grid, nullptr);
    const CCPoint p(1, 1);
    // Two copies are allowed, so the third reuse() below must leave both the count and the
    // originals alone.
    grid->setReuseGrid(2);

    grid->setVertex(p, vertex3(1, 2, 3));
    EXPECT_FLOAT_EQ(grid->originalVertex(p).x, 240) << "setVertex leaves the originals";
    grid->reuse();
    EXPECT_EQ(grid->getReuseGrid(), 1);
    EXPECT_FLOAT_EQ(grid->originalVertex(p).x, 1);

    grid->setVertex(p, vertex3(4, 5, 6));
    grid->reuse();
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_FLOAT_EQ(grid->originalVertex(p).y, 5);

    grid->setVertex(p, vertex3(7, 8, 9));
    grid->reuse();
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_FLOAT_EQ(grid->originalVertex(p).z, 6) << "no more copies once the count is used up";

    CCTiledGrid3D *tiled = CCTiledGrid3D::create(CCSize(2, 2));
    ASSERT_NE(tiled, nullptr);
    tiled->setReuseGrid(1);
    ccQuad3 q = tiled->tile(CCPoint(0, 1));
    q.tr.z = 42;
    tiled->setTile(CCPoint(0, 1), q);
    EXPECT_FLOAT_EQ(tiled->originalTile(CCPoint(0, 1)).tr.z, 0);
    tiled->reuse();
    EXPECT_FLOAT_EQ(tiled->originalTile(CCPoint(0, 1)).tr.z, 42);
    EXPECT_EQ(tiled->getReuseGrid(), 0);
}

TEST_F(GridTest, GridSizesThatCannotBeMeshedAreRefused)
{
    // NaN compares false with everything, so a check written only as "size < 1" would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        CCSize size;
        bool grid3D;
        bool tiled;
    };
    // The limit is 65536 vertices. As points, 256 x 256 just fits and 257 x 256 = 65792 does not.
    // As tiles, 128 x 128 x 4 just fits and 129 x 128 x 4 = 66048 does not, though the same size
    // as a continuous mesh needs only 130 x 129 = 16770 points.
    const Case cases[] = {
        {CCSize(1, 1), true, true},
        {CCSize(0, 4), false, false},
        {CCSize(4, 0), false, false},
        {CCSize(-2, 3), false, false},
        {CCSize(2.5f, 3), false, false},
        {CCSize(nan, 3), false, false},
        // 256 x 256 points and 128 x 128 tiles of four are all that 16-bit indices reach.
        {CCSize(255, 255), true, false},
        {CCSize(256, 255), false, false},
        {CCSize(128, 128), true, true},
        {CCSize(129, 128), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        EXPECT_EQ(CCGrid3D::create(c.size) != nullptr, c.grid3D);
        EXPECT_EQ(CCTiledGrid3D::create(c.size) != nullptr, c.tiled);
    }
}

TEST_F(GridTest, PositionsOutsideTheGridAreRefused)
{
    CCGrid3D *grid = CCGrid3D::create(CCSize(2, 2));
    ASSERT_NE(grid, nullptr);
    // Each axis needs its own check. Point (0, 3) would be number 0 x 3 + 3 = 3, which is the
    // valid point (1, 0), and -0.5 would become row 0 if it were truncated before the test.
    const CCPoint outside[] = {CCPoint(3, 0), CCPoint(0, 3), CCPoint(-1, 0), CCPoint(0, -0.5f), CCPoint(1e9f, 0)};
    for (const CCPoint &p : outside) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        grid->setVertex(p, vertex3(9, 9, 9));
        // A refused position reads back as zero, so callers get a value but no sign of the error.
        EXPECT_FLOAT_EQ(grid->vertex(p).x, 0);
        EXPECT_FLOAT_EQ(grid->originalVertex(p).x, 0);
    }
    // The far corner is inside, and nothing above was written anywhere.
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(2, 2)).x, 480);
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(0, 0)).x, 0);
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(0, 0)).z, 0);

    CCTiledGrid3D *tiled = CCTiledGrid3D::create(CCSize(2, 2));
    ASSERT_NE(tiled, nullptr);
    ccQuad3 q = {};
    q.bl.x = 9;
    // A 2 x 2 grid has the tiles 0 to 3; (2, 0) would be number 4, one past the end.
    tiled->setTile(CCPoint(2, 0), q);
    EXPECT_FLOAT_EQ(tiled->tile(CCPoint(2, 0)).br.x, 0);
    EXPECT_FLOAT_EQ(tiled->tile(CCPoint(1, 1)).bl.x, 240);
}

// ---- Drawing through the grid ------------------------------------------------------------------------------

TEST_F(GridTest, AnUntouchedGridDrawsTheSamePixelsAsNoGrid)
{
    struct Case
    {
        ccDirectorProjection projection;
        bool tiled;
    };
    const Case cases[] = {{kCCDirectorProjection2D, false},
                          {kCCDirectorProjection2D, true},
                          {kCCDirectorProjection3D, false},
                          {kCCDirectorProjection3D, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tiled ? "tiled" : "continuous") << ", projection " << c.projection);
        director->setProjection(c.projection);
        CCNode *scene = halves();
        // The reference picture has to be taken before the grid is set, with the same projection
        // and the same scene.
        render(scene);
        const host::RgbaImage plain = capture();
        EXPECT_EQ(glPixel(100, 100), kRed);

        // Both branches need the cast, since the conditional operator finds no common type for two
        // pointers to sibling classes.
        CCGridBase *grid = c.tiled ? static_cast<CCGridBase *>(CCTiledGrid3D::create(CCSize(15, 10)))
                                   : static_cast<CCGridBase *>(CCGrid3D::create(CCSize(15, 10)));
        ASSERT_NE(grid, nullptr);
        scene->setGrid(grid);
        grid->setActive(true);
        // The counter keeps running across renders, so only the difference tells what this one
        // drew.
        const unsigned int draws = g_uNumberOfDraws;
        render(scene);
        EXPECT_EQ(g_uNumberOfDraws - draws, 4u) << "three rectangles and the mesh";
        // Under the perspective projection the mesh lands a fraction of a pixel off the capture, so the
        // square's edges blend a little with their neighbours when the texture is sampled.
        const int tolerance = c.projection == kCCDirectorProjection2D ? 0 : 20;
        EXPECT_TRUE(testsupport::imagesMatch(capture(), plain, tolerance,
                                             c.tiled ? "grid_identity_tiled" : "grid_identity"));
        EXPECT_EQ(glPixel(100, 100), kRed);
        EXPECT_EQ(glPixel(240, 160), (Pixel{255, 255, 255, 255}));
    }
}

TEST_F(GridTest, MovingVerticesMovesThePicture)
{
    CCNode *scene = halves();
    CCGrid3D *grid = CCGrid3D::create(CCSize(2, 1));
    ASSERT_NE(grid, nullptr);
    scene->setGrid(grid);
    grid->setActive(true);

    // The middle column of points moves right: the red half stretches to 360.
    for (int y = 0; y <= 1; ++y) {
        // Only the position changes; the texture coordinates stay, so the picture stretches with
        // the mesh. The left cell now shows 240 columns over 360 pixels: x = 340 samples 340 x 240
        // / 360 = 227, still red. The right cell squeezes 240 into 120: x = 380 samples 240 + 20 x
        // 2 = 280, which is blue.
        ccVertex3F v = grid->originalVertex(CCPoint(1, y));
        v.x += 120;
        grid->setVertex(CCPoint(1, y), v);
    }
    render(scene);
    EXPECT_EQ(glPixel(100, 60), kRed);
    EXPECT_EQ(glPixel(340, 60), kRed);
    EXPECT_EQ(glPixel(380, 60), kBlue);
    EXPECT_EQ(glPixel(470, 300), kBlue);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "grid/stretched.png", 1));
}

TEST_F(GridTest, TilesMoveApartFromEachOther)
{
    CCNode *scene = halves();
    CCTiledGrid3D *grid = CCTiledGrid3D::create(CCSize(2, 1));
    ASSERT_NE(grid, nullptr);
    scene->setGrid(grid);
    grid->setActive(true);

    // The right tile drops by 100: a gap opens at the top right, and the left tile stays.
    ccQuad3 q = grid->originalTile(CCPoint(1, 0));
    q.bl.y -= 100;
    q.br.y -= 100;
    q.tl.y -= 100;
    q.tr.y -= 100;
    grid->setTile(CCPoint(1, 0), q);
    render(scene);
    EXPECT_EQ(glPixel(100, 300), kRed);
    EXPECT_EQ(glPixel(400, 300), kBlack);
    EXPECT_EQ(glPixel(400, 100), kBlue);
    // The white square's right half moved down with its tile.
    EXPECT_EQ(glPixel(260, 170), kBlue);
    EXPECT_EQ(glPixel(260, 70), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(glPixel(220, 170), (Pixel{255, 255, 255, 255}));
}

TEST_F(GridTest, DeactivatingRestoresTheDirectorsViewportAndProjection)
{
    CCGrid3D *grid = CCGrid3D::create(CCSize(2, 2));
    ASSERT_NE(grid, nullptr);
    // The director must be on the 3D projection here; with the 2D one, a grid that restored
    // nothing could still appear to pass.
    director->setProjection(kCCDirectorProjection3D);
    kmMat4 projection3D;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection3D);

    grid->setActive(true);
    grid->set2DProjection();
    // A viewport unlike the director's, so that finding 480 x 320 afterwards proves it was set
    // again by the deactivation.
    glViewport(0, 0, 10, 10);
    grid->setActive(false);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection.mat[i], projection3D.mat[i]) << i;
}

TEST_F(GridTest, AnActiveGridTakesOverTheNodesCamera)
{
    RectNode *node = RectNode::create(CCRect(0, 0, 10, 10), ccc4f(1, 0, 0, 1));
    // Eye and centre share x = 5, so the view only slides sideways without turning. That shows in
    // mat[12], the x translation of a column-major matrix.
    node->getCamera()->setEyeXYZ(5, 0, 10);
    node->getCamera()->setCenterXYZ(5, 0, 0);
    node->visit();
    // Copied now, because the next visit overwrites the recorded matrix.
    const float withCamera = node->modelViewAtDraw.mat[12];

    CCGrid3D *grid = CCGrid3D::create(CCSize(1, 1));
    ASSERT_NE(grid, nullptr);
    node->setGrid(grid);
    grid->setActive(true);
    node->visit();
    // The capture sees the node without its camera; the look-at moves the mesh instead.
    EXPECT_FLOAT_EQ(node->modelViewAtDraw.mat[12], 0);
    EXPECT_NE(withCamera, 0);
}

TEST_F(GridTest, NodesHoldTheirGrid)
{
    CCGrid3D *grid = CCGrid3D::create(CCSize(1, 1));
    ASSERT_NE(grid, nullptr);
    // Held by the test itself, so that the count can still be read once the node has let go.
    grid->retain();
    const unsigned int base = grid->retainCount();
    {
        CCNode *node = new CCNode();
        node->setGrid(grid);
        EXPECT_EQ(node->getGrid(), grid);
        EXPECT_EQ(grid->retainCount(), base + 1);
        // Setting the same grid again must leave the count balanced; a second retain would leak
        // the grid when the node dies.
        node->setGrid(grid);
        EXPECT_EQ(grid->retainCount(), base + 1);
        // The node was made with new and never autoreleased, so this release destroys it at once
        // and gives back its reference to the grid.
        node->release();
    }
    EXPECT_EQ(grid->retainCount(), base);
    grid->release();
}

} // namespace
