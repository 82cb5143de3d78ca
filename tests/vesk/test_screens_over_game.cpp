// The publisher's screens put into the game's view rather than presented: the store and the own channel's
// payment selection that the direct payment entry opens, with the pages pushed on them. On the phone's window,
// grown and shrunk as a window manager would, no click and no wheel turn anywhere on the game's view reaches the
// game's scene while one is up, their rows and buttons act, and the game takes the next click once it is gone
// (DECISIONS D50); their header and close lie on the window at any height (DECISIONS D9); a store whose list
// came back empty or failed still closes when the game asks, an empty one by its × too, and a closed screen
// leaves nothing on the window or among the game's screen's children (DECISIONS D52).
#include "GameWindowTest.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/AllChannel/TZMGZarChannelSingleton.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"
#include "Business/Payment/ViewControllers/TZMGZarPayViewController.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "OuterInterface/TZMGPayGoodInfo.h"

#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/WebView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::ui::NavigationController;
using host::ui::Point;
using host::ui::View;
using host::ui::Window;
using Cashier = TZMGZarPayViewController;
using Selection = TZMGPaymentSelectionViewController;

class ScreensOverGameTest : public GameWindowTest
{
protected:
    // The own channel's adapter for real (not the store's recording stand-in), the cashier's addresses on the
    // gateway stand-in, its form's 确认付款 paying the order there and leading on to the completion address.
    void useOwnChannel()
    {
        dataSource->channel = std::string("4001");
        TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(nullptr);
        const std::string base = gateway.baseUrl();
        const std::string completion = base + "/service/sdkZarPayCallBacklist";
        ASSERT_TRUE(TZMGUserDefaultConfig::setValues({
            {Cashier::kConfirmLoginKey, base + "/cashier/wapcashier_confirm_login.htm"},
            {Cashier::kLoginKey, base + "/cashier/wapcashier_login.htm"},
            {Cashier::kCreditCardKey, base + "/pages/card?channelType=OPTIMIZED_MOTO&awid="},
            {Cashier::kSavingCardKey, base + "/pages/card?channelType=DEBIT_EXPRESS&awid="},
            {Cashier::kCompletionKey, completion},
            {Cashier::kCancelKey, base + "/pay/cancel"},
        }));
        book().setCashierLinks(completion, base + "/pay/cancel");
        book().servePaymentCompany();
    }
    void TearDown() override
    {
        TZMGZarChannelSingleton::sharedInstance()->setHudDelegate({});
        GameWindowTest::TearDown();
    }

    // What the direct payment entry opens for goods of the own channel, once the server order is made and the
    // selection has faded in: `direct` its stack, `selection` its screen.
    void payDirectly()
    {
        TZMGPayGoodInfo info;
        info.goods_id = std::string("g-d60");
        info.goods_name = std::string("钻石");
        info.goods_price = std::string("6.00");
        info.goods_register_id = std::string("com.vesk.d60");
        info.type = 2;
        info.role_id = std::string("role-7");
        info.group_id = std::string("1");
        const std::size_t children = game->childViewControllers().size();
        TZMGSDK::startPaymentWithDelegate(delegate, info);
        ASSERT_TRUE(drainUntil([&] {
            step(0.05);
            return game->childViewControllers().size() == children + 2;
        }));
        auto *opened = dynamic_cast<NavigationController *>(game->childViewControllers().back().get());
        ASSERT_TRUE(opened);
        direct = std::static_pointer_cast<NavigationController>(opened->shared_from_this());
        selection = std::dynamic_pointer_cast<Selection>(direct->viewControllers().front());
        ASSERT_TRUE(selection);
        settle();
        step(0.6);
        ASSERT_NO_FATAL_FAILURE(untilNoMessages());
        settle();
    }

