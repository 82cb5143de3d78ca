// Table view: only the visible cells exist and are reused, both fill orders, offsets to indexes, insertion
// and removal (the used indexes follow the cells), data sources that give no cell, cell touch sequences,
// script handler kinds, and the id-sorted array.
#include "GUI/CCScrollView/CCTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GUI/CCScrollView/CCSorting.h"
#include "cocoa/CCSet.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/HeadlessDirector.h"
#include "support/RecordingScriptEngine.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using Lines = std::vector<std::string>;

// With 100 entries the content is 3000 points high. The 100-point view touches at most five cells
// of 30: four when it starts on a cell boundary, as at the top, and five where it starts more than
// 20 points into a cell.
const float kCellWidth = 100;
const float kCellHeight = 30;

// Entries are labels; each cell shows its entry's label as its tag. Cells come from dequeueCell when
// the table has one, otherwise new.
class LabelSource : public CCTableViewDataSource
{
public:
    // Label i starts out at index i. The two part once a test inserts or erases, and that is how a
    // cell left with a stale entry shows up.
    explicit LabelSource(int count)
    {
        for (int i = 0; i < count; ++i) {
            labels.push_back(i);
        }
    }

    CCSize tableCellSizeForIndex(CCTableView *, unsigned int) override { return CCSize(kCellWidth, kCellHeight); }
    CCTableViewCell *tableCellAtIndex(CCTableView *table, unsigned int idx) override
    {
        asked.push_back(idx);
        if (missing.count(idx)) {
            return nullptr;
        }
        CCTableViewCell *cell = table->dequeueCell();
        if (cell) {
            ++reused;
        } else {
            cell = new CCTableViewCell();
            cell->autorelease();
            ++created;
        }
        // A dequeued cell still carries the tag of the entry it showed last, so the tag is set on
        // both paths. labels.at throws when the table asks for an index past the last entry.
        cell->setTag(labels.at(idx));
        return cell;
    }
    unsigned int numberOfCellsInTableView(CCTableView *) override { return static_cast<unsigned int>(labels.size()); }

    std::vector<int> labels;
    std::set<unsigned int> missing; // indexes for which no cell is given
    std::vector<unsigned int> asked;
    int created = 0;
    int reused = 0;
};

class LoggingTableDelegate : public CCTableViewDelegate
{
public:
    void scrollViewDidScroll(CCScrollView *) override { ++scrolls; }
    void scrollViewDidZoom(CCScrollView *) override {}
    void tableCellTouched(CCTableView *, CCTableViewCell *cell) override { add("touched", cell); }
    void tableCellHighlight(CCTableView *, CCTableViewCell *cell) override { add("highlight", cell); }
    void tableCellUnhighlight(CCTableView *, CCTableViewCell *cell) override { add("unhighlight", cell); }
    void tableCellWillRecycle(CCTableView *, CCTableViewCell *cell) override { add("recycle", cell); }

