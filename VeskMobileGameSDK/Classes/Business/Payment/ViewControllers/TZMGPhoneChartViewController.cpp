/*
 * Collects one prepaid phone card, checks it and submits it to the charge gateway. The picker row
 * ties the data together: it indexes the display names, the pay-channel codes, the notice texts
 * and the notice labels, so all of these must keep the same order. A confirmed row reveals its
 * notice group, password edits pass through limitTextlength, and isAllInputCheckPassed judges the
 * form that post reads. Both outcomes of the request end in chargeAnswered, which fills in a
 * result screen before pushing it.
 */
#include "Business/Payment/ViewControllers/TZMGPhoneChartViewController.h"

#include "Business/Payment/Models/TZMGGameCardModel.h"
#include "Business/Payment/Services/TZMGCardChargeRequest.h"
#include "Business/Payment/ViewControllers/TZMGSurportDelayTimeViewController.h"
#include "Common/TZMGDesUtil.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGBaseService.h"
#include "Core/TZMGGameInfo.h"

#include "log/LogLevel.h"
#include "ui/NavigationController.h"

#include <cstdio>

namespace {

struct Operator
{
    const char *name;
    const char *code;
};

// The index is the picker row. Raising kOperatorCount needs a new entry here and a notice group at
// the same index in noticeLines; an entry left out would hold null pointers, which the constructor
// cannot turn into strings.
const Operator kOperators[TZMGPhoneChartViewController::kOperatorCount] = {
    {"移动", "SZX"},
    {"联通", "UNICOM"},
    {"电信", "TELECOM"},
};

} // namespace

std::shared_ptr<TZMGPhoneChartViewController> TZMGPhoneChartViewController::create()
{
    // The constructor is protected, so std::make_shared cannot reach it. The object has to live in
    // a shared_ptr because post() calls shared_from_this().
    return std::shared_ptr<TZMGPhoneChartViewController>(new TZMGPhoneChartViewController());
}

TZMGPhoneChartViewController::TZMGPhoneChartViewController()
    : TZMGCardChargeViewController(kTitle, kPageCode, kOperatorPlaceholder)
{
    // Both vectors grow in one pass, so m_arr[i] and m_categrayArr[i] describe the same operator:
    // row 1 shows "联通" and is sent as "UNICOM".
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
    // Static, so that the reference returned for a row out of range stays valid after the call.
    static const std::vector<std::string> kNone;
    return row >= 0 && row < kOperatorCount ? kGroups[row] : kNone;
}

// --- The operator sheet -----------------------------------------------------------------------------

void TZMGPhoneChartViewController::rowConfirmed(int row)
{
    showNoticeGroup(row);
}

void TZMGPhoneChartViewController::showNoticeGroup(int row)
{
    // Visits every group, not just the chosen one, so the previously shown group is hidden in the
    // same pass. A row outside 0 to 2 matches no group and hides them all.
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
    // The heading label stands for the whole group, since showNoticeGroup gives all labels of a
    // group the same state. The empty test comes first because front() on an empty group is
    // undefined, as before the labels are built.
    return !group.empty() && !group.front()->isHidden();
}

// --- Input ------------------------------------------------------------------------------------------

void TZMGPhoneChartViewController::limitTextlength(host::ui::TextField &field)
{
    auto *formatted = dynamic_cast<host::ui::FormattedTextField *>(&field);
    const std::string raw =
        formatted ? formatted->unformattedText() : TZMGCardChargeRequest::withoutSpaces(field.text());
    // Counts digits without the grouping spaces. 24 typed digits are cut to 21 and shown as five
    // groups of four and a single digit. If setText reports a change again, the second pass finds
    // 21 and returns here, so the handler cannot loop.
    if (raw.size() <= kMaxPasswordLength)
        return;
    // Regrouped, so that the cut text still reads as the field's groups of four.
    const std::string kept = raw.substr(0, kMaxPasswordLength);
    field.setText(formatted ? formatted->pattern().grouped(kept) : kept);
}

bool TZMGPhoneChartViewController::isEmpty(const vesk::Text &text)
{
    // An empty string has no character to find, so it gives npos just as a string of blanks does.
    return !text || text->find_first_not_of(" \t") == std::string::npos;
}

// The tests run from the top of the form down and stop at the first failure, so one message is
// given at a time. The operator counts as chosen once the button's title differs from the
// placeholder. Blank input is tested before length, so that an untouched field asks for input
// instead of calling it invalid. Lengths are measured without spaces, and only the minimum is
// tested here.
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
    // A null message means that every test passed.
    return checkPassed(message);
}

// --- Paying -----------------------------------------------------------------------------------------

void TZMGPhoneChartViewController::post()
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
    // The fields show digits in groups of four, so the spaces are taken out here, and from the
    // password before it is encrypted; afterwards they could no longer be removed.
    record.setText("cardNum", TZMGCardChargeRequest::withoutSpaces(m_cardNuber->text()));
    record.setText("cardPwd", TZMGDesUtil::DESEncrypt(TZMGCardChargeRequest::withoutSpaces(m_paasWord->text())));
    // Guards the index into m_categrayArr. With no valid row the pay channel stays unset; row 0
    // sends "SZX".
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

// Runs for both outcomes. The status is used only in the failure log, so the fixed 200 from the
// success callback is never read.
void TZMGPhoneChartViewController::chargeAnswered(bool succeeded, int status, const std::string &body)
{
    ToastUtils::hideAllLoadingAnimationForView(view().get());
    auto result = TZMGSurportDelayTimeViewController::create();
    if (succeeded) {
        host::debugLog("vesk: phone card: charge submitted");
        // recordPaidGoods() runs only for an accepted charge; a refused one leaves the result
        // screen without goods.
        result->setGoodsInfo(recordPaidGoods());
        // This flag makes the result screen choose its submitted notes over the failure note, so
        // it is set before the screen is pushed.
        result->setTheThiredName(std::string(TZMGSurportDelayTimeViewController::kSubmittedFlag));
        result->setStatesLabel(std::string(kSubmitted));
    } else {
        // The server's message is for the log only; the failure screen shows no state text.
        const std::optional<Json::Value> answer = TZMGBaseService::parseAnswer(body);
        // The object test must precede get(), which JsonCpp does not allow on arrays or plain
        // values. A body that does not parse, or has no such member, gives a null value, and the
        // log line then ends after the status.
        const Json::Value message =
            answer && answer->isObject() ? answer->get("client_message", Json::Value()) : Json::Value();
        std::fprintf(stderr, "vesk: phone card: charge refused (status %d)%s%s\n", status,
                     message.isString() ? ": " : "", message.isString() ? message.asCString() : "");
        result->setTheThiredName(std::string("0"));
    }
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(result, true);
}
