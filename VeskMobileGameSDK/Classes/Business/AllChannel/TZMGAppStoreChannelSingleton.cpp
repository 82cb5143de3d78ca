/*
 * Takes an in-app purchase from the product request to the gateway's answer. Control runs from
 * paymentAppStoreWithGoodsInfo to purchased, which journals the receipt, then to verify, which
 * wraps the player's messages around sendJournalledReceipt. Retries and journal resends enter at
 * resendReceipt, which rebuilds the parameters from the journal entry and joins the same path at
 * verify. The journal's claim on a key is the shared state that keeps two sends of one receipt
 * from overlapping.
 */
#include "Business/AllChannel/TZMGAppStoreChannelSingleton.h"

#include "Business/Payment/Services/TZMGPurchaseVerifyService.h"
#include "Common/Base64Text.h"
#include "Common/TZMGScalarText.h"
#include "Core/TZMGGameInfo.h"

#include "log/LogLevel.h"
#include "sdk/InAppStore.h"
#include "ui/AlertView.h"
#include "ui/Screen.h"

#include <cstdio>

namespace {

std::string textOf(const Json::Value &value)
{
    // A value with no scalar text becomes "", so callers need not handle absence.
    return vesk::scalarText(value).value_or(std::string());
}

void setIfPresent(TZMGBaseModel &model, const char *name, const vesk::Text &value)
{
    // An absent value leaves the field unset instead of storing an empty text in it.
    if (value)
        model.setValue(name, *value);
}

} // namespace

// The journal keeps the receipt as Base64 text while the store reports raw bytes, so each
// transaction's receipt is encoded before the comparison. Every match is finished, not just the
// first; with no match nothing happens.
void TZMGAppStoreChannelSingleton::finishTransactionOf(const std::string &receipt)
{
    host::InAppStore &store = host::InAppStore::shared();
    for (const host::InAppStore::Transaction &transaction : store.unfinishedTransactions())
        if (vesk::base64Text(transaction.receipt) == receipt)
            store.finishTransaction(transaction.identifier);
}

TZMGAppStoreChannelSingleton *TZMGAppStoreChannelSingleton::sharedInstance()
{
    return sharedAdapter<TZMGAppStoreChannelSingleton>();
}

TZMGAppStoreChannelSingleton::TZMGAppStoreChannelSingleton()
{
    registerPendingReceiptResender();
}

void TZMGAppStoreChannelSingleton::registerPendingReceiptResender()
{
    // The lambda looks the adapter up when it runs and captures nothing. This function is also
    // called from the constructor, while sharedAdapter's static is still being initialised, so
    // asking for sharedInstance directly here would re-enter that initialisation.
    TZMGPendingPaymentJournal::shared().setResender(kJournalKind, [](const TZMGPendingPaymentJournal::Entry &entry) {
        TZMGAppStoreChannelSingleton *self = sharedInstance();
        // Sent at start or from the store's retry: the store, when it is the HUD, shows the outcome;
        // otherwise the window does.
        std::weak_ptr<TZMGHUDProtocol> hud = self->hudDelegate();
        if (hud.expired())
            hud = self->selfAsHud();
        self->resendReceipt(entry.key, hud, Send::Resend);
    });
}

// Serves both a failed product request and a payment that returned no transaction, with one fixed
// text; the store's own error is not shown. The alert and the network indicator do not depend on
// the HUD, so the player is told even after the store screen has closed.
void TZMGAppStoreChannelSingleton::showPurchaseFailure(const std::weak_ptr<TZMGHUDProtocol> &hud)
{
    if (auto delegate = hud.lock())
        delegate->hideAllLoadingAnimation();
    host::ui::Screen::setNetworkActivityIndicatorVisible(false);
    host::ui::AlertView::create(std::string(kFailureTitle), std::string(kFailureMessage), std::string("确定"))->show();
}

