// The abnormal-order picker driven by a test client that is its delegate and data source: the panel
// and its column header, the rows of the orders handed over, the no-data view, the choice, both close
// buttons, the pulls and what a client lacking the operations gets. Two goldens (scale 1; text may
// differ by kTolerance): three orders and the no-data view. Pictures are solid colours.
#include "NoticeViewTest.h"

#include "Business/CallCenter/Subviews/TZMGCallCenterAbnormalOrderSelectView.h"
#include "OverlayFrame.h"

#include "dispatch/NotificationCenter.h"

using host::ui::Point;
using host::ui::Rect;
using host::ui::View;
using Picker = TZMGCallCenterAbnormalOrderSelectView;

namespace {

// Applies to the golden comparisons alone; the single pixels read in those tests are compared
// exactly, so a wrong solid colour fails even where it lies within 24 of the golden's.
const int kTolerance = 24;

// Writes down what the picker tells it as a word and a number, in order, so a test compares the
// whole conversation: {"load 0", "select 2"} is the first page asked for, then the third row
// chosen. Reads of the orders leave no entry, so a reload does not disturb these lists.
class Client : public TZMGCallCenterAbnormalOrderViewDelegate, public TZMGCallCenterAbnormalOrderViewDataSource
{
public:
    void didSelectRowAtIndex(int index) override { calls.push_back("select " + std::to_string(index)); }
    void userCancelSelectionActionWithType(int type) override { calls.push_back("cancel " + std::to_string(type)); }
    void loadDataWithType(int type) override { calls.push_back("load " + std::to_string(type)); }
    // An empty list still counts as an answer, since the optional holds a value; the picker shows
    // the no-data view for it. SilentClient covers the case of no answer at all.
    std::optional<TZMGOrderInfoList> getAbnormalOrderViewOrderArray() override { return orders; }

    std::vector<std::string> calls;
    TZMGOrderInfoList orders;
};

// A client that implements none of the operations.
class SilentClient : public TZMGCallCenterAbnormalOrderViewDelegate, public TZMGCallCenterAbnormalOrderViewDataSource
{
};

std::shared_ptr<TZMGOrderInfoModel> order(const std::string &json)
{
    Json::Value value;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(Json::Reader().parse(json, value)) << json;
    auto model = std::make_shared<TZMGOrderInfoModel>();
    model->setValuesWithDictionary(value);
    return model;
}

// The prices come as a whole number, a fraction and a text, and the rows must read 6元, 0.5元 and
// 6.8元 for them. The models are new on each call, so a second answer hands over other objects with
// the same contents.
TZMGOrderInfoList threeOrders()
{
    return {order(R"({"create_date":"2023-11-15 21:00:00","goods_price":6,"order_status_msg":"充值异常"})"),
            order(R"({"create_date":"2023-11-14 08:05:00","goods_price":0.5,"order_status_msg":"未支付"})"),
            order(R"({"create_date":"2023-11-13 12:30:00","goods_price":"6.8","order_status_msg":""})")};
}

// Hangs the picker in a view of the window's size that plays the screen under it. A test calls
// show(), which makes the picker ask for orders, then answer(), which plays the client's reply.
// Fades advance with step(), so a picker being removed stays in the host until the test moves the
// time.
class AbnormalOrderPickerTest : public NoticeViewTest
{
protected:
    void SetUp() override
    {
        NoticeViewTest::SetUp();
        // The expected frames follow from this size: the panel's top, for one, is 568 / 2 - 355 /
        // 2 = 106.5.
        host::ui::Window::main().setFrame(Rect{0, 0, 320, 568});
        writePictures();
        host = View::create(Rect{0, 0, 320, 568});
        host->setBackgroundColor(host::ui::Color::white());
        host::ui::Window::main().addSubview(host);
        client = std::make_shared<Client>();
        observer = host::NotificationCenter::defaultCenter().addObserver(Picker::kReopenNotification,
                                                                         [this] { ++reopenPosts; });
    }

    void TearDown() override
    {
        // The handler captures this fixture while the notification centre is shared by the
        // process, so the observer has to go before the fixture does.
        host::NotificationCenter::defaultCenter().removeObserver(observer);
        picker.reset();
        host.reset();
        NoticeViewTest::TearDown();
    }

