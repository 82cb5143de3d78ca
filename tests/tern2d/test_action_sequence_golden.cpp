// A sprite driven by a sequence (fade in, move, rotate) through the director's frames, compared frame by
// frame with small golden images. Tolerance 8 per channel: llvmpipe is deterministic, the slack only
// covers filtering differences along the rotated sprite's edges.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "actions/CCActionInterval.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

class ActionSequenceGoldenTest : public testsupport::HeadlessDirectorTest
{
};

TEST_F(ActionSequenceGoldenTest, FadeInThenMoveThenRotate)
{
    // 16 x 16 in quadrants, so that the turn shows: red top-left, green top-right, blue bottom-left,
    // white bottom-right.
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::array<unsigned char, 4> p = y < 8 ? (x < 8 ? std::array<unsigned char, 4>{255, 0, 0, 255}
                                                                  : std::array<unsigned char, 4>{0, 255, 0, 255})
                                                         : (x < 8 ? std::array<unsigned char, 4>{0, 0, 255, 255}
                                                                  : std::array<unsigned char, 4>{255, 255, 255, 255});
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    Ref<CCTexture2D> texture(new CCTexture2D());
    ASSERT_TRUE(texture->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16)));

    CCSprite *sprite = CCSprite::createWithTexture(texture.get());
    sprite->setPosition(CCPoint(16, 48));
    CCScene *scene = CCScene::create();
    scene->addChild(sprite);
    sprite->runAction(CCSequence::create(CCFadeIn::create(0.5f), CCMoveTo::create(0.5f, CCPoint(44, 20)),
                                         CCRotateBy::create(0.5f, 90), nullptr));
    // The scene starts here; the sequence takes its first step (time 0) in the next frame.
    runScene(scene);

    // Frames of 1/8 s; after each listed frame count the picture is compared.
    struct Shot
    {
        int frames;
        const char *golden;
        const char *what;
    };
    const Shot shots[] = {
        {3, "actions/sequence_1_fading.png", "half faded in at the start"},
        {4, "actions/sequence_2_moving.png", "opaque, half way to the target"},
        {4, "actions/sequence_3_turning.png", "at the target, turned 45 degrees clockwise"},
        {4, "actions/sequence_4_done.png", "turned 90 degrees, the sequence over"},
    };
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.what);
        for (int i = 0; i < shot.frames; ++i)
            frame(0.125);
        EXPECT_TRUE(testsupport::matchesGolden(capture(), shot.golden, 8));
    }
    EXPECT_EQ(0u, sprite->numberOfRunningActions());
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(44, 20)));
    EXPECT_EQ(90.0f, sprite->getRotation());
    EXPECT_EQ(255, sprite->getOpacity());
}

} // namespace
