// A fixture for the publisher's screens over a running game: StoreScreenTest's gateway, clock and window on the
// phone `make run-publisher` shows (640 x 960 pixels, 320 x 480 points), a headless surface that the test grows
// and shrinks as a window manager would (the game's picture drawn up from its bottom edge, DECISIONS D9), the
// game's view made the window's root, and a scene whose one layer counts the presses and wheel turns it gets.
// The pointer and the wheel go through the window's entries as the surface reports them.
#pragma once

#include "StoreScreenTest.h"

#include "OuterInterface/TZMGSDK.h"

#include "support/HeadlessGL.h"
#include "support/PointerClick.h"
#include "support/WebPage.h"

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/linux/CCEGLView.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"

#include "ui/NavigationController.h"
#include "ui/ProgressIndicator.h"
#include "ui/WebView.h"

#include <memory>

namespace gamewindow {

// A surface's size in pixels.
struct Size
{
    int width, height;
};

// The game's scene: a layer over all of it that counts the presses and the wheel turns it is given.
class GameLayer : public tern2d::CCLayer, public tern2d::CCScrollWheelDelegate
{
public:
    static GameLayer *create()
    {
        GameLayer *layer = new GameLayer();
        layer->init();
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    void ccTouchesBegan(tern2d::CCSet *, tern2d::CCEvent *) override { ++presses; }
    bool wheelContainsPoint(const tern2d::CCPoint &) override { return true; }
    bool scrollWheel(const tern2d::CCPoint &, float, float, float) override
    {
        ++turns;
        return true;
    }
    int presses = 0;
    int turns = 0;
};

// Where a click acts on the screen rather than on the game: a button, a row, a page's link or control.
inline bool actsAt(const host::ui::Point &at)
{
    const std::shared_ptr<host::ui::View> target = host::ui::Window::main().inputTarget(at);
    for (host::ui::View *view = target.get(); view; view = view->superview()) {
        if (view->isKindOfClass("Button") || view->isKindOfClass("TableViewCell"))
            return true;
        if (view->isKindOfClass("WebView"))
            return testsupport::controlAt(*static_cast<host::ui::WebView *>(view), at);
    }
    return false;
}

} // namespace gamewindow

class GameWindowTest : public StoreScreenTest
{
protected:
    using Size = gamewindow::Size;
    using Point = host::ui::Point;

    void SetUp() override
    {
        StoreScreenTest::SetUp();
        ASSERT_TRUE(host::DeviceProfile::set(host::DeviceProfile::phone()));
        scale = host::ui::Screen::mainScale();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
        surface = testsupport::makeCurrentHeadlessSurface(640, 960);
        ASSERT_TRUE(surface);
    }
    void TearDown() override
    {
        endGame();
        StoreScreenTest::TearDown();
        surface.reset();
    }

    // A phone of `width` x `height` pixels, `scale` a point.
    static host::DeviceProfile phoneOf(int width, int height, float scale)
    {
        host::DeviceProfile profile = host::DeviceProfile::phone();
        profile.pixelWidth = width;
        profile.pixelHeight = height;
        profile.scale = scale;
        return profile;
    }
    // Another device than the phone: its window in points, its scale. Before startGame.
    void useDevice(const host::DeviceProfile &profile)
    {
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        scale = host::ui::Screen::mainScale();
        host::ui::Window::main().setFrame(
            host::ui::Rect{0, 0, profile.pixelWidth / scale, profile.pixelHeight / scale});
    }

    // The game started on a surface of `size` pixels: its view the window's root, its scene the layer.
    void startGame(const Size &size)
    {
        ASSERT_TRUE(surface->resize(size.width, size.height));
        tern2d::CCDirector *director = tern2d::CCDirector::sharedDirector();
        auto *view = new tern2d::CCEGLView(surface.get());
        director->setOpenGLView(view);
        view->setDesignResolutionSize(640, 960, tern2d::kResolutionKeepWidth);
        game = host::ui::ViewController::create();
        game->setView(view->getEAGLView());
        host::ui::Window::main().setRootViewController(game);
        layer = gamewindow::GameLayer::create();
        tern2d::CCScene *scene = tern2d::CCScene::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        frame();
    }
    void endGame()
    {
        if (!game)
            return;
        host::ui::Window::main().setRootViewController(nullptr);
        game.reset();
        layer = nullptr;
        tern2d::CCDirector::sharedDirector()->end();
        tern2d::CCDirector::sharedDirector()->mainLoop();
    }
    // A frame of the game on the test's clock (the engine's too): the main queue's due work, the engine's loop.
    void frame()
    {
        step(1.0 / 60);
        host::MainQueue::shared().drain();
        tern2d::CCDirector::sharedDirector()->mainLoop();
    }
    void resize(const Size &size)
    {
        ASSERT_TRUE(surface->resize(size.width, size.height));
        frame();
    }

