/*
 * Carries one paid order from its claim to its outcome. A start builds the parameters and receipt,
 * claims the order's key, journals the entry and sends it; the verdict on the answer then ends the
 * verification, schedules the retry or leaves the entry for a later start. An entry sent again
 * from the journal joins at the sending step with its stored parameters, without the processing
 * message or a timed retry. The answer and timer callbacks hold the instance, and the claim it
 * took is given back in finish() or, at the latest, in the destructor.
 */
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"

#include "Business/AllChannel/TZMGAppStoreChannelSingleton.h"
#include "Business/Payment/Models/TZMGNotIAPOrderVerifyModel.h"
#include "Common/Base64Text.h"
#include "Common/StringUtils.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGGameInfo.h"
#include "Core/TZMGRequestText.h"

#include "dispatch/Timer.h"
#include "log/LogLevel.h"
#include "ui/Window.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The window SDK messages are drawn on. The phone chose between the delegate's and the key window by
// system version; here both are the one window.
host::ui::View *appWindow()
{
    return &host::ui::Window::main();
}

// Walks the whole tree: one bad text, member name or number at any depth makes the whole value
// unwritable. Integers, booleans and null take the default branch and pass.
bool writableAsJson(const Json::Value &value)
{
    switch (value.type()) {
    case Json::stringValue:
        return StringUtils::isUtf8(value.asString());
    case Json::realValue:
        return std::isfinite(value.asDouble());
    case Json::arrayValue:
        for (const Json::Value &item : value)
            if (!writableAsJson(item))
                return false;
        return true;
    case Json::objectValue:
        for (const std::string &name : value.getMemberNames())
            if (!StringUtils::isUtf8(name) || !writableAsJson(value[name]))
                return false;
        return true;
    default:
        return true;
    }
}

std::string successMessage(const vesk::Text &goodName)
{
    // The format must keep its "%@": without it find() gives npos and replace() throws. The 2 is
    // the length of that placeholder.
    std::string message = TZMGOrderVerifyManager::kSuccessFormat;
    return message.replace(message.find("%@"), 2, vesk::textOrNull(goodName));
}

} // namespace

TZMGOrderVerifyManager::~TZMGOrderVerifyManager()
{
    // Dropped before it ended (the run loop went away): a later start of the order may run.
    if (!m_key.empty())
        TZMGPendingPaymentJournal::shared().release(m_key);
}

std::string TZMGOrderVerifyManager::jsonStringFromDictionary(const Json::Value &dictionary)
{
    if (!(dictionary.isObject() || dictionary.isArray()) || !writableAsJson(dictionary))
        return "{}";
    return TZMGRequestText::compactJson(dictionary);
}

std::string TZMGOrderVerifyManager::receiptWith(const vesk::Text &orderId, const TZMGAmount &price,
                                                const vesk::Text &goodsRegisterId)
{
    // Only nil ids are left out; an empty order id is still set as "". The price is set in every
    // case.
    TZMGNotIAPOrderVerifyModel content;
    if (orderId)
        content.setValue("orderId", *orderId);
    content.setValue("goodsPrice", price.twoDecimalText());
    if (goodsRegisterId)
        content.setValue("goodsRegisterId", *goodsRegisterId);
    return vesk::base64Text(jsonStringFromDictionary(content.toDictionary()));
}

void TZMGOrderVerifyManager::verifyOrderWithGoodsRegisterID(const vesk::Text &goodsRegisterId,
                                                            const vesk::Text &orderId, const TZMGAmount &productPrice,
                                                            const vesk::Text &goodName)
{
    // Set before the start, since the other overload copies the name into the journal entry, from
    // where a later run takes it for its success message.
    this->goodName = goodName;
    verifyOrderWithGoodsRegisterID(goodsRegisterId, orderId, productPrice, Block());
}

