// The reusable question-type sheet: its parts in the host view with their tags, frames and transitions,
// hiding by a dim tap or by confirm (dim at once, panel 0.3 s later), the choice confirm works out from
// the client's rows, and hiding with no host view set.
#include "NoticeViewTest.h"

#include "Business/CallCenter/Subviews/TZMGCallCenterQuestionTypeSelectView.h"

using host::ui::PickerView;
using host::ui::Rect;
using host::ui::View;
using Sheet = TZMGCallCenterQuestionTypeSelectView;

namespace {

// Sets just the name, which is both what the picker shows as a row title and what the tests
// compare the chosen type by.
std::shared_ptr<TZMGWorkOrderTypeInfoModel> type(const std::string &name)
{
    auto model = std::make_shared<TZMGWorkOrderTypeInfoModel>();
    model->setValue("order_type_name", name);
    return model;
}

// The client: the types as the data source, and the picker's rows.
class Client : public TZMGCallCenterWorkOrderQuestionTypeViewDataSource,
               public TZMGCallCenterWorkOrderQuestionTypeViewDelegate,
               public host::ui::PickerViewDataSource,
               public host::ui::PickerViewDelegate
{
public:
    // The sheet's data source and the picker's rows read this same list, so a selected row number
    // is also an index into the array behind the choice. After a change the picker needs a reload
    // to see the new rows.
    std::vector<std::shared_ptr<TZMGWorkOrderTypeInfoModel>> types;
    std::vector<std::shared_ptr<TZMGWorkOrderTypeInfoModel>> getWorkOrderQuestionTypeViewQuestionTypeArray() override
    {
        return types;
    }
    int numberOfRowsInPickerView(PickerView &) override { return static_cast<int>(types.size()); }
    // The row must be at least 0 and below the count given by numberOfRowsInPickerView. With the
    // fixture's three types, row 2 gives "其他问题".
    std::string titleForRow(PickerView &, int row) override
    {
        return types[static_cast<size_t>(row)]->order_type_name().asString();
    }
};

// Puts a sheet, a client with three types and a 320 by 480 host view into the main window. The
// client serves the sheet and the picker alike, and the tests find the sheet's parts in the host
// by tag and move time on with step.
class QuestionTypeSheetTest : public VeskScreenTest
{
protected:
    void SetUp() override
    {
        VeskScreenTest::SetUp();
        host::ui::Window::main().setFrame(Rect{0, 0, 320, 480});
        host = View::create(Rect{0, 0, 320, 480});
        host::ui::Window::main().addSubview(host);
        client = std::make_shared<Client>();
        client->types = {type("充值问题"), type("账号问题"), type("其他问题")};
        sheet = Sheet::create();
        sheet->setDataSource(client);
        sheet->setDelegate(client);
        // This is separate from the view passed to showInView: it is the one hiding searches for
        // the parts, as the last test shows by setting it to null.
        sheet->setView(host);
    }

    // Shown, with the client's rows put into the picker.
    void show()
    {
        // The picker is available only once the sheet is shown and goes away with its panel, so
        // the source and delegate are attached after every showing, followed by a reload to fetch
        // the rows.
        sheet->showInView(host);
        auto picker = sheet->questionsPickerView();
        ASSERT_TRUE(picker);
        picker->setDataSource(client);
        picker->setDelegate(client);
        picker->reloadAllComponents();
    }

