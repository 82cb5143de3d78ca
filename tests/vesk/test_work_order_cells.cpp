// The two work-order cells drawn on their own (a cell is a view; no table is needed): their parts found
// by tag, their frames, texts and pictures, what a second draw keeps, the answers' and questions' text
// rules, and goldens drawn by the view tree at scale 1 (text may differ by kTolerance, the pictures are
// probed exactly). Pictures come from the SDK's fixture bundle, whose "overdue" dot is missing.
#include "VeskScreenTest.h"

#include "Business/CallCenter/Subviews/TZMGCallCenterListCell.h"
#include "Business/CallCenter/Subviews/TZMGCallcenterOtherListCell.h"
#include "CustomUI/TZMGLook.h"
#include "OverlayFrame.h"

#include "text/TextDrawing.h"
#include "ui/Compositor.h"
#include "ui/ImageView.h"

#include <cmath>

using host::ui::ImageView;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

namespace {

// Draws single work-order cells from JSON and inspects the views that the draw leaves behind. A
// JSON string becomes a model through record(), the cell gets its frame and then the model, and a
// forced display makes the parts, which the tests find by tag below the content view. Most of the
// checks rest on one rule: a part is made when it is missing and otherwise kept, so a second draw
// moves parts but leaves their texts alone, except for the answer's parts, which are replaced. The
// list cell takes its pictures from the order's type, the order-style cell from its status. The
// golden tests probe chosen pixels exactly before they compare the whole picture loosely.
const int kTolerance = 24;
using Cell = TZMGCallcenterOtherListCell;
using OrderCell = TZMGCallCenterListCell;

// A parse failure is reported but does not stop the test, so the model is still returned and the
// caller never gets null.
std::shared_ptr<TZMGWorkOrderModel> record(const std::string &json)
{
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(json, value)) << json;
    auto model = std::make_shared<TZMGWorkOrderModel>();
    model->setValuesWithDictionary(value);
    return model;
}

// A work order with these entries (each a reply record holding its text).
std::string withEntries(std::initializer_list<const char *> entries, const std::string &fields = std::string())
{
    // The order of the entries matters to the cell: the first is the question, the second is the
    // answer shown, and later ones are not shown.
    Json::Value replies(Json::arrayValue);
    for (const char *entry : entries) {
        Json::Value reply(Json::objectValue);
        reply["reply_content"] = entry;
        replies.append(reply);
    }
    Json::Value json(Json::objectValue);
    if (!fields.empty())
        Json::Reader().parse(fields, json);
    // Set after the other fields are parsed, so these entries win over any reply list that the
    // fields bring with them.
    json["work_order_replys"] = replies;
    return Json::FastWriter().write(json);
}

// Compares within a thousandth of a point, because frames are worked out in floats. The frame is
// relative to the view's parent, so parts of the panel are checked in the panel's own coordinates.
void expectRect(const View &view, const Rect &expected)
{
    EXPECT_NEAR(view.frame().x, expected.x, 1e-3);
    EXPECT_NEAR(view.frame().y, expected.y, 1e-3);
    EXPECT_NEAR(view.frame().width, expected.width, 1e-3);
    EXPECT_NEAR(view.frame().height, expected.height, 1e-3);
}

// The size of `text` in Arial 12 wrapped within `width`, as the label takes it (whole points).
host::ui::Point arialSize(const std::string &text, float width)
{
    // Mirrors the settings of the cell's question label: Arial 12 with a line count of 0, which
    // means as many lines as the text needs. Both sides are rounded up, so 30.2 would become 31.
    host::text::TextStyle style;
    style.family = "Arial";
    style.size = 12;
    style.lines = 0;
    double w = 0;
    double h = 0;
    host::text::measureWrapped(text, style, width, &w, &h);
    return {static_cast<float>(std::ceil(w)), static_cast<float>(std::ceil(h))};
}

