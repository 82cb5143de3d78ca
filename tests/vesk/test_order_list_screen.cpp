// The top-up record screen against the gateway stand-in's order book on loopback: day groups newest
// first, paging by pull-up with days split across pages, pull-down reloads, the empty and network-error
// states, ignored and cancelled requests, the version label, the hotline button, the ways back and the
// page's analytics event. One golden shows a page of two days (scale 1; text may differ by kTolerance).
#include "OrderListTest.h"

#include "Business/Payment/Subviews/TZMGOrderListCell.h"
#include "OverlayFrame.h"

#include "dispatch/WallClock.h"
#include "ui/ProgressIndicator.h"

#include <fstream>
#include <set>
#include <sstream>

using host::ui::NavigationController;
using host::ui::Point;
using host::ui::Rect;
using host::ui::View;
using host::ui::ViewController;
using host::ui::Window;
using publishergateway::BookOrder;
using publishergateway::GatewayReply;

namespace {

// Runs the whole record screen against a local gateway: orders go into its book, the screen is
// pushed as the store does it, and the tests wait for real answers before reading the list, the
// views and the requests the gateway saw. Toasts, transitions and the click lock are moved on by
// stepping time, so a test typically pulls, waits and then steps. Replies queued on the gateway
// take the place of the book, which is how failures and slow answers are made. The page number
// carries over between pulls, so their order matters.
const int kTolerance = 24;

class OrderListScreenTest : public OrderListTest
{
protected:
    void TearDown() override
    {
        // Lets go of the screen before its navigation controller and the store, and resets the
        // shared clock, all before the base fixture is taken down.
        screen.reset();
        nav.reset();
        store.reset();
        host::WallClock::reset();
        OrderListTest::TearDown();
    }

    // As the store opens it: pushed onto the store's navigation controller.
    void openFromStore()
    {
        store = ViewController::create();
        nav = NavigationController::create(store);
        // The stack goes into the window first and nomalEnter is set before the push, because the
        // push without animation makes the screen appear and appearing starts the first load.
        Window::main().setRootViewController(nav);
        screen = TZMGOrderListViewController::create();
        screen->nomalEnter = std::string("nomal");
        ASSERT_TRUE(nav->pushViewController(screen, false));
        waitForAnswer();
    }

    // Until neither pull view refreshes (the answer arrived), then a frame's passes and the indicator's
    // fade.
    void waitForAnswer()
    {
        // Useful only once a pull view is refreshing; otherwise the condition holds at once and
        // nothing is waited for. A failed assertion here leaves this helper, not the calling test.
        ASSERT_TRUE(drainUntil([&] { return !screen->header()->isRefreshing() && !screen->footer()->isRefreshing(); }));
        settle();
        step(0.3);
    }

    void pullDown()
    {
        OrderListTest::pullDown(*screen->tableView());
        EXPECT_TRUE(screen->header()->isRefreshing());
    }
    void pullUp() { OrderListTest::pullUp(*screen->tableView()); }

    // Each day as "day: order ids".
    std::vector<std::string> days() const
    {
        std::vector<std::string> out;
        for (const auto &group : screen->groupedArray()) {
            std::string line = group->createDate + ":";
            for (const auto &record : group->groupArray)
                line += " " + record->order_id().asString();
            out.push_back(line);
        }
        return out;
    }

    std::string lastPageAsked() const
    {
        const auto asked = queries();
        // Empty when nothing has been asked yet, so a comparison with a page number fails plainly
        // instead of reading from an empty list.
        return asked.empty() ? std::string() : asked.back().queryField("page_no");
    }

    // Ids "A01".. on one day, from 23:00 down one minute per order.
    std::vector<std::string> addDay(const std::string &day, const std::string &prefix, int count)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            char time[16];
            // The first order gets 23:59 and each next one a minute less, so with a count of 3 the
            // ids 01, 02 and 03 fall on 23:59, 23:58 and 23:57 and are already newest first. The
            // minute stays valid up to 60 orders a day.
            std::snprintf(time, sizeof time, " 23:%02d:00", 59 - i);
            char id[16];
            std::snprintf(id, sizeof id, "%s%02d", prefix.c_str(), i + 1);
            ids.push_back(addOrder(day + time, BookOrder::Credited, "元宝", 600, id));
        }
        return ids;
    }

    std::shared_ptr<ViewController> store;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<TZMGOrderListViewController> screen;
};

