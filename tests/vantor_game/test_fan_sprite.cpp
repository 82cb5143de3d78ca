// Fan sprite: the vertex rule, drawing as an ordinary sprite below three points, the triangle fan
// (golden images, tolerance 0: the texture is sampled nearest), a new texture rectangle, copies, and the
// 100-point limit.
#include "FanSprite.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GameNodeSceneTest.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCImage.h"
#include "support/EngineRef.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;
using testsupport::Ref;

// Raw RGBA pixels, top row first.
class PixelImage : public CCImage
{
public:
    // The byte count comes from the vector, which holds four bytes per pixel: 32 x 16 pixels make
    // 2048.
    bool init(int width, int height, std::vector<unsigned char> &rgba)
    {
        return initWithImageData(rgba.data(), static_cast<int>(rgba.size()), kFmtRawData, width, height, 8);
    }
};

// Two 16 x 16 frames side by side, each in four quadrants: the left frame red, green / blue, white (top
// row / bottom row), the right frame yellow, cyan / magenta, grey.
Ref<CCTexture2D> twoFrameTexture()
{
    const Pixel left[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    const Pixel right[4] = {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}, {128, 128, 128, 255}};
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Pixel *frame = x < 16 ? left : right;
            // Row and column each pick a half of the frame, and together index its four colours.
            // At x = 24, y = 3 the frame is the right one, the row adds 0 and the column 1 (24 %
            // 16 = 8), which gives cyan.
            const Pixel &p = frame[(y >= 8 ? 2 : 0) + (x % 16 >= 8 ? 1 : 0)];
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    }
    Ref<PixelImage> image(new PixelImage());
    EXPECT_TRUE(image->init(32, 16, rgba));
    Ref<CCTexture2D> texture(new CCTexture2D());
    EXPECT_TRUE(texture->initWithImage(image.get()));
    // The sprites are drawn at three times their size; smoothing would blend colours along the
    // quadrant borders, and the images are compared without tolerance.
    texture->setAliasTexParameters();
    return texture;
}

// Points are fractions of the sprite's size, measured from the bottom left. The first is the hub
// in the centre; the rest run top middle, top right, bottom right, bottom middle, so the three
// triangles sharing the hub cover exactly the right half.
const CCPoint kRightHalf[] = {CCPoint(0.5f, 0.5f), CCPoint(0.5f, 1), CCPoint(1, 1), CCPoint(1, 0), CCPoint(0.5f, 0)};

// A 64 x 64 window; the sprite shows the left frame 48 x 48 in the middle.
class FanSpriteTest : public gamenodetest::GameNodeSceneTest
{
protected:
    // The texture must exist before makeFan(), which hands it to the sprite.
    void SetUp() override
    {
        GameNodeSceneTest::SetUp();
        texture = twoFrameTexture();
        fan = makeFan();
        scene->addChild(fan);
    }

    // The sprite is returned outside the scene, so a test that wants it drawn has to add it. At
    // scale 3 its 16 points span 48, from 8 to 56 in the window on both axes.
    CCFanSprite *makeFan()
    {
        CCFanSprite *sprite = CCFanSprite::create();
        sprite->setTexture(texture.get());
        sprite->setTextureRect(CCRect(0, 0, 16, 16));
        sprite->setScale(3);
        sprite->setPosition(CCPoint(32, 32));
        return sprite;
    }

    void addPoints(CCFanSprite *sprite, const CCPoint *points, int count)
    {
        for (int i = 0; i < count; ++i) {
            sprite->AddFanPoint(&points[i]);
        }
    }

    host::RgbaImage draw()
    {
        frame();
        return capture();
    }

    // Counts y from the bottom, like the sprite's own coordinates, while pixelAt() counts rows
    // from the top: y = 44 is row 19. Call draw() first so that the pixels are current.
    Pixel at(int x, int y) const { return pixelAt(x, 63 - y); }

    Ref<CCTexture2D> texture;
    // A plain pointer: the scene keeps the sprite alive, so a test that removes it must not use it
    // afterwards.
    CCFanSprite *fan = nullptr;
};

const Pixel kBlack{0, 0, 0, 255};

TEST_F(FanSpriteTest, VerticesFollowTheQuad)
{
    const CCPoint point(0.25f, 0.75f);
    fan->AddFanPoint(&point);
    const ccV3F_C4B_T2F &v = fan->getFanVertices()[0];
    const ccV3F_C4B_T2F_Quad quad = fan->getQuad();
    // Positions are in the sprite's unscaled space: 0.25 x 16 = 4 and 0.75 x 16 = 12, without the
    // scale of 3.
    EXPECT_FLOAT_EQ(v.vertices.x, 4.0f);
    EXPECT_FLOAT_EQ(v.vertices.y, 12.0f);
    // Texture coordinates are interpolated between the quad's corners, u along the bottom edge and
    // v along the left one.
    EXPECT_FLOAT_EQ(v.texCoords.u, quad.bl.texCoords.u + 0.25f * (quad.br.texCoords.u - quad.bl.texCoords.u));
    EXPECT_FLOAT_EQ(v.texCoords.v, quad.bl.texCoords.v + 0.75f * (quad.tl.texCoords.v - quad.bl.texCoords.v));
    EXPECT_EQ(v.colors.a, quad.bl.colors.a);

    ccV3F_C4B_T2F same;
    fan->ParsePt(point, &same);
    EXPECT_FLOAT_EQ(same.vertices.x, v.vertices.x);
    EXPECT_FLOAT_EQ(same.texCoords.v, v.texCoords.v);
}

