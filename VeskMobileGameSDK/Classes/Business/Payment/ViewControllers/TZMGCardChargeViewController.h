// What the two card-charge screens share: the order fields, the choose button with its bottom picker
// sheet and confirmed row, the card number and password fields, the pay button with its confirmation
// and 2-second pause, and the hotline. A screen supplies its picker rows, its fields, what a confirmed
// row shows, its checks and the post itself. Elements live in TZMGCardChargeViewControllerLayout.cpp.
// Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Subviews/TZMGCardPickerSheet.h"
#include "Business/Payment/ViewControllers/TZMGCardScreenParts.h"
#include "Common/VeskText.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/Button.h"
#include "ui/FormattedTextField.h"
#include "ui/PickerView.h"
#include "ui/ScrollView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TZMGEmailRegisterVIew;

class TZMGCardChargeViewController : public TZMGBaseViewController,
                                     public host::ui::PickerViewDataSource,
                                     public host::ui::PickerViewDelegate
{
public:
    static constexpr const char *kNoNetwork = "网络出问题了，请稍后试试吧";
    static constexpr const char *kPaying = "正在支付,请稍候...";
    // The fewest characters of a card number and of a password, spaces not counted.
    static constexpr size_t kMinCardLength = 10;
    static constexpr size_t kMinPasswordLength = 8;
    // Seconds: toasts; the pay button's pause.
    static constexpr double kToastSeconds = 2.0;
    static constexpr double kPayAgainDelay = 2.0;

    // The order paid, set by the opener before the screen shows.
    vesk::Text orderNum;
    vesk::Text goodsPrice;
    vesk::Text proId;
    vesk::Text goods_reginer_id;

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
    virtual bool isAllInputCheckPassed() = 0;

    int numberOfRowsInPickerView(host::ui::PickerView &picker) override;
    std::string titleForRow(host::ui::PickerView &picker, int row) override;

    // State and elements, for tests and the layout pass.
    int confirmedRow() const { return m_confirmedRow; }
    bool isSheetOpen() const { return m_sheet && m_sheet->isOpen(); }
    const std::shared_ptr<TZMGGoodsInfoModel> &resultGoodsInfo() const { return m_goodsInfo; }
    // The form's scrolling area; its content view holds every element but the sheet.
    const std::shared_ptr<host::ui::ScrollView> &scrollView() const { return m_scrollView; }
    const std::shared_ptr<host::ui::Button> &chooseBtn() const { return m_chooseBtn; }
    const std::shared_ptr<host::ui::Button> &paymentBtn() const { return m_paymentBtn; }
    const std::shared_ptr<host::ui::FormattedTextField> &cardNuber() const { return m_cardNuber; }
    const std::shared_ptr<host::ui::FormattedTextField> &paasWord() const { return m_paasWord; }
    // The sheet's parts; null before the view loads.
    std::shared_ptr<host::ui::PickerView> questionsPickerView() const { return m_sheet ? m_sheet->picker() : nullptr; }
    std::shared_ptr<host::ui::Button> sheetConfirmButton() const { return m_sheet ? m_sheet->confirmButton() : nullptr; }
    std::shared_ptr<host::ui::Button> sheetCancelButton() const { return m_sheet ? m_sheet->cancelButton() : nullptr; }

protected:
    // Where the shared elements sit: the choose button's height, its arrow's right inset and size, and the
    // fields' left edge and how much narrower than the view they are.
    struct FormMetrics
    {
        float chooseHeight;
        float arrowInset;
        float arrowWidth;
        float arrowHeight;
        float fieldLeft;
        float fieldNarrowing;
    };

    TZMGCardChargeViewController(const char *title, const char *pageCode, const char *placeholder);
    void viewDidLoad() override;

    // The picker's rows by title.
    virtual const std::vector<std::string> &rowTitles() const = 0;
    // Makes m_cardNuber and m_paasWord; the form adds them.
    virtual void initFields() = 0;
    // What the screen adds below the pay button, once the shared elements stand.
    virtual void initScreenSubviews() = 0;
    virtual FormMetrics formMetrics() const = 0;
    // Places what stands below `top` and returns where it ends.
    virtual float layoutBelowForm(float top) = 0;
    // After the sheet closed on a newly confirmed row and the button shows it.
    virtual void rowConfirmed(int row) = 0;
    // Sends the card, once confirmed and with a network; the loading animation shows.
    virtual void post() = 0;

    // A card field: the pattern, a placeholder, the platform's keyboard type and the form's font.
    static std::shared_ptr<host::ui::FormattedTextField> cardField(const host::ui::GroupedPattern &pattern,
                                                                   const std::string &placeholder, int keyboard);
    // Null passes; otherwise shows the message, lets go of the keyboard and fails.
    bool checkPassed(const char *message);
    void resignFields();
    void logAction(const std::string &action) const;
    void delaytimeenble();
    // Keeps the paid order as the record the result screen shows.
    const std::shared_ptr<TZMGGoodsInfoModel> &recordPaidGoods();

    // An element's action: the method on this screen while it lives.
    template <class Screen> std::function<void()> bound(void (Screen::*method)())
    {
        std::weak_ptr<ViewController> weak = weak_from_this();
        return [weak, method] {
            if (auto self = std::static_pointer_cast<Screen>(weak.lock()))
                (self.get()->*method)();
        };
    }

    const char *const m_title;
    const char *const m_pageCode;
    const char *const m_placeholder;
    // The row "完成" confirmed; -1 while none is.
    int m_confirmedRow = -1;
    vesk::payment::TZMGHotline m_hotline;
    // The record the result screen shows (it holds it weakly).
    std::shared_ptr<TZMGGoodsInfoModel> m_goodsInfo;

    std::shared_ptr<host::ui::ScrollView> m_scrollView;
    std::shared_ptr<TZMGEmailRegisterVIew> m_formBackground;
    std::shared_ptr<host::ui::Button> m_chooseBtn;
    std::shared_ptr<host::ui::View> m_panel;
    std::shared_ptr<host::ui::FormattedTextField> m_cardNuber;
    std::shared_ptr<host::ui::FormattedTextField> m_paasWord;
    std::shared_ptr<host::ui::Button> m_paymentBtn;
    std::unique_ptr<TZMGCardPickerSheet> m_sheet;

private:
    void initPageSubviews();
    void initSheet();
};
