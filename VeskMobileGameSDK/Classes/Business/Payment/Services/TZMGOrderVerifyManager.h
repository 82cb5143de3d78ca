// The verifier of an order paid outside the App Store: it builds the verification parameters and the
// order's receipt, journals them, shows "订单处理中...", asks the gateway, retries once 5 seconds after
// a failed answer with the same receipt, and tells the game's payment delegate the outcome. A
// verification the process did not finish stays in the pending-payment journal and is sent again at
// the next start (resendPendingPayments).
//
// One instance per verification, made with std::make_shared: the request in flight and the scheduled
// retry keep it alive, the caller keeps no reference. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGVerifyParamsModel.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Business/Payment/Services/TZMGPurchaseVerifyService.h"
#include "Common/TZMGAmount.h"
#include "Common/VeskText.h"

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TZMGOrderVerifyManager : public std::enable_shared_from_this<TZMGOrderVerifyManager>
{
public:
    using Block = std::function<void()>;

    static constexpr const char *kProcessingMessage = "订单处理中...";
    static constexpr const char *kSuccessFormat = "充值成功，获得%@";
    static constexpr double kMessageSeconds = 3.0;
    static constexpr int32_t kRetryStepSeconds = 5;

    TZMGOrderVerifyManager() = default;
    ~TZMGOrderVerifyManager();
    TZMGOrderVerifyManager(const TZMGOrderVerifyManager &) = delete;
    TZMGOrderVerifyManager &operator=(const TZMGOrderVerifyManager &) = delete;

    // Sets `goodName`, then starts the verification without a completion. Every caller uses this form.
    void verifyOrderWithGoodsRegisterID(const vesk::Text &goodsRegisterId, const vesk::Text &orderId,
                                        const TZMGAmount &productPrice, const vesk::Text &goodName);
    // Starts the verification of a paid order: journals it, shows "订单处理中..." for 3 seconds and
    // sends the request. A start for an order whose verification is running is dropped (logged) and its
    // block never called.
    void verifyOrderWithGoodsRegisterID(const vesk::Text &goodsRegisterId, const vesk::Text &orderId,
                                        const TZMGAmount &productPrice, Block block);
    // Sends one verification request with `params` and handles its answer; also the delayed retry.
    void verifyOrderWith(const std::shared_ptr<TZMGVerifyParamsModel> &params);

    // The compact JSON text of a dictionary or array (UTF-8, no spaces or line breaks); "{}" for
    // anything JSON cannot write (a scalar, a text that is not UTF-8, a number that is not finite).
    static std::string jsonStringFromDictionary(const Json::Value &dictionary);
    // The receipt of an order paid outside the App Store: Base64 of the compact JSON of its set fields.
    static std::string receiptWith(const vesk::Text &orderId, const TZMGAmount &price,
                                   const vesk::Text &goodsRegisterId);

    // Sends every kept verification of the journal once (or those of one goods id, the player's
    // "重试"): this verifier's own entries here, the other paths' through their resenders. Called once
    // at SDK start.
    static std::size_t resendPendingPayments(const vesk::Text &goodsRegisterId = std::nullopt);

    // The goods' name, used in the success message.
    vesk::Text goodName;
    // Delay of the next retry in seconds; grows by 5 with each retry and is never reset.
    int32_t retrySeconds = 0;
    // Called once when the verification ends, whether it succeeded or not.
    Block veryfyblock;

private:
    // A kept journal entry, sent once: only a definite answer is reported and ends the entry.
    void resendEntry(const TZMGPendingPaymentJournal::Entry &entry);
    void handleAnswer(const std::shared_ptr<TZMGVerifyParamsModel> &params, const TZMGVerifyResultModel &result,
                      const std::optional<TZMGTransportError> &error);
    // Ends the verification: the claim goes, then `veryfyblock`, then the payment delegate.
    void report(bool verified, const Json::Value &orderInfo);
    void finish();

    std::string m_key;     // the journal key this verifier has claimed; empty when none
    bool m_resend = false; // sending a kept entry again
};
