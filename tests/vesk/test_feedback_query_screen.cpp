// The feedback query screen pushed in the view tree against the gateway stand-in's scripted work-order
// pages on loopback: day sections and page merging, the segments and their empty states, failures,
// replies that arrive for an older list, the rows' heights and expansion taps, the hotline and the page
// event. One golden shows a list of two days (scale 1; text may differ by kTolerance).
#include "OrderListTest.h"

#include "Business/CallCenter/ViewControllers/TZMGCallCenterListViewController.h"
#include "OverlayFrame.h"

#include "text/TextDrawing.h"
#include "ui/TextField.h"

#include <cmath>

using host::ui::IndexPath;
using host::ui::NavigationController;
using host::ui::Point;
using host::ui::Rect;
using host::ui::View;
using host::ui::ViewController;
using host::ui::Window;
using publishergateway::GatewayReply;
using Screen = TZMGCallCenterListViewController;

namespace {

// Drives the feedback query screen through its real request path: a test queues scripted replies,
// pushes the screen, lets its first layout send the request and waits until the answer has been
// handled. Pull gestures, segment taps and the refresh button then cause further requests, each of
// which takes the next queued reply, so replies have to be queued before the action that asks for
// them. The expectations read the screen's day groups, table, pull views and toasts, together with
// the queries that the gateway recorded. A few tests call the grouping and row height functions
// directly, without the gateway.
const int kTolerance = 24;
// Written without the leading slash, as enqueue takes it; the recorded requests carry one, which
// listRequests adds before comparing.
const char *const kList = "gateway/vesk/customers/workorder/query.json";

// A work order whose entries are these texts; entry 0 (the question) names it in the tests.
Json::Value workOrder(const std::string &date, std::initializer_list<std::string> entries, int status = 0)
{
    Json::Value order(Json::objectValue);
    order["order_type"] = 1;
    order["order_type_name"] = "充值问题";
    order["order_status"] = status;
    order["create_date"] = date;
    order["work_order_replys"] = Json::Value(Json::arrayValue);
    // Entries keep their order, so index 1 is the first answer. An empty list gives an order with
    // no entries at all, which the row height test uses.
    for (const std::string &entry : entries) {
        Json::Value reply(Json::objectValue);
        reply["reply_content"] = entry;
        order["work_order_replys"].append(reply);
    }
    return order;
}

// A page of work orders "date|question".
std::string page(std::initializer_list<std::pair<const char *, const char *>> orders)
{
    Json::Value array(Json::arrayValue);
    for (const auto &each : orders)
        array.append(workOrder(each.first, {each.second}));
    // The reply body is a bare JSON array, so "[]" is the matching empty page.
    return Json::FastWriter().write(array);
}

// Fills a model straight from JSON, for tests that call the screen's static functions and need no
// request.
std::shared_ptr<TZMGWorkOrderModel> model(const Json::Value &json)
{
    auto order = std::make_shared<TZMGWorkOrderModel>();
    order->setValuesWithDictionary(json);
    return order;
}

// Measures with the text engine itself, so the expected row heights follow whatever font the
// machine provides instead of fixed numbers. Empty text counts as no height.
float arialHeight(const std::string &text, float width)
{
    if (text.empty())
        return 0;
    host::text::TextStyle style;
    style.family = "Arial";
    style.size = 12;
    style.lines = 0;
    double w = 0;
    double h = 0;
    host::text::measureWrapped(text, style, width, &w, &h);
    return static_cast<float>(h);
}

// Holds the screen, the navigation controller around it and the root below it, and offers the
// steps the tests are built from: queue a reply, push, wait, pull, and read the result back as
// short texts.
class FeedbackQueryScreenTest : public OrderListTest
{
protected:
    void SetUp() override
    {
        OrderListTest::SetUp();
        // The account has to be set before the screen is pushed, since the first request goes out
        // during the first layout and carries it as user_account.
        ASSERT_TRUE(TZMGGameInfo::sharedInstance()->setUserAccount(std::string("player7")));
        writePicture("back_.png", 12, 20, {255, 255, 255});
    }

    void TearDown() override
    {
        // The screen and its controllers are let go before the base fixture takes down what they
        // use.
        screen.reset();
        nav.reset();
        root.reset();
        OrderListTest::TearDown();
    }

    // Queues one answer for the next list request that has none yet. The delay holds the answer
    // back, so that a test can look at the screen, or act on it, while the request is still under
    // way.
    void reply(const std::string &body, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        gateway.enqueue("GET", kList, GatewayReply::json(200, body).after(delay));
    }