class WorkOrderCellTest : public VeskScreenTest
{
protected:
    template <class C> static std::shared_ptr<C> draw(std::shared_ptr<C> cell, const std::string &json, float height)
    {
        // The frame comes before the display because the parts are placed from the row's size at
        // draw time: a row 320 wide and 100 high gives a panel of 256 by 80.
        cell->setFrame(Rect{0, 0, 320, height});
        cell->setModelData(record(json));
        cell->displayIfNeeded();
        return cell;
    }
    static std::shared_ptr<Cell> drawn(const std::string &json, float height = 100)
    {
        return draw(Cell::initWithStyle("callcenterCell"), json, height);
    }
    static std::shared_ptr<OrderCell> drawnOrder(const std::string &json, float height = 100)
    {
        return draw(OrderCell::initWithStyle("orderCell"), json, height);
    }
    // Marks the cell first, since displayIfNeeded() draws only a view that is marked as needing
    // it. Without the mark, the checks after a redraw could pass on the old state.
    static void redraw(const std::shared_ptr<View> &cell)
    {
        cell->setNeedsDisplay();
        cell->displayIfNeeded();
    }
    // Searches below the content view at every depth, so it also finds labels that sit inside the
    // panel. Gives null when no view has the tag.
    static std::shared_ptr<View> part(const host::ui::TableViewCell &cell, int tag)
    {
        return cell.contentView()->viewWithTag(tag);
    }
    static std::string textOf(const host::ui::TableViewCell &cell, int tag)
    {
        auto view = part(cell, tag);
        // The marker differs from an empty text on purpose: a label showing nothing and a label
        // never made are separate cases in these tests.
        return view ? view->text() : "<none>";
    }
    static std::shared_ptr<host::ui::Image> pictureOf(const host::ui::TableViewCell &cell, int tag)
    {
        auto view = std::dynamic_pointer_cast<ImageView>(part(cell, tag));
        // Null can mean no such part, a part that is no image view, or an image view without a
        // picture. A test that needs to know which must also look at the part itself.
        return view ? view->image() : nullptr;
    }
    // The content view's vertical lines: 1-point-wide children at x 48.
    static int lineCount(const host::ui::TableViewCell &cell)
    {
        // Looks only at direct children of the content view, where the line is placed. A redraw
        // that made a second line would raise the count to 2.
        int lines = 0;
        for (const auto &child : cell.contentView()->subviews())
            lines += child->frame().x == 48 && child->frame().width == 1 ? 1 : 0;
        return lines;
    }
    static std::vector<View *> children(const View &view)
    {
        // Plain pointers that do not keep the views alive: use them only for counting or comparing
        // once the cell has been redrawn.
        std::vector<View *> out;
        for (const auto &child : view.subviews())
            out.push_back(child.get());
        return out;
    }

    // The goldens are drawn at scale 1: the SDK's pictures at half their pixels.
    static void useScaleOne()
    {
        // Starts from the current profile and changes only the screen, so the other device
        // settings stay as the fixture left them. With a scale of 1, 320 by 568 pixels are as many
        // points.
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = 320;
        profile.pixelHeight = 568;
        profile.scale = 1.0f;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
    }
    static std::array<int, 4> pixel(const host::RgbaImage &image, int x, int y)
    {
        return OverlayFrame::pixel(image, x, y);
    }
};

// Remembers the last button and row it was told about and counts the calls, so a test can see both
// that the tap arrived and what came with it.
class RecordingDelegate : public TextDelegate
{
public:
    void clicBtn(const std::shared_ptr<host::ui::Button> &button,
                 const std::optional<host::ui::IndexPath> &indexPath) override
    {
        ++calls;
        sender = button;
        index = indexPath;
    }
    int calls = 0;
    std::shared_ptr<host::ui::Button> sender;
    std::optional<host::ui::IndexPath> index;
};

// ---- the work-order list cell ------------------------------------------------------------------------

