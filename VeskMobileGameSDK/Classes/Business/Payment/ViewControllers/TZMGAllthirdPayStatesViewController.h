// The payment result screen: "已付款" with a note that the order is being processed, or the failure
// status with its text. "返回游戏" has a paid order verified, then goes back to the store's goods list
// when the payment started there ("nomalpay", which it then clears) or else posts "singelpay" so that
// the payment stack closes. Main thread.
#pragma once

#include "Business/Payment/ViewControllers/TZMGPayResultViewController.h"

class TZMGAllthirdPayStatesViewController : public TZMGPayResultViewController
{
public:
    static constexpr const char *kPaidFlag = "1";
    static constexpr const char *kStorePaymentFlag = "nomalpay";
    static constexpr const char *kProcessingNotice = "系统正在处理订单，到账可能存在稍许延时";
    static constexpr const char *kCheckLaterNotice = "请稍后在游戏或充值记录中查看。如长时间未到账，请联系客服";

    static std::shared_ptr<TZMGAllthirdPayStatesViewController> create();

    void setStatesLabel(const vesk::Text &text) { statesLabel = text; }
    void setFalierLabelText(const vesk::Text &text) { falierLabelText = text; }
    void setSecssedFlag(const vesk::Text &flag) { secssedFlag = flag; }

    vesk::Text falierLabelText;
    vesk::Text secssedFlag;

    const std::shared_ptr<host::ui::Label> &timeLab() const { return m_timeLab; }
    const std::shared_ptr<host::ui::Label> &timeLab1() const { return m_timeLab1; }
    const std::shared_ptr<host::ui::Label> &falierlab() const { return m_falierlab; }

    void TooBack() override;

protected:
    TZMGAllthirdPayStatesViewController() = default;
    void addNoticeLines() override;
    bool noticeFrame(int tag, float panelWidth, host::ui::Rect *frame) const override;

private:
    bool isPaid() const { return secssedFlag && *secssedFlag == kPaidFlag; }

    std::shared_ptr<host::ui::Label> m_timeLab;
    std::shared_ptr<host::ui::Label> m_timeLab1;
    std::shared_ptr<host::ui::Label> m_falierlab;
};