    // Pushed as the feedback screen pushes it, laid out (the first layout starts the first load) and
    // answered.
    void open()
    {
        // The first reply must already be queued, because this waits until the first request has
        // been answered and handled.
        push();
        waitForAnswer(1);
    }
    // Returns with the first load still under way, which the test of overtaken replies needs; most
    // others go through open.
    void push()
    {
        root = ViewController::create();
        nav = NavigationController::create(root);
        Window::main().setRootViewController(nav);
        screen = Screen::create();
        ASSERT_TRUE(nav->pushViewController(screen, false));
        settle();
    }

    // Until `count` list requests have arrived, every one is over and handled, and no pull view refreshes.
    void waitForAnswer(size_t count)
    {
        // The count is a running total for the whole test, not the number of new requests: after
        // open has used 1, the first pull waits for 2.
        ASSERT_TRUE(drainUntil([&] {
            // The loading indicator goes when the current request's reply has been handled.
            bool loading = false;
            for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(Window::main()))
                loading = loading || indicator->isVisible();
            // A request that has arrived is not yet answered, so the count alone would return too
            // early. The hidden indicator, the finished HTTP threads and both resting pull views
            // together show that the reply has been handled as well.
            return listRequests().size() >= count && !loading && host::HttpClient::shared().runningThreads() == 0 &&
                   !screen->header()->isRefreshing() && !screen->footer()->isRefreshing();
        }));
        settle();
        // This 0.3 s also runs down timed views such as toasts, so tests that time a toast have to
        // count it.
        step(0.3);
    }

    std::vector<publishergateway::GatewayRequest> listRequests() const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == std::string("/") + kList)
                out.push_back(request);
        return out;
    }
    // The segment's status and the page in one text: "0/2" is status 0, page 2. Empty while
    // nothing has been asked.
    std::string lastAsked() const
    {
        const auto asked = listRequests();
        return asked.empty() ? std::string()
                             : asked.back().queryField("order_status") + "/" + asked.back().queryField("page_no");
    }

    void pullDown() { OrderListTest::pullDown(*screen->tableView()); }
    void pullUp() { OrderListTest::pullUp(*screen->tableView()); }

    // Each day as "day: questions".
    std::vector<std::string> days() const
    {
        // Names each order by its question, for example "2023年11月15日 周三: A C", so one comparison
        // covers the days, their order and the rows within them. Every listed order needs at least
        // one entry.
        std::vector<std::string> out;
        for (const auto &group : screen->groupedArray()) {
            std::string line = group->create_date + ":";
            for (const auto &order : group->groupArray)
                line += " " + order->reply(0)->reply_content().asString();
            out.push_back(line);
        }
        return out;
    }

    std::shared_ptr<TZMGCallcenterOtherListCell> shownCell(const IndexPath &row) const
    {
        return std::dynamic_pointer_cast<TZMGCallcenterOtherListCell>(screen->tableView()->cellForRowAtIndexPath(row));
    }

    // The screen keeps the details button's title in the user defaults under "btntitle". The
    // fallback text tells a missing value from an empty one.
    static std::string titleDefault()
    {
        return host::UserDefaultsStore::standard().stringForKey("btntitle").value_or("<none>");
    }

    std::shared_ptr<ViewController> root;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Screen> screen;
};