void TZMGAppStoreChannelSingleton::paymentAppStoreWithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    host::InAppStore &store = host::InAppStore::shared();
    // Returns before any spinner or indicator is switched on, so there is nothing to undo.
    if (!goods || !store.canMakePayments())
        return;
    // Held weakly: a store screen closed meanwhile makes the HUD calls nothing, the payment goes on.
    const std::weak_ptr<TZMGHUDProtocol> hud = hudDelegate();
    if (auto delegate = hud.lock())
        delegate->showLoadingAnimation();
    host::ui::Screen::setNetworkActivityIndicatorVisible(true);

    const std::string product = textOf(goods->goods_register_id());
    store.requestProducts({product}, [this, hud, goods, product](const std::vector<host::InAppStore::Product> &,
                                                                  const std::vector<std::string> &,
                                                                  const std::optional<std::string> &error) {
        if (error) {
            showPurchaseFailure(hud);
            return;
        }
        // Only the spinner goes here. The network indicator stays on through the payment, and is
        // turned off by showPurchaseFailure or at the end of purchased.
        if (auto delegate = hud.lock())
            delegate->hideAllLoadingAnimation();
        // Asked for even when the store did not list the product: the store has the last word.
        host::InAppStore::shared().addPayment(
            product, [this, hud, goods](const std::optional<host::InAppStore::Transaction> &transaction,
                                        const std::optional<std::string> &) {
                if (!transaction) {
                    showPurchaseFailure(hud);
                    return;
                }
                purchased(hud, goods, transaction->receipt);
            });
    });
}

void TZMGAppStoreChannelSingleton::purchased(const std::weak_ptr<TZMGHUDProtocol> &hud,
                                             const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                             const std::string &receiptBytes)
{
    // The account, role and group are read now and journalled with the receipt. A later resend
    // therefore verifies with the values of the moment of purchase, even if the player has since
    // changed role or signed in as someone else.
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    auto params = std::make_shared<TZMGVerifyParamsAppStoreModel>();
    setIfPresent(*params, "account_id", info->userAccount());
    setIfPresent(*params, "user_id", info->userID());
    setIfPresent(*params, "goods_register_id", vesk::scalarText(goods->goods_register_id()));
    setIfPresent(*params, "push_info", info->orderPushInfo());
    setIfPresent(*params, "group_id", info->groupID);
    setIfPresent(*params, "role_id", info->roleID);
    const std::string receipt = vesk::base64Text(receiptBytes);
    params->setValue("receipt", receipt);

    // Derived from the receipt text alone, so the same receipt yields the same key; claim,
    // release, find and remove all go by it.
    const std::string key = TZMGPendingPaymentJournal::keyForReceipt(receipt);
    // Written before it is sent. A failed write is logged by the journal; the verification still goes
    // out, since holding it back would lose the payment for sure.
    TZMGPendingPaymentJournal::shared().add(
        TZMGPendingPaymentJournal::Entry{key, kJournalKind, params->toDictionary(), textOf(goods->goods_name())});

    // Clears any indicator still showing before starting the one that covers the verification; the
    // callback in verify takes it down.
    if (auto delegate = hud.lock()) {
        delegate->hideAllLoadingAnimation();
        delegate->showLoadingAnimation();
    }
    verify(key, params, hud, Send::Purchase);
    // Goes off once the request has been handed over, not when the answer arrives; the spinner
    // alone covers that wait.
    host::ui::Screen::setNetworkActivityIndicatorVisible(false);
}

void TZMGAppStoreChannelSingleton::resendReceipt(const std::string &key, const std::weak_ptr<TZMGHUDProtocol> &hud,
                                                 Send why)
{
    // Looked up afresh on each send, because the receipt may have been settled in the meantime. If
    // the retry alert is open while another send gets a definite answer, tapping retry finds no
    // entry and sends nothing.
    const std::optional<TZMGPendingPaymentJournal::Entry> entry = TZMGPendingPaymentJournal::shared().find(key);
    if (!entry) {
        host::debugLog("vesk: App Store receipt %s is no longer pending; nothing to send", key.c_str());
        return;
    }
    auto params = std::make_shared<TZMGVerifyParamsAppStoreModel>();
    params->setValuesWithDictionary(entry->params);
    if (auto delegate = hud.lock())
        delegate->showLoadingAnimation();
    verify(key, params, hud, why);
}