    // Each picture has a colour of its own, so one pixel tells which picture was drawn there: the
    // golden tests look for the clock's {250, 160, 0} and the no-data picture's {120, 160, 200}.
    void writePictures()
    {
        writePicture("callcenter_abnormal_close.png", 20, 20, {240, 240, 240});
        writePicture("callcenter_abnormal_whiteline_portrait.png", 1, 12, {255, 255, 255});
        writePicture("callcenter_abnormal_clock.png", 12, 12, {250, 160, 0});
        writePicture("callcenter_abnormal_nodata.png", 70, 75, {120, 160, 200});
    }

    void show()
    {
        picker = Picker::initWithFrame(Rect{0, 0, 320, 568});
        picker->setTag(Picker::kPickerTag);
        // Both are set before showInView, which sends the first load at once; a client set
        // afterwards would miss "load 0".
        picker->delegate = client;
        picker->dataSource = client;
        picker->showInView(host);
        settle();
    }

    // The client's load answered: the picker reloads and the window lays out.
    void answer(TZMGOrderInfoList orders)
    {
        // The orders must be in place before the reload, because the picker fetches them from its
        // data source during it.
        client->orders = std::move(orders);
        picker->reloadAbnormalView();
        settle();
    }

    static void settle()
    {
        // Layout comes before drawing, so that the rows of a reload and their frames are there
        // when the test reads them.
        host::ui::Window::main().layoutIfNeeded();
        host::ui::Window::main().displayIfNeeded();
    }

    std::vector<std::string> rowTexts(int row) const
    {
        auto cell = picker->tableView()->cellForRowAtIndexPath({0, row});
        std::vector<std::string> texts;
        // Takes the labels alone, as a row also holds parts that are no labels, its button among
        // them. A row without a cell gives an empty list, which fails the caller's comparison
        // instead of following a null pointer.
        if (cell)
            for (const auto &part : cell->contentView()->subviews())
                if (dynamic_cast<host::ui::Label *>(part.get()))
                    texts.push_back(part->text());
        return texts;
    }

    std::shared_ptr<host::ui::Button> rowButton(int row) const
    {
        auto cell = picker->tableView()->cellForRowAtIndexPath({0, row});
        // The button's tag carries its row (kRowButtonTag + row), so a reused cell still tagged
        // for its old row gives null here.
        return cell ? std::dynamic_pointer_cast<host::ui::Button>(cell->contentView()->viewWithTag(Picker::kRowButtonTag + row))
                    : nullptr;
    }

    // The picker still hangs in the host.
    bool shown() const { return picker->superview() == host.get(); }

    std::shared_ptr<View> host;
    std::shared_ptr<Client> client;
    std::shared_ptr<Picker> picker;
    int observer = 0;
    int reopenPosts = 0;
};

TEST_F(AbnormalOrderPickerTest, ShowBuildsThePanelAndAsksForTheFirstPage)
{
    show();
    EXPECT_EQ(client->calls, (std::vector<std::string>{"load 0"}));
    ASSERT_TRUE(shown());
    // The panel is 320 - 2 x 8 = 304 wide and centred, its top at 106.5. The container leaves 7 on
    // either side (7 + 290 + 7 = 304), and the table starts under the 40 points of the column
    // header, which leaves it 309 - 40 = 269.
    expectFrame(*picker->CblackFrame(), Rect{8, 284 - 355.0f / 2, 304, 355});
    EXPECT_EQ(picker->CchoseOrderLabel()->text(), "请选择支付异常的订单：");
    expectFrame(*picker->CcloseButton(), Rect{264, 10, 44, 44});
    expectFrame(*picker->contentContainerView(), Rect{7, 32, 290, 309});
    expectFrame(*picker->tableView(), Rect{0, 40, 290, 269});
    expectFrame(*picker->grayLineView(), Rect{12, 40, 1, 1111});
    EXPECT_EQ(picker->tableView()->rowHeight(), 40);

    // Waiting: the column header and the line hidden, no no-data view yet.
    EXPECT_TRUE(picker->tableViewHearder()->isHidden());
    EXPECT_TRUE(picker->grayLineView()->isHidden());
    // The no-data view is made by the first reload that gets an answer, not by showing the picker;
    // once three orders have come it exists, hidden.
    EXPECT_FALSE(picker->CimageView());

    // The column header: three titles and two separators between them.
    const auto &columns = picker->tableViewHearder()->subviews();
    // Titles stand at the even places and separators at the odd ones. A column is 290 / 3 = 96.67
    // wide; the first title ends a point earlier, just before the separator, which is centred in
    // the header's height: 14 + 12 + 14 = 40.
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0]->text(), "时间");
    EXPECT_EQ(columns[2]->text(), "支付金额");
    EXPECT_EQ(columns[4]->text(), "订单状态");
    expectFrame(*columns[0], Rect{0, 0, 290.0f / 3 - 1, 40});
    expectFrame(*columns[1], Rect{290.0f / 3, 14, 1, 12});
    EXPECT_FLOAT_EQ(columns[2]->frame().x, 290.0f / 3 + 3);
    EXPECT_FLOAT_EQ(columns[4]->frame().width, 290.0f / 3);
}