TEST_F(OrderListScreenTest, APageOfTwoDaysShowsTwoSectionsNewestFirst)
{
    // The orders go in unsorted, and the ids carry the place each should end up in: A1 at 21:00,
    // A2 at 13:15, A3 at 09:30, then B1 at 20:00 and B2 at 08:05.
    addOrder("2023-11-14 08:05:00", BookOrder::Credited, "元宝", 600, "B2");
    addOrder("2023-11-15 09:30:00", BookOrder::Unpaid, "月卡", 3000, "A3");
    addOrder("2023-11-14 20:00:00", BookOrder::Expired, "元宝", 600, "B1");
    addOrder("2023-11-15 21:00:00", BookOrder::Credited, "随心购", 650, "A1");
    addOrder("2023-11-15 13:15:00", BookOrder::PaymentFailed, "", 1200, "A2");
    openFromStore();

    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: A1 A2 A3", "2023年11月14日 周二: B1 B2"}));
    ASSERT_EQ(queries().size(), 1u);
    const auto request = queries()[0];
    EXPECT_EQ(request.verdict, publishergateway::SignVerdict::Valid);
    EXPECT_EQ(request.queryField("user_id"), "u1");
    EXPECT_EQ(request.queryField("page_no"), "1");
    EXPECT_EQ(request.queryField("page_size"), "10");
    EXPECT_TRUE(request.hasHeader("sign"));
    EXPECT_EQ(request.queryFields.size(), 4u) << "status goes out empty: every state";

    const auto &table = screen->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->rowHeight(), 100);
    EXPECT_EQ(table->sectionHeaderHeight(), 32);
    ASSERT_TRUE(table->headerViewForSection(0));
    EXPECT_TRUE(table->headerViewForSection(0)->findViewByText("2023年11月15日 周三"));
    auto first = std::dynamic_pointer_cast<TZMGOrderListCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->reuseIdentifier(), "orderInfoListCell");
    EXPECT_TRUE(first->contentView()->findViewByText("A1"));
    EXPECT_TRUE(first->contentView()->findViewByText("￥6"));
    EXPECT_FALSE(screen->orderline()->isHidden());
    EXPECT_EQ(screen->orderline()->frame().x, 48);
    EXPECT_EQ(screen->orderline()->frame().width, 1);
    EXPECT_EQ(screen->title(), "充值记录");
    EXPECT_EQ(indicatorCount(Window::main()), 0u) << "the loading indicator went with the answer";
    EXPECT_EQ(pageEvents("PB05"), 1u);
}

TEST_F(OrderListScreenTest, GoldenOfAPageOfTwoDays)
{
    useScaleOne();
    addOrder("2023-11-15 21:00:00", BookOrder::Credited, "元宝", 600, "VK1000000001");
    addOrder("2023-11-15 13:15:00", BookOrder::Unpaid, "月卡", 3000, "VK1000000002");
    addOrder("2023-11-14 20:00:00", BookOrder::PaymentFailed, "", 1250, "VK1000000003");
    auto overlay = std::make_unique<OverlayFrame>(320, 568);
    ASSERT_TRUE(overlay->isReady()) << "no headless EGL surface";
    openFromStore();
    step(1);
    const host::RgbaImage frame = overlay->present();
    // The bar's purple, the page's grey and the timeline between the first two rows' icons.
    EXPECT_EQ(OverlayFrame::pixel(frame, 5, 30), (std::array<int, 4>{135, 72, 155, 255}));
    // 64 for the bar, 32 for the day header and 80 into the first row: below the icon, which ends
    // at 37 + 11 = 48 in the row, so the point lies on the bare timeline at x = 48.
    EXPECT_EQ(OverlayFrame::pixel(frame, 48, 64 + 32 + 80), (std::array<int, 4>{162, 162, 162, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/orders/screen_two_days.png", kTolerance));
}

TEST_F(OrderListScreenTest, APageContinuingTheLastDayJoinsItsGroup)
{
    // 13 orders at 10 a page cut the second day in two: page 1 holds A01 to A08 with B01 and B02,
    // page 2 holds B03, C01 and D01.
    addDay("2023-11-15", "A", 8);
    addDay("2023-11-14", "B", 3);
    addDay("2023-11-13", "C", 1);
    addDay("2023-11-12", "D", 1);
    openFromStore();
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: A01 A02 A03 A04 A05 A06 A07 A08",
                                                "2023年11月14日 周二: B01 B02"}));

    pullUp();
    EXPECT_TRUE(screen->footer()->isRefreshing());
    waitForAnswer();
    EXPECT_EQ(lastPageAsked(), "2");
    EXPECT_EQ(screen->paging(), 2);
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: A01 A02 A03 A04 A05 A06 A07 A08",
                                                "2023年11月14日 周二: B01 B02 B03", "2023年11月13日 周一: C01",
                                                "2023年11月12日 周日: D01"}));
    EXPECT_EQ(screen->tableView()->numberOfSections(), 4) << "one header per day";
    // B03 joined the existing section, 2 + 1 rows, instead of opening a second header for the same
    // day.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 3);
    EXPECT_TRUE(toasts().empty());

    // A pull-down asks page 1 again, and its answer replaces the whole list.
    pullDown();
    waitForAnswer();
    EXPECT_EQ(lastPageAsked(), "1");
    EXPECT_EQ(screen->paging(), 1);
    EXPECT_EQ(days().size(), 2u);
}

