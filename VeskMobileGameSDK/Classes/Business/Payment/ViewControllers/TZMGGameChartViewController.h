// The game-card screen "游戏卡": the player pays an existing publisher order with one of six prepaid
// game cards. A bottom sheet with a picker confirms the card type ("完成") or leaves it ("取消"); the
// card number and password go in formatted fields; "支付" checks them, asks for confirmation and, with a
// network, sends the own card's charge (row 0) or the card broker's (rows 1 to 5). The answer shows on
// the store's payment result screen. The charge always uses the type shown on the button: "取消" and a
// tap beside the sheet turn the picker back to it. The element tree and the layout pass live in
// TZMGGameChartViewControllerLayout.cpp. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Subviews/TZMGCardPickerSheet.h"
#include "Business/Payment/Services/TZMGCardChargeReply.h"
#include "Common/VeskText.h"
#include "Business/Payment/ViewControllers/TZMGCardScreenParts.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/Button.h"
#include "ui/FormattedTextField.h"
#include "ui/PickerView.h"
#include "ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

class TZMGEmailRegisterVIew;

class TZMGGameChartViewController : public TZMGBaseViewController,
                                    public host::ui::PickerViewDataSource,
                                    public host::ui::PickerViewDelegate
{
public:
    static constexpr const char *kTitle = "游戏卡";
    static constexpr const char *kPageCode = "PB04";
    static constexpr const char *kTypePlaceholder = "请选择游戏卡类型";
    static constexpr const char *kTipTitle = "温馨提示:";
    static constexpr const char *kNoNetwork = "网络出问题了，请稍后试试吧";
    static constexpr const char *kPaying = "正在支付,请稍候...";
    // The fewest characters of a card number and of a password, spaces not counted.
    static constexpr size_t kMinCardLength = 10;
    static constexpr size_t kMinPasswordLength = 8;
    // Seconds: the sheet's moves; toasts; the pay button's and the hotline's pauses.
    static constexpr double kToastSeconds = 2.0;
    static constexpr double kPayAgainDelay = 2.0;
    static constexpr int kCardTypeCount = 6;

    static std::shared_ptr<TZMGGameChartViewController> create();

    // The order paid, set by the opener before the screen shows.
    vesk::Text orderNum;
    vesk::Text goodsPrice;
    vesk::Text proId;
    vesk::Text goods_reginer_id;

    // The card types by picker row: names, broker codes ("" for the own card), descriptions.
    const std::vector<std::string> &newArr() const { return m_newArr; }
    const std::vector<std::string> &newCardtypeArr() const { return m_newCardtypeArr; }
    const std::vector<std::string> &surportArr() const { return m_surportArr; }

    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // Actions.
    void questionTypeButtonClicked();
    void confirmButtonClicked();
    void confirmButtonClicked1();
    void backgroundViewTapped();
    void pay();
    void alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex) override;
    void callnumber();
    void toback();

    // The five checks in order; the first that fails shows its message and returns false.
    bool isAllInputCheckPassed();

    int numberOfRowsInPickerView(host::ui::PickerView &picker) override;
    std::string titleForRow(host::ui::PickerView &picker, int row) override;

    // State and elements, for tests and the layout pass.
    int confirmedRow() const { return m_confirmedRow; }
    bool isSheetOpen() const { return m_sheet && m_sheet->isOpen(); }
    bool isHotlineLocked() const { return m_hotline.isLocked(); }
    const std::shared_ptr<TZMGGoodsInfoModel> &resultGoodsInfo() const { return m_goodsInfo; }
    const std::shared_ptr<host::ui::Button> &chooseBtn() const { return m_chooseBtn; }
    const std::shared_ptr<host::ui::Button> &paymentBtn() const { return m_paymentBtn; }
    const std::shared_ptr<host::ui::FormattedTextField> &cardNuber() const { return m_cardNuber; }
    const std::shared_ptr<host::ui::FormattedTextField> &paasWord() const { return m_paasWord; }
    std::shared_ptr<host::ui::PickerView> questionsPickerView() const { return m_sheet ? m_sheet->picker() : nullptr; }
    const std::shared_ptr<host::ui::Label> &tipLabel() const { return m_tipLabel; }
    const std::shared_ptr<host::ui::Label> &descriptionLabel() const { return m_descriptionLabel; }
    // The card-type sheet's parts; null before the view loads.
    std::shared_ptr<host::ui::View> sheet() const { return m_sheet ? m_sheet->sheet() : nullptr; }
    std::shared_ptr<host::ui::View> dimView() const { return m_sheet ? m_sheet->dimView() : nullptr; }
    std::shared_ptr<host::ui::Button> sheetConfirmButton() const { return m_sheet ? m_sheet->confirmButton() : nullptr; }
    std::shared_ptr<host::ui::Button> sheetCancelButton() const { return m_sheet ? m_sheet->cancelButton() : nullptr; }

protected:
    TZMGGameChartViewController();
    void viewDidLoad() override;

private:
    // Layout file.
    void initPageSubviews();
    void initSheet();

    void resignFields();
    void logAction(const std::string &action) const;
    void charge(int row);
    void chargeAnswered(bool cardBroker, bool succeeded, const std::string &body);
    // An action that runs `method` on this screen while it lives.
    std::function<void()> bound(void (TZMGGameChartViewController::*method)());

    std::vector<std::string> m_newArr;
    std::vector<std::string> m_newCardtypeArr;
    std::vector<std::string> m_surportArr;
    // The row "完成" confirmed; -1 while the button shows the placeholder.
    int m_confirmedRow = -1;
    vesk::payment::TZMGHotline m_hotline;
    // The record the result screen shows (it holds it weakly).
    std::shared_ptr<TZMGGoodsInfoModel> m_goodsInfo;

    std::shared_ptr<host::ui::ScrollView> m_scrollView;
    std::shared_ptr<TZMGEmailRegisterVIew> m_backgroundView;
    std::shared_ptr<host::ui::Button> m_chooseBtn;
    std::shared_ptr<host::ui::View> m_panel;
    std::shared_ptr<host::ui::FormattedTextField> m_cardNuber;
    std::shared_ptr<host::ui::FormattedTextField> m_paasWord;
    std::shared_ptr<host::ui::Button> m_paymentBtn;
    std::shared_ptr<host::ui::Label> m_tipLabel;
    std::shared_ptr<host::ui::Label> m_descriptionLabel;
    std::unique_ptr<TZMGCardPickerSheet> m_sheet;
};
