#include "Business/Payment/ViewControllers/TZMGPhoneChartViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/Payment/Models/TZMGGameCardModel.h"
#include "Business/Payment/Services/TZMGCardChargeRequest.h"
#include "Business/Payment/ViewControllers/TZMGCardScreenParts.h"
#include "Business/Payment/ViewControllers/TZMGSurportDelayTimeViewController.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGBaseService.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/Timer.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <cstdio>

namespace {

struct Operator
{
    const char *name;
    const char *code;
};

const Operator kOperators[TZMGPhoneChartViewController::kOperatorCount] = {
    {"移动", "SZX"},
    {"联通", "UNICOM"},
    {"电信", "TELECOM"},
};

Json::Value textValue(const vesk::Text &text)
{
    return text ? Json::Value(*text) : Json::Value();
}

} // namespace

std::shared_ptr<TZMGPhoneChartViewController> TZMGPhoneChartViewController::create()
{
    return std::shared_ptr<TZMGPhoneChartViewController>(new TZMGPhoneChartViewController());
}

TZMGPhoneChartViewController::TZMGPhoneChartViewController()
{
    for (const Operator &entry : kOperators) {
        m_arr.push_back(entry.name);
        m_categrayArr.push_back(entry.code);
    }
}

const std::vector<std::string> &TZMGPhoneChartViewController::noticeLines(int row)
{
    static const std::vector<std::string> kGroups[kOperatorCount] = {
        {"温馨提示:", "1. 支持移动全国卡，浙江、福建、广东、辽宁地方卡", "2. 全国卡：卡号17位数字，密码18位数字",
         "   浙江卡：卡号10位数字，密码8位数字", "   本充值只支持手机充值卡、游戏卡",
         "   福建卡：卡号16位数字，密码17位数字", "   广东卡：卡号17位数字，密码18位数字",
         "   辽宁卡：卡号16位数字，密码21位数字", "3. 不支持彩铃充值卡和短信充值卡",
         "   选择任何面额彩铃充值卡，将不予退还任何金额"},
        {"温馨提示:", "1. 支持联通全国卡，暂不支持地方卡", "2. 全国卡：卡号15位数字，密码19位数字"},
        {"温馨提示:", "1. 支持电信全国卡，暂不支持地方卡", "2. 全国卡：卡号19位数字，密码18位数字"},
    };
    static const std::vector<std::string> kNone;
    return row >= 0 && row < kOperatorCount ? kGroups[row] : kNone;
}

void TZMGPhoneChartViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setTitle(kTitle);
    const vesk::Object self = shared_from_this();
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), self,
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGPhoneChartViewController *>(target.get())->toback();
                                                 }),
                         0);
    auto phone = vesk::imageNamedFromTZMGBundle("payment_orderlist_phone.png");
    addRightBarItemWithTitle(std::string(), phone, phone, self, [](const vesk::Object &target, const vesk::Object &) {
        static_cast<TZMGPhoneChartViewController *>(target.get())->callnumber();
    });
    initPageSubviews();
    initNoticeGroups();
    initSheet();
}

void TZMGPhoneChartViewController::viewWillAppear(bool animated)
{
    TZMGBaseViewController::viewWillAppear(animated);
    Tzlib::onEvent(vesk::pageEventText(kPageCode));
    // A new payment needs the operator confirmed again; a notice group still shown stays.
    if (m_chooseBtn)
        m_chooseBtn->setTitle(kOperatorPlaceholder);
}

void TZMGPhoneChartViewController::logAction(const std::string &action) const
{
    Tzlib::onEvent(vesk::pageActionText(kPageCode, action));
}

void TZMGPhoneChartViewController::resignFields()
{
    if (m_cardNuber)
        m_cardNuber->resignFirstResponder();
    if (m_paasWord)
        m_paasWord->resignFirstResponder();
}

// --- The operator sheet -----------------------------------------------------------------------------

int TZMGPhoneChartViewController::numberOfRowsInPickerView(host::ui::PickerView &)
{
    return static_cast<int>(m_arr.size());
}