TEST_F(WorkOrderCellTest, AnUnansweredOrderShowsItsStatusAboveThePanelsBottom)
{
    auto cell = drawn(withEntries({"充值没到账"}, R"({"order_type":1,"order_type_name":"充值问题","order_status":0,
                                                     "create_date":"2023-11-15 09:07:00"})"));
    auto panel = part(*cell, Cell::kPanelTag);
    ASSERT_TRUE(panel);
    // Worked out from the row: 320 less 54 at the left and 10 at the right gives 256, and 100 less
    // the top 20 gives 80.
    expectRect(*panel, Rect{54, 20, 256, 80});
    EXPECT_EQ(cell->BcellBackgroundImgView, panel);
    auto picture = std::static_pointer_cast<ImageView>(panel)->image();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isStretchable());
    EXPECT_EQ(picture->leftCapWidth(), 10) << "half of the 20-point picture";
    EXPECT_EQ(picture->topCapHeight(), 10);
    EXPECT_TRUE(panel->isUserInteractionEnabled());

    EXPECT_EQ(textOf(*cell, Cell::kQuestionCaptionTag), "问题描述:");
    EXPECT_EQ(textOf(*cell, Cell::kQuestionTag), "充值没到账");
    EXPECT_EQ(textOf(*cell, Cell::kStatusCaptionTag), "状态:");
    EXPECT_EQ(textOf(*cell, Cell::kStatusTag), "未答复");
    // Their tops 17 above the panel's bottom edge.
    expectRect(*part(*cell, Cell::kStatusCaptionTag), Rect{21, 80 - 17, 53, 12});
    expectRect(*part(*cell, Cell::kStatusTag), Rect{61, 80 - 17, 53, 12});
    // With a single entry there is no answer, so neither the separator nor the answer's two labels
    // may have been made.
    for (int tag : {Cell::kSeparatorTag, Cell::kAnswerCaptionTag, Cell::kAnswerTag})
        EXPECT_FALSE(part(*cell, tag)) << tag;
    for (int tag : {Cell::kQuestionCaptionTag, Cell::kQuestionTag, Cell::kStatusCaptionTag, Cell::kStatusTag})
        EXPECT_EQ(part(*cell, tag)->superview(), panel.get()) << tag;

    // The question at (78, 11) at its measured size in Arial 12, within the panel's width less 88.
    auto question = std::static_pointer_cast<Label>(part(*cell, Cell::kQuestionTag));
    // The width left for the text is 256 - 88 = 168. The label starts at 78, so a full line would
    // end at 246, 10 short of the panel's edge.
    const auto size = arialSize("充值没到账", 256 - 88);
    expectRect(*question, Rect{78, 11, size.x, size.y});
    EXPECT_EQ(question->numberOfLines(), 0);
    EXPECT_EQ(question->fontFamily(), "Arial");

    EXPECT_EQ(textOf(*cell, Cell::kTimeTag), "09:07");
    expectRect(*part(*cell, Cell::kTimeTag), Rect{8, 37, 35, 11});
    // The dot begins where the time label ends, 8 + 35 = 43, and ends at 54, where the panel
    // begins. The line at 48 therefore runs behind its middle.
    expectRect(*part(*cell, Cell::kDotTag), Rect{43, 37, 11, 11});
    auto ribbon = part(*cell, Cell::kRibbonTag);
    // The ribbon ends at 310, the same right edge as the panel, and its lower edge at 7 + 13 = 20
    // rests on the panel's top.
    expectRect(*ribbon, Rect{240, 7, 70, 13});
    ASSERT_EQ(ribbon->subviews().size(), 1u);
    EXPECT_EQ(ribbon->subviews()[0]->text(), "充值问题");
    expectRect(*ribbon->subviews()[0], Rect{20, 1.5f, 48, 10});
    EXPECT_EQ(lineCount(*cell), 1);

    // A taller row: the status line follows the panel's bottom.
    cell->setFrame(Rect{0, 0, 320, 150});
    redraw(cell);
    // The panel pointer was taken before the redraw, so this also shows that the same view is
    // resized rather than replaced.
    expectRect(*panel, Rect{54, 20, 256, 130});
    EXPECT_FLOAT_EQ(part(*cell, Cell::kStatusCaptionTag)->frame().y, 130 - 17);
    EXPECT_FLOAT_EQ(part(*cell, Cell::kStatusTag)->frame().y, 130 - 17);
    EXPECT_EQ(cell->contentView()->subviews().back(), part(*cell, Cell::kDotTag)) << "brought to the front";
}

TEST_F(WorkOrderCellTest, AnAnsweredOrderShowsTheFirstAnswerOnly)
{
    auto cell = drawn(withEntries({"问题", "第一条 答复", "第二条答复"}, R"({"order_status":2})"), 140);
    EXPECT_FALSE(part(*cell, Cell::kStatusCaptionTag));
    EXPECT_FALSE(part(*cell, Cell::kStatusTag)) << "made only for one entry";
    EXPECT_EQ(textOf(*cell, Cell::kAnswerCaptionTag), "答复 :");
    EXPECT_EQ(textOf(*cell, Cell::kAnswerTag), "第一条答复");
    EXPECT_FALSE(cell->findViewByText("第二条答复")) << "entry 2 shows nowhere";

    const float questionHeight = part(*cell, Cell::kQuestionTag)->frame().height;
    // The separator and the answer follow the question's measured height, so a longer question
    // pushes them down. The answer's caption begins 10 below the separator.
    expectRect(*part(*cell, Cell::kSeparatorTag), Rect{21, questionHeight + 21, 256 - 21, 0.5f});
    expectRect(*part(*cell, Cell::kAnswerCaptionTag), Rect{21, questionHeight + 31, 53, 12});
    auto answer = std::static_pointer_cast<Label>(part(*cell, Cell::kAnswerTag));
    EXPECT_FLOAT_EQ(answer->frame().x, 78);
    EXPECT_FLOAT_EQ(answer->frame().y, questionHeight + 31);
    EXPECT_EQ(answer->numberOfLines(), 0);

    // Every draw replaces the separator, the caption and the answer: one of each, never more.
    auto panel = part(*cell, Cell::kPanelTag);
    // Counted before the redraws: if a draw added the separator, caption and answer without
    // removing the old ones, three redraws would leave nine views too many.
    const size_t parts = panel->subviews().size();
    for (int i = 0; i < 3; ++i)
        redraw(cell);
    EXPECT_EQ(panel->subviews().size(), parts);
    EXPECT_EQ(textOf(*cell, Cell::kAnswerTag), "第一条答复");
    EXPECT_EQ(lineCount(*cell), 1);
}

