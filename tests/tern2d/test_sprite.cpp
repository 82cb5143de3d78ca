/*
 * Checks how sprites and sprite frames turn textures, rectangles, colours and flags into vertex
 * quads, and how those quads look when drawn. Helpers build small textures from raw bytes with a
 * chosen premultiplied flag, so blend functions and vertex colours can be predicted exactly. Most
 * tests read state back from the sprite, frame or atlas; the drawing tests count draws or render a
 * scene through the director and read its pixels. Objects made with new or copy() are held in Ref
 * for the length of a test. The fixture supplies the director, whose content scale factor one test
 * changes and puts back.
 */
#include "sprite_nodes/CCSprite.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

using Pixel = std::array<uint8_t, 4>;
using Bytes = std::vector<unsigned char>;

// Raw RGBA pixels (top row first) with the premultiplied flag the test chooses.
class PixelImage : public CCImage
{
public:
    // Returns false, leaving the flag alone, when the pixel data is refused. The buffer holds four
    // bytes per pixel, so a 2 x 2 image needs 16 bytes.
    bool init(int width, int height, const Bytes &rgba, bool premultiplied)
    {
        if (!initWithImageData(const_cast<unsigned char *>(rgba.data()), static_cast<int>(rgba.size()), kFmtRawData,
                               width, height, 8))
            return false;
        // Set after the data has been taken in, so the caller's choice is the value the texture
        // code finds.
        m_bPreMulti = premultiplied;
        return true;
    }
};

// Builds a texture through PixelImage, which is the only place the premultiplied flag enters.
// Failures are reported with EXPECT because the fatal ASSERT macros cannot be used in a function
// that returns a value; the caller still receives the texture and carries on.
Ref<CCTexture2D> makeTexture(int width, int height, const Bytes &rgba, bool premultiplied)
{
    // The image is needed only while the texture is being built; its Ref drops it on return.
    Ref<PixelImage> image(new PixelImage());
    EXPECT_TRUE(image->init(width, height, rgba, premultiplied));
    Ref<CCTexture2D> texture(new CCTexture2D());
    EXPECT_TRUE(texture->initWithImage(image.get()));
    return texture;
}

// 4 x 4 pixels in 2 x 2 quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
Bytes checkerPixels()
{
    Bytes rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // x = 2, y = 1 gives right but not bottom, hence green. Splitting at 2 makes each
            // quadrant 2 x 2 pixels, and rows are appended from the top down, the order PixelImage
            // expects.
            const bool right = x >= 2, bottom = y >= 2;
            const Pixel p = !bottom ? (right ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255})
                                    : (right ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 255, 255});
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    }
    return rgba;
}

const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

::testing::AssertionResult near(const Pixel &actual, const Pixel &expected, int tolerance = 2)
{
    // Each channel is judged alone, alpha included, and the limit is inclusive: with tolerance 2,
    // an expected 100 accepts 98 to 102. The first channel that is too far off ends the loop, and
    // the message then prints all four.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << "), expected (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ", " << int(expected[3]) << ")";
    }
    return ::testing::AssertionSuccess();
}

// Widens the byte channels to int, so that a failed comparison prints numbers and not characters.
std::array<int, 4> colourOf(const ccV3F_C4B_T2F &v) { return {v.colors.r, v.colors.g, v.colors.b, v.colors.a}; }

// A 64 x 64 view given to the director with the 2D projection: scene points are surface pixels,
// origin bottom-left.
class SpriteTest : public testsupport::HeadlessDirectorTest
{
protected:
    // Must equal the surface height, because glPixel uses it to flip rows: scene row 0 is capture
    // row 63, and scene row 63 is capture row 0.
    static constexpr int kSide = 64;

    // Pixel (x, y) with the origin bottom-left, as the scene places it.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }
};

// ---- Textures and blending --------------------------------------------------------------------------------

