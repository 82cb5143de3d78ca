// The colour blink on a sprite, the tiled background drawn on the headless director (golden image) and the
// scroll-bar thumb that follows its view.
#include <gtest/gtest.h>

#include <string>

#include "BackgroundLayer.h"
#include "CCColorBlink.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "GameNodeSceneTest.h"
#include "ScrollViewSliderDelegate.h"
#include "image/PngFile.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "support/EngineRef.h"
#include "support/ImageCompare.h"
#include "support/CCPointExtension.h"

using namespace tern2d;
using namespace tern2d::extension;
using testsupport::Ref;

namespace {

bool sameColour(const ccColor3B &a, const ccColor3B &b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

using SmallActionsTest = gamenodetest::GameNodeSceneTest;

TEST_F(SmallActionsTest, ColorBlinkAlternatesAndRestores)
{
    const ccColor3B own = {10, 20, 30};
    const ccColor3B blink = {250, 0, 0};
    struct Sample {
        float t;
        bool blinking;
    } samples[] = {{0.0f, true},  {0.2f, true},  {0.25f, true},  {0.3f, false}, {0.45f, false},
                   {0.5f, true},  {0.7f, true},  {0.75f, true},  {0.8f, false}, {0.99f, false}};
    CCSprite *sprite = CCSprite::create();
    sprite->setColor(own);
    Ref<CCColorBlink> held(CCColorBlink::create(1, 2, blink));
    held->retain();
    CCColorBlink *action = held.get();
    action->startWithTarget(sprite);
    for (const Sample &s : samples) {
        action->update(s.t);
        EXPECT_TRUE(sameColour(sprite->getColor(), s.blinking ? blink : own)) << "t = " << s.t;
    }
    action->stop();
    EXPECT_TRUE(sameColour(sprite->getColor(), own));

    // Run by the node: the saved colour is back at the end.
    scene->addChild(sprite);
    sprite->runAction(CCColorBlink::create(1, 2, blink));
    frames(2);
    EXPECT_TRUE(sameColour(sprite->getColor(), blink));
    frames(70);
    EXPECT_TRUE(sameColour(sprite->getColor(), own));

    // No blinks: the blink colour for the whole run.
    CCColorBlink *steady = CCColorBlink::create(1, 0, blink);
    steady->startWithTarget(sprite);
    for (float t : {0.0f, 0.4f, 0.6f, 0.99f}) {
        steady->update(t);
        EXPECT_TRUE(sameColour(sprite->getColor(), blink)) << "t = " << t;
    }
    steady->stop();
    EXPECT_TRUE(sameColour(sprite->getColor(), own));

    // Copies and reverses blink alike.
    Ref<CCColorBlink> copy(static_cast<CCColorBlink *>(action->copy()));
    CCColorBlink *reversed = static_cast<CCColorBlink *>(action->reverse());
    for (CCColorBlink *other : {copy.get(), reversed}) {
        EXPECT_FLOAT_EQ(other->getDuration(), 1.0f);
        other->startWithTarget(sprite);
        other->update(0.3f);
        EXPECT_TRUE(sameColour(sprite->getColor(), own));
        other->update(0.6f);
        EXPECT_TRUE(sameColour(sprite->getColor(), blink));
        other->stop();
    }

    // A node without colour is left alone.
    CCNode *plain = CCNode::create();
    CCColorBlink *ignored = CCColorBlink::create(1, 2, blink);
    ignored->startWithTarget(plain);
    EXPECT_EQ(ignored->getTarget(), nullptr);
    ignored->update(0.1f);
    ignored->stop();
}

TEST_F(SmallActionsTest, SliderThumbFollowsTheView)
{
    CCNode *slider = CCNode::create();
    CCScale9Sprite *track = CCScale9Sprite::create();
    CCScale9Sprite *thumb = CCScale9Sprite::create();
    track->setContentSize(CCSize(10, 200));
    thumb->setContentSize(CCSize(8, 40));
    slider->addChild(track, 0, ScrollViewSliderDelegate::kTrackTag);
    slider->addChild(thumb, 0, ScrollViewSliderDelegate::kThumbTag);
    scene->addChild(slider);
    ScrollViewSliderDelegate *delegate = ScrollViewSliderDelegate::create();
    delegate->SetSliderNode(slider);
    EXPECT_EQ(delegate->getParent(), slider);

    CCScrollView *view = CCScrollView::create(CCSize(100, 200));
    scene->addChild(view);
    struct Case {
        float contentHeight;
        float offsetY;
        float thumbHeight;
        float thumbY;
    } cases[] = {
        {100, 0, 200, 0},      // shorter than the view: the whole track
        {800, -600, 50, 75},   // top of a longer content: +half
        {800, 0, 50, -75},     // bottom: -half
        {800, -300, 50, 2.25f},
        {0, 0, 200, 0},        // no content: a full thumb at rest, not NaN
    };
    for (const Case &c : cases) {
        view->setContentSize(CCSize(100, c.contentHeight));
        view->getContainer()->setPosition(ccp(3, c.offsetY));
        delegate->scrollViewDidScroll(view);
        EXPECT_FLOAT_EQ(thumb->getContentSize().height, c.thumbHeight) << c.contentHeight << " " << c.offsetY;
        EXPECT_FLOAT_EQ(thumb->getContentSize().width, 8);
        EXPECT_FLOAT_EQ(thumb->getPosition().y, c.thumbY) << c.contentHeight << " " << c.offsetY;
        EXPECT_FLOAT_EQ(thumb->getPosition().x, 3);
    }

    // Without nine-slice children, or without a view, nothing moves.
    thumb->setPosition(ccp(1, 1));
    delegate->scrollViewDidScroll(nullptr);
    CCNode *bare = CCNode::create();
    scene->addChild(bare);
    ScrollViewSliderDelegate *other = ScrollViewSliderDelegate::create();
    other->SetSliderNode(bare);
    bare->addChild(CCNode::create(), 0, ScrollViewSliderDelegate::kTrackTag);
    other->scrollViewDidScroll(view);
    ScrollViewSliderDelegate::create()->scrollViewDidScroll(view);
    EXPECT_FLOAT_EQ(thumb->getPosition().y, 1);
}

class BackgroundLayerTest : public gamenodetest::GameNodeSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {640, 960}; }

