// The store the payment entry puts into the game's view, on a window grown past the size the game launched
// with (the game's picture drawn up from its bottom edge, DECISIONS D9) or shrunk again, driven through the
// window's pointer and wheel entries as the surface reports them, on the manual clock: while the store is
// up, no click and no wheel turn reaches the game's scene, wherever it lands (the game's view below the
// store, the store's header picture, a clear part of it, points all over the game's view, the records page
// pushed on it); its goods take their clicks; once it is closed, the game's view takes them again. On a
// window shorter or narrower than at launch the store keeps to what the window shows: every goods item can
// be wheeled onto it and bought, and its header, × and 充值记录 lie on it; where the window shows the whole
// store, nothing of it moves (DECISIONS D9).
#include "GameWindowTest.h"

#include "ui/TableView.h"

#include <optional>

namespace {

using host::ui::Point;
using host::ui::Rect;
using host::ui::View;
using StoreOnAGrownWindowTest = GameWindowTest;

// When a window is resized: before the store opens, or while it is up.
enum class When
{
    Before,
    While,
};

// A window resized from the size the game launched with.
struct Resized
{
    const char *name;
    host::DeviceProfile device;
    gamewindow::Size launched;
    gamewindow::Size resized;
};

class StoreOnAResizedWindowTest : public GameWindowTest
{
protected:
    // The game started on `row.launched` with the status bar's `orientation`, the store opened with `goods`
    // goods by the payment entry, the window resized to `row.resized` before or after.
    void openOn(const Resized &row, When when, int goods, int orientation = 1)
    {
        ASSERT_NO_FATAL_FAILURE(useDevice(row.device));
        host::ui::Screen::setStatusBarOrientation(orientation);
        ASSERT_NO_FATAL_FAILURE(startGame(row.launched));
        if (when == When::Before) {
            ASSERT_NO_FATAL_FAILURE(resize(row.resized));
        }
        ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry(goods));
        if (when == When::While) {
            ASSERT_NO_FATAL_FAILURE(resize(row.resized));
        }
    }
    static std::string named(const Resized &row, When when)
    {
        return std::string(row.name) + (when == When::Before ? ", before the store opens" : ", while the store is up");
    }
    void closeGame()
    {
        endGame();
        navigation.reset();
        store.reset();
        host::ui::Screen::setStatusBarOrientation(1);
    }

    // Turns the wheel over the store's grid, from its top, until goods item `index` lies on the window where a
    // click lands on it: that place, or none when 30 notches do not bring it there.
    std::optional<Point> wheelOntoTheWindow(int index)
    {
        const host::ui::TableView &table = *store->tableView();
        // Left of the first column, on the grid's top row.
        const Point over = table.convertToWindow(Point{10, 10});
        if (!shown(over))
            return std::nullopt;
        turnWheel(over, -100);
        const int row = index / 3;
        const int tag = (row + 1) * 10000 + index % 3;
        for (int notch = 0; notch <= 30; ++notch) {
            settle();
            const auto cell = table.cellForRowAtIndexPath({0, row});
            const std::shared_ptr<View> goods = cell ? cell->contentView()->viewWithTag(tag) : nullptr;
            if (goods && shown(middle(*goods))) {
                // The cell builds its goods anew each time it is drawn, over those it drew before: a click
                // lands on the front-most of them, with the same tag in the same cell.
                const Point at = middle(*goods);
                const std::shared_ptr<View> target = host::ui::Window::main().inputTarget(at);
                bool onTheGoods = false;
                for (const View *hit = target.get(); hit; hit = hit->superview()) {
                    onTheGoods = onTheGoods || hit->tag() == tag;
                    if (hit == cell.get() && onTheGoods)
                        return at;
                }
            }
            turnWheel(over, 1);
        }
        return std::nullopt;
    }

    // A click on the game's view where the window shows it, at its foot on the left: the game takes it.
    void gameTakesAClick()
    {
        const View &gameView = *game->view();
        const Point at = gameView.convertToWindow(Point{20, gameView.frame().height - 20});
        ASSERT_TRUE(shown(at));
        const int before = layer->presses;
        click(at);
        EXPECT_EQ(layer->presses, before + 1) << "the game's view took no click once the store had gone";
    }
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
        {
            SCOPED_TRACE("all over the game's view");
            holdsTheGame(*navigation);
        }

