// The slider and the loading bar: percents from touches and setters, clamping and refusals, the fits of
// bar and progress, the crop, nine-slice with content adapt, the direction, drags that stay with the
// slider, bars without length, clones, and goldens of both.
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/Slider.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "cocoa/CCArray.h"
#include "sprite_nodes/CCSprite.h"
#include "support/ImageCompare.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;
using tern2d::extension::CCScale9Sprite;

namespace {

// One flat opaque colour, four bytes per pixel, so the order of rows does not matter.
host::RgbaImage filled(int w, int h, std::array<uint8_t, 3> rgb)
{
    host::RgbaImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) {
        image.pixels.insert(image.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
    return image;
}

// The slider's renderer at that z order (bar -3, progress -2, ball -1): a plain node child.
CCNode *rendererAtZ(Widget *widget, int z)
{
    // The qualified call reads the node class's own list. Widget's getChildren() deals in child
    // widgets, and the renderers are not among them.
    CCArray *nodes = widget->CCNodeRGBA::getChildren();
    for (unsigned int i = 0; i < nodes->count(); ++i) {
        CCNode *node = static_cast<CCNode *>(nodes->objectAtIndex(i));
        if (node->getZOrder() == z) {
            return node;
        }
    }
    // Callers use the result without a check, so z has to be one of the slider's three orders.
    return nullptr;
}

// Accepts a touch wherever it lands, for a slider whose own area is empty. Only the hit test
// changes; Slider still works out the percent.
class AnywhereSlider : public Slider
{
public:
    static AnywhereSlider *create()
    {
        // Slider::create() would build a plain Slider, so the subclass needs its own. After
        // autorelease() the pool holds the object, which needs a parent before the pool is
        // drained.
        AnywhereSlider *made = new AnywhereSlider();
        made->init();
        made->autorelease();
        return made;
    }
    bool hitTest(const CCPoint &) override { return true; }
};

// Reads the percent from the sender during the call, so each entry is what a listener sees at that
// moment, repeats included.
class PercentLog : public CCObject
{
public:
    void onPercent(CCObject *sender, SliderEventType type)
    {
        EXPECT_EQ(type, SLIDER_PERCENTCHANGED);
        percents.push_back(static_cast<Slider *>(sender)->getPercent());
    }
    std::vector<int> percents;
};

// Provides the images and a slider already wired to `log`. That member hides the base class's
// touch log of the same name, so a test that needs touch events has to write UiSceneTest::log.
class SliderTest : public uitest::UiSceneTest
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // Bar and progress are both 200 pixels wide, so at scale 1 one percent is 2 points.
        bar = scratch.writePng("bar.png", filled(200, 10, {90, 90, 90}));
        progress = scratch.writePng("progress.png", filled(200, 10, {0, 200, 0}));
        ball = scratch.writePng("ball.png", filled(10, 10, {220, 0, 0}));
        ballPressed = scratch.writePng("ball-pressed.png", filled(10, 10, {0, 0, 220}));
        quadrants = uitest::writeQuadrants(scratch, "quadrants.png", 300, 20);
    }

    // A slider with a 200-point bar centred at (60, 40) under `parent` (the root when null).
    Slider *slider(Widget *parent = nullptr)
    {
        Slider *made = Slider::create();
        made->loadBarTexture(bar.c_str());
        made->loadProgressBarTexture(progress.c_str());
        // The names are for the normal, pressed and disabled ball; the disabled one reuses the
        // normal image.
        made->loadSlidBallTextures(ball.c_str(), ballPressed.c_str(), ball.c_str());
        made->setPosition(CCPoint(60, 40));
        made->addEventListenerSlider(&log, sliderpercentchangedselector(PercentLog::onPercent));
        (parent ? parent : group->getRootWidget())->addChild(made);
        return made;
    }
    // The cast holds only while nine-slice is off; with it on, the node at -2 is a CCScale9Sprite.
    static CCSprite *progressOf(Slider *made) { return static_cast<CCSprite *>(rendererAtZ(made, -2)); }

    controltest::ScratchDir scratch{"ui-slider"};
    std::string bar, progress, ball, ballPressed, quadrants;
    PercentLog log;
};

// --- Slider ------------------------------------------------------------------------------------------------

