// The requests beside the web payment pages, each a signed gateway request made fresh per call
// (clientInstance): the Mo9 cashier address, the UnionPay transaction number of an order, and a second
// order creation whose answer keeps only the order id. Blocks run on the main thread.
#pragma once

#include "Business/AllChannel/TZMGWebPayModels.h"
#include "Core/TZMGBaseService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TZMGMo9Service : public TZMGBaseService
{
public:
    static constexpr const char *kPath = "pay/GetTargetUrlServlet";
    // (answer, nothing) on success; (error model, the transport error) on failure.
    using Block = std::function<void(const std::shared_ptr<TZMGMo9Model> &result,
                                     const std::optional<TZMGTransportError> &error)>;

    static std::shared_ptr<TZMGMo9Service> clientInstance() { return std::make_shared<TZMGMo9Service>(); }

    // Signed JSON POST of lc, amount (the price), currency, item_name (the goods name) and notify_url.
    // Without a block nothing is sent.
    void requestMo9WithLc(const std::string &lc, const std::string &price, const std::string &currency,
                          const std::string &goodName, const std::string &notifyUrl, Block block);
};

class TZMGYLGetOrderService : public TZMGBaseService
{
public:
    static constexpr const char *kPath = "gateway/vesk/order/upmp/tn.json";
    // (answer, nothing) on success; (error model, nothing) on failure.
    using Block = std::function<void(const std::shared_ptr<TZMGYLOrderModel> &result,
                                     const std::optional<TZMGTransportError> &error)>;

    static std::shared_ptr<TZMGYLGetOrderService> clientInstance() { return std::make_shared<TZMGYLGetOrderService>(); }

    // Signed GET with the parameters' set fields as the query. The block is required: without one the
    // request is refused (logged).
    void createYLOrderWithParams(const TZMGYLOrderParamsModel &params, Block block);
};

class TZMGOrderListService : public TZMGBaseService
{
public:
    static constexpr const char *kPath = "gateway/vesk/order/serverCreate.json";
    // (answer, nothing) on success; (error model, the transport error) on failure.
    using Block = std::function<void(const std::shared_ptr<TZMGOrderModel> &result,
                                     const std::optional<TZMGTransportError> &error)>;

    static std::shared_ptr<TZMGOrderListService> clientInstance() { return std::make_shared<TZMGOrderListService>(); }

    // Signed JSON POST of the dictionary as it is. Without a block nothing is sent.
    void requestOrderListDic(const Json::Value &dictionary, Block block);
};
