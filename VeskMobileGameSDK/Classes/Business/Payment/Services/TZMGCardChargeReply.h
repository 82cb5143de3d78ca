// What a game-card charge's answer shows on the payment result screen. Success and failure come from
// the status alone; the body matters only for a failure's text, and only when it is a JSON object.
// Any thread (pure).
#pragma once

#include "Common/VeskText.h"

#include <string>

struct TZMGCardChargeReply
{
    static constexpr const char *kPaidFlag = "1";
    static constexpr const char *kFailedFlag = "0";
    static constexpr const char *kPaid = "已付款";
    static constexpr const char *kFailed = "充值失败";
    static constexpr const char *kOwnCardToast = "销卡成功";
    static constexpr const char *kBrokerFailureSuffix = ",请返回游戏重新购买！";

    std::string secssedFlag;
    std::string statesLabel;
    // A failure's text: the answer's "client_message" (for the broker followed by the suffix, an
    // absent message counting as ""); nil when the body is no JSON object, or for the own card when
    // the object has no message.
    vesk::Text falierLabelText;
    // The own card's success also shows "销卡成功".
    vesk::Text toast;
    // The own card's success: the answer's "message", for the log only.
    vesk::Text message;

    static TZMGCardChargeReply read(bool cardBroker, bool succeeded, const std::string &body);
};