TEST_F(SliderTest, TouchesSetThePercentAndEachOneReportsIt)
{
    Slider *made = slider();
    EXPECT_EQ(made->getDescription(), "Slider");
    EXPECT_TRUE(made->isTouchEnabled());
    EXPECT_TRUE(made->getSize().equals(CCSize(200, 10))) << "the bar's size";

    // The bar runs from x = -40 to 160, so a touch gives (x + 40) / 200 as a percent, cut to a
    // whole number: 159.9 gives 99.95 and so 99. At 210 it would be 125 and is clamped to 100. The
    // release adds no entry.
    touch(CCTOUCHBEGAN, CCPoint(60 - 100, 40));
    touch(CCTOUCHMOVED, CCPoint(60 + 0, 40));
    touch(CCTOUCHMOVED, CCPoint(60 + 99.9f, 40));
    touch(CCTOUCHMOVED, CCPoint(60 + 150, 40));
    touch(CCTOUCHMOVED, CCPoint(60 + 150, 40));
    touch(CCTOUCHENDED, CCPoint(60 + 150, 40));
    EXPECT_EQ(log.percents, (std::vector<int>{0, 50, 99, 100, 100})) << "an unchanged percent is reported too";

    log.percents.clear();
    tap(CCPoint(60 + 99.9f, 40));
    tap(CCPoint(60 + 0, 40));
    EXPECT_EQ(log.percents, (std::vector<int>{99, 50}));
}