    // A 256 x 256 tile in four flat quarters, so that the tiles' placement shows.
    static std::string writeTile(const std::string &name, uint8_t shade)
    {
        host::RgbaImage tile;
        tile.width = 256;
        tile.height = 256;
        tile.pixels.resize(256 * 256 * 4);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                uint8_t *p = &tile.pixels[(y * 256 + x) * 4];
                const int quarter = (y < 128 ? 0 : 2) + (x < 128 ? 0 : 1);
                const uint8_t colours[4][3] = {{shade, 0, 0}, {0, shade, 0}, {0, 0, shade}, {shade, shade, 0}};
                p[0] = colours[quarter][0];
                p[1] = colours[quarter][1];
                p[2] = colours[quarter][2];
                p[3] = 255;
            }
        }
        const std::string path = testsupport::outputDir() + "/" + name;
        EXPECT_TRUE(host::writePng(path, tile));
        return path;
    }
};

// One test for the whole life of the shared tile batch, which outlives the layers by design.
TEST_F(BackgroundLayerTest, TilesFromTheTopEdgeAndSharedByLaterLayers)
{
    ASSERT_EQ(BackgroudLayer::sharedTiles(), nullptr);
    // An image that does not load: a layer that draws nothing, and no batch, so a later layer tries again.
    BackgroudLayer *broken = BackgroudLayer::create("no/such/tile.png", 640, 960);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(BackgroudLayer::sharedTiles(), nullptr);
    scene->addChild(broken);
    frames(1);
    EXPECT_EQ(pixelAt(320, 480)[3], 255);
    const auto blank = pixelAt(320, 480);
    EXPECT_EQ(blank[0] + blank[1] + blank[2], 0);
    scene->removeChild(broken, true);

    BackgroudLayer *layer = BackgroudLayer::create(writeTile("tile_a.png", 200).c_str(), 640, 960);
    ASSERT_NE(BackgroudLayer::sharedTiles(), nullptr);
    EXPECT_EQ(BackgroudLayer::sharedTiles()->getChildrenCount(), 12u) << "3 columns by 4 rows";
    scene->addChild(layer);
    frames(1);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "vantor_game/background_tiles.png", 0));

    // A second layer with another file shows the first file's tiles.
    scene->removeChild(layer, true);
    BackgroudLayer *second = BackgroudLayer::create(writeTile("tile_b.png", 90).c_str(), 640, 960);
    scene->addChild(second);
    frames(1);
    EXPECT_EQ(BackgroudLayer::sharedTiles()->getChildrenCount(), 12u);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "vantor_game/background_tiles.png", 0));
}

} // namespace
