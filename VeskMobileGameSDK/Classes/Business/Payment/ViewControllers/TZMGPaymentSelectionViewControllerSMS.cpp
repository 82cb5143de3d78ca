// Paying by text message from the payment selection: the gateway names the number and the text for the
// order, and the player sends them from the message composer. Nothing is verified or reported to the
// game here: the gateway learns of the payment from the message itself.
#include "Business/Payment/Services/TZMGMDOMessageContentService.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"

#include "log/LogLevel.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

namespace {

constexpr double kMessageSeconds = 2.0;

void showAlert(const char *title)
{
    host::ui::AlertView::create(std::string(title), std::nullopt, std::string("关闭"))->show();
}

} // namespace

void TZMGPaymentSelectionViewController::showSMSPicker()
{
    using Composer = host::ui::MessageComposeViewController;
    if (!Composer::classExists(Composer::kClassName)) {
        showAlert("iOS版本过低,iOS4.0以上才支持程序内发送短信");
        return;
    }
    if (!Composer::canSendText()) {
        showAlert("设备没有短信功能");
        return;
    }
    ToastUtils::showLoadingAnimationForView(view().get());
    const vesk::Text orderId = toBePaidGoodsInfo ? vesk::scalarText(toBePaidGoodsInfo->order_id()) : std::nullopt;
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    TZMGMDOMessageContentService::clientInstance()->requestMDOMessageInfoWithOrderID(
        orderId, [weak](const std::shared_ptr<TZMGMDOInfoModel> &result, const auto &) {
            if (auto self = std::static_pointer_cast<TZMGPaymentSelectionViewController>(weak.lock()))
                self->smsContentAnswered(*result);
        });
}

void TZMGPaymentSelectionViewController::smsContentAnswered(const TZMGMDOInfoModel &result)
{
    ToastUtils::hideAllLoadingAnimationForView(view().get());
    const vesk::Text message = vesk::scalarText(result.client_message());
    const vesk::Text phone = vesk::scalarText(result.msgphone());
    const bool content = !result.hasErrorCode() && !vesk::isNilOrEmpty(phone);
    if (!vesk::isNilOrEmpty(message))
        ToastUtils::showToastViewWithMessage(*message, view().get(), kMessageSeconds);
    else if (!content)
        // An answer with neither a number nor a message would leave the player with nothing at all.
        ToastUtils::showToastViewWithMessage(TZMGBaseModel::kNetworkErrorMessage, view().get(), kMessageSeconds);
    if (content)
        displaySMSComposerSheet(result);
}

void TZMGPaymentSelectionViewController::displaySMSComposerSheet(const TZMGMDOInfoModel &content)
{
    auto composer = host::ui::MessageComposeViewController::create();
    if (!composer)
        return;
    composer->setMessageComposeDelegate(
        std::static_pointer_cast<TZMGPaymentSelectionViewController>(shared_from_this()));
    const vesk::Text phone = vesk::scalarText(content.msgphone());
    if (phone)
        composer->setRecipients({*phone});
    composer->setBody(vesk::scalarText(content.msgcontent()).value_or(std::string()));
    presentViewController(composer, true);
}

void TZMGPaymentSelectionViewController::messageComposeViewController(
    host::ui::MessageComposeViewController &, host::ui::MessageComposeResult result)
{
    switch (result) {
    case host::ui::MessageComposeResult::Failed:
        // Over the composer, which stays open for the player to cancel.
        showAlert("短信发送失败");
        return;
    case host::ui::MessageComposeResult::Sent:
        host::debugLog("%s(%d): Result: SMS sent", __func__, __LINE__);
        dismissViewController(true);
        if (host::ui::NavigationController *navigation = navigationController())
            navigation->popToRootViewController(true);
        return;
    case host::ui::MessageComposeResult::Cancelled:
        host::debugLog("%s(%d): Result: SMS sending canceled", __func__, __LINE__);
        dismissViewController(true);
        return;
    }
}
