// The "2001" channel, the App Store release: the publisher-account login of the account channels, and
// payment by in-app purchase whose receipt the publisher's gateway verifies. Before the verification
// is sent, the receipt goes into the pending-payment journal (kind "2001", keyed by its digest); it
// leaves only on a definite answer, when the store's transaction is finished too. A kept receipt is
// sent again, never bought again: by the network alert's retry, and by the journal's resend at start.
// Main thread.
#pragma once

#include "Business/AllChannel/TZMGAccountChannelSingleton.h"
#include "Business/Payment/Models/TZMGVerifyParamsModel.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Business/Payment/Services/TZMGPurchaseVerifyService.h"

#include <functional>
#include <memory>
#include <string>

class TZMGAppStoreChannelSingleton : public TZMGAccountChannelSingleton
{
public:
    // The journal kind of the receipts this channel keeps.
    static constexpr const char *kJournalKind = "2001";
    static constexpr const char *kSuccessMessage = "支付成功";
    static constexpr const char *kFailureTitle = "支付失败";
    static constexpr const char *kFailureMessage = "无法登陆iTunes Store.";
    static constexpr double kToastSeconds = 2.0;

    static TZMGAppStoreChannelSingleton *sharedInstance();

    void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods) override
    {
        paymentAppStoreWithGoodsInfo(goods);
    }
    // The in-app purchase of the goods (its `goods_register_id` is the product), then the verification.
    void paymentAppStoreWithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods);

    // Lets the journal send this channel's kept receipts again. Made at the adapter's creation; the
    // SDK's start-up resend calls it so that a fresh process handles the receipts of the last one.
    static void registerPendingReceiptResender();
    // Finishes the in-app store's unfinished transactions whose receipt is this Base64 text: done once
    // their verification has left the journal.
    static void finishTransactionOf(const std::string &receipt);
    // Sends the journalled receipt `key` (`params`) for verification, one verification per receipt at a
    // time: false, with nothing sent, while one runs. A definite answer takes the receipt out of the
    // journal and finishes its store transaction; anything else keeps both for the retry and the next
    // start. `answered` then gets the verdict. Every in-app purchase verifies through this.
    using ReceiptAnswer = std::function<void(TZMGVerifyVerdict, const TZMGVerifyResultModel &)>;
    static bool sendJournalledReceipt(const std::string &key, const std::shared_ptr<TZMGVerifyParamsModel> &params,
                                      ReceiptAnswer answered);

protected:
    bool announcesAutoLogin() const override { return true; }

private:
    friend class TZMGBaseChannelSingleton;
    TZMGAppStoreChannelSingleton();

    // Why a verification is sent: the purchase itself, the player's retry, or the journal's resend.
    // Only the journal's resend stays quiet when the answer is not definite.
    enum class Send
    {
        Purchase,
        Retry,
        Resend,
    };
    void purchased(const std::weak_ptr<TZMGHUDProtocol> &hud, const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                   const std::string &receiptBytes);
    void verify(const std::string &key, const std::shared_ptr<TZMGVerifyParamsAppStoreModel> &params,
                const std::weak_ptr<TZMGHUDProtocol> &hud, Send why);
    // Sends the kept receipt of that key again.
    void resendReceipt(const std::string &key, const std::weak_ptr<TZMGHUDProtocol> &hud, Send why);
    static void showPurchaseFailure(const std::weak_ptr<TZMGHUDProtocol> &hud);
};