TEST_F(SliderTest, ThePercentIsClampedAndCropsTheProgressImage)
{
    Slider *made = slider();
    // Pairs of the value set and the value read back. The last pair leaves 40, which the checks
    // below build on.
    for (auto c : {std::array<int, 2>{150, 100}, {-5, 0}, {40, 40}}) {
        made->setPercent(c[0]);
        EXPECT_EQ(made->getPercent(), c[1]) << c[0];
    }
    CCSprite *fill = progressOf(made);
    // 40 % of 200 pixels. Positions count from the widget's centre, so the fill runs from the
    // bar's left end at -100 to -100 + 80 = -20, where the ball sits.
    EXPECT_FLOAT_EQ(fill->getTextureRect().size.width, 80) << "cropped, not squeezed";
    EXPECT_FLOAT_EQ(fill->getPosition().x, -100);
    EXPECT_TRUE(fill->getAnchorPoint().equals(CCPoint(0, 0.5f)));
    // The ball sits on the fill's end.
    CCNode *ballNode = rendererAtZ(made, -1);
    EXPECT_FLOAT_EQ(ballNode->getPosition().x, -20);
    EXPECT_TRUE(log.percents.empty()) << "setPercent reports nothing";

    // Content adapt off: the bar and the progress are stretched to the widget, the crop follows.
    made->ignoreContentAdaptWithSize(false);
    made->setSize(CCSize(100, 20));
    // 100 / 200 across and 20 / 10 upwards. 40 % of the new width is 40 points, so the fill runs
    // from -50 to -10.
    EXPECT_FLOAT_EQ(made->getVirtualRenderer()->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(made->getVirtualRenderer()->getScaleY(), 2);
    EXPECT_FLOAT_EQ(fill->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(fill->getPosition().x, -50);
    EXPECT_FLOAT_EQ(ballNode->getPosition().x, -10);

    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/slider.png", 2));
}

TEST_F(SliderTest, ADragStaysWithTheSliderAndTheBallShowsThePress)
{
    uitest::RecordingWidget *parent = box(CCPoint(0, 0), CCSize(120, 80));
    // With the parent's corner at the origin, (60, 40) is the same point in the parent and in the
    // scene.
    parent->setAnchorPoint(CCPointZero);
    Slider *made = slider(parent);
    made->addTouchEventListener(&this->UiSceneTest::log, toucheventselector(uitest::TouchLog::onTouch));
    CCNode *ballNode = rendererAtZ(made, -1);
    CCNode *normal = static_cast<CCNode *>(ballNode->getChildren()->objectAtIndex(0));
    CCNode *pressed = static_cast<CCNode *>(ballNode->getChildren()->objectAtIndex(1));
    CCNode *disabled = static_cast<CCNode *>(ballNode->getChildren()->objectAtIndex(2));

    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    // Measured from the bar's left end at -40: 71 gives 111 / 200 = 55.5, cut to 55; 90 gives 65
    // and 20 gives 30.
    for (float x : {71.0f, 90.0f, 20.0f}) {
        touch(CCTOUCHMOVED, CCPoint(x, 40));
    }
    touch(CCTOUCHENDED, CCPoint(20, 40));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(log.percents, (std::vector<int>{50, 55, 65, 30}));

    std::vector<int> states;
    // Keeps the slider's own states: 0 for the press and 2 for the end. If moves were passed on as
    // well, a scrolling parent could take the drag away.
    for (const auto &info : parent->childInfo) {
        if (info.first == made) {
            states.push_back(info.second);
        }
    }
    EXPECT_EQ(states, (std::vector<int>{0, 2})) << "no move reaches the parent";
    EXPECT_EQ(this->UiSceneTest::log.of(made), (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}))
        << "no moved touch event, and the focus taken at the start is never re-evaluated";

    made->setBright(false);
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
}

TEST_F(SliderTest, ASliderWithoutLengthReadsZeroAndStillReports)
{
    // A bar of no length has no area a touch could land in exactly: this one takes every touch.
    AnywhereSlider *made = AnywhereSlider::create();
    made->setPosition(CCPoint(60, 40));
    made->addEventListenerSlider(&log, sliderpercentchangedselector(PercentLog::onPercent));
    group->addWidget(made);
    EXPECT_TRUE(made->getSize().equals(CCSizeZero));
    // setPercent() needs no length to keep its value. A touch has to divide by the length, and
    // with none it gives 0.
    made->setPercent(70);
    EXPECT_EQ(made->getPercent(), 70);
    touch(CCTOUCHBEGAN, CCPoint(80, 40));
    EXPECT_EQ(made->getPercent(), 0);
    // Set back to 70 so that the 0 below comes from the move and is not left over from the press.
    made->setPercent(70);
    touch(CCTOUCHMOVED, CCPoint(90, 40));
    EXPECT_EQ(made->getPercent(), 0);
    touch(CCTOUCHENDED, CCPoint(90, 40));
    EXPECT_EQ(log.percents, (std::vector<int>{0, 0}));

    // A bar without a progress image: the progress keeps scale 1 instead of dividing by zero.
    made->loadBarTexture(bar.c_str());
    CCSprite *fill = progressOf(made);
    EXPECT_FLOAT_EQ(fill->getScaleX(), 1);
    EXPECT_FLOAT_EQ(fill->getScaleY(), 1);
    made->ignoreContentAdaptWithSize(false);
    made->setSize(CCSize(50, 10));
    EXPECT_FLOAT_EQ(fill->getScaleX(), 1);

    // Empty and null names load nothing and keep the bar.
    made->loadBarTexture("");
    made->loadBarTexture(nullptr);
    made->loadProgressBarTexture(nullptr);
    EXPECT_FLOAT_EQ(made->getContentSize().width, 200);
}

TEST_F(SliderTest, NineSliceRefusesContentAdaptAndOffRestoresIt)
{
    Slider *made = slider();
    // Set while the renderers are still plain sprites; the insets have to be kept and handed on
    // when nine-slice is turned on.
    made->setCapInsets(CCRect(2, 2, 6, 6));
    made->setPercent(50);
    made->setScale9Enabled(true);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    made->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    // Fetched after the switch, because switching replaces the renderer. The progress node is
    // looked up below for the same reason.
    CCScale9Sprite *sliced = dynamic_cast<CCScale9Sprite *>(made->getVirtualRenderer());
    ASSERT_NE(sliced, nullptr);
    EXPECT_TRUE(sliced->getCapInsets().equals(CCRect(2, 2, 6, 6)));
    EXPECT_TRUE(made->getCapInsetProgressBarRebderer().equals(CCRect(2, 2, 6, 6)));
    made->setSize(CCSize(100, 20));
    EXPECT_TRUE(sliced->getContentSize().equals(CCSize(100, 20)));
    CCNode *fill = rendererAtZ(made, -2);
    EXPECT_TRUE(dynamic_cast<CCScale9Sprite *>(fill) != nullptr);
    // A nine-slice progress is resized instead of cropped: 50 % of the new width of 100.
    EXPECT_FLOAT_EQ(fill->getContentSize().width, 50);

    Slider *copy = dynamic_cast<Slider *>(made->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPercent(), 50);

    // The renderers are replaced again, so `sliced` and `fill` are not used from here on. Content
    // adapt returns, and with it the image's size in place of the 100 x 20 set above.
    made->setScale9Enabled(false);
    EXPECT_TRUE(made->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(made->getSize().equals(CCSize(200, 10)));
    EXPECT_TRUE(dynamic_cast<CCScale9Sprite *>(made->getVirtualRenderer()) == nullptr);
}

// --- LoadingBar --------------------------------------------------------------------------------------------

TEST_F(SliderTest, ALoadingBarIgnoresPercentsOutOfRangeOrWithoutLength)
{
    LoadingBar *made = LoadingBar::create();
    EXPECT_EQ(made->getDescription(), "LoadingBar");
    EXPECT_EQ(made->getPercent(), 100);
    // A new bar starts full. With no length to fill, the call is dropped and 100 stays.
    made->setPercent(30);
    EXPECT_EQ(made->getPercent(), 100) << "no image and no size yet";
    made->loadTexture(quadrants.c_str());
    // Values out of range leave the old percent in place, unlike the slider, which clamps: -5
    // keeps 100 here and does not become 0.
    for (int refused : {150, -5, 101}) {
        made->setPercent(refused);
        EXPECT_EQ(made->getPercent(), 100) << refused;
    }
    made->setPercent(0);
    EXPECT_EQ(made->getPercent(), 0);
    EXPECT_FLOAT_EQ(static_cast<CCSprite *>(made->getVirtualRenderer())->getTextureRect().size.width, 0);
}

TEST_F(SliderTest, TheDirectionSetsAnchorFlipAndPositionAndTheCropTakesTheFarSide)
{
    LoadingBar *made = LoadingBar::create();
    made->loadTexture(quadrants.c_str());
    // A right-hand bar is anchored at its right end, half of 300 from the centre, so x = 150. 40 %
    // then leaves 120 pixels of the image.
    made->setDirection(LoadingBarTypeRight);
    made->setPercent(40);
    CCSprite *sprite = static_cast<CCSprite *>(made->getVirtualRenderer());
    EXPECT_TRUE(made->getSize().equals(CCSize(300, 20)));
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_TRUE(sprite->getAnchorPoint().equals(CCPoint(1, 0.5f)));
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(150, 0)));
    EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 120);

    // The same sprite is turned round, so the pointer stays good. Flip, anchor and position have
    // to change together, or the fill would start from the wrong end.
    made->setDirection(LoadingBarTypeLeft);
    EXPECT_FALSE(sprite->isFlipX());
    EXPECT_TRUE(sprite->getAnchorPoint().equals(CCPoint(0, 0.5f)));
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(-150, 0)));

    // Two bars at 40 %, content adapt off, each against its own end: the left one shows the image's left
    // part; the right one is the flipped image cropped from its left side, so the same part mirrored.
    made->ignoreContentAdaptWithSize(false);
    made->setSize(CCSize(100, 10));
    made->setPosition(CCPoint(60, 60));
    // The scale also acts on the cropped 120 pixels, so the fill is drawn 40 points wide, starting
    // at the left end, -50.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 100.0f / 300);
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(-50, 0)));
    group->addWidget(made);
    LoadingBar *right = dynamic_cast<LoadingBar *>(made->clone());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getPercent(), 40);
    // The clone brings the percent and the size along. Turning it moves its anchor to +50, the
    // right end of a bar 100 points wide.
    right->setDirection(LoadingBarTypeRight);
    right->setPosition(CCPoint(60, 20));
    group->addWidget(right);
    EXPECT_TRUE(right->getVirtualRenderer()->getPosition().equals(CCPoint(50, 0)));
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/loading_bar.png", 2));
}

