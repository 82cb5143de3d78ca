// The store: the goods grid and its cells, the landscape strip, the goods request's outcomes, taps that
// hand goods to the channel's adapter, the retry alert, the records button and the close path. The
// gateway stand-in serves the goods lists and icon pictures on loopback; the clock is manual.
#include "StoreScreenTest.h"

#include "Business/Account/ViewControllers/TZMGTheGameHugView.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/Subviews/TZMGGoodsListCell.h"
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"

#include "image/PngFile.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/ImageLoader.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <thread>

namespace {

using publishergateway::GatewayReply;
using publishergateway::SignCheck;
using host::ui::Window;

// Row numbers in tags start at 1. A button's tag is row * 10000 + column and a name label's is row
// * 20000 + column, so 20000 is both the first row's first label and the second row's first
// button. Lookups therefore go through one cell's content view, not through the whole table.
TEST_F(StoreScreenTest, TheGridHasARowPerThreeGoodsAndTagsMapBackToTheList)
{
    // The row count is the goods count divided by three, rounded up: 4 goods need 2 rows, 3 fill
    // exactly 1 and 7 need 3.
    struct Case
    {
        int count;
        int rows;
    } cases[] = {{4, 2}, {3, 1}, {7, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        serve(items(c.count));
        open();
        ASSERT_TRUE(store->goodsList());
        EXPECT_EQ(store->tableView()->numberOfRowsInSection(0), c.rows);
        // The last row shows only the goods that exist.
        auto last = cell(c.rows - 1);
        ASSERT_TRUE(last);
        // The full rows above hold three goods each, so 4 goods in 2 rows leave 4 - 3 = 1 for the
        // last row, while 3 goods in 1 row leave 3 - 0 = 3.
        const int shown = c.count - (c.rows - 1) * 3;
        for (int column = 0; column < 3; ++column) {
            const int tag = c.rows * 10000 + column;
            auto button = last->contentView()->viewWithTag(tag);
            // Comparing the two booleans checks both directions: a column with goods must have its
            // button and a column past the end must have none.
            EXPECT_EQ(button != nullptr, column < shown) << tag;
            EXPECT_EQ(labelText(*last, c.rows * 20000 + column) != "<none>", column < shown);
        }
        // A second display pass leaves one name and one price label per column.
        last->setNeedsDisplay();
        settle();
        int names = 0;
        // The whole tree is walked because viewWithTag hands back a single view, so a duplicate
        // label would stay unnoticed. The lambda is held in a std::function so that it can call
        // itself.
        std::function<void(host::ui::View &)> count = [&](host::ui::View &view) {
            names += view.tag() == c.rows * 20000;
            for (const auto &sub : view.subviews())
                count(*sub);
        };
        count(*last);
        EXPECT_EQ(names, 1);
        // The next case opens another store, so this one is taken off the window first.
        vesktest::clearMainWindow();
    }
    // The second row's button 20000 of four goods is the fourth item.
    serve(items(4));
    open();
    auto button = std::dynamic_pointer_cast<host::ui::Button>(cell(1)->contentView()->viewWithTag(20000));
    ASSERT_TRUE(button);
    // The tap has to turn the tag back into a list index: (20000 / 10000 - 1) * 3 + 0 = 3. Item
    // names count from 0, so index 3 is "商品3".
    ASSERT_TRUE(button->tap());
    ASSERT_TRUE(store->curModel());
    EXPECT_EQ(store->curModel()->goods_name(), Json::Value("商品3"));
}

// Prices may arrive as JSON text or as numbers and both give the same whole amount. Halves go to
// the even neighbour, so 6.5 shows 6 and 7.5 shows 8. Text that is no number and a null both show
// 0.
TEST_F(StoreScreenTest, PriceAndNameTexts)
{
    struct Case
    {
        Json::Value price;
        std::string name;
        std::string shown;
    } cases[] = {
        {"6.8", "钻石", "￥7"},       {6.8, "钻石", "￥7"},        {"6.5", "钻石", "￥6"},  {"7.5", "钻石", "￥8"},
        {"abc", "钻石", "￥0"},       {Json::Value(), "钻石", "￥0"}, {"30", "随心购", "任意金额"},
    };
    for (const Case &c : cases) {
        TZMGGoodsInfoModel goods;
        goods.setValue("goods_price", c.price);
        goods.setValue("goods_name", c.name);
        // The description is set in every case, yet just the goods named "随心购" show it in place of
        // the price; its "30" is ignored.
        goods.setValue("goods_describe", "任意金额");
        EXPECT_EQ(TZMGGoodsListCell::priceText(goods), c.shown) << c.price.toStyledString();
    }
    // A name of the wrong JSON type shows as text, an object as nothing.
    TZMGGoodsInfoModel odd;
    odd.setValue("goods_name", 12);
    EXPECT_EQ(TZMGGoodsListCell::nameText(odd), "12");
    // An object has no text form to show, so the name must come out empty instead of throwing.
    odd.setValue("goods_name", Json::Value(Json::objectValue));
    EXPECT_EQ(TZMGGoodsListCell::nameText(odd), "");
}

// An empty list is a valid answer, but it ends the store's interest in refresh notifications while
// the close notification stays observed.
TEST_F(StoreScreenTest, AnEmptyListShowsTheNoticeAndIsAskedNoMore)
{
    serve(Json::Value(Json::arrayValue));
    open();
    auto notice = std::dynamic_pointer_cast<TZMGNoOrderListView>(store->view()->viewWithTag(10011));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isOrNotOrder());
    EXPECT_EQ(store->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(store->observesRefresh());
    EXPECT_TRUE(store->observesClose()) << "the game can no longer close the store";
    // The count is taken after open() has made its own request, so that one does not blur the
    // comparison below.
    const std::size_t before = goodsRequests();
    host::NotificationCenter::defaultCenter().postNotification("REFRESHORDERLIST");
    // The condition never holds, so the main queue is drained for the full 100 ms. A request
    // wrongly started by the notification gets that time to reach the gateway before the count is
    // compared.
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(goodsRequests(), before);
}

// One store is turned from landscape to portrait on each device kind. The strip and the grid show
// the same goods, and the layout pass decides which set of views is hidden.
TEST_F(StoreScreenTest, TheLandscapeStripOnPhoneAndPad)
{
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        // The current profile is copied and just its idiom changed, so the remaining device values
        // stay as the fixture left them.
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.idiom = pad ? host::DeviceIdiom::Pad : host::DeviceIdiom::Phone;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        // Orientation 3 is landscape here and 1, set further down, is portrait. It is set before
        // open() so that the store is first laid out in landscape.
        host::ui::Screen::setStatusBarOrientation(3);
        serve(items(5));
        open();
        // Layout is deferred: marking the view alone changes nothing until settle() has let the
        // pass run.
        store->view()->setNeedsLayout();
        settle();
        auto strip = store->adScroview();
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->superview(), store->imageBackRoundView().get());
        EXPECT_NEAR(strip->contentSize().x, pad ? 858.0 : 485.0, 1e-3);
        // Strip buttons are numbered 2000 + list index, so five goods take 2000 to 2004 and 2005
        // must be absent.
        for (int tag = 2000; tag <= 2004; ++tag)
            EXPECT_TRUE(strip->viewWithTag(tag)) << tag;
        EXPECT_FALSE(strip->viewWithTag(2005));
        // Landscape shows the panel set, portrait the grid set.
        EXPECT_FALSE(store->imageBackRoundView()->isHidden());
        EXPECT_FALSE(store->backBtnH()->isHidden());
        EXPECT_TRUE(store->tableView()->isHidden());
        EXPECT_TRUE(store->backBtn()->isHidden());
        host::ui::Screen::setStatusBarOrientation(1);
        store->view()->setNeedsLayout();
        settle();
        EXPECT_TRUE(store->imageBackRoundView()->isHidden());
        EXPECT_FALSE(store->tableView()->isHidden());
        EXPECT_FALSE(store->chartBtn()->isHidden());
        // On a phone the close buttons sit below the shown status bar; a pad ignores it.
        EXPECT_FLOAT_EQ(store->backBtn()->frame().y, pad ? 0.0f : 20.0f);

        // A later empty list takes the strip away.
        serve(Json::Value(Json::arrayValue));
        // The request count is read before the refresh, since the new request may already have
        // arrived by the time the call returns.
        const std::size_t before = goodsRequests();
        store->refreshCurrentView();
        answered(before);
        // The local pointer keeps the old strip alive, so its detachment can be checked even if
        // the store has moved on to another one. The next line checks the strip the store holds
        // now, which must exist but not be attached.
        EXPECT_EQ(strip->superview(), nullptr);
        EXPECT_EQ(store->adScroview()->superview(), nullptr);
        vesktest::clearMainWindow();
    }
}