        // The goods lie on the window and take their clicks, and so do the records; on the records page the
        // game's view below takes nothing either.
        const auto goods = cell(0)->contentView()->viewWithTag(10000);
        ASSERT_TRUE(goods);
        ASSERT_TRUE(shown(middle(*goods))) << "the goods lie off the window";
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

TEST_F(StoreOnAResizedWindowTest, EveryGoodsItemCanBeWheeledOntoAShorterWindowAndBought)
{
    const struct
    {
        Resized window;
        int columns; // the grid's columns the window shows
    } rows[] = {
        {{"640x600", host::DeviceProfile::phone(), {640, 960}, {640, 600}}, 3},
        {{"640x700", host::DeviceProfile::phone(), {640, 960}, {640, 700}}, 3},
        {{"narrowed and shortened at once, 500x600", host::DeviceProfile::phone(), {640, 960}, {500, 600}}, 2},
        {{"the 3.5-inch phone at scale 1, 320x300", phoneOf(320, 480, 1), {320, 480}, {320, 300}}, 3},
        {{"the tablet, 1536x1300", host::DeviceProfile::pad(), {1536, 2048}, {1536, 1300}}, 3},
    };
    for (const auto &row : rows) {
        for (const When when : {When::Before, When::While}) {
            SCOPED_TRACE(named(row.window, when));
            ASSERT_NO_FATAL_FAILURE(openOn(row.window, when, 9));
            for (int index = 0; index < 9; ++index) {
                if (index % 3 >= row.columns)
                    continue;
                SCOPED_TRACE(index);
                const std::optional<Point> at = wheelOntoTheWindow(index);
                ASSERT_TRUE(at) << "the goods cannot be wheeled onto the window";
                click(*at);
                ASSERT_EQ(adapter->paid.size(), 1u) << "the goods took no click";
                EXPECT_EQ(adapter->paid.front(), (*store->goodsList())[static_cast<size_t>(index)]);
                adapter->paid.clear();
            }
            EXPECT_EQ(layer->presses, 0);
            closeGame();
        }
    }
}

TEST_F(StoreOnAResizedWindowTest, OnANarrowerWindowTheHeaderCloseAndRecordsLieOnItAndTheCloseCloses)
{
    const struct
    {
        Resized window;
        int orientation;
    } rows[] = {
        {{"500x960", host::DeviceProfile::phone(), {640, 960}, {500, 960}}, 1},
        {{"400x960", host::DeviceProfile::phone(), {640, 960}, {400, 960}}, 1},
        {{"narrowed and shortened at once, 500x600", host::DeviceProfile::phone(), {640, 960}, {500, 600}}, 1},
        {{"the 3.5-inch phone at scale 1, 250x480", phoneOf(320, 480, 1), {320, 480}, {250, 480}}, 1},
        {{"the tablet, 1000x2048", host::DeviceProfile::pad(), {1536, 2048}, {1000, 2048}}, 1},
        {{"the landscape set, 500x960", host::DeviceProfile::phone(), {640, 960}, {500, 960}}, 3},
    };
    for (const auto &row : rows) {
        for (const When when : {When::Before, When::While}) {
            SCOPED_TRACE(named(row.window, when));
            ASSERT_NO_FATAL_FAILURE(openOn(row.window, when, 3, row.orientation));
            const bool portrait = row.orientation == 1;
            const std::shared_ptr<View> header = portrait ? store->headImageView() : store->headImageViewH();
            const std::shared_ptr<View> close = portrait ? store->backBtn() : store->backBtnH();
            const std::shared_ptr<View> records = portrait ? store->chartBtn() : store->chartBtnH();
            EXPECT_TRUE(shownWhole(*header)) << "the header lies off the window";
            EXPECT_TRUE(shownWhole(*close)) << "× lies off the window";
            EXPECT_TRUE(shownWhole(*records)) << "充值记录 lies off the window";

            click(middle(*records));
            ASSERT_EQ(navigation->viewControllers().size(), 2u) << "充值记录 took no click";
            ASSERT_NO_FATAL_FAILURE(untilNoMessages());
            navigation->popViewController(false);
            ASSERT_NO_FATAL_FAILURE(untilNoMessages());
            click(middle(*close));
            EXPECT_TRUE(navigation->view()->isHidden()) << "× did not close the store";
            step(1.1);
            frame();
            EXPECT_EQ(navigation->view()->superview(), nullptr);
            EXPECT_EQ(layer->presses, 0);
            gameTakesAClick();
            closeGame();
        }
    }
}

// Where the window shows the whole store, its grid, header, × and 充值记录 keep the written layout for the
// device, W its width in points and H its height: on a phone the header (0, 0, W, 112), × (W − 60, 20, 60, 40)
// below the status bar, 充值记录 (227, 84, 90, 30), the grid (0, 127, W, H − 132); on a tablet the header
// ((W − 576) / 2, 0, 576, 201.6), × (W − 108, 0, 108, 72), 充值记录 142 left of the header's right edge and 59
// above its bottom (162 x 54), the grid (0, 236.6, W, H − 221.6).
TEST_F(StoreOnAResizedWindowTest, WhereTheWindowShowsTheWholeStoreNothingOfItMoves)
{
    const struct
    {
        const char *name;
        host::DeviceProfile device;
        Size launched;
        std::vector<Size> before; // resizes before the store opens
        std::vector<Size> after;  // and while it is up
    } rows[] = {
        {"the phone's window", host::DeviceProfile::phone(), {640, 960}, {}, {}},
        {"the tablet", host::DeviceProfile::pad(), {1536, 2048}, {}, {}},
        {"a window grown before the game started", host::DeviceProfile::phone(), {640, 2100}, {}, {}},
        {"a window grown wider before the game started", host::DeviceProfile::phone(), {900, 2100}, {}, {}},
        {"a window grown after the game started", host::DeviceProfile::phone(), {640, 960}, {{640, 2100}}, {}},
        {"a window grown while the store is up", host::DeviceProfile::phone(), {640, 960}, {}, {{900, 2100}}},
        {"a landscape-shaped window", phoneOf(1136, 640, 2), {1136, 640}, {}, {}},
    };
    const auto same = [](const Rect &a, const Rect &b) {
        return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.width - b.width) < 0.01f &&
               std::abs(a.height - b.height) < 0.01f;
    };
    const auto text = [](const Rect &r) {
        return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
               std::to_string(r.height) + ")";
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(useDevice(row.device));
        ASSERT_NO_FATAL_FAILURE(startGame(row.launched));
        for (const Size &size : row.before)
            ASSERT_NO_FATAL_FAILURE(resize(size));
        ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry());
        for (const Size &size : row.after)
            ASSERT_NO_FATAL_FAILURE(resize(size));

