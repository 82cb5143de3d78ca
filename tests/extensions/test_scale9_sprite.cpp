// Nine-slice sprites: the cut into nine parts (derived, given and inset-built insets, rotated frames),
// colour and opacity across cuts, the lazy layout, refusals, and a rendered stretch with unscaled corners.
#include "GUI/CCControlExtension/CCScale9Sprite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cocoa/CCArray.h"
#include "image/PngFile.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/HeadlessDirector.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Tags of the parts in the batch node.
enum { kCentre = 0, kTop = 1, kLeft = 2, kRight = 3, kBottom = 4, kTopRight = 5, kTopLeft = 6, kBottomRight = 7, kBottomLeft = 8 };

struct Rgb
{
    uint8_t r, g, b;
};
// The nine regions of the 30 x 60 test image cut at (10, 20, 10, 20), row by row from the top.
const Rgb kRegion[9] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},  // top-left, top, top-right
                        {255, 255, 0}, {255, 255, 255}, {255, 0, 255}, // left, centre, right
                        {0, 255, 255}, {128, 0, 0},   {0, 128, 0}};   // bottom-left, bottom, bottom-right

::testing::AssertionResult rectIs(const CCRect &actual, float x, float y, float w, float h)
{
    // Returns an assertion result with text, not a bool, so a failing EXPECT_TRUE prints the
    // rectangle found next to the one expected.
    if (actual.equals(CCRect(x, y, w, h))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.origin.x << ", " << actual.origin.y << ", "
                                         << actual.size.width << ", " << actual.size.height << "), expected (" << x
                                         << ", " << y << ", " << w << ", " << h << ")";
}

// Gives each test a freshly written nine-colour PNG in a private directory under /tmp, on top of
// the headless director. Sprites are made from that path, and since each region has its own
// colour, a wrong cut shows up in the rendered pixels as well as in the rectangles.
class Scale9SpriteTest : public testsupport::HeadlessDirectorTest
{
protected:
    // Leaves a margin of 10 pixels around the 200 x 100 sprite that the rendering test puts at
    // (10, 10), so that it can also probe outside the sprite.
    std::pair<int, int> surfaceSize() const override { return {220, 120}; }

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/scale9-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        image = dir + "/nine.png";
        host::RgbaImage pixels;
        pixels.width = 30;
        pixels.height = 60;
        pixels.pixels.resize(30 * 60 * 4);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 30; ++x) {
                // Integer division picks the region: the pixel (25, 45) gives (45 / 20) * 3 + 25 /
                // 10 = 6 + 2 = 8, the bottom-right colour. Row 0 is the top of the image, as in
                // kRegion.
                const Rgb c = kRegion[(y / 20) * 3 + x / 10];
                uint8_t *p = &pixels.pixels[(y * 30 + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        }
        ASSERT_TRUE(host::writePng(image, pixels));
    }

    void TearDown() override
    {
        // rmdir removes only an empty directory, so the image goes first. A test that writes more
        // files into dir has to delete them itself.
        std::remove(image.c_str());
        rmdir(dir.c_str());
        HeadlessDirectorTest::TearDown();
    }

    // Finds a part through the batch node, which holds all nine as children. Call it only on a
    // sprite that has an image: without one getScale9Image() is null. The cast is unchecked and
    // relies on each tagged child being a CCSprite.
    static CCSprite *part(CCScale9Sprite *sprite, int tag)
    {
        return static_cast<CCSprite *>(sprite->getScale9Image()->getChildByTag(tag));
    }

    ::testing::AssertionResult pixelIs(int glX, int glY, Rgb expected)
    {
        // Probes are given with y counted from the bottom, as nodes are placed, while pixelAt
        // counts rows from the top. On the surface of height 120, y = 27 becomes row 120 - 1 - 27
        // = 92.
        const auto p = pixelAt(glX, surfaceSize().second - 1 - glY);
        // Allows 8 steps of rounding per channel. Any two region colours differ by at least 127 in
        // some channel, as (255, 0, 0) and (128, 0, 0) do, so the tolerance cannot take one region
        // for another.
        if (std::abs(p[0] - expected.r) <= 8 && std::abs(p[1] - expected.g) <= 8 && std::abs(p[2] - expected.b) <= 8) {
            return ::testing::AssertionSuccess();
        }
        // The int conversions matter: a uint8_t would be streamed as a character instead of a
        // number.
        return ::testing::AssertionFailure() << "pixel (" << glX << ", " << glY << ") is " << int(p[0]) << ", "
                                             << int(p[1]) << ", " << int(p[2]) << "; expected " << int(expected.r)
                                             << ", " << int(expected.g) << ", " << int(expected.b);
    }

    std::string dir;
    std::string image;
};

TEST_F(Scale9SpriteTest, ZeroInsetsCutTheMiddleThirdAndAreReportedAsGiven)
{
    CCScale9Sprite *sprite = CCScale9Sprite::create(image.c_str());
    ASSERT_NE(sprite, nullptr);
    // An all-zero rectangle asks for derived insets. The cut uses thirds of the 30 x 60 image,
    // (10, 20, 10, 20), but the getter still answers with the zeros that were given.
    EXPECT_TRUE(rectIs(sprite->getCapInsets(), 0, 0, 0, 0));
    EXPECT_TRUE(sprite->getOriginalSize().equals(CCSize(30, 60)));
    EXPECT_TRUE(sprite->getPreferredSize().equals(CCSize(30, 60)));
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(30, 60)));
    EXPECT_TRUE(sprite->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    ASSERT_EQ(sprite->getChildrenCount(), 1u);
    EXPECT_EQ(sprite->getChildren()->objectAtIndex(0), sprite->getScale9Image());
    ASSERT_EQ(sprite->getScale9Image()->getChildrenCount(), 9u);

    struct Case
    {
        int tag;
        float x, y, w, h;
        int z;
    };
    // Texture rectangles count y downwards, so the top row starts at 0 and the bottom row at 40.
    // The z order rises from centre (0) over edges (1) to corners (2), which puts the corners in
    // front wherever parts overlap.
    const Case cases[] = {{kTopLeft, 0, 0, 10, 20, 2},     {kTop, 10, 0, 10, 20, 1},    {kTopRight, 20, 0, 10, 20, 2},
                          {kLeft, 0, 20, 10, 20, 1},       {kCentre, 10, 20, 10, 20, 0}, {kRight, 20, 20, 10, 20, 1},
                          {kBottomLeft, 0, 40, 10, 20, 2}, {kBottom, 10, 40, 10, 20, 1}, {kBottomRight, 20, 40, 10, 20, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        CCSprite *piece = part(sprite, c.tag);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(rectIs(piece->getTextureRect(), c.x, c.y, c.w, c.h));
        EXPECT_FALSE(piece->isTextureRectRotated());
        EXPECT_EQ(piece->getZOrder(), c.z);
    }

    // A given rect is cut inside the texture; given insets are used as they stand.
    CCScale9Sprite *given = CCScale9Sprite::create(image.c_str(), CCRect(0, 20, 30, 40), CCRect(5, 4, 20, 30));
    ASSERT_NE(given, nullptr);
    // Insets count from the corner of the given rectangle, not of the texture. The centre starts
    // at (0 + 5, 20 + 4); the bottom-right part starts at (5 + 20, 20 + 4 + 30) = (25, 54) and
    // keeps the rest, 30 - 25 = 5 by 40 - 34 = 6.
    EXPECT_TRUE(rectIs(part(given, kTopLeft)->getTextureRect(), 0, 20, 5, 4));
    EXPECT_TRUE(rectIs(part(given, kCentre)->getTextureRect(), 5, 24, 20, 30));
    EXPECT_TRUE(rectIs(part(given, kBottomRight)->getTextureRect(), 25, 54, 5, 6));
    EXPECT_TRUE(rectIs(given->getCapInsets(), 5, 4, 20, 30));
}

TEST_F(Scale9SpriteTest, InsetSettersRecutAndKeepTheContentSize)
{
    CCScale9Sprite *sprite = CCScale9Sprite::create(image.c_str());
    sprite->setPreferredSize(CCSize(90, 80));
    sprite->setInsetLeft(4);
    sprite->setInsetTop(6);
    sprite->setInsetRight(8);
    sprite->setInsetBottom(10);
    // The four distances become a rectangle: x = left 4, y = top 6, width 30 - 4 - 8 = 18, height
    // 60 - 6 - 10 = 44. The bottom-right part then begins at (4 + 18, 6 + 44) = (22, 50).
    EXPECT_TRUE(rectIs(sprite->getCapInsets(), 4, 6, 18, 44));
    EXPECT_TRUE(rectIs(part(sprite, kCentre)->getTextureRect(), 4, 6, 18, 44));
    EXPECT_TRUE(rectIs(part(sprite, kBottomRight)->getTextureRect(), 22, 50, 8, 10));
    // A recut must not fall back to the size of the image, 30 x 60; the preferred size set before
    // the insets stays.
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(90, 80)));
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), 10);

    // All four back to 0: the middle third again.
    for (auto set : {&CCScale9Sprite::setInsetLeft, &CCScale9Sprite::setInsetTop, &CCScale9Sprite::setInsetRight,
                     &CCScale9Sprite::setInsetBottom}) {
        (sprite->*set)(0);
    }
    // By the formula above, four zeros would give (0, 0, 30, 60), a centre covering the whole
    // image. They are reported as the zero rectangle instead, which brings back the derived
    // thirds.
    EXPECT_TRUE(rectIs(sprite->getCapInsets(), 0, 0, 0, 0));
    EXPECT_TRUE(rectIs(part(sprite, kCentre)->getTextureRect(), 10, 20, 10, 20));

    // Insets reaching past the rectangle are brought inside it: no part has a negative size.
    sprite->setCapInsets(CCRect(20, 50, 40, 30));
    // The centre asked for ends at x = 60 and y = 80, outside the 30 x 60 image, so it is
    // shortened to 30 - 20 = 10 by 60 - 50 = 10. The right column and bottom row are left with
    // size 0, which is allowed; below 0 is not.
    for (int tag = 0; tag < 9; ++tag) {
        const CCRect r = part(sprite, tag)->getTextureRect();
        EXPECT_GE(r.size.width, 0) << tag;
        EXPECT_GE(r.size.height, 0) << tag;
    }
    EXPECT_TRUE(rectIs(part(sprite, kCentre)->getTextureRect(), 20, 50, 10, 10));
}

