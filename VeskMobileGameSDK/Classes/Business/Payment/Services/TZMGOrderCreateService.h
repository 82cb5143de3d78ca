// Creation of a server order: a signed JSON POST of "gateway/vesk/order/serverCreate.json" whose body
// is the set fields of a TZMGCreateOrderParamsModel, answered with a TZMGCreateOrderModel. Every failure
// comes with the same order error; the record says what went wrong. Main thread; the block runs there.
#pragma once

#include "Business/Payment/Models/TZMGCreateOrderModel.h"
#include "Business/Payment/Models/TZMGCreateOrderParamsModel.h"
#include "Core/TZMGBaseService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The one error of a failed order, carrying nothing of its cause.
struct TZMGOrderError
{
    static constexpr const char *kDomain = "com.vesk.orderError";
    static constexpr int kCode = -1000;
    static constexpr const char *kDescription = "is a order error";

    std::string domain = kDomain;
    int code = kCode;
    std::string localizedDescription = kDescription;
};

class TZMGOrderCreateService : public TZMGBaseService
{
public:
    static constexpr const char *kServerCreatePath = "gateway/vesk/order/serverCreate.json";

    // (the answer, nothing) on success; (the gateway's refusal or the network error "400404", the order
    // error) on failure. An answer that is a JSON array is no order: the network error.
    using Block = std::function<void(const std::shared_ptr<TZMGCreateOrderModel> &result,
                                     const std::optional<TZMGOrderError> &error)>;

    static std::shared_ptr<TZMGOrderCreateService> clientInstance();

    // `params` is read now. The block may be empty: the order is still requested.
    void createOrderWithParams(const TZMGCreateOrderParamsModel &params, Block block);
};