TEST_F(AbnormalOrderPickerTest, RowsShowTimeAmountAndTheServersStatusText)
{
    show();
    answer(threeOrders());
    EXPECT_FALSE(picker->tableViewHearder()->isHidden());
    EXPECT_FALSE(picker->grayLineView()->isHidden());
    EXPECT_FALSE(picker->tableView()->isHidden());
    EXPECT_TRUE(picker->CimageView() && picker->CimageView()->isHidden());
    EXPECT_EQ(picker->abnormalOrderArray().size(), 3u);
    ASSERT_EQ(picker->tableView()->numberOfRowsInSection(0), 3);

    // Amounts as plain decimals from fen; an empty status text shows an empty column.
    EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"2023-11-15 21:00:00", "6元", "充值异常"}));
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"2023-11-14 08:05:00", "0.5元", "未支付"}));
    EXPECT_EQ(rowTexts(2), (std::vector<std::string>{"2023-11-13 12:30:00", "6.8元", ""}));
    for (int row = 0; row < 3; ++row) {
        auto button = rowButton(row);
        ASSERT_TRUE(button) << row;
        // The button covers the whole row, which is why the row's own selection is tested by a
        // direct call further down.
        expectFrame(*button, Rect{0, 0, 290, 40});
    }
    auto cell = picker->tableView()->cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(cell->reuseIdentifier(), "abnormalOrderCell");
    auto time = cell->contentView()->findViewByText("2023-11-15 21:00:00");
    // The label ends where its column's title ends: 21 + 74.67 = 95.67, which is 290 / 3 - 1. Two
    // lines let the date and the time break in that width.
    expectFrame(*time, Rect{21, 0, 290.0f / 3 - 1 - 21, 40});
    EXPECT_EQ(std::static_pointer_cast<host::ui::Label>(time)->numberOfLines(), 2);

    // A reload with fewer orders: reused cells lose their old parts.
    answer({threeOrders()[1]});
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"2023-11-14 08:05:00", "0.5元", "未支付"}));
    // Six parts make one row. A cell reused without being emptied would hold the parts of two
    // rows, and rowTexts would list their labels twice.
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, 0})->contentView()->subviews().size(), 6u);
}

TEST_F(AbnormalOrderPickerTest, NoOrdersShowTheNoDataViewWithoutHeaderOrList)
{
    show();
    answer({});
    EXPECT_TRUE(picker->tableViewHearder()->isHidden());
    EXPECT_TRUE(picker->grayLineView()->isHidden());
    EXPECT_TRUE(picker->tableView()->isHidden());
    auto image = picker->contentContainerView()->viewWithTag(Picker::kNoDataImageTag);
    auto text = picker->contentContainerView()->viewWithTag(Picker::kNoDataTextTag);
    auto close = picker->contentContainerView()->viewWithTag(Picker::kNoDataCloseTag);
    ASSERT_TRUE(image && text && close);
    for (const auto &part : {image, text, close})
        EXPECT_FALSE(part->isHidden());
    // The parts are centred in the 290 points of the container: 110 + 70 + 110 for the picture, 96
    // + 98 + 96 for the button. Downwards, the text follows the picture by 10 (30 + 75 + 10 = 115)
    // and the button follows the text by 30 (115 + 13 + 30 = 158).
    expectFrame(*image, Rect{110, 30, 70, 75});
    EXPECT_EQ(text->text(), "您的游戏支付没有异常!");
    expectFrame(*text, Rect{0, 115, 290, 13});
    EXPECT_EQ(close->text(), "关闭");
    expectFrame(*close, Rect{96, 158, 98, 30});

    // Orders later: the no-data view hides again, made once only.
    answer(threeOrders());
    // These pointers were taken before the reload, so it is the first set of views that must hide.
    EXPECT_TRUE(image->isHidden() && text->isHidden() && close->isHidden());
    EXPECT_FALSE(picker->tableView()->isHidden());
    // A lookup by tag gives a single view and would not notice a second copy, so the copies are
    // counted.
    size_t made = 0;
    for (const auto &part : picker->contentContainerView()->subviews())
        made += part->tag() == Picker::kNoDataImageTag ? 1 : 0;
    EXPECT_EQ(made, 1u);
}

