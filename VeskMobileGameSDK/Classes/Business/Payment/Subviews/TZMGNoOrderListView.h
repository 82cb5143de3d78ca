// The notice that fills a list screen with nothing to list: a picture in the upper third and one grey
// line under it, "您还没有充值记录" for the top-up records or "暂无商品列表" for the goods. The owner sets
// the mode before the view is first drawn; the text is chosen then and kept. Main thread.
#pragma once

#include "ui/View.h"

#include <memory>

class TZMGNoOrderListView : public host::ui::View
{
public:
    static constexpr int kPictureTag = 70000;
    static constexpr int kTextTag = 70001;

    // An opaque light-grey view with no parts yet.
    static std::shared_ptr<TZMGNoOrderListView> initWithFrame(const host::ui::Rect &frame);
    bool isKindOfClass(const std::string &className) const override;

    // YES: the top-up record mode; NO (the default): the goods mode.
    bool isOrNotOrder() const { return m_isOrNotOrder; }
    void setIsOrNotOrder(bool value) { m_isOrNotOrder = value; }

    // Makes the missing parts and places both for the size of `rect` (negative sizes count as 0).
    void drawRect(const host::ui::Rect &rect) override;

protected:
    explicit TZMGNoOrderListView(const host::ui::Rect &frame);

private:
    bool m_isOrNotOrder = false;
};
