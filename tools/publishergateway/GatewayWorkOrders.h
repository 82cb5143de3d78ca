#pragma once

#include "KeptState.h"

#include <json/value.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace publishergateway {

class PublisherGateway;
struct GatewayReply;
struct GatewayRequest;

// The gateway's customer service: serves the question types, the filing of work orders and their
// paged query on a gateway (signed routes).
//  - workordertype/query.json: the types given to the constructor, [{"order_type_name"}...].
//  - workorder/create.json: needs "user_account", an "order_type" naming a type by its 1-based
//    position and a non-empty "order_content"; the work order starts unanswered (status 0) with the
//    question as its first entry. Answer {"status":1,"message"}.
//  - workorder/query.json: "user_account", "order_status", "page_no", "page_size"; the account's work
//    orders of that status, newest first, one page, each with its entries.
// Refusals are 400 with `error_code`, `client_message` and `sys_message`. Any thread.
class GatewayWorkOrders {
public:
    static constexpr int kMissingParameter = 30001;
    static constexpr int kUnknownType = 50001;

    struct WorkOrder {
        std::string id;
        std::string account;
        int type = 0; // 1-based
        std::string content;
        std::string phone;
        std::string paymentOrderId; // the abnormal order of a payment question, "" otherwise
        int status = 0;             // 0 unanswered, 2 answered
        std::string createDate;     // "yyyy-MM-dd HH:mm:ss"
        std::vector<std::string> answers;
    };

    GatewayWorkOrders(PublisherGateway& gateway, std::vector<std::string> typeNames);
    GatewayWorkOrders(const GatewayWorkOrders&) = delete;
    GatewayWorkOrders& operator=(const GatewayWorkOrders&) = delete;

    std::vector<WorkOrder> workOrders() const; // in filing order
    // The service answers: the work order becomes answered with one more entry. False for an unknown id.
    bool answer(const std::string& id, const std::string& text);

    // What is kept between runs: every work order with its entries. False from restore, with the
    // reason, for a state of another shape, which changes nothing.
    Json::Value keptState() const;
    bool restore(const Json::Value& kept, std::string& problem);
    // Told after each change to the kept state (KeptChanges).
    void setChangeListener(std::function<void()> listener) { changes_.setListener(std::move(listener)); }

private:
    GatewayReply types() const;
    GatewayReply create(const GatewayRequest& request);
    GatewayReply query(const GatewayRequest& request) const;

    const std::vector<std::string> typeNames_;
    mutable std::mutex mutex_;
    std::vector<WorkOrder> orders_;
    KeptChanges changes_;
};

} // namespace publishergateway