TEST_F(SliderTest, ANineSliceLoadingBarRefusesContentAdaptAndResizesToThePercent)
{
    LoadingBar *made = LoadingBar::create();
    made->loadTexture(quadrants.c_str());
    made->setCapInsets(CCRect(4, 4, 10, 10));
    made->setScale9Enabled(true);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    made->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    CCScale9Sprite *sliced = dynamic_cast<CCScale9Sprite *>(made->getVirtualRenderer());
    ASSERT_NE(sliced, nullptr);
    EXPECT_TRUE(sliced->getCapInsets().equals(CCRect(4, 4, 10, 10)));
    made->setSize(CCSize(200, 30));
    made->setPercent(25);
    // The percent acts on the width alone: 25 % of 200 is 50, at the full height of 30.
    EXPECT_TRUE(sliced->getContentSize().equals(CCSize(50, 30)));

    // The percent survives the switch but is shown differently: as a crop to 25 % of 300 pixels,
    // 75, where the nine-slice sprite was resized.
    made->setScale9Enabled(false);
    EXPECT_TRUE(made->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(made->getSize().equals(CCSize(300, 20)));
    EXPECT_EQ(made->getPercent(), 25);
    EXPECT_FLOAT_EQ(static_cast<CCSprite *>(made->getVirtualRenderer())->getTextureRect().size.width, 75);

    // Without an image the plain fit keeps scale 1 and leaves the position.
    LoadingBar *empty = LoadingBar::create();
    // With an image the sprite would move to the left end, -40 for a width of 80, and be scaled by
    // 80 over the image's width. That width is 0 here, so scale and position keep their starting
    // values.
    empty->ignoreContentAdaptWithSize(false);
    empty->setSize(CCSize(80, 10));
    EXPECT_FLOAT_EQ(empty->getVirtualRenderer()->getScaleX(), 1);
    EXPECT_TRUE(empty->getVirtualRenderer()->getPosition().equals(CCPointZero));
    empty->loadTexture(nullptr);
    empty->loadTexture("");
    EXPECT_TRUE(empty->getContentSize().equals(CCSizeZero));
}

} // namespace
