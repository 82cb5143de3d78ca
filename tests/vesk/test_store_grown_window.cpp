// The store the payment entry puts into the game's view, on a window grown past the size the game launched
// with (the game's picture drawn up from its bottom edge, DECISIONS D9) or shrunk again, driven through the
// window's pointer and wheel entries as the surface reports them, on the manual clock: while the store is
// up, no click and no wheel turn reaches the game's scene, wherever it lands (the game's view below the
// store, the store's header picture, a clear part of it, points all over the game's view, the records page
// pushed on it); its goods take their clicks; once it is closed, the game's view takes them again.
#include "GameWindowTest.h"

namespace {

using host::ui::Point;
using StoreOnAGrownWindowTest = GameWindowTest;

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
        {
            SCOPED_TRACE("all over the game's view");
            holdsTheGame(*navigation);
        }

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
            ASSERT_NO_FATAL_FAILURE(untilNoMessages());
            {
                SCOPED_TRACE("all over the game's view, the records page up");
                holdsTheGame(*navigation);
            }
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
