/*
 * Tests CCAtlasNode from set-up to rendered pixels: small textures are built in memory, given to
 * nodes, and the nodes' blend function, colour, grid and draw output are checked. The state tests
 * ask the node directly, while the drawing tests put nodes in a scene, let the director run frames
 * and read the surface back. A node has to be initialised with a usable texture and cell size
 * before it has an atlas, and quads can be stored only after that. Two pieces of state lie outside
 * the nodes: the director's content scale factor and the global draw counter, which is therefore
 * compared as a difference around a single visit.
 */
#include "base_nodes/CCAtlasNode.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCImage.h"
#include "shaders/CCShaderCache.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

using Pixel = std::array<uint8_t, 4>;
using Bytes = std::vector<unsigned char>;

// Raw RGBA pixels with the premultiplied flag the test chooses.
class PixelImage : public CCImage
{
public:
    // The flag is written after the base initialiser has succeeded, so the test's choice is the
    // last word on it. On failure it is left alone and false is returned.
    bool init(int width, int height, const Bytes &rgba, bool premultiplied)
    {
        // Raw data has no header to read a size from, so width, height and the 8 bits per channel
        // are passed along. The cast is needed because the parameter is a non-const pointer.
        if (!initWithImageData(const_cast<unsigned char *>(rgba.data()), static_cast<int>(rgba.size()), kFmtRawData,
                               width, height, 8))
            return false;
        m_bPreMulti = premultiplied;
        return true;
    }
};

Ref<CCTexture2D> makeTexture(int width, int height, const Bytes &rgba, bool premultiplied)
{
    Ref<PixelImage> image(new PixelImage());
    EXPECT_TRUE(image->init(width, height, rgba, premultiplied));
    Ref<CCTexture2D> texture(new CCTexture2D());
    EXPECT_TRUE(texture->initWithImage(image.get()));
    return texture;
}

Ref<CCTexture2D> whiteTexture(bool premultiplied)
{
    // 4 x 4 pixels of 4 bytes, 64 in all. Opaque white has the same bytes premultiplied or
    // straight, so two such textures differ in nothing but the flag.
    return makeTexture(4, 4, Bytes(4 * 4 * 4, 0xFF), premultiplied);
}

// A texture of the given size whose pixels do not matter.
Ref<CCTexture2D> blankTexture(unsigned int wide, unsigned int high)
{
    Ref<CCTexture2D> texture(new CCTexture2D());
    // The content size equals the pixel size, so the grid counts in the tests follow directly from
    // the numbers given here.
    EXPECT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, wide, high,
                                      CCSize(static_cast<float>(wide), static_cast<float>(high))));
    return texture;
}

// A quad over the whole texture covering x0..x1, y0..y1 in points.
ccV3F_C4B_T2F_Quad quadAt(float x0, float y0, float x1, float y1)
{
    ccV3F_C4B_T2F_Quad quad = {};
    quad.bl.vertices = {x0, y0, 0};
    quad.br.vertices = {x1, y0, 0};
    quad.tl.vertices = {x0, y1, 0};
    quad.tr.vertices = {x1, y1, 0};
    // v runs downwards, 0 at the top edge and 1 at the bottom, so the first row of the image lands
    // at the top of the quad.
    quad.tl.texCoords = {0, 0};
    quad.bl.texCoords = {0, 1};
    quad.tr.texCoords = {1, 0};
    quad.br.texCoords = {1, 1};
    // White corners add no tint of their own, so a colour seen in the pixel tests comes from the
    // node.
    for (ccV3F_C4B_T2F *v : {&quad.tl, &quad.bl, &quad.tr, &quad.br})
        v->colors = {255, 255, 255, 255};
    return quad;
}

// Widened to int so that a failed comparison prints numbers rather than characters.
std::array<int, 3> rgb(const ccColor3B &c) { return {c.r, c.g, c.b}; }

::testing::AssertionResult near(const Pixel &actual, const Pixel &expected, int tolerance = 2)
{
    for (int i = 0; i < 4; ++i) {
        // The tolerance is inclusive and applies to each channel alone: against 128, 130 passes
        // and 131 fails. It absorbs rounding in the blend.
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << "), expected (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ", " << int(expected[3]) << ")";
    }
    return ::testing::AssertionSuccess();
}