TEST_F(FeedbackQueryScreenTest, TheFirstPageAsksSegment0AndGroupsByDayNewestFirst)
{
    // The reply is out of order on purpose: B is from the 14th, C from 08:00 on the 15th and A
    // from 10:00. The screen has to put the 15th first, and A before C within it.
    reply(page({{"2023-11-14 09:00:00", "B"}, {"2023-11-15 08:00:00", "C"}, {"2023-11-15 10:00:00", "A"}}));
    open();
    ASSERT_EQ(listRequests().size(), 1u);
    const auto request = listRequests()[0];
    EXPECT_EQ(request.verdict, publishergateway::SignVerdict::Valid);
    EXPECT_EQ(request.queryField("user_account"), "player7");
    EXPECT_EQ(request.queryField("order_status"), "0");
    EXPECT_EQ(request.queryField("page_no"), "1");
    EXPECT_EQ(request.queryField("page_size"), "10");
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: A C", "2023年11月14日 周二: B"}));

    const auto &table = screen->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->sectionHeaderHeight(), 32);
    ASSERT_TRUE(table->headerViewForSection(0));
    auto day = table->headerViewForSection(0)->findViewByText("2023年11月15日 周三");
    ASSERT_TRUE(day);
    const host::ui::Color colour = std::static_pointer_cast<host::ui::Label>(day)->textColor();
    EXPECT_TRUE(colour.r == 1 && colour.g == 1 && colour.b == 1) << "white";
    expectFrame(*day, Rect{27, -1, 200, 18});
    // The ribbon carrying it, centred at y 16.
    expectFrame(*day->superview(), Rect{95, 16, 130, 18});

    // A layout pass on a wider view centres the latest ribbon (section 1's) again, and only that one.
    ASSERT_TRUE(table->headerViewForSection(1));
    auto latest = table->headerViewForSection(1)->findViewByText("2023年11月14日 周二");
    ASSERT_TRUE(latest);
    // The frame is kept so that the view can go back to its width after the wide layout. The
    // ribbon is 130 wide, so its centred x is (320 - 130) / 2 = 95 here and (400 - 130) / 2 = 135
    // on the wide view.
    const Rect narrow = screen->view()->frame();
    screen->view()->setFrame(Rect{narrow.x, narrow.y, 400, narrow.height});
    screen->view()->setNeedsLayout();
    screen->view()->layoutIfNeeded();
    EXPECT_FLOAT_EQ(latest->superview()->frame().x, 135);
    EXPECT_FLOAT_EQ(day->superview()->frame().x, 95);
    screen->view()->setFrame(narrow);
    screen->view()->setNeedsLayout();
    settle();

    auto cell = shownCell({1, 0});
    ASSERT_TRUE(cell);
    // Both tags checked here fit section * 10000 + 1000 + row: section 1, row 0 gives 11000, and
    // section 0, row 1 gives 1001.
    EXPECT_EQ(cell->numtag, 11000);
    EXPECT_EQ(cell->index, (std::optional<IndexPath>{IndexPath{1, 0}}));
    EXPECT_EQ(cell->modelDataOther()->reply(0)->reply_content().asString(), "B");
    EXPECT_EQ(shownCell({0, 1})->numtag, 1001);

    EXPECT_EQ(screen->title(), "反馈查询");
    EXPECT_EQ(screen->segmentedControl()->titleForSegment(0), "未答复");
    EXPECT_EQ(screen->segmentedControl()->titleForSegment(1), "已答复");
    expectFrame(*screen->segmentBar(), Rect{8, 8, 304, 34});
    const Rect view = screen->view()->frame();
    // The table starts where the segment bar ends, 8 + 34 = 42, and its height leaves 54 - 42 = 12
    // points free at the bottom.
    expectFrame(*table, Rect{0, 42, view.width, view.height - 54});
    EXPECT_FALSE(screen->orderline()->isHidden());
    EXPECT_EQ(titleDefault(), "详细");
    EXPECT_EQ(indicatorCount(Window::main()), 0u) << "the loading indicator went with the answer";
    EXPECT_EQ(pageEvents("PB06"), 1u);
}

TEST_F(FeedbackQueryScreenTest, LoadMoreJoinsTheLastDayAppendsOthersAndNeverGoesBack)
{
    reply(page({{"2023-11-15 10:00:00", "A"}, {"2023-11-14 09:00:00", "B"}}));
    open();
    // Page 2 opens on the last section's day; page 3 is empty; page 4 brings another day.
    reply(page({{"2023-11-14 08:00:00", "C"}, {"2023-11-13 12:00:00", "D"}}));
    // C belongs to a day that already has a section, so it joins B there and no second header for
    // the 14th appears; D then opens a section of its own.
    pullUp();
    waitForAnswer(2);
    EXPECT_EQ(lastAsked(), "0/2");
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: A", "2023年11月14日 周二: B C",
                                                "2023年11月13日 周一: D"}));
    // An empty page still moves the page number on: the next pull asks for page 4, not for page 3
    // again.
    reply("[]");
    pullUp();
    waitForAnswer(3);
    EXPECT_EQ(lastAsked(), "0/3");
    EXPECT_EQ(screen->tableView()->numberOfSections(), 3);
    EXPECT_FALSE(screen->emptyImage(0)) << "no empty state below a list";
    reply(page({{"2023-11-12 12:00:00", "E"}}));
    pullUp();
    waitForAnswer(4);
    EXPECT_EQ(lastAsked(), "0/4");
    EXPECT_EQ(days().back(), "2023年11月12日 周日: E");

    // A pull-down starts again from page 1, the old rows gone from the table at once.
    reply(page({{"2023-11-15 11:00:00", "F"}}), std::chrono::milliseconds(200));
    // The answer is held back for 200 ms, so the checks that follow see the list after the pull
    // has cleared it and before new rows arrive.
    pullDown();
    EXPECT_TRUE(screen->groupedArray().empty());
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    waitForAnswer(5);
    EXPECT_EQ(lastAsked(), "0/1");
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: F"}));
}

