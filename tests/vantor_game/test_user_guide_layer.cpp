// Tutorial mask: a dark layer with rectangular holes, drawn through the stencil of the headless
// surface and compared with golden images (tolerance 2 per channel for the blend's rounding).
#include "UserGuideLayer.h"

#include <gtest/gtest.h>

#include <array>

#include "GameNodeSceneTest.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "misc_nodes/CCClippingNode.h"
#include "support/ImageCompare.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

// A 64 x 64 window: a red floor with a green square, and the mask over all of it.
class UserGuideLayerTest : public gamenodetest::GameNodeSceneTest
{
protected:
    void SetUp() override
    {
        GameNodeSceneTest::SetUp();
        scene->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), 64, 64));
        CCLayerColor *square = CCLayerColor::create(ccc4(0, 255, 0, 255), 16, 16);
        square->setPosition(CCPoint(24, 24));
        scene->addChild(square);
    }

    UserGuideLayer *addMask(char alpha)
    {
        UserGuideLayer *mask = UserGuideLayer::create(alpha, 64, 64);
        scene->addChild(mask);
        return mask;
    }

    host::RgbaImage draw()
    {
        frame();
        return capture();
    }

    // GL coordinates, origin bottom left.
    Pixel at(int x, int y) const { return pixelAt(x, 63 - y); }
};

TEST_F(UserGuideLayerTest, TwoOverlappingHolesShowTheirUnionAndDarkenTheRest)
{
    UserGuideLayer *mask = addMask(static_cast<char>(128));
    EXPECT_EQ(mask->getDarkLayer()->getOpacity(), 128);
    EXPECT_TRUE(mask->getClipper()->isInverted());

    mask->addChipRect(CCRect(8, 8, 24, 24));
    mask->addChipRect(CCRect(20, 20, 24, 24));
    const host::RgbaImage image = draw();
    EXPECT_TRUE(testsupport::matchesGolden(image, "vantor_game/mask_two_holes.png", 2));
    EXPECT_EQ(at(10, 10), (Pixel{255, 0, 0, 255})) << "in the first hole";
    EXPECT_EQ(at(28, 28), (Pixel{0, 255, 0, 255})) << "where the holes overlap";
    EXPECT_EQ(at(42, 42), (Pixel{255, 0, 0, 255})) << "in the second hole";
    EXPECT_NEAR(at(50, 10)[0], 127, 1) << "outside: darkened";
    EXPECT_NEAR(at(10, 50)[0], 127, 1);
}

TEST_F(UserGuideLayerTest, ClearChipDarkensAllAndNewHolesWork)
{
    UserGuideLayer *mask = addMask(static_cast<char>(128));
    mask->addChipRect(CCRect(8, 8, 24, 24));
    draw();
    mask->clearChip();
    const host::RgbaImage dark = draw();
    EXPECT_NEAR(at(10, 10)[0], 127, 1);
    EXPECT_NEAR(at(32, 32)[1], 127, 1);
    EXPECT_NEAR(at(60, 60)[0], 127, 1);

    mask->addChipRect(CCRect(36, 20, 20, 12));
    const host::RgbaImage image = draw();
    EXPECT_TRUE(testsupport::matchesGolden(image, "vantor_game/mask_after_clear.png", 2));
    EXPECT_EQ(at(40, 25), (Pixel{255, 0, 0, 255}));
    EXPECT_NEAR(at(10, 10)[0], 127, 1) << "the old hole is gone";
}

TEST_F(UserGuideLayerTest, AlphaZeroIsInvisible)
{
    const host::RgbaImage plain = draw();
    UserGuideLayer *mask = addMask(0);
    mask->addChipRect(CCRect(8, 8, 10, 10));
    EXPECT_TRUE(testsupport::imagesMatch(draw(), plain, 0, "mask_alpha_zero"));
}

TEST_F(UserGuideLayerTest, TheAlphaKeepsItsLowEightBits)
{
    // The scripts hand the opacity over as a C char: 255 arrives as -1 and must stay fully opaque.
    UserGuideLayer *mask = addMask(static_cast<char>(255));
    EXPECT_EQ(mask->getDarkLayer()->getOpacity(), 255);
    draw();
    EXPECT_EQ(at(10, 10), (Pixel{0, 0, 0, 255}));
}

} // namespace
