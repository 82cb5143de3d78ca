// The phone-card screen "手机充值卡": the player pays an existing publisher order with a prepaid phone
// card. A bottom sheet with a three-row picker confirms the operator ("完成") and shows that operator's
// notice group; the card number and password go in formatted fields; "支付" checks them, asks for
// confirmation and, with a network, posts the card. Any 2xx answer shows the phone-card result screen
// as submitted, anything else as failed. The card sent is always the operator on the button: closing
// the sheet turns the picker back to it. The screen's own elements and their layout live in
// TZMGPhoneChartViewControllerLayout.cpp. Main thread.
#pragma once

#include "Business/Payment/ViewControllers/TZMGCardChargeViewController.h"

#include <memory>
#include <string>
#include <vector>

class TZMGPhoneChartViewController : public TZMGCardChargeViewController
{
public:
    static constexpr const char *kTitle = "手机充值卡";
    static constexpr const char *kPageCode = "PB03";
    static constexpr const char *kOperatorPlaceholder = "请选择运营商";
    static constexpr const char *kSubmitted = "订单已提交";
    static constexpr int kChooseButtonTag = 1001;
    // Digits: the most of a password once capped.
    static constexpr size_t kMaxPasswordLength = 21;
    static constexpr int kOperatorCount = 3;

    static std::shared_ptr<TZMGPhoneChartViewController> create();

    // The operators by picker row: display names and the codes sent as the pay channel.
    const std::vector<std::string> &arr() const { return m_arr; }
    const std::vector<std::string> &categrayArr() const { return m_categrayArr; }
    // The notice texts of an operator's group, heading first.
    static const std::vector<std::string> &noticeLines(int row);

    // After every edit of the password: more than 21 digits are cut to the first 21, regrouped in fours.
    void limitTextlength(host::ui::TextField &field);

    bool isAllInputCheckPassed() override;
    // Missing, "" or only spaces and tabs.
    static bool isEmpty(const vesk::Text &text);

    // The call button's 2-second lock.
    bool clickflag() const { return m_hotline.isLocked(); }
    // The notice group of a row (its labels, heading first); each group is shown or hidden whole.
    const std::vector<std::shared_ptr<host::ui::Label>> &noticeGroup(int row) const;
    bool isNoticeGroupShown(int row) const;
    // The operator sheet's parts; null before the view loads.
    std::shared_ptr<host::ui::View> bView() const { return m_sheet ? m_sheet->sheet() : nullptr; }
    std::shared_ptr<host::ui::View> backgroundView() const { return m_sheet ? m_sheet->dimView() : nullptr; }

protected:
    TZMGPhoneChartViewController();

private:
    const std::vector<std::string> &rowTitles() const override { return m_arr; }
    // Layout file.
    void initFields() override;
    void initScreenSubviews() override;
    FormMetrics formMetrics() const override;
    float layoutBelowForm(float top) override;

    void rowConfirmed(int row) override;
    void showNoticeGroup(int row);
    void post() override;
    void chargeAnswered(bool succeeded, int status, const std::string &body);

    std::vector<std::string> m_arr;
    std::vector<std::string> m_categrayArr;
    std::vector<std::shared_ptr<host::ui::Label>> m_noticeGroups[kOperatorCount];
};