    // The game's view takes a click again, once the window shows no message: at its foot, where no screen
    // stood.
    void gameTakesAClick()
    {
        ASSERT_NO_FATAL_FAILURE(untilNoMessages());
        const View &gameView = *game->view();
        const int before = layer->presses;
        click(gameView.convertToWindow(Point{gameView.frame().width - 20, gameView.frame().height - 20}));
        EXPECT_EQ(layer->presses, before + 1) << "the game's view took no click once the screen had gone";
    }

    // A click on the selection's 支付宝: `cashier` pushed, its form loaded.
    void pushCashier()
    {
        const auto alipay = selection->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(alipay);
        click(middle(*alipay));
        ASSERT_NO_FATAL_FAILURE(slid());
        ASSERT_EQ(direct->viewControllers().size(), 2u) << "支付宝 pushed no cashier";
        cashier = std::dynamic_pointer_cast<Cashier>(direct->viewControllers().back());
        ASSERT_TRUE(cashier);
        ASSERT_TRUE(drainUntil([&] {
            step(0.05);
            // The form submitted itself and the payment company's page asks to confirm.
            return !cashier->webView()->isLoading() &&
                   testsupport::elementCenter(*cashier->webView(), "#confirm button").has_value();
        }));
        // The indicator the load put over the window gone: the page takes clicks.
        ASSERT_NO_FATAL_FAILURE(slid());
    }

    // Steps until the animations of pushes and pops are over and the window shows no indicator (a page's load
    // puts one over the window).
    void slid()
    {
        step(0.4);
        frame();
        ASSERT_NO_FATAL_FAILURE(untilNoMessages());
        settle();
    }

    // The containers over the game still on its view.
    int containersOnTheGame() const
    {
        int count = 0;
        for (const auto &view : game->view()->subviews())
            count += view->isKindOfClass("OverGameContainer");
        return count;
    }
    // The navigation stacks among the game's screen's children (the blank screens of the fades are none).
    int stacksOfTheGame() const
    {
        int count = 0;
        for (const auto &child : game->childViewControllers())
            count += dynamic_cast<NavigationController *>(child.get()) != nullptr;
        return count;
    }

    // The store the payment entry opens with `reply` as its goods answer, once the gateway has its request;
    // `wait`: once the answer has come and its messages have gone.
    void openStore(publishergateway::GatewayReply reply, bool wait = true)
    {
        const std::size_t before = goodsRequests();
        gateway.enqueue("GET", kGoodsPath, std::move(reply));
        TZMGSDK::startPaymentWithRoleID(std::string("role-7"), std::string("1"));
        auto *opened = dynamic_cast<NavigationController *>(game->childViewControllers().back().get());
        ASSERT_TRUE(opened);
        navigation = std::static_pointer_cast<NavigationController>(opened->shared_from_this());
        store = std::static_pointer_cast<TZMGGoodsListViewController>(navigation->viewControllers().front());
        settle();
        if (wait) {
            answered(before);
            ASSERT_NO_FATAL_FAILURE(untilNoMessages());
        } else {
            ASSERT_TRUE(drainUntil([&] { return goodsRequests() > before; }));
        }
    }
    // The no-network overlay on the window; null when there is none.
    static std::shared_ptr<TZMGTheGameHugView> overlay()
    {
        for (const auto &view : Window::main().subviews())
            if (auto hug = std::dynamic_pointer_cast<TZMGTheGameHugView>(view))
                return hug;
        return nullptr;
    }
    // A click on the overlay's 刷新.
    void clickRefresh(TZMGTheGameHugView &hug)
    {
        ASSERT_TRUE(hug.noReachView());
        std::shared_ptr<host::ui::Button> refresh;
        for (const auto &part : hug.noReachView()->subviews())
            if (auto button = std::dynamic_pointer_cast<host::ui::Button>(part))
                refresh = button;
        ASSERT_TRUE(refresh);
        click(middle(*refresh));
    }