// The pictures are told apart by width: the placeholder is 4 wide, the icon file 3. The four goods
// cover an icon that loads, a 404, a truncated PNG and a file URL, and just the first may replace
// the placeholder.
TEST_F(StoreScreenTest, IconsReplaceThePlaceholderAndReplaceablePicturesWin)
{
    writePicture("goods_noalmal.png", 4, 4, 10);
    host::RgbaImage icon;
    icon.width = icon.height = 3;
    // Three by three pixels at four bytes each make 36 bytes.
    icon.pixels.assign(36, 200);
    const std::string iconFile = host::AppPaths::bundleDir() + "/icon.png";
    ASSERT_TRUE(host::writePng(iconFile, icon, nullptr));
    gateway.addRoute("GET", "icons/a.png", SignCheck::None);
    // Every display pass of a cell asks its pictures again.
    for (int i = 0; i < 4; ++i)
        gateway.enqueue("GET", "icons/a.png", GatewayReply::raw(200, readFile(iconFile), "image/png"));
    gateway.addRoute("GET", "icons/gone.png", SignCheck::None);
    gateway.enqueue("GET", "icons/gone.png", GatewayReply::raw(404, "no"));
    gateway.addRoute("GET", "icons/bad.png", SignCheck::None);
    gateway.enqueue("GET", "icons/bad.png", GatewayReply::raw(200, "\x89PNG\r\n\x1a\n truncated", "image/png"));

    // The game's own close picture wins over the SDK's.
    const std::string userBundle = host::AppPaths::bundleDir() + "/TZMGUSERResources.bundle";
    // The override has to be on disk before open(), because the store sets its button pictures
    // while it is being built.
    std::filesystem::create_directories(userBundle);
    ASSERT_TRUE(host::writePng(userBundle + "/goods_closev_img.png", icon, nullptr));

    Json::Value list(Json::arrayValue);
    list.append(item("6", "a", gateway.baseUrl() + "/icons/a.png"));
    list.append(item("6", "b", gateway.baseUrl() + "/icons/gone.png"));
    list.append(item("6", "c", gateway.baseUrl() + "/icons/bad.png"));
    // The file behind this URL is a valid picture, so a kept placeholder shows that the URL's
    // scheme was turned down and not that the decoding failed.
    list.append(item("6", "d", "file://" + iconFile));
    serve(list);
    open();
    std::vector<std::shared_ptr<host::ui::ImageView>> pictures;
    // A goods button sits inside its picture view, so the view is reached through the button's
    // superview. That is a plain pointer, and shared_from_this() turns it into an owning one.
    for (int column = 0; column < 3; ++column)
        pictures.push_back(std::dynamic_pointer_cast<host::ui::ImageView>(
            cell(0)->contentView()->viewWithTag(10000 + column)->superview()->shared_from_this()));
    // The fourth item is alone in the second row, whose first button is 20000.
    pictures.push_back(std::dynamic_pointer_cast<host::ui::ImageView>(
        cell(1)->contentView()->viewWithTag(20000)->superview()->shared_from_this()));
    // The placeholder is also what shows before a load ends, so the widths mean something only
    // once no load is pending.
    ASSERT_TRUE(drainUntil([] { return host::ui::ImageLoader::pendingLoads() == 0; }));
    ASSERT_TRUE(pictures[0]->image()) << gateway.baseUrl();
    EXPECT_EQ(pictures[0]->image()->width(), 3) << "the served icon";
    for (size_t i = 1; i < pictures.size(); ++i) {
        ASSERT_TRUE(pictures[i]->image()) << i;
        EXPECT_EQ(pictures[i]->image()->width(), 4)
            << "placeholder kept " << i;
    }
    // Without this check the kept placeholder could just as well mean that the icon was never
    // asked for.
    EXPECT_GE(requestsTo("/icons/gone.png"), 1u);
    EXPECT_EQ(store->backBtn()->backgroundImage(host::ui::Button::State::Normal)->width(), 3);
}