void TZMGOrderVerifyManager::verifyOrderWithGoodsRegisterID(const vesk::Text &goodsRegisterId,
                                                            const vesk::Text &orderId, const TZMGAmount &productPrice,
                                                            Block block)
{
    veryfyblock = std::move(block);
    auto params = std::make_shared<TZMGVerifyParamsModel>();
    const vesk::Text userID = TZMGGameInfo::sharedInstance()->userID();
    if (userID) {
        params->setValue("account_id", *userID);
        params->setValue("user_id", *userID);
    }
    if (goodsRegisterId)
        params->setValue("goods_register_id", *goodsRegisterId);
    const std::string receipt = receiptWith(orderId, productPrice, goodsRegisterId);
    params->setValue("receipt", receipt);

    // A receipt without an order number is still one payment: it is known by its digest.
    const std::string key =
        vesk::isNilOrEmpty(orderId) ? TZMGPendingPaymentJournal::keyForReceipt(receipt) : *orderId;
    // Tested before the claim and the journal, so a refused start leaves neither behind. Without a
    // shared owner there is nothing the callbacks could hold to keep the verifier alive.
    if (weak_from_this().expired()) {
        std::fprintf(stderr, "%s(%d): refused: a verifier is made with std::make_shared\n", __func__, __LINE__);
        veryfyblock = nullptr;
        return;
    }
    TZMGPendingPaymentJournal &journal = TZMGPendingPaymentJournal::shared();
    // A fresh verifier dropped here still has an empty `m_key`, so its destructor does not release
    // the claim of the verification that is running.
    if (!journal.claim(key)) {
        host::debugLog("%s(%d): verification of order %s already running; this start is dropped", __func__,
                       __LINE__, key.c_str());
        veryfyblock = nullptr;
        return;
    }
    // Set only once the claim is ours: from here on finish() or the destructor gives it back.
    m_key = key;
    // Written before it is sent. A failed write is logged by the journal; the request goes out all the
    // same, since holding back a paid order's verification would lose it for sure.
    journal.add(TZMGPendingPaymentJournal::Entry{key, TZMGPendingPaymentJournal::kOrderKind, params->toDictionary(),
                                                 goodName.value_or("")});

    ToastUtils::showToastViewWithMessage(kProcessingMessage, appWindow(), kMessageSeconds);
    verifyOrderWith(params);
}

void TZMGOrderVerifyManager::verifyOrderWith(const std::shared_ptr<TZMGVerifyParamsModel> &params)
{
    std::shared_ptr<TZMGOrderVerifyManager> self = weak_from_this().lock();
    if (!self) {
        std::fprintf(stderr, "%s(%d): refused: a verifier is made with std::make_shared\n", __func__, __LINE__);
        return;
    }
    // The callback holds both the verifier and `params`, so nobody else need keep a reference, and
    // a retry sends the very same receipt instead of building a new one.
    TZMGPurchaseVerifyService::clientInstance()->verifyOrderWithParams(
        params, [self, params](const std::shared_ptr<TZMGVerifyResultModel> &result,
                               const std::optional<TZMGTransportError> &error) {
            self->handleAnswer(params, *result, error);
        });
}