// The last record's amount row, the lowest row of its card, in window points: its top and bottom.
std::pair<float, float> lastAmountRow(host::ui::TableView &table)
{
    const int section = table.numberOfSections() - 1;
    // A missing cell or amount label yields -1 twice. That lies above the table's top, so the
    // caller's first check fails and no null is used.
    const auto cell = table.cellForRowAtIndexPath({section, table.numberOfRowsInSection(section) - 1});
    if (!cell)
        return {-1, -1};
    const auto amount = cell->contentView()->viewWithTag(TZMGOrderListCell::kAmountTag);
    if (!amount)
        return {-1, -1};
    return {amount->convertToWindow(Point{0, 0}).y, amount->convertToWindow(Point{0, amount->frame().height}).y};
}

TEST_F(OrderListScreenTest, ScrolledToItsEndByWheelOrDragTheListShowsItsLastRecordWhole)
{
    addDay("2023-11-15", "A", 6);
    addDay("2023-11-14", "B", 4);
    openFromStore();
    auto &table = *screen->tableView();
    ASSERT_GT(table.contentSize().y, table.frame().height) << "more records than the window holds";
    // 2 headers of 32 and 10 rows of 100 make 1064. The order count matches the page size, so the
    // next page is empty and the end does not move during the drags below.
    EXPECT_EQ(table.contentSize().y, 2 * 32 + 10 * 100) << "every day's header and every record's row";
    const float top = table.convertToWindow(Point{0, 0}).y;
    const float bottom = Window::main().frame().height;
    const auto wheel = [&](float notches) {
        host::WheelEvent event;
        event.x = 160;
        event.y = 300;
        event.notchesY = notches;
        return Window::main().sendWheel(event, 1);
    };
    const auto expectLastRecordWhole = [&](const char *how) {
        SCOPED_TRACE(how);
        settle();
        EXPECT_EQ(table.contentOffset().y, table.maximumOffsetY()) << "at the end";
        const auto row = lastAmountRow(table);
        EXPECT_GE(row.first, top) << "below the bar";
        EXPECT_LE(row.second, bottom) << "above the window's bottom edge";
    };

    // One notch at a time until the list stops.
    for (int i = 0; i < 40 && table.contentOffset().y < table.maximumOffsetY(); ++i)
        ASSERT_TRUE(wheel(1));
    expectLastRecordWhole("a notch at a time");
    table.setContentOffset(Point{0, 0});
    ASSERT_TRUE(wheel(50));
    expectLastRecordWhole("50 notches at once");

    // A finger's two drags up from the top, the second past the end: the pull-up asks the next page, which
    // is empty, and the list settles at its end again.
    table.setContentOffset(Point{0, 0});
    settle();
    const auto drag = [](float from, float to) {
        const int finger = 7;
        ASSERT_TRUE(Window::main().sendTouch(host::ui::TouchPhase::Began, finger, Point{160, from}));
        // Moves in steps of 20 and then lands exactly on the target: drag(500, 100) sends 480, 460
        // and so on down to 120, and last 100.
        for (float y = from - 20; y > to; y -= 20)
            Window::main().sendTouch(host::ui::TouchPhase::Moved, finger, Point{160, y});
        Window::main().sendTouch(host::ui::TouchPhase::Moved, finger, Point{160, to});
        Window::main().sendTouch(host::ui::TouchPhase::Ended, finger, Point{160, to});
    };
    drag(500, 100);
    step(host::ui::ScrollView::kSettleDuration);
    drag(500, 80);
    waitForAnswer();
    step(host::ui::ScrollView::kSettleDuration);
    expectLastRecordWhole("a drag");
}

