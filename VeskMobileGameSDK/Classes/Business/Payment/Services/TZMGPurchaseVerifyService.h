// The order verification request: a signed JSON POST of the verification parameters to the gateway,
// whose answer becomes a TZMGVerifyResultModel, and the one rule every payment path uses to read that
// answer. Main thread; one fresh instance per request.
#pragma once

#include "Business/Payment/Models/TZMGVerifyParamsModel.h"
#include "Business/Payment/Models/TZMGVerifyResultModel.h"
#include "Core/TZMGBaseService.h"

#include <functional>
#include <memory>
#include <optional>

// What an answer means for a paid order. Only Verified and Refused are definite; everything else (no
// answer, an answer that is not the gateway's JSON, a JSON answer carrying only a message) is Undecided
// and keeps the order pending.
enum class TZMGVerifyVerdict
{
    Verified, // the gateway's JSON answer with no error argument, no `error_code`, no `client_message`
    Refused,  // the gateway's own JSON answer carrying an `error_code`
    Undecided,
};

class TZMGPurchaseVerifyService : public TZMGBaseService
{
public:
    // Receives (answer, nil) for a JSON object answered with a status in 200..299; otherwise (failure
    // record, the transport error), the error being absent for a 2xx answer that is not a JSON object
    // (an empty body included). The failure record is filled from a status-400 JSON answer, or is the
    // network-error record ("400404"). May be empty: the answer is dropped.
    using Block = std::function<void(const std::shared_ptr<TZMGVerifyResultModel> &result,
                                     const std::optional<TZMGTransportError> &error)>;

    static constexpr const char *kVerifyPath = "gateway/vesk/order/verify.json";

    static std::shared_ptr<TZMGPurchaseVerifyService> clientInstance();

    // Sends one member per set field of `params` (read now). A null record sends an empty object.
    void verifyOrderWithParams(const std::shared_ptr<TZMGVerifyParamsModel> &params, Block block);

    static TZMGVerifyVerdict verdictOf(const TZMGVerifyResultModel &result,
                                       const std::optional<TZMGTransportError> &error);
};
