// Scroll views, sectioned tables with header views and cell reuse, the pull-down and pull-up refresh
// views, labels that wrap at any character and pictures with four caps.
#include "support/ScopedAppHome.h"

#include "defaults/UserDefaultsStore.h"
#include "dispatch/Clock.h"
#include "dispatch/WallClock.h"
#include "ui/Compositor.h"
#include "ui/Image.h"
#include "ui/RefreshView.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <map>

using namespace host::ui;

namespace {

// Sections of given row counts; every cell made is counted, headers say their section.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    std::vector<int> counts;
    int made = 0;
    int headersAsked = 0;
    std::vector<IndexPath> selected;

    int numberOfSectionsInTableView(TableView &) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(TableView &, int section) override { return counts[static_cast<size_t>(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView &table, const IndexPath &path) override
    {
        std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = TableViewCell::create("row");
            ++made;
        }
        cell->setTag(path.section * 1000 + path.row);
        return cell;
    }
    std::shared_ptr<View> viewForHeaderInSection(TableView &, int section) override
    {
        ++headersAsked;
        return Label::create("section " + std::to_string(section));
    }
    void didSelectRowAtIndexPath(TableView &, const IndexPath &path) override { selected.push_back(path); }
    // Rows of their own heights where a test sets them; the table's height elsewhere.
    std::map<IndexPath, float> heights;
    float heightForRowAtIndexPath(TableView &, const IndexPath &path) override
    {
        auto it = heights.find(path);
        return it == heights.end() ? -1 : it->second;
    }
};

class TableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settling animations run on this clock, never on real time.
        host::Clock::setCurrent(&clock);
        testsupport::ScopedTimeZone::set("Asia/Shanghai");
        Window::main().setFrame(Rect{0, 0, 320, 480});
        rows = std::make_shared<Rows>();
        table = TableView::create(Rect{0, 0, 320, 300});
        table->setRowHeight(100);
        table->setSectionHeaderHeight(30);
        table->setDataSource(rows);
        table->setDelegate(rows);
        Window::main().addSubview(table);
    }
    void TearDown() override
    {
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
        host::WallClock::reset();
        host::Clock::setCurrent(nullptr);
    }

    void reload(std::vector<int> counts)
    {
        rows->counts = std::move(counts);
        table->reloadData();
        table->layoutIfNeeded();
    }
    std::vector<int> visibleTags() const
    {
        std::vector<int> tags;
        for (const auto &entry : table->visibleCells())
            tags.push_back(entry.second->tag());
        return tags;
    }

    host::ManualClock clock;
    testsupport::ScopedTimeZone zone;
    testsupport::ScopedAppHome home;
    std::shared_ptr<Rows> rows;
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, SectionsHeadersAndRowsArePlacedFromTheGeometry)
{
    reload({2, 3});
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_FLOAT_EQ(table->contentSize().y, 30 + 200 + 30 + 300);
    EXPECT_FLOAT_EQ(table->rectForRowAtIndexPath({1, 2}).y, 230 + 30 + 200);
    EXPECT_FLOAT_EQ(table->rectForHeaderInSection(1).y, 230);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 3}).height, 0) << "no such row";
    // 300 points tall: the header of section 0 and its two rows (30..230), then section 1's header.
    EXPECT_EQ(visibleTags(), (std::vector<int>{0, 1, 1000}));
    ASSERT_TRUE(table->headerViewForSection(0));
    EXPECT_EQ(table->headerViewForSection(0)->text(), "section 0");
    EXPECT_EQ(table->headerViewForSection(0)->frame().height, 30);
    EXPECT_TRUE(table->headerViewForSection(1));
    EXPECT_EQ(rows->headersAsked, 2);
    // Headers lie over the rows.
    const auto &children = table->contentView()->subviews();
    EXPECT_EQ(children.back(), table->headerViewForSection(1));
}

TEST_F(TableViewTest, ScrolledRowsGoToTheReuseQueueAndComeBackFromIt)
{
    reload({20});
    const int firstMade = rows->made;
    EXPECT_EQ(firstMade, 3);
    for (int step = 1; step <= 10; ++step) {
        table->setContentOffset(Point{0, step * 150.0f});
        table->layoutIfNeeded();
    }
    // 1500 points down: rows 14..17 (header 30 + 100 each), drawn on recycled cells only.
    EXPECT_EQ(visibleTags(), (std::vector<int>{14, 15, 16, 17}));
    EXPECT_LE(rows->made, 5) << "cells are reused, not made per row";
    for (const auto &entry : table->visibleCells())
        EXPECT_EQ(entry.second->superview(), table->contentView().get());
    // The header is pinned at the top of what shows.
    EXPECT_FLOAT_EQ(table->headerViewForSection(0)->frame().y, 1500);
    EXPECT_EQ(rows->headersAsked, 1) << "a header that stays in view is kept";

    // A reload lets every row go to the queue at once.
    reload({});
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(table->reusableCellCount(), static_cast<size_t>(rows->made));
    EXPECT_TRUE(table->contentView()->subviews().empty());
}

