// Arbitrary answers to a game-card charge, read as the result screen shows them. The first byte picks
// the path (bit 0: card broker) and the outcome (bit 1: a 2xx status); the rest is the body. Nothing
// crashes, the status alone decides the flag, only a failure carries a text, and the broker's text
// always ends with its request to buy again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Business/Payment/Services/TZMGCardChargeReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool broker = data[0] & 1;
    const bool succeeded = data[0] & 2;
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);
    const TZMGCardChargeReply reply = TZMGCardChargeReply::read(broker, succeeded, body);
    if (reply.secssedFlag != (succeeded ? "1" : "0"))
        std::abort();
    if (succeeded && reply.falierLabelText)
        std::abort();
    if (reply.toast.has_value() != (succeeded && !broker))
        std::abort();
    const std::string suffix = TZMGCardChargeReply::kBrokerFailureSuffix;
    if (!succeeded && broker && reply.falierLabelText &&
        (reply.falierLabelText->size() < suffix.size() ||
         reply.falierLabelText->compare(reply.falierLabelText->size() - suffix.size(), suffix.size(), suffix) != 0))
        std::abort();
    return 0;
}