TEST_F(FanSpriteTest, FivePointsDrawTheRightHalf)
{
    addPoints(fan, kRightHalf, 5);
    const host::RgbaImage image = draw();
    EXPECT_TRUE(testsupport::matchesGolden(image, "vantor_game/fan_right_half.png", 0));
    EXPECT_EQ(at(20, 44), kBlack) << "left half not drawn";
    EXPECT_EQ(at(20, 20), kBlack);
    // Window position 44 is (44 - 8) / 3 = 12 in the frame, past the middle at 8, so this is the
    // upper right quadrant; y = 20 gives 4, the lower one.
    EXPECT_EQ(at(44, 44), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(at(44, 20), (Pixel{255, 255, 255, 255}));
}

TEST_F(FanSpriteTest, BelowThreePointsItDrawsAsAnOrdinarySprite)
{
    const host::RgbaImage whole = draw();
    EXPECT_EQ(at(20, 44), (Pixel{255, 0, 0, 255}));
    addPoints(fan, kRightHalf, 2);
    EXPECT_TRUE(testsupport::imagesMatch(draw(), whole, 0, "fan_two_points"));
    // Adds only the third point of the array, completing one triangle: centre, top middle, top
    // right.
    addPoints(fan, kRightHalf + 2, 1);
    // The size check matters little here; the call renders the frame that the next line reads.
    EXPECT_EQ(draw().pixels.size(), whole.pixels.size());
    EXPECT_EQ(at(20, 44), kBlack) << "the third point switches to the fan";
    fan->ClearFanList();
    EXPECT_TRUE(testsupport::imagesMatch(draw(), whole, 0, "fan_cleared"));
}

TEST_F(FanSpriteTest, ANewTextureRectKeepsTheRelativeArea)
{
    addPoints(fan, kRightHalf, 5);
    // The points are not added again: being fractions, they now select the right half of the
    // second frame.
    fan->setTextureRect(CCRect(16, 0, 16, 16));
    const host::RgbaImage image = draw();
    EXPECT_TRUE(testsupport::matchesGolden(image, "vantor_game/fan_second_frame.png", 0));
    EXPECT_EQ(at(20, 44), kBlack);
    EXPECT_EQ(at(44, 44), (Pixel{0, 255, 255, 255}));
    EXPECT_EQ(at(44, 20), (Pixel{128, 128, 128, 255}));
}

TEST_F(FanSpriteTest, CopyAppendsTheOtherSpritesPoints)
{
    addPoints(fan, kRightHalf, 5);
    const host::RgbaImage before = draw();

    CCFanSprite *empty = makeFan();
    // Neither an empty source nor a null one may change the five points already there.
    fan->Copy(empty);
    fan->Copy(nullptr);
    EXPECT_EQ(fan->getFanPoints().size(), 5u);
    EXPECT_TRUE(testsupport::imagesMatch(draw(), before, 0, "fan_copy_empty"));

    // What the editor-file proxy does: an empty sprite takes the points of the original.
    CCFanSprite *copy = makeFan();
    copy->Copy(fan);
    ASSERT_EQ(copy->getFanPoints().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(copy->getFanPoints()[i].equals(kRightHalf[i]));
    }
    // The original has to leave the scene, or it would cover the same pixels and hide a copy that
    // draws nothing.
    fan->removeFromParent();
    scene->addChild(copy);
    EXPECT_TRUE(testsupport::imagesMatch(draw(), before, 0, "fan_copy"));
}

TEST_F(FanSpriteTest, TheHundredAndFirstPointIsRefused)
{
    std::vector<CCPoint> ring;
    ring.push_back(CCPoint(0.5f, 0.5f));
    // With the hub, indices 1 to 99 fill the list to exactly 100. Points alternate between the
    // right and left edges while y climbs by 0.01: (1, 0.01), (0, 0.02) and so on.
    for (unsigned int i = 1; i < CCFanSprite::kMaxFanPoints; ++i) {
        ring.push_back(CCPoint(i % 2 ? 1.0f : 0.0f, static_cast<float>(i) / CCFanSprite::kMaxFanPoints));
    }
    addPoints(fan, ring.data(), static_cast<int>(ring.size()));
    ASSERT_EQ(fan->getFanPoints().size(), 100u);

    const CCPoint extra(0.1f, 0.2f);
    const std::string log = gamenodetest::stdoutOf([&] { fan->AddFanPoint(&extra); });
    EXPECT_NE(log.find("CCFanSprite::AddFanPoint: already 100 fan points; point (0.1, 0.2) refused"), std::string::npos)
        << log;
    EXPECT_EQ(fan->getFanPoints().size(), 100u);

    // A copy stops at the limit too.
    CCFanSprite *other = makeFan();
    // 60 points leave room for 40 of the 100 offered, hence the 60 refused in the message.
    addPoints(other, ring.data(), 60);
    const std::string copyLog = gamenodetest::stdoutOf([&] { other->Copy(fan); });
    EXPECT_NE(copyLog.find("CCFanSprite::Copy: already 100 fan points; the remaining 60 refused"), std::string::npos)
        << copyLog;
    EXPECT_EQ(other->getFanPoints().size(), 100u);
    draw(); // every vertex drawn lies in the buffer

    // The list is still full here, yet the message expected is the one about null, not the one
    // about the limit.
    const std::string nullLog = gamenodetest::stdoutOf([&] { fan->AddFanPoint(nullptr); });
    EXPECT_NE(nullLog.find("CCFanSprite::AddFanPoint: the point is null"), std::string::npos) << nullLog;
}

TEST_F(FanSpriteTest, AMissingImageGivesNoSprite)
{
    EXPECT_EQ(CCFanSprite::create("no/such/image.png"), nullptr);
    EXPECT_EQ(CCFanSprite::create(nullptr), nullptr);
}

} // namespace