TEST_F(OrderListScreenTest, ReusedCellsShowTheirNewRecordOnFreshParts)
{
    addDay("2023-11-15", "A", 10);
    openFromStore();
    const auto &table = screen->tableView();
    std::set<View *> cellsSeen;
    // Steps of one and a half rows, with a pass at each stop so that rows leaving the window are
    // given up and new ones filled.
    for (float y = 0; y <= table->maximumOffsetY(); y += 150) {
        table->setContentOffset(Point{0, y});
        settle();
        for (const auto &entry : table->visibleCells()) {
            cellsSeen.insert(entry.second.get());
            const auto &content = entry.second->contentView();
            const std::string id = screen->groupedArray()[0]->groupArray[static_cast<size_t>(entry.first.row)]
                                       ->order_id()
                                       .asString();
            EXPECT_TRUE(content->findViewByText(id)) << "row " << entry.first.row;
            // A reused cell that kept its old parts beside a new set would have 10 here.
            EXPECT_EQ(content->subviews().size(), 5u) << "one set of parts";
        }
    }
    EXPECT_LT(cellsSeen.size(), 10u) << "rows that left were reused";
}

TEST_F(OrderListScreenTest, AnEmptyNextPageSaysSoAndTheNextPullUpAsksThePageAfter)
{
    addDay("2023-11-15", "A", 10);
    openFromStore();
    const std::vector<std::string> shown = days();

    pullUp();
    waitForAnswer();
    EXPECT_EQ(lastPageAsked(), "2");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"没有更多订单了!"}));
    EXPECT_EQ(days(), shown);
    // The empty page still counts as asked: paging stays at 2, so the next pull-up asks for 3 and
    // not for 2 again.
    EXPECT_EQ(screen->paging(), 2);
    step(1.0);
    EXPECT_TRUE(toasts().empty()) << "shown for 1 s";
    EXPECT_FALSE(screen->emptyView());

    pullUp();
    waitForAnswer();
    EXPECT_EQ(lastPageAsked(), "3");
}

TEST_F(OrderListScreenTest, NoRecordsShowTheEmptyNoticeOnceUntilRecordsArrive)
{
    openFromStore();
    ASSERT_TRUE(screen->emptyView());
    EXPECT_EQ(screen->emptyView()->tag(), 10011);
    EXPECT_EQ(screen->emptyView()->superview(), screen->view().get());
    expectFrame(*screen->emptyView(), Rect{0, 0, screen->view()->frame().width, screen->view()->frame().height});
    EXPECT_TRUE(screen->view()->findViewByText("您还没有充值记录"));
    EXPECT_TRUE(screen->orderline()->isHidden());
    EXPECT_TRUE(toasts().empty()) << "no \"no more\" toast for the first page";

    pullDown();
    waitForAnswer();
    size_t notices = 0;
    // Counts by tag among the direct subviews, since emptyView() would look the same with a second
    // copy left behind.
    for (const auto &child : screen->view()->subviews())
        notices += child->tag() == 10011;
    EXPECT_EQ(notices, 1u) << "added once";

    addDay("2023-11-15", "A", 2);
    pullDown();
    waitForAnswer();
    EXPECT_FALSE(screen->emptyView());
    EXPECT_FALSE(screen->view()->findViewByText("您还没有充值记录"));
    EXPECT_FALSE(screen->orderline()->isHidden());
    EXPECT_EQ(days().size(), 1u);
}

