// The phone-card screen "手机充值卡": the player pays an existing publisher order with a prepaid phone
// card. A bottom sheet with a three-row picker confirms the operator ("完成") and shows that operator's
// notice group; the card number and password go in formatted fields; "支付" checks them, asks for
// confirmation and, with a network, posts the card. Any 2xx answer shows the phone-card result screen
// as submitted, anything else as failed. The card sent is always the operator on the button: closing
// the sheet turns the picker back to it. Elements and layout live in
// TZMGPhoneChartViewControllerLayout.cpp. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Subviews/TZMGCardPickerSheet.h"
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

class TZMGPhoneChartViewController : public TZMGBaseViewController,
                                     public host::ui::PickerViewDataSource,
                                     public host::ui::PickerViewDelegate
{
public:
    static constexpr const char *kTitle = "手机充值卡";
    static constexpr const char *kPageCode = "PB03";
    static constexpr const char *kOperatorPlaceholder = "请选择运营商";
    static constexpr const char *kNoNetwork = "网络出问题了，请稍后试试吧";
    static constexpr const char *kPaying = "正在支付,请稍候...";
    static constexpr const char *kSubmitted = "订单已提交";
    static constexpr int kChooseButtonTag = 1001;
    // Digits: the fewest of a number and of a password, the most of a password once capped.
    static constexpr size_t kMinCardLength = 10;
    static constexpr size_t kMinPasswordLength = 8;
    static constexpr size_t kMaxPasswordLength = 21;
    static constexpr double kToastSeconds = 2.0;
    static constexpr double kPayAgainDelay = 2.0;
    static constexpr int kOperatorCount = 3;

    static std::shared_ptr<TZMGPhoneChartViewController> create();

    // The order paid, set by the opener before the screen shows.
    vesk::Text orderNum;
    vesk::Text goodsPrice;
    vesk::Text proId;
    vesk::Text goods_reginer_id;

    // The operators by picker row: display names and the codes sent as the pay channel.
    const std::vector<std::string> &arr() const { return m_arr; }
    const std::vector<std::string> &categrayArr() const { return m_categrayArr; }
    // The notice texts of an operator's group, heading first.
    static const std::vector<std::string> &noticeLines(int row);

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
    // After every edit of the password: more than 21 digits are cut to the first 21, regrouped in fours.
    void limitTextlength(host::ui::TextField &field);

    // The five checks in order; the first that fails shows its message and returns false.
    bool isAllInputCheckPassed();
    // Missing, "" or only spaces and tabs.
    static bool isEmpty(const vesk::Text &text);

    int numberOfRowsInPickerView(host::ui::PickerView &picker) override;
    std::string titleForRow(host::ui::PickerView &picker, int row) override;

    // State and elements, for tests and the layout pass.
    int confirmedRow() const { return m_confirmedRow; }
    bool isSheetOpen() const { return m_sheet && m_sheet->isOpen(); }
    // The call button's 2-second lock.
    bool clickflag() const { return m_hotline.isLocked(); }
    // The notice group of a row (its labels, heading first); each group is shown or hidden whole.
    const std::vector<std::shared_ptr<host::ui::Label>> &noticeGroup(int row) const;
    bool isNoticeGroupShown(int row) const;
    const std::shared_ptr<TZMGGoodsInfoModel> &resultGoodsInfo() const { return m_goodsInfo; }
    const std::shared_ptr<host::ui::Button> &chooseBtn() const { return m_chooseBtn; }
    const std::shared_ptr<host::ui::Button> &paymentBtn() const { return m_paymentBtn; }
    const std::shared_ptr<host::ui::FormattedTextField> &cardNuber() const { return m_cardNuber; }
    const std::shared_ptr<host::ui::FormattedTextField> &paasWord() const { return m_paasWord; }
    // The operator sheet's parts; null before the view loads.
    std::shared_ptr<host::ui::PickerView> questionsPickerView() const { return m_sheet ? m_sheet->picker() : nullptr; }
    std::shared_ptr<host::ui::View> bView() const { return m_sheet ? m_sheet->sheet() : nullptr; }
    std::shared_ptr<host::ui::View> backgroundView() const { return m_sheet ? m_sheet->dimView() : nullptr; }
    std::shared_ptr<host::ui::Button> sheetConfirmButton() const { return m_sheet ? m_sheet->confirmButton() : nullptr; }
    std::shared_ptr<host::ui::Button> sheetCancelButton() const { return m_sheet ? m_sheet->cancelButton() : nullptr; }

protected:
    TZMGPhoneChartViewController();
    void viewDidLoad() override;

private:
    // Layout file.
    void initPageSubviews();
    void initNoticeGroups();
    void initSheet();

    void showNoticeGroup(int row);
    void resignFields();
    void logAction(const std::string &action) const;
    void submit();
    void chargeAnswered(bool succeeded, int status, const std::string &body);
    void delaytimeenble();
    // An element's action: the method on this screen while it lives.
    template <class Method> std::function<void()> bound(Method method)
    {
        std::weak_ptr<ViewController> weak = weak_from_this();
        return [weak, method] {
            if (auto self = std::static_pointer_cast<TZMGPhoneChartViewController>(weak.lock()))
                (self.get()->*method)();
        };
    }

    std::vector<std::string> m_arr;
    std::vector<std::string> m_categrayArr;
    // The row "完成" confirmed; -1 until then.
    int m_confirmedRow = -1;
    vesk::payment::TZMGHotline m_hotline;
    // The record the result screen shows (it holds it weakly).
    std::shared_ptr<TZMGGoodsInfoModel> m_goodsInfo;

    std::shared_ptr<host::ui::ScrollView> m_scrollView;
    std::shared_ptr<TZMGEmailRegisterVIew> m_formBackground;
    std::shared_ptr<host::ui::Button> m_chooseBtn;
    std::shared_ptr<host::ui::View> m_imgView;
    std::shared_ptr<host::ui::FormattedTextField> m_cardNuber;
    std::shared_ptr<host::ui::FormattedTextField> m_paasWord;
    std::shared_ptr<host::ui::Button> m_paymentBtn;
    std::vector<std::shared_ptr<host::ui::Label>> m_noticeGroups[kOperatorCount];
    std::unique_ptr<TZMGCardPickerSheet> m_sheet;
};
