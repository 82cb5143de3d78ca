// A work order laid out like a top-up record: three caption-and-value lines (the type name three times:
// as the order line, as the goods name, and after a currency sign) on a panel 70 points high, with the
// status ribbon, the status dot, the grey line and the time of day beside it. No screen uses it. Parts
// are made only when their tag is absent, so a new record shows after the content view was emptied;
// the panel, dot, ribbon and line are placed again at every draw. Main thread.
#pragma once

#include "Business/CallCenter/Subviews/TZMGWorkOrderCell.h"


#include <memory>
#include <string>

class TZMGCallCenterListCell : public TZMGWorkOrderCell
{
public:
    static constexpr int kPanelTag = 10000;
    static constexpr int kRibbonTag = 10001;
    static constexpr int kGoodsCaptionTag = 10002;
    static constexpr int kAmountCaptionTag = 10003;
    static constexpr int kOrderCaptionTag = 10004;
    static constexpr int kDotTag = 10005;
    static constexpr int kTimeTag = 10006;
    static constexpr int kOrderTag = 10007;
    static constexpr int kGoodsTag = 10008;
    static constexpr int kAmountTag = 10009;

    static constexpr const char *kUnknownGoodsName = "该商品名称未知";
    static constexpr float kPanelHeight = 70;

    // The cell and its content view are panel grey.
    static std::shared_ptr<TZMGCallCenterListCell> initWithStyle(const std::string &reuseIdentifier);
    bool isKindOfClass(const std::string &className) const override;

    const std::shared_ptr<TZMGWorkOrderModel> &modelData() const { return m_record; }

    // The file name of the state's picture: kind 0 the dot, kind 1 the ribbon, "" for another kind. A
    // state outside 1-5 (and no record) takes the failure pictures.
    std::string getStatusImgNameWithType(int kind) const;
    // "未处理", "处理中" or "已处理" for states 0-2, "充值失败" for any other.
    std::string getStatusMessage() const;

protected:
    explicit TZMGCallCenterListCell(const std::string &reuseIdentifier);
    void drawRect(const host::ui::Rect &rect) override;
};
