// The cashier form of a server order: a signed GET of "pay/alipayapi.jsp" under the gateway base URL
// whose answer is the HTML page leading into the payment company's web cashier. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGAlipayParamsModel.h"
#include "Core/TZMGBaseService.h"

#include <functional>
#include <memory>
#include <optional>

// What the form request gives its caller: the page, or an error model to show. Neither (a status-400
// JSON answer, which carries nothing this request can map) leaves the page blank.
struct TZMGZarPayResult
{
    vesk::Text html;
    std::shared_ptr<TZMGBaseModel> error;
};

class TZMGZarPayService : public TZMGBaseService
{
public:
    static constexpr const char *kFormPath = "pay/alipayapi.jsp";
    using Block = std::function<void(const TZMGZarPayResult &, const std::optional<TZMGTransportError> &)>;

    static std::shared_ptr<TZMGZarPayService> clientInstance();

    // Sends the set fields of `params` as the query. The block runs once: with the page for a 2xx
    // answer that is not JSON; with the network error model for a 2xx answer that is JSON or empty
    // (no form to show) and for every failure but a status-400 JSON answer, which gives neither.
    void requestZarPayWithParams(const TZMGAlipayParamsModel &params, Block block);
};
