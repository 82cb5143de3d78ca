// Gallery layer: the index while dragging (slot reached, way back, the first item, clamping) and where a
// drag lands, sizes and dimming in the window, the eased sizes and the glide on release, a cancelled
// touch, jumps, the item width, its own touch registration and a script's switch of it, a gallery without
// items, and the desktop's wheel.
#include "GalleryLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "GameNodeSceneTest.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/RecordingScriptEngine.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// A 300 x 100 gallery at (10, 20) in a 320 x 160 window.
class GalleryLayerTest : public gamenodetest::GameNodeSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {320, 160}; }

    void SetUp() override
    {
        GameNodeSceneTest::SetUp();
        engine.reset(new testsupport::ScopedRecordingEngine());
        freshGallery();
    }

    // A new gallery in the scene, in place of the one there.
    void freshGallery()
    {
        if (gallery) {
            gallery->removeFromParent();
        }
        gallery = GalleryLayer::create();
        ASSERT_NE(gallery, nullptr);
        gallery->setContentSize(CCSize(300, 100));
        gallery->setPosition(CCPoint(10, 20));
        scene->addChild(gallery);
    }

    void TearDown() override
    {
        engine.reset();
        GameNodeSceneTest::TearDown();
    }

    void addItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            CCNodeRGBA *node = CCNodeRGBA::create();
            node->setContentSize(CCSize(40, 40));
            gallery->addChild(node);
        }
    }

    CCNodeRGBA *itemAt(unsigned int i) { return static_cast<CCNodeRGBA *>(gallery->getItems()->objectAtIndex(i)); }
    float offset() { return gallery->getScrollView()->getContentOffset().x; }

    // Moves the finger (already down) to x, in one step.
    void moveTo(float x)
    {
        finger = CCPoint(x, finger.y);
        touch(CCTOUCHMOVED, finger);
    }
    void begin(float x)
    {
        finger = CCPoint(x, 60);
        touch(CCTOUCHBEGAN, finger);
    }

    std::unique_ptr<testsupport::ScopedRecordingEngine> engine;
    GalleryLayer *gallery = nullptr;
    CCPoint finger;
};

TEST_F(GalleryLayerTest, ItemsStartInTheMiddleOneWidthApart)
{
    addItems(3);
    for (unsigned int j = 0; j < 3; ++j) {
        EXPECT_FLOAT_EQ(itemAt(j)->getPosition().x, 150.0f + 60.0f * j);
        EXPECT_FLOAT_EQ(itemAt(j)->getPosition().y, 40 * 0.5f * 0.5f + 10);
        EXPECT_EQ(itemAt(j)->getAnchorPoint().x, 0.5f);
        EXPECT_EQ(itemAt(j)->getParent(), gallery->getScrollView()->getContainer());
    }
    EXPECT_EQ(gallery->getScrollView()->getTag(), -1);
    EXPECT_FLOAT_EQ(gallery->getScrollView()->getViewSize().width, 300.0f);
    EXPECT_FALSE(gallery->getScrollView()->isTouchEnabled());
}

struct IndexStep
{
    float offset; // content offset x reached
    int index;    // current item afterwards
    float anchor; // anchor x afterwards
};

// The path of the slot boundaries, with the drag started at offset 0 (anchor 0).
const IndexStep kIndexPath[] = {
    {-59, 0, 0},     // not there yet
    {-60, 1, -60},   // the next item is in the slot
    {-30, 1, -60},   // back right: still item 1
    {0, 1, -60},     // item 0 fills the slot, but is not past it
    {1, 0, 1},       // past it: item 0 is back, as any other item would be
    {60, 0, 1},      //
    {-120, 2, -120}, //
    {-60, 2, -120},  // moving right, -60 itself is not past -60
    {-59, 1, -59},   // but -59 is
};

TEST_F(GalleryLayerTest, TheIndexMovesOnlyWhenAnItemHasFullyReachedTheSlot)
{
    // Exact boundaries: the moves' arithmetic, each step by the difference to the last offset.
    addItems(5);
    float at = 0;
    for (const IndexStep &step : kIndexPath) {
        SCOPED_TRACE(step.offset);
        gallery->adjustScrollView(step.offset - at);
        at = step.offset;
        EXPECT_FLOAT_EQ(offset(), step.offset);
        EXPECT_EQ(gallery->getShowIdx(), step.index);
        EXPECT_FLOAT_EQ(gallery->getAnchorX(), step.anchor);
    }
}