        const float w = row.device.pointWidth(), h = row.device.pointHeight();
        const bool pad = row.device.idiom == host::DeviceIdiom::Pad;
        const Rect head = pad ? Rect{(w - 576) / 2, 0, 576, 201.6f} : Rect{0, 0, w, 112};
        const struct
        {
            const char *name;
            const View &view;
            Rect written;
        } parts[] = {
            {"the header", *store->headImageView(), head},
            {"×", *store->backBtn(), pad ? Rect{w - 108, 0, 108, 72} : Rect{w - 60, 20, 60, 40}},
            {"充值记录", *store->chartBtn(),
             pad ? Rect{head.x + head.width - 142, head.height - 59, 162, 54} : Rect{227, 84, 90, 30}},
            {"the grid", *store->tableView(),
             pad ? Rect{0, head.height + 35, w, h - head.height - 20} : Rect{0, 127, w, h - 132}},
        };
        for (const auto &part : parts)
            EXPECT_TRUE(same(part.view.frame(), part.written))
                << part.name << " at " << text(part.view.frame()) << ", written " << text(part.written);
        EXPECT_TRUE(shownWhole(*store->backBtn()));
        click(middle(*store->backBtn()));
        EXPECT_TRUE(navigation->view()->isHidden()) << "× did not close the store";
        step(1.1);
        frame();
        closeGame();
    }
}

} // namespace