// A dropped connection is handled apart from an error answer: the overlay goes on the window
// itself, not on the store's view, and the four buttons in both orientations are disabled until
// its refresh is used.
TEST_F(StoreScreenTest, AnUnreachableGatewayPutsTheOverlayOverTheWindowUntilRefresh)
{
    gateway.enqueue("GET", kGoodsPath, GatewayReply::drop());
    open();
    ASSERT_TRUE(store->hug());
    EXPECT_EQ(store->hug()->superview(), &Window::main());
    for (const auto &button : {store->backBtn(), store->backBtnH(), store->chartBtn(), store->chartBtnH()})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(store->goodsList());
    EXPECT_FALSE(store->observesRefresh());
    EXPECT_TRUE(store->observesClose()) << "the game can no longer close the store";

    serve(items(2));
    const std::size_t before = goodsRequests();
    store->hug()->refreshRech();
    // The overlay leaves at once, before any answer has come, but the store still holds the
    // object, which is why it can be asked here.
    EXPECT_EQ(store->hug()->superview(), nullptr);
    for (const auto &button : {store->backBtn(), store->backBtnH(), store->chartBtn(), store->chartBtnH()})
        EXPECT_TRUE(button->isEnabled());
    // This must be checked before answered() runs the queue, while the new request is still under
    // way.
    EXPECT_TRUE(loading());
    answered(before);
    ASSERT_TRUE(store->goodsList());
    EXPECT_EQ(store->goodsList()->size(), 2u);
}