    std::shared_ptr<NavigationController> direct;
    std::shared_ptr<Selection> selection;
    std::shared_ptr<Cashier> cashier;
    std::shared_ptr<host::ui::ProgressIndicator> tip;
    // The screen a test closes, held weakly, and where its close lies.
    std::weak_ptr<host::ui::ViewController> weak;
    Point crossAt;
};

struct WindowCase
{
    const char *name;
    gamewindow::Size launched;           // the surface as the game started
    std::vector<gamewindow::Size> before; // resizes before the screen opens
};

const WindowCase kWindows[] = {
    {"the phone's window", {640, 960}, {}},
    {"a window grown before the game started", {640, 2100}, {}},
    {"a window grown after the game started", {640, 960}, {{640, 2100}}},
    {"a window grown at the login, shrunk back once the game ran", {640, 2100}, {{640, 960}}},
    {"a window grown wider before the game started", {900, 2100}, {}},
};

TEST_F(ScreensOverGameTest, TheDirectPaymentsScreensHoldTheGameWhileTheirRowsAndButtonsAct)
{
    ASSERT_NO_FATAL_FAILURE(useOwnChannel());
    for (const WindowCase &window : kWindows) {
        SCOPED_TRACE(window.name);
        ASSERT_NO_FATAL_FAILURE(startGame(window.launched));
        for (const Size &size : window.before)
            ASSERT_NO_FATAL_FAILURE(resize(size));
        ASSERT_NO_FATAL_FAILURE(payDirectly());
        const std::size_t ordersBefore = book().orders().size() - 1;
        const std::string orderId = book().orders().back().orderId;

        {
            SCOPED_TRACE("the selection");
            holdsTheGame(*direct);
        }
        // 支付宝 pushes the cashier; its 返回 goes back once.
        ASSERT_NO_FATAL_FAILURE(pushCashier());
        {
            SCOPED_TRACE("the cashier");
            holdsTheGame(*direct);
        }
        const auto cashierBack = cashier->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(cashierBack && cashierBack->customView());
        click(middle(*cashierBack->customView()));
        ASSERT_NO_FATAL_FAILURE(slid());
        ASSERT_EQ(direct->topViewController(), selection.get()) << "the cashier's 返回 did not go back once";
        ASSERT_NO_FATAL_FAILURE(pushCashier());
        // 确认付款 pays the order and pushes the result.
        const std::optional<Point> pay = testsupport::elementCenter(*cashier->webView(), "#confirm button");
        ASSERT_TRUE(pay);
        click(*pay);
        ASSERT_TRUE(drainUntil([&] {
            step(0.05);
            return direct->viewControllers().size() == 3;
        })) << "确认付款 pushed no result";
        ASSERT_NO_FATAL_FAILURE(slid());
        auto result = std::dynamic_pointer_cast<TZMGAllthirdPayStatesViewController>(direct->viewControllers().back());
        ASSERT_TRUE(result);
        EXPECT_EQ(book().order(orderId)->status, publishergateway::BookOrder::Paid) << "确认付款 paid nothing";
        {
            SCOPED_TRACE("the result");
            holdsTheGame(*direct);
        }
        // 返回游戏 verifies the order once and takes the whole stack away, its hold with it.
        auto back = std::dynamic_pointer_cast<host::ui::Button>(result->view()->viewWithTag(1000));
        ASSERT_TRUE(back);
        click(middle(*back));
        EXPECT_EQ(direct->view()->superview(), nullptr) << "返回游戏 left the stack over the game";
        EXPECT_EQ(containersOnTheGame(), 0);
        ASSERT_TRUE(drainUntil([&] {
            step(0.5);
            return book().order(orderId)->credits == 1;
        }));
        EXPECT_EQ(book().orders().size(), ordersBefore + 1) << "one order for one payment";
        gameTakesAClick();

        // The selection's own 返回 takes it away as well.
        layer->presses = 0;
        ASSERT_NO_FATAL_FAILURE(payDirectly());
        const auto backItem = selection->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(backItem && backItem->customView());
        click(middle(*backItem->customView()));
        EXPECT_EQ(direct->view()->superview(), nullptr) << "返回 left the selection over the game";
        EXPECT_EQ(layer->presses, 0) << "返回's click reached the game";
        gameTakesAClick();

        endGame();
        direct.reset();
        selection.reset();
        cashier.reset();
    }
}

