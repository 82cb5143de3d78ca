// The Linux GL view over host surfaces: pointer input as one touch, layout after a resize, a click or a
// wheel turn that finds what is drawn under it after one (also once the game's view is made the window's
// root), the width the surface shows told to the window while the game's view lies on it, GL error reports,
// the frame driver's end with the view, and a real mouse drag in a window on a virtual display.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCSet.h"
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"
#include "gl/GlfwWindowSurface.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCTime.h"
#include "platform/linux/CCApplication.h"
#include "platform/linux/CCDirectorCaller.h"
#include "platform/linux/CCEGLView.h"
#include "support/CCPointExtension.h"
#include "support/HeadlessDirector.h"
#include "support/VirtualDisplay.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

using namespace tern2d;

namespace {

// What a touch delegate heard: one entry per touch per call.
struct TouchReport
{
    std::string phase;
    int id;
    float x;
    float y;
    CCTouch *touch;
};

class RecordingTouchDelegate : public EGLTouchDelegate
{
public:
    void touchesBegan(CCSet *touches, CCEvent *) override { record("began", touches); }
    void touchesMoved(CCSet *touches, CCEvent *) override { record("moved", touches); }
    void touchesEnded(CCSet *touches, CCEvent *) override { record("ended", touches); }
    void touchesCancelled(CCSet *touches, CCEvent *) override { record("cancelled", touches); }

    std::vector<TouchReport> reports;

private:
    void record(const char *phase, CCSet *touches)
    {
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            CCTouch *touch = static_cast<CCTouch *>(*it);
            const CCPoint p = touch->getLocationInView();
            reports.push_back(TouchReport{phase, touch->getID(), p.x, p.y, touch});
        }
    }
};

using testsupport::purgeDirector;

class GLViewTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {96, 64}; }

    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        HeadlessDirectorTest::SetUp();
        view = director->getOpenGLView();
    }

    CCEGLView *view = nullptr;
};

TEST_F(GLViewTest, TheLeftButtonDragsOneTouchInDesignPoints)
{
    RecordingTouchDelegate delegate;
    // Half the frame's pixels per point: a pixel position reaches the delegate doubled.
    view->setDesignResolutionSize(192, 128, kResolutionShowAll);
    view->setTouchDelegate(&delegate);

    surface().mouseButton(1, true, 5, 5); // right button: no touch
    surface().mouseMoved(6, 6);           // hovering: no touch
    surface().mouseButton(0, true, 10, 20);
    surface().mouseButton(0, true, 10, 20); // a repeated press is not a second finger
    surface().mouseMoved(15, 25);
    surface().mouseButton(0, false, 16, 26);
    surface().mouseMoved(30, 30); // released: no touch
    surface().mouseButton(1, false, 30, 30);

    ASSERT_EQ(delegate.reports.size(), 3u);
    const struct
    {
        const char *phase;
        float x, y;
    } expected[] = {{"began", 20, 40}, {"moved", 30, 50}, {"ended", 32, 52}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(delegate.reports[i].phase, expected[i].phase);
        EXPECT_EQ(delegate.reports[i].id, 0) << "the first free slot";
        EXPECT_FLOAT_EQ(delegate.reports[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(delegate.reports[i].y, expected[i].y);
        EXPECT_EQ(delegate.reports[i].touch, delegate.reports[0].touch) << "one touch object per finger";
    }

    // Losing the focus with the button down cancels the touch where it last was.
    delegate.reports.clear();
    surface().mouseButton(0, true, 40, 8);
    surface().focusLost();
    surface().mouseButton(0, false, 41, 9); // the release after the cancel is not reported
    ASSERT_EQ(delegate.reports.size(), 2u);
    EXPECT_EQ(delegate.reports[1].phase, "cancelled");
    EXPECT_FLOAT_EQ(delegate.reports[1].x, 80);
    EXPECT_FLOAT_EQ(delegate.reports[1].y, 16);
}

TEST_F(GLViewTest, AResizeLaysOutAtOnceAndReportsGLErrors)
{
    director->runWithScene(CCScene::create());
    const unsigned drawn = director->getTotalFrames();

    glEnable(0x1234); // leaves GL_INVALID_ENUM behind
    testing::internal::CaptureStdout();
    ASSERT_TRUE(surface().resize(48, 32));
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("OpenGL error 0x0500 in CCEGLView::layoutSubviews 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Tern2d: tern2d: surface size: 48x32\n"), std::string::npos) << out;
    EXPECT_EQ(view->getSurfaceWidth(), 48);
    EXPECT_EQ(view->getSurfaceHeight(), 32);
    EXPECT_EQ(director->getTotalFrames(), drawn + 1) << "the new size shows without waiting for a tick";
    EXPECT_EQ(director->getRunningScene() != nullptr, true);
    // The engine's frame stays the one the view started with.
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 96);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 64);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "every pending error was reported";

    EXPECT_FALSE(surface().resize(0, 32));
    EXPECT_FALSE(surface().resize(48, 9000));
    EXPECT_EQ(surface().width(), 48);
}

