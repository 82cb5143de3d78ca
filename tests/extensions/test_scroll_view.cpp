// Scroll view: the drag threshold, flings and their stop, bounce-back, clamping, zoom reports, clipping
// (nested and mirrored) and the script handler map.
#include "GUI/CCScrollView/CCScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCSet.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCDevice.h"
#include "platform/linux/CCEGLView.h"
#include "script_support/CCScriptSupport.h"
#include "support/HeadlessDirector.h"
#include "support/RecordingScriptEngine.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using Lines = std::vector<std::string>;

class LoggingScrollDelegate : public CCScrollViewDelegate
{
public:
    void scrollViewDidScroll(CCScrollView *) override { log.push_back("scroll"); }
    void scrollViewDidZoom(CCScrollView *) override { log.push_back("zoom"); }
    Lines log;
};

// Forwards scroll and zoom to the installed script engine with the handler the view keeps for the kind,
// as the scripts' bridge does.
class ScriptForwardingDelegate : public CCScrollViewDelegate
{
public:
    void scrollViewDidScroll(CCScrollView *view) override { forward(view, kScrollViewScroll); }
    void scrollViewDidZoom(CCScrollView *view) override { forward(view, kScrollViewZoom); }

private:
    static void forward(CCScrollView *view, int kind)
    {
        if (int handler = view->getScriptHandler(kind)) {
            CCScriptEngineManager::sharedManager()->getScriptEngine()->executeEvent(handler, "", nullptr, nullptr);
        }
    }
};

// A 200 x 200 window (design points = pixels) with a blue background and a 100 x 100 view at (50, 50)
// over a 100 x 5000 container.
class ScrollViewTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr float kSide = 200;

    std::pair<int, int> surfaceSize() const override { return {200, 200}; }

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        scene = CCScene::create();
        scene->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255), kSide, kSide));
        runScene(scene);
        view = CCScrollView::create(CCSize(100, 100));
        view->setPosition(CCPoint(50, 50));
        view->setContentSize(CCSize(100, 5000));
        view->setDelegate(&delegate);
        scene->addChild(view);
    }

    void TearDown() override
    {
        for (auto &entry : fingers) {
            entry.second->release();
        }
        HeadlessDirectorTest::TearDown();
    }

    // One phase of finger `id` at the GL point, through the touch dispatcher.
    void touch(unsigned int phase, CCPoint gl, int id = 0)
    {
        CCTouch *&finger = fingers[id];
        if (!finger) {
            finger = new CCTouch();
        }
        finger->setTouchInfo(id, gl.x, kSide - gl.y);
        CCSet *set = new CCSet();
        set->addObject(finger);
        director->getTouchDispatcher()->touches(set, nullptr, phase);
        set->release();
    }

    // The distance in points a finger travels before a drag starts: 7/160 inch at the device's density
    // and the view's scale.
    static float dragThreshold()
    {
        CCEGLView *glView = CCDirector::sharedDirector()->getOpenGLView();
        const float factor = (glView->getScaleX() + glView->getScaleY()) / 2;
        return 7.0f / 160.0f * static_cast<float>(CCDevice::getDPI()) / factor;
    }

    // Starts a drag at `from` and moves past the threshold along y (the move that starts it is not
    // scrolled); returns where the finger is.
    CCPoint startDrag(CCPoint from, float direction)
    {
        touch(CCTOUCHBEGAN, from);
        const CCPoint started = from + CCPoint(0, direction * (dragThreshold() + 1));
        touch(CCTOUCHMOVED, started);
        return started;
    }

    // The container's y after each of `count` frames, with alternating frame times.
    std::vector<float> framesOfY(int count)
    {
        std::vector<float> ys;
        for (int i = 0; i < count; ++i) {
            frame(i % 2 ? 1.0 / 20 : 1.0 / 60);
            ys.push_back(view->getContentOffset().y);
        }
        return ys;
    }

    std::array<uint8_t, 4> glPixel(int x, int y) const { return pixelAt(x, static_cast<int>(kSide) - 1 - y); }

    CCScene *scene = nullptr;
    CCScrollView *view = nullptr;
    LoggingScrollDelegate delegate;
    std::map<int, CCTouch *> fingers;
};

