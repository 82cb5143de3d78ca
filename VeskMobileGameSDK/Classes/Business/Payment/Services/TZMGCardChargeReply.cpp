/*
 * Maps a charge's outcome to the texts of the result screen. The caller's success flag picks the
 * branch and fixes the flag and label; the parsed body can only add a message and never turns a
 * failure into a success.
 */
#include "Business/Payment/Services/TZMGCardChargeReply.h"

#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseService.h"

TZMGCardChargeReply TZMGCardChargeReply::read(bool cardBroker, bool succeeded, const std::string &body)
{
    TZMGCardChargeReply reply;
    const std::optional<Json::Value> answer = TZMGBaseService::parseAnswer(body);
    // Both tests are needed before the body is indexed by name: the optional may be empty, and a
    // JSON array or number has no named members.
    const bool isObject = answer && answer->isObject();
    if (succeeded) {
        reply.secssedFlag = kPaidFlag;
        reply.statesLabel = kPaid;
        if (!cardBroker) {
            reply.toast = std::string(kOwnCardToast);
            if (isObject)
                reply.message = vesk::scalarText((*answer)["message"]);
        }
        return reply;
    }
    reply.secssedFlag = kFailedFlag;
    reply.statesLabel = kFailed;
    if (!isObject)
        return reply;
    const vesk::Text message = vesk::scalarText((*answer)["client_message"]);
    if (cardBroker)
        reply.falierLabelText = message.value_or(std::string()) + kBrokerFailureSuffix;
    else
        reply.falierLabelText = message;
    return reply;
}
