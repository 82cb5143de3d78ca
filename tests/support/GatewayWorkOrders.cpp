/*
 * Plays the work-order part of the gateway from memory. The constructor hooks three handlers into
 * the gateway: one lists the question types, one files an order in orders_, and one pages through
 * an account's orders. A test plays the support staff through answer(), which the next query then
 * shows. Handlers and test calls share orders_, so each access to it holds mutex_.
 */
#include "support/GatewayWorkOrders.h"

#include "support/GatewayHelpers.h"
#include "support/PublisherGateway.h"

#include <json/json.h>

#include <algorithm>

namespace testsupport {
namespace {

const char* const kTypesPath = "/gateway/vesk/customers/workordertype/query.json";
const char* const kCreatePath = "/gateway/vesk/customers/workorder/create.json";
const char* const kQueryPath = "/gateway/vesk/customers/workorder/query.json";

// One message of an order's conversation; query uses kind 1 for the customer's own text and kind 2
// for an answer.
Json::Value entry(const std::string& orderId, int kind, const std::string& text, const std::string& date)
{
    Json::Value reply(Json::objectValue);
    reply["order_id"] = orderId;
    reply["reply_type"] = kind;
    reply["reply_content"] = text;
    reply["create_date"] = date;
    reply["update_date"] = date;
    return reply;
}

} // namespace

GatewayWorkOrders::GatewayWorkOrders(PublisherGateway& gateway, std::vector<std::string> typeNames)
    : typeNames_(std::move(typeNames))
{
    // The handlers hold a plain `this`, so this object must stay alive and in place for as long as
    // the gateway may call them.
    gateway.setHandler("GET", kTypesPath, [this](const GatewayRequest&) { return types(); });
    gateway.setHandler("POST", kCreatePath, [this](const GatewayRequest& r) { return create(r); });
    gateway.setHandler("GET", kQueryPath, [this](const GatewayRequest& r) { return query(r); });
}

std::vector<GatewayWorkOrders::WorkOrder> GatewayWorkOrders::workOrders() const
{
    // The copy is made under the lock, so a test can go through it while further orders come in.
    std::lock_guard<std::mutex> lock(mutex_);
    return orders_;
}

bool GatewayWorkOrders::answer(const std::string& id, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (WorkOrder& order : orders_)
        if (order.id == id) {
            // Answers add up in the order given. With status 2 the order no longer matches a query
            // for the status it had before.
            order.answers.push_back(text);
            order.status = 2;
            return true;
        }
    return false;
}

GatewayReply GatewayWorkOrders::types() const
{
    Json::Value list(Json::arrayValue);
    // Order matters here: create and query take a type's number to be its one-based position in
    // typeNames_.
    for (const std::string& name : typeNames_) {
        Json::Value type(Json::objectValue);
        type["order_type_name"] = name;
        list.append(type);
    }
    return GatewayReply::json(200, compactJson(list));
}

GatewayReply GatewayWorkOrders::create(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return GatewayReply::refusal(kMissingParameter, "参数错误", "body is not a JSON object");
    WorkOrder order;
    order.account = textMember(*body, "user_account");
    order.content = textMember(*body, "order_content");
    order.phone = textMember(*body, "user_tel");
    // Optional, unlike the fields checked below: an order without it is accepted.
    order.paymentOrderId = textMember(*body, "user_order_id");
    const std::optional<int> type = positiveNumber(textMember(*body, "order_type"));
    if (order.account.empty() || order.content.empty() || !type)
        return GatewayReply::refusal(kMissingParameter, "参数错误",
                                     "user_account, order_content and order_type are required");
    // With three type names, 3 is accepted and 4 refused. This also keeps query's lookup
    // typeNames_[type - 1] within range.
    if (static_cast<std::size_t>(*type) > typeNames_.size())
        return GatewayReply::refusal(kUnknownType, "问题类型不存在", "order_type names no type");
    order.type = *type;
    order.createDate = localTimeText();
    {
        // Numbering and appending share one lock, so two simultaneous requests cannot get the same
        // id. The first order is WO1001, the second WO1002.
        std::lock_guard<std::mutex> lock(mutex_);
        order.id = "WO" + std::to_string(1000 + orders_.size() + 1);
        orders_.push_back(order);
    }
    // The reply does not carry the new id; a test that wants to answer the order finds it through
    // workOrders().
    Json::Value answer(Json::objectValue);
    answer["status"] = 1;
    answer["message"] = "提交成功";
    return GatewayReply::json(200, compactJson(answer));
}

GatewayReply GatewayWorkOrders::query(const GatewayRequest& request) const
{
    const std::string account = request.queryField("user_account");
    const std::string statusText = request.queryField("order_status");
    const std::optional<int> page = positiveNumber(request.queryField("page_no"));
    const std::optional<int> pageSize = positiveNumber(request.queryField("page_size"));
    // Zero is a valid status but no positive number, so it is let through separately. The check
    // must come before std::stoi, which throws on text without a number.
    const bool statusGiven = statusText == "0" || positiveNumber(statusText);
    if (account.empty() || !statusGiven || !page || !pageSize)
        return GatewayReply::refusal(kMissingParameter, "参数错误",
                                     "user_account, order_status, page_no and page_size are required");
    const int status = std::stoi(statusText);

    std::vector<WorkOrder> mine;
    {
        // Matches are copied out, so the lock is not held while the JSON is built.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const WorkOrder& order : orders_)
            if (order.account == account && order.status == status)
                mine.push_back(order);
    }
    std::reverse(mine.begin(), mine.end()); // newest first
    Json::Value list(Json::arrayValue);
    // Pages count from 1: page 2 of size 10 starts at index 10 and ends before 20. A page past the
    // end gives an empty list, not a refusal.
    const std::size_t first = static_cast<std::size_t>(*page - 1) * static_cast<std::size_t>(*pageSize);
    for (std::size_t i = first; i < mine.size() && i < first + static_cast<std::size_t>(*pageSize); ++i) {
        const WorkOrder& order = mine[i];
        Json::Value record(Json::objectValue);
        record["order_type"] = order.type;
        record["order_type_name"] = typeNames_[static_cast<std::size_t>(order.type - 1)];
        record["order_status"] = order.status;
        record["user_account"] = order.account;
        record["create_date"] = order.createDate;
        record["update_date"] = order.createDate;
        Json::Value replies(Json::arrayValue);
        // The conversation opens with the customer's text, so even an unanswered order has one
        // reply.
        replies.append(entry(order.id, 1, order.content, order.createDate));
        for (const std::string& text : order.answers)
            replies.append(entry(order.id, 2, text, order.createDate));
        record["work_order_replys"] = replies;
        list.append(record);
    }
    return GatewayReply::json(200, compactJson(list));
}

} // namespace testsupport