const std::array<uint8_t, 4> kRed{255, 0, 0, 255};
const std::array<uint8_t, 4> kGreen{0, 255, 0, 255};
const std::array<uint8_t, 4> kBlue{0, 0, 255, 255};

// ---- Dragging ---------------------------------------------------------------------------------------------------

TEST_F(ScrollViewTest, ADragStartsAtTheThresholdWithoutJumping)
{
    view->setDirection(kCCScrollViewDirectionVertical);
    view->setContentOffset(CCPoint(0, -2000));
    const float threshold = dragThreshold();
    ASSERT_GT(threshold, 2.0f);

    touch(CCTOUCHBEGAN, CCPoint(100, 120));
    EXPECT_TRUE(view->isDragging());
    touch(CCTOUCHMOVED, CCPoint(100, 120 - (threshold - 0.5f)));
    EXPECT_FALSE(view->isTouchMoved()) << "under the threshold";
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -2000);

    touch(CCTOUCHMOVED, CCPoint(100, 120 - (threshold + 0.5f)));
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -2000) << "the move that starts the drag scrolls nothing";

    touch(CCTOUCHMOVED, CCPoint(130, 120 - (threshold + 0.5f) - 10));
    EXPECT_NEAR(view->getContentOffset().y, -2010, 1e-3);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0) << "a vertical view ignores the sideways part";

    touch(CCTOUCHENDED, CCPoint(130, 120 - (threshold + 0.5f) - 10));
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOnAHiddenViewOrAfterDisablingAreNotTracked)
{
    touch(CCTOUCHBEGAN, CCPoint(20, 20));
    EXPECT_FALSE(view->isDragging());
    touch(CCTOUCHENDED, CCPoint(20, 20));

    // Switching touches off forgets a drag in progress.
    touch(CCTOUCHBEGAN, CCPoint(100, 100));
    EXPECT_TRUE(view->isDragging());
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    touch(CCTOUCHENDED, CCPoint(100, 100));
    view->setTouchEnabled(true);

    view->setVisible(false);
    touch(CCTOUCHBEGAN, CCPoint(100, 100));
    EXPECT_FALSE(view->isDragging());
}

// ---- Flinging and bouncing ----------------------------------------------------------------------------------------

TEST_F(ScrollViewTest, AFlingDeceleratesPerFrameWhateverTheFrameTimeAndStopsAtOnePoint)
{
    view->setDirection(kCCScrollViewDirectionVertical);
    view->setContentOffset(CCPoint(0, -2000));
    const CCPoint at = startDrag(CCPoint(100, 130), -1);
    touch(CCTOUCHMOVED, at + CCPoint(0, -20));
    touch(CCTOUCHENDED, at + CCPoint(0, -20));
    const float released = view->getContentOffset().y;
    EXPECT_NEAR(released, -2020, 1e-3);

    std::vector<float> steps;
    float last = released;
    for (float y : framesOfY(120)) {
        if (y != last) {
            steps.push_back(y - last);
        }
        last = y;
    }
    ASSERT_GT(steps.size(), 10u);
    EXPECT_NEAR(steps[0], -20, 1e-3);
    EXPECT_NEAR(steps[1], -19, 1e-3);
    EXPECT_NEAR(steps[2], -18.05, 1e-3);

    // Each step is the last one times 0.95; the fling ends once the next step would be at most a point.
    float distance = -20, expected = released;
    for (;;) {
        expected += distance;
        distance *= 0.95f;
        if (std::fabs(distance) <= 1) {
            break;
        }
    }
    EXPECT_NEAR(last, expected, 0.01);
    EXPECT_LT(std::fabs(steps.back()), 1.06f);
    EXPECT_GT(std::fabs(steps.back()), 1.0f);
}

