// The game-card screen "游戏卡": the player pays an existing publisher order with one of six prepaid
// game cards. A bottom sheet with a picker confirms the card type ("完成") or leaves it ("取消"); the
// card number and password go in formatted fields; "支付" checks them, asks for confirmation and, with a
// network, sends the own card's charge (row 0) or the card broker's (rows 1 to 5). The answer shows on
// the store's payment result screen. The charge always uses the type shown on the button: "取消" and a
// tap beside the sheet turn the picker back to it. The element tree and the layout pass live in
// TZMGGameChartViewControllerLayout.cpp. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Services/TZMGCardChargeReply.h"
#include "Common/VeskText.h"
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
    static constexpr const char *kConfirmMessage = "您确定使用本卡充值，卡内余额将全部扣除！";
    static constexpr const char *kNoNetwork = "网络出问题了，请稍后试试吧";
    static constexpr const char *kPaying = "正在支付,请稍候...";
    static constexpr const char *kCannotDial = "当前设备不支持拨打电话功能！";
    // The fewest characters of a card number and of a password, spaces not counted.
    static constexpr size_t kMinCardLength = 10;
    static constexpr size_t kMinPasswordLength = 8;
    // Seconds: the sheet's moves; toasts; the pay button's and the hotline's pauses.
    static constexpr double kSheetDuration = 0.5;
    static constexpr double kToastSeconds = 2.0;
    static constexpr double kPayAgainDelay = 2.0;
    static constexpr double kHotlineLockSeconds = 2.0;
    // Points of the sheet: the bar over the picker's area.
    static constexpr float kSheetBarHeight = 44;
    static constexpr float kSheetPickerHeight = 150;
    static constexpr float kSheetHeight = kSheetBarHeight + kSheetPickerHeight;
    static constexpr float kDimSide = 1028;
    static constexpr float kDimAlpha = 0.5f;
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
    bool isSheetOpen() const { return m_sheetOpen; }
    bool isHotlineLocked() const { return m_hotlineLocked; }
    const std::shared_ptr<TZMGGoodsInfoModel> &resultGoodsInfo() const { return m_goodsInfo; }
    const std::shared_ptr<host::ui::Button> &chooseBtn() const { return m_chooseBtn; }
    const std::shared_ptr<host::ui::Button> &paymentBtn() const { return m_paymentBtn; }
    const std::shared_ptr<host::ui::FormattedTextField> &cardNuber() const { return m_cardNuber; }
    const std::shared_ptr<host::ui::FormattedTextField> &paasWord() const { return m_paasWord; }
    const std::shared_ptr<host::ui::PickerView> &questionsPickerView() const { return m_questionsPickerView; }
    const std::shared_ptr<host::ui::Label> &tipLabel() const { return m_tipLabel; }
    const std::shared_ptr<host::ui::Label> &descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<host::ui::View> &sheet() const { return m_sheet; }
    const std::shared_ptr<host::ui::View> &dimView() const { return m_dimView; }
    const std::shared_ptr<host::ui::Button> &sheetConfirmButton() const { return m_sheetConfirm; }
    const std::shared_ptr<host::ui::Button> &sheetCancelButton() const { return m_sheetCancel; }

protected:
    TZMGGameChartViewController();
    void viewDidLoad() override;

private:
    // Layout file.
    void initPageSubviews();
    void initSheet();
    void placeSheet();
    void closeSheet();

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
    bool m_sheetOpen = false;
    bool m_hotlineLocked = false;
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
    std::shared_ptr<host::ui::View> m_dimView;
    std::shared_ptr<host::ui::View> m_sheet;
    std::shared_ptr<host::ui::Button> m_sheetConfirm;
    std::shared_ptr<host::ui::Button> m_sheetCancel;
    std::shared_ptr<host::ui::PickerView> m_questionsPickerView;
};