TEST_F(OrderListScreenTest, AClosedPortShowsTheErrorViewAndRefreshRemovesOnlyIt)
{
    addDay("2023-11-15", "A", 3);
    openFromStore();
    // With the port closed the request fails without any HTTP answer, which leads to the error
    // view; a refusal by the gateway shows a message instead.
    gateway.stop();
    pullDown();
    waitForAnswer();
    const std::shared_ptr<ErrorView> error = screen->errorView();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->tag(), 10010);
    EXPECT_EQ(error->superview(), screen->view().get());
    expectFrame(*error, Rect{0, 0, screen->view()->frame().width, screen->view()->frame().height});
    EXPECT_EQ(days().size(), 1u) << "the list stays";

    auto refresh = screen->view()->findViewByText("刷新");
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(Window::main().tap(*refresh));
    EXPECT_EQ(error->superview(), nullptr);
    // The cells are checked as well because the removal must take out the error view alone and
    // leave tagged parts deeper in the tree untouched.
    const auto visible = screen->tableView()->visibleCells();
    ASSERT_EQ(visible.size(), 3u);
    for (const auto &entry : visible)
        EXPECT_TRUE(entry.second->contentView()->viewWithTag(TZMGOrderListCell::kTimelineTag))
            << "row " << entry.first.row << " keeps its timeline segment";
    // The repeated request fails again: one error view again, nothing more.
    ASSERT_TRUE(drainUntil([&] { return screen->errorView() != nullptr; }));
    size_t errors = 0;
    for (const auto &child : screen->view()->subviews())
        errors += std::dynamic_pointer_cast<ErrorView>(child) != nullptr;
    EXPECT_EQ(errors, 1u);
}

TEST_F(OrderListScreenTest, FailuresAfterAPullUpAskThatPageAgain)
{
    // 25 orders make three pages, one day on each: A on page 1, B on page 2 and the five of C on
    // page 3, so the number of days tells how many pages have been taken in.
    addDay("2023-11-15", "A", 10);
    addDay("2023-11-14", "B", 10);
    addDay("2023-11-13", "C", 5);
    openFromStore();

    // No connection after a pull-up: "刷新" asks the same page.
    gateway.enqueue("GET", kQueryPath, GatewayReply::drop());
    pullUp();
    waitForAnswer();
    ASSERT_TRUE(screen->errorView());
    // A lost connection leaves paging on the page that was asked, 2, so the repeated request needs
    // no step forward.
    EXPECT_EQ(screen->paging(), 2);
    screen->refreshCurrentView();
    EXPECT_FALSE(screen->errorView());
    // Waits for the list itself, since this request was not started by a pull and neither pull
    // view need be refreshing.
    ASSERT_TRUE(drainUntil([&] { return days().size() == 2; }));
    EXPECT_EQ(lastPageAsked(), "2");

    // Refused by the gateway: its message for 2 s on the screen, and the page is asked again next time.
    gateway.enqueue("GET", kQueryPath,
                    GatewayReply::json(400, R"({"error_code":"30009","client_message":"服务繁忙","sys_message":"busy"})"));
    pullUp();
    waitForAnswer();
    EXPECT_EQ(lastPageAsked(), "3");
    EXPECT_FALSE(screen->errorView());
    ASSERT_EQ(host::ui::ProgressIndicator::allIndicators(*screen->view()).size(), 1u);
    EXPECT_EQ(host::ui::ProgressIndicator::topIndicator(*screen->view())->text(), "服务繁忙");
    // Here the number goes back from 3 to 2, because the way to repeat is another pull-up, which
    // adds one again and asks for 3. After a lost connection it stays, as the refresh button
    // repeats the current number.
    EXPECT_EQ(screen->paging(), 2);
    EXPECT_EQ(days().size(), 2u);
    pullUp();
    waitForAnswer();
    EXPECT_EQ(lastPageAsked(), "3");
    EXPECT_EQ(days().size(), 3u);
}

TEST_F(OrderListScreenTest, ACancelledRequestNeverCompletes)
{
    addDay("2023-11-15", "A", 3);
    openFromStore();
    // The pull-down's answer is lost after a while; a new request cancels it before that.
    gateway.enqueue("GET", kQueryPath, GatewayReply::drop().after(std::chrono::milliseconds(600)));
    pullDown();
    // Makes sure the gateway has already received the pull-down's request; otherwise the new one
    // could replace it before it was ever sent, and the count of 3 below would not hold.
    ASSERT_TRUE(gateway.waitForRequests(2, std::chrono::seconds(5)));
    screen->requestOrderList();
    ASSERT_TRUE(drainUntil([&] { return !screen->header()->isRefreshing(); }));
    const auto start = std::chrono::steady_clock::now();
    // Keeps the run loop going for 900 ms, past the 600 ms after which the first request loses its
    // connection, so a late failure would have time to show. The result is not needed, as the
    // condition is only elapsed time.
    drainUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(900); });
    EXPECT_FALSE(screen->errorView()) << "the cancelled request showed its failure";
    EXPECT_EQ(days().size(), 1u);
    EXPECT_EQ(queries().size(), 3u);
}