TEST_F(WorkOrderCellTest, AnswersRunTogetherButAreMeasuredAsWritten)
{
    struct Case
    {
        const char *written;
        const char *shown;
    };
    // Spaces and line feeds are taken out, while carriage returns and tabs stay. So "a b\nc" shows
    // as "abc", but "\r\n\t" loses only its middle character.
    const Case cases[] = {{"a b\nc", "abc"}, {"  \n", ""}, {"一 二\n\n三 ", "一二三"}, {"\r\n\t", "\r\t"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        auto cell = drawn(withEntries({"问题", c.written}));
        EXPECT_EQ(textOf(*cell, Cell::kAnswerTag), c.shown);
        // The label fits its shown text within the width the written text measured.
        const auto written = arialSize(c.written, 256 - 88);
        EXPECT_LE(part(*cell, Cell::kAnswerTag)->frame().width, written.x);
    }
    // Measured as written: three short lines give the width the run-together text must wrap within.
    auto cell = drawn(withEntries({"问题", "aaaa\nbbbb\ncccc"}));
    // As written, the text is only as wide as one group of four letters. The twelve letters run
    // together do not fit that width, so the label has to wrap and becomes taller than a single
    // line.
    const auto written = arialSize("aaaa\nbbbb\ncccc", 256 - 88);
    const auto oneLine = arialSize("aaaabbbbcccc", 256 - 88);
    auto answer = part(*cell, Cell::kAnswerTag);
    EXPECT_EQ(answer->text(), "aaaabbbbcccc");
    EXPECT_LE(answer->frame().width, written.x);
    EXPECT_GT(answer->frame().height, oneLine.y * 1.5) << "wrapped, not one line";
}

TEST_F(WorkOrderCellTest, QuestionsStatusesAndPictures)
{
    // An empty question has its own text; an absent one (missing, empty or odd replies) leaves it empty.
    EXPECT_EQ(textOf(*drawn(withEntries({""})), Cell::kQuestionTag), "问题描述不详");
    for (const char *json : {R"({"order_status":0})", R"({"work_order_replys":[]})",
                             R"({"work_order_replys":["text"]})", R"({"work_order_replys":[{}]})",
                             R"({"work_order_replys":{"reply_content":"x"}})"}) {
        SCOPED_TRACE(json);
        auto cell = drawn(json);
        EXPECT_EQ(textOf(*cell, Cell::kQuestionCaptionTag), "问题描述:");
        EXPECT_EQ(textOf(*cell, Cell::kQuestionTag), "");
        expectRect(*part(*cell, Cell::kQuestionTag), Rect{78, 11, 0, 0});
        // Asked of the model instead of being listed for each JSON, so the check follows the
        // model's own rule for what counts as an entry.
        const bool oneEntry = cell->modelDataOther()->replyCount() == 1;
        EXPECT_EQ(part(*cell, Cell::kStatusTag) != nullptr, oneEntry) << "status only beside one entry";
        EXPECT_FALSE(part(*cell, Cell::kAnswerTag));
        EXPECT_TRUE(part(*cell, Cell::kRibbonTag) && part(*cell, Cell::kDotTag) && part(*cell, Cell::kTimeTag));
    }
    // Here the question entry is null because the cell was drawn from a record with no replies. A
    // cell that was never drawn answers differently, with an empty record.
    EXPECT_FALSE(drawn(R"({"work_order_replys":[]})")->ply()) << "no question entry";

    struct Case
    {
        int type;
        const char *state;
        bool hasDot;
    };
    // Types 0, 3, 6 and -7 all end at "failure", so it is also the picture for numbers without a
    // case of their own, negative ones included.
    const Case types[] = {{0, "failure", true}, {1, "waiting", true}, {2, "error", true}, {3, "failure", true},
                          {4, "overdue", false}, {5, "success", true}, {6, "failure", true}, {-7, "failure", true}};
    for (const Case &c : types) {
        SCOPED_TRACE(c.type);
        auto cell = drawn(withEntries({"q"}, R"({"order_type":)" + std::to_string(c.type) + "}"));
        // The argument picks the kind of picture, 0 for the dot and 1 for the ribbon, while the
        // state in the name comes from the cell's own record.
        EXPECT_EQ(cell->getStatusImgNameWithType(0), std::string("payment_ordercircle_") + c.state + ".png");
        EXPECT_EQ(cell->getStatusImgNameWithType(1), std::string("payment_orderlist_") + c.state + ".png");
        EXPECT_EQ(cell->getStatusImgNameWithType(2), "");
        EXPECT_EQ(pictureOf(*cell, Cell::kDotTag) != nullptr, c.hasDot) << "the overdue dot is missing";
        EXPECT_TRUE(pictureOf(*cell, Cell::kRibbonTag));
        // The dot's view exists even when its picture is missing, and then its grey background is
        // what shows.
        EXPECT_EQ(part(*cell, Cell::kDotTag)->backgroundColor().r, vesk::lightGrey().r);
    }

    // Only 0, 1 and 2 have texts of their own; every other number tried here, below or above them,
    // shares one text.
    const std::pair<int, const char *> statuses[] = {{0, "未答复"}, {1, "处理中"}, {2, "已答复"}, {3, "充值失败"},
                                                     {5, "充值失败"}, {-1, "充值失败"}};
    for (const auto &status : statuses) {
        // One entry is needed here, because the status label is made only for an order with a
        // single entry.
        auto cell = drawn(withEntries({"q"}, R"({"order_status":)" + std::to_string(status.first) + "}"));
        EXPECT_EQ(cell->getStatusMessage(), status.second);
        EXPECT_EQ(textOf(*cell, Cell::kStatusTag), status.second);
    }

    // The time of day of a readable date only.
    const std::pair<const char *, const char *> dates[] = {{R"("2023-11-15 09:07:00")", "09:07"},
                                                           {R"("2023-11-15 23:59:59")", "23:59"},
                                                           {R"("2023-11-15")", ""},
                                                           {R"("15/11/2023 09:07")", ""},
                                                           {"20231115", ""}};
    for (const auto &date : dates)
        EXPECT_EQ(textOf(*drawn(std::string(R"({"create_date":)") + date.first + "}"), Cell::kTimeTag), date.second)
            << date.first;
}

TEST_F(WorkOrderCellTest, RedrawingAddsNoViewAndAnEmptiedCellShowsTheNewRecord)
{
    auto cell = drawn(withEntries({"旧问题"}, R"({"order_type_name":"旧类型"})"));
    const auto content = cell->contentView();
    const std::vector<View *> before = children(*content);
    EXPECT_EQ(before.size(), 5u) << "line, panel, time, ribbon, dot";
    auto panel = part(*cell, Cell::kPanelTag);
    const size_t panelParts = panel->subviews().size();
    // Cleared by hand first; otherwise the check after the redraws could pass on the value that
    // the first draw had left.
    cell->ClickFlagOpen = false;
    for (int i = 0; i < 3; ++i)
        redraw(cell);
    EXPECT_EQ(children(*content).size(), before.size());
    EXPECT_EQ(panel->subviews().size(), panelParts);
    EXPECT_EQ(lineCount(*cell), 1);
    EXPECT_TRUE(cell->ClickFlagOpen) << "set at every draw";

    // Without emptying, a new record keeps the old texts; once the list screen empties the content view,
    // every part (the line too) is made anew from the new record.
    cell->setModelData(record(withEntries({"新问题"}, R"({"order_type_name":"新类型"})")));
    cell->displayIfNeeded();
    EXPECT_EQ(textOf(*cell, Cell::kQuestionTag), "旧问题");
    // Walks a copy of the list, because each removal takes an entry out of the content view's own
    // list and would upset a loop running over it.
    for (const auto &child : std::vector<std::shared_ptr<View>>(content->subviews()))
        child->removeFromSuperview();
    redraw(cell);
    EXPECT_EQ(textOf(*cell, Cell::kQuestionTag), "新问题");
    EXPECT_TRUE(cell->findViewByText("新类型"));
    EXPECT_EQ(children(*content).size(), before.size());
    EXPECT_EQ(lineCount(*cell), 1);
    // The new line is again the first child, so the parts added after it are drawn over it.
    expectRect(*content->subviews().front(), Rect{48, 0, 1, 100});
}

TEST_F(WorkOrderCellTest, HeightsDetailsAndTheDelegate)
{
    // Not drawn yet, so the next checks see the starting values. After the draw further down, the
    // same cell reports a height of 180 instead of 100.
    auto cell = Cell::initWithStyle("callcenterCell");
    EXPECT_FLOAT_EQ(cell->hieght(), 100) << "before the first draw";
    EXPECT_FLOAT_EQ(cell->cellHeight(std::nullopt, 12), 0);
    EXPECT_FLOAT_EQ(cell->cellHeight(std::string(), 12), 0);
    // No family is set, unlike in arialSize(): cellHeight() measures in the system font and within
    // a fixed 250 points, not within the panel's width.
    host::text::TextStyle system;
    system.size = 12;
    system.lines = 0;
    double w = 0;
    double oneLine = 0;
    host::text::measureWrapped("一行", system, 250, &w, &oneLine);
    EXPECT_FLOAT_EQ(cell->cellHeight(std::string("一行"), 12), static_cast<float>(oneLine));
    // Two words of sixty letters with one space between them cannot share a line of 250 points, so
    // the height must grow past a single line.
    EXPECT_GT(cell->cellHeight(std::string(60, 'x') + " " + std::string(60, 'y'), 12), oneLine * 1.5)
        << "wrapped within 250 points";
    EXPECT_EQ(cell->ply()->toDictionary().size(), 0u) << "an empty reply record before the first draw";
    EXPECT_EQ(cell->buttnTitle, "");

    // No delegate: nothing happens.
    cell->detailsClick(nullptr);

    // The button's title is read from the stored settings under this key, so it has to be stored
    // before the draw that makes the button.
    host::UserDefaultsStore::standard().setString(Cell::kTitleKey, "详细");
    auto delegate = std::make_shared<RecordingDelegate>();
    cell->delegate = delegate;
    cell->index = host::ui::IndexPath{1, 2};
    // Gives 11002, which the button carries as its tag after the draw. The 2 and the 1 are the two
    // numbers of the index path above.
    cell->numtag = 2 + 10000 * 1 + 1000;
    draw(cell, withEntries({"q"}), 100);
    EXPECT_FLOAT_EQ(cell->hieght(), 180);

    // The details button of the draw: placed nowhere, yet it carries the row and reaches the delegate.
    auto button = cell->detailsButtn;
    ASSERT_TRUE(button);
    // The button belongs to no view, so searching the cell for its title finds nothing, and only
    // detailsButtn leads to it. Its frame is still set as though it stood in the panel: 256 - 45 =
    // 211 and 80 - 18 = 62.
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_FALSE(cell->findViewByText("详细"));
    EXPECT_EQ(button->title(), "详细");
    EXPECT_EQ(button->tag(), 11002);
    EXPECT_TRUE(button->isSelected());
    expectRect(*button, Rect{256 - 45, 80 - 18, 35, 13});
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_EQ(delegate->sender, button);
    ASSERT_TRUE(delegate->index);
    EXPECT_EQ(*delegate->index, (host::ui::IndexPath{1, 2}));

    // Gives up the test's reference to the delegate. The cell does not keep it alive, so whoever
    // sets a delegate must hold on to it for as long as calls are wanted.
    delegate.reset();
    EXPECT_TRUE(button->tap()) << "a delegate that went away is not called";
}

// ---- the order-style cell ---------------------------------------------------------------------------

TEST_F(WorkOrderCellTest, OrderStyleCellLinesStatusesAndPictures)
{
    auto cell = drawnOrder(R"({"order_status":0,"order_type_name":"充值问题","create_date":"2023-11-15 09:07:00"})");
    EXPECT_EQ(textOf(*cell, OrderCell::kOrderCaptionTag), "订单编号:");
    EXPECT_EQ(textOf(*cell, OrderCell::kOrderTag), "充值问题");
    EXPECT_EQ(textOf(*cell, OrderCell::kGoodsCaptionTag), "商品名称:");
    EXPECT_EQ(textOf(*cell, OrderCell::kGoodsTag), "充值问题");
    EXPECT_EQ(textOf(*cell, OrderCell::kAmountCaptionTag), "充值金额:");
    EXPECT_EQ(textOf(*cell, OrderCell::kAmountTag), "￥充值问题");
    EXPECT_EQ(textOf(*cell, OrderCell::kTimeTag), "09:07");
    auto ribbon = part(*cell, OrderCell::kRibbonTag);
    ASSERT_EQ(ribbon->subviews().size(), 1u);
    // The ribbon names the order's status in this cell, while the list cell puts the order's type
    // there. Its label is also 10 points narrower, 38 instead of 48.
    EXPECT_EQ(ribbon->subviews()[0]->text(), "未处理");
    expectRect(*ribbon->subviews()[0], Rect{20, 1.5f, 38, 10});
    EXPECT_EQ(cell->getStatusImgNameWithType(0), "payment_ordercircle_failure.png");
    EXPECT_EQ(cell->getStatusImgNameWithType(1), "payment_orderlist_failure.png");
    auto panel = std::static_pointer_cast<ImageView>(part(*cell, OrderCell::kPanelTag));
    ASSERT_TRUE(panel->image());
    EXPECT_FALSE(panel->image()->isStretchable()) << "scaled whole";
    // Written as numbers rather than through the cell's constants, so a renumbered tag is noticed
    // here.
    for (int tag : {10004, 10007, 10002, 10008, 10003, 10009})
        EXPECT_EQ(part(*cell, tag)->superview(), panel.get()) << tag;

    struct Case
    {
        int status;
        const char *state;
        const char *text;
    };
    // The pictures follow the status here, with a table of their own: 4 is "error" and 5
    // "overdue", where the list cell gives 5 to "success". From 3 on the pictures still differ,
    // but the text is the same for all.
    const Case cases[] = {{1, "waiting", "处理中"}, {2, "success", "已处理"}, {3, "handing", "充值失败"},
                          {4, "error", "充值失败"},   {5, "overdue", "充值失败"}, {6, "failure", "充值失败"},
                          {-2, "failure", "充值失败"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        auto other = drawnOrder(R"({"order_status":)" + std::to_string(c.status) + "}");
        EXPECT_EQ(other->getStatusImgNameWithType(0), std::string("payment_ordercircle_") + c.state + ".png");
        EXPECT_EQ(other->getStatusImgNameWithType(1), std::string("payment_orderlist_") + c.state + ".png");
        EXPECT_EQ(other->getStatusImgNameWithType(-1), "");
        EXPECT_EQ(other->getStatusMessage(), c.text);
        EXPECT_EQ(part(*other, OrderCell::kRibbonTag)->subviews()[0]->text(), c.text);
        EXPECT_EQ(pictureOf(*other, OrderCell::kDotTag) != nullptr, c.status != 5) << "the overdue dot is missing";
    }

    // An empty name has the fallback on the second line, an empty first line and a bare currency sign;
    // an absent one leaves the second line empty too.
    auto blank = drawnOrder(R"({"order_type_name":""})");
    EXPECT_EQ(textOf(*blank, OrderCell::kOrderTag), "");
    EXPECT_EQ(textOf(*blank, OrderCell::kGoodsTag), "该商品名称未知");
    EXPECT_EQ(textOf(*blank, OrderCell::kAmountTag), "￥");
    // With no name in the record, the fallback text is not used: it is kept for a name that is
    // present but empty.
    auto absent = drawnOrder(R"({"order_status":1})");
    EXPECT_EQ(textOf(*absent, OrderCell::kGoodsTag), "");
    EXPECT_EQ(textOf(*absent, OrderCell::kAmountTag), "￥");
}

TEST_F(WorkOrderCellTest, OrderStylePanelStaysSeventyHighAndRedrawsAddNothing)
{
    // The heights run from a row too low for the panel to one far taller. The panel keeps its 70
    // in each of them, and the line ends at 20 + 70 = 90, level with the panel's bottom.
    for (float height : {40.0f, 90.0f, 100.0f, 250.0f}) {
        SCOPED_TRACE(height);
        auto cell = drawnOrder(R"({"order_status":2,"order_type_name":"月卡"})", height);
        expectRect(*part(*cell, OrderCell::kPanelTag), Rect{54, 20, 256, 70});
        expectRect(*part(*cell, OrderCell::kRibbonTag), Rect{240, 7, 70, 13});
        expectRect(*part(*cell, OrderCell::kDotTag), Rect{43, 37, 11, 11});
        EXPECT_EQ(lineCount(*cell), 1);
        expectRect(*cell->contentView()->subviews().front(), Rect{48, 0, 1, 90});
    }
    auto cell = drawnOrder(R"({"order_status":2,"order_type_name":"月卡"})");
    const auto content = cell->contentView();
    const size_t before = content->subviews().size();
    EXPECT_EQ(before, 5u);
    // A different status and name, so that a draw which rewrote the texts of existing labels would
    // show. The old name must stay, and the number of views must not grow.
    cell->setModelData(record(R"({"order_status":4,"order_type_name":"钻石"})"));
    cell->displayIfNeeded();
    redraw(cell);
    EXPECT_EQ(content->subviews().size(), before);
    EXPECT_EQ(lineCount(*cell), 1);
    EXPECT_EQ(textOf(*cell, OrderCell::kOrderTag), "月卡") << "texts are set when their labels are made";
    EXPECT_EQ(content->subviews().back(), part(*cell, OrderCell::kDotTag));
    // A wider row moves the ribbon with it.
    cell->setFrame(Rect{0, 0, 400, 100});
    redraw(cell);
    // Ribbon and panel are placed again at each draw from the row's width: 400 - 80 = 320 for the
    // ribbon's left edge and 400 - 64 = 336 for the panel's width.
    expectRect(*part(*cell, OrderCell::kRibbonTag), Rect{320, 7, 70, 13});
    expectRect(*part(*cell, OrderCell::kPanelTag), Rect{54, 20, 336, 70});
}

// ---- goldens ----------------------------------------------------------------------------------------

TEST_F(WorkOrderCellTest, GoldensOfOneEntryAndThreeEntries)
{
    // Comes before any cell is made, so that the pictures are loaded and the parts laid out and
    // drawn under the same scale.
    useScaleOne();
    // The JSON strings are kept in the table because the colour checks after the loop draw the
    // same two records again. Three entries get a taller row, which leaves room for the answer
    // under the question.
    const struct
    {
        const char *golden;
        std::string json;
        float height;
    } rows[] = {
        {"vesk/workorders/one_entry.png",
         withEntries({"充值 100 元没有到账"}, R"({"order_type":1,"order_type_name":"充值问题","order_status":0,
                                                  "create_date":"2023-11-15 09:07:00"})"),
         100},
        {"vesk/workorders/three_entries.png",
         withEntries({"账号登录不上", "请重新 登录\n再试一次", "第二条答复"},
                     R"({"order_type":5,"order_type_name":"账号问题","order_status":2,
                         "create_date":"2023-11-15 18:30:00"})"),
         140},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.golden);
        auto cell = drawn(row.json, row.height);
        const host::RgbaImage image =
            host::ui::Compositor::renderTree(*cell, 320, static_cast<int>(row.height), 1);
        // The probes must match exactly and say which part is wrong. The golden comparison at the
        // end of the loop allows for differences in text drawing and could let a small colour
        // change through.
        EXPECT_EQ(pixel(image, 5, 5), (std::array<int, 4>{240, 240, 240, 255})) << "panel grey";
        EXPECT_EQ(pixel(image, 48, 90), (std::array<int, 4>{162, 162, 162, 255})) << "the line";
        EXPECT_EQ(pixel(image, 54, 60), (std::array<int, 4>{150, 150, 150, 255})) << "the panel's frame";
        EXPECT_EQ(pixel(image, 55, 60), (std::array<int, 4>{255, 255, 255, 255})) << "its 2 pixels are 1 point";
        // The panel covers x 54 to 309. A frame of one pixel at both ends shows that the picture's
        // caps kept their size while only its middle was stretched.
        EXPECT_EQ(pixel(image, 309, 60), (std::array<int, 4>{150, 150, 150, 255})) << "kept at the right";
        EXPECT_EQ(pixel(image, 290, 75), (std::array<int, 4>{255, 255, 255, 255})) << "stretched inside";
        EXPECT_TRUE(testsupport::matchesGolden(image, row.golden, kTolerance));
    }
    // The dots and ribbons in their pictures' colours: waiting for type 1, success for type 5.
    auto waiting = drawn(rows[0].json, 100);
    const host::RgbaImage first = host::ui::Compositor::renderTree(*waiting, 320, 100, 1);
    // The middle of the dot, which covers x 43 to 53 and y 37 to 47. The line also passes through
    // x 48, so a dot drawn beneath it would fail here.
    EXPECT_EQ(pixel(first, 48, 42), (std::array<int, 4>{0, 140, 230, 255})) << "the dot over the line";
    // Inside the ribbon but left of its label, which begins at 240 + 20 = 260, so no letter can
    // touch this pixel.
    EXPECT_EQ(pixel(first, 245, 9), (std::array<int, 4>{0, 100, 180, 255}));
    auto success = drawn(rows[1].json, 140);
    const host::RgbaImage second = host::ui::Compositor::renderTree(*success, 320, 140, 1);
    EXPECT_EQ(pixel(second, 48, 42), (std::array<int, 4>{40, 180, 70, 255}));
    EXPECT_EQ(pixel(second, 245, 9), (std::array<int, 4>{20, 140, 50, 255}));
}