TEST_F(ScrollViewTest, PullingPastTheEndBouncesBackOverAFractionOfASecond)
{
    view->setDirection(kCCScrollViewDirectionVertical);
    const CCPoint at = startDrag(CCPoint(100, 60), +1);
    touch(CCTOUCHMOVED, at + CCPoint(0, 15));
    touch(CCTOUCHMOVED, at + CCPoint(0, 30));
    EXPECT_NEAR(view->getContentOffset().y, 30, 1e-3) << "a bouncing view follows the finger past its end";
    touch(CCTOUCHENDED, at + CCPoint(0, 30));
    delegate.log.clear();

    std::vector<float> ys;
    for (int i = 0; i < 20; ++i) {
        frame(1.0 / 60);
        ys.push_back(view->getContentOffset().y);
    }
    EXPECT_FLOAT_EQ(ys.back(), 0) << "back at the top";
    bool between = false;
    for (float y : ys) {
        between = between || (y > 1 && y < 40);
    }
    EXPECT_TRUE(between) << "the way back is animated";
    EXPECT_GT(delegate.log.size(), 4u) << "the animation reports every frame";

    // 0.15 s: back within ten frames of 1/60 s after the fling stopped.
    int settled = 0;
    while (ys[settled] != 0) {
        ++settled;
    }
    EXPECT_LE(settled, 12);
}

TEST_F(ScrollViewTest, AViewThatDoesNotBounceClampsItsOffsetAndFlingsWithinIt)
{
    view->setDirection(kCCScrollViewDirectionVertical);
    view->setBounceable(false);
    const float minY = 100 - 5000;

    struct Case {
        CCPoint offset;
        CCPoint expected;
    } cases[] = {
        {CCPoint(0, 50), CCPoint(0, 0)},
        {CCPoint(0, -10000), CCPoint(0, minY)},
        {CCPoint(30, -200), CCPoint(0, -200)},
        {CCPoint(-30, -200), CCPoint(0, -200)},
    };
    for (const Case &c : cases) {
        view->setContentOffset(c.offset);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.expected.x);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, c.expected.y);
    }

    // A fling in the middle runs its course, though the container sits on both horizontal limits.
    view->setContentOffset(CCPoint(0, -2000));
    CCPoint at = startDrag(CCPoint(100, 130), -1);
    touch(CCTOUCHMOVED, at + CCPoint(0, -20));
    touch(CCTOUCHENDED, at + CCPoint(0, -20));
    std::vector<float> ys = framesOfY(120);
    EXPECT_LT(ys.back(), -2020 - 300) << "the fling was cut short";

    // A fling towards the end stops there and never shows past it.
    view->setContentOffset(CCPoint(0, -60));
    at = startDrag(CCPoint(100, 60), +1);
    touch(CCTOUCHMOVED, at + CCPoint(0, 25));
    touch(CCTOUCHENDED, at + CCPoint(0, 25));
    for (float y : framesOfY(60)) {
        EXPECT_LE(y, 0);
        EXPECT_GE(y, minY);
    }
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
}

TEST_F(ScrollViewTest, AContainerSmallerThanTheViewIsPinnedToTheTop)
{
    view->setContentSize(CCSize(50, 50));
    EXPECT_FLOAT_EQ(view->minContainerOffset().x, 50);
    EXPECT_FLOAT_EQ(view->minContainerOffset().y, 50);

    // Clamped: top edge at the view's top, right edge at its right.
    view->setBounceable(false);
    view->setContentOffset(CCPoint(0, 0));
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 50);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 50);

    // Relocated after a fling: top edge at the view's top, left edge at its left.
    view->setBounceable(true);
    view->setContentOffset(CCPoint(0, 0));
    const CCPoint at = startDrag(CCPoint(100, 100), +1);
    touch(CCTOUCHMOVED, at + CCPoint(0, 1));
    touch(CCTOUCHENDED, at + CCPoint(0, 1));
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 50);
}

TEST_F(ScrollViewTest, AnAnimatedOffsetReportsEachFrameAndOnArrival)
{
    view->setContentOffsetInDuration(CCPoint(0, -300), 0.1f);
    for (int i = 0; i < 12; ++i) {
        frame(1.0 / 60);
    }
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -300);
    const std::size_t reports = delegate.log.size();
    EXPECT_GE(reports, 6u);
    frame();
    EXPECT_EQ(delegate.log.size(), reports) << "reports stop with the animation";
}

// ---- Zoom -------------------------------------------------------------------------------------------------------