TEST_F(GLViewTest, AContentScaleChangeLaysOutAtTheNextPass)
{
    const unsigned drawn = director->getTotalFrames();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(view->setContentScaleFactor(2.0f));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("surface size"), std::string::npos) << "not yet";
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 2.0f);

    testing::internal::CaptureStdout();
    host::MainQueue::shared().drain();
    const std::string after = testing::internal::GetCapturedStdout();
    EXPECT_NE(after.find("surface size: 96x64"), std::string::npos) << after;
    EXPECT_EQ(director->getTotalFrames(), drawn + 1);

    // A layout asked for by a view that is gone by the next pass does nothing.
    view->setContentScaleFactor(1.0f);
    purgeDirector();
    testing::internal::CaptureStdout();
    host::MainQueue::shared().drain();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("surface size"), std::string::npos);
}

// ---- A surface resized while the engine runs ----------------------------------------------------------

// A menu item drawn as a solid red block, counting its activations.
class BlockItem : public CCMenuItem
{
public:
    static BlockItem *create(float width, float height)
    {
        BlockItem *item = new BlockItem();
        item->initWithTarget(nullptr, nullptr);
        item->setContentSize(CCSize(width, height));
        item->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), width, height));
        item->autorelease();
        return item;
    }
    void activate() override
    {
        ++activations;
        CCMenuItem::activate();
    }
    int activations = 0;
};

// The game's screen: two pixels a point, the design twice the surface's width with the width kept.
class ResizedSurfaceTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {64, 96}; }
    void SetUp() override
    {
        scaleBefore = host::ui::Screen::mainScale();
        host::ui::Screen::setMainScale(2);
        HeadlessDirectorTest::SetUp();
        director->getOpenGLView()->setDesignResolutionSize(128, 192, kResolutionKeepWidth);
    }
    void TearDown() override
    {
        while (!host::ui::Window::main().subviews().empty()) {
            host::ui::Window::main().subviews().back()->removeFromSuperview();
        }
        host::ui::Screen::setMainScale(scaleBefore);
        HeadlessDirectorTest::TearDown();
    }

    // The centre of the red pixels on the surface (top-left origin); none when none shows.
    std::optional<std::pair<float, float>> redCentre() const
    {
        const host::RgbaImage shot = capture();
        int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const uint8_t *p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
                if (p[0] > 200 && p[1] < 50 && p[2] < 50) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (x1 < 0) {
            return std::nullopt;
        }
        return std::make_pair((x0 + x1 + 1) / 2.0f, (y0 + y1 + 1) / 2.0f);
    }

    float scaleBefore = 1;
};

