#include "Business/Payment/ViewControllers/TZMGGameChartViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/Payment/Models/TZMGOrderUploadServiceModel.h"
#include "Business/Payment/Services/TZMGCardChargeRequest.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/Timer.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/UrlOpener.h"
#include "ui/Window.h"

#include <cstdio>

namespace {

struct CardType
{
    const char *name;
    const char *code;
    const char *description;
};

const CardType kCardTypes[TZMGGameChartViewController::kCardTypeCount] = {
    {"诺凡一卡通", "", "支持官方诺凡游戏充值卡，卡号20位数字，密码12位数字"},
    {"骏网一卡通", "10", "支持骏卡游戏充值卡，卡号16位数字，密码16位数字"},
    {"网易一卡通", "42", "支持官方网易游戏充值卡，卡号13位数字，密码9位数字"},
    {"盛大一卡通", "41",
     "支持以CSC5、CS、S、CA、CSB、YC、YD、YA、YB、801335开头的盛大互动娱乐卡，卡号15位或16位的数字字母，密码8位或9位的数字"},
    {"完美一卡通", "44", "支持官方完美游戏充值卡，卡号10位数字，密码15位数字"},
    {"征途一卡通", "43", "支持官方征途游戏充值卡，卡号16位数字，密码8位数字"},
};

// No text, the empty text, or nothing but white space.
bool isBlank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

size_t lengthWithoutSpaces(const std::string &text)
{
    return host::ui::TextField::utf16Length(TZMGCardChargeRequest::withoutSpaces(text));
}

} // namespace

std::shared_ptr<TZMGGameChartViewController> TZMGGameChartViewController::create()
{
    return std::shared_ptr<TZMGGameChartViewController>(new TZMGGameChartViewController());
}

TZMGGameChartViewController::TZMGGameChartViewController()
{
    for (const CardType &type : kCardTypes) {
        m_newArr.push_back(type.name);
        m_newCardtypeArr.push_back(type.code);
        m_surportArr.push_back(type.description);
    }
}

std::function<void()> TZMGGameChartViewController::bound(void (TZMGGameChartViewController::*method)())
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    return [weak, method] {
        if (auto self = std::static_pointer_cast<TZMGGameChartViewController>(weak.lock()))
            (self.get()->*method)();
    };
}

void TZMGGameChartViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setTitle(kTitle);
    const vesk::Object self = shared_from_this();
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), self,
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGGameChartViewController *>(target.get())->toback();
                                                 }),
                         0);
    auto phone = vesk::imageNamedFromTZMGBundle("payment_orderlist_phone.png");
    addRightBarItemWithTitle(std::string(), phone, phone, self, [](const vesk::Object &target, const vesk::Object &) {
        static_cast<TZMGGameChartViewController *>(target.get())->callnumber();
    });
    initPageSubviews();
    initSheet();
}

void TZMGGameChartViewController::viewWillAppear(bool animated)
{
    TZMGBaseViewController::viewWillAppear(animated);
    Tzlib::onEvent(vesk::pageEventText(kPageCode));
    // A new payment needs the type confirmed again; the picker, fields and labels keep their state.
    m_confirmedRow = -1;
    if (m_chooseBtn)
        m_chooseBtn->setTitle(kTypePlaceholder);
}

void TZMGGameChartViewController::logAction(const std::string &action) const
{
    Tzlib::onEvent(vesk::pageActionText(kPageCode, action));
}

void TZMGGameChartViewController::resignFields()
{
    if (m_cardNuber)
        m_cardNuber->resignFirstResponder();
    if (m_paasWord)
        m_paasWord->resignFirstResponder();
}

// --- The card-type sheet ---------------------------------------------------------------------------

int TZMGGameChartViewController::numberOfRowsInPickerView(host::ui::PickerView &)
{
    return static_cast<int>(m_newArr.size());
}

std::string TZMGGameChartViewController::titleForRow(host::ui::PickerView &, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_newArr.size())
        return std::string();
    return m_newArr[static_cast<size_t>(row)];
}

void TZMGGameChartViewController::questionTypeButtonClicked()
{
    resignFields();
    m_sheetOpen = true;
    m_dimView->setUserInteractionEnabled(true);
    host::ui::View::animate(kSheetDuration, [this] {
        placeSheet();
        m_dimView->setAlpha(kDimAlpha);
    });
}

