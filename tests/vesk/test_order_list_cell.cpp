// The top-up record cell: its parts made once by the display pass, the order number refitted on every
// pass, the texts of the goods and the amount, and the status table with its "3006" rows; one golden
// holds a cell of each state 1 to 6 (drawn by the view tree at scale 1; text may differ by kTolerance).
#include "OrderListTest.h"

#include "Business/Payment/Subviews/TZMGOrderListCell.h"
#include "OverlayFrame.h"

#include "ui/Compositor.h"
#include "ui/ImageView.h"

using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

namespace {

// Builds record cells from short JSON texts and checks what one display pass makes of them. The
// JSON becomes a model, the model is given to a cell sized like a row, and the forced pass creates
// the parts, which are then found by tag under the content view. The status pictures also depend
// on the pay channel, which is set on the fixture's data source before the cell is drawn. The last
// test stacks six cells in a column, renders them without a window and checks single pixels before
// the whole picture.
const int kTolerance = 24;

std::shared_ptr<TZMGOrderInfoModel> record(const std::string &json)
{
    Json::Value value;
    Json::Reader().parse(json, value);
    auto model = std::make_shared<TZMGOrderInfoModel>();
    model->setValuesWithDictionary(value);
    return model;
}

class OrderListCellTest : public OrderListTest
{
protected:
    // A cell of the screen's row size showing `json`, after one display pass.
    std::shared_ptr<TZMGOrderListCell> drawn(const std::string &json)
    {
        auto cell = TZMGOrderListCell::initWithStyle("orderInfoListCell");
        // Frame and model must be in place before the forced pass, which creates the parts and
        // fills in their texts from the record.
        cell->setFrame(Rect{0, 0, 320, 100});
        cell->setModelData(record(json));
        cell->displayIfNeeded();
        return cell;
    }
    static std::string textOf(const std::shared_ptr<TZMGOrderListCell> &cell, int tag)
    {
        auto view = cell->contentView()->viewWithTag(tag);
        // The marker keeps a part that was never made apart from one whose text is empty, which
        // several cases expect.
        return view ? view->text() : "<none>";
    }
    static std::shared_ptr<View> part(const std::shared_ptr<TZMGOrderListCell> &cell, int tag)
    {
        return cell->contentView()->viewWithTag(tag);
    }
};

TEST_F(OrderListCellTest, PartsAreMadeOnceWhereTheRowPlacesThem)
{
    auto cell = drawn(R"({"order_id":"VK1000000001","goods_name":"元宝","goods_price":6,
                          "create_date":"2023-11-15 09:05:33","order_status":2,"order_status_msg":"充值成功"})");
    const auto content = cell->contentView();
    ASSERT_EQ(content->subviews().size(), 5u) << "card, line, icon, time, badge";
    auto card = part(cell, TZMGOrderListCell::kCardTag);
    ASSERT_TRUE(card);
    // The pieces touch: the icon ends at 43 + 11 = 54, the card's left edge; the badge ends at 239
    // + 70 = 309, as the card does at 54 + 255, and at 7 + 13 = 20, the card's top. The line at
    // 48, one wide, runs through the icon's middle, 48.5.
    expectFrame(*card, Rect{54, 20, 255, 80});
    auto picture = std::static_pointer_cast<host::ui::ImageView>(card)->image();
    ASSERT_TRUE(picture && picture->isStretchable());
    EXPECT_EQ(card->subviews().size(), 6u) << "three captions and three values";
    for (int tag : {10004, 10007, 10002, 10008, 10003, 10009})
        EXPECT_EQ(part(cell, tag)->superview(), card.get()) << tag;

    EXPECT_EQ(textOf(cell, TZMGOrderListCell::kOrderCaptionTag), "订单编号:");
    EXPECT_EQ(textOf(cell, TZMGOrderListCell::kOrderNumberTag), "VK1000000001");
    EXPECT_EQ(textOf(cell, TZMGOrderListCell::kGoodsNameTag), "元宝");
    EXPECT_EQ(textOf(cell, TZMGOrderListCell::kAmountTag), "￥6.00");
    EXPECT_EQ(textOf(cell, TZMGOrderListCell::kTimeTag), "09:05");
    auto badge = part(cell, TZMGOrderListCell::kBadgeTag);
    expectFrame(*badge, Rect{239, 7, 70, 13});
    ASSERT_EQ(badge->subviews().size(), 1u);
    EXPECT_EQ(badge->subviews()[0]->text(), "充值成功");
    expectFrame(*part(cell, TZMGOrderListCell::kIconTag), Rect{43, 37, 11, 11});
    expectFrame(*part(cell, TZMGOrderListCell::kTimelineTag), Rect{48, 0, 1, 100});