TEST_F(ScrollViewTest, ZoomReportsAnyNewScaleEvenWhenTheClampKeepsTheOldOne)
{
    view->setZoomScale(1.0f);
    EXPECT_TRUE(delegate.log.empty()) << "the current scale reports nothing";

    view->setZoomScale(2.0f);
    EXPECT_EQ(delegate.log, (Lines{"zoom", "scroll"}));
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f) << "minimum and maximum scale are both 1";

    delegate.log.clear();
    view->setZoomScale(NAN);
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);

    // Animated: the tween reports on the way.
    view->setZoomScale(3.0f, true);
    for (int i = 0; i < 12; ++i) {
        frame(1.0 / 60);
    }
    EXPECT_GE(delegate.log.size(), 4u);
    EXPECT_EQ(delegate.log.front(), "zoom");
}

TEST_F(ScrollViewTest, TwoFingersPinchInsteadOfDragging)
{
    touch(CCTOUCHBEGAN, CCPoint(80, 100), 0);
    touch(CCTOUCHBEGAN, CCPoint(120, 100), 1);
    EXPECT_FALSE(view->isDragging());
    touch(CCTOUCHMOVED, CCPoint(140, 100), 1);
    ASSERT_FALSE(delegate.log.empty());
    EXPECT_EQ(delegate.log.front(), "zoom");
    touch(CCTOUCHENDED, CCPoint(140, 100), 1);
    touch(CCTOUCHENDED, CCPoint(80, 100), 0);

    // Two fingers on one spot give nothing to scale by.
    delegate.log.clear();
    touch(CCTOUCHBEGAN, CCPoint(100, 100), 0);
    touch(CCTOUCHBEGAN, CCPoint(100, 100), 1);
    touch(CCTOUCHMOVED, CCPoint(130, 100), 1);
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
}

// ---- Clipping ---------------------------------------------------------------------------------------------------

TEST_F(ScrollViewTest, ContentOutsideTheViewIsClippedAndANestedViewDrawsInTheIntersection)
{
    view->setContentSize(CCSize(300, 300));
    view->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), 300, 300));
    // The inner view covers world (100, 100) to (200, 200): half of it lies outside the outer view.
    CCScrollView *inner = CCScrollView::create(CCSize(100, 100));
    inner->setPosition(CCPoint(50, 50));
    inner->addChild(CCLayerColor::create(ccc4(0, 255, 0, 255), 300, 300));
    view->addChild(inner);
    frame();

    struct Probe {
        int x, y;
        std::array<uint8_t, 4> colour;
    } probes[] = {
        {75, 75, kRed},     {52, 147, kRed},   {125, 125, kGreen}, {147, 147, kGreen},
        {25, 25, kBlue},    {175, 175, kBlue}, {100, 175, kBlue},  {175, 100, kBlue},
        {48, 100, kBlue},   {152, 125, kBlue}, {125, 152, kBlue},
    };
    for (const Probe &p : probes) {
        EXPECT_EQ(glPixel(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
    }
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test is off again after the view";
}

TEST_F(ScrollViewTest, ANestedViewWhollyOutsideItsParentsClipDrawsNothing)
{
    view->setContentSize(CCSize(300, 300));
    // The inner view lies right of the outer one (world x 200 to 300), but its content reaches back
    // into the outer view.
    CCScrollView *inner = CCScrollView::create(CCSize(100, 100));
    inner->setPosition(CCPoint(150, 0));
    CCLayerColor *reaching = CCLayerColor::create(ccc4(0, 255, 0, 255), 100, 100);
    inner->addChild(reaching);
    reaching->setPosition(CCPoint(-150, 0));
    view->addChild(inner);
    frame();

    EXPECT_EQ(glPixel(100, 100), kBlue);
    EXPECT_EQ(glPixel(60, 60), kBlue);
}

TEST_F(ScrollViewTest, AMirroredAncestorStillClipsToTheViewsRectangle)
{
    scene->removeChild(view, true);
    CCNode *mirror = CCNode::create();
    mirror->setPosition(CCPoint(200, 0));
    mirror->setScaleX(-1);
    scene->addChild(mirror);
    // In the mirror, (30, 50) to (130, 150) lands on world x 70 to 170.
    CCScrollView *mirrored = CCScrollView::create(CCSize(100, 100));
    mirrored->setPosition(CCPoint(30, 50));
    mirrored->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), 300, 300));
    mirror->addChild(mirrored);
    frame();

    EXPECT_EQ(glPixel(72, 100), kRed);
    EXPECT_EQ(glPixel(167, 100), kRed);
    EXPECT_EQ(glPixel(67, 100), kBlue);
    EXPECT_EQ(glPixel(173, 100), kBlue);
    EXPECT_EQ(glPixel(100, 155), kBlue);
}

