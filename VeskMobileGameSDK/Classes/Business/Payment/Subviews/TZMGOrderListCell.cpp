/*
 * Draws one top-up record as a timeline row: time and state icon on the left, a card with order
 * number, goods and amount, and a state badge at the right. setModelData keeps the record and asks
 * for a display pass. drawRect then looks up each part by tag and makes and fills those it does
 * not find; only the order number is measured and placed again on every pass. Vertical positions
 * chain downwards, from the order number to the goods name and from there to the amount.
 */
#include "Business/Payment/Subviews/TZMGOrderListCell.h"

#include "Common/StringUtils.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/TZMGLook.h"
#include "CustomUI/TZMGViewFactories.h"

#include "text/TextDrawing.h"
#include "ui/ImageView.h"

#include <algorithm>
#include <cmath>

using host::ui::ImageView;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

namespace {

// The row's spacing below a one-line order number; a taller (two-line) one leaves less room.
const float kOneLineHeight = 15.0f;
const float kSpacingOneLine = 10.0f;
// Two lines need the tighter gap to stay inside the 80-point card. With 15-point lines the number
// ends at 38, the goods name spans 45 to 57 and the amount 64 to 76; gaps of 10 would push the
// amount to 82.
const float kSpacingTwoLines = 7.0f;

std::string textOf(const Json::Value &value)
{
    return vesk::scalarText(value).value_or(std::string());
}

std::shared_ptr<Label> systemLabel(const std::string &text, const Rect &frame, int r, int g, int b, float size)
{
    std::shared_ptr<Label> label = Label::create(text, frame);
    label->setFont(std::string(), size);
    label->setTextColor(vesk::rgb255(r, g, b));
    label->setBackgroundColor(host::ui::Color::clear());
    return label;
}

// Captions run from x = 21 to 74, which leaves 4 points before the values at x = 78.
std::shared_ptr<Label> caption(const std::string &text, float y, int tag)
{
    std::shared_ptr<Label> label = systemLabel(text, Rect{21, y, 53, 12}, 120, 120, 120, 12);
    label->setTag(tag);
    return label;
}

std::shared_ptr<Label> boldValue(const std::string &text, const Rect &frame, int r, int g, int b, int tag)
{
    std::shared_ptr<Label> label = TZMGLabelFactory::boldLabelWithFontSize(12, frame);
    label->setTextColor(vesk::rgb255(r, g, b));
    label->setText(text);
    label->setTag(tag);
    return label;
}

// The result is in the coordinates of the view's parent, so it can place siblings only.
float bottomOf(const View &view)
{
    return view.frame().y + view.frame().height;
}

// No lookup for a state without a picture.
std::shared_ptr<host::ui::Image> statusImage(const std::string &name)
{
    return name.empty() ? nullptr : vesk::imageNamedFromTZMGBundle(name);
}

// What counts as one line of the order number: 15 points, or a line of its font where that is taller
// (the fallback CJK font's 12-point line is 16), so that one line always keeps the wider spacing.
float oneLineHeight(const Label &label)
{
    host::text::TextStyle style;
    style.family = label.fontFamily();
    style.size = label.fontSize();
    style.bold = label.isBold();
    double height = 0;
    host::text::measureText("0", style, nullptr, &height);
    return std::max(kOneLineHeight, static_cast<float>(std::ceil(height)));
}

// An absent channel counts as a different one. The answer affects the pictures of states 1 and 5
// and the message of state 1.
bool channelIs3006()
{
    const vesk::Text channel = TZMGGameInfo::sharedInstance()->channelID();
    return channel && *channel == "3006";
}

} // namespace

std::shared_ptr<TZMGOrderListCell> TZMGOrderListCell::initWithStyle(const std::string &reuseIdentifier)
{
    return std::shared_ptr<TZMGOrderListCell>(new TZMGOrderListCell(reuseIdentifier));
}