    // A one-line number: moved to (78, 8) at its fitted size, the rows 10 apart below it.
    auto number = std::static_pointer_cast<Label>(part(cell, TZMGOrderListCell::kOrderNumberTag));
    EXPECT_EQ(number->frame().x, 78);
    EXPECT_EQ(number->frame().y, 8);
    EXPECT_LE(number->frame().height, 16) << "one line (16 points in the fallback CJK font)";
    const float numberBottom = 8 + number->frame().height;
    // Row positions depend on the fitted number. With a height of 16 it ends at 24, the goods row
    // starts at 34, and after its 12 points and another gap of 10 the amount starts at 56.
    EXPECT_FLOAT_EQ(part(cell, TZMGOrderListCell::kGoodsCaptionTag)->frame().y, numberBottom + 10);
    EXPECT_FLOAT_EQ(part(cell, TZMGOrderListCell::kAmountTag)->frame().y, numberBottom + 10 + 12 + 10);

    // Drawing again adds nothing and keeps every part.
    std::vector<View *> before;
    // Addresses are compared, so a part replaced by an equal new one would be noticed, and so
    // would a changed stacking order.
    for (const auto &child : content->subviews())
        before.push_back(child.get());
    cell->setNeedsDisplay();
    cell->displayIfNeeded();
    std::vector<View *> after;
    for (const auto &child : content->subviews())
        after.push_back(child.get());
    EXPECT_EQ(before, after);
    EXPECT_EQ(card->subviews().size(), 6u);
}

TEST_F(OrderListCellTest, ATwoLineOrderNumberTightensTheRowsBelowIt)
{
    auto cell = drawn(R"({"order_id":"VK2023111509053300000000000042","goods_name":"元宝","goods_price":6})");
    auto number = std::static_pointer_cast<Label>(part(cell, TZMGOrderListCell::kOrderNumberTag));
    // The order number has no spaces to break at, so wrapping by character is what puts it on two
    // lines.
    EXPECT_EQ(number->lineBreakMode(), Label::LineBreakMode::CharWrapping);
    EXPECT_GT(number->frame().height, 30) << "two lines";
    EXPECT_LE(number->frame().width, 320 - 153);
    const float numberBottom = 8 + number->frame().height;
    // The gap shrinks from 10 to 7 once the number needs two lines. At a height of 32 the number
    // ends at 40, the goods row starts at 47 and the amount row at 47 + 12 + 7 = 66.
    EXPECT_FLOAT_EQ(part(cell, TZMGOrderListCell::kGoodsNameTag)->frame().y, numberBottom + 7);
    EXPECT_FLOAT_EQ(part(cell, TZMGOrderListCell::kAmountCaptionTag)->frame().y, numberBottom + 7 + 12 + 7);

    // A later pass refits the number even when its text changed meanwhile.
    number->setText("VK1");
    cell->setNeedsDisplay();
    cell->displayIfNeeded();
    // The model still holds the long number, so a height of one line shows that the pass measures
    // the label's present text and does not write the order number again.
    EXPECT_LE(number->frame().height, 16);
    EXPECT_EQ(number->frame().y, 8);
}