// The two screens over the game, as the tests open and close them.
enum class Screen
{
    Store,
    Selection,
};

TEST_F(ScreensOverGameTest, TheirHeaderAndCloseLieOnTheWindowAtAnyHeight)
{
    ASSERT_NO_FATAL_FAILURE(useOwnChannel());
    const struct
    {
        const char *name;
        host::DeviceProfile device;
        Size launched;
        std::vector<Size> before; // resizes before the screen opens
        std::vector<Size> after;  // and while it is up
    } rows[] = {
        {"grown at the login, shrunk back before it opens", host::DeviceProfile::phone(), {640, 2100}, {{640, 960}}, {}},
        {"opened on a grown window, then shrunk back", host::DeviceProfile::phone(), {640, 2100}, {}, {{640, 960}}},
        {"shrunk below the launch size while up", host::DeviceProfile::phone(), {640, 960}, {}, {{640, 700}}},
        {"grown while up", host::DeviceProfile::phone(), {640, 960}, {}, {{640, 2100}}},
        {"grown, then shrunk below the launch size while up",
         host::DeviceProfile::phone(),
         {640, 960},
         {{640, 2100}},
         {{640, 1400}, {640, 600}}},
        {"the tablet, shrunk while up", host::DeviceProfile::pad(), {1536, 2048}, {}, {{1536, 1300}}},
        {"the small phone, shrunk while up", phoneOf(320, 480, 1), {320, 480}, {}, {{320, 300}}},
        {"a landscape-shaped window", phoneOf(1136, 640, 2), {1136, 640}, {}, {}},
    };
    for (const auto &row : rows) {
        for (const Screen screen : {Screen::Store, Screen::Selection}) {
            SCOPED_TRACE(std::string(row.name) + (screen == Screen::Store ? ", the store" : ", the selection"));
            ASSERT_NO_FATAL_FAILURE(useDevice(row.device));
            ASSERT_NO_FATAL_FAILURE(startGame(row.launched));
            for (const Size &size : row.before)
                ASSERT_NO_FATAL_FAILURE(resize(size));
            if (screen == Screen::Store) {
                // The store's goods reach the recording adapter; its own requests go to the stand-in as ever.
                TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(
                    [this](const std::string &, TZMGBaseChannelSingleton *) { return adapter.get(); });
                ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry());
            } else {
                ASSERT_NO_FATAL_FAILURE(useOwnChannel());
                ASSERT_NO_FATAL_FAILURE(payDirectly());
            }
            for (const Size &size : row.after)
                ASSERT_NO_FATAL_FAILURE(resize(size));

            const std::shared_ptr<View> header =
                screen == Screen::Store ? std::static_pointer_cast<View>(store->headImageView())
                                        : direct->navigationBar().shared_from_this();
            const std::shared_ptr<View> close =
                screen == Screen::Store ? std::static_pointer_cast<View>(store->backBtn())
                                        : selection->navigationItem().leftBarButtonItem()->customView();
            ASSERT_TRUE(header && close);
            EXPECT_TRUE(shownWhole(*header)) << "the header lies off the window";
            EXPECT_TRUE(shownWhole(*close)) << "the close lies off the window";
            click(middle(*close));
            const std::shared_ptr<View> container = (screen == Screen::Store ? navigation : direct)->view();
            EXPECT_TRUE(container->isHidden() || !container->superview()) << "the close did not close";
            step(1.1);
            frame();
            EXPECT_EQ(containersOnTheGame(), 0);
            gameTakesAClick();

            endGame();
            navigation.reset();
            store.reset();
            direct.reset();
            selection.reset();
        }
    }
}