// ---- Containers and script handlers -----------------------------------------------------------------------------------

// ---- The mouse wheel ----------------------------------------------------------------------------------------

TEST_F(ScrollViewTest, TheWheelOverTheViewScrollsItFortyPointsANotchNeverPastItsEnds)
{
    // Through the surface's own entry, in window coordinates (y down): the view spans 50 to 150. A notch
    // is 40 points on screen, in design points here as many as the screen has pixels a point.
    const auto wheel = [&](float x, float glY, double notchesTowardThePerson) {
        surface().mouseWheel(x, kSide - glY, 0, -notchesTowardThePerson);
    };
    const float notch = 40 * director->getOpenGLView()->getEAGLView()->contentScaleFactor();
    view->setContentOffset(CCPoint(0, -2000));
    delegate.log.clear();
    wheel(100, 100, 1);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -2000 + notch) << "the container moves up: what lies below shows";
    EXPECT_EQ(delegate.log, Lines{"scroll"});
    wheel(100, 100, -3);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -2000 - 2 * notch);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0) << "no room sideways";

    // 200 turns either way end exactly at an end, bouncing view or not.
    for (int i = 0; i < 200; ++i) {
        wheel(100, 100, 1);
    }
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
    for (int i = 0; i < 200; ++i) {
        wheel(100, 100, -1);
    }
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -4900);

    // Outside the view, on a hidden view, with touches off: nothing moves.
    wheel(20, 20, 1);
    view->setVisible(false);
    wheel(100, 100, 1);
    view->setVisible(true);
    view->setTouchEnabled(false);
    wheel(100, 100, 1);
    view->setTouchEnabled(true);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -4900);

    // A view drawn at half size moves its content by twice as many of its own points: 40 on screen.
    view->setScale(0.5f);
    wheel(100, 100, 1);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -4900 + 2 * notch);

    // A fling under way stops where the wheel puts the content.
    view->setScale(1);
    view->setContentOffset(CCPoint(0, -2000));
    const CCPoint at = startDrag(CCPoint(100, 60), +1);
    touch(CCTOUCHMOVED, at + CCPoint(0, 30));
    touch(CCTOUCHENDED, at + CCPoint(0, 30));
    frame();
    const float flung = view->getContentOffset().y;
    wheel(100, 100, 1);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, flung + notch);
    frame();
    frame();
    EXPECT_FLOAT_EQ(view->getContentOffset().y, flung + notch);
}