TEST_F(SpriteTest, AnEmptySpriteShowsTheWhiteStandInWithThePremultipliedBlend)
{
    CCSprite *sprite = CCSprite::create();
    ASSERT_NE(sprite, nullptr);
    CCTexture2D *texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, CCTextureCache::sharedTextureCache()->textureForKey(kCCSpriteWhiteTextureKey));
    EXPECT_EQ(texture->getPixelsWide(), 2u);
    EXPECT_EQ(texture->getPixelsHigh(), 2u);
    // The texture is 2 x 2, yet rectangle and content size stay zero. A test that wants a visible
    // white block therefore has to call setTextureRect, as the drawing tests below do.
    EXPECT_TRUE(sprite->getTextureRect().equals(CCRectZero));
    EXPECT_TRUE(sprite->getContentSize().equals(CCSizeZero));
    EXPECT_EQ(sprite->getBlendFunc().src, GLenum(GL_ONE));
    EXPECT_EQ(sprite->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(sprite->getAtlasIndex(), kCCSpriteIndexNotInitialized);

    EXPECT_EQ(CCSprite::create()->getTexture(), texture) << "the stand-in is made once";
    sprite->setTexture(nullptr);
    EXPECT_EQ(sprite->getTexture(), texture);
}

TEST_F(SpriteTest, BlendFunctionAndVertexColoursFollowPremultiplication)
{
    // Opaque white has the same bytes in both conventions, so the two textures differ only in
    // their flag.
    const Bytes white(2 * 2 * 4, 0xFF);
    Ref<CCTexture2D> premultiplied = makeTexture(2, 2, white, true);
    Ref<CCTexture2D> straight = makeTexture(2, 2, white, false);

    // One texture switch and the state it must produce. The colour is what all four vertices
    // carry.
    struct Case
    {
        CCTexture2D *texture;
        GLenum src;
        bool modifiesRGB;
        std::array<int, 4> colour;
    };
    // With opacity 128 a premultiplied texture needs scaled colours: 200 x 128 / 255 = 100, 100
    // gives 50 and 50 gives 25. A straight one keeps 200, 100, 50 and leaves the scaling to the
    // blend function. The third row returns to the first texture, which shows that the unscaled
    // colour was not lost on the way.
    const Case cases[] = {
        {premultiplied.get(), GL_ONE, true, {100, 50, 25, 128}},
        {straight.get(), GL_SRC_ALPHA, false, {200, 100, 50, 128}},
        {premultiplied.get(), GL_ONE, true, {100, 50, 25, 128}},
    };
    // One sprite switched between the textures: each switch sets the blend function and the colours.
    CCSprite *sprite = CCSprite::createWithTexture(premultiplied.get());
    ASSERT_NE(sprite, nullptr);
    // Colour and opacity are set once, before the loop, so later changes in the vertex colours
    // come from setTexture alone.
    sprite->setColor(ccc3(200, 100, 50));
    sprite->setOpacity(128);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.src == GL_ONE ? "premultiplied" : "straight");
        sprite->setTexture(c.texture);
        EXPECT_EQ(sprite->getBlendFunc().src, c.src);
        EXPECT_EQ(sprite->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.modifiesRGB);
        const ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
        for (const ccV3F_C4B_T2F *v : {&quad.tl, &quad.bl, &quad.tr, &quad.br})
            EXPECT_EQ(colourOf(*v), c.colour);
    }
}

TEST_F(SpriteTest, AParentsOpacityReachesTheVertexColours)
{
    CCSprite *parent = CCSprite::create();
    CCSprite *child = CCSprite::create();
    parent->addChild(child);
    // Without this flag the parent's opacity would stay its own. It is switched on while the
    // parent is still at 255, so the child's colours are first seen unscaled.
    parent->setCascadeOpacityEnabled(true);
    child->setColor(ccc3(200, 0, 0));
    EXPECT_EQ(colourOf(child->getQuad().tl), (std::array<int, 4>{200, 0, 0, 255}));
    parent->setOpacity(128);
    EXPECT_EQ(colourOf(child->getQuad().br), (std::array<int, 4>{100, 0, 0, 128}));
}

// ---- Rectangles and frames ------------------------------------------------------------------------------------