TEST_F(ScreensOverGameTest, AStoreWhoseListCameBackEmptyOrRefusedClosesWhenTheGameAsks)
{
    const struct
    {
        const char *name;
        publishergateway::GatewayReply reply;
    } rows[] = {
        {"an empty list", publishergateway::GatewayReply::json(200, "[]")},
        {"a refusal", publishergateway::GatewayReply::json(400, R"({"error_code":20001,"client_message":"商品下架"})")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(startGame({640, 960}));
        const std::size_t before = goodsRequests();
        gateway.enqueue("GET", kGoodsPath, row.reply);
        TZMGSDK::startPaymentWithRoleID(std::string("role-7"), std::string("1"));
        settle();
        answered(before);
        ASSERT_NO_FATAL_FAILURE(untilNoMessages());
        ASSERT_EQ(containersOnTheGame(), 1);
        click(middle(*game->view()));
        EXPECT_EQ(layer->presses, 0) << "the store held nothing";

        host::NotificationCenter::defaultCenter().postNotification("payCloseGoodsPage");
        step(1.1);
        frame();
        EXPECT_EQ(containersOnTheGame(), 0) << "the store stayed over the game";
        gameTakesAClick();
        endGame();
    }
}

// One screen over another, and the window resized while a page slides in or out.
TEST_F(ScreensOverGameTest, AScreenOverAnotherAndAResizeMidSlideKeepTheHold)
{
    ASSERT_NO_FATAL_FAILURE(startGame({640, 2100}));
    ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry());
    const auto first = navigation;

    {
        SCOPED_TRACE("the direct payment's selection over the store");
        ASSERT_NO_FATAL_FAILURE(useOwnChannel());
        ASSERT_NO_FATAL_FAILURE(payDirectly());
        EXPECT_EQ(game->view()->subviews().back(), direct->view()) << "the selection is not in front";
        holdsTheGame(*direct);
        click(middle(*selection->navigationItem().leftBarButtonItem()->customView()));
        EXPECT_EQ(direct->view()->superview(), nullptr);
        holdsTheGame(*first);
    }
    {
        SCOPED_TRACE("a second store over the first");
        TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(
            [this](const std::string &, TZMGBaseChannelSingleton *) { return adapter.get(); });
        ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry());
        ASSERT_NE(navigation, first);
        holdsTheGame(*navigation);
        click(middle(*store->backBtn()));
        step(1.1);
        frame();
        EXPECT_EQ(containersOnTheGame(), 1);
        holdsTheGame(*first);
    }
    {
        SCOPED_TRACE("the records page pushed, the window shrunk as it slides in, then as it slides out");
        navigation = first;
        store = std::static_pointer_cast<TZMGGoodsListViewController>(first->viewControllers().front());
        // A bare press and release, the clock still: the slide (0.3 s across the 320-point page) starts at the
        // release, so 0.1 s later the page is a third of the way.
        testsupport::pointerClick(middle(*store->chartBtn()), scale, [] {});
        ASSERT_EQ(first->viewControllers().size(), 2u);
        const std::shared_ptr<View> records = first->topViewController()->view();
        step(0.1);
        EXPECT_NEAR(records->presentationFrame().x, 213, 1) << "the resize came once the page had slid in";
        ASSERT_NO_FATAL_FAILURE(resize({640, 960}));
        ASSERT_NO_FATAL_FAILURE(slid());
        ASSERT_NO_FATAL_FAILURE(untilNoMessages());
        const auto recordsBack = first->topViewController()->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(recordsBack && recordsBack->customView());
        EXPECT_TRUE(shownWhole(*recordsBack->customView())) << "the records page's 返回 lies off the window";
        holdsTheGame(*first);
        testsupport::pointerClick(middle(*recordsBack->customView()), scale, [] {});
        step(0.1);
        EXPECT_NEAR(records->presentationFrame().x, 107, 1) << "the resize came once the page had slid out";
        ASSERT_NO_FATAL_FAILURE(resize({640, 1500}));
        ASSERT_NO_FATAL_FAILURE(slid());
        ASSERT_EQ(first->topViewController(), store.get()) << "返回 did not go back to the store";
        EXPECT_TRUE(shownWhole(*store->backBtn()));
        holdsTheGame(*first);
        click(middle(*store->backBtn()));
        step(1.1);
        frame();
        EXPECT_EQ(containersOnTheGame(), 0);
        gameTakesAClick();
    }
}

