// The text-message payment content of a server order: a signed GET of
// "gateway/vesk/mdo/msgcontent/msgquery.json" with "order_id", answered with a TZMGMDOInfoModel.
// Main thread; the block runs there.
#pragma once

#include "Business/Payment/Models/TZMGMDOInfoModel.h"
#include "Core/TZMGBaseService.h"

#include <functional>
#include <memory>
#include <optional>

class TZMGMDOMessageContentService : public TZMGBaseService
{
public:
    // (content or failure record, nothing): the second argument is always empty. A failure record is
    // the gateway's status-400 refusal, or the network error "400404" for anything else (no answer, an
    // unexpected status, a body that is neither empty nor a JSON object).
    using Block = std::function<void(const std::shared_ptr<TZMGMDOInfoModel> &result,
                                     const std::optional<TZMGTransportError> &error)>;

    static constexpr const char *kMsgQueryPath = "gateway/vesk/mdo/msgcontent/msgquery.json";

    static std::shared_ptr<TZMGMDOMessageContentService> clientInstance();

    // Without an order id (nil or "") nothing is sent: the block gets the network error on the main
    // queue. The block may be empty: the answer is dropped.
    void requestMDOMessageInfoWithOrderID(const vesk::Text &orderId, Block block);
};