TEST_F(GalleryLayerTest, AFingerMovesTheIndexAlongTheSamePath)
{
    // Touch positions come back through the view's inverse projection a few millionths off, so the
    // finger stops half a point short of or past each boundary.
    const IndexStep path[] = {
        {-59, 0, 0},     {-60.5f, 1, -60.5f},  {-30, 1, -60.5f},     {-0.5f, 1, -60.5f},  {0.5f, 0, 0.5f},
        {60.5f, 0, 0.5f}, {-120.5f, 2, -120.5f}, {-60.5f, 2, -120.5f}, {-59.5f, 1, -59.5f},
    };
    addItems(5);
    begin(200);
    for (const IndexStep &step : path) {
        SCOPED_TRACE(step.offset);
        moveTo(200 + step.offset);
        EXPECT_NEAR(offset(), step.offset, 1e-3);
        EXPECT_EQ(gallery->getShowIdx(), step.index);
        EXPECT_NEAR(gallery->getAnchorX(), step.anchor, 1e-3);
    }
    touch(CCTOUCHCANCELLED, finger);
}

// Drags from a resting item, the finger still before it lifts; widths of 60 points.
struct Drag
{
    int items;
    int from;     // the item current before the drag
    float widths; // how far the finger moves, to the right when positive
    int lands;    // the item current once the glide after the release has ended
    const char *what;
};

const Drag kDrags[] = {
    {3, 1, 1.01f, 0, "just past one width right from the second: the first"},
    {3, 1, 1.5f, 0, "one and a half widths right from the second: the first"},
    {3, 1, 0.6f, 1, "0.6 width right from the second snaps back"},
    {3, 2, 0.6f, 2, "0.6 width right from the third snaps back"},
    {3, 2, 1.01f, 1, "just past one width right from the third: the second"},
    {3, 1, 3.0f, 0, "right beyond the first: the first"},
    {3, 0, -1.01f, 1, "just past one width left from the first: the second"},
    {3, 0, 0.3f, 0, "0.3 width right from the first stays on the first"},
    {3, 0, 0.6f, 0, "0.6 width right from the first stays on the first"},
    {3, 0, 0.9f, 0, "0.9 width right from the first stays on the first"},
    {3, 1, -4.5f, 2, "left beyond the last: the last"},
    {1, 0, 1.5f, 0, "one item, right"},
    {1, 0, -1.5f, 0, "one item, left"},
    {0, 0, 1.5f, 0, "no item, right"},
    {0, 0, -1.5f, 0, "no item, left"},
};

TEST_F(GalleryLayerTest, ADragLandsOnTheItemThatFilledTheSlot)
{
    for (const Drag &d : kDrags) {
        SCOPED_TRACE(d.what);
        freshGallery();
        addItems(d.items);
        gallery->scrollToIdx(d.from);

        // Across the view (x 10 to 310) around its middle, in ten steps.
        const float amount = d.widths * 60;
        begin(160 - amount / 2);
        for (int i = 1; i <= 10; ++i) {
            moveTo(160 - amount / 2 + amount * static_cast<float>(i) / 10);
        }
        touch(CCTOUCHENDED, finger);
        frames(20);
        EXPECT_EQ(gallery->getShowIdx(), d.lands);
        EXPECT_FLOAT_EQ(offset(), -60.0f * d.lands);
        if (d.items > 0) {
            EXPECT_FLOAT_EQ(itemAt(d.lands)->getScale(), 0.5f);
        }
    }
}