TEST_F(AbnormalOrderPickerTest, TappingARowSendsItsIndexAndRemovesThePickerAfterTheFade)
{
    show();
    answer(threeOrders());
    ASSERT_TRUE(rowButton(2));
    EXPECT_TRUE(rowButton(2)->tap());
    // The choice goes out at the tap, before the fade. The picker then leaves the host somewhere
    // between 0.2 and 0.35 seconds later.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"load 0", "select 2"}));
    EXPECT_TRUE(shown()) << "fading";
    step(0.2);
    EXPECT_TRUE(shown());
    step(0.15);
    EXPECT_FALSE(shown());
    // A choice does not post the reopen notification; the close buttons do.
    EXPECT_EQ(reopenPosts, 0);
    // Let go, it takes its pull views off its list.
    const auto header = picker->header();
    // The header and the table are held here so that they outlive the picker: the header's link is
    // then null because the picker cut it, not because the table is gone.
    const auto table = picker->tableView();
    picker.reset();
    EXPECT_EQ(header->scrollView(), nullptr);

    // A touch on the row itself (no button in the way) picks it the same way.
    show();
    answer(threeOrders());
    picker->didSelectRowAtIndexPath(*picker->tableView(), {0, 1});
    EXPECT_EQ(client->calls.back(), "select 1");
    step(0.35);
    EXPECT_FALSE(shown());
}

TEST_F(AbnormalOrderPickerTest, EitherCloseButtonCancelsWithType1AndPostsOnce)
{
    for (const bool noDataButton : {false, true}) {
        SCOPED_TRACE(noDataButton ? "关闭" : "top right");
        client->calls.clear();
        reopenPosts = 0;
        show();
        // Both rounds answer with no orders, since the 关闭 button belongs to the no-data view and
        // does not exist before an answer.
        answer({});
        auto button = noDataButton ? std::static_pointer_cast<host::ui::Button>(picker->CCcloseBtn())
                                   : picker->CcloseButton();
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->tap());
        EXPECT_EQ(client->calls, (std::vector<std::string>{"load 0", "cancel 1"}));
        // Posted at the tap; the same check after the fade makes sure that the removal does not
        // post again.
        EXPECT_EQ(reopenPosts, 1);
        step(0.35);
        EXPECT_FALSE(shown());
        EXPECT_EQ(reopenPosts, 1);
    }
    // The background cancel (attached to nothing) sends type 0 without the notification.
    client->calls.clear();
    show();
    picker->viewDidTapped(nullptr);
    EXPECT_EQ(client->calls.back(), "cancel 0");
    // Still the one post of the last round, so the background cancel added none.
    EXPECT_EQ(reopenPosts, 1);
}

TEST_F(AbnormalOrderPickerTest, PullsLoadFirstOrNextPageAndReloadEndsTheRefreshing)
{
    show();
    answer(threeOrders());
    const auto &table = picker->tableView();

    // At the top of the list a drag downwards pulls the header, which asks for the first page
    // again.
    table->setContentOffset(Point{0, 0});
    table->dragBy(200);
    EXPECT_EQ(client->calls.back(), "load 0");
    EXPECT_EQ(picker->refresh(), picker->header().get());
    EXPECT_TRUE(picker->header()->isRefreshing());
    answer(threeOrders());
    EXPECT_FALSE(picker->header()->isRefreshing());

    // At the far end the opposite drag pulls the footer, which asks with type 1 for the next page.
    // refresh() names whichever of the two was pulled last.
    table->setContentOffset(Point{0, table->maximumOffsetY()});
    table->dragBy(-200);
    EXPECT_EQ(client->calls.back(), "load 1");
    EXPECT_EQ(picker->refresh(), picker->footer().get());
    ASSERT_TRUE(picker->footer()->isRefreshing());
    // No new orders: the list stays as it was.
    answer(threeOrders());
    EXPECT_FALSE(picker->footer()->isRefreshing());
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(rowTexts(2), (std::vector<std::string>{"2023-11-13 12:30:00", "6.8元", ""}));
    // Three loads: the show, the header's pull and the footer's. The answers in between ask for
    // nothing themselves.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"load 0", "load 0", "load 1"}));
}