TEST_F(FeedbackQueryScreenTest, EachSegmentHasItsEmptyStateUntilTheOtherIsChosen)
{
    reply("[]");
    open();
    auto image = screen->emptyImage(0);
    auto text = screen->emptyText(0);
    ASSERT_TRUE(image && text);
    // Made at (W / 2 - 35, 100, 52, 55), the text below it; the next layout pass gives their frames.
    EXPECT_FLOAT_EQ(image->frame().height, 55);
    // The text starts at the image's bottom, 100 + 55 = 155. The next layout makes the image 70 by
    // 75, and the text moves to 100 + 75 = 175.
    EXPECT_FLOAT_EQ(text->frame().y, 155);
    screen->view()->setNeedsLayout();
    settle();
    EXPECT_EQ(text->text(), "您没有给客服MM提过反馈哦");
    EXPECT_EQ(image->superview(), screen->tableView()->contentView().get());
    EXPECT_TRUE(std::static_pointer_cast<host::ui::ImageView>(image)->image());
    const float width = screen->view()->frame().width;
    expectFrame(*image, Rect{width / 2 - 35, 100, 70, 75});
    expectFrame(*text, Rect{0, 175, width, 44});
    // The pair lies in the list's content: the offset of a pull moves it with the list, its frames kept.
    const float imageTop = image->convertToWindow(Point{0, 0}).y;
    const float textTop = text->convertToWindow(Point{0, 0}).y;
    // An offset of -30 is what a pull of 30 points gives. The window positions move down by 30
    // while the frames stay, which would not hold if the pair lay outside the list's content.
    screen->tableView()->setContentOffset(Point{0, -30});
    EXPECT_EQ(image->convertToWindow(Point{0, 0}).y, imageTop + 30);
    EXPECT_EQ(text->convertToWindow(Point{0, 0}).y, textTop + 30);
    expectFrame(*image, Rect{width / 2 - 35, 100, 70, 75});
    screen->tableView()->setContentOffset(Point{0, 0});
    EXPECT_TRUE(screen->orderline()->isHidden());

    // The switch removes segment 0's pair before its request reaches the gateway.
    reply("[]", std::chrono::milliseconds(100));
    // The delay on the reply leaves time to see that the old pair has already gone at the tap,
    // without waiting for an answer.
    ASSERT_TRUE(screen->segmentedControl()->tapSegment(1));
    EXPECT_FALSE(screen->emptyImage(0));
    EXPECT_FALSE(screen->emptyText(0));
    EXPECT_EQ(image->superview(), nullptr);
    waitForAnswer(2);
    // The second segment asks for status 2, not for its own index 1.
    EXPECT_EQ(lastAsked(), "2/1");
    ASSERT_TRUE(screen->emptyText(1));
    EXPECT_EQ(screen->emptyText(1)->text(), "您提交的反馈信息还没有答复,请耐心等待");

    // A later reply that fills the list keeps the pair; the line stays hidden for good.
    reply(page({{"2023-11-15 10:00:00", "A"}}));
    pullDown();
    waitForAnswer(3);
    EXPECT_EQ(days().size(), 1u);
    EXPECT_TRUE(screen->emptyText(1));
    EXPECT_TRUE(screen->orderline()->isHidden());
}