    std::shared_ptr<View> host;
    std::shared_ptr<Client> client;
    std::shared_ptr<Sheet> sheet;
};

TEST_F(QuestionTypeSheetTest, ShowsItsPartsInTheHostByTag)
{
    show();
    auto dim = host->viewWithTag(100001);
    auto picker = std::dynamic_pointer_cast<PickerView>(host->viewWithTag(100002));
    auto panel = host->viewWithTag(100003);
    ASSERT_TRUE(dim && picker && panel);
    expectFrame(*dim, Rect{0, 0, 320, 480 - 64});
    EXPECT_EQ(dim->alpha(), 0.5f);
    // alpha is the value the animation ends at and is 0.5 from the start, while presentationAlpha
    // is what is on screen at the moment and reaches 0.5 only after the 0.3 s step.
    EXPECT_EQ(dim->presentationAlpha(), 0.0f) << "the dimming starts transparent";
    step(0.3);
    EXPECT_EQ(dim->presentationAlpha(), 0.5f);

    // The panel starts at 480 - 216 - 44 = 220 and is 260 high, so it ends at the bottom edge,
    // 480. The picker's y of 44 is relative to the panel and places it right under the 44 high bar
    // holding the confirm button.
    expectFrame(*panel, Rect{0, 480 - 216 - 44, 320, 216 + 44});
    EXPECT_EQ(picker->superview(), panel.get());
    expectFrame(*picker, Rect{0, 44, 320, 216});
    EXPECT_EQ(picker->alpha(), 1.0f);
    ASSERT_EQ(panel->transitions().size(), 1u);
    EXPECT_EQ(panel->transitions()[0].direction, "fromTop");
    EXPECT_EQ(panel->transitions()[0].key, "TZMGCallCenterQuestionTypeSelectViewShow");
    EXPECT_EQ(panel->transitions()[0].timing, "easeInEaseOut");
    auto confirm = panel->findViewByText("确认");
    ASSERT_TRUE(confirm);
    expectFrame(*confirm, Rect{320 - 60, 5, 50, 34});
    expectFrame(*confirm->superview(), Rect{0, 0, 320, 44});
    EXPECT_EQ(picker->titleForRow(2), "其他问题") << "rows are the client's";
}

TEST_F(QuestionTypeSheetTest, ADimTapAndConfirmHideAlike)
{
    // Both rounds use the same sheet, so the second one also proves that a hidden sheet can be
    // shown again.
    for (const char *how : {"tap", "confirm"}) {
        SCOPED_TRACE(how);
        show();
        auto panel = host->viewWithTag(100003);
        auto picker = host->viewWithTag(100002);
        if (std::string(how) == "tap") {
            // The point lies on the dimming and clear of the panel, since 100 is above the panel's
            // top at 220.
            ASSERT_TRUE(host::ui::Window::main().tapAt(host::ui::Point{160, 100}));
        } else {
            // Row 1 is the second type, so confirm has to return "账号问题" and not simply the first
            // entry.
            sheet->questionsPickerView()->scrollToRow(1);
            auto chosen = sheet->confirmButtonClicked();
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->order_type_name(), Json::Value("账号问题"));
        }
        EXPECT_FALSE(host->viewWithTag(100001)) << "the dimming goes at once";
        EXPECT_EQ(picker->alpha(), 0.0f);
        EXPECT_EQ(panel->alpha(), 0.0f);
        // The showing transition is still first in the list, hence back() for the one added by
        // hiding.
        EXPECT_EQ(panel->transitions().back().direction, "fromBottom");
        EXPECT_EQ(panel->transitions().back().key, "TZMGCallCenterQuestionTypeSelectViewHide");
        // At 0.25 s the 0.3 s delay is still running; the next step brings the total to 0.35 s and
        // the panel is gone.
        step(0.25);
        EXPECT_EQ(panel->superview(), host.get()) << "the panel stays for its transition";
        step(0.1);
        EXPECT_EQ(panel->superview(), nullptr);
        // The test's own references would keep the panel and picker alive after they left the
        // host, so they are released before asking the sheet whether it still has a picker.
        panel.reset();
        picker.reset();
        EXPECT_FALSE(sheet->questionsPickerView()) << "the picker went with its panel";
    }
}

TEST_F(QuestionTypeSheetTest, ConfirmWithoutATypeOnlyHides)
{
    client->types.clear();
    show();
    EXPECT_FALSE(sheet->confirmButtonClicked()) << "an empty array";
    EXPECT_FALSE(host->viewWithTag(100001));

    // Types there, but the picker has no rows and so no selected row.
    client->types = {type("充值问题")};
    show();
    // Taking the data source away and reloading leaves no selected row, although the client still
    // has one type. The null choice below therefore comes from the row -1, not from an empty
    // array.
    sheet->questionsPickerView()->setDataSource(std::weak_ptr<host::ui::PickerViewDataSource>());
    sheet->questionsPickerView()->reloadAllComponents();
    ASSERT_EQ(sheet->questionsPickerView()->selectedRow(), -1);
    EXPECT_FALSE(sheet->confirmButtonClicked());
    step(0.4);
    EXPECT_FALSE(host->viewWithTag(100003));
}

TEST_F(QuestionTypeSheetTest, HidingWithoutAHostViewFindsNothing)
{
    sheet->setView(nullptr);
    show();
    sheet->backgroundViewTapped();
    // The choice depends on the client's array and the picker's row, not on the host view, so it
    // is returned even though nothing can be hidden.
    EXPECT_TRUE(sheet->confirmButtonClicked()) << "the choice is still worked out";
    // Waiting 0.5 s goes past the 0.3 s delay, so a removal that was merely late would show up
    // here.
    step(0.5);
    EXPECT_TRUE(host->viewWithTag(100001)) << "the sheet stays on screen";
    EXPECT_TRUE(host->viewWithTag(100003));
    // Once the client names the host, the dim tap hides it.
    sheet->setView(host);
    sheet->backgroundViewTapped();
    EXPECT_FALSE(host->viewWithTag(100001));
}

} // namespace