TEST_F(Scale9SpriteTest, ARotatedFrameIsCutInItsTurnedRectangle)
{
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(image.c_str());
    ASSERT_NE(texture, nullptr);
    // A 20 x 30 frame stored turned at (2, 4): it covers 30 x 20 texels of the atlas.
    CCSpriteFrame *frame = CCSpriteFrame::createWithTexture(texture, CCRect(2, 4, 20, 30), true, CCPointZero,
                                                            CCSize(20, 30));
    CCScale9Sprite *sprite = CCScale9Sprite::createWithSpriteFrame(frame, CCRect(5, 10, 10, 10));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(20, 30)));
    // origin = (rect x + rect height - piece y - piece height, rect y + piece x)
    struct Case
    {
        int tag;
        float x, y, w, h;
    };
    // With the rectangle (2, 4, 20, 30), the top-left piece (0, 0, 5, 10) lands at x = 2 + 30 - 0
    // - 10 = 22, y = 4 + 0. The bottom-right piece (15, 20, 5, 10) lands at x = 2 + 30 - 20 - 10 =
    // 2, y = 4 + 15 = 19. Width and height stay as in the upright frame; the rotated flag tells
    // that they are turned in the atlas.
    for (const Case &c : {Case{kTopLeft, 22, 4, 5, 10}, Case{kCentre, 12, 9, 10, 10}, Case{kBottomRight, 2, 19, 5, 10}}) {
        SCOPED_TRACE(c.tag);
        EXPECT_TRUE(rectIs(part(sprite, c.tag)->getTextureRect(), c.x, c.y, c.w, c.h));
        EXPECT_TRUE(part(sprite, c.tag)->isTextureRectRotated());
    }

    // Insets of a rotated frame are turned too: (bottom, left, W - right - left, H - top - bottom).
    sprite->setInsetLeft(3);
    sprite->setInsetTop(4);
    sprite->setInsetRight(5);
    sprite->setInsetBottom(6);
    // Worked out for the 20 x 30 frame: bottom 6, left 3, then 20 - 5 - 3 = 12 and 30 - 4 - 6 =
    // 20.
    EXPECT_TRUE(rectIs(sprite->getCapInsets(), 6, 3, 12, 20));

    // The resizable copy keeps the turned rectangle, and leaves this sprite its parts.
    CCScale9Sprite *copy = sprite->resizableSpriteWithCapInsets(CCRect(5, 10, 10, 10));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getScale9Image(), sprite->getScale9Image());
    EXPECT_EQ(copy->getScale9Image()->getTexture(), texture);
    // The same insets as in the first cut give the same part again, although the source sprite has
    // been recut since. The copy therefore starts from the frame's rectangle and not from the
    // current parts.
    EXPECT_TRUE(rectIs(part(copy, kTopLeft)->getTextureRect(), 22, 4, 5, 10));
    EXPECT_TRUE(part(copy, kTopLeft)->isTextureRectRotated());
    EXPECT_EQ(sprite->getScale9Image()->getChildrenCount(), 9u);
    // A node has one parent at a time, so a copy that took over this batch node would have pulled
    // it away from the sprite.
    EXPECT_EQ(sprite->getScale9Image()->getParent(), sprite);

    // A new frame resets the insets and takes the frame's size.
    sprite->setPreferredSize(CCSize(100, 100));
    sprite->setSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 30, 40)));
    EXPECT_FLOAT_EQ(sprite->getInsetLeft() + sprite->getInsetTop() + sprite->getInsetRight() + sprite->getInsetBottom(), 0);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(30, 40)));
    EXPECT_FALSE(part(sprite, kTopLeft)->isTextureRectRotated());
}