TEST_F(SpriteTest, ATrimmedFrameIsPlacedInsideItsUntrimmedSize)
{
    Ref<CCTexture2D> texture(new CCTexture2D());
    // Storage without pixel data is enough here, since the test looks only at sizes and vertices
    // and draws nothing.
    ASSERT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 256, 256, CCSize(256, 256)));
    CCSpriteFrame *frame = CCSpriteFrame::createWithTexture(texture.get(), CCRect(0, 0, 60, 40), false,
                                                            CCPoint(5, -3), CCSize(100, 80));
    CCSprite *sprite = CCSprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(100, 80)));
    EXPECT_TRUE(sprite->getTextureRect().equals(CCRect(0, 0, 60, 40)));
    // The trimmed rectangle is centred in the untrimmed size and then moved by the frame's offset:
    // (100 - 60) / 2 + 5 = 25 and (80 - 40) / 2 - 3 = 17. The quad starts there and spans 60 x 40,
    // so its far corner is (85, 57).
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(25, 17)));
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 25);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, 17);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 85);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 57);

    sprite->setFlipX(true);
    // Flipping mirrors the trimmed part within the full size by negating the offset on that axis:
    // 20 - 5 = 15. For y below, 20 + 3 = 23, while x keeps its flipped value.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(15, 17)));
    sprite->setFlipY(true);
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(15, 23)));
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(100, 80))) << "flipping keeps the untrimmed size";
}

TEST_F(SpriteTest, TextureCoordinatesOfUprightRotatedAndFlippedRectangles)
{
    Ref<CCTexture2D> texture(new CCTexture2D());
    ASSERT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 256, 256, CCSize(256, 256)));
    // The texture is square, so these fractions serve for u and v alike.
    const float u10 = 10 / 256.0f, u20 = 20 / 256.0f, u40 = 40 / 256.0f, u50 = 50 / 256.0f, u60 = 60 / 256.0f;

    // A rotation and flip combination with the coordinates it must give; the name labels failures.
    struct Case
    {
        const char *name;
        bool rotated, flipX, flipY;
        // bl, br, tl, tr as (u, v)
        std::array<float, 8> expected;
    };
    // Upright, the rectangle (10, 20, 30, 40) covers u 10 to 40 and v 20 to 60. Rotated, its width
    // and height change places in the texture: u 10 to 50 and v 20 to 50. A flip in x then swaps
    // the v values, and a flip in y the u values, because the sprite's axes lie crosswise in the
    // texture.
    const Case cases[] = {
        {"upright", false, false, false, {u10, u60, u40, u60, u10, u20, u40, u20}},
        {"upright, flipped in x", false, true, false, {u40, u60, u10, u60, u40, u20, u10, u20}},
        {"upright, flipped in y", false, false, true, {u10, u20, u40, u20, u10, u60, u40, u60}},
        {"rotated", true, false, false, {u10, u20, u10, u50, u50, u20, u50, u50}},
        {"rotated, flipped in x", true, true, false, {u10, u50, u10, u20, u50, u50, u50, u20}},
        {"rotated, flipped in y", true, false, true, {u50, u20, u50, u50, u10, u20, u10, u50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The size is given as the sprite shows it, 30 x 40, even for a rotated frame; only the
        // area read from the texture is turned.
        CCSpriteFrame *frame =
            CCSpriteFrame::createWithTexture(texture.get(), CCRect(10, 20, 30, 40), c.rotated, CCPointZero,
                                             CCSize(30, 40));
        CCSprite *sprite = CCSprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        const ccV3F_C4B_T2F_Quad q = sprite->getQuad();
        // The corners must be listed in the order used by the expected arrays: bl, br, tl, tr.
        const std::array<float, 8> actual = {q.bl.texCoords.u, q.bl.texCoords.v, q.br.texCoords.u, q.br.texCoords.v,
                                             q.tl.texCoords.u, q.tl.texCoords.v, q.tr.texCoords.u, q.tr.texCoords.v};
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(actual[i], c.expected[i]) << "component " << i;
    }
}

TEST_F(SpriteTest, PointsBecomePixelsByTheContentScaleFactor)
{
    Ref<CCTexture2D> texture(new CCTexture2D());
    ASSERT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16)));
    // Set before the frame and sprite are made, so their rectangles are converted with factor 2.
    director->setContentScaleFactor(2.0f);

    CCSpriteFrame *frame = CCSpriteFrame::createWithTexture(texture.get(), CCRect(1, 2, 3, 4));
    // The point rectangle (1, 2, 3, 4) doubles to (2, 4, 6, 8) in pixels. With no untrimmed size
    // given, the frame uses the rectangle's own size.
    EXPECT_TRUE(frame->getRectInPixels().equals(CCRect(2, 4, 6, 8)));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(CCSize(6, 8)));
    EXPECT_TRUE(frame->getOriginalSize().equals(CCSize(3, 4)));
    // The setter takes pixels and the point value follows by halving: (4, -2) becomes (2, -1).
    frame->setOffsetInPixels(CCPoint(4, -2));
    EXPECT_TRUE(frame->getOffset().equals(CCPoint(2, -1)));

    CCSprite *sprite = CCSprite::createWithTexture(texture.get(), CCRect(1, 2, 3, 4));
    ASSERT_NE(sprite, nullptr);
    const ccV3F_C4B_T2F_Quad q = sprite->getQuad();
    // Texture coordinates are pixels over the 16-pixel side: u runs from 2 to 2 + 6 = 8, and v
    // from 4 at the top to 4 + 8 = 12 at the bottom.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 2 / 16.0f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 8 / 16.0f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, 4 / 16.0f);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 12 / 16.0f);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(3, 4))) << "the node stays in points";

    // Describes the sprite's current state as a frame, so the rectangle must survive the trip from
    // points to pixels and back.
    CCSpriteFrame *shown = sprite->displayFrame();
    EXPECT_TRUE(shown->getRectInPixels().equals(CCRect(2, 4, 6, 8)));
    EXPECT_TRUE(shown->getRect().equals(CCRect(1, 2, 3, 4)));
    // The factor belongs to the director and not to the sprite or frame, so it is put back to 1
    // after the checks.
    director->setContentScaleFactor(1.0f);
}