    void add(const std::string &what, CCTableViewCell *cell) { log.push_back(what + " " + std::to_string(cell->getIdx())); }
    Lines logOf(const std::string &what) const
    {
        Lines out;
        for (const std::string &line : log) {
            // Compares from the start of the line and includes the space, so asking for
            // "highlight" does not pick up "unhighlight 1".
            if (line.compare(0, what.size() + 1, what + " ") == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    Lines log;
    int scrolls = 0;
};

// A table whose offset-to-index mapping can be asked directly.
class ProbeTable : public CCTableView
{
public:
    using CCTableView::_indexFromOffset;
};

// A 200 x 200 window with a 100 x 100 table at (50, 50) over 100 cells of 100 x 30.
class TableViewTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr float kSide = 200;

    std::pair<int, int> surfaceSize() const override { return {200, 200}; }

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        scene = CCScene::create();
        runScene(scene);
    }

    void TearDown() override
    {
        for (auto &entry : fingers) {
            entry.second->release();
        }
        HeadlessDirectorTest::TearDown();
    }

    CCTableView *makeTable(CCTableViewVerticalFillOrder order)
    {
        // create already fills the table bottom-up, before the wanted order is set, so reloadData
        // lays it out again. The log is cleared at the end to drop lines this may cause;
        // source.created and source.asked keep counting, which is why tests note them as a
        // baseline.
        CCTableView *table = CCTableView::create(&source, CCSize(100, 100));
        table->setDelegate(&delegate);
        table->setPosition(CCPoint(50, 50));
        table->setVerticalFillOrder(order);
        table->reloadData();
        scene->addChild(table);
        delegate.log.clear();
        return table;
    }

    // The indexes of the cells in use, in the container's children.
    static std::vector<unsigned int> usedIndexes(CCTableView *table)
    {
        std::vector<unsigned int> out;
        if (CCArray *children = table->getContainer()->getChildren()) {
            for (CCObject *child : *children) {
                out.push_back(static_cast<CCTableViewCell *>(child)->getIdx());
            }
        }
        // The container's children need not be in index order. Sorting keeps duplicates, so two
        // cells claiming one index make the comparison with range fail.
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<unsigned int> range(unsigned int first, unsigned int last)
    {
        std::vector<unsigned int> out;
        for (unsigned int i = first; i <= last; ++i) {
            out.push_back(i);
        }
        return out;
    }

    // Every cell in use is found by its index, shows the label of its entry and sits where its index
    // belongs; every index in the window has a cell.
    void expectConsistent(CCTableView *table, unsigned int first, unsigned int last)
    {
        EXPECT_EQ(usedIndexes(table), range(first, last));
        const float height = table->getContainer()->getContentSize().height;
        EXPECT_FLOAT_EQ(height, kCellHeight * source.labels.size());
        for (unsigned int i = first; i <= last; ++i) {
            CCTableViewCell *cell = table->cellAtIndex(i);
            ASSERT_NE(cell, nullptr) << "index " << i;
            EXPECT_EQ(cell->getIdx(), i);
            EXPECT_EQ(cell->getTag(), source.labels[i]) << "index " << i << " shows a stale entry";
            // A cell's y is its bottom edge, and container y grows upwards. With a height of 3000,
            // top-down cell 0 lies at 3000 - 30 = 2970, while bottom-up cell 97 lies at 97 * 30 =
            // 2910.
            const float y = table->getVerticalFillOrder() == kCCTableViewFillTopDown
                                ? height - (i + 1) * kCellHeight
                                : i * kCellHeight;
            EXPECT_FLOAT_EQ(cell->getPosition().y, y) << "index " << i;
        }
        // Looks up an index just outside the window: the one before it, or the one after it when
        // the window starts at 0 and first - 1 would wrap round to the largest unsigned value.
        EXPECT_EQ(table->cellAtIndex(first == 0 ? last + 1 : first - 1), nullptr);
    }

    // One phase of finger `id` at the GL point, through the touch dispatcher.
    void touch(unsigned int phase, CCPoint gl, int id = 0)
    {
        // operator[] puts a null entry in the map on first use, and the reference lets the new
        // touch be stored there. Begin, move and end of a finger then carry the same CCTouch
        // object.
        CCTouch *&finger = fingers[id];
        if (!finger) {
            finger = new CCTouch();
        }
        // Touch positions count y from the top of the window, GL points from the bottom: GL y 105
        // becomes 200 - 105 = 95.
        finger->setTouchInfo(id, gl.x, kSide - gl.y);
        CCSet *set = new CCSet();
        set->addObject(finger);
        director->getTouchDispatcher()->touches(set, nullptr, phase);
        set->release();
    }

    CCScene *scene = nullptr;
    LabelSource source{100};
    LoggingTableDelegate delegate;
    std::map<int, CCTouch *> fingers;
};

// ---- Visible cells and placement -----------------------------------------------------------------------------

TEST_F(TableViewTest, CreationFillsTheViewWithOnlyTheVisibleCellsTopEdgeAtTheTop)
{
    CCTableView *table = CCTableView::create(&source, CCSize(100, 100));
    EXPECT_EQ(table->getVerticalFillOrder(), kCCTableViewFillBottomUp);
    EXPECT_EQ(table->getDirection(), kCCScrollViewDirectionVertical);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 100 - 3000) << "the content's top edge at the view's top";
    // Bottom-up: cell 0 at the bottom of the content, so the top of the view shows the last cells.
    expectConsistent(table, 96, 99);
    // The view covers content y 2900 to 3000. Cell 96 spans 2880 to 2910 and is partly in sight,
    // which makes four cells with 97 to 99.
    EXPECT_EQ(source.created, 4);
    EXPECT_EQ(table->dequeueCell(), nullptr) << "nothing recycled yet";
}

TEST_F(TableViewTest, TopDownPutsCellZeroAtTheTop)
{
    CCTableView *table = makeTable(kCCTableViewFillTopDown);
    expectConsistent(table, 0, 3);
    CCTableViewCell *first = table->cellAtIndex(0);
    const CCPoint topLeft = first->convertToWorldSpace(CCPoint(0, kCellHeight));
    // The top edge of cell 0 is content y 3000; with the offset of -2900 and the table at y 50
    // that is 3000 - 2900 + 50 = 150.
    EXPECT_FLOAT_EQ(topLeft.y, 150) << "cell 0's top edge at the view's top";
}

TEST_F(TableViewTest, ScrollingRecyclesCellsAndTheDataSourceReusesThem)
{
    CCTableView *table = makeTable(kCCTableViewFillTopDown);
    const int createdBefore = source.created;
    for (int step = 1; step <= 60; ++step) {
        table->setContentOffset(CCPoint(0, 100 - 3000 + step * 7.25f));
        ASSERT_LE(table->getContainer()->getChildrenCount(), 5u) << "only the visible cells exist";
    }
    // 435 points down from the top: cells 14 to 17 show.
    expectConsistent(table, 14, 17);
    // Four cells are in use at the start and five are the most the view can touch, so one new cell
    // is enough for the whole way. At the end the view shows 435 to 535 points below the top; cell
    // 14 spans 420 to 450 and cell 17 spans 510 to 540.
    EXPECT_LE(source.created - createdBefore, 1) << "cells leaving the view come back through dequeueCell";
    EXPECT_GT(source.reused, 10);
    EXPECT_FALSE(delegate.logOf("recycle").empty());
    EXPECT_GT(delegate.scrolls, 50) << "the table delegate hears every scroll";
}

TEST_F(TableViewTest, OffsetsMapToIndexesAndPastTheLastCellToNone)
{
    ProbeTable *table = new ProbeTable();
    ASSERT_TRUE(table->initWithViewSize(CCSize(100, 100), nullptr));
    table->setDataSource(&source);
    table->reloadData();

    // Bottom-up, y 45 lies in the cell from 30 to 60, index 1. Top-down it is 2955 points from the
    // top, in the cell from 2940 to 2970, index 98. The far edge itself, 3000 bottom-up or 0
    // top-down, still belongs to the last cell. Positions before the first cell answer 0, and
    // those past the last one answer CC_INVALID_INDEX.
    struct Case {
        float y;
        unsigned int bottomUp;
        unsigned int topDown;
    } cases[] = {
        {-5, 0, CC_INVALID_INDEX}, {0, 0, 99}, {45, 1, 98}, {2999, 99, 0}, {3000, 99, 0}, {3001, CC_INVALID_INDEX, 0},
    };
    for (const Case &c : cases) {
        table->setVerticalFillOrder(kCCTableViewFillBottomUp);
        EXPECT_EQ(table->_indexFromOffset(CCPoint(0, c.y)), c.bottomUp) << "bottom-up at " << c.y;
        table->setVerticalFillOrder(kCCTableViewFillTopDown);
        EXPECT_EQ(table->_indexFromOffset(CCPoint(0, c.y)), c.topDown) << "top-down at " << c.y;
    }
    table->release();
}

TEST_F(TableViewTest, AHorizontalTableLaysCellsOutSideBySide)
{
    CCTableView *table = CCTableView::create(&source, CCSize(250, 100));
    table->setDirection(kCCScrollViewDirectionHorizontal);
    table->reloadData();
    EXPECT_FLOAT_EQ(table->getContentSize().width, 100 * kCellWidth);
    EXPECT_FLOAT_EQ(table->getContentOffset().x, 0) << "the content's left edge at the view's left";
    // The third cell spans x 200 to 300 and the view ends at 250, so it is half in sight and has
    // to exist.
    EXPECT_EQ(usedIndexes(table), range(0, 2));
    EXPECT_FLOAT_EQ(table->cellAtIndex(2)->getPosition().x, 200);
}

// ---- Insertion and removal -------------------------------------------------------------------------------------

TEST_F(TableViewTest, InsertingMovesLaterCellsAndTheirIndexesOn)
{
    // The offset stays while the content grows: top-down the cells in sight move up one cell each time,
    // bottom-up the same cells stay in sight.
    struct Case {
        // The offset of -2885 makes the view cover content y 2885 to 2985. Top-down, the first
        // insertion raises the height to 3030, so the view shows 45 to 145 points below the top,
        // cells 1 to 4; the second makes it 3060 and the view 75 to 175, cells 2 to 5. Bottom-up,
        // places are counted from the bottom and do not depend on the height, so the view stays on
        // 96 to 99.
        CCTableViewVerticalFillOrder order;
        const char *name;
        unsigned int insideAt;
        unsigned int afterInside[2];
        unsigned int afterBefore[2];
    } cases[] = {
        {kCCTableViewFillTopDown, "top-down", 1, {1, 4}, {2, 5}},
        {kCCTableViewFillBottomUp, "bottom-up", 97, {96, 99}, {96, 99}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        source = LabelSource(100);
        CCTableView *table = makeTable(c.order);
        // Off the cell boundaries, so that the window is plain.
        const CCPoint offset(0, table->minContainerOffset().y + 15);
        table->setContentOffset(offset);

        // The data changes first, then the table is told. The table turns to the source for the
        // new cell and the count, so in the other order it would see the old entries.
        source.labels.insert(source.labels.begin() + c.insideAt, 1000);
        table->insertCellAtIndex(c.insideAt);
        expectConsistent(table, c.afterInside[0], c.afterInside[1]);
        EXPECT_EQ(table->cellAtIndex(c.insideAt)->getTag(), 1000);

        // Before the window: every cell in sight now stands for the entry before it.
        source.labels.insert(source.labels.begin(), 2000);
        table->insertCellAtIndex(0);
        expectConsistent(table, c.afterBefore[0], c.afterBefore[1]);

        // Scrolling away and back finds the right cells again.
        table->setContentOffset(offset + CCPoint(0, 600));
        table->setContentOffset(offset);
        expectConsistent(table, c.afterBefore[0], c.afterBefore[1]);
        scene->removeChild(table, true);
    }
}

TEST_F(TableViewTest, RemovingRecyclesTheCellAndMovesLaterCellsBack)
{
    CCTableView *table = makeTable(kCCTableViewFillTopDown);
    const float top = table->getContentOffset().y;
    source.labels.erase(source.labels.begin() + 1);
    table->removeCellAtIndex(1);
    EXPECT_EQ(delegate.logOf("recycle").front(), "recycle 1");
    // The content shrank at its top: the view shows cells 0 to 2 below a gap of one cell.
    expectConsistent(table, 0, 2);

    // An entry out of sight: the cells in sight move back too.
    table->setContentOffset(CCPoint(0, top + 310));
    // The offset is -2590 and the height 2970, so the view shows 280 to 380 points below the top:
    // cells 9 to 12. Removing entry 0 makes the height 2940 and the view 250 to 350, cells 8 to
    // 11, which stand for the same four entries as before.
    expectConsistent(table, 9, 12);
    source.labels.erase(source.labels.begin());
    table->removeCellAtIndex(0);
    expectConsistent(table, 8, 11);

    // The last entry, then the only one, can go as well.
    source.labels.pop_back();
    // After pop_back the list's size equals the index the removed entry had: 98 entries become 97,
    // and the last one was at 97.
    table->removeCellAtIndex(static_cast<unsigned int>(source.labels.size()));
    EXPECT_FLOAT_EQ(table->getContainer()->getContentSize().height, kCellHeight * source.labels.size());
    source = LabelSource(1);
    table->reloadData();
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    source.labels.clear();
    table->removeCellAtIndex(0);
    EXPECT_TRUE(usedIndexes(table).empty());
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
}

TEST_F(TableViewTest, InsertingOrRemovingBeyondTheCountChangesNothing)
{
    CCTableView *table = makeTable(kCCTableViewFillTopDown);
    const std::vector<unsigned int> before = usedIndexes(table);
    const float height = table->getContainer()->getContentSize().height;
    const std::size_t asked = source.asked.size();
    for (unsigned int idx : {100u, 150u, CC_INVALID_INDEX}) {
        table->insertCellAtIndex(idx);
        table->removeCellAtIndex(idx);
        table->updateCellAtIndex(idx);
    }
    EXPECT_EQ(usedIndexes(table), before);
    EXPECT_FLOAT_EQ(table->getContainer()->getContentSize().height, height);
    EXPECT_EQ(source.asked.size(), asked);
    EXPECT_TRUE(delegate.log.empty());
}

TEST_F(TableViewTest, AnIndexWithoutACellIsSkippedAndAskedForAgainLater)
{
    source.missing = {1, 2};
    CCTableView *table = makeTable(kCCTableViewFillTopDown);
    table->setContentOffset(CCPoint(0, table->getContentOffset().y + 15));
    // The scroll by half a cell puts 15 to 115 points below the top in view, cells 0 to 3. The
    // source gives null for 1 and 2, and the table must leave them out rather than add null as a
    // child.
    EXPECT_EQ(usedIndexes(table), (std::vector<unsigned int>{0, 3}));
    EXPECT_EQ(table->cellAtIndex(1), nullptr);
    for (CCObject *child : *table->getContainer()->getChildren()) {
        EXPECT_NE(child, nullptr);
    }

    source.missing.clear();
    // Setting the same offset again moves nothing but makes the table go over its visible indexes
    // once more, which is when 1 and 2 are asked for again.
    table->setContentOffset(table->getContentOffset());
    expectConsistent(table, 0, 3);

    // The same for an inserted entry.
    source.labels.insert(source.labels.begin() + 2, 3000);
    source.missing = {2};
    table->insertCellAtIndex(2);
    // The height is now 3030, so the view shows 45 to 145 points below the top: indexes 1 to 4,
    // with 2 left empty. The entry that was at 2 has moved on to 3.
    EXPECT_EQ(usedIndexes(table), (std::vector<unsigned int>{1, 3, 4}));
    EXPECT_EQ(table->cellAtIndex(3)->getTag(), source.labels[3]);
}

// A script's data source answering a negative count hands the table a huge unsigned one.
TEST_F(TableViewTest, ACountThatIsNoCountShowsNoCells)
{
    // Both values are negative when read as a signed int: CC_INVALID_INDEX is -1 and 0x80000000 is
    // the lowest int.
    for (unsigned int bad : {CC_INVALID_INDEX, 0x80000000u}) {
        SCOPED_TRACE(bad);
        struct : LabelSource {
            using LabelSource::LabelSource;
            unsigned int numberOfCellsInTableView(CCTableView *) override { return count; }
            unsigned int count = 0;
        } negative{0};
        negative.count = bad;
        CCTableView *table = CCTableView::create(&negative, CCSize(100, 100));
        ASSERT_NE(table, nullptr);
        table->reloadData();
        table->setContentOffset(CCPoint(0, -50));
        table->updateCellAtIndex(3);
        table->insertCellAtIndex(0);
        EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
        EXPECT_TRUE(negative.asked.empty());
        EXPECT_FLOAT_EQ(table->getContainer()->getContentSize().height, 0);
    }
}

TEST_F(TableViewTest, ATableWithoutADataSourceHasNoCells)
{
    CCTableView *table = CCTableView::create(nullptr, CCSize(100, 100));
    ASSERT_NE(table, nullptr);
    table->reloadData();
    table->insertCellAtIndex(0);
    table->setContentOffset(CCPoint(0, -50));
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
}

// ---- Touches -----------------------------------------------------------------------------------------------------

TEST_F(TableViewTest, TouchSequencesHighlightUnhighlightAndTouchCells)
{
    // Top-down at (50, 50): cell 1 spans world y 90 to 120.
    const CCPoint onCell1(100, 105);
    const float far = 40; // past the drag threshold
    struct Step {
        unsigned int phase;
        CCPoint point;
        int finger;
    };
    // The log is compared whole, so order and absence both count: "touched" comes after
    // "unhighlight", and only in the plain tap. The second finger begins inside the table, at
    // (120, 130), and the first finger's press then ends without a touch. The table covers 50 to
    // 150 both ways, so x 190 and x 20 are outside.
    struct Case {
        const char *name;
        std::vector<Step> steps;
        Lines expected;
    } cases[] = {
        {"a tap", {{CCTOUCHBEGAN, onCell1, 0}, {CCTOUCHENDED, onCell1, 0}},
         {"highlight 1", "unhighlight 1", "touched 1"}},
        {"a drag", {{CCTOUCHBEGAN, onCell1, 0}, {CCTOUCHMOVED, onCell1 + CCPoint(0, far), 0}, {CCTOUCHENDED, onCell1 + CCPoint(0, far), 0}},
         {"highlight 1", "unhighlight 1"}},
        {"a cancelled touch", {{CCTOUCHBEGAN, onCell1, 0}, {CCTOUCHCANCELLED, onCell1, 0}},
         {"highlight 1", "unhighlight 1"}},
        {"a second finger", {{CCTOUCHBEGAN, onCell1, 0}, {CCTOUCHBEGAN, CCPoint(120, 130), 1}, {CCTOUCHENDED, CCPoint(120, 130), 1}, {CCTOUCHENDED, onCell1, 0}},
         {"highlight 1", "unhighlight 1"}},
        {"a release beside the table", {{CCTOUCHBEGAN, onCell1, 0}, {CCTOUCHMOVED, CCPoint(190, 105), 0}, {CCTOUCHENDED, CCPoint(190, 105), 0}},
         {"highlight 1", "unhighlight 1"}},
        {"a touch outside the table", {{CCTOUCHBEGAN, CCPoint(20, 105), 0}, {CCTOUCHENDED, CCPoint(20, 105), 0}}, {}},
    };
    CCTableView *table = makeTable(kCCTableViewFillTopDown);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.log.clear();
        for (const Step &step : c.steps) {
            touch(step.phase, step.point, step.finger);
        }
        EXPECT_EQ(delegate.log, c.expected);
        EXPECT_FALSE(table->isDragging());
        // A drag leaves the content moved, and it may go on moving after the release. The offset
        // is put back and 30 frames pass, so the next case again finds cell 1 under (100, 105);
        // lines logged meanwhile are dropped.
        table->setContentOffset(CCPoint(0, table->minContainerOffset().y));
        for (int i = 0; i < 30; ++i) {
            frame();
        }
        delegate.log.clear();
    }
}

TEST_F(TableViewTest, TouchesPastTheLastCellOrDeclinedByTheViewTouchNoCell)
{
    source = LabelSource(2);
    makeTable(kCCTableViewFillTopDown);
    // Two cells at the top of the view: world y 90 to 150; below them is empty.
    touch(CCTOUCHBEGAN, CCPoint(100, 70));
    touch(CCTOUCHENDED, CCPoint(100, 70));
    EXPECT_TRUE(delegate.log.empty());

    // A finger outside the view while another presses a cell leaves that press alone.
    touch(CCTOUCHBEGAN, CCPoint(100, 135), 0);
    // Unlike the second finger in the test above, this one lands at (10, 10), outside the table,
    // so the press of finger 0 still ends as a tap.
    touch(CCTOUCHBEGAN, CCPoint(10, 10), 1);
    touch(CCTOUCHENDED, CCPoint(100, 135), 0);
    EXPECT_EQ(delegate.log, (Lines{"highlight 0", "unhighlight 0", "touched 0"}));
}

// ---- Script handlers --------------------------------------------------------------------------------------------

TEST_F(TableViewTest, TheTableKeepsAHandlerPerKindAndGivesThemBackWhenItForgetsThem)
{
    testsupport::ScopedRecordingEngine engine;
    CCTableView *table = new CCTableView();
    ASSERT_TRUE(table->initWithViewSize(CCSize(100, 100), nullptr));
    // The kinds run from 0 to 8, nine in all, and a handler number of 100 + kind tells which slot
    // it belongs to: kTableCellTouched is 2, hence 102.
    for (int kind = kTableViewScroll; kind <= kNumberOfCellsInTableView; ++kind) {
        table->registerScriptHandler(100 + kind, kind);
    }
    EXPECT_EQ(table->getScriptHandler(kTableCellTouched), 102);
    EXPECT_EQ(table->getScriptHandler(kNumberOfCellsInTableView), 108);
    table->unregisterAllScriptHandler();
    for (int kind = kTableViewScroll; kind <= kNumberOfCellsInTableView; ++kind) {
        EXPECT_EQ(table->getScriptHandler(kind), 0);
    }
    EXPECT_EQ(engine->count("removeScriptHandler"), 9u);
    // One handler is registered after the others were dropped, so that the final release has
    // something to give back: the tenth removal, of handler 7, comes from the table's destruction.
    table->registerScriptHandler(7, kTableCellSizeAtIndex);
    table->release();
    EXPECT_EQ(engine->log("removeScriptHandler").back(), "removeScriptHandler(7)");
    EXPECT_EQ(engine->count("removeScriptHandler"), 10u);
}

// ---- The id-sorted array -------------------------------------------------------------------------------------------

TEST(ArrayForObjectSorting, KeepsIdsAscendingAndFindsThemById)
{
    CCArrayForObjectSorting *array = new CCArrayForObjectSorting();
    for (unsigned int id : {5u, 1u, 9u, 3u, 0u, 7u}) {
        CCTableViewCell *cell = new CCTableViewCell();
        cell->setIdx(id);
        array->insertSortedObject(cell);
        cell->release();
    }
    std::vector<unsigned int> ids;
    for (unsigned int i = 0; i < array->count(); ++i) {
        ids.push_back(array->sortableAt(i)->getObjectID());
    }
    EXPECT_EQ(ids, (std::vector<unsigned int>{0, 1, 3, 5, 7, 9}));

    EXPECT_EQ(array->objectWithObjectID(7)->getObjectID(), 7u);
    EXPECT_EQ(array->objectWithObjectID(4), nullptr);
    EXPECT_EQ(array->indexOfSortedObject(nullptr), CC_INVALID_INDEX);

    // A stack object that was never inserted serves as the key: removal looks for its id, not for
    // its address. With id 4 nothing matches and the six elements stay; with id 5 the inserted
    // cell goes.
    CCSortedObject key;
    key.setObjectID(4);
    array->removeSortedObject(&key);
    EXPECT_EQ(array->count(), 6u) << "no element carries id 4";
    key.setObjectID(5);
    array->removeSortedObject(&key);
    EXPECT_EQ(array->objectWithObjectID(5), nullptr);
    EXPECT_EQ(array->count(), 5u);
    array->release();
}

} // namespace