TEST_F(GalleryLayerTest, ADragBeyondTheFirstItemAndBack)
{
    // From the second item, finger positions half a point clear of each boundary.
    const IndexStep path[] = {
        {-0.5f, 1, -60},     // the first item not yet in the slot
        {0.5f, 0, 0.5f},     // in it
        {150, 0, 0.5f},      // beyond it: nothing left of the first to bring
        {-59.5f, 0, 0.5f},   // back left: the first until the second fills the slot
        {-60.5f, 1, -60.5f}, //
        {-30, 1, -60.5f},    // and right again
        {0.5f, 0, 0.5f},     //
    };
    addItems(3);
    gallery->scrollToIdx(1);
    begin(100);
    for (const IndexStep &step : path) {
        SCOPED_TRACE(step.offset);
        moveTo(160 + step.offset);
        EXPECT_NEAR(offset(), step.offset, 1e-3);
        EXPECT_EQ(gallery->getShowIdx(), step.index);
        EXPECT_NEAR(gallery->getAnchorX(), step.anchor, 1e-3);
    }
    touch(CCTOUCHENDED, finger);
    frames(20);
    EXPECT_FLOAT_EQ(offset(), 0.0f);
}

TEST_F(GalleryLayerTest, TheIndexStopsAtTheLastItem)
{
    addItems(3);
    begin(290);
    moveTo(20); // offset -270: four and a half slots
    EXPECT_EQ(gallery->getShowIdx(), 2);
    touch(CCTOUCHENDED, finger);
    frames(20);
    EXPECT_FLOAT_EQ(offset(), -120.0f);
}

TEST_F(GalleryLayerTest, ReleaseGlidesToTheSlotAndEasesTheSizes)
{
    addItems(9);
    gallery->scrollToIdx(4);
    begin(200);
    moveTo(180); // index stays 4; the sizes lean with the drag
    EXPECT_EQ(gallery->getShowIdx(), 4);
    EXPECT_FALSE(itemAt(0)->isVisible()) << "four away";
    EXPECT_FALSE(itemAt(8)->isVisible());
    for (int j = 1; j <= 7; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(itemAt(j)->isVisible());
        EXPECT_EQ(itemAt(j)->getOpacity(), j == 1 || j == 7 ? 128 : 255);
        EXPECT_EQ(itemAt(j)->getZOrder(), j <= 4 ? j : -j);
    }
    // t = -20 x 0.1 / 60: the items right of the current one grow, those left of it shrink.
    EXPECT_FLOAT_EQ(itemAt(5)->getScale(), 0.5f * (0.9f + 1.0f / 30));
    EXPECT_FLOAT_EQ(itemAt(3)->getScale(), 0.5f * (0.9f - 1.0f / 30));
    EXPECT_FLOAT_EQ(itemAt(4)->getScale(), 0.5f);

    touch(CCTOUCHENDED, finger);
    frame(0.05);
    EXPECT_GT(itemAt(5)->getScale(), 0.45f) << "easing, not set at once";
    frames(12); // 0.15 s and more
    const float expected[] = {0, 0.4f, 0.4f, 0.45f, 0.5f, 0.45f, 0.4f, 0.4f, 0};
    for (int j = 1; j <= 7; ++j) {
        EXPECT_FLOAT_EQ(itemAt(j)->getScale(), expected[j]) << j;
    }
    EXPECT_FLOAT_EQ(offset(), -240.0f);
    EXPECT_FLOAT_EQ(gallery->getAnchorX(), 0.0f);
}

TEST_F(GalleryLayerTest, AFastReleaseMovesByTheLastStepToo)
{
    addItems(5);
    begin(250);
    moveTo(240);
    touch(CCTOUCHENDED, CCPoint(150, 60)); // 90 points since the last move: more than an item width
    EXPECT_EQ(gallery->getShowIdx(), 1);
    frames(20);
    EXPECT_FLOAT_EQ(offset(), -60.0f);
}