// An indicator put into the game's view keeps the wheel as it keeps clicks, over all of the game's view.
TEST_F(ScreensOverGameTest, AnIndicatorInTheGamesViewKeepsClicksAndTheWheelFromTheGame)
{
    const struct
    {
        const char *name;
        std::function<void()> show, hide;
    } rows[] = {
        {"the publisher login's hand-over", [] { vesk::beginLoginHandOver(); }, [] { vesk::endLoginHandOver(); }},
        {"a tip of the developer platform's",
         [this] {
             tip = host::ui::ProgressIndicator::create("获取用户信息");
             tip->showInView(*game->view(), true);
         },
         [this] {
             tip->hide(false);
             tip.reset();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(startGame({640, 2100}));
        row.show();
        ASSERT_EQ(host::ui::ProgressIndicator::allIndicators(*game->view()).size(), 1u);
        const View &gameView = *game->view();
        for (float y = 10; y < gameView.frame().height; y += 40) {
            const Point at = gameView.convertToWindow(Point{160, y});
            quickClick(at);
            turnWheel(at);
        }
        EXPECT_EQ(layer->presses, 0) << "clicks reached the game";
        EXPECT_EQ(layer->turns, 0) << "wheel turns reached the game";
        row.hide();
        step(0.5);
        gameTakesAClick();
        endGame();
    }
}

// An empty store: the 暂无商品列表 notice fills it, and its 充值记录 and × stay in front of it (DECISIONS D52).
TEST_F(ScreensOverGameTest, AnEmptyStoreOpensItsRecordsAndClosesByItsCross)
{
    const struct
    {
        const char *name;
        host::DeviceProfile device;
        Size surface;
        int orientation;
    } rows[] = {
        {"the phone", host::DeviceProfile::phone(), {640, 960}, 1},
        {"the tablet", host::DeviceProfile::pad(), {1536, 2048}, 1},
        {"a landscape-shaped window", phoneOf(1136, 640, 2), {1136, 640}, 1},
        {"the landscape set", phoneOf(1136, 640, 2), {1136, 640}, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(useDevice(row.device));
        host::ui::Screen::setStatusBarOrientation(row.orientation);
        ASSERT_NO_FATAL_FAILURE(startGame(row.surface));
        ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry(0));
        ASSERT_TRUE(store->view()->viewWithTag(TZMGGoodsListViewController::kEmptyViewTag));
        const bool portrait = row.orientation == 1;
        const std::shared_ptr<View> records = portrait ? store->chartBtn() : store->chartBtnH();
        const std::shared_ptr<View> cross = portrait ? store->backBtn() : store->backBtnH();
        ASSERT_TRUE(shownWhole(*records) && shownWhole(*cross));

        click(middle(*records));
        ASSERT_NO_FATAL_FAILURE(slid());
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << "充值记录 pushed no records";
        const auto back = navigation->topViewController()->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(back && back->customView());
        click(middle(*back->customView()));
        ASSERT_NO_FATAL_FAILURE(slid());
        ASSERT_EQ(navigation->topViewController(), store.get()) << "返回 did not go back to the store";

        click(middle(*cross));
        EXPECT_TRUE(navigation->view()->isHidden()) << "× did not close the empty store";
        step(1.1);
        frame();
        EXPECT_EQ(containersOnTheGame(), 0);
        gameTakesAClick();

        endGame();
        host::ui::Screen::setStatusBarOrientation(1);
        navigation.reset();
        store.reset();
    }
}

// Each close of a screen over the game, the screen held by nothing of the test's: once the close's delay has
// run, nothing of it is left on the window or among the game's screen's children, so it has gone; an answer
// still on its way comes all the same, and the overlay it lays only goes at its 刷新, which asks for no goods,
// also before the stack has left; the game takes the next click, and "REFRESHORDERLIST" asks for no goods
// (DECISIONS D52).
TEST_F(ScreensOverGameTest, AClosedScreenLeavesNothingBehind)
{
    using publishergateway::GatewayReply;
    const auto full = [] { return GatewayReply::json(200, Json::FastWriter().write(items(3))); };
    const auto empty = [] { return GatewayReply::json(200, "[]"); };
    // Answers held back past the close's delay, which the manual clock runs at once.
    const auto later = std::chrono::milliseconds(1000);
    const auto byCross = [this] { click(crossAt); };
    const auto byProgram = [] { host::NotificationCenter::defaultCenter().postNotification("payCloseGoodsPage"); };
    const struct
    {
        const char *name;
        std::function<void()> open; // opens the screen, keeps it weakly and where its close lies
        std::function<void()> close;
        bool lateOverlay; // an answer after the close lays the no-network overlay
    } rows[] = {
        {"the store's ×", [&] { openStore(full()); }, byCross, false},
        {"the store's × after 刷新 brought the goods back",
         [&] {
             ASSERT_NO_FATAL_FAILURE(openStore(GatewayReply::drop()));
             const auto hug = overlay();
             ASSERT_TRUE(hug);
             const std::size_t before = goodsRequests();
             serve(items(3));
             ASSERT_NO_FATAL_FAILURE(clickRefresh(*hug));
             answered(before);
             ASSERT_NO_FATAL_FAILURE(untilNoMessages());
             ASSERT_TRUE(store->goodsList() && store->goodsList()->size() == 3u);
         },
         byCross, false},
        {"by program after a full list", [&] { openStore(full()); }, byProgram, false},
        {"by program after an empty list", [&] { openStore(empty()); }, byProgram, false},
        {"by program after a no-network answer", [&] { openStore(GatewayReply::drop()); }, byProgram, false},
        {"by program while the goods request runs", [&] { openStore(full().after(later), false); }, byProgram, false},
        {"by program while the goods request runs, answered with no network",
         [&] { openStore(GatewayReply::drop().after(later), false); },
         byProgram, true},
        {"by program while the goods request runs, answered with no network, 刷新 before the stack leaves",
         [&] { openStore(GatewayReply::drop().after(later), false); },
         [&] {
             byProgram();
             // The manual clock stands still: the removal, a second on, has not run.
             ASSERT_TRUE(drainUntil([&] { return overlay() != nullptr; })) << "the late answer laid no overlay";
             ASSERT_EQ(stacksOfTheGame(), 1);
             const std::size_t before = goodsRequests();
             ASSERT_NO_FATAL_FAILURE(clickRefresh(*overlay()));
             EXPECT_FALSE(overlay()) << "刷新 left the overlay";
             EXPECT_FALSE(gateway.waitForRequests(gateway.requests().size() + 1, std::chrono::milliseconds(300)));
             EXPECT_EQ(goodsRequests(), before) << "刷新 asked the closed store for its goods";
         },
         false},
        {"by program while the own channel makes the order",
         [&] {
             ASSERT_NO_FATAL_FAILURE(openStore(full()));
             dataSource->channel = std::string("4001");
             TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(nullptr);
             gateway.enqueue("POST", "gateway/vesk/order/serverCreate.json",
                             GatewayReply::drop().after(std::chrono::milliseconds(1500)));
             click(middle(*cell(0)->contentView()->viewWithTag(10000)));
             ASSERT_TRUE(loading()) << "no indicator while the order is made";
         },
         byProgram, false},
        {"the direct payment's selection by 返回",
         [&] {
             ASSERT_NO_FATAL_FAILURE(useOwnChannel());
             ASSERT_NO_FATAL_FAILURE(payDirectly());
             weak = selection;
             crossAt = middle(*selection->navigationItem().leftBarButtonItem()->customView());
             direct.reset();
             selection.reset();
         },
         byCross, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        dataSource->channel = std::string("2001");
        TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(
            [this](const std::string &, TZMGBaseChannelSingleton *) { return adapter.get(); });
        ASSERT_NO_FATAL_FAILURE(startGame({640, 960}));
        ASSERT_NO_FATAL_FAILURE(row.open());
        if (store) {
            weak = store;
            crossAt = middle(*store->backBtn());
        }
        store.reset();
        navigation.reset();
        stores.clear();
        const std::size_t requests = goodsRequests();

        row.close();
        // The store no longer hears a refresh, also before it has gone.
        host::NotificationCenter::defaultCenter().postNotification("REFRESHORDERLIST");
        step(1.1);
        frame();
        EXPECT_EQ(containersOnTheGame(), 0);
        EXPECT_EQ(stacksOfTheGame(), 0) << "the closed screen's stack stayed a child of the game's screen";
        EXPECT_TRUE(host::ui::ProgressIndicator::allIndicators(Window::main()).empty()) << "an indicator stayed";
        EXPECT_FALSE(overlay()) << "the overlay stayed";
        // What is still on its way: the goods answer, the order's and the refresh a failed order posts 2 s on.
        ASSERT_TRUE(drainUntil([&] {
            step(0.1);
            return host::HttpClient::shared().runningThreads() == 0 && host::MainQueue::shared().pendingCount() == 0;
        }));
        step(2.1);
        frame();
        ASSERT_EQ(overlay() != nullptr, row.lateOverlay);
        if (row.lateOverlay) {
            ASSERT_NO_FATAL_FAILURE(clickRefresh(*overlay()));
            EXPECT_FALSE(overlay()) << "刷新 left the overlay";
        }
        EXPECT_TRUE(weak.expired()) << "the closed screen was kept";
        gameTakesAClick();
        host::NotificationCenter::defaultCenter().postNotification("REFRESHORDERLIST");
        EXPECT_FALSE(gateway.waitForRequests(gateway.requests().size() + 1, std::chrono::milliseconds(300)));
        EXPECT_EQ(goodsRequests(), requests) << "the closed store asked for its goods";

        endGame();
    }
}

// Two stores one after the other, the first closed: a refresh reloads the second alone.
TEST_F(ScreensOverGameTest, ARefreshAfterAStoreClosedReloadsOnlyTheOneUp)
{
    ASSERT_NO_FATAL_FAILURE(startGame({640, 960}));
    ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry());
    std::weak_ptr<TZMGGoodsListViewController> first = store;
    const Point cross = middle(*store->backBtn());
    store.reset();
    navigation.reset();
    stores.clear();
    click(cross);
    step(1.1);
    frame();
    EXPECT_TRUE(first.expired());

    ASSERT_NO_FATAL_FAILURE(openByThePaymentEntry());
    serve(items(2));
    const std::size_t before = goodsRequests();
    host::NotificationCenter::defaultCenter().postNotification("REFRESHORDERLIST");
    answered(before);
    EXPECT_FALSE(gateway.waitForRequests(gateway.requests().size() + 1, std::chrono::milliseconds(300)));
    EXPECT_EQ(goodsRequests(), before + 1) << "a closed store asked for its goods too";
    ASSERT_TRUE(store->goodsList());
    EXPECT_EQ(store->goodsList()->size(), 2u);
}

} // namespace
