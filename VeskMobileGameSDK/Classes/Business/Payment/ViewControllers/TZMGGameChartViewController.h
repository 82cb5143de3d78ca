// The game-card screen "游戏卡": the player pays an existing publisher order with one of six prepaid
// game cards. A bottom sheet with a picker confirms the card type ("完成") or leaves it ("取消"); the
// card number and password go in formatted fields; "支付" checks them, asks for confirmation and, with a
// network, sends the own card's charge (row 0) or the card broker's (rows 1 to 5). The answer shows on
// the store's payment result screen. The charge always uses the type shown on the button: "取消" and a
// tap beside the sheet turn the picker back to it. The screen's own elements and their layout live in
// TZMGGameChartViewControllerLayout.cpp. Main thread.
#pragma once

#include "Business/Payment/ViewControllers/TZMGCardChargeViewController.h"

#include <memory>
#include <string>
#include <vector>

class TZMGGameChartViewController : public TZMGCardChargeViewController
{
public:
    static constexpr const char *kTitle = "游戏卡";
    static constexpr const char *kPageCode = "PB04";
    static constexpr const char *kTypePlaceholder = "请选择游戏卡类型";
    static constexpr const char *kTipTitle = "温馨提示:";
    static constexpr int kCardTypeCount = 6;

    static std::shared_ptr<TZMGGameChartViewController> create();

    // The card types by picker row: names, broker codes ("" for the own card), descriptions.
    const std::vector<std::string> &newArr() const { return m_newArr; }
    const std::vector<std::string> &newCardtypeArr() const { return m_newCardtypeArr; }
    const std::vector<std::string> &surportArr() const { return m_surportArr; }

    void viewWillAppear(bool animated) override;

    bool isAllInputCheckPassed() override;

    bool isHotlineLocked() const { return m_hotline.isLocked(); }
    const std::shared_ptr<host::ui::Label> &tipLabel() const { return m_tipLabel; }
    const std::shared_ptr<host::ui::Label> &descriptionLabel() const { return m_descriptionLabel; }
    // The card-type sheet's parts; null before the view loads.
    std::shared_ptr<host::ui::View> sheet() const { return m_sheet ? m_sheet->sheet() : nullptr; }
    std::shared_ptr<host::ui::View> dimView() const { return m_sheet ? m_sheet->dimView() : nullptr; }

protected:
    TZMGGameChartViewController();

private:
    const std::vector<std::string> &rowTitles() const override { return m_newArr; }
    // Layout file.
    void initFields() override;
    void initScreenSubviews() override;
    FormMetrics formMetrics() const override;
    float layoutBelowForm(float top) override;

    void rowConfirmed(int row) override;
    void post() override;
    void charge(int row);
    void chargeAnswered(bool cardBroker, bool succeeded, const std::string &body);

    std::vector<std::string> m_newArr;
    std::vector<std::string> m_newCardtypeArr;
    std::vector<std::string> m_surportArr;

    std::shared_ptr<host::ui::Label> m_tipLabel;
    std::shared_ptr<host::ui::Label> m_descriptionLabel;
};