TEST_F(GalleryLayerTest, ACancelledTouchLeavesTheContentWhereTheFingerLeftIt)
{
    addItems(5);
    begin(200);
    moveTo(130); // offset -70, index 1
    touch(CCTOUCHCANCELLED, finger);
    frames(20);
    EXPECT_FLOAT_EQ(offset(), -70.0f);
    EXPECT_EQ(gallery->getShowIdx(), 1);
    EXPECT_FLOAT_EQ(itemAt(1)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(itemAt(0)->getScale(), 0.45f);
}

TEST_F(GalleryLayerTest, ScrollToIdxJumpsWithTheSizesSetAtOnce)
{
    addItems(5);
    gallery->scrollToIdx(3);
    EXPECT_FLOAT_EQ(offset(), -180.0f);
    EXPECT_EQ(gallery->getShowIdx(), 3);
    EXPECT_FLOAT_EQ(itemAt(3)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(itemAt(2)->getScale(), 0.45f);
    EXPECT_FLOAT_EQ(itemAt(0)->getScale(), 0.4f);
    EXPECT_EQ(itemAt(0)->getOpacity(), 128);
}

TEST_F(GalleryLayerTest, ScrollToIdxPastTheEndKeepsTheOffsetAndClampsTheIndex)
{
    addItems(2);
    gallery->scrollToIdx(3);
    EXPECT_FLOAT_EQ(offset(), -180.0f);
    EXPECT_EQ(gallery->getShowIdx(), 1);
}

TEST_F(GalleryLayerTest, AZeroWidthIsRefused)
{
    addItems(3);
    const std::string log = gamenodetest::stdoutOf([&] { gallery->setWidth(0); });
    EXPECT_NE(log.find("GalleryLayer::setWidth: the item width must be positive, got 0; kept 60"), std::string::npos)
        << log;
    EXPECT_EQ(gallery->getWidth(), 60);
    gallery->setWidth(-5);
    EXPECT_EQ(gallery->getWidth(), 60);
    gallery->scrollToIdx(2);
    EXPECT_FLOAT_EQ(offset(), -120.0f);

    gallery->setWidth(100);
    gallery->scrollToIdx(2);
    EXPECT_FLOAT_EQ(offset(), -200.0f);
    EXPECT_EQ(gallery->getShowIdx(), 2);
}

TEST_F(GalleryLayerTest, WithoutItemsNothingMovesTheIndex)
{
    gallery->updateScrollView();
    begin(200);
    moveTo(100);
    EXPECT_EQ(gallery->getShowIdx(), 0);
    touch(CCTOUCHENDED, finger);
    frames(20);
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    gallery->scrollToIdx(2);
    EXPECT_EQ(gallery->getShowIdx(), 0);
}

TEST_F(GalleryLayerTest, TouchesOutsideTheViewAreNotClaimed)
{
    addItems(3);
    finger = CCPoint(5, 60); // left of the view, which starts at x = 10
    touch(CCTOUCHBEGAN, finger);
    moveTo(-100 + 5);
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    touch(CCTOUCHENDED, finger);

    begin(15);
    EXPECT_FLOAT_EQ(gallery->getTouchBeganPoint().x, 15.0f);
    EXPECT_FLOAT_EQ(gallery->getTouchBeganPoint().y, 60.0f);
    touch(CCTOUCHENDED, finger);
}

TEST_F(GalleryLayerTest, RegisteredWithTheDispatcherOnlyWhileRunning)
{
    addItems(3);
    CCTouchDispatcher *dispatcher = director->getTouchDispatcher();
    CCTouchHandler *handler = dispatcher->findHandler(gallery);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), 1);

    gallery->retain();
    gallery->removeFromParent();
    EXPECT_EQ(dispatcher->findHandler(gallery), nullptr);
    begin(200);
    moveTo(100);
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    touch(CCTOUCHENDED, finger);
    gallery->release();
}

TEST_F(GalleryLayerTest, MovesAndEndsReachTheLayersScriptHandlerButBeginningsAndCancelsDoNot)
{
    addItems(3);
    begin(200);
    moveTo(190);
    touch(CCTOUCHENDED, finger);
    begin(200);
    touch(CCTOUCHCANCELLED, finger);
    std::vector<int> events;
    for (const auto &call : (*engine)->callsNamed("executeLayerTouchEvent")) {
        events.push_back(call.intArg(1));
    }
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
}

// The wheel over the gallery, with a scroll view behind it that the wheel scrolls too, as a carousel
// reaching under a gallery would be: the view behind moves only for a turn the gallery does not take.
class GalleryWheelTest : public GalleryLayerTest
{
protected:
    void SetUp() override
    {
        GalleryLayerTest::SetUp();
        behind = CCScrollView::create();
        behind->setViewSize(CCSize(320, 160));
        behind->setContentSize(CCSize(960, 160));
        behind->setDirection(kCCScrollViewDirectionHorizontal);
        behind->setContentOffset(CCPoint(-320, 0), false);
        scene->addChild(behind, -1);
    }