// A 64 x 64 view with the 2D projection: scene points are surface pixels, origin bottom-left.
class AtlasNodeTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr int kSide = 64;

    // pixelAt counts rows from the top, so y is flipped: scene y 8 is row 64 - 1 - 8 = 55.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }

    // A node over `texture` with two quads side by side: x 0..16 and 16..32, y 0..16.
    CCAtlasNode *twoQuadNode(CCTexture2D *texture)
    {
        // The node is autoreleased, so a caller that needs it for longer has to have it retained,
        // as the tests do by adding it to a scene. The atlas exists only once the initialiser has
        // run, and its capacity of 2 covers the indices 0 and 1 written below.
        CCAtlasNode *node = new CCAtlasNode();
        EXPECT_TRUE(node->initWithTexture(texture, 4, 4, 2));
        node->autorelease();
        ccV3F_C4B_T2F_Quad left = quadAt(0, 0, 16, 16), right = quadAt(16, 0, 32, 16);
        node->getTextureAtlas()->updateQuad(&left, 0);
        node->getTextureAtlas()->updateQuad(&right, 1);
        return node;
    }
};

TEST_F(AtlasNodeTest, BlendFunctionAndPremultiplicationFollowTheTexture)
{
    Ref<CCTexture2D> premultiplied = whiteTexture(true), straight = whiteTexture(false);

    struct Case
    {
        const char *name;
        CCTexture2D *texture;
        GLenum src;
        bool modifiesRGB;
    };
    // Premultiplied colours already contain their alpha, so the source factor is GL_ONE; straight
    // ones still need multiplying by GL_SRC_ALPHA.
    const Case cases[] = {
        {"premultiplied", premultiplied.get(), GL_ONE, true},
        {"straight", straight.get(), GL_SRC_ALPHA, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCAtlasNode> node(new CCAtlasNode());
        ASSERT_TRUE(node->initWithTexture(c.texture, 2, 2, 3));
        EXPECT_EQ(node->getBlendFunc().src, c.src);
        EXPECT_EQ(node->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_EQ(node->isOpacityModifyRGB(), c.modifiesRGB);
        EXPECT_EQ(node->getTexture(), c.texture);
        EXPECT_EQ(node->getQuadsToDraw(), 3u);
        EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 3u);
        EXPECT_EQ(rgb(node->getColor()), (std::array<int, 3>{255, 255, 255}));
        EXPECT_EQ(node->getShaderProgram(),
                  CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor));
    }

    // A straight texture forces its blend function; a premultiplied one keeps whatever was set.
    Ref<CCAtlasNode> node(new CCAtlasNode());
    ASSERT_TRUE(node->initWithTexture(premultiplied.get(), 2, 2, 1));
    // This pair matches neither default, so the result after setTexture shows whether the function
    // was replaced or kept.
    node->setBlendFunc({GL_ONE, GL_ONE});
    node->setTexture(straight.get());
    EXPECT_EQ(node->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(node->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_FALSE(node->isOpacityModifyRGB());
    node->setBlendFunc({GL_ONE, GL_ONE});
    node->setTexture(premultiplied.get());
    EXPECT_EQ(node->getBlendFunc().src, GLenum(GL_ONE));
    EXPECT_EQ(node->getBlendFunc().dst, GLenum(GL_ONE));
    EXPECT_TRUE(node->isOpacityModifyRGB());
    EXPECT_EQ(node->getTexture(), premultiplied.get());
}

TEST_F(AtlasNodeTest, TheColourIsPremultipliedByTheOpacityWhileGetColorAnswersItAsGiven)
{
    Ref<CCTexture2D> texture = whiteTexture(true);
    Ref<CCAtlasNode> node(new CCAtlasNode());
    ASSERT_TRUE(node->initWithTexture(texture.get(), 2, 2, 1));

    // Each channel is scaled by 128 / 255 and cut to a whole number: 200 gives 100, 100 gives 50
    // and 50 gives 25.
    node->setOpacity(128);
    node->setColor(ccc3(200, 100, 50));
    EXPECT_EQ(rgb(node->getDisplayedColor()), (std::array<int, 3>{100, 50, 25}));
    EXPECT_EQ(rgb(node->getColor()), (std::array<int, 3>{200, 100, 50}));

    // The full values come back, which they could not if the scaled 100, 50, 25 were the only copy
    // kept.
    node->setOpacity(255);
    EXPECT_EQ(rgb(node->getDisplayedColor()), (std::array<int, 3>{200, 100, 50}));

    // Switching premultiplication off keeps the colour as given, now stored as it is.
    node->setOpacity(128);
    EXPECT_EQ(rgb(node->getDisplayedColor()), (std::array<int, 3>{100, 50, 25}));
    node->setOpacityModifyRGB(false);
    EXPECT_FALSE(node->isOpacityModifyRGB());
    EXPECT_EQ(rgb(node->getColor()), (std::array<int, 3>{200, 100, 50}));
    EXPECT_EQ(rgb(node->getDisplayedColor()), (std::array<int, 3>{200, 100, 50}));
    // If scaling were still on, red would now be 200 x 64 / 255 = 50.
    node->setOpacity(64);
    EXPECT_EQ(rgb(node->getDisplayedColor()), (std::array<int, 3>{200, 100, 50}));
}

TEST_F(AtlasNodeTest, TheGridCountsCellsInPointsOrInPixels)
{
    struct Case
    {
        unsigned int wide, high, cellWide, cellHigh, perRow, perColumn;
    };
    // The division drops partial cells: 100 / 32 gives 3 and 40 / 32 gives 1. A texture smaller
    // than one cell gives 0 by 0, yet the initialiser still succeeds.
    const Case cases[] = {
        {256, 64, 32, 32, 8, 2},
        {100, 40, 32, 32, 3, 1},
        {16, 16, 32, 32, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wide << " x " << c.high);
        Ref<CCTexture2D> texture = blankTexture(c.wide, c.high);
        Ref<CCAtlasNode> node(new CCAtlasNode());
        ASSERT_TRUE(node->initWithTexture(texture.get(), c.cellWide, c.cellHigh, 1));
        EXPECT_EQ(node->getItemsPerRow(), c.perRow);
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn);
    }

    // At 2 pixels a point a 64 x 32 pixel texture is 32 x 16 points.
    director->setContentScaleFactor(2.0f);
    Ref<CCTexture2D> texture = blankTexture(64, 32);
    Ref<CCAtlasNode> inPoints(new CCAtlasNode());
    ASSERT_TRUE(inPoints->initWithTexture(texture.get(), 16, 16, 1));
    EXPECT_EQ(inPoints->getItemsPerRow(), 2u);
    EXPECT_EQ(inPoints->getItemsPerColumn(), 1u);
    inPoints->setIgnoreContentScaleFactor(true);
    EXPECT_EQ(inPoints->getItemsPerRow(), 2u) << "the flag alone recomputes nothing";

    Ref<CCAtlasNode> inPixels(new CCAtlasNode());
    // Set before the initialiser, because that is where the grid is computed: 64 / 16 = 4 and 32 /
    // 16 = 2 in pixels, against 2 and 1 in points.
    inPixels->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(inPixels->initWithTexture(texture.get(), 16, 16, 1));
    EXPECT_EQ(inPixels->getItemsPerRow(), 4u);
    EXPECT_EQ(inPixels->getItemsPerColumn(), 2u);
    // The scale belongs to the director and not to the nodes, so it is put back by hand.
    director->setContentScaleFactor(1.0f);
}

TEST_F(AtlasNodeTest, AMissingTextureOrAnEmptyCellIsRefused)
{
    EXPECT_EQ(CCAtlasNode::create("no/such/tiles.png", 8, 8, 4), nullptr);
    EXPECT_EQ(CCAtlasNode::create(nullptr, 8, 8, 4), nullptr);

    Ref<CCTexture2D> texture = whiteTexture(true);
    // Each dimension is zero in turn, so both are shown to be checked. The refusal leaves no atlas
    // behind.
    for (auto size : {std::array<unsigned, 2>{0, 4}, std::array<unsigned, 2>{4, 0}}) {
        Ref<CCAtlasNode> node(new CCAtlasNode());
        EXPECT_FALSE(node->initWithTexture(texture.get(), size[0], size[1], 1));
        EXPECT_EQ(node->getTextureAtlas(), nullptr);
    }
    Ref<CCAtlasNode> node(new CCAtlasNode());
    EXPECT_FALSE(node->initWithTexture(nullptr, 4, 4, 1));
    EXPECT_EQ(node->getTexture(), nullptr);
    node->draw(); // no atlas: nothing happens
    // With no atlas to hold it, the texture is not taken on and getTexture still answers null.
    node->setTexture(texture.get());
    EXPECT_EQ(node->getTexture(), nullptr);
}

TEST_F(AtlasNodeTest, DrawsItsQuadsWithTheColourUniformInOneCall)
{
    Ref<CCTexture2D> premultiplied = whiteTexture(true), straight = whiteTexture(false);
    CCScene *scene = CCScene::create();
    CCAtlasNode *red = twoQuadNode(premultiplied.get());
    red->setColor(ccc3(255, 0, 0));
    CCAtlasNode *halfPremultiplied = twoQuadNode(premultiplied.get());
    // The rows start at y 0, 20 and 40 and are 16 high, so they do not overlap and each sample
    // below falls in the middle of one quad.
    halfPremultiplied->setPosition(CCPoint(0, 20));
    halfPremultiplied->setColor(ccc3(0, 255, 0));
    halfPremultiplied->setOpacity(128);
    CCAtlasNode *halfStraight = twoQuadNode(straight.get());
    halfStraight->setPosition(CCPoint(0, 40));
    halfStraight->setColor(ccc3(0, 255, 0));
    halfStraight->setOpacity(128);
    // The second quad stays stored in the atlas but is left out of the draw.
    halfStraight->setQuadsToDraw(1);
    for (CCNode *node : {static_cast<CCNode *>(red), static_cast<CCNode *>(halfPremultiplied),
                         static_cast<CCNode *>(halfStraight)})
        scene->addChild(node);

    director->runWithScene(scene);
    frame(); // the scene enters
    // Read after the first frame, so that the difference covers this one visit and not the scene's
    // own drawing.
    const unsigned int before = g_uNumberOfDraws;
    red->visit();
    EXPECT_EQ(g_uNumberOfDraws, before + 1) << "two quads, one draw call";
    frame();

    // Opacity 128 over opaque black leaves 127 of the destination alpha. Premultiplied, the source
    // adds 128, giving 255; straight, it adds 128 x 128 / 255 = 64, giving 191. Green is 128 in
    // both.
    const Pixel black{0, 0, 0, 255};
    EXPECT_TRUE(near(glPixel(8, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(near(glPixel(24, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(near(glPixel(40, 8), black));
    // Half opacity over black: premultiplied and straight textures blend to the same colour.
    EXPECT_TRUE(near(glPixel(8, 28), {0, 128, 0, 255}));
    EXPECT_TRUE(near(glPixel(24, 28), {0, 128, 0, 255}));
    // (The straight blend also scales the destination alpha.)
    EXPECT_TRUE(near(glPixel(8, 48), {0, 128, 0, 191}));
    EXPECT_TRUE(near(glPixel(24, 48), black)) << "only the first quad is drawn";
}

TEST_F(AtlasNodeTest, ANodeWhoseTextureWasTakenAwayDrawsNothing)
{
    Ref<CCTexture2D> texture = whiteTexture(true);
    CCScene *scene = CCScene::create();
    CCAtlasNode *node = twoQuadNode(texture.get());
    scene->addChild(node);
    director->runWithScene(scene);
    frame();
    // Shows that the node did draw beforehand, so the black pixel at the end is due to the missing
    // texture.
    EXPECT_TRUE(near(glPixel(8, 8), {255, 255, 255, 255}));

    node->setTexture(nullptr);
    EXPECT_EQ(node->getTexture(), nullptr);
    const unsigned int before = g_uNumberOfDraws;
    // The node is still in the scene and is visited as usual; it simply issues no draw call.
    node->visit();
    EXPECT_EQ(g_uNumberOfDraws, before);
    // The surface still holds the white quad from the earlier frame until a new one is rendered.
    frame();
    EXPECT_TRUE(near(glPixel(8, 8), {0, 0, 0, 255}));
}

} // namespace
