// The store the payment entry puts into the game's view, on a window grown past the size the game launched
// with (the game's picture drawn up from its bottom edge, DECISIONS D9) or shrunk again, driven through the
// window's pointer and wheel entries as the surface reports them, on the manual clock: while the store is
// up, no click and no wheel turn reaches the game's scene, wherever it lands (the game's view below the
// store, the store's header picture, a clear part of it, the records page pushed on it); its goods take
// their clicks; once it is closed, the game's view takes them again.
#include "StoreScreenTest.h"

#include "OuterInterface/TZMGSDK.h"

#include "support/HeadlessGL.h"
#include "support/PointerClick.h"

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/linux/CCEGLView.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"


namespace {

using host::ui::Point;
using host::ui::Window;

constexpr float kScale = 2;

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

class StoreOnAGrownWindowTest : public StoreScreenTest
{
protected:
    void SetUp() override
    {
        StoreScreenTest::SetUp();
        // The phone `make run-publisher` shows: 640 x 960 pixels, 320 x 480 points.
        ASSERT_TRUE(host::DeviceProfile::set(host::DeviceProfile::phone()));
        ASSERT_EQ(host::ui::Screen::mainScale(), kScale);
        Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
        surface = testsupport::makeCurrentHeadlessSurface(640, 960);
        ASSERT_TRUE(surface);
    }
    void TearDown() override
    {
        endGame();
        StoreScreenTest::TearDown();
        surface.reset();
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
        Window::main().setRootViewController(game);
        layer = GameLayer::create();
        tern2d::CCScene *scene = tern2d::CCScene::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        frame();
    }
    void endGame()
    {
        Window::main().setRootViewController(nullptr);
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

    // The store the payment entry opened over the game, with its goods.
    void openByThePaymentEntry()
    {
        serve(items(3));
        const std::size_t before = goodsRequests();
        TZMGSDK::startPaymentWithRoleID(std::string("role-7"), std::string("1"));
        ASSERT_EQ(game->childViewControllers().size(), 2u);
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

    // Until the window shows no message or indicator (each stands over the whole window).
    void untilNoMessages()
    {
        ASSERT_TRUE(drainUntil([&] {
            step(0.05);
            return host::ui::ProgressIndicator::allIndicators(Window::main()).empty();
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
        return at.x >= 0 && at.y >= 0 && at.x * kScale < surface->width() && at.y * kScale < surface->height();
    }
    // A click at `at`, the next one a second later (never a double click's).
    void click(const Point &at)
    {
        testsupport::pointerClick(at, kScale, [this] { step(0.05); });
        step(1.0);
        frame();
    }
    void turnWheel(const Point &at)
    {
        host::WheelEvent turn;
        turn.x = at.x * kScale;
        turn.y = at.y * kScale;
        turn.notchesY = 1;
        Window::main().sendWheel(turn, kScale);
    }

    std::unique_ptr<host::GLSurface> surface;
    std::shared_ptr<host::ui::ViewController> game;
    GameLayer *layer = nullptr;
};

TEST_F(StoreOnAGrownWindowTest, NothingReachesTheGameWhileTheStoreIsUpAndItsGoodsAndCloseAct)
{
    const struct
    {
        const char *name;
        Size launched;            // the surface as the game started
        std::vector<Size> before; // resizes before the store opens
        std::vector<Size> after;  // and after
    } rows[] = {
        {"opened on a window grown before the game started", {640, 2100}, {}, {}},
        {"opened on a window grown after the game started", {640, 960}, {{640, 2100}}, {}},
        {"opened, then the window grown", {640, 960}, {}, {{640, 2100}}},
        {"opened on a grown window, then shrunk back below the store", {640, 2100}, {}, {{640, 960}}},
        {"opened, the window grown and shrunk again", {640, 960}, {}, {{640, 2100}, {640, 960}}},
        {"opened on a window shrunk below the launch size, then grown", {640, 960}, {{640, 700}}, {{640, 2100}}},
        {"opened on a window grown wider before the game started", {900, 2100}, {}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(startGame(row.launched));
        for (const Size &size : row.before)
            ASSERT_NO_FATAL_FAILURE(resize(size));
        ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry());
        for (const Size &size : row.after)
            ASSERT_NO_FATAL_FAILURE(resize(size));

        const host::ui::View &gameView = *game->view();
        // The bottom right of the game's view: below the store where the game launched on the grown window,
        // right of it where on a wider one.
        const Point foot = gameView.convertToWindow(Point{gameView.frame().width - 20, gameView.frame().height - 20});
        const struct
        {
            const char *name;
            Point at;
        } places[] = {
            {"the foot of the game's view, at its right", foot},
            {"the store's header picture", middle(*store->headImageView())},
            // Between the header and the grid.
            {"a clear part of the store", store->view()->convertToWindow(Point{160, 120})},
        };
        int reached = 0;
        for (const auto &place : places) {
            SCOPED_TRACE(place.name);
            if (!shown(place.at))
                continue;
            ++reached;
            click(place.at);
            turnWheel(place.at);
            EXPECT_EQ(layer->presses, 0) << "the click reached the game";
            EXPECT_EQ(layer->turns, 0) << "the wheel turn reached the game";
        }
        EXPECT_GE(reached, 1);

        // The goods and the records take their clicks, where the window shows them; on the records page
        // the game's view below takes nothing either.
        const auto goods = cell(0)->contentView()->viewWithTag(10000);
        ASSERT_TRUE(goods);
        if (shown(middle(*goods))) {
            click(middle(*goods));
            EXPECT_EQ(adapter->paid.size(), 1u) << "the goods took no click";
            adapter->paid.clear();
            click(middle(*store->chartBtn()));
            ASSERT_EQ(navigation->viewControllers().size(), 2u) << "充值记录 took no click";
            click(foot);
            turnWheel(foot);
            EXPECT_EQ(layer->presses, 0) << "a click on the records page reached the game";
            EXPECT_EQ(layer->turns, 0) << "a wheel turn on the records page reached the game";
            navigation->popViewController(false);
            // The records' answer (none served) and its message gone, the close takes the click.
            ASSERT_NO_FATAL_FAILURE(untilNoMessages());
            click(middle(*store->backBtn()));
        } else {
            store->back();
        }
        EXPECT_TRUE(navigation->view()->isHidden()) << "the store did not close";
        step(1.1);
        frame();
        EXPECT_EQ(navigation->view()->superview(), nullptr);
        click(foot);
        turnWheel(foot);
        EXPECT_EQ(layer->presses, 1) << "the game's view took no click once the store had gone";
        EXPECT_EQ(layer->turns, 1);

        endGame();
        navigation.reset();
        store.reset();
    }
}

} // namespace