void TZMGOrderVerifyManager::handleAnswer(const std::shared_ptr<TZMGVerifyParamsModel> &params,
                                          const TZMGVerifyResultModel &result,
                                          const std::optional<TZMGTransportError> &error)
{
    const Json::Value &message = result.client_message();
    host::debugLog("%s(%d): client_message %s", __func__, __LINE__,
                   message.isNull() ? "(null)" : TZMGRequestText::compactJson(message).c_str());
    const TZMGVerifyVerdict verdict = TZMGPurchaseVerifyService::verdictOf(result, error);
    // The delegate is handed the members of the request, receipt included, and not the gateway's
    // answer.
    const Json::Value orderInfo = params->toDictionary();

    if (verdict == TZMGVerifyVerdict::Verified) {
        // Must come before report(), whose finish() clears `m_key`; the callbacks then also run
        // with the entry's removal already attempted.
        TZMGPendingPaymentJournal::shared().remove(m_key);
        // A resent entry showed no processing message, so it has none to take down.
        if (!m_resend)
            ToastUtils::hideAllLoadingAnimationForView(appWindow());
        ToastUtils::showToastViewWithMessage(successMessage(goodName), appWindow(), kMessageSeconds);
        report(true, orderInfo);
        return;
    }
    if (m_resend) {
        // Sent again from the journal: the game already heard of this order or never will from
        // anything else, so only a definite answer is reported; anything else waits for the next try.
        if (verdict == TZMGVerifyVerdict::Refused) {
            TZMGPendingPaymentJournal::shared().remove(m_key);
            report(false, orderInfo);
        } else {
            std::fprintf(stderr, "%s(%d): pending payment %s kept for the next try\n", __func__, __LINE__,
                         m_key.c_str());
            finish();
        }
        return;
    }
    // With `retrySeconds` at 0 the first failure raises it to 5 and schedules a request 5 seconds
    // later; the second finds 5 < 5 false and gives up. The first failure is retried even when it
    // is a refusal. The claim is held during the wait, so another start of the same order is
    // dropped.
    if (retrySeconds < kRetryStepSeconds) {
        retrySeconds += kRetryStepSeconds;
        std::shared_ptr<TZMGOrderVerifyManager> self = shared_from_this();
        host::Timer::schedule(retrySeconds, false, [self, params](host::Timer &) { self->verifyOrderWith(params); });
        return;
    }
    // Given up. Only the gateway's refusal ends the journal entry; an order with no definite answer
    // stays pending for the next start.
    if (verdict == TZMGVerifyVerdict::Refused)
        TZMGPendingPaymentJournal::shared().remove(m_key);
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    // The game hears of a failure here even when the entry stays journaled; a later resend may
    // still report the same order as paid.
    report(false, orderInfo);
}

void TZMGOrderVerifyManager::report(bool verified, const Json::Value &orderInfo)
{
    // The claim goes first, so that the block or the delegate can start the same order again from
    // inside its call.
    finish();
    if (veryfyblock)
        veryfyblock();
    if (auto delegate = TZMGGameInfo::sharedInstance()->paymentDelegate()) {
        if (verified)
            delegate->paymentSuccessedOrderInfo(orderInfo);
        else
            delegate->paymentFailedOrderInfo(orderInfo);
    }
}

void TZMGOrderVerifyManager::finish()
{
    // Clearing the key makes a second call harmless and keeps the destructor from releasing a
    // claim that a later verifier has since taken on the same order.
    if (!m_key.empty())
        TZMGPendingPaymentJournal::shared().release(m_key);
    m_key.clear();
}

void TZMGOrderVerifyManager::resendEntry(const TZMGPendingPaymentJournal::Entry &entry)
{
    // The ownership test stands first so that an instance unable to send never takes the claim. A
    // key already claimed means another verification is running, and this one ends silently.
    if (weak_from_this().expired() || !TZMGPendingPaymentJournal::shared().claim(entry.key))
        return;
    m_key = entry.key;
    m_resend = true;
    if (!entry.goodsName.empty())
        goodName = entry.goodsName;
    auto params = std::make_shared<TZMGVerifyParamsModel>();
    // The stored parameters are restored whole, so the request carries the account journaled with
    // the payment, whoever is signed in now.
    params->setValuesWithDictionary(entry.params);
    verifyOrderWith(params);
}

std::size_t TZMGOrderVerifyManager::resendPendingPayments(const vesk::Text &goodsRegisterId)
{
    TZMGPendingPaymentJournal &journal = TZMGPendingPaymentJournal::shared();
    // Both registrations must precede resend(), which skips entries whose kind has no resender.
    // The temporary verifier outlives this lambda through the callback of the request it sends.
    journal.setResender(TZMGPendingPaymentJournal::kOrderKind, [](const TZMGPendingPaymentJournal::Entry &entry) {
        std::make_shared<TZMGOrderVerifyManager>()->resendEntry(entry);
    });
    // The App Store channel's receipts of an earlier run are sent by that channel.
    TZMGAppStoreChannelSingleton::registerPendingReceiptResender();
    return journal.resend(goodsRegisterId);
}