bool TZMGAppStoreChannelSingleton::sendJournalledReceipt(const std::string &key,
                                                         const std::shared_ptr<TZMGVerifyParamsModel> &params,
                                                         ReceiptAnswer answered)
{
    // The claim is held from here until the answer releases it. A caller that gets false must do
    // its own cleanup, since `answered` will not be called.
    if (!TZMGPendingPaymentJournal::shared().claim(key)) {
        host::debugLog("vesk: App Store receipt %s is being verified; not sent again", key.c_str());
        return false;
    }
    // Copied out now because the answer needs this text to find the matching store transactions.
    const std::string receipt = textOf(params->value("receipt"));
    TZMGPurchaseVerifyService::clientInstance()->verifyOrderWithParams(
        params, [key, receipt, answered = std::move(answered)](const std::shared_ptr<TZMGVerifyResultModel> &result,
                                                              const std::optional<TZMGTransportError> &error) {
            // The model's description masks the receipt.
            host::debugLog("%s(%d): %s, %s", "sendJournalledReceipt", __LINE__, result->description().c_str(),
                           error ? error->message.c_str() : "(null)");
            TZMGPendingPaymentJournal &journal = TZMGPendingPaymentJournal::shared();
            // Must come before `answered` runs: a retry started from there claims the same key
            // again and would be refused if it were still held.
            journal.release(key);
            const TZMGVerifyVerdict verdict = TZMGPurchaseVerifyService::verdictOf(*result, error);
            // Anything but Undecided is definite, a refusal included, so the receipt is dropped
            // and its transaction finished. Undecided touches neither, which leaves the entry
            // available to the next send.
            if (verdict == TZMGVerifyVerdict::Undecided) {
                std::fprintf(stderr, "vesk: App Store receipt %s kept for the next try\n", key.c_str());
            } else {
                journal.remove(key);
                finishTransactionOf(receipt);
            }
            // Called last, so the callback sees the journal in its final state for this answer.
            answered(verdict, *result);
        });
    return true;
}

void TZMGAppStoreChannelSingleton::verify(const std::string &key,
                                          const std::shared_ptr<TZMGVerifyParamsAppStoreModel> &params,
                                          const std::weak_ptr<TZMGHUDProtocol> &hud, Send why)
{
    const bool sent = sendJournalledReceipt(
        key, params,
        [this, key, params, hud, why](TZMGVerifyVerdict verdict, const TZMGVerifyResultModel &result) {
            if (auto delegate = hud.lock())
                delegate->hideAllLoadingAnimation();
            if (verdict == TZMGVerifyVerdict::Verified) {
                if (auto delegate = hud.lock())
                    delegate->showToastViewWithMessage(kSuccessMessage, kToastSeconds);
                // Independent of the HUD: the host is told even when the screen has gone. After a
                // resend the dictionary comes from the journalled parameters, so it describes the
                // original purchase.
                if (auto payment = TZMGGameInfo::sharedInstance()->paymentDelegate())
                    payment->paymentSuccessedOrderInfo(params->toDictionary());
                return;
            }
            // The journal's resend stays quiet until the answer is definite.
            if (why == Send::Resend && verdict == TZMGVerifyVerdict::Undecided)
                return;
            // Reached by a refusal from any kind of send, and by an undecided answer to a purchase
            // or a retry. For example, an undecided purchase with no gateway message gets the
            // network alert with its retry, while one with a message gets only a toast.
            const vesk::Text message = vesk::scalarText(result.client_message());
            auto delegate = hud.lock();
            if (!delegate)
                return;
            if (!vesk::isNilOrEmpty(message)) {
                delegate->showToastViewWithMessage(*message, kToastSeconds);
            } else {
                // The retry sends this same receipt again; it never buys again.
                delegate->showNetworkErrorAlertViewWithDelegate(
                    [this, key, hud] { resendReceipt(key, hud, Send::Retry); });
            }
        });
    // The claim was refused, so the callback above will never run; the spinner the caller has
    // already shown must be taken down here.
    if (!sent) {
        if (auto delegate = hud.lock())
            delegate->hideAllLoadingAnimation();
    }
}
