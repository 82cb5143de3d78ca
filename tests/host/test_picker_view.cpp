// The one-column picker: its fixed height, rows from the data source and titles from the delegate, the
// selected row through reloads, programmatic selection (silent) against the player's scrolls (told),
// drags and taps on the wheel, and a delegate that goes away.
#include "ui/PickerView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

using namespace host::ui;

namespace {

class Rows : public PickerViewDataSource, public PickerViewDelegate
{
public:
    std::vector<std::string> titles;
    std::vector<int> told;
    int numberOfRowsInPickerView(PickerView &) override { return static_cast<int>(titles.size()); }
    std::string titleForRow(PickerView &, int row) override { return titles.at(static_cast<size_t>(row)); }
    void didSelectRow(PickerView &, int row) override { told.push_back(row); }
};

class PickerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clear();
        Window::main().setFrame(Rect{0, 0, 320, 480});
        rows = std::make_shared<Rows>();
        rows->titles = {"充值问题", "账号问题", "其他问题", "建议"};
        picker = PickerView::create(Rect{0, 0, 320, 480});
        picker->setDataSource(rows);
        picker->setDelegate(rows);
    }
    void TearDown() override { clear(); }
    static void clear()
    {
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }

    std::shared_ptr<Rows> rows;
    std::shared_ptr<PickerView> picker;
};

TEST_F(PickerViewTest, KeepsItsStandardHeightWhateverFrameItIsGiven)
{
    EXPECT_EQ(picker->frame().height, PickerView::kStandardHeight);
    picker->setFrame(Rect{0, 44, 480, 100});
    EXPECT_EQ(picker->frame().y, 44);
    EXPECT_EQ(picker->frame().width, 480);
    EXPECT_EQ(picker->frame().height, 216);
    // A parent that grows in height does not stretch it either.
    auto parent = View::create(Rect{0, 0, 320, 300});
    parent->addSubview(picker);
    picker->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    parent->setFrame(Rect{0, 0, 400, 600});
    EXPECT_EQ(picker->frame().height, 216);
    EXPECT_EQ(picker->frame().width, 560);
}

TEST_F(PickerViewTest, RowsComeFromTheDataSourceAndTheSelectionSurvivesReloads)
{
    EXPECT_EQ(picker->numberOfRows(), 0) << "nothing before the first reload";
    EXPECT_EQ(picker->selectedRow(), -1);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRows(), 4);
    EXPECT_EQ(picker->titleForRow(1), "账号问题");
    EXPECT_EQ(picker->titleForRow(4), "");
    EXPECT_EQ(picker->titleForRow(-1), "");
    EXPECT_EQ(picker->selectedRow(), 0) << "rows appearing in an empty picker select the first";

    EXPECT_TRUE(picker->selectRow(3, false));
    EXPECT_TRUE(rows->told.empty()) << "a row set by code is not told";
    for (int bad : {-1, 4})
        EXPECT_FALSE(picker->selectRow(bad, false)) << bad;
    EXPECT_EQ(picker->selectedRow(), 3);

    rows->titles = {"a", "b"};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRow(), 1) << "fewer rows move the selection to the last";
    rows->titles.clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRow(), -1);
    EXPECT_FALSE(picker->scrollToRow(0));
    EXPECT_TRUE(rows->told.empty());
}

TEST_F(PickerViewTest, ThePlayersScrollsAndTapsAreToldOncePerRowReached)
{
    picker->reloadAllComponents();
    Window::main().addSubview(picker);
    picker->setFrame(Rect{0, 100, 320, 0});

    EXPECT_TRUE(picker->scrollToRow(2));
    EXPECT_EQ(rows->told, (std::vector<int>{2}));

    // Dragging up by two rows brings the rows below into the middle, clamped to the last.
    const float middle = 100 + 108;
    Window::main().sendTouch(TouchPhase::Began, 1, Point{160, middle});
    Window::main().sendTouch(TouchPhase::Moved, 1, Point{160, middle - 40});
    Window::main().sendTouch(TouchPhase::Ended, 1, Point{160, middle - 64});
    EXPECT_EQ(picker->selectedRow(), 3);
    EXPECT_EQ(rows->told, (std::vector<int>{2, 3}));

    // A tap two rows above the middle scrolls there; a tap on the middle row tells nothing.
    EXPECT_TRUE(Window::main().tapAt(Point{160, middle - 2 * PickerView::kRowHeight}));
    EXPECT_EQ(picker->selectedRow(), 1);
    EXPECT_TRUE(Window::main().tapAt(Point{160, middle}));
    EXPECT_EQ(rows->told, (std::vector<int>{2, 3, 1}));

    // Without a delegate the wheel still turns.
    rows.reset();
    EXPECT_TRUE(picker->scrollToRow(0));
    EXPECT_EQ(picker->selectedRow(), 0);
}

} // namespace