void TZMGGameChartViewController::closeSheet()
{
    m_sheetOpen = false;
    // A closed dim layer lets touches through to the form, as a transparent view does on the phone.
    m_dimView->setUserInteractionEnabled(false);
    host::ui::View::animate(kSheetDuration, [this] {
        placeSheet();
        m_dimView->setAlpha(0);
    });
    // The wheel goes back to the confirmed type, so that what is charged is what the button shows.
    if (m_confirmedRow >= 0)
        m_questionsPickerView->selectRow(m_confirmedRow, false);
}

void TZMGGameChartViewController::confirmButtonClicked()
{
    const int row = m_questionsPickerView->selectedRow();
    if (row < 0 || row >= static_cast<int>(m_newArr.size()))
        return;
    m_confirmedRow = row;
    closeSheet();
    m_chooseBtn->setTitle(m_newArr[static_cast<size_t>(row)]);
    m_descriptionLabel->setText(m_surportArr[static_cast<size_t>(row)]);
    m_tipLabel->setText(kTipTitle);
    view()->setNeedsLayout();
    char number[16];
    std::snprintf(number, sizeof number, "0%d", row + 1);
    logAction(std::string("MLX_") + number);
}

void TZMGGameChartViewController::confirmButtonClicked1()
{
    closeSheet();
}

void TZMGGameChartViewController::backgroundViewTapped()
{
    if (m_sheetOpen)
        closeSheet();
    resignFields();
}

// --- Paying -----------------------------------------------------------------------------------------

bool TZMGGameChartViewController::isAllInputCheckPassed()
{
    const std::string number = m_cardNuber->text();
    const std::string password = m_paasWord->text();
    const char *message = nullptr;
    if (m_chooseBtn->title() == kTypePlaceholder)
        message = "请选择游戏卡类型";
    else if (isBlank(number))
        message = "请输入卡号";
    else if (lengthWithoutSpaces(number) < kMinCardLength)
        message = "请输入有效的卡号";
    else if (isBlank(password))
        message = "请输入密码";
    else if (lengthWithoutSpaces(password) < kMinPasswordLength)
        message = "请输入有效的密码";
    if (!message)
        return true;
    ToastUtils::showToastViewWithMessage(message, view().get(), kToastSeconds);
    resignFields();
    return false;
}

void TZMGGameChartViewController::pay()
{
    logAction("MZF");
    if (!isAllInputCheckPassed())
        return;
    m_paymentBtn->setEnabled(false);
    resignFields();
    auto alert = host::ui::AlertView::create(std::nullopt, std::string(kConfirmMessage), std::string("取消"),
                                             {std::string("确定")});
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<host::ui::AlertView> weakAlert = alert;
    alert->setDismissHandler([weak, weakAlert](int index) {
        auto self = std::static_pointer_cast<TZMGGameChartViewController>(weak.lock());
        auto shown = weakAlert.lock();
        if (self && shown)
            self->alertViewClickedButtonAtIndex(*shown, index);
    });
    alert->show();
}

void TZMGGameChartViewController::alertViewClickedButtonAtIndex(host::ui::AlertView &, int buttonIndex)
{
    if (buttonIndex == 0) {
        m_paymentBtn->setEnabled(true);
        return;
    }
    if (!host::NetworkState::isReachable()) {
        ToastUtils::showToastViewWithMessage(kNoNetwork, &host::ui::Window::main(), kToastSeconds);
        m_paymentBtn->setEnabled(true);
        return;
    }
    // The pay button comes back after a pause whatever the answer, so a slow charge cannot be sent twice
    // by a quick double tap.
    std::weak_ptr<host::ui::Button> button = m_paymentBtn;
    host::Timer::schedule(kPayAgainDelay, false, [button](host::Timer &) {
        if (auto pay = button.lock())
            pay->setEnabled(true);
    });
    ToastUtils::showLoadingAnimationForView(view().get(), kPaying);
    charge(m_confirmedRow);
}