TEST_F(Scale9SpriteTest, ColourAndOpacitySurviveARecutButNeedAnImage)
{
    // The sprite made without arguments has no batch node and no parts. The setters then have
    // nothing to write to, and the getters answer with full white, full opacity and no
    // modification of the RGB values.
    CCScale9Sprite *empty = CCScale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    empty->setColor(ccc3(10, 20, 30));
    empty->setOpacity(40);
    empty->setOpacityModifyRGB(true);
    EXPECT_EQ(empty->getColor().r, 255) << "without an image nothing is stored";
    EXPECT_EQ(empty->getOpacity(), 255);
    EXPECT_FALSE(empty->isOpacityModifyRGB());
    EXPECT_EQ(empty->getScale9Image(), nullptr);
    empty->visit(); // nothing to lay out or draw

    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(image.c_str());
    empty->setSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 30, 60)));
    EXPECT_EQ(part(empty, kCentre)->getColor().r, 255) << "the first cut does not apply earlier values";

    empty->setColor(ccc3(10, 20, 30));
    empty->setOpacity(40);
    empty->setCapInsets(CCRect(1, 1, 28, 58));
    EXPECT_EQ(empty->getColor().g, 20);
    EXPECT_EQ(empty->getOpacity(), 40);
    // The values were set before this cut, so each of the nine parts has to carry them over; a
    // part left at the default would show 255 here.
    for (int tag = 0; tag < 9; ++tag) {
        EXPECT_EQ(part(empty, tag)->getColor().b, 30) << tag;
        EXPECT_EQ(part(empty, tag)->getOpacity(), 40) << tag;
    }

    // A cascading parent's values replace the sprite's own.
    empty->updateDisplayedOpacity(100);
    empty->updateDisplayedColor(ccc3(1, 2, 3));
    EXPECT_EQ(empty->getOpacity(), 100);
    EXPECT_EQ(part(empty, kTop)->getColor().g, 2);
}