TZMGOrderListCell::TZMGOrderListCell(const std::string &reuseIdentifier) : TableViewCell(reuseIdentifier)
{
    setBackgroundColor(vesk::lightGrey());
    contentView()->setBackgroundColor(vesk::lightGrey());
}

bool TZMGOrderListCell::isKindOfClass(const std::string &className) const
{
    return className == "TZMGOrderListCell" || TableViewCell::isKindOfClass(className);
}

// The record is shared, not copied. With a null record the next display pass returns before it
// touches any part.
void TZMGOrderListCell::setModelData(const std::shared_ptr<TZMGOrderInfoModel> &record)
{
    m_record = record;
    setNeedsDisplay();
}

// Kind 0 names the timeline icon and kind 1 the badge: state 2 gives
// "payment_ordercircle_success.png" or "payment_orderlist_success.png". No record, another kind or
// an unlisted state gives an empty name, which statusImage turns into no picture.
std::string TZMGOrderListCell::getStatusImgNameWithType(int32_t kind) const
{
    if (!m_record || (kind != 0 && kind != 1))
        return std::string();
    const char *state = nullptr;
    switch (m_record->order_status()) {
    case 1: state = channelIs3006() ? "handing" : "waiting"; break;
    case 2: state = "success"; break;
    case 3: state = "handing"; break;
    case 4: state = "error"; break;
    case 5: state = channelIs3006() ? "handing" : "waiting"; break;
    case 6: state = "failure"; break;
    default: return std::string();
    }
    return std::string(kind == 0 ? "payment_ordercircle_" : "payment_orderlist_") + state + ".png";
}

std::string TZMGOrderListCell::getStatusMessage() const
{
    if (!m_record)
        return std::string();
    switch (m_record->order_status()) {
    case 1: return channelIs3006() ? "处理中" : "等待支付";
    case 2: return "充值成功";
    case 3: return "处理中";
    case 4: return "付款成功";
    case 5: return "已失效";
    case 6: return "付款失败";
    default: return std::string();
    }
}

// The free-amount goods show whole yuan cut off, not rounded, so 12.99 reads "￥12"; other goods
// read "￥12.99".
std::string TZMGOrderListCell::amountText(const TZMGOrderInfoModel &record)
{
    const TZMGAmount amount = record.price();
    if (record.goods_name().isString() && record.goods_name().asString() == kFreeAmountGoodsName)
        return "￥" + std::to_string(amount.truncatedYuan());
    return "￥" + amount.twoDecimalText();
}