TEST_F(AbnormalOrderPickerTest, AClientLackingTheOperationsIsSkipped)
{
    auto silent = std::make_shared<SilentClient>();
    picker = Picker::initWithFrame(Rect{0, 0, 320, 568});
    picker->delegate = silent;
    picker->dataSource = silent;
    picker->showInView(host);
    picker->reloadAbnormalView();
    settle();
    EXPECT_TRUE(picker->abnormalOrderArray().empty());
    EXPECT_FALSE(picker->CimageView()) << "no answer, nothing shown";
    EXPECT_TRUE(picker->tableViewHearder()->isHidden());
    // The notification goes out although this client has no cancel operation to be told by, and
    // the picker still fades away.
    picker->closeButtonClicked(nullptr);
    EXPECT_EQ(reopenPosts, 1);
    step(0.35);
    EXPECT_FALSE(shown());

    // No client at all.
    picker = Picker::initWithFrame(Rect{0, 0, 320, 568});
    picker->showInView(host);
    picker->reloadAbnormalView();
    // Without a button there is no row to choose, so the picker stays in the host.
    picker->cellClicked(nullptr);
    EXPECT_TRUE(shown());
}

TEST_F(AbnormalOrderPickerTest, StatusCodesHaveTheirDisplayNames)
{
    // The codes 1 to 5 have names; 0 and 6 lie just outside them and -1 below zero, and these
    // share the fallback. The rows do not show these names but the server's own text.
    const std::pair<int, const char *> cases[] = {{1, "未支付"}, {2, "充值成功"}, {3, "处理中"}, {4, "充值异常"},
                                                  {5, "已失效"}, {0, "未知订单类型"}, {6, "未知订单类型"},
                                                  {-1, "未知订单类型"}};
    for (const auto &c : cases)
        EXPECT_EQ(Picker::getOrderStatusDisplayNameWithStatusCode(c.first), c.second) << c.first;
}

// At scale 1 a pixel is a point, so the frames checked in the tests above give the pixel positions
// directly.
class AbnormalOrderPickerGoldenTest : public AbnormalOrderPickerTest
{
protected:
    void SetUp() override
    {
        AbnormalOrderPickerTest::SetUp();
        // Starts from the current profile, so that the fields not set here, such as the system
        // version, stay as they were.
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = 320;
        profile.pixelHeight = 568;
        profile.scale = 1.0f;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        writePictures();
    }

    host::RgbaImage frame()
    {
        // Lets half a second of animation pass before the layout and the picture.
        step(0.5);
        settle();
        return overlay->present();
    }

    // Made with the fixture, before SetUp runs, so a test can ask for its surface first and report
    // that it is lacking instead of comparing pictures.
    std::unique_ptr<OverlayFrame> overlay = std::make_unique<OverlayFrame>(320, 568);
};

TEST_F(AbnormalOrderPickerGoldenTest, ThreeOrders)
{
    ASSERT_TRUE(overlay->isReady()) << "no headless EGL surface";
    show();
    answer(threeOrders());
    const host::RgbaImage image = frame();
    // The panel's grey, the column header's lilac and the clock of the first row.
    EXPECT_EQ(OverlayFrame::pixel(image, 10, 120), (std::array<int, 4>{112, 112, 112, 255}));
    // The container starts at 8 + 7 = 15 across and 106.5 + 32 = 138.5 down, so the column header
    // covers 138.5 to 178.5. The first row follows, its middle at 198.5, where the next line looks
    // for the clock.
    EXPECT_EQ(OverlayFrame::pixel(image, 20, 150), (std::array<int, 4>{186, 131, 212, 255}));
    EXPECT_EQ(OverlayFrame::pixel(image, 29, 198), (std::array<int, 4>{250, 160, 0, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(image, "vesk/workorders/picker_three_orders.png", kTolerance));
}

TEST_F(AbnormalOrderPickerGoldenTest, NoData)
{
    ASSERT_TRUE(overlay->isReady()) << "no headless EGL surface";
    show();
    answer({});
    const host::RgbaImage image = frame();
    // The picture starts at 15 + 110 = 125 across and 138.5 + 30 = 168.5 down and measures 70 x
    // 75, so this point lies well inside it.
    EXPECT_EQ(OverlayFrame::pixel(image, 155, 200), (std::array<int, 4>{120, 160, 200, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(image, "vesk/workorders/picker_no_data.png", kTolerance));
}

} // namespace