TEST_F(ResizedSurfaceTest, AClickOnADrawnMenuItemReachesItAfterTheSurfaceIsMadeTallerShorterAndBack)
{
    BlockItem *item = BlockItem::create(40, 32);
    item->setPosition(ccp(64, 40)); // 20 pixels above the picture's bottom edge
    CCMenu *menu = CCMenu::createWithItem(item);
    menu->setPosition(CCPointZero);
    CCScene *scene = CCScene::create();
    scene->addChild(menu);
    runScene(scene);

    // First as a view in no window, then as the app has it: the content of the main window, which keeps
    // the surface's first size.
    for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "in the window" : "in no window");
        if (inWindow) {
            host::ui::Window::main().setFrame(director->getOpenGLView()->getEAGLView()->frame());
            host::ui::Window::main().insertSubview(director->getOpenGLView()->getEAGLView(), 0);
        }
        // Taller: the item shows below the window's bottom edge, also where the game's view lies wholly
        // below it (twice the launch height and past); shorter: the picture's top is cut off.
        for (const int height : {160, 192, 240, 72, 96}) {
            SCOPED_TRACE(height);
            ASSERT_TRUE(surface().resize(64, height));
            frame();
            const auto centre = redCentre();
            ASSERT_TRUE(centre);
            // The picture keeps its size at the surface's bottom.
            EXPECT_FLOAT_EQ(centre->first, 32);
            EXPECT_FLOAT_EQ(centre->second, height - 20.0f);
            const int before = item->activations;
            if (inWindow) {
                // A native screen over the whole window keeps the click from the game, also past its edge.
                auto cover = host::ui::View::create(host::ui::Window::main().frame());
                host::ui::Window::main().addSubview(cover);
                surface().mouseButton(0, true, centre->first, centre->second);
                surface().mouseButton(0, false, centre->first, centre->second);
                cover->removeFromSuperview();
                EXPECT_EQ(item->activations, before) << "the click reached the game behind the screen";
            }
            surface().mouseButton(0, true, centre->first, centre->second);
            surface().mouseButton(0, false, centre->first, centre->second);
            EXPECT_EQ(item->activations, before + 1) << "the click missed the item drawn under it";
        }
    }
}

// A solid red block that takes the wheel over it, counting the turns.
class WheelBlock : public CCLayerColor, public CCScrollWheelDelegate
{
public:
    static WheelBlock *create(float width, float height)
    {
        WheelBlock *block = new WheelBlock();
        block->initWithColor(ccc4(255, 0, 0, 255), width, height);
        block->autorelease();
        return block;
    }
    bool wheelContainsPoint(const CCPoint &worldPoint) override { return boundingBox().containsPoint(worldPoint); }
    bool scrollWheel(const CCPoint &, float, float, float) override
    {
        ++turns;
        return true;
    }
    int turns = 0;
};

TEST_F(ResizedSurfaceTest, TheWheelOverADrawnScrollerReachesItAfterTheSurfaceIsMadeTaller)
{
    WheelBlock *block = WheelBlock::create(40, 32);
    block->setPosition(CCPoint(44, 24)); // its centre 20 pixels above the picture's bottom edge
    CCScene *scene = CCScene::create();
    scene->addChild(block);
    runScene(scene);

    for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "in the window" : "in no window");
        ASSERT_TRUE(surface().resize(64, 96));
        if (inWindow) {
            host::ui::Window::main().setFrame(director->getOpenGLView()->getEAGLView()->frame());
            host::ui::Window::main().insertSubview(director->getOpenGLView()->getEAGLView(), 0);
        }
        for (const int height : {160, 240}) {
            SCOPED_TRACE(height);
            ASSERT_TRUE(surface().resize(64, height));
            frame();
            const auto centre = redCentre();
            ASSERT_TRUE(centre);
            const int before = block->turns;
            // Where the block would lie were the picture at the surface's top: nothing there now.
            surface().mouseWheel(centre->first, centre->second - (height - 96), 0, -1);
            EXPECT_EQ(block->turns, before);
            surface().mouseWheel(centre->first, centre->second, 0, -1);
            EXPECT_EQ(block->turns, before + 1) << "the turn missed the block drawn under it";
        }
    }
}

// The game's view made the window's root, as the game's start makes it.
class GameViewMadeRootTest : public ResizedSurfaceTest
{
protected:
    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        ResizedSurfaceTest::TearDown();
    }
};