TEST_F(OrderListScreenTest, APullUpDuringARunningPullDownIsIgnored)
{
    addDay("2023-11-15", "A", 10);
    openFromStore();
    // The answer is held back for 300 ms so that the pull-down is still running when the footer
    // starts.
    gateway.enqueue("GET", kQueryPath, GatewayReply::json(200, "[]").after(std::chrono::milliseconds(300)));
    pullDown();
    ASSERT_TRUE(gateway.waitForRequests(2, std::chrono::seconds(5)));
    screen->footer()->beginRefreshing();
    EXPECT_FALSE(screen->footer()->isRefreshing()) << "an ignored pull ends its refreshing state at once";
    // The page number must not move for an ignored pull, or the next real pull-up would skip page
    // 2. refresh() still names the header as the view whose request is running.
    EXPECT_EQ(screen->paging(), 1);
    EXPECT_EQ(screen->refresh(), screen->header().get());
    waitForAnswer();
    EXPECT_EQ(queries().size(), 2u) << "the pull-up sent nothing";
}

TEST_F(OrderListScreenTest, TheTenthPullDownShowsTheVersionAndTheEleventhHidesIt)
{
    addDay("2023-11-15", "A", 1);
    openFromStore(); // the first pull-down
    // Opening counted as the first, and the loop adds eight more, 2 to 9, so the count stands at 9
    // and the label does not exist yet.
    for (int pull = 2; pull <= 9; ++pull) {
        screen->header()->beginRefreshing();
        waitForAnswer();
    }
    EXPECT_EQ(screen->refreshCount(), 9);
    EXPECT_FALSE(screen->versionLabel());
    screen->header()->beginRefreshing();
    waitForAnswer();
    // The tenth sets the count back to 0 and creates the label; the pull-down after it hides the
    // label but keeps it.
    EXPECT_EQ(screen->refreshCount(), 0);
    ASSERT_TRUE(screen->versionLabel());
    EXPECT_EQ(screen->versionLabel()->text(), "v1.08.015");
    EXPECT_FALSE(screen->versionLabel()->isHidden());
    EXPECT_EQ(screen->versionLabel()->superview(), screen->header().get());
    // 20 high at y = -20, so it ends exactly at the header's top edge.
    expectFrame(*screen->versionLabel(), Rect{0, -20, screen->header()->frame().width, 20});
    screen->header()->beginRefreshing();
    waitForAnswer();
    EXPECT_TRUE(screen->versionLabel()->isHidden());
    EXPECT_EQ(queries().size(), 11u);
}

TEST_F(OrderListScreenTest, ThePhoneButtonCallsOnceInTwoSeconds)
{
    openFromStore();
    auto item = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item && item->customView());
    View &button = *item->customView();

    // This device cannot place calls.
    ASSERT_TRUE(Window::main().tap(button));
    EXPECT_TRUE(host::ui::UrlOpener::openedURLs().empty());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"当前设备不支持拨打电话功能！"}));
    step(2.5);

    host::ui::UrlOpener::setCanOpenAnswer([](const std::string &url) { return url.rfind("telprompt://", 0) == 0; });
    ASSERT_TRUE(Window::main().tap(button));
    ASSERT_TRUE(Window::main().tap(button));
    // Two taps, one call: the first raised clickFlag and the second found it set.
    EXPECT_EQ(host::ui::UrlOpener::openedURLs(), (std::vector<std::string>{"telprompt://4000000000"}));
    EXPECT_TRUE(screen->clickFlag());
    step(2.1);
    EXPECT_FALSE(screen->clickFlag());
    ASSERT_TRUE(Window::main().tap(button));
    EXPECT_EQ(host::ui::UrlOpener::openedURLs().size(), 2u);
}