// When the gateway does answer, its client_message is shown as a passing message. As after a
// dropped connection, the store stops observing refreshes and can still be closed.
TEST_F(StoreScreenTest, AnotherRefusalShowsTheGatewaysMessage)
{
    gateway.enqueue("GET", kGoodsPath, GatewayReply::json(400, R"({"error_code":20001,"client_message":"商品下架"})"));
    open();
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"商品下架"});
    EXPECT_FALSE(store->observesRefresh());
    EXPECT_TRUE(store->observesClose()) << "the game can no longer close the store";
    // The clock is manual, so the message goes away only because the test moves time past its
    // display. The drain runs whatever that step made due.
    step(2.5);
    host::MainQueue::shared().drain();
    EXPECT_TRUE(shownMessages().empty());
}

// The order inside a tap matters: the network check comes first, so an offline tap shows its
// message and leaves both the adapter and the payment flag untouched.
TEST_F(StoreScreenTest, TapsCheckTheNetworkThenHandTheGoodsToTheAdapter)
{
    Json::Value list = items(3);
    // The trailing zero is there for the event checked below, which must carry the price as sent,
    // "6.80", and not the rounded amount on the button.
    list[0]["goods_price"] = "6.80";
    serve(list);
    open();

    // A default NetworkStatus counts as offline.
    host::NetworkState::setOverride(host::NetworkStatus{});
    ASSERT_TRUE(std::dynamic_pointer_cast<host::ui::Button>(cell(0)->contentView()->viewWithTag(10000))->tap());
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"网络出问题了，请稍后试试吧"});
    EXPECT_TRUE(adapter->paid.empty());
    EXPECT_FALSE(TZMGGameInfo::sharedInstance()->singelPayFlag);

    host::NetworkState::setOverride(host::NetworkStatus{true, true, false});
    ASSERT_TRUE(std::dynamic_pointer_cast<host::ui::Button>(cell(0)->contentView()->viewWithTag(10000))->tap());
    ASSERT_EQ(adapter->paid.size(), 1u);
    EXPECT_EQ(adapter->paid[0], store->goodsList()->at(0));
    // The adapter noted its HUD at the moment of payment, so this proves that the store registers
    // itself before it hands over the goods, not afterwards.
    EXPECT_EQ(adapter->hudAtPayment, static_cast<TZMGHUDProtocol *>(store.get()));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->singelPayFlag, vesk::Text("nomalpay"));
    // The last item goes through the strip's button and records no goods event.
    store->initScroview();
    // Tag 2002 is 2000 + 2, the third and last item of the list.
    ASSERT_TRUE(std::dynamic_pointer_cast<host::ui::Button>(store->adScroview()->viewWithTag(2002))->tap());
    ASSERT_EQ(adapter->paid.size(), 2u);
    EXPECT_EQ(adapter->paid[1], store->goodsList()->at(2));

    const auto events = storeEvents();
    // Two payments were made but just one event may contain "MGM", the one from the grid.
    ASSERT_EQ(std::count_if(events.begin(), events.end(), [](const std::string &e) { return e.find("MGM") != std::string::npos; }), 1);
    EXPECT_NE(std::find(events.begin(), events.end(), "PA03_MGM_6.80"), events.end()) << ::testing::PrintToString(events);
    EXPECT_NE(std::find(events.begin(), events.end(), "PA03"), events.end());
}

