/*
 * Fills the card-type table, checks the form and sends the charge for the confirmed row. The row
 * picks the route: row 0 posts an encrypted own-card form, the other rows post broker entries
 * carrying the row's code. Both routes end in chargeAnswered(), which reads the reply in the
 * format of the route used and pushes the result screen. The row must be confirmed before a
 * charge, because m_confirmedRow is the index into the three parallel vectors.
 */
#include "Business/Payment/ViewControllers/TZMGGameChartViewController.h"

#include "Business/Payment/Models/TZMGOrderUploadServiceModel.h"
#include "Business/Payment/Services/TZMGCardChargeReply.h"
#include "Business/Payment/Services/TZMGCardChargeRequest.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Common/TZMGDesUtil.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGGameInfo.h"

#include "log/LogLevel.h"
#include "ui/NavigationController.h"

namespace {

struct CardType
{
    const char *name;
    const char *code;
    const char *description;
};

// The order matters: charge() treats row 0 as the own card, and the layout file lowers the
// description for row 3. Moving or inserting an entry shifts both meanings.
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

// Length in UTF-16 units of the text once withoutSpaces() has run on it, so that typed spaces
// cannot help a short number reach the minimum.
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
    : TZMGCardChargeViewController(kTitle, kPageCode, kTypePlaceholder)
{
    // One loop fills all three vectors, so the same index names the same card in each of them.
    for (const CardType &type : kCardTypes) {
        m_newArr.push_back(type.name);
        m_newCardtypeArr.push_back(type.code);
        m_surportArr.push_back(type.description);
    }
}

void TZMGGameChartViewController::viewWillAppear(bool animated)
{
    TZMGCardChargeViewController::viewWillAppear(animated);
    // A new payment needs the type confirmed again; the picker, fields and labels keep their state.
    m_confirmedRow = -1;
}

void TZMGGameChartViewController::rowConfirmed(int row)
{
    // The row must be a valid index, as it is used unchecked. A new layout is requested because
    // layoutBelowForm() places the description according to the confirmed row.
    m_descriptionLabel->setText(m_surportArr[static_cast<size_t>(row)]);
    m_tipLabel->setText(kTipTitle);
    view()->setNeedsLayout();
}

// --- Paying -----------------------------------------------------------------------------------------

bool TZMGGameChartViewController::isAllInputCheckPassed()
{
    const std::string number = m_cardNuber->text();
    const std::string password = m_paasWord->text();
    const char *message = nullptr;
    // The first failing check decides the message, in the order type, number, password. Blank is
    // tested before length, because blank text would otherwise be reported as an invalid number or
    // password instead of a missing one. The message stays null when everything passes.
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
    return checkPassed(message);
}

void TZMGGameChartViewController::post()
{
    charge(m_confirmedRow);
}

void TZMGGameChartViewController::charge(int row)
{
    // Row -1 means that nothing is confirmed. No request starts here, so no answer will come to
    // take an indicator down; it has to be hidden before returning.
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
    // The flag travels with both callbacks, since the reply must be read in the format of the
    // route that was asked.
    const bool broker = row != 0;
    auto success = [self, broker](const std::string &body) { self->chargeAnswered(broker, true, body); };
    auto failure = [self, broker](int, const std::string &body) { self->chargeAnswered(broker, false, body); };
    if (!broker) {
        TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
        TZMGOrderUploadServiceModel params;
        params.setText("uid", info->uid());
        params.setText("transactionId", order);
        params.setText("cardId", TZMGCardChargeRequest::withoutSpaces(number));
        // Spaces are removed before encryption; they could not be taken out of the encrypted text
        // afterwards.
        params.setText("password", TZMGDesUtil::DESEncrypt(TZMGCardChargeRequest::withoutSpaces(password)));
        params.setText("gameType", info->appKey());
        params.setText("channelId", info->channelID());
        params.setText("callBackUrl", TZMGCardChargeRequest::billingAddress(TZMGCardChargeRequest::kOwnCardCallbackPath));
        TZMGCardChargeRequest::clientWithBaseURL(TZMGCardChargeRequest::gatewayAddress(TZMGCardChargeRequest::kOwnCardPath))
            ->postForm(params.requestBody(), success, failure);
        return;
    }
    // The code comes from the same row as the name on the button, for example "42" for row 2.
    const Json::Value entries = TZMGCardChargeRequest::cardBrokerEntries(
        order, TZMGCardChargeRequest::billTimeNow(), m_newCardtypeArr[static_cast<size_t>(row)], number, password);
    TZMGCardChargeRequest::clientWithBaseURL(TZMGCardChargeRequest::gatewayAddress(TZMGCardChargeRequest::kCardBrokerPath))
        ->postForm(entries, success, failure);
}

void TZMGGameChartViewController::chargeAnswered(bool cardBroker, bool succeeded, const std::string &body)
{
    ToastUtils::hideAllLoadingAnimationForView(view().get());
    // The reply may carry a toast as well as the texts of the result screen, so both can appear
    // for one answer.
    const TZMGCardChargeReply reply = TZMGCardChargeReply::read(cardBroker, succeeded, body);
    if (reply.toast)
        ToastUtils::showToastViewWithMessage(*reply.toast, view().get(), kToastSeconds);
    host::debugLog("vesk: game card: %s charge %s%s%s", cardBroker ? "broker" : "own card",
                   succeeded ? "accepted" : "refused", reply.message ? ": " : "",
                   reply.message ? reply.message->c_str() : "");
    auto result = TZMGAllthirdPayStatesViewController::create();
    // Goods are recorded only when the success callback ran; after a refusal the result screen is
    // opened without goods.
    if (succeeded) {
        result->setGoodsInfo(recordPaidGoods());
    }
    result->setSecssedFlag(reply.secssedFlag);
    result->setStatesLabel(reply.statesLabel);
    result->setFalierLabelText(reply.falierLabelText);
    // Without a navigation controller the result screen is dropped, while the recording above has
    // already been done.
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(result, true);
}