TEST_F(FeedbackQueryScreenTest, AFailedLoadMoreShowsOneErrorViewWhoseRefreshAsksTheSamePage)
{
    reply(page({{"2023-11-15 10:00:00", "A"}}));
    open();
    // A dropped connection, unlike a reply that carries an error code, leads to the error view
    // with its refresh button.
    gateway.enqueue("GET", kList, GatewayReply::drop());
    pullUp();
    waitForAnswer(2);
    auto error = screen->errorView();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->tag(), 10010);
    EXPECT_EQ(error->superview(), screen->view().get());
    // The page number moves on when the pull asks, and the failure does not take it back.
    EXPECT_EQ(screen->pageNo(), 2);
    EXPECT_EQ(days().size(), 1u) << "the list stays";

    // A second failure behind it adds no second error view.
    gateway.enqueue("GET", kList, GatewayReply::drop());
    pullUp();
    waitForAnswer(3);
    // The second pull asked for page 3 although page 2 had failed. The refresh button further down
    // repeats this last page and does not count on.
    EXPECT_EQ(lastAsked(), "0/3");
    size_t errors = 0;
    // The cast is null for other views, and the comparison adds 1 for each error view found.
    for (const auto &child : screen->view()->subviews())
        errors += std::dynamic_pointer_cast<ErrorView>(child) != nullptr;
    EXPECT_EQ(errors, 1u);

    reply(page({{"2023-11-15 09:00:00", "B"}}));
    auto refresh = screen->view()->findViewByText("刷新");
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(Window::main().tap(*refresh));
    // The view goes at the tap itself, before the new answer is in.
    EXPECT_FALSE(screen->errorView());
    waitForAnswer(4);
    EXPECT_EQ(lastAsked(), "0/3");
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: A B"}));
}

TEST_F(FeedbackQueryScreenTest, AServerErrorToastsItsMessageForTwoSeconds)
{
    reply(page({{"2023-11-15 10:00:00", "A"}}));
    open();
    // The HTTP status is 200 and the error sits in the body. That path shows the client message as
    // a toast and leaves the error view out.
    gateway.enqueue("GET", kList,
                    GatewayReply::json(200, R"({"error_code":"30009","client_message":"服务繁忙","sys_message":"busy"})"));
    pullDown();
    waitForAnswer(2);
    EXPECT_EQ(toasts(*screen->view()), (std::vector<std::string>{"服务繁忙"}));
    EXPECT_FALSE(screen->errorView());
    EXPECT_TRUE(screen->groupedArray().empty()) << "the pull-down cleared it";
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0) << "and no row shows it";
    EXPECT_FALSE(screen->emptyImage(0));
    // With the 0.3 s spent in waitForAnswer this makes 1.8 s, just short of the toast's 2 s; the
    // next 0.6 s brings it to 2.4 s, past the end.
    step(1.5); // 0.3 s of it went by while the answer settled
    EXPECT_EQ(toasts(*screen->view()).size(), 1u);
    step(0.6);
    EXPECT_TRUE(toasts(*screen->view()).empty());
}

TEST_F(FeedbackQueryScreenTest, RepliesForAnEarlierListOnlyEndTheirPullView)
{
    // Segment 0's first page is slow; the switch to segment 1 asks its own page at once.
    reply(page({{"2023-11-15 10:00:00", "unanswered"}}), std::chrono::milliseconds(400));
    push();
    // The first request must have reached the gateway before the second reply is queued and the
    // segment switched. Otherwise the slow and the quick answer could go to the wrong requests.
    ASSERT_TRUE(gateway.waitForRequests(1, std::chrono::seconds(5)));
    reply(page({{"2023-11-14 10:00:00", "answered"}}), std::chrono::milliseconds(50));
    ASSERT_TRUE(screen->segmentedControl()->tapSegment(1));
    waitForAnswer(2);
    // The slow answer has to be over as well, since a list read earlier would say nothing about
    // whether that answer was dropped.
    ASSERT_TRUE(drainUntil([&] { return host::HttpClient::shared().runningThreads() == 0; }));
    settle();
    ASSERT_EQ(listRequests().size(), 2u);
    EXPECT_EQ(listRequests()[1].queryField("order_status"), "2");
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月14日 周二: answered"}));

    // A slow load-more overtaken by a pull-down: its page never joins the new list.
    reply(page({{"2023-11-13 10:00:00", "late"}}), std::chrono::milliseconds(400));
    pullUp();
    ASSERT_TRUE(screen->footer()->isRefreshing());
    // Again the load-more must have taken its slow reply before the pull-down's reply is queued,
    // so that "late" really belongs to the overtaken request.
    ASSERT_TRUE(gateway.waitForRequests(3, std::chrono::seconds(5)));
    reply(page({{"2023-11-15 10:00:00", "fresh"}}));
    pullDown();
    // The overtaken reply adds no rows, yet it must still end the footer's refreshing, or that
    // pull view would stay open.
    ASSERT_TRUE(drainUntil([&] {
        return host::HttpClient::shared().runningThreads() == 0 && !screen->footer()->isRefreshing() &&
               !screen->header()->isRefreshing();
    }));
    EXPECT_EQ(days(), (std::vector<std::string>{"2023年11月15日 周三: fresh"}));

    // A pull-up while the first page reloads asks nothing.
    reply(page({{"2023-11-15 10:00:00", "again"}}), std::chrono::milliseconds(200));
    pullDown();
    pullUp();
    EXPECT_FALSE(screen->footer()->isRefreshing());
    waitForAnswer(5);
    // Two first pages, the overtaken load-more and two pull-downs make five; a request from the
    // pull-up would have been the sixth.
    EXPECT_EQ(listRequests().size(), 5u);
    EXPECT_EQ(screen->pageNo(), 1);
}