// Views from an earlier list can outlive it. After the refused refresh there is no list, so the
// index taken from a button has nothing to point at, and the tap must neither pay nor set a
// current model.
TEST_F(StoreScreenTest, ATapOutsideTheCurrentListIsIgnored)
{
    serve(items(3));
    open();
    // Holding the strip here keeps its buttons alive after the store has dropped the list they
    // were made for.
    auto stale = store->adScroview();
    gateway.enqueue("GET", kGoodsPath, GatewayReply::json(400, R"({"error_code":1,"client_message":"x"})"));
    const std::size_t before = goodsRequests();
    store->refreshCurrentView();
    answered(before);
    ASSERT_FALSE(store->goodsList());
    ASSERT_TRUE(std::dynamic_pointer_cast<host::ui::Button>(stale->viewWithTag(2001))->tap());
    // Tag 20000 means index 3, asked of a store that has no list at all; the strip's tap above
    // asked for index 1.
    store->btnClick(20000);
    EXPECT_TRUE(adapter->paid.empty());
    EXPECT_FALSE(store->curModel());
}

TEST_F(StoreScreenTest, RefreshPostedFromAWorkerRequestsOnTheMainThread)
{
    serve(items(3));
    open();
    serve(items(1));
    const std::size_t before = goodsRequests();
    // The join makes sure the notification has been posted in full before the next line looks. The
    // loading view is still absent then, because the work waits in the main queue until answered()
    // drains it.
    std::thread([] { host::NotificationCenter::defaultCenter().postNotification("REFRESHORDERLIST"); }).join();
    EXPECT_FALSE(loading()) << "nothing happens off the main thread";
    answered(before);
    EXPECT_EQ(store->goodsList()->size(), 1u);
}