    // The store the payment entry opened over the game, with `goods` goods (its answer, and any message after
    // it, gone).
    void openByThePaymentEntry(int goods = 3)
    {
        serve(items(goods));
        const std::size_t before = goodsRequests();
        const std::size_t children = game->childViewControllers().size();
        TZMGSDK::startPaymentWithRoleID(std::string("role-7"), std::string("1"));
        ASSERT_EQ(game->childViewControllers().size(), children + 2);
        auto *opened = dynamic_cast<host::ui::NavigationController *>(game->childViewControllers().back().get());
        ASSERT_TRUE(opened);
        navigation = std::static_pointer_cast<host::ui::NavigationController>(opened->shared_from_this());
        store = std::static_pointer_cast<TZMGGoodsListViewController>(
            navigation->viewControllers().front()->shared_from_this());
        stores.push_back(store);
        settle();
        answered(before);
        untilNoMessages();
    }

    // Clicks and turns the wheel at points 20 apart all over the game's view where the window shows it, leaving
    // out the screen's own buttons, rows and its page's links and controls: none reaches the game's scene, and
    // `stack` keeps its page. How many points were tried.
    int holdsTheGame(const host::ui::NavigationController &stack)
    {
        const host::ui::ViewController *page = stack.topViewController();
        const host::ui::View &gameView = *game->view();
        int tried = 0;
        for (float y = 10; y < gameView.frame().height; y += 20) {
            for (float x = 10; x < gameView.frame().width; x += 20) {
                const Point at = gameView.convertToWindow(Point{x, y});
                if (!shown(at) || gamewindow::actsAt(at))
                    continue;
                ++tried;
                quickClick(at);
                turnWheel(at);
            }
        }
        EXPECT_EQ(layer->presses, 0) << "clicks reached the game";
        EXPECT_EQ(layer->turns, 0) << "wheel turns reached the game";
        EXPECT_EQ(stack.topViewController(), page) << "a click off the screen's controls changed its page";
        EXPECT_GT(tried, 0);
        return tried;
    }

    // Until the window shows no message or indicator (each stands over the whole window).
    void untilNoMessages()
    {
        ASSERT_TRUE(drainUntil([&] {
            step(0.05);
            return host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()).empty();
        }));
    }
    // The middle of `view` in window points.
    static Point middle(const host::ui::View &view)
    {
        return view.convertToWindow(Point{view.frame().width / 2, view.frame().height / 2});
    }
    // Whether the surface shows `at` (window points), so that the pointer can be there.
    bool shown(const Point &at) const
    {
        return at.x >= 0 && at.y >= 0 && at.x * scale < surface->width() && at.y * scale < surface->height();
    }
    // Whether the surface shows the whole of `view`.
    bool shownWhole(const host::ui::View &view) const
    {
        const Point topLeft = view.convertToWindow(Point{0, 0});
        const Point bottomRight = view.convertToWindow(Point{view.frame().width, view.frame().height});
        return topLeft.x >= 0 && topLeft.y >= 0 && bottomRight.x * scale <= surface->width() &&
               bottomRight.y * scale <= surface->height();
    }
    // A click at `at`, the next one a second later (never a double click's).
    void click(const Point &at)
    {
        testsupport::pointerClick(at, scale, [this] { step(0.05); });
        step(1.0);
        frame();
    }
    // A click that leaves no time after it: for clicks far enough apart never to make a double click.
    void quickClick(const Point &at)
    {
        testsupport::pointerClick(at, scale, [this] { step(0.01); });
    }
    // `notches` toward the person.
    void turnWheel(const Point &at, float notches = 1)
    {
        host::WheelEvent turn;
        turn.x = at.x * scale;
        turn.y = at.y * scale;
        turn.notchesY = notches;
        host::ui::Window::main().sendWheel(turn, scale);
    }

    float scale = 2;
    std::unique_ptr<host::GLSurface> surface;
    std::shared_ptr<host::ui::ViewController> game;
    gamewindow::GameLayer *layer = nullptr;
};
