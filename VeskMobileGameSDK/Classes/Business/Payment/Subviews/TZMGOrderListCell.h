// One row of the top-up records: a card with the order number, the goods and the amount beside a grey
// timeline, the time of the order on its left, a status icon on the line and a status badge over the
// card's right end. The parts are made on the first display pass after a record is set and found again
// by tag afterwards; later passes only refit the order number. To show another record in the same
// cell, the owner empties the content view first (the record screen does so on every reuse).
// Main thread.
#pragma once

#include "Business/Payment/Models/TZMGOrderInfoModel.h"

#include "ui/TableView.h"

#include <memory>
#include <string>

class TZMGOrderListCell : public host::ui::TableViewCell
{
public:
    static constexpr int kCardTag = 10000;
    static constexpr int kBadgeTag = 10001;
    static constexpr int kGoodsCaptionTag = 10002;
    static constexpr int kAmountCaptionTag = 10003;
    static constexpr int kOrderCaptionTag = 10004;
    static constexpr int kIconTag = 10005;
    static constexpr int kTimeTag = 10006;
    static constexpr int kOrderNumberTag = 10007;
    static constexpr int kGoodsNameTag = 10008;
    static constexpr int kAmountTag = 10009;
    static constexpr int kTimelineTag = 10010;

    static constexpr const char *kUnknownGoodsName = "该商品名称未知";
    // The goods whose amount shows as whole yuan.
    static constexpr const char *kFreeAmountGoodsName = "随心购";

    // The default style is the only one; the cell and its content are light grey.
    static std::shared_ptr<TZMGOrderListCell> initWithStyle(const std::string &reuseIdentifier);
    bool isKindOfClass(const std::string &className) const override;

    // Keeps the record and asks for a display pass, which makes the missing parts.
    void setModelData(const std::shared_ptr<TZMGOrderInfoModel> &record);
    const std::shared_ptr<TZMGOrderInfoModel> &modelData() const { return m_record; }

    // The picture of the record's state: kind 0 the status icon, kind 1 the badge; "" for a state
    // outside 1-6 or another kind. States 1 and 5 depend on whether the channel is "3006".
    std::string getStatusImgNameWithType(int32_t kind) const;
    // The cell's own wording of the state ("" outside 1-6); the badge shows the gateway's instead.
    std::string getStatusMessage() const;

    // The amount as the row writes it: "￥%.2f" of the price, whole yuan cut for "随心购".
    static std::string amountText(const TZMGOrderInfoModel &record);

    void drawRect(const host::ui::Rect &rect) override;

protected:
    explicit TZMGOrderListCell(const std::string &reuseIdentifier);

private:
    std::shared_ptr<TZMGOrderInfoModel> m_record;
};