    // A turn with the pointer at (x, 60), over the gallery unless x lies left of 10.
    bool turn(float notchesX, float notchesY, float x = 200)
    {
        return CCScrollWheelDispatcher::dispatchToRunningScene(CCPoint(x, 60), notchesX, notchesY, 40);
    }
    float behindOffset() { return behind->getContentOffset().x; }
    // The view behind only right of x 160, so that a finger left of it is the gallery's alone while turns
    // at x 200 still have both under them.
    void narrowTheViewBehind()
    {
        behind->setPosition(CCPoint(160, 0));
        behind->setViewSize(CCSize(160, 160));
    }

    CCScrollView *behind = nullptr;
};

struct WheelTurn
{
    float notchesX, notchesY; // to the right, toward the person
    int index;                // the current item afterwards
};

// One after another, from the first of three items.
const WheelTurn kWheelTurns[] = {
    {0, -1, 0},    // away at the first item: taken, nothing moves
    {0, 1, 1},     // toward the person: the next item
    {1, 0, 2},     // to the right: the same
    {0, 1, 2},     // at the last item: taken, nothing moves
    {0, -1, 1},    // away: the previous one
    {-1, 0, 0},    // to the left: the same
    {0, 0.25f, 1}, // a smooth wheel's fraction is still a whole item
};

TEST_F(GalleryWheelTest, ATurnBringsTheNextOrPreviousItemAndATurnAtAnEndIsTakenToo)
{
    addItems(3);
    for (const WheelTurn &t : kWheelTurns) {
        SCOPED_TRACE(::testing::Message() << "turn " << t.notchesX << "," << t.notchesY << " to " << t.index);
        EXPECT_TRUE(turn(t.notchesX, t.notchesY));
        EXPECT_EQ(gallery->getShowIdx(), t.index);
        EXPECT_FLOAT_EQ(offset(), -60.0f * t.index);
        EXPECT_FLOAT_EQ(itemAt(t.index)->getScale(), 0.5f) << "the sizes set at once";
        EXPECT_FLOAT_EQ(behindOffset(), -320.0f) << "the view behind the gallery moved";
    }
}