TEST_F(Scale9SpriteTest, MissingImagesAndFramesMakeNoSprite)
{
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(image.c_str());
    const std::string missing = dir + "/missing.png";
    EXPECT_EQ(CCScale9Sprite::create(missing.c_str()), nullptr);
    EXPECT_EQ(CCScale9Sprite::create(missing.c_str(), CCRect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(CCScale9Sprite::create(CCRect(1, 1, 2, 2), missing.c_str()), nullptr);
    EXPECT_EQ(CCScale9Sprite::create(nullptr), nullptr);
    EXPECT_EQ(CCScale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(CCScale9Sprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(CCScale9Sprite::create()->resizableSpriteWithCapInsets(CCRectZero), nullptr);

    CCScale9Sprite *sprite = CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 30, 60)));
    ASSERT_NE(sprite, nullptr);
    sprite->setSpriteFrame(nullptr); // refused: the image stays
    EXPECT_TRUE(sprite->getOriginalSize().equals(CCSize(30, 60)));
    // A null batch node is refused before the old parts are touched, so the nine children are
    // still there afterwards.
    EXPECT_FALSE(sprite->updateWithBatchNode(nullptr, CCRectZero, false, CCRectZero));
    EXPECT_EQ(sprite->getScale9Image()->getChildrenCount(), 9u);
}

TEST_F(Scale9SpriteTest, LayoutIsLazyAndACentreWithoutWidthIsNotDividedBy)
{
    CCScale9Sprite *sprite = CCScale9Sprite::create(image.c_str());
    sprite->setPreferredSize(CCSize(200, 100));
    EXPECT_FLOAT_EQ(part(sprite, kCentre)->getScaleX(), 1.0f) << "nothing moves before the next visit";
    sprite->visit();
    // The centre fills what the unscaled borders leave: (200 - 10 - 10) / 10 = 18 across and (100
    // - 20 - 20) / 20 = 3 upwards. The edges are stretched along one axis only, the top by 18 and
    // the right by 3.
    EXPECT_FLOAT_EQ(part(sprite, kCentre)->getScaleX(), 18.0f);
    EXPECT_FLOAT_EQ(part(sprite, kCentre)->getScaleY(), 3.0f);
    // Positions count y upwards from the sprite's bottom-left corner: the right column starts at
    // 200 - 10 = 190, the middle row at 20 and the top row at 100 - 20 = 80.
    EXPECT_TRUE(part(sprite, kBottomRight)->getPosition().equals(CCPoint(190, 0)));
    EXPECT_TRUE(part(sprite, kTopLeft)->getPosition().equals(CCPoint(0, 80)));
    EXPECT_TRUE(part(sprite, kRight)->getPosition().equals(CCPoint(190, 20)));
    EXPECT_FLOAT_EQ(part(sprite, kRight)->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(part(sprite, kTop)->getScaleX(), 18.0f);

    // Smaller than its borders: negative scales, as laid out, not clamped.
    sprite->setContentSize(CCSize(10, 30));
    sprite->visit();
    // The borders need 20 of the 10 available, so the scale is (10 - 20) / 10 = -1.
    EXPECT_FLOAT_EQ(part(sprite, kCentre)->getScaleX(), -1.0f);

    // No centre column: the borders still reach the edges and nothing becomes infinite.
    sprite->setCapInsets(CCRect(15, 20, 0, 20));
    sprite->setContentSize(CCSize(100, 60));
    sprite->visit();
    EXPECT_TRUE(part(sprite, kBottomRight)->getPosition().equals(CCPoint(85, 0)));
    EXPECT_TRUE(std::isfinite(part(sprite, kCentre)->getScaleX()));
    EXPECT_TRUE(std::isfinite(part(sprite, kTop)->getScaleX()));
}

TEST_F(Scale9SpriteTest, StretchedItKeepsItsCornersUnscaled)
{
    CCScene *scene = CCScene::create();
    // The zero rectangle stands for the whole texture; the insets match the borders of kRegion, so
    // each part shows exactly one colour.
    CCScale9Sprite *sprite = CCScale9Sprite::create(image.c_str(), CCRectZero, CCRect(10, 20, 10, 20));
    ASSERT_NE(sprite, nullptr);
    // The default anchor is the middle, which would centre the sprite on (10, 10) and push most of
    // it off the surface.
    sprite->setAnchorPoint(CCPointZero);
    sprite->setPosition(CCPoint(10, 10));
    sprite->setPreferredSize(CCSize(200, 100)); // covers (10, 10) to (210, 110)
    scene->addChild(sprite);
    runScene(scene);

    // Each corner ends 10 x 20 from its edges: probes 2 pixels either side of its inner borders.
    EXPECT_TRUE(pixelIs(17, 27, kRegion[6])) << "bottom-left";
    EXPECT_TRUE(pixelIs(19, 20, kRegion[6])) << "bottom-left, its last column";
    // The bottom edge spreads 10 texels over 180 pixels, 18 each, so linear filtering can mix in
    // the corner's colour for up to 9 pixels past the border at x = 20. The probe at 32 lies
    // beyond that, as the one at 188 does before the border at 200.
    EXPECT_TRUE(pixelIs(32, 20, kRegion[7])) << "bottom, right of the corner";
    EXPECT_TRUE(pixelIs(15, 32, kRegion[3])) << "left, above the corner";
    EXPECT_TRUE(pixelIs(202, 92, kRegion[2])) << "top-right";
    EXPECT_TRUE(pixelIs(200, 100, kRegion[2])) << "top-right, its first column";
    EXPECT_TRUE(pixelIs(188, 100, kRegion[1])) << "top, left of the corner";
    EXPECT_TRUE(pixelIs(205, 87, kRegion[5])) << "right, below the corner";
    EXPECT_TRUE(pixelIs(12, 107, kRegion[0])) << "top-left";
    EXPECT_TRUE(pixelIs(207, 12, kRegion[8])) << "bottom-right";
    EXPECT_TRUE(pixelIs(110, 60, kRegion[4])) << "centre";
    EXPECT_TRUE(pixelIs(5, 60, Rgb{0, 0, 0})) << "outside";
    EXPECT_TRUE(pixelIs(212, 60, Rgb{0, 0, 0})) << "outside";
}

} // namespace