TEST_F(SpriteTest, FramesAreComparedByRectangleTextureAndOffset)
{
    const Bytes white(4 * 4 * 4, 0xFF);
    Ref<CCTexture2D> texture = makeTexture(4, 4, white, true);
    // Same size and same pixels as the first texture, but a different object, so a frame using it
    // must not count as displayed.
    Ref<CCTexture2D> other = makeTexture(4, 4, white, true);
    CCSpriteFrame *frame =
        CCSpriteFrame::createWithTexture(texture.get(), CCRect(1, 1, 2, 2), false, CCPoint(1, 0), CCSize(4, 2));
    CCSprite *sprite = CCSprite::create();
    sprite->setDisplayFrame(frame);
    EXPECT_EQ(sprite->getTexture(), texture.get());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    // A second object with the same values: frames match by content, not by pointer.
    CCSpriteFrame *equal =
        CCSpriteFrame::createWithTexture(texture.get(), CCRect(1, 1, 2, 2), false, CCPoint(1, 0), CCSize(4, 2));
    EXPECT_TRUE(sprite->isFrameDisplayed(equal));
    EXPECT_TRUE(sprite->isFrameDisplayed(sprite->displayFrame()));
    EXPECT_FALSE(sprite->isFrameDisplayed(CCSpriteFrame::createWithTexture(other.get(), CCRect(1, 1, 2, 2), false,
                                                                           CCPoint(1, 0), CCSize(4, 2))));
    // The short form has no offset, so it carries (0, 0) where the displayed frame has (1, 0).
    EXPECT_FALSE(sprite->isFrameDisplayed(CCSpriteFrame::createWithTexture(texture.get(), CCRect(1, 1, 2, 2))));
    EXPECT_FALSE(sprite->isFrameDisplayed(nullptr));

    sprite->setDisplayFrame(nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame)) << "a null frame changes nothing";

    Ref<CCSpriteFrame> copy(static_cast<CCSpriteFrame *>(frame->copy()));
    // The count is still 1 after wrapping, so Ref takes over the reference that copy() returns and
    // adds none of its own.
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->getTexture(), texture.get());
    EXPECT_TRUE(copy->getRectInPixels().equals(frame->getRectInPixels()));
    EXPECT_TRUE(copy->getRect().equals(frame->getRect()));
    EXPECT_TRUE(copy->getOffsetInPixels().equals(frame->getOffsetInPixels()));
    EXPECT_TRUE(copy->getOriginalSize().equals(frame->getOriginalSize()));
    EXPECT_EQ(copy->isRotated(), frame->isRotated());
}