// A paid order is first brought to the point where its verification has failed but its journal
// entry remains. The store must then find that entry when the retry button is pressed and send it
// again, leaving the adapter alone.
TEST_F(StoreScreenTest, RetryResendsTheKeptVerificationInsteadOfPayingAgain)
{
    const std::string orderId = paidOrder("com.vesk.d60", "6");
    gateway.enqueue("POST", kVerifyPath, GatewayReply::drop());
    gateway.enqueue("POST", kVerifyPath, GatewayReply::drop());
    auto manager = std::make_shared<TZMGOrderVerifyManager>();
    manager->verifyOrderWithGoodsRegisterID(std::string("com.vesk.d60"), orderId, TZMGAmount::fromText("6"), [] {});
    // The first dropped request leaves a retry wait of 5 seconds. Stepping the clock by 5.01
    // passes it, and the second attempt meets the second drop, after which the delegate hears of
    // the failure.
    ASSERT_TRUE(drainUntil([&] { return manager->retrySeconds == 5; })) << verifyRequests();
    step(5.01);
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    // This copy is kept because the journal entry is gone by the time its receipt is compared with
    // the request.
    const auto kept = journal().find(orderId);
    ASSERT_TRUE(kept);

    Json::Value list(Json::arrayValue);
    list.append(item("6", "钻石", "", "com.vesk.d60"));
    list.append(item("12", "金币", "", "com.vesk.g12"));
    serve(list);
    open();
    // The tap makes the first item current, and its register id is the one of the kept order. It
    // also accounts for the single payment the adapter may have seen at the end.
    store->btnClick(10000);
    ASSERT_EQ(adapter->paid.size(), 1u);

    // The window is searched anew on each call, since every alert is a separate view; the result
    // is null while none is shown.
    auto alertShown = [] {
        for (const auto &subview : Window::main().subviews())
            if (auto shown = std::dynamic_pointer_cast<host::ui::AlertView>(subview))
                return shown;
        return std::shared_ptr<host::ui::AlertView>();
    };
    // The failed attempts above are already counted here, so the difference below is what the
    // retry alone has sent.
    const std::size_t before = verifyRequests();
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":2})"));
    store->showNetworkErrorAlertViewWithDelegate([] { ADD_FAILURE() << "the adapter's retry is not run"; });
    ASSERT_TRUE(alertShown());
    alertShown()->dismissWithClickedButtonIndex(1);
    // The status 2 answer settles the order, and its removal from the journal is the last visible
    // step, so waiting for it covers the request as well.
    ASSERT_TRUE(drainUntil([&] { return !journal().find(orderId); }));
    EXPECT_EQ(verifyRequests() - before, 1u);
    EXPECT_NE(verifyRequestLog().back().body.find(kept->receipt().substr(0, 20)), std::string::npos);
    EXPECT_EQ(adapter->paid.size(), 1u) << "nothing dispatched again";

    // Nothing kept any more: another "重试" sends nothing.
    store->showNetworkErrorAlertViewWithDelegate({});
    drainUntil([&] { return alertShown() != nullptr; });
    alertShown()->dismissWithClickedButtonIndex(1);
    drainUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(verifyRequests() - before, 1u);
    EXPECT_EQ(adapter->paid.size(), 1u);
}

// The records screen is pushed above the store on the same navigation controller, so the store
// stays below it as the first of two.
TEST_F(StoreScreenTest, RecordsButtonPushesTheRecords)
{
    serve(items(1));
    open();
    ASSERT_TRUE(store->chartBtn()->tap());
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto records = std::dynamic_pointer_cast<TZMGOrderListViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(records);
    EXPECT_EQ(records->nomalEnter, vesk::Text("nomal"));
    const auto events = storeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "PA03_MJL"), events.end());
}

