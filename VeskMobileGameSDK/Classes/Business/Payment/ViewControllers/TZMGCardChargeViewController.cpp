/*
 * Takes a card charge from the choice of a row to the sending of the card. The sheet's confirm
 * button stores the row, the pay button runs the screen's checks and asks for confirmation, and
 * the alert's answer leads to post(). Once the checks pass, the pay button stays disabled until
 * the alert is cancelled, the network proves missing or the pause ends. viewDidLoad builds the
 * page and then the sheet, and the sheet and pay actions rely on both without testing for null.
 */
#include "Business/Payment/ViewControllers/TZMGCardChargeViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/Timer.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <cstdio>

// The three pointers are stored as they are, without copying the text, so they must outlive the
// screen, as string literals do.
TZMGCardChargeViewController::TZMGCardChargeViewController(const char *title, const char *pageCode,
                                                           const char *placeholder)
    : m_title(title), m_pageCode(pageCode), m_placeholder(placeholder)
{
}

void TZMGCardChargeViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setTitle(m_title);
    const vesk::Object self = shared_from_this();
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), self,
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGCardChargeViewController *>(target.get())->toback();
                                                 }),
                         0);
    auto phone = vesk::imageNamedFromTZMGBundle("payment_orderlist_phone.png");
    addRightBarItemWithTitle(std::string(), phone, phone, self, [](const vesk::Object &target, const vesk::Object &) {
        static_cast<TZMGCardChargeViewController *>(target.get())->callnumber();
    });
    initPageSubviews();
    initSheet();
}

void TZMGCardChargeViewController::viewWillAppear(bool animated)
{
    TZMGBaseViewController::viewWillAppear(animated);
    Tzlib::onEvent(vesk::pageEventText(m_pageCode));
    if (m_chooseBtn)
        m_chooseBtn->setTitle(m_placeholder);
}

void TZMGCardChargeViewController::logAction(const std::string &action) const
{
    Tzlib::onEvent(vesk::pageActionText(m_pageCode, action));
}

void TZMGCardChargeViewController::resignFields()
{
    if (m_cardNuber)
        m_cardNuber->resignFirstResponder();
    if (m_paasWord)
        m_paasWord->resignFirstResponder();
}

// --- The sheet --------------------------------------------------------------------------------------

int TZMGCardChargeViewController::numberOfRowsInPickerView(host::ui::PickerView &)
{
    return static_cast<int>(rowTitles().size());
}

std::string TZMGCardChargeViewController::titleForRow(host::ui::PickerView &, int row)
{
    const std::vector<std::string> &titles = rowTitles();
    // A row outside the list gives an empty title instead of a read past the vector's end.
    if (row < 0 || static_cast<size_t>(row) >= titles.size())
        return std::string();
    return titles[static_cast<size_t>(row)];
}

void TZMGCardChargeViewController::questionTypeButtonClicked()
{
    // The keyboard is let go first, since it and the sheet both take the bottom of the screen.
    resignFields();
    m_sheet->open();
}

void TZMGCardChargeViewController::confirmButtonClicked()
{
    const std::vector<std::string> &titles = rowTitles();
    const int row = m_sheet->picker()->selectedRow();
    // With no row selected, or an empty list, the sheet stays open and the earlier confirmed row
    // stands.
    if (row < 0 || row >= static_cast<int>(titles.size()))
        return;
    // Stored before rowConfirmed runs, so the screen's override finds the new row in the member as
    // well as in its argument.
    m_confirmedRow = row;
    m_sheet->close();
    m_chooseBtn->setTitle(titles[static_cast<size_t>(row)]);
    rowConfirmed(row);
    char number[16];
    // Rows count from 0 but the logged codes from 1: row 0 logs MLX_01 and row 2 logs MLX_03.
    std::snprintf(number, sizeof number, "0%d", row + 1);
    logAction(std::string("MLX_") + number);
}