std::string TZMGPhoneChartViewController::titleForRow(host::ui::PickerView &, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_arr.size())
        return std::string();
    return m_arr[static_cast<size_t>(row)];
}

void TZMGPhoneChartViewController::questionTypeButtonClicked()
{
    resignFields();
    m_sheet->open();
}

void TZMGPhoneChartViewController::confirmButtonClicked()
{
    const int row = m_sheet->picker()->selectedRow();
    if (row < 0 || row >= kOperatorCount)
        return;
    m_confirmedRow = row;
    m_sheet->close();
    showNoticeGroup(row);
    m_chooseBtn->setTitle(m_arr[static_cast<size_t>(row)]);
    char number[16];
    std::snprintf(number, sizeof number, "0%d", row + 1);
    logAction(std::string("MLX_") + number);
}

// The wheel goes back to the confirmed operator, so that the card is sent for the one on the button.
void TZMGPhoneChartViewController::confirmButtonClicked1()
{
    m_sheet->close(m_confirmedRow);
}

void TZMGPhoneChartViewController::backgroundViewTapped()
{
    if (m_sheet->isOpen())
        m_sheet->close(m_confirmedRow);
    resignFields();
}

void TZMGPhoneChartViewController::showNoticeGroup(int row)
{
    for (int group = 0; group < kOperatorCount; ++group)
        for (const auto &label : m_noticeGroups[group])
            label->setHidden(group != row);
}

const std::vector<std::shared_ptr<host::ui::Label>> &TZMGPhoneChartViewController::noticeGroup(int row) const
{
    static const std::vector<std::shared_ptr<host::ui::Label>> kNone;
    return row >= 0 && row < kOperatorCount ? m_noticeGroups[row] : kNone;
}

bool TZMGPhoneChartViewController::isNoticeGroupShown(int row) const
{
    const auto &group = noticeGroup(row);
    return !group.empty() && !group.front()->isHidden();
}

// --- Input ------------------------------------------------------------------------------------------

void TZMGPhoneChartViewController::limitTextlength(host::ui::TextField &field)
{
    auto *formatted = dynamic_cast<host::ui::FormattedTextField *>(&field);
    const std::string raw =
        formatted ? formatted->unformattedText() : TZMGCardChargeRequest::withoutSpaces(field.text());
    if (raw.size() <= kMaxPasswordLength)
        return;
    // Regrouped, so that the cut text still reads as the field's groups of four.
    const std::string kept = raw.substr(0, kMaxPasswordLength);
    field.setText(formatted ? formatted->pattern().grouped(kept) : kept);
}

bool TZMGPhoneChartViewController::isEmpty(const vesk::Text &text)
{
    return !text || text->find_first_not_of(" \t") == std::string::npos;
}

bool TZMGPhoneChartViewController::isAllInputCheckPassed()
{
    const std::string number = m_cardNuber->text();
    const std::string password = m_paasWord->text();
    const char *message = nullptr;
    if (m_chooseBtn->title() == kOperatorPlaceholder)
        message = "请选择运营商！";
    else if (isEmpty(number))
        message = "请输入卡号";
    else if (TZMGCardChargeRequest::withoutSpaces(number).size() < kMinCardLength)
        message = "请输入有效的卡号";
    else if (isEmpty(password))
        message = "请输入密码";
    else if (TZMGCardChargeRequest::withoutSpaces(password).size() < kMinPasswordLength)
        message = "请输入有效的密码";
    if (!message)
        return true;
    ToastUtils::showToastViewWithMessage(message, view().get(), kToastSeconds);
    resignFields();
    return false;
}

// --- Paying -----------------------------------------------------------------------------------------

void TZMGPhoneChartViewController::pay()
{
    logAction("MZF");
    if (!isAllInputCheckPassed())
        return;
    m_paymentBtn->setEnabled(false);
    resignFields();
    vesk::payment::showCardConfirmation(*this);
}