TEST_F(FeedbackQueryScreenTest, RowHeightsFollowTheQuestionAndTheFirstAnswer)
{
    // The text width in a table 320 wide: 320 - 152 = 168.
    const float width = 320 - 152;
    const std::string letters(52, 'x');
    // The expected height is measured from the 52 letters alone, so the 52 leading blanks must add
    // nothing to the row.
    const std::string answer = std::string(52, ' ') + letters;
    const float h1 = arialHeight("问题", width);
    const float h2 = arialHeight(letters, width);
    ASSERT_GT(h1, 0);
    struct Case
    {
        const char *name;
        Json::Value order;
        // The version changes the fixed part of an answered row: 80 + 6 = 86 at 7.0 against 70 + 2
        // = 72 at 6.1. A third entry of 500 characters changes nothing, because the height follows
        // the first two.
        double version;
        float height;
    };
    const Case cases[] = {
        {"no entries", workOrder("2023-11-15 10:00:00", {}), 7.0, 60},
        {"question only", workOrder("2023-11-15 10:00:00", {"问题"}), 7.0, h1 + 60},
        {"answered, 7.0", workOrder("2023-11-15 10:00:00", {"问题", answer}), 7.0, h1 + h2 + 80 + 6},
        {"answered, 6.1", workOrder("2023-11-15 10:00:00", {"问题", answer}), 6.1, h1 + h2 + 70 + 2},
        {"a third entry", workOrder("2023-11-15 10:00:00", {"问题", answer, std::string(500, 'y')}), 7.0,
         h1 + h2 + 80 + 6},
        // Units of UTF-16: 60 characters outside the basic plane count 120.
        {"surrogates", workOrder("2023-11-15 10:00:00", {"问题", [] {
                                     std::string s;
                                     // Each turn adds one character of four UTF-8 bytes, which
                                     // takes two UTF-16 units: 60 turns give 240 bytes and 120
                                     // units.
                                     for (int i = 0; i < 60; ++i)
                                         s += "\xF0\x9F\x98\x80";
                                     return s;
                                 }()}),
         6.1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto order = model(c.order);
        const float height = Screen::rowHeightForWorkOrder(*order, 320, c.version);
        // This case's table height is just a filler, since the expected value has to be measured
        // from the text built for it.
        if (std::string(c.name) == "surrogates") {
            const std::string text = order->reply(1)->reply_content().asString();
            EXPECT_EQ(host::ui::TextField::utf16Length(text), 120u);
            EXPECT_FLOAT_EQ(height, h1 + arialHeight(text, width) + 70 + 2);
        } else {
            EXPECT_FLOAT_EQ(height, c.height);
        }
    }

    // The table takes them: an answered row under an unanswered one.
    Json::Value array(Json::arrayValue);
    array.append(workOrder("2023-11-15 10:00:00", {"问题"}));
    array.append(workOrder("2023-11-15 09:00:00", {"问题", answer}, 2));
    reply(Json::FastWriter().write(array));
    open();
    const auto &table = screen->tableView();
    EXPECT_FLOAT_EQ(table->rectForRowAtIndexPath({0, 0}).height, h1 + 60);
    EXPECT_FLOAT_EQ(table->rectForRowAtIndexPath({0, 1}).height, h1 + h2 + 86);
    // The second row starts below the section header and the first row: 32 + (h1 + 60).
    EXPECT_FLOAT_EQ(table->rectForRowAtIndexPath({0, 1}).y, 32 + h1 + 60);
}

TEST_F(FeedbackQueryScreenTest, DetailsTapsOpenAndCloseRowsAndMoveTheFlag)
{
    reply(page({{"2023-11-15 10:00:00", "A"}, {"2023-11-15 09:00:00", "B"}}));
    open();
    EXPECT_FALSE(screen->flagIndexpath());
    // A loose button is enough, because the handler is given the row separately and takes from the
    // button whether it is selected. Unselected opens the row and stores "收起"; selected closes it
    // and stores "详细".
    auto button = host::ui::Button::create("详细");

    screen->clicBtn(button, IndexPath{0, 0});
    EXPECT_EQ(titleDefault(), "收起");
    EXPECT_EQ(screen->flagIndexpath(), (std::optional<IndexPath>{IndexPath{0, 0}}));
    auto opened = shownCell({0, 0});
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->ClickFlagOpen);
    EXPECT_EQ(opened->modelDataOther()->reply(0)->reply_content().asString(), "A") << "the row drawn again";

    // The same row again: reloaded, the flag stays.
    screen->clicBtn(button, IndexPath{0, 0});
    // Tapping the same row again does not clear the flag: it marks the row tapped last and does
    // not say whether that row is open.
    EXPECT_EQ(screen->flagIndexpath(), (std::optional<IndexPath>{IndexPath{0, 0}}));
    // Another row moves the flag; a selected button closes it.
    button->setSelected(true);
    screen->clicBtn(button, IndexPath{0, 1});
    EXPECT_EQ(titleDefault(), "详细");
    EXPECT_EQ(screen->flagIndexpath(), (std::optional<IndexPath>{IndexPath{0, 1}}));
    ASSERT_TRUE(shownCell({0, 1}));
    EXPECT_FALSE(shownCell({0, 1})->ClickFlagOpen);
    EXPECT_TRUE(shownCell({0, 0})->ClickFlagOpen) << "each tap changes its own row only";

    // A row that does not exist, or no row, changes nothing.
    screen->clicBtn(button, IndexPath{5, 5});
    // Both calls must leave the flag on the last valid row. An index outside the table must not be
    // stored, since the flag is used to find a row.
    screen->clicBtn(button, std::nullopt);
    EXPECT_EQ(screen->flagIndexpath(), (std::optional<IndexPath>{IndexPath{0, 1}}));

    // A list request writes "详细" again.
    button->setSelected(false);
    screen->clicBtn(button, IndexPath{0, 0});
    EXPECT_EQ(titleDefault(), "收起");
    // An empty page will do: the title is written back by the request, not by rows that arrive.
    reply("[]");
    pullUp();
    waitForAnswer(2);
    EXPECT_EQ(titleDefault(), "详细");
}