TEST_F(OrderListCellTest, GoodsNamesAndAmounts)
{
    struct Case
    {
        const char *json;
        const char *name;
        const char *amount;
    };
    // An empty goods name gets a substitute text, but a missing one stays blank. The amount
    // normally has two decimals, also when the price is a string or absent; 随心购 keeps just the
    // whole part, cut and not rounded, so 6.99 gives 6. The large price needs double precision: a
    // float near 1000000 moves in steps of 0.0625 and would lose the .01.
    const Case cases[] = {
        {R"({"goods_name":"","goods_price":6})", "该商品名称未知", "￥6.00"},
        {R"({"goods_name":"元宝","goods_price":12.5})", "元宝", "￥12.50"},
        {R"({"goods_name":"元宝","goods_price":"0.07"})", "元宝", "￥0.07"},
        {R"({"goods_name":"随心购","goods_price":6.5})", "随心购", "￥6"},
        {R"({"goods_name":"随心购","goods_price":6.99})", "随心购", "￥6"},
        {R"({"goods_name":"元宝"})", "元宝", "￥0.00"},
        {R"({"goods_price":1000000.01})", "", "￥1000000.01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        auto cell = drawn(c.json);
        EXPECT_EQ(textOf(cell, TZMGOrderListCell::kGoodsNameTag), c.name);
        EXPECT_EQ(textOf(cell, TZMGOrderListCell::kAmountTag), c.amount);
        EXPECT_EQ(textOf(cell, TZMGOrderListCell::kTimeTag), "") << "no readable date, no time";
    }
}

TEST_F(OrderListCellTest, TheStatusTableFollowsTheChannel)
{
    struct Case
    {
        int state;
        const char *channel;
        const char *icon;
        const char *badge;
        const char *message;
    };
    // Channel 3006 matters for states 1 and 5, which show the handling pictures there and the
    // waiting ones on the other channels tried. A state outside 1 to 6, such as 0 or 7, gives
    // empty names and an empty message.
    const Case cases[] = {
        {1, "3006", "payment_ordercircle_handing.png", "payment_orderlist_handing.png", "处理中"},
        {1, "4001", "payment_ordercircle_waiting.png", "payment_orderlist_waiting.png", "等待支付"},
        {2, "3006", "payment_ordercircle_success.png", "payment_orderlist_success.png", "充值成功"},
        {3, "4001", "payment_ordercircle_handing.png", "payment_orderlist_handing.png", "处理中"},
        {4, "4001", "payment_ordercircle_error.png", "payment_orderlist_error.png", "付款成功"},
        {5, "3006", "payment_ordercircle_handing.png", "payment_orderlist_handing.png", "已失效"},
        {5, "2001", "payment_ordercircle_waiting.png", "payment_orderlist_waiting.png", "已失效"},
        {6, "4001", "payment_ordercircle_failure.png", "payment_orderlist_failure.png", "付款失败"},
        {7, "4001", "", "", ""},
        {0, "3006", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " on " + c.channel);
        dataSource->channel = std::string(c.channel);
        auto cell = drawn(R"({"order_status":)" + std::to_string(c.state) + R"(,"order_status_msg":"网关的话"})");
        EXPECT_EQ(cell->getStatusImgNameWithType(0), c.icon);
        EXPECT_EQ(cell->getStatusImgNameWithType(1), c.badge);
        EXPECT_EQ(cell->getStatusImgNameWithType(2), "");
        // getStatusMessage takes its words from the state and channel table, whereas the badge
        // label repeats the record's order_status_msg, so the two may differ.
        EXPECT_EQ(cell->getStatusMessage(), c.message);
        auto icon = std::static_pointer_cast<host::ui::ImageView>(part(cell, TZMGOrderListCell::kIconTag));
        auto badge = std::static_pointer_cast<host::ui::ImageView>(part(cell, TZMGOrderListCell::kBadgeTag));
        EXPECT_EQ(icon->image() != nullptr, *c.icon != '\0');
        EXPECT_EQ(badge->image() != nullptr, *c.badge != '\0');
        EXPECT_EQ(badge->subviews()[0]->text(), "网关的话") << "the badge shows the gateway's wording";
    }
}

TEST_F(OrderListCellTest, GoldenOfStatesOneToSix)
{
    host::DeviceProfile profile = host::DeviceProfile::current();
    profile.pixelWidth = 320;
    profile.pixelHeight = 568;
    profile.scale = 1.0f;
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    writeOrderPictures();
    dataSource->channel = std::string("4001");

    auto column = View::create(Rect{0, 0, 320, 600});
    column->setBackgroundColor(vesk::lightGrey());
    const char *names[] = {"元宝", "", "随心购", "月卡", "元宝", "钻石礼包"};
    for (int state = 1; state <= 6; ++state) {
        auto cell = TZMGOrderListCell::initWithStyle("orderInfoListCell");
        cell->setFrame(Rect{0, (state - 1) * 100.0f, 320, 100});
        // State 3 gets a long number, which brings the two-line layout into the picture; the empty
        // name of state 2 does the same for the substitute text.
        const std::string id = state == 3 ? "VK2023111509053300000000000042" : "VK100000000" + std::to_string(state);
        Json::Value json(Json::objectValue);
        json["order_id"] = id;
        json["goods_name"] = names[state - 1];
        json["goods_price"] = state * 6.5;
        json["create_date"] = "2023-11-15 0" + std::to_string(state) + ":30:00";
        json["order_status"] = state;
        json["order_status_msg"] = std::string("状态") + std::to_string(state);
        auto model = std::make_shared<TZMGOrderInfoModel>();
        model->setValuesWithDictionary(json);
        cell->setModelData(model);
        column->addSubview(cell);
    }
    column->displayIfNeeded();
    const host::RgbaImage image = host::ui::Compositor::renderTree(*column, 320, 600, 1);
    // State 2's icon (success) and state 6's badge (failure) in their own colours, exactly.
    EXPECT_EQ(OverlayFrame::pixel(image, 48, 142), (std::array<int, 4>{40, 180, 70, 255}));
    // Cell 6 starts at y = 500, so this is 6 right and 2 down inside its badge at (239, 7). The
    // icon point before it lies in cell 2, which starts at y = 100: (48, 142) is (5, 5) inside the
    // icon at (43, 37).
    EXPECT_EQ(OverlayFrame::pixel(image, 245, 509), (std::array<int, 4>{90, 10, 10, 255}));
    // The card's frame and its pale left cap, kept 20 points wide.
    EXPECT_EQ(OverlayFrame::pixel(image, 54, 60), (std::array<int, 4>{200, 200, 200, 255}));
    EXPECT_EQ(OverlayFrame::pixel(image, 60, 95), (std::array<int, 4>{255, 248, 225, 255}));
    EXPECT_EQ(OverlayFrame::pixel(image, 300, 95), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(image, "vesk/orders/cells_states_1_to_6.png", kTolerance));
}

} // namespace
