// A timeline file played on a tree built in code, through the director's frames: the tagged sprite moves,
// turns and takes a tint, compared with small golden images at frames 0 and 30. Tolerance 8 per channel:
// llvmpipe is deterministic, the slack covers filtering along the turned sprite's edges. Also the texture
// key frame, which needs real textures.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/Frame.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;
using namespace studio::timeline;

namespace {

using testsupport::Ref;

// Halfway, at frame 30, this gives position (32, 32), 45 degrees and a green of 159. The last
// timeline has tag 3, which no node in the test carries, so its scale of 3 must not show up in
// either image.
const char *kMoveTurnTint = R"({"action": {"duration": 60, "speed": 1.0, "timelines": [
  {"frameType": "PositionFrame", "actionTag": 2, "frames": [
    {"frameIndex": 0, "tween": true, "x": 16, "y": 48}, {"frameIndex": 60, "tween": true, "x": 48, "y": 16}]},
  {"frameType": "RotationFrame", "actionTag": 2, "frames": [
    {"frameIndex": 0, "tween": true, "rotation": 0}, {"frameIndex": 60, "tween": true, "rotation": 90}]},
  {"frameType": "ColorFrame", "actionTag": 2, "frames": [
    {"frameIndex": 0, "tween": true, "alpha": 255, "red": 255, "green": 255, "blue": 255},
    {"frameIndex": 60, "tween": true, "alpha": 255, "red": 255, "green": 64, "blue": 64}]},
  {"frameType": "ScaleFrame", "actionTag": 3, "frames": [{"frameIndex": 0, "x": 3, "y": 3}]}
]}})";

class ActionTimelineGoldenTest : public testsupport::HeadlessDirectorTest
{
protected:
    void TearDown() override
    {
        // The cached actions are released before the base class takes down the director.
        ActionTimelineCache::destroyInstance();
        testsupport::HeadlessDirectorTest::TearDown();
    }

    // 16 x 16 in quadrants, so that the turn shows: red top-left, green top-right, blue bottom-left,
    // white bottom-right.
    static CCTexture2D *quadrantTexture()
    {
        std::vector<unsigned char> rgba;
        // Rows are written from the top, so y below 8 is the upper half of the picture.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::array<unsigned char, 4> p =
                    y < 8 ? (x < 8 ? std::array<unsigned char, 4>{255, 0, 0, 255}
                                   : std::array<unsigned char, 4>{0, 255, 0, 255})
                          : (x < 8 ? std::array<unsigned char, 4>{0, 0, 255, 255}
                                   : std::array<unsigned char, 4>{255, 255, 255, 255});
                rgba.insert(rgba.end(), p.begin(), p.end());
            }
        CCTexture2D *texture = new CCTexture2D();
        texture->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));
        // The caller gets no reference of its own: whoever uses the texture beyond the current
        // pool has to retain it.
        texture->autorelease();
        return texture;
    }
    // 4 x 4 pixels of one opaque colour, for sprites whose orientation does not matter.
    static CCTexture2D *plainTexture(unsigned char r, unsigned char g, unsigned char b)
    {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 4 * 4; ++i)
            rgba.insert(rgba.end(), {r, g, b, 255});
        CCTexture2D *texture = new CCTexture2D();
        texture->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
        texture->autorelease();
        return texture;
    }
};

TEST_F(ActionTimelineGoldenTest, AFilesActionMovesTurnsAndTintsTheTaggedSprite)
{
    // Stored under a file-like name, so that createAction below finds it in the cache and no file
    // of that name has to exist.
    ActionTimelineCache::getInstance()->loadAnimationActionWithContent("move_turn_tint.json", kMoveTurnTint);

    CCScene *scene = CCScene::create();
    CCNode *root = CCNode::create();
    // Tag 1 has no timeline in the file. The root just carries the action, while the sprite below
    // it is what moves.
    root->setUserObject(TimelineActionData::create(1));
    CCSprite *sprite = CCSprite::createWithTexture(quadrantTexture());
    sprite->setUserObject(TimelineActionData::create(2));
    // Yellow and without a tag, this sprite must stay at the same place in both images.
    CCSprite *untagged = CCSprite::createWithTexture(plainTexture(255, 255, 0));
    untagged->setPosition(CCPoint(56, 56));
    root->addChild(sprite);
    root->addChild(untagged);
    scene->addChild(root);

    ActionTimeline *action = ActionTimelineCache::getInstance()->createAction("move_turn_tint.json");
    ASSERT_NE(action, nullptr);
    // Running the action binds the timelines to the tree, so the sprite has to be attached
    // already. The jump comes after it, as it applies the values of frame 0 to the bound nodes.
    root->runAction(action);
    action->gotoFrameAndPlay(0);
    runScene(scene);
    ASSERT_EQ(action->getCurrentFrame(), 0);
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(16, 48)));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "timeline/frame_00.png", 8));

    // The loop waits for the frame number instead of counting 30 steps, since rounding may make it
    // take one more. The check after it catches a step that jumps over 30.
    while (action->getCurrentFrame() < 30)
        frame(1.0 / 60);
    ASSERT_EQ(action->getCurrentFrame(), 30);
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(32, 32)));
    EXPECT_FLOAT_EQ(sprite->getRotation(), 45);
    EXPECT_EQ(sprite->getColor().g, 159); // 255 - 191 / 2, truncated
    EXPECT_TRUE(untagged->getPosition().equals(CCPoint(56, 56)));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "timeline/frame_30.png", 8));
}

TEST_F(ActionTimelineGoldenTest, TextureFramesReinitialiseTheSprite)
{
    CCTexture2D *red = plainTexture(255, 0, 0);
    CCTexture2D *blue = plainTexture(0, 0, 255);
    // Registered as a sprite frame under this name, the texture is found without an image file.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::createWithTexture(blue, CCRect(0, 0, 4, 4)), "blue.png");
    CCSprite *sprite = CCSprite::createWithTexture(red);
    // Colour and anchor are set away from their defaults, so that the reset further down can be
    // seen.
    sprite->setColor(ccc3(10, 20, 30));
    sprite->setAnchorPoint(CCPoint(0, 0));

    TextureFrame *frame = TextureFrame::create();
    frame->setTextureName("blue.png");
    // No timeline is involved, so the test sets the node that binding would otherwise supply.
    frame->setNode(sprite);
    // There is no following key frame, so the frame is passed as its own successor.
    frame->onEnter(frame);
    EXPECT_EQ(sprite->getTexture(), blue);
    // The whole initialisation ran again: colour and anchor are back at their defaults.
    EXPECT_EQ(sprite->getColor().r, 255);
    // The anchor was (0, 0) before, so code that relies on a custom anchor or tint has to set it
    // again after a texture frame.
    EXPECT_TRUE(sprite->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));

    // A name that is neither a cached frame nor a loadable image leaves the sprite as it is.
    sprite->setColor(ccc3(1, 2, 3));
    frame->setTextureName("no_such_image.png");
    frame->onEnter(frame);
    EXPECT_EQ(sprite->getTexture(), blue);
    // The tint set just before is still there, which shows that the failed lookup did not start
    // the initialisation either.
    EXPECT_EQ(sprite->getColor().r, 1);
}

} // namespace