TEST_F(OrderListScreenTest, EveryAppearanceSendsThePageEventAndReloads)
{
    addDay("2023-11-15", "A", 2);
    openFromStore();
    auto over = ViewController::create();
    // Covering the screen and popping back makes it appear a second time without being created
    // anew.
    ASSERT_TRUE(nav->pushViewController(over, false));
    nav->popViewController(false);
    waitForAnswer();
    EXPECT_EQ(pageEvents("PB05"), 2u);
    EXPECT_EQ(queries().size(), 2u);
    // An appearance counts like a pull-down, so it moves the same count the version label depends
    // on.
    EXPECT_EQ(screen->refreshCount(), 2);
}

TEST_F(OrderListScreenTest, BackPopsToTheStoreOrEndsTheModalScreen)
{
    openFromStore();
    auto back = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    EXPECT_EQ(back->customView()->text(), "返回");
    ASSERT_TRUE(Window::main().tap(*back->customView()));
    step(0.5);
    EXPECT_EQ(nav->topViewController(), store.get());
    EXPECT_FALSE(screen->view()->superview());

    // The SDK's entry: presented in a navigation controller of its own.
    auto records = TZMGOrderListViewController::create();
    records->backStyle = std::string("dismiss");
    records->nomalEnter = std::string("unnomal");
    auto modal = NavigationController::create(records);
    ASSERT_TRUE(nav->presentViewController(modal, true));
    step(0.5);
    // header() may still be empty while the presented screen has not loaded its view, so it is
    // tested before use.
    ASSERT_TRUE(drainUntil([&] { return records->header() && !records->header()->isRefreshing(); }));
    EXPECT_EQ(pageEvents("PB05"), 2u);
    EXPECT_EQ(queries().size(), 2u) << "the presented screen loads on appearing";
    records->toBack();
    step(0.5);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(modal->view()->superview());

    // "removeparent": the container's view leaves its superview at once.
    auto embedded = TZMGOrderListViewController::create();
    embedded->backStyle = std::string("removeparent");
    auto container = NavigationController::create(embedded);
    // The container's view is hung on the store's view by hand, the arrangement this back style
    // undoes; the removal is not animated, so no step is needed before the check.
    store->view()->addSubview(container->view());
    embedded->toBack();
    EXPECT_FALSE(container->view()->superview());
}

TEST_F(OrderListScreenTest, TheBarSitsBelowTheStatusBarOnlyWhereItMust)
{
    struct Case
    {
        const char *version;
        const char *enter;
        const char *is91;
        float y;
    };
    // The first row is the one with an offset: version 6.1, not the nomal entry, no 91 mark. Each
    // other row changes one of these three, and that one change brings the bar back to 0.
    const Case cases[] = {
        {"6.1", "unnomal", "", 20}, {"6.1", "nomal", "", 0}, {"6.1", "unnomal", "91", 0}, {"7.1", "unnomal", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.enter + " " + c.is91);
        // The version is set before the controllers are made, and all three are built anew for
        // each row so that no layout from the row before is left.
        setProfile(c.version);
        store = ViewController::create();
        nav = NavigationController::create(store);
        Window::main().setRootViewController(nav);
        screen = TZMGOrderListViewController::create();
        screen->nomalEnter = std::string(c.enter);
        screen->is91 = std::string(c.is91);
        ASSERT_TRUE(nav->pushViewController(screen, false));
        waitForAnswer();
        EXPECT_EQ(nav->navigationBar().frame().y, c.y);
        EXPECT_EQ(nav->navigationBar().frame().width, screen->view()->frame().width);
        // Below a 44-point bar the screen's height less 44; below the 64-point bar of version 7 the
        // room left to the window's bottom.
        expectFrame(*screen->tableView(), Rect{0, 0, 320, std::string(c.version) == "7.1" ? 568.0f - 64 : 568.0f - 44});
        // 568 - 64 = 504 and 568 - 44 = 524 differ in height, but each table must end at the
        // window's bottom, 568.
        EXPECT_EQ(screen->tableView()->convertToWindow(Point{0, screen->tableView()->frame().height}).y, 568)
            << "the list ends at the window's bottom";
    }
    // Landscape: the table is as wide as the screen's view and as tall as the screen's short side less 44.
    host::ui::Screen::setStatusBarOrientation(3);
    // The orientation is set by hand here, so the layout has to be asked for. The screen is still
    // the one from the last row, version 7.1, yet the height is now 320 - 44 = 276 and not 320 -
    // 64.
    screen->view()->setNeedsLayout();
    settle();
    expectFrame(*screen->tableView(), Rect{0, 0, screen->view()->frame().width, 320 - 44});
}

} // namespace