// Closing happens in two stages. The delegate, the callback and the hiding are immediate, while
// the container leaves the window one second later. The transition's 0.6 seconds fit inside that
// wait.
TEST_F(StoreScreenTest, ClosingClearsTheDelegateCallsBackAndRemovesTheStoreASecondLater)
{
    serve(items(2));
    open();
    // A payment is started first so that the adapter really points at the store; otherwise the
    // cleared delegate below would prove nothing.
    store->btnClick(10000);
    ASSERT_EQ(adapter->hudDelegate().get(), static_cast<TZMGHUDProtocol *>(store.get()));
    // The weak pointer watches the store without keeping it alive.
    std::weak_ptr<host::ui::ViewController> weak = store;
    auto container = navigation->view();
    ASSERT_TRUE(store->backBtn()->tap());
    EXPECT_FALSE(adapter->hudDelegate());
    EXPECT_EQ(closes, std::vector<bool>{false});
    ASSERT_EQ(container->transitions().size(), 1u);
    EXPECT_EQ(container->transitions()[0].kind, "fromRight");
    EXPECT_DOUBLE_EQ(container->transitions()[0].duration, 0.6);
    EXPECT_TRUE(container->isHidden());
    EXPECT_EQ(container->superview(), &Window::main());
    // 0.9 seconds is just short of the delay and the next step brings the total to 1.1, so the
    // removal is pinned between the two.
    step(0.9);
    host::MainQueue::shared().drain();
    EXPECT_EQ(container->superview(), &Window::main());
    step(0.2);
    host::MainQueue::shared().drain();
    EXPECT_EQ(container->superview(), nullptr);
    EXPECT_EQ(TZMGGoodsListViewController::hostedCount(), 0u);
    // The test's own references go one by one, after which a store that is still alive would mean
    // that a callback or a cycle holds it.
    stores.clear();
    store.reset();
    navigation.reset();
    container.reset();
    EXPECT_TRUE(weak.expired()) << "the store goes with its navigation controller";
    // The adapter's HUD calls now reach nothing.
    adapter->setHudDelegate({});

    // Without a callback, and closed by "payCloseGoodsPage".
    serve(items(2));
    open();
    store->setAblock(nullptr);
    auto second = navigation->view();
    host::NotificationCenter::defaultCenter().postNotification("payCloseGoodsPage");
    // Nothing is drained between the post and this check, so a close posted on the main thread
    // takes effect within the call.
    EXPECT_TRUE(second->isHidden());
    step(1.1);
    host::MainQueue::shared().drain();
    EXPECT_EQ(second->superview(), nullptr);
    // The count is still the one from the first store, so the second closed without a callback.
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(StoreScreenTest, ClosedDuringItsRequestTheAnswerStillArrives)
{
    // The 200 ms pass in real time while the closing delay follows the manual clock, so the store
    // can be closed and removed long before the connection drops.
    gateway.enqueue("GET", kGoodsPath, GatewayReply::drop().after(std::chrono::milliseconds(200)));
    open(false);
    std::weak_ptr<host::ui::ViewController> weak = store;
    store->back();
    stores.clear();
    store.reset();
    navigation.reset();
    step(1.1);
    host::MainQueue::shared().drain();
    // The test and the window have let go by now. The running request still owns the store, so its
    // completion finds a live object, and the store is freed once that has run.
    ASSERT_FALSE(weak.expired()) << "the request holds the store";
    ASSERT_TRUE(drainUntil([&] { return weak.expired(); }));
    // The overlay still came up over the window; its "刷新" only removes it.
    std::shared_ptr<TZMGTheGameHugView> hug;
    for (const auto &subview : Window::main().subviews())
        if (auto found = std::dynamic_pointer_cast<TZMGTheGameHugView>(subview))
            hug = found;
    ASSERT_TRUE(hug);
    const std::size_t before = goodsRequests();
    // The store behind the overlay is gone, so pressing refresh has nobody left to ask for goods.
    hug->refreshRech();
    EXPECT_EQ(hug->superview(), nullptr);
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(goodsRequests(), before);
}

TEST_F(StoreScreenTest, HudOperationsAndTheDimmingBackground)
{
    // A 568-point-high screen gets no dimming background from the store.
    serve(items(1));
    open();
    EXPECT_FALSE(store->view()->viewWithTag(1001));
    // A 480-point-high phone: it lies under everything and lets touches through.
    host::DeviceProfile profile = host::DeviceProfile::current();
    // At two pixels per point, 960 pixels are the 480 points of the short screen.
    profile.pixelHeight = 960;
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    serve(items(1));
    open();
    auto dimming = store->view()->viewWithTag(1001);
    ASSERT_TRUE(dimming);
    // Subviews are ordered from bottom to top, so the front of the list is the lowest view.
    EXPECT_EQ(store->view()->subviews().front(), dimming);
    EXPECT_FALSE(dimming->hitTest(host::ui::Point{10, 10}));

    store->cleanBlackView();
    store->addBlackViewToUp();
    ASSERT_TRUE(store->blackView());
    EXPECT_EQ(store->view()->subviews().back(), store->blackView());
    // Unlike the dimming background, this view takes the touch itself, so the controls under it
    // cannot be reached while it is up.
    EXPECT_EQ(store->view()->hitTest(store->chartBtn()->frame().x + 1 > 0 ? host::ui::Point{230, 90} : host::ui::Point{}),
              store->blackView());
    store->cleanBlackView();
    EXPECT_FALSE(store->blackView());

    store->showLoadingAnimation();
    EXPECT_TRUE(loading());
    store->hideAllLoadingAnimation();
    host::MainQueue::shared().drain();
    // Hiding is not instant: the drain starts it and the half second lets the fade finish.
    step(0.5);
    EXPECT_FALSE(loading());
    store->showToastViewWithMessage("支付失败", 2.0);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"支付失败"});

    // After a memory warning the grid no longer takes new lists.
    auto table = store->tableView();
    // The local pointer keeps the table in reach. The store forgets its reference, but the view
    // stays attached, so the goods already shown remain on screen.
    store->didReceiveMemoryWarning();
    EXPECT_FALSE(store->tableView());
    EXPECT_EQ(table->superview(), store->view().get());
}

} // namespace