TEST_F(TableViewTest, RowsOfTheirOwnHeightsAndReloadedRows)
{
    rows->heights = {{{0, 0}, 40}, {{0, 1}, 0}, {{0, 2}, 250}, {{1, 0}, -5}};
    reload({3, 2});
    // 30 + 40 + 0 + 250, then 30 + 100 (a negative answer takes the table's) + 100.
    EXPECT_FLOAT_EQ(table->contentSize().y, 320 + 230);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).y, 70);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).height, 250);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}).y, 320 + 30 + 100);
    // 300 points: row 0 and the top of row 2; the row of no height shows nothing.
    EXPECT_EQ(visibleTags(), (std::vector<int>{0, 2}));
    table->setContentOffset(Point{0, 100});
    table->layoutIfNeeded();
    EXPECT_EQ(visibleTags(), (std::vector<int>{2, 1000}));

    // A reloaded row is asked for again, at its new height, and the rows after it move.
    rows->heights[{0, 2}] = 120;
    table->reloadRowsAtIndexPaths({{0, 2}, {7, 7}});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(table->reusableCellCount(), 1u);
    table->layoutIfNeeded();
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->frame().height, 120);
    EXPECT_EQ(table->rectForHeaderInSection(1).y, 190);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->frame().y, 220);
}

TEST_F(TableViewTest, APinnedHeaderIsPushedUpByTheNextSection)
{
    reload({2, 2});
    table->setContentOffset(Point{0, 220});
    table->layoutIfNeeded();
    // Section 0 ends at 230: its header (30 high) sits at 200, pushed up by section 1's at 230.
    EXPECT_FLOAT_EQ(table->headerViewForSection(0)->frame().y, 200);
    EXPECT_FLOAT_EQ(table->headerViewForSection(1)->frame().y, 230);
}

TEST_F(TableViewTest, ATapSelectsItsRowAndADragScrolls)
{
    reload({20});
    ASSERT_TRUE(Window::main().tapAt(Point{100, 150}));
    ASSERT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(rows->selected[0], (IndexPath{0, 1}));

    // Up by 100 points: the content follows the finger; nothing is selected.
    Window::main().sendTouch(TouchPhase::Began, 1, Point{100, 250});
    Window::main().sendTouch(TouchPhase::Moved, 1, Point{100, 200});
    Window::main().sendTouch(TouchPhase::Moved, 1, Point{100, 150});
    EXPECT_TRUE(table->isDragging());
    Window::main().sendTouch(TouchPhase::Ended, 1, Point{100, 150});
    EXPECT_FALSE(table->isDragging());
    EXPECT_FLOAT_EQ(table->contentOffset().y, 100);
    EXPECT_EQ(rows->selected.size(), 1u);

    // Past the end the content moves at half the pace and settles back when let go.
    reload({3});
    table->setContentOffset(Point{0, 0});
    table->dragBy(-400);
    EXPECT_FLOAT_EQ(table->contentOffset().y, table->maximumOffsetY());
    EXPECT_FLOAT_EQ(table->maximumOffsetY(), 330 - 300);
    table->dragBy(300);
    EXPECT_FLOAT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, PullDownRefreshesOnceFarEnoughAndRemembersWhen)
{
    reload({5});
    auto header = RefreshHeaderView::create();
    header->attachTo(table);
    std::vector<RefreshView *> began;
    header->setBeginRefreshingCallback([&](RefreshView &view) { began.push_back(&view); });
    EXPECT_EQ(header->statusText(), "下拉即可刷新");
    EXPECT_EQ(header->lastUpdatedText(), "") << "never refreshed";
    EXPECT_FLOAT_EQ(header->frame().y, -RefreshView::kHeight);

    // Not far enough (half pace past the top: 100 points of finger move 50).
    table->dragBy(100);
    EXPECT_TRUE(began.empty());
    EXPECT_EQ(header->state(), RefreshView::State::Normal);
    EXPECT_FLOAT_EQ(table->contentOffset().y, 0);

    // Far enough: the text turns while pulled, and letting go begins the refresh.
    table->setContentOffset(Point{0, 0});
    struct Watch : ScrollViewObserver {
        RefreshHeaderView *header;
        std::string seen;
        void scrollViewDidScroll(ScrollView &) override
        {
            if (header->state() == RefreshView::State::Pulling)
                seen = header->statusText();
        }
    };
    auto watch = std::make_shared<Watch>();
    watch->header = header.get();
    table->addObserver(watch);
    host::WallClock::set(1700000000); // 2023-11-15 06:13:20 in Shanghai
    table->dragBy(160);
    EXPECT_EQ(watch->seen, "松开立即刷新");
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0], header.get());
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->statusText(), "正在加载，请稍候");
    EXPECT_FLOAT_EQ(table->contentInset().top, RefreshView::kHeight);
    EXPECT_FLOAT_EQ(table->contentOffset().y, -RefreshView::kHeight) << "stays in sight";

    header->beginRefreshing();
    EXPECT_EQ(began.size(), 1u) << "already refreshing";
    header->endRefreshing();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_FLOAT_EQ(table->contentInset().top, 0);
    EXPECT_FLOAT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(header->lastUpdatedText(), "最后更新：今天 06:13");
    // Kept across runs.
    host::UserDefaultsStore::standard().reload();
    auto later = RefreshHeaderView::create();
    EXPECT_EQ(later->lastUpdatedText(), "最后更新：今天 06:13");

    header->detach();
    EXPECT_EQ(header->superview(), nullptr);
    table->dragBy(200);
    EXPECT_EQ(began.size(), 1u) << "a detached view follows nothing";
}