TEST_F(WorkOrderCellTest, GoldenOfOrderStyleCells)
{
    useScaleOne();
    // A plain grey view stands in for the table, with the cells stacked 100 apart. The grey shows
    // wherever a cell leaves its background open.
    auto column = View::create(Rect{0, 0, 320, 300});
    column->setBackgroundColor(vesk::lightGrey());
    // The rows cover a normal record, one with an empty name and one with a date that cannot be
    // read. Statuses 3 and 5 add a picture of their own and a missing one.
    const char *rows[] = {R"({"order_status":0,"order_type_name":"充值问题","create_date":"2023-11-15 09:07:00"})",
                          R"({"order_status":3,"order_type_name":"","create_date":"2023-11-15 10:15:00"})",
                          R"({"order_status":5,"order_type_name":"账号问题","create_date":"bad"})"};
    for (int i = 0; i < 3; ++i) {
        auto cell = OrderCell::initWithStyle("orderCell");
        cell->setFrame(Rect{0, i * 100.0f, 320, 100});
        cell->setModelData(record(rows[i]));
        column->addSubview(cell);
    }
    // One call on the parent displays all three cells, which are not drawn one by one as in the
    // other tests.
    column->displayIfNeeded();
    const host::RgbaImage image = host::ui::Compositor::renderTree(*column, 320, 300, 1);
    EXPECT_EQ(pixel(image, 48, 42), (std::array<int, 4>{120, 20, 20, 255})) << "status 0: the failure dot";
    EXPECT_EQ(pixel(image, 48, 142), (std::array<int, 4>{250, 160, 0, 255})) << "status 3: the handing dot";
    // The line passes through this point as well, so grey here means that the dot's view still
    // covers the line although it has no picture.
    EXPECT_EQ(pixel(image, 48, 242), (std::array<int, 4>{240, 240, 240, 255})) << "status 5: no dot picture";
    // Belongs to the second cell, whose ribbon covers y 107 to 119. Its label ends at 240 + 20 +
    // 38 = 298, so x 300 is clear of the text.
    EXPECT_EQ(pixel(image, 300, 109), (std::array<int, 4>{200, 120, 0, 255})) << "status 3: the handing ribbon";
    // Four points inside the panel's left edge and still frame: the whole picture is enlarged
    // here, frame included. In the list cell the frame is one point wide and x 55 is already
    // white.
    EXPECT_EQ(pixel(image, 58, 60), (std::array<int, 4>{150, 150, 150, 255})) << "the panel's frame, scaled";
    EXPECT_EQ(pixel(image, 48, 95), (std::array<int, 4>{240, 240, 240, 255})) << "the line ends at 90";
    EXPECT_TRUE(testsupport::matchesGolden(image, "vesk/workorders/order_style_cells.png", kTolerance));
}

} // namespace