TEST_F(FeedbackQueryScreenTest, BelowSevenTheSegmentsAreFramedAndInLandscapeTheNoticeSitsHigher)
{
    host::DeviceProfile profile = host::DeviceProfile::current();
    profile.systemVersion = "6.1";
    // The version and the orientation are set before the screen is opened, so they hold while it
    // builds its segments and its empty state.
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    host::ui::Screen::setStatusBarOrientation(3);
    reply("[]");
    open();
    const auto &segments = *screen->segmentedControl();
    EXPECT_FLOAT_EQ(segments.borderWidth(), 1);
    EXPECT_FLOAT_EQ(segments.cornerRadius(), 4);
    EXPECT_TRUE(segments.clipsToBounds());
    ASSERT_TRUE(screen->emptyImage(0));
    screen->view()->setNeedsLayout();
    settle();
    // The image sits at 50 here instead of 100, and the text follows below it at 50 + 75 = 125.
    EXPECT_FLOAT_EQ(screen->emptyImage(0)->frame().y, 50);
    EXPECT_FLOAT_EQ(screen->emptyText(0)->frame().y, 125);
}

TEST_F(FeedbackQueryScreenTest, TheHotlineCallsOrSaysTheDeviceCannot)
{
    reply("[]");
    open();
    auto item = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item && item->customView());
    ASSERT_TRUE(Window::main().tap(*item->customView()));
    // By default the opener refuses the address, so the tap must open nothing and explain itself
    // with a toast.
    EXPECT_TRUE(host::ui::UrlOpener::openedURLs().empty());
    EXPECT_EQ(toasts(*screen->view()), (std::vector<std::string>{"当前设备不支持拨打电话功能！"}));
    // The toast is still there after 1.9 s and gone after 1.9 + 0.6 = 2.5 s, which brackets its
    // time on screen.
    step(1.9);
    EXPECT_EQ(toasts(*screen->view()).size(), 1u);
    step(0.6);
    EXPECT_TRUE(toasts(*screen->view()).empty());

    host::ui::UrlOpener::setCanOpenAnswer([](const std::string &url) { return url.rfind("telprompt://", 0) == 0; });
    ASSERT_TRUE(Window::main().tap(*item->customView()));
    EXPECT_EQ(host::ui::UrlOpener::openedURLs(), (std::vector<std::string>{"telprompt://4000000000"}));
}