TEST_F(ScrollViewTest, ANestedViewTakesTheWheelFirstAndASidewaysViewTakesItSideways)
{
    view->setContentSize(CCSize(300, 300));
    view->setContentOffset(CCPoint(0, -100));
    // The inner view covers world (100, 0) to (200, 100); the outer view shows world 50 to 150.
    CCScrollView *inner = CCScrollView::create(CCSize(100, 100));
    inner->setPosition(CCPoint(50, 50));
    inner->setContentSize(CCSize(100, 400));
    inner->setContentOffset(CCPoint(0, -300));
    view->addChild(inner);
    const CCPoint over(125, 75);

    EXPECT_TRUE(CCScrollWheelDispatcher::dispatchToRunningScene(over, 0, 1, 40));
    EXPECT_FLOAT_EQ(inner->getContentOffset().y, -260);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -100);

    // An inner view with nothing to scroll that way leaves the turn to the view around it.
    inner->setContentSize(CCSize(100, 100));
    EXPECT_TRUE(CCScrollWheelDispatcher::dispatchToRunningScene(over, 0, 1, 40));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -60);

    // Where the outer view clips the inner one away, the inner view is not offered the turn.
    inner->setContentSize(CCSize(100, 400));
    inner->setContentOffset(CCPoint(0, -300));
    EXPECT_TRUE(CCScrollWheelDispatcher::dispatchToRunningScene(CCPoint(175, 75), 0, 1, 40) == false);
    EXPECT_FLOAT_EQ(inner->getContentOffset().y, -300);

    // A view that scrolls only sideways takes the turn toward the person as one to the right.
    view->setDirection(kCCScrollViewDirectionHorizontal);
    inner->removeFromParentAndCleanup(true);
    view->setContentOffset(CCPoint(-100, -60));
    EXPECT_TRUE(CCScrollWheelDispatcher::dispatchToRunningScene(CCPoint(100, 100), 0, 1, 40));
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -140);
    EXPECT_TRUE(CCScrollWheelDispatcher::dispatchToRunningScene(CCPoint(100, 100), -1, 0, 40));
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -100);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -60);

    // During a scene transition the turn goes nowhere.
    director->getTouchDispatcher()->setDispatchEvents(false);
    EXPECT_FALSE(CCScrollWheelDispatcher::dispatchToRunningScene(CCPoint(100, 100), 0, 1, 40));
    director->getTouchDispatcher()->setDispatchEvents(true);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndSettingTheSameContainerKeepsIt)
{
    CCNode *child = CCNode::create();
    view->addChild(child, 3, 7);
    EXPECT_EQ(child->getParent(), view->getContainer());
    EXPECT_EQ(child->getZOrder(), 3);
    EXPECT_EQ(child->getTag(), 7);

    frame(); // the view's own container is now held by the view alone
    CCNode *container = view->getContainer();
    view->setContainer(container);
    ASSERT_EQ(view->getContainer(), container);
    EXPECT_EQ(container->getParent(), view);
    EXPECT_EQ(view->getChildrenCount(), 1u);

    // A node that already belongs elsewhere cannot become the container.
    CCNode *elsewhere = CCNode::create();
    scene->addChild(elsewhere);
    view->setContainer(elsewhere);
    EXPECT_EQ(view->getContainer(), container);
    EXPECT_EQ(CCScrollView::create(CCSize(10, 10), elsewhere), nullptr);
}

TEST_F(ScrollViewTest, TheViewKeepsOneScriptHandlerIdPerKindAndGivesBackTheIdsItLetsGo)
{
    testsupport::ScopedRecordingEngine engine;
    ScriptForwardingDelegate bridge;
    CCScrollView *view = new CCScrollView();
    ASSERT_TRUE(view->initWithViewSize(CCSize(100, 100), nullptr));
    view->setDelegate(&bridge);
    view->registerScriptHandler(11, kScrollViewScroll);
    view->registerScriptHandler(12, kScrollViewScroll);
    view->registerScriptHandler(12, kScrollViewScroll);
    view->registerScriptHandler(13, kScrollViewZoom);
    EXPECT_EQ(view->getScriptHandler(kScrollViewScroll), 12) << "a second id replaces the first";
    EXPECT_EQ(view->getScriptHandler(kScrollViewZoom), 13);
    EXPECT_EQ(view->getScriptHandler(5), 0);
    EXPECT_EQ(engine->log("removeScriptHandler"), (Lines{"removeScriptHandler(11)"}))
        << "the replaced id goes back, the one registered again stays";

    view->setContentOffset(CCPoint(0, -10));
    view->setZoomScale(2.0f);
    EXPECT_EQ(engine->log("executeEvent"),
              (Lines{"executeEvent(12, \"\", null, null)", "executeEvent(13, \"\", null, null)",
                     "executeEvent(12, \"\", null, null)"}));

    view->unregisterScriptHandler(kScrollViewZoom);
    view->unregisterScriptHandler(kScrollViewZoom);
    EXPECT_EQ(view->getScriptHandler(kScrollViewZoom), 0);
    view->registerScriptHandler(14, 7); // a kind a derived view might keep
    view->release();
    EXPECT_EQ(engine->log("removeScriptHandler"),
              (Lines{"removeScriptHandler(11)", "removeScriptHandler(13)", "removeScriptHandler(12)",
                     "removeScriptHandler(14)"}));
}

} // namespace