TEST_F(GalleryWheelTest, ATurnEndsAGlideOnTheNewSlotAndADragKeepsTheGallery)
{
    addItems(5);
    begin(200);
    moveTo(130); // offset -70, item 1
    EXPECT_TRUE(turn(0, 1)) << "taken while the finger holds the gallery";
    EXPECT_FLOAT_EQ(offset(), -70.0f);
    EXPECT_EQ(gallery->getShowIdx(), 1);
    touch(CCTOUCHENDED, finger);
    frame(0.05); // gliding to -60
    EXPECT_TRUE(turn(0, 1));
    frames(20);
    EXPECT_EQ(gallery->getShowIdx(), 2);
    EXPECT_FLOAT_EQ(offset(), -120.0f) << "the glide went on after the turn";
    EXPECT_FLOAT_EQ(itemAt(2)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(itemAt(1)->getScale(), 0.45f);
    EXPECT_FLOAT_EQ(behindOffset(), -320.0f);
}

TEST_F(GalleryWheelTest, ATurnTheGalleryCannotTakeGoesOnToTheViewBehind)
{
    addItems(1);
    EXPECT_TRUE(turn(0, 1)) << "one item does not scroll";
    EXPECT_FLOAT_EQ(behindOffset(), -360.0f);
    addItems(2);
    EXPECT_TRUE(turn(0, 1, 5)) << "left of the gallery";
    EXPECT_FLOAT_EQ(behindOffset(), -400.0f);
    EXPECT_EQ(gallery->getShowIdx(), 0);
}

// A script's switch of the layer's touches: CCLayer's setTouchEnabled removes the gallery's registration
// when it goes from on to off, and the flag is off to begin with.
struct TouchSwitches
{
    std::vector<bool> switches; // setTouchEnabled calls, in order
    bool oneByOne;              // the engine's own form set first: one by one at priority -5, swallowing
    bool beforeEntering;        // the switches made while the gallery is out of the scene
    bool takes;                 // whether drags and the wheel reach the gallery afterwards
    const char *what;
};

const TouchSwitches kTouchSwitches[] = {
    {{false}, false, false, true, "off while already off: nothing changes"},
    {{true}, false, false, true, "on"},
    {{true, false}, false, false, false, "on, then off"},
    {{true, false, false}, false, false, false, "off twice"},
    {{true, false, true}, false, false, true, "off, then on again"},
    {{true, false, true}, true, false, true, "on again, the layer one by one at -5"},
    {{true}, true, true, true, "on before entering, the layer one by one at -5"},
    {{true, false}, false, true, true, "on and off before entering"},
};

TEST_F(GalleryWheelTest, ATurnReachesTheGalleryOnlyWhileItTakesTouches)
{
    narrowTheViewBehind();
    for (const TouchSwitches &row : kTouchSwitches) {
        SCOPED_TRACE(row.what);
        freshGallery();
        addItems(5);
        if (row.oneByOne) {
            gallery->setTouchMode(kCCTouchesOneByOne);
            gallery->setTouchPriority(-5);
        }
        if (row.beforeEntering) {
            gallery->retain();
            gallery->removeFromParent();
        }
        for (bool on : row.switches) {
            gallery->setTouchEnabled(on);
        }
        if (row.beforeEntering) {
            scene->addChild(gallery);
            gallery->release();
        }
        auto *handler = dynamic_cast<CCTargetedTouchHandler *>(director->getTouchDispatcher()->findHandler(gallery));
        if (row.takes) {
            ASSERT_NE(handler, nullptr);
            EXPECT_EQ(handler->getPriority(), 1) << "the gallery's own form";
            EXPECT_FALSE(handler->isSwallowsTouches());
        } else {
            EXPECT_EQ(handler, nullptr);
        }

        const float behindBefore = behindOffset();
        begin(150);
        moveTo(80);
        touch(CCTOUCHENDED, finger);
        frames(20);
        EXPECT_EQ(gallery->getShowIdx(), row.takes ? 1 : 0) << "a drag";
        EXPECT_TRUE(turn(0, 1));
        EXPECT_EQ(gallery->getShowIdx(), row.takes ? 2 : 0) << "a turn";
        EXPECT_FLOAT_EQ(offset(), row.takes ? -120.0f : 0.0f);
        EXPECT_FLOAT_EQ(behindOffset(), row.takes ? behindBefore : behindBefore - 40) << "the view behind";
    }
}

// Touches switched off while a finger is down on the gallery: the finger no longer holds it.
struct OffMidDrag
{
    bool onAgain;   // switched on again before the turns
    bool reentered; // the gallery left the scene and came back before the turns
    bool takes;     // whether the turns reach the gallery
    const char *what;
};

const OffMidDrag kOffMidDrag[] = {
    {false, false, false, "left off: the turns go on to the view behind"},
    {true, false, true, "on again: the turns move the gallery"},
    {false, true, true, "the gallery back in the scene: the turns move it"},
};

TEST_F(GalleryWheelTest, TouchesSwitchedOffUnderAFingerLetTheWheelGo)
{
    narrowTheViewBehind();
    for (const OffMidDrag &row : kOffMidDrag) {
        SCOPED_TRACE(row.what);
        freshGallery();
        addItems(5);
        begin(150);
        moveTo(80); // offset -70, item 1
        gallery->setTouchEnabled(true);
        gallery->setTouchEnabled(false);
        if (row.onAgain) {
            gallery->setTouchEnabled(true);
        }
        if (row.reentered) {
            gallery->retain();
            gallery->removeFromParent();
            scene->addChild(gallery);
            gallery->release();
        }

        const float behindBefore = behindOffset();
        EXPECT_TRUE(turn(0, 1));
        // The finger's later moves and its release reach the gallery no more: it stays where the turn left it.
        moveTo(50);
        touch(CCTOUCHENDED, finger);
        frames(20);
        EXPECT_EQ(gallery->getShowIdx(), row.takes ? 2 : 1);
        EXPECT_FLOAT_EQ(offset(), row.takes ? -120.0f : -70.0f);
        EXPECT_TRUE(turn(0, 1));
        EXPECT_EQ(gallery->getShowIdx(), row.takes ? 3 : 1) << "a later turn";
        EXPECT_FLOAT_EQ(behindOffset(), row.takes ? behindBefore : behindBefore - 80) << "the view behind";
    }
}

} // namespace