void TZMGOrderListCell::drawRect(const Rect &rect)
{
    if (!m_record)
        return;
    const std::shared_ptr<View> content = contentView();
    const float width = content->frame().width;
    // The lookup starts at the content view yet must also find the labels inside the card, so it
    // relies on viewWithTag searching descendants.
    const auto find = [&content](int tag) { return content->viewWithTag(tag); };

    std::shared_ptr<View> card = find(kCardTag);
    if (!card) {
        // The right edge lies at 54 + width - 65 = width - 11, the same as the badge's, and the
        // flexible width keeps that margin when the cell grows.
        auto image = ImageView::create(Rect{54, 20, width - 65, 80});
        if (auto picture = vesk::imageNamedFromTZMGBundle("payment_orderlist_cellbackground.png"))
            image->setImage(picture->resizableImage(1, 20, 1, 1));
        image->setBackgroundColor(vesk::lightGrey());
        image->setAutoresizingMask(View::kFlexibleWidth);
        image->setTag(kCardTag);
        content->addSubview(image);
        card = image;
    }
    if (!find(kOrderCaptionTag))
        card->addSubview(caption("订单编号:", 11, kOrderCaptionTag));

    std::shared_ptr<Label> number = std::dynamic_pointer_cast<Label>(find(kOrderNumberTag));
    if (!number) {
        // This frame is provisional: the fitted one replaces it later in the same pass. The same
        // width - 153 is used for measuring.
        number = systemLabel(textOf(m_record->order_id()), Rect{78, 11, width - 153, 12}, 76, 63, 63, 12);
        // An order number may have no spaces to break at, so wrapping goes by character.
        number->setLineBreakMode(Label::LineBreakMode::CharWrapping);
        number->setAlignment(Label::Alignment::Left);
        number->setNumberOfLines(2);
        number->setTag(kOrderNumberTag);
        card->addSubview(number);
    }
    // Every pass: the number takes the size of its text (two lines at most) at (78, 8).
    const host::ui::Point fitted = number->sizeThatFits(width - 153);
    number->setFrame(Rect{78, 8, fitted.x, fitted.y});
    // A 15-point line ends at 8 + 15 = 23, which puts the goods name at 33 and, as that is 12
    // high, the amount at 55.
    const float spacing = fitted.y <= oneLineHeight(*number) ? kSpacingOneLine : kSpacingTwoLines;

    if (!find(kGoodsCaptionTag))
        card->addSubview(caption("商品名称:", bottomOf(*number) + spacing, kGoodsCaptionTag));
    std::shared_ptr<View> goods = find(kGoodsNameTag);
    if (!goods) {
        const Json::Value &name = m_record->goods_name();
        // Only an empty JSON string is replaced by the unknown-goods name; other values show
        // whatever textOf makes of them.
        const std::string text = name.isString() && name.asString().empty() ? kUnknownGoodsName : textOf(name);
        goods = boldValue(text, Rect{78, bottomOf(*number) + spacing, width - 153, 12}, 27, 0, 0, kGoodsNameTag);
        card->addSubview(goods);
    }
    if (!find(kAmountCaptionTag))
        card->addSubview(caption("充值金额:", bottomOf(*goods) + spacing, kAmountCaptionTag));
    if (!find(kAmountTag))
        card->addSubview(
            boldValue(amountText(*m_record), Rect{78, bottomOf(*goods) + spacing, 167, 12}, 230, 0, 60, kAmountTag));

    if (!find(kTimelineTag)) {
        // The line is 1 point wide at x = 48 and as high as the drawn area. The 11-point icon at x
        // = 43 has its centre at 48.5, the middle of the line, and is added later so that it
        // covers it.
        auto line = Label::create(std::string(), Rect{48, 0, 1, rect.height});
        line->setBackgroundColor(vesk::rgb255(162, 162, 162));
        line->setTag(kTimelineTag);
        content->addSubview(line);
    }
    if (!find(kIconTag)) {
        auto icon = ImageView::create(Rect{43, 37, 11, 11});
        icon->setImage(statusImage(getStatusImgNameWithType(0)));
        icon->setBackgroundColor(vesk::lightGrey());
        icon->setTag(kIconTag);
        content->addSubview(icon);
    }
    if (!find(kTimeTag)) {
        const Json::Value &date = m_record->create_date();
        // A date that is not a JSON string, or one the conversion gives no text for, leaves the
        // label empty, but the label is still made.
        const vesk::Text time = date.isString() ? StringUtils::getNewDateWithString(date.asString(), 1) : std::nullopt;
        auto label = systemLabel(time.value_or(std::string()), Rect{8, 37, 35, 11}, 162, 162, 162, 12);
        label->setBackgroundColor(vesk::lightGrey());
        label->setTag(kTimeTag);
        content->addSubview(label);
    }
    if (!find(kBadgeTag)) {
        auto badge = ImageView::create(Rect{width - 81, 7, 70, 13});
        badge->setImage(statusImage(getStatusImgNameWithType(1)));
        badge->setBackgroundColor(vesk::lightGrey());
        // Keeps the badge at the right edge as the cell widens, in step with the card.
        badge->setAutoresizingMask(View::kFlexibleLeftMargin);
        badge->setTag(kBadgeTag);
        // The wording is the record's own order_status_msg, not getStatusMessage(), while the
        // picture behind it follows order_status.
        auto text = systemLabel(textOf(m_record->order_status_msg()), Rect{20, 1.5f, 38, 10}, 255, 255, 255, 9);
        badge->addSubview(text);
        content->addSubview(badge);
    }
}