TEST_F(FeedbackQueryScreenTest, EveryAppearanceLogsThePageEventAndBackPops)
{
    reply("[]");
    open();
    EXPECT_EQ(pageEvents("PB06"), 1u);
    // Covering the screen and uncovering it makes it appear again without being built again. The
    // page event is logged a second time, while the list is left as it was and not asked for.
    ASSERT_TRUE(nav->pushViewController(ViewController::create(), false));
    nav->popViewController(false);
    EXPECT_EQ(pageEvents("PB06"), 2u);
    EXPECT_EQ(listRequests().size(), 1u) << "appearing asks nothing";

    screen->popself();
    step(1);
    EXPECT_EQ(nav->topViewController(), root.get());

    // Once popped and let go, the screen takes its pull views off the table.
    const auto header = screen->header();
    // The table and both pull views are held here so that they outlive the screen. A null
    // scrollView afterwards then comes from the screen taking them off, not from the table having
    // been destroyed.
    const auto footer = screen->footer();
    const auto table = screen->tableView();
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    // The weak pointer shows that nothing else, such as a stored callback, keeps the popped screen
    // alive.
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(header->scrollView(), nullptr);
    EXPECT_EQ(footer->scrollView(), nullptr);
}

TEST_F(FeedbackQueryScreenTest, OrdersWithoutADayKeyGroupUnderAnEmptyDayOnce)
{
    std::vector<std::shared_ptr<TZMGWorkOrderModel>> orders;
    for (const char *date : {"2023-11-15 10:00:00", "garbage", "", "2023-11-15 09:00:00", "2023-13-45 99:00:00"})
        orders.push_back(model(workOrder(date, {date})));
    // The date is a number here, not text. The order is treated like one with an empty date and
    // lands beside it in the last group.
    Json::Value numeric = workOrder("", {"numeric"});
    numeric["create_date"] = 20231115;
    orders.push_back(model(numeric));
    orders.push_back(nullptr);
    // Sorted by text from high to low, "garbage" comes before the dates and "" after them. Orders
    // that share a day key and are neighbours form a group, so the empty day shows up at both ends
    // instead of being merged across the real day.
    const TZMGWorkOrderGroups groups = Screen::getGroupDataArrayFrom(orders);
    std::vector<std::string> shown;
    size_t count = 0;
    for (const auto &group : groups) {
        std::string line = group->create_date + ":";
        for (const auto &order : group->groupArray)
            line += " [" + order->reply(0)->reply_content().asString() + "]";
        count += group->groupArray.size();
        shown.push_back(line);
    }
    // Text order, newest first; the unreadable ones together where their text sorts.
    EXPECT_EQ(shown, (std::vector<std::string>{": [garbage] [2023-13-45 99:00:00]",
                                               "2023年11月15日 周三: [2023-11-15 10:00:00] [2023-11-15 09:00:00]",
                                               ": [] [numeric]"}));
    // Five orders from the date list and the numeric one make six; the null pointer is the seventh
    // input.
    EXPECT_EQ(count, 6u) << "every order once, the null one dropped";
}

TEST_F(FeedbackQueryScreenTest, GoldenOfTwoDays)
{
    useScaleOne();
    writePicture("back_.png", 12, 20, {255, 255, 255});
    Json::Value array(Json::arrayValue);
    // One unanswered and one answered order on different days, so the picture shows two day
    // ribbons and both kinds of row.
    array.append(workOrder("2023-11-15 10:00:00", {"充值没到账"}, 0));
    array.append(workOrder("2023-11-14 09:30:00", {"账号登录不上", "已为您处理 请重新登录"}, 2));
    reply(Json::FastWriter().write(array));
    auto overlay = std::make_unique<OverlayFrame>(320, 568);
    ASSERT_TRUE(overlay->isReady()) << "no headless EGL surface";
    open();
    // A further second lets what is still moving come to rest, so that the picture does not depend
    // on timing.
    step(1);
    settle();
    const host::RgbaImage frame = overlay->present();
    // The bar's purple and the page's grey beside the segments.
    EXPECT_EQ(OverlayFrame::pixel(frame, 5, 30), (std::array<int, 4>{135, 72, 155, 255}));
    // The point lies 20 below the bar's bottom at 64 and 4 from the left edge. The segment bar
    // covers y 8 to 42 but starts at x 8, so this is the page's own background.
    EXPECT_EQ(OverlayFrame::pixel(frame, 4, 64 + 20), (std::array<int, 4>{240, 240, 240, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/workorders/query_two_days.png", kTolerance));
}

} // namespace