// ---- Files and missing input ---------------------------------------------------------------------------------

TEST_F(SpriteTest, FilesLoadThroughTheTextureCacheAndMissingInputGivesNoSprite)
{
    const std::string path = testsupport::outputDir() + "/sprite_checker.png";
    // Fatal on failure, since the checks that follow load this file.
    ASSERT_TRUE(host::writePng(path, host::RgbaImage{4, 4, checkerPixels()}));

    CCSprite *fromFile = CCSprite::create(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    // Asking the cache for the same path again must return the texture the sprite already uses,
    // not a second upload.
    EXPECT_EQ(fromFile->getTexture(), CCTextureCache::sharedTextureCache()->addImage(path.c_str()));
    EXPECT_TRUE(fromFile->getContentSize().equals(CCSize(4, 4)));
    // Selects the 2 x 2 green quadrant at the top right; the content size follows the rectangle,
    // not the 4 x 4 image.
    CCSprite *part = CCSprite::create(path.c_str(), CCRect(2, 0, 2, 2));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->getContentSize().equals(CCSize(2, 2)));

    // A frame named by file asks the cache each time and holds no texture itself.
    CCSpriteFrame *byName = CCSpriteFrame::create(path.c_str(), CCRect(0, 0, 2, 2));
    EXPECT_EQ(byName->getTexture(), fromFile->getTexture());
    CCSprite *fromNamedFrame = CCSprite::createWithSpriteFrame(byName);
    ASSERT_NE(fromNamedFrame, nullptr);
    EXPECT_EQ(fromNamedFrame->getTexture(), fromFile->getTexture());

    const std::string missing = testsupport::outputDir() + "/no_such_sprite.png";
    EXPECT_EQ(CCSprite::create(missing.c_str()), nullptr);
    EXPECT_EQ(CCSprite::create(missing.c_str(), CCRect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(CCSprite::create(nullptr), nullptr);
    EXPECT_EQ(CCSprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrame(nullptr), nullptr);
    // Making the frame succeeds even though the file does not exist; the failure shows only when
    // the texture is asked for, as null.
    CCSpriteFrame *unloadable = CCSpriteFrame::create(missing.c_str(), CCRect(0, 0, 2, 2));
    EXPECT_EQ(unloadable->getTexture(), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrame(unloadable), nullptr)
        << "a frame whose image cannot be loaded makes no sprite";
    EXPECT_EQ(CCSprite::createWithSpriteFrame(CCSpriteFrame::createWithTexture(nullptr, CCRect(0, 0, 2, 2))),
              nullptr);
}

// ---- Drawing --------------------------------------------------------------------------------------------------

TEST_F(SpriteTest, EachSpriteDrawCountsOneDrawAndASpriteWithoutATextureDrawsNothing)
{
    // The children sit at z -1 and 1, so one is visited before the parent draws itself and the
    // other after it.
    CCSprite *parent = CCSprite::create();
    parent->setTextureRect(CCRect(0, 0, 2, 2));
    parent->addChild(CCSprite::create(), -1);
    parent->addChild(CCSprite::create(), 1);

    // The counter keeps running, so the test compares differences and not absolute values.
    unsigned int before = g_uNumberOfDraws;
    parent->visit();
    // One draw for the parent and one for each child. The children have an empty rectangle and
    // still count.
    EXPECT_EQ(g_uNumberOfDraws, before + 3);

    // Never initialised: no texture and no program.
    Ref<CCSprite> bare(new CCSprite());
    before = g_uNumberOfDraws;
    bare->visit();
    EXPECT_EQ(g_uNumberOfDraws, before);
}

// Stand-alone sprites drawn by the director: a checker (upright, flipped, from a rotated frame), and a
// tinted, half-opaque white drawn once from a premultiplied and once from a straight-alpha texture, each
// partly over a white sprite and partly over the black background. Both alpha conventions must give the
// same result. Tolerance 2 for rounding in the blend.
TEST_F(SpriteTest, StandAloneSpritesRenderWithColourOpacityFlipsAndRotation)
{
    Ref<CCTexture2D> checker = makeTexture(4, 4, checkerPixels(), true);
    // Nearest sampling keeps the enlarged quadrants free of mixed colours, which the exact pixel
    // comparisons below depend on.
    checker->setAliasTexParameters();
    Ref<CCTexture2D> straightWhite = makeTexture(2, 2, Bytes(2 * 2 * 4, 0xFF), false);

    CCScene *scene = CCScene::create();
    CCSprite *upright = CCSprite::createWithTexture(checker.get());
    // Four texels times 4 give a 16 x 16 block centred at (16, 48), covering x 8 to 24 and y 40 to
    // 56. Each quadrant is 8 pixels wide, so (12, 52) is the middle of the red one.
    upright->setScale(4);
    upright->setPosition(CCPoint(16, 48));
    scene->addChild(upright);

    CCSprite *flipped = CCSprite::createWithTexture(checker.get());
    flipped->setScale(4);
    flipped->setFlipX(true);
    flipped->setPosition(CCPoint(48, 48));
    scene->addChild(flipped);

    CCSprite *rotated = CCSprite::createWithSpriteFrame(
        CCSpriteFrame::createWithTexture(checker.get(), CCRect(0, 0, 4, 4), true, CCPointZero, CCSize(4, 4)));
    ASSERT_NE(rotated, nullptr);
    rotated->setScale(4);
    rotated->setPosition(CCPoint(16, 16));
    scene->addChild(rotated);

    // Covers x 32 to 64 and y 8 to 24. It is added before the tints so that they are drawn over
    // it.
    CCSprite *backdrop = CCSprite::create();
    backdrop->setTextureRect(CCRect(0, 0, 2, 2));
    backdrop->setScaleX(16);
    backdrop->setScaleY(8);
    backdrop->setPosition(CCPoint(48, 16));
    scene->addChild(backdrop);

    CCSprite *tints[] = {CCSprite::create(), CCSprite::createWithTexture(straightWhite.get())};
    const float tintX[] = {40, 56};
    for (int i = 0; i < 2; ++i) {
        tints[i]->setTextureRect(CCRect(0, 0, 2, 2));
        tints[i]->setScaleX(4);
        // Each tint is 8 wide and 24 high, covering y 4 to 28. It therefore sticks out of the
        // backdrop by 4 pixels below and above, where the black background shows through.
        tints[i]->setScaleY(12);
        tints[i]->setPosition(CCPoint(tintX[i], 16));
        tints[i]->setColor(ccc3(200, 100, 50));
        tints[i]->setOpacity(128);
        scene->addChild(tints[i]);
    }
    EXPECT_TRUE(tints[0]->isOpacityModifyRGB());
    EXPECT_FALSE(tints[1]->isOpacityModifyRGB());

    // The scene must be running and a frame drawn before capture() or glPixel() can see any of it.
    director->runWithScene(scene);
    frame();

    EXPECT_TRUE(testsupport::matchesGolden(capture(), "sprite/stand_alone_sprites.png", 2));

    EXPECT_EQ(glPixel(12, 52), kRed);
    EXPECT_EQ(glPixel(20, 52), kGreen);
    EXPECT_EQ(glPixel(12, 44), kBlue);
    EXPECT_EQ(glPixel(20, 44), kWhite);
    EXPECT_EQ(glPixel(44, 52), kGreen) << "flipped in x";
    EXPECT_EQ(glPixel(52, 52), kRed);
    // The rotated quad maps its bottom-left corner to the texture's top-left (red), bottom-right
    // to bottom-left (blue), top-left to top-right (green) and top-right to bottom-right (white).
    EXPECT_EQ(glPixel(12, 20), kGreen) << "a rotated frame turns back upright";
    EXPECT_EQ(glPixel(20, 20), kWhite);
    EXPECT_EQ(glPixel(12, 12), kRed);
    EXPECT_EQ(glPixel(20, 12), kBlue);

    // (200, 100, 50) at opacity 128 over black, and over white (255 x (1 - 128/255) added). The colours
    // agree; only the destination alpha tells the blend functions apart (alpha x alpha for straight alpha).
    for (int x : {40, 56}) {
        SCOPED_TRACE(x == 40 ? "premultiplied" : "straight alpha");
        // Destination alpha starts at 255 and keeps 255 x 127 / 255 = 127. Premultiplied blending
        // adds 128, giving 255; straight alpha adds 128 x 128 / 255 = 64, giving 191.
        const uint8_t alpha = x == 40 ? 255 : 191;
        // Row 5 lies below the backdrop, over black; row 16 lies in its middle, over white, where
        // each channel gains 127: 100 + 127 = 227.
        EXPECT_TRUE(near(glPixel(x, 5), {100, 50, 25, alpha}));
        EXPECT_TRUE(near(glPixel(x, 16), {227, 177, 152, alpha}));
    }
}

// The sprite's half of batching: a dirty sprite recomputes its quad relative to its parent and writes it
// into the atlas at its index; an invisible one collapses its quad.
TEST_F(SpriteTest, UpdateTransformWritesTheQuadIntoTheAtlasAtItsIndex)
{
    const Bytes white(8 * 8 * 4, 0xFF);
    Ref<CCTexture2D> texture = makeTexture(8, 8, white, true);
    CCTextureAtlas *atlas = CCTextureAtlas::createWithTexture(texture.get(), 2);
    ASSERT_NE(atlas, nullptr);

    CCSprite *sprite = CCSprite::createWithTexture(texture.get());
    sprite->setPosition(CCPoint(10, 20));
    sprite->setTextureAtlas(atlas);
    // The atlas has room for two quads and starts empty. Writing at index 1 raises its total to 2,
    // which is checked before that quad is read.
    sprite->setAtlasIndex(1);
    sprite->setDirty(true);
    sprite->updateTransform();
    EXPECT_FALSE(sprite->isDirty());
    ASSERT_EQ(atlas->getTotalQuads(), 2u);
    ccV3F_C4B_T2F_Quad written = atlas->getQuads()[1];
    // The 8 x 8 sprite is centred on (10, 20), so its corners in the parent's space are (6, 16)
    // and (14, 24).
    EXPECT_FLOAT_EQ(written.bl.vertices.x, 6);
    EXPECT_FLOAT_EQ(written.bl.vertices.y, 16);
    EXPECT_FLOAT_EQ(written.tr.vertices.x, 14);
    EXPECT_FLOAT_EQ(written.tr.vertices.y, 24);

    sprite->setVisible(false);
    // Marked dirty again because the last update cleared the flag, and the collapsed quad is
    // written only by an update.
    sprite->setDirty(true);
    sprite->updateTransform();
    written = atlas->getQuads()[1];
    for (const ccV3F_C4B_T2F *v : {&written.tl, &written.bl, &written.tr, &written.br}) {
        EXPECT_EQ(v->vertices.x, 0);
        EXPECT_EQ(v->vertices.y, 0);
    }

    // Leaving a batch: no atlas, no index, and the stand-alone vertices again.
    sprite->setBatchNode(nullptr);
    EXPECT_EQ(sprite->getTextureAtlas(), nullptr);
    EXPECT_EQ(sprite->getAtlasIndex(), kCCSpriteIndexNotInitialized);
    // The vertices are in the sprite's own space again, from 0 to 8, with the position (10, 20) no
    // longer included.
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.x, 8);
}

} // namespace