void TZMGPhoneChartViewController::alertViewClickedButtonAtIndex(host::ui::AlertView &, int buttonIndex)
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
    std::weak_ptr<ViewController> weak = weak_from_this();
    host::Timer::schedule(kPayAgainDelay, false, [weak](host::Timer &) {
        if (auto self = std::static_pointer_cast<TZMGPhoneChartViewController>(weak.lock()))
            self->delaytimeenble();
    });
    ToastUtils::showLoadingAnimationForView(view().get(), kPaying);
    submit();
}

void TZMGPhoneChartViewController::delaytimeenble()
{
    if (m_paymentBtn)
        m_paymentBtn->setEnabled(true);
}

void TZMGPhoneChartViewController::submit()
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    // The operator confirmed on the button; the sheet's closing keeps the picker on it.
    const int row = m_confirmedRow >= 0 ? m_confirmedRow : m_sheet->picker()->selectedRow();
    TZMGGameCardModel record;
    record.setText("orderNum", orderNum);
    record.setText("goodsPrice", goodsPrice);
    // proCat stays unset: the only value offered for it was the visible password, which would send the
    // card in clear beside its encrypted form.
    record.setText("remark", info->channelID());
    record.setText("cardAmt", std::string("0"));
    record.setText("cardNum", TZMGCardChargeRequest::withoutSpaces(m_cardNuber->text()));
    record.setText("cardPwd", TZMGDesUtil::DESEncrypt(TZMGCardChargeRequest::withoutSpaces(m_paasWord->text())));
    if (row >= 0 && row < kOperatorCount)
        record.setText("payChannel", m_categrayArr[static_cast<size_t>(row)]);
    record.setText("userId", info->uid());
    record.setText("userRegTime", std::string("111"));

    // The completion holds the screen until the answer has been shown.
    auto self = std::static_pointer_cast<TZMGPhoneChartViewController>(shared_from_this());
    TZMGCardChargeRequest::clientWithBaseURL(TZMGCardChargeRequest::gatewayAddress(TZMGCardChargeRequest::kPhoneCardPath))
        ->postForm(
            record.requestBody(), [self](const std::string &body) { self->chargeAnswered(true, 200, body); },
            [self](int status, const std::string &body) { self->chargeAnswered(false, status, body); });
}

void TZMGPhoneChartViewController::chargeAnswered(bool succeeded, int status, const std::string &body)
{
    ToastUtils::hideAllLoadingAnimationForView(view().get());
    auto result = TZMGSurportDelayTimeViewController::create();
    if (succeeded) {
        std::fprintf(stderr, "vesk: phone card: charge submitted\n");
        m_goodsInfo = std::make_shared<TZMGGoodsInfoModel>();
        m_goodsInfo->setValue("goods_register_id", textValue(goods_reginer_id));
        m_goodsInfo->setValue("order_id", textValue(orderNum));
        m_goodsInfo->setValue("goods_price", textValue(goodsPrice));
        m_goodsInfo->setValue("goods_name", textValue(proId));
        result->setGoodsInfo(m_goodsInfo);
        result->setTheThiredName(std::string(TZMGSurportDelayTimeViewController::kSubmittedFlag));
        result->setStatesLabel(std::string(kSubmitted));
    } else {
        // The server's message is for the log only; the failure screen shows no state text.
        const std::optional<Json::Value> answer = TZMGBaseService::parseAnswer(body);
        const Json::Value message =
            answer && answer->isObject() ? answer->get("client_message", Json::Value()) : Json::Value();
        std::fprintf(stderr, "vesk: phone card: charge refused (status %d)%s%s\n", status,
                     message.isString() ? ": " : "", message.isString() ? message.asCString() : "");
        result->setTheThiredName(std::string("0"));
    }
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(result, true);
}

// --- Bar buttons ------------------------------------------------------------------------------------

void TZMGPhoneChartViewController::callnumber()
{
    m_hotline.call(view().get());
}

void TZMGPhoneChartViewController::toback()
{
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
