// The phone-card result screen: "订单已提交" with two notes that the money arrives within one to two
// minutes (the time and the hotline in blue), or the failure note. "返回游戏" always has the order
// verified and goes back to the root of the navigation stack. Main thread.
#pragma once

#include "Business/Payment/ViewControllers/TZMGPayResultViewController.h"
#include "CustomUI/TZMGCustomLabel.h"

class TZMGSurportDelayTimeViewController : public TZMGPayResultViewController
{
public:
    static constexpr const char *kSubmittedFlag = "1";
    static constexpr float kNoticeFontSize = 12;
    static constexpr const char *kArrivalMarkup =
        "<font color=\"black\">到账时间约为<font color=\"blue\">1~2分钟<font color=\"black\">，请稍后在充值记录或游戏中查看。";
    static constexpr const char *kHotlineMarkup = "<font color=\"black\">如果长时间未到账，请联系客服<font color=\"blue\">";
    static constexpr const char *kFailureNotice = "请返回游戏重新购买";

    static std::shared_ptr<TZMGSurportDelayTimeViewController> create();

    void setStatesLabel(const vesk::Text &text) { statesLabel = text; }
    void setTheThiredName(const vesk::Text &flag) { theThiredName = flag; }
    vesk::Text theThiredName;

    const std::shared_ptr<host::ui::Label> &failLabel() const { return m_failLabel; }

    void TooBack() override;

protected:
    TZMGSurportDelayTimeViewController() = default;
    void addNoticeLines() override;
    bool noticeFrame(int tag, float panelWidth, host::ui::Rect *frame) const override;

private:
    std::shared_ptr<host::ui::Label> m_failLabel;
};