void TZMGGameChartViewController::charge(int row)
{
    if (row < 0 || row >= static_cast<int>(m_newArr.size())) {
        // Unreachable through pay(), whose first check needs a confirmed type.
        ToastUtils::hideAllLoadingAnimationForView(view().get());
        return;
    }
    const std::string number = m_cardNuber->text();
    const std::string password = m_paasWord->text();
    const std::string order = orderNum.value_or(std::string());
    // The completion holds the screen until the answer has been shown.
    auto self = std::static_pointer_cast<TZMGGameChartViewController>(shared_from_this());
    const bool broker = row != 0;
    auto success = [self, broker](const std::string &body) { self->chargeAnswered(broker, true, body); };
    auto failure = [self, broker](int, const std::string &body) { self->chargeAnswered(broker, false, body); };
    if (!broker) {
        TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
        TZMGOrderUploadServiceModel params;
        params.setText("uid", info->uid());
        params.setText("transactionId", order);
        params.setText("cardId", TZMGCardChargeRequest::withoutSpaces(number));
        params.setText("password", TZMGDesUtil::DESEncrypt(TZMGCardChargeRequest::withoutSpaces(password)));
        params.setText("gameType", info->appKey());
        params.setText("channelId", info->channelID());
        params.setText("callBackUrl", TZMGCardChargeRequest::billingAddress(TZMGCardChargeRequest::kOwnCardCallbackPath));
        TZMGCardChargeRequest::clientWithBaseURL(TZMGCardChargeRequest::gatewayAddress(TZMGCardChargeRequest::kOwnCardPath))
            ->postForm(params.requestBody(), success, failure);
        return;
    }
    const Json::Value entries = TZMGCardChargeRequest::cardBrokerEntries(
        order, TZMGCardChargeRequest::billTimeNow(), m_newCardtypeArr[static_cast<size_t>(row)], number, password);
    TZMGCardChargeRequest::clientWithBaseURL(TZMGCardChargeRequest::gatewayAddress(TZMGCardChargeRequest::kCardBrokerPath))
        ->postForm(entries, success, failure);
}

void TZMGGameChartViewController::chargeAnswered(bool cardBroker, bool succeeded, const std::string &body)
{
    ToastUtils::hideAllLoadingAnimationForView(view().get());
    const TZMGCardChargeReply reply = TZMGCardChargeReply::read(cardBroker, succeeded, body);
    if (reply.toast)
        ToastUtils::showToastViewWithMessage(*reply.toast, view().get(), kToastSeconds);
    std::fprintf(stderr, "vesk: game card: %s charge %s%s%s\n", cardBroker ? "broker" : "own card",
                 succeeded ? "accepted" : "refused", reply.message ? ": " : "", reply.message ? reply.message->c_str() : "");
    auto result = TZMGAllthirdPayStatesViewController::create();
    if (succeeded) {
        m_goodsInfo = std::make_shared<TZMGGoodsInfoModel>();
        m_goodsInfo->setValue("goods_register_id", goods_reginer_id ? Json::Value(*goods_reginer_id) : Json::Value());
        m_goodsInfo->setValue("goods_name", proId ? Json::Value(*proId) : Json::Value());
        m_goodsInfo->setValue("order_id", orderNum ? Json::Value(*orderNum) : Json::Value());
        m_goodsInfo->setValue("goods_price", goodsPrice ? Json::Value(*goodsPrice) : Json::Value());
        result->setGoodsInfo(m_goodsInfo);
    }
    result->setSecssedFlag(reply.secssedFlag);
    result->setStatesLabel(reply.statesLabel);
    result->setFalierLabelText(reply.falierLabelText);
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(result, true);
}

// --- Bar buttons ------------------------------------------------------------------------------------

void TZMGGameChartViewController::callnumber()
{
    if (m_hotlineLocked)
        return;
    const std::string url = "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline;
    if (host::ui::UrlOpener::canOpenURL(url))
        host::ui::UrlOpener::openURL(url);
    else
        ToastUtils::showToastViewWithMessage(kCannotDial, view().get(), kToastSeconds);
    m_hotlineLocked = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    host::Timer::schedule(kHotlineLockSeconds, false, [weak](host::Timer &) {
        if (auto self = std::static_pointer_cast<TZMGGameChartViewController>(weak.lock()))
            self->m_hotlineLocked = false;
    });
}

void TZMGGameChartViewController::toback()
{
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