TEST_F(TableViewTest, LastUpdateTimesByHowLongAgo)
{
    const double now = 1700000000; // 2023-11-15 06:13:20 in Shanghai
    struct Case
    {
        double then;
        const char *text;
    };
    const Case cases[] = {
        {now - 3600, "今天 05:13"},
        {now - 15 * 3600, "11-14 15:13"},              // yesterday
        {now - 86400.0 * 200, "04-29 06:13"},          // earlier this year
        {now - 86400.0 * 320, "2022-12-30 06:13"},     // last year
    };
    for (const Case &c : cases)
        EXPECT_EQ(RefreshHeaderView::formatUpdateTime(c.then, now), c.text);
}

TEST_F(TableViewTest, PullUpLoadsMoreBelowTheContent)
{
    reload({5}); // 530 points of content in 300
    auto footer = RefreshFooterView::create();
    footer->attachTo(table);
    int began = 0;
    footer->setBeginRefreshingCallback([&](RefreshView &) { ++began; });
    EXPECT_EQ(footer->statusText(), "正在加载更多内容");
    EXPECT_FLOAT_EQ(footer->frame().y, 530);

    table->setContentOffset(Point{0, table->maximumOffsetY()});
    table->dragBy(-200); // 100 points past the end at half pace
    EXPECT_EQ(began, 1);
    EXPECT_EQ(footer->statusText(), "正在加载，请稍候");
    EXPECT_FLOAT_EQ(table->contentInset().bottom, RefreshView::kHeight);
    EXPECT_FLOAT_EQ(table->contentOffset().y, 230 + RefreshView::kHeight) << "settles with the footer in sight";

    // More rows arrive: the footer moves below them, and ending gives the room back.
    reload({8});
    EXPECT_FLOAT_EQ(footer->frame().y, 830);
    footer->endRefreshing();
    EXPECT_FLOAT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(footer->statusText(), "正在加载更多内容");
}

TEST(LabelWrapping, CharacterWrappingBreaksInsideAWordAndKeepsTwoLines)
{
    auto label = Label::create("VK20231115000000000042");
    label->setFont("", 12);
    label->setNumberOfLines(2);
    const Point words = label->sizeThatFits(100);
    label->setLineBreakMode(Label::LineBreakMode::CharWrapping);
    const Point chars = label->sizeThatFits(100);
    const Point oneLine = label->sizeThatFits(1000);
    EXPECT_GT(chars.y, oneLine.y * 1.5) << "two lines";
    EXPECT_LE(chars.x, 100);
    EXPECT_FLOAT_EQ(chars.y, words.y);
    label->setText(std::string(200, '7'));
    EXPECT_FLOAT_EQ(label->sizeThatFits(100).y, chars.y) << "text beyond two lines is cut";
}

// A width too wide to wrap at, the largest float or infinity, as a caller asks for the text's own width.
TEST(LabelWrapping, AWidthBeyondAnyTextIsNoLimit)
{
    auto label = Label::create("the marquee's text on one line however long it is");
    label->setFont("", 12);
    const Point unbounded = label->sizeThatFits(0);
    EXPECT_GT(unbounded.x, 200);
    for (const float width : {std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()}) {
        EXPECT_FLOAT_EQ(label->sizeThatFits(width).x, unbounded.x) << width;
        EXPECT_FLOAT_EQ(label->sizeThatFits(width).y, unbounded.y) << width;
    }
}

TEST(ImageCaps, FourCapsKeepTheirSizeAndOnlyTheMiddleStretches)
{
    // 10 x 4 pixels at scale 2 (5 x 2 points): red left column of 2 points, blue right of 1 point.
    auto picture = Image::drawn(10, 4, [](cairo_t *cr) {
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 4, 4);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, 8, 0, 2, 4);
        cairo_fill(cr);
    });
    ASSERT_TRUE(picture);
    auto view = ImageView::create(Rect{0, 0, 40, 10});
    view->setImage(picture->resizableImage(0, 2, 0, 1));
    const host::RgbaImage image = Compositor::renderTree(*view, 80, 20, 2);
    const auto at = [&](int x) {
        const uint8_t *p = &image.pixels[(static_cast<size_t>(10) * image.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(5), (std::array<int, 3>{0, 255, 0})) << "the left cap ends after 2 points";
    EXPECT_EQ(at(60), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(at(78), (std::array<int, 3>{0, 0, 255})) << "the right cap keeps 1 point";
    EXPECT_EQ(at(75), (std::array<int, 3>{0, 255, 0}));
}

} // namespace