TEST_F(GameViewMadeRootTest, AClickReachesTheDrawnItemAndAPageInTheRootViewLiesOnThePicture)
{
    BlockItem *item = BlockItem::create(40, 32);
    item->setPosition(CCPoint(64, 40)); // 20 pixels above the picture's bottom edge, 20 x 16 pixels
    CCMenu *menu = CCMenu::createWithItem(item);
    menu->setPosition(CCPointZero);
    CCScene *scene = CCScene::create();
    scene->addChild(menu);
    runScene(scene);

    host::ui::Window &window = host::ui::Window::main();
    const std::shared_ptr<EAGLView> gameView = director->getOpenGLView()->getEAGLView();
    window.setFrame(gameView->frame());

    enum Step { Taller, Shorter, Refused, GameRoot, StartRoot };
    const struct
    {
        const char *name;
        std::vector<Step> steps;
    } rows[] = {
        {"made root after the surface was made taller", {Taller, GameRoot}},
        {"made root after the surface was made shorter", {Shorter, GameRoot}},
        {"made root, then handed away and back after a resize", {GameRoot, Taller, StartRoot, GameRoot}},
        {"a resize to nothing refused", {GameRoot, Shorter, Refused}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // As the app starts: the game's view in the window behind everything, a start screen the root.
        ASSERT_TRUE(surface().resize(64, 96));
        window.insertSubview(gameView, 0);
        const auto start = host::ui::ViewController::create();
        start->view()->setUserInteractionEnabled(false);
        window.setRootViewController(start);
        const auto game = host::ui::ViewController::create();
        game->setView(gameView);
        for (const Step step : row.steps) {
            switch (step) {
            case Taller:
                ASSERT_TRUE(surface().resize(64, 160));
                break;
            case Shorter:
                ASSERT_TRUE(surface().resize(64, 72));
                break;
            case Refused:
                EXPECT_FALSE(surface().resize(0, 0));
                EXPECT_EQ(surface().height(), 72);
                break;
            case GameRoot:
                window.setRootViewController(game);
                break;
            case StartRoot:
                window.setRootViewController(start);
                break;
            }
        }
        frame();
        const auto centre = redCentre();
        ASSERT_TRUE(centre);
        EXPECT_FLOAT_EQ(centre->second, surface().height() - 20.0f);

        const int before = item->activations;
        surface().mouseButton(0, true, centre->first, centre->second);
        surface().mouseButton(0, false, centre->first, centre->second);
        EXPECT_EQ(item->activations, before + 1) << "the click missed the item drawn under it";

        // A page put into the root view over the item's place in the picture, as the notice page goes onto
        // its board: it lies where the item shows.
        const auto page = host::ui::View::create(host::ui::Rect{11, 34, 10, 8});
        window.rootViewController()->view()->addSubview(page);
        const host::ui::Point middle = page->convertToWindow(host::ui::Point{5, 4});
        EXPECT_FLOAT_EQ(middle.x * 2, centre->first);
        EXPECT_FLOAT_EQ(middle.y * 2, centre->second);
        page->removeFromSuperview();
        // Each row's click is a first press: the rows click 44 points apart (at 140 and 52 pixels, a taller
        // surface after a shorter one), well past the 5 points within which a quick press counts as a double
        // click's later one (DECISIONS D49). The window left with no view forgets its clicks too.
        window.setRootViewController(nullptr);
    }
}

// A view on the window that counts how often it hears that the width the surface shows changed.
class WidthListener : public host::ui::View
{
public:
    static std::shared_ptr<WidthListener> create()
    {
        return std::shared_ptr<WidthListener>(new WidthListener());
    }
    int heard = 0;

protected:
    WidthListener() : View(host::ui::Rect{0, 0, 10, 10}) {}
    void shownWidthDidChange() override { ++heard; }
};

TEST_F(GameViewMadeRootTest, TheWindowKnowsHowWideTheSurfaceShowsItWhileTheGameViewLiesOnIt)
{
    runScene(CCScene::create());
    host::ui::Window &window = host::ui::Window::main();
    const std::shared_ptr<EAGLView> gameView = director->getOpenGLView()->getEAGLView();
    window.setFrame(gameView->frame());
    const auto listener = WidthListener::create();
    window.addSubview(listener);
    const auto game = host::ui::ViewController::create();
    game->setView(gameView);
    window.setRootViewController(game);
    ASSERT_FLOAT_EQ(window.shownWidth(), 32);

    // Pixels to points at two a point; a change of the height alone tells nothing new.
    ASSERT_TRUE(surface().resize(40, 96));
    EXPECT_FLOAT_EQ(window.shownWidth(), 20);
    EXPECT_EQ(listener->heard, 1);
    ASSERT_TRUE(surface().resize(40, 120));
    EXPECT_EQ(listener->heard, 1);
    ASSERT_TRUE(surface().resize(80, 120));
    EXPECT_FLOAT_EQ(window.shownWidth(), 40);
    EXPECT_EQ(listener->heard, 2);

    // Gone from the window, the game's view stands for no width: the frame's counts, whatever the surface does
    // meanwhile. Back on it, it tells the window the width at once.
    window.setRootViewController(nullptr);
    EXPECT_FLOAT_EQ(window.shownWidth(), 32);
    ASSERT_TRUE(surface().resize(50, 96));
    EXPECT_FLOAT_EQ(window.shownWidth(), 32);
    window.setRootViewController(game);
    EXPECT_FLOAT_EQ(window.shownWidth(), 25);
    EXPECT_EQ(listener->heard, 3);
    window.setRootViewController(nullptr);
}

// ---- The frame driver and the shared view -------------------------------------------------------------

class LaunchingApp : public CCApplication
{
public:
    bool applicationDidFinishLaunching() override
    {
        CCEGLView *view = CCEGLView::sharedOpenGLView();
        if (!view) {
            return false;
        }
        CCDirector::sharedDirector()->setOpenGLView(view);
        CCDirector::sharedDirector()->runWithScene(CCScene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class SharedViewTest : public testsupport::HeadlessGLTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {32, 32}; }
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        CCTime::setTimeSource(&clock);
        purgeDirector();
    }
    void TearDown() override
    {
        purgeDirector();
        CCEGLView::setSharedSurface(nullptr);
        CCTime::setTimeSource(nullptr);
        HeadlessGLTest::TearDown();
    }
    CCManualTimeSource clock;
};

TEST_F(SharedViewTest, EndingTheDirectorEndsTheViewAndTheFrameDriver)
{
    CCEGLView::setSharedSurface(&surface());
    LaunchingApp app;
    app.run();
    ASSERT_TRUE(app.isMainLoopRunning());
    host::RunLoop::main().refresh();
    EXPECT_EQ(CCDirector::sharedDirector()->getTotalFrames(), 1u);

    CCDirector::sharedDirector()->end();
    host::RunLoop::main().refresh(); // the purge ends the view, which stops the driver inside its own frame
    EXPECT_FALSE(app.isMainLoopRunning());
    EXPECT_EQ(host::RunLoop::main().displayLinkCount(), 0u);
    EXPECT_EQ(CCEGLView::sharedOpenGLView(), nullptr) << "the shared surface went with the view";
    for (int i = 0; i < 3; ++i) {
        host::RunLoop::main().refresh();
    }
    EXPECT_EQ(CCDirector::sharedDirector()->getTotalFrames(), 0u) << "nothing drives a new director";
}

TEST_F(SharedViewTest, WithoutASurfaceThereIsNoViewAndNoStart)
{
    CCEGLView::setSharedSurface(nullptr);
    EXPECT_EQ(CCEGLView::sharedOpenGLView(), nullptr);
    LaunchingApp app;
    app.run();
    EXPECT_FALSE(app.isMainLoopRunning());
}

// ---- A real window on a virtual display ---------------------------------------------------------------

using WindowInputTest = testsupport::VirtualWindowTest;

TEST_F(WindowInputTest, AMouseDragInTheWindowReachesTheTouchDelegate)
{
    CCEGLView view(window.get());
    RecordingTouchDelegate delegate;
    view.setTouchDelegate(&delegate);

    // Wait until the window is mapped where GLFW says it is.
    const auto place = input.settle(*window);
    ASSERT_TRUE(place);
    const auto [wx, wy] = *place;
    // A drag from (10, 20) to (40, 30) in window coordinates, through the X server's input path.
    input.moveTo(wx + 10, wy + 20);
    input.button(1, true);
    input.moveTo(wx + 25, wy + 25);
    input.moveTo(wx + 40, wy + 30);
    input.button(1, false);
    input.sync();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((delegate.reports.empty() || delegate.reports.back().phase != "ended") &&
           std::chrono::steady_clock::now() < deadline) {
        window->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ASSERT_GE(delegate.reports.size(), 3u);
    const TouchReport &began = delegate.reports.front();
    const TouchReport &ended = delegate.reports.back();
    EXPECT_EQ(began.phase, "began");
    EXPECT_FLOAT_EQ(began.x, 10);
    EXPECT_FLOAT_EQ(began.y, 20);
    EXPECT_EQ(ended.phase, "ended");
    EXPECT_FLOAT_EQ(ended.x, 40);
    EXPECT_FLOAT_EQ(ended.y, 30);
    for (size_t i = 1; i + 1 < delegate.reports.size(); ++i) {
        EXPECT_EQ(delegate.reports[i].phase, "moved");
    }
    for (const TouchReport &r : delegate.reports) {
        EXPECT_EQ(r.touch, began.touch);
        EXPECT_EQ(r.id, 0);
    }
}

} // namespace
