/*
 * Draws one work order record as a cell, building its views by tag while it is drawn. drawRect
 * makes the grey panel first, because the captions and values are added to it, and then places the
 * dot, the time and the ribbon on the content view. The two status methods turn the record's
 * order_status into the picture names and the ribbon text that drawRect passes on.
 */
#include "Business/CallCenter/Subviews/TZMGCallCenterListCell.h"

#include "Business/CallCenter/Subviews/TZMGWorkOrderCellParts.h"
#include "CustomUI/TZMGLook.h"
#include "CustomUI/TZMGViewFactories.h"

using host::ui::ImageView;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;
namespace parts = vesk::workorder;

namespace {

// `y` counts from the top of the panel. Values start at 78, 4 points after the captions, which run
// from 21 to 74.
std::shared_ptr<Label> boldValue(const std::string &text, float y, const host::ui::Color &colour, int tag)
{
    std::shared_ptr<Label> label = TZMGLabelFactory::boldLabelWithFontSize(12, Rect{78, y, 167, 12});
    label->setTextColor(colour);
    label->setText(text);
    label->setTag(tag);
    return label;
}

} // namespace

std::shared_ptr<TZMGCallCenterListCell> TZMGCallCenterListCell::initWithStyle(const std::string &reuseIdentifier)
{
    return std::shared_ptr<TZMGCallCenterListCell>(new TZMGCallCenterListCell(reuseIdentifier));
}

TZMGCallCenterListCell::TZMGCallCenterListCell(const std::string &reuseIdentifier) : TZMGWorkOrderCell(reuseIdentifier)
{
}

bool TZMGCallCenterListCell::isKindOfClass(const std::string &className) const
{
    return className == "TZMGCallCenterListCell" || TZMGWorkOrderCell::isKindOfClass(className);
}

std::string TZMGCallCenterListCell::getStatusImgNameWithType(int kind) const
{
    // A missing record counts as state 0, which takes the failure picture, while getStatusMessage
    // reads the same 0 as "未处理".
    return stateImageName(kind, m_record ? m_record->order_status() : 0,
                          {"waiting", "success", "handing", "error", "overdue"});
}

std::string TZMGCallCenterListCell::getStatusMessage() const
{
    return stateText(m_record ? m_record->order_status() : 0, {"未处理", "处理中", "已处理"});
}

void TZMGCallCenterListCell::drawRect(const Rect &rect)
{
    TZMGWorkOrderCell::drawRect(rect);
    // Nothing to lay out before the first record.
    if (!m_record)
        return;
    const std::shared_ptr<View> content = contentView();
    const float width = frame().width;
    // Searches from the content view although the labels sit inside the panel, so it relies on
    // viewWithTag going down into subviews.
    const auto absent = [&content](int tag) { return !content->viewWithTag(tag); };

    // 90 is also the panel's lower edge, 20 plus kPanelHeight.
    placeLine(90);

    std::shared_ptr<View> panel = content->viewWithTag(kPanelTag);
    if (!panel) {
        auto image = ImageView::create();
        image->setImage(parts::bundleImage("payment_orderlist_cellbackground.png")); // scaled whole
        image->setBackgroundColor(parts::panelGrey());
        image->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
        image->setTag(kPanelTag);
        content->addSubview(image);
        panel = image;
    }
    // Set at every draw, not just on creation, so the panel follows the cell's width: 320 gives a
    // panel 256 wide that ends 10 points before the right edge.
    panel->setFrame(Rect{54, 20, width - 64, kPanelHeight});

    const std::string name = parts::textOf(m_record->order_type_name());
    if (absent(kOrderCaptionTag))
        panel->addSubview(parts::caption("订单编号:", Rect{21, 11, 53, 12}, kOrderCaptionTag));
    if (absent(kOrderTag)) {
        auto order = parts::label(name, Rect{78, 11, 167, 12}, vesk::rgb255(76, 63, 63), 12);
        order->setTag(kOrderTag);
        panel->addSubview(order);
    }
    if (absent(kGoodsCaptionTag))
        panel->addSubview(parts::caption("商品名称:", Rect{21, 30, 53, 12}, kGoodsCaptionTag));
    if (absent(kGoodsTag)) {
        // Only a name that is a string and empty gets the substitute text; a name that is not a
        // string keeps whatever textOf made of it.
        const bool blank = m_record->order_type_name().isString() && name.empty();
        panel->addSubview(boldValue(blank ? kUnknownGoodsName : name, 30, vesk::rgb255(27, 0, 0), kGoodsTag));
    }
    if (absent(kAmountCaptionTag))
        panel->addSubview(parts::caption("充值金额:", Rect{21, 49, 53, 12}, kAmountCaptionTag));
    // The currency sign before the type name; an absent name leaves the sign alone, as an empty one does.
    if (absent(kAmountTag))
        panel->addSubview(boldValue("￥" + name, 49, parts::statusRed(), kAmountTag));

    parts::placeDot(*content, kDotTag, getStatusImgNameWithType(0));
    parts::placeTime(*content, kTimeTag, m_record->create_date());
    // The ribbon's left edge is counted from the cell's right side: 240 in a cell 320 wide.
    parts::placeRibbon(*content, kRibbonTag, width - 80, getStatusImgNameWithType(1), getStatusMessage(),
                       Rect{20, 1.5f, 38, 10});
}