// The wheel goes back to the confirmed row, so that what is charged is what the button shows.
void TZMGCardChargeViewController::confirmButtonClicked1()
{
    m_sheet->close(m_confirmedRow);
}

void TZMGCardChargeViewController::backgroundViewTapped()
{
    // An open sheet is closed as its cancel button would do it, with the wheel back on the
    // confirmed row. With the sheet closed, the tap only lets go of the keyboard.
    if (m_sheet->isOpen())
        m_sheet->close(m_confirmedRow);
    resignFields();
}

// --- Paying -----------------------------------------------------------------------------------------

bool TZMGCardChargeViewController::checkPassed(const char *message)
{
    if (!message)
        return true;
    ToastUtils::showToastViewWithMessage(message, view().get(), kToastSeconds);
    resignFields();
    return false;
}

void TZMGCardChargeViewController::pay()
{
    // Logged ahead of the checks, so attempts that the checks turn down are counted too.
    logAction("MZF");
    if (!isAllInputCheckPassed())
        return;
    // Disabled before the alert appears, so a second tap cannot ask for a second confirmation.
    // Every way out of alertViewClickedButtonAtIndex has to enable the button again, now or
    // through the timer; a new early return there must do the same.
    m_paymentBtn->setEnabled(false);
    resignFields();
    vesk::payment::showCardConfirmation(*this);
}

void TZMGCardChargeViewController::alertViewClickedButtonAtIndex(host::ui::AlertView &, int buttonIndex)
{
    // Index 0 cancels; any other index goes on to the charge.
    if (buttonIndex == 0) {
        m_paymentBtn->setEnabled(true);
        return;
    }
    // Tested after the confirmation, so it reflects the network when the card is about to be sent,
    // not when the pay button was tapped.
    if (!host::NetworkState::isReachable()) {
        ToastUtils::showToastViewWithMessage(kNoNetwork, &host::ui::Window::main(), kToastSeconds);
        m_paymentBtn->setEnabled(true);
        return;
    }
    // The pay button comes back after a pause whatever the answer, so a slow charge cannot be sent twice
    // by a quick double tap.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The timer holds the screen weakly, so one closed within the two seconds is neither kept
    // alive nor touched.
    host::Timer::schedule(kPayAgainDelay, false, [weak](host::Timer &) {
        if (auto self = std::static_pointer_cast<TZMGCardChargeViewController>(weak.lock()))
            self->delaytimeenble();
    });
    // post() counts on the loading animation being up already, so this comes first.
    ToastUtils::showLoadingAnimationForView(view().get(), kPaying);
    post();
}

void TZMGCardChargeViewController::delaytimeenble()
{
    if (m_paymentBtn)
        m_paymentBtn->setEnabled(true);
}

// Every call makes a new record and drops this screen's hold on the previous one. The result
// screen's own hold is weak, so the record must stay in m_goodsInfo for as long as it is shown. A
// field that was never set is passed as a JSON null, not as an empty string, and goods_name is
// filled from proId.
const std::shared_ptr<TZMGGoodsInfoModel> &TZMGCardChargeViewController::recordPaidGoods()
{
    auto value = [](const vesk::Text &text) { return text ? Json::Value(*text) : Json::Value(); };
    m_goodsInfo = std::make_shared<TZMGGoodsInfoModel>();
    m_goodsInfo->setValue("goods_register_id", value(goods_reginer_id));
    m_goodsInfo->setValue("goods_name", value(proId));
    m_goodsInfo->setValue("order_id", value(orderNum));
    m_goodsInfo->setValue("goods_price", value(goodsPrice));
    return m_goodsInfo;
}

// --- Bar buttons ------------------------------------------------------------------------------------

void TZMGCardChargeViewController::callnumber()
{
    m_hotline.call(view().get());
}

void TZMGCardChargeViewController::toback()
{
    // Without a navigation controller there is no stack to pop, and the tap does nothing.
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
