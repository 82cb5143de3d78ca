/*
 * Serves question types, the filing of work orders and their paged listing from one in-memory
 * list, and converts that list to and from JSON for keeping. The constructor connects three routes
 * to the private handlers; filing appends to the list, while answering changes an order already in
 * it. The mutex guards the list, and the type names need no lock because they are const. Changes
 * are reported to the listener only after the mutex is released. An order's type must stay within
 * the type names, since the listing uses it as an index.
 */
#include "GatewayWorkOrders.h"

#include "GatewayHelpers.h"
#include "PublisherGateway.h"

#include <json/json.h>

#include <algorithm>
#include <stdexcept>

namespace publishergateway {
namespace {

const char* const kTypesPath = "/gateway/vesk/customers/workordertype/query.json";
const char* const kCreatePath = "/gateway/vesk/customers/workorder/create.json";
const char* const kQueryPath = "/gateway/vesk/customers/workorder/query.json";

// Builds one entry of a work order's conversation. The listing passes kind 1 for the customer's
// question and 2 for an answer of the service.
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

// The texts of a work order as its kept record names them.
const std::pair<const char*, std::string GatewayWorkOrders::WorkOrder::*> kKeptTexts[] = {
    {"id", &GatewayWorkOrders::WorkOrder::id},
    {"account", &GatewayWorkOrders::WorkOrder::account},
    {"content", &GatewayWorkOrders::WorkOrder::content},
    {"phone", &GatewayWorkOrders::WorkOrder::phone},
    {"paymentOrderId", &GatewayWorkOrders::WorkOrder::paymentOrderId},
    {"createDate", &GatewayWorkOrders::WorkOrder::createDate},
};

} // namespace

// The handlers capture this object, so it must outlive their use by the gateway. Only the create
// handler is wrapped by watching, because the other two routes change nothing that is kept.
GatewayWorkOrders::GatewayWorkOrders(PublisherGateway& gateway, std::vector<std::string> typeNames)
    : typeNames_(std::move(typeNames))
{
    gateway.setHandler("GET", kTypesPath, [this](const GatewayRequest&) { return types(); });
    gateway.setHandler("POST", kCreatePath, changes_.watching([this](const GatewayRequest& r) { return create(r); }));
    gateway.setHandler("GET", kQueryPath, [this](const GatewayRequest& r) { return query(r); });
}

std::vector<GatewayWorkOrders::WorkOrder> GatewayWorkOrders::workOrders() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return orders_;
}

// An order may be answered repeatedly: each call appends a text and the status stays 2.
bool GatewayWorkOrders::answer(const std::string& id, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto order = std::find_if(orders_.begin(), orders_.end(), [&](const WorkOrder& o) { return o.id == id; });
        if (order == orders_.end())
            return false;
        order->answers.push_back(text);
        order->status = 2;
    }
    // Called outside the block that holds the lock, because a listener that calls keptState()
    // locks the same non-recursive mutex and would deadlock. No request handler is involved here,
    // so the listener is told directly.
    changes_.tell();
    return true;
}

Json::Value GatewayWorkOrders::keptState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value kept(Json::objectValue);
    Json::Value& list = kept["workOrders"] = Json::Value(Json::arrayValue);
    for (const WorkOrder& order : orders_) {
        Json::Value record(Json::objectValue);
        for (const auto& [name, text] : kKeptTexts)
            record[name] = order.*text;
        record["type"] = order.type;
        record["status"] = order.status;
        Json::Value& answers = record["answers"] = Json::Value(Json::arrayValue);
        for (const std::string& text : order.answers)
            answers.append(text);
        // Appending copies the record, so its answers must be filled in before this point.
        list.append(record);
    }
    return kept;
}

// Builds the whole list aside and replaces the current one only after the last record has passed,
// so a failure leaves the present orders untouched. A state without "workOrders" reads as an empty
// list and clears them. The listener is not told.
bool GatewayWorkOrders::restore(const Json::Value& kept, std::string& problem)
{
    std::vector<WorkOrder> orders;
    try {
        for (const Json::Value& record : keptList(kept, "workOrders")) {
            WorkOrder order;
            for (const auto& [name, text] : kKeptTexts)
                order.*text = keptText(record, name);
            const int64_t type = keptNumber(record, "type");
            const int64_t status = keptNumber(record, "status");
            // Checked on the 64-bit values before they are narrowed to int. With three type names,
            // types 1 to 3 pass while 0 and 4 are refused; a missing "type" reads as 0 and is
            // refused too, whereas a missing "status" reads as unanswered.
            if (order.id.empty() || type < 1 || static_cast<std::size_t>(type) > typeNames_.size() ||
                (status != 0 && status != 2))
                throw std::runtime_error("a work order without an id, or of an unknown type or state");
            order.type = static_cast<int>(type);
            order.status = static_cast<int>(status);
            for (const Json::Value& text : keptList(record, "answers")) {
                if (!text.isString())
                    throw std::runtime_error("an answer is not a text");
                order.answers.push_back(text.asString());
            }
            orders.push_back(order);
        }
    } catch (const std::exception& error) {
        problem = std::string("work orders: ") + error.what();
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    orders_ = std::move(orders);
    return true;
}

// The position in this list is the number that create expects: the first name is "order_type" 1.
GatewayReply GatewayWorkOrders::types() const
{
    Json::Value list(Json::arrayValue);
    for (const std::string& name : typeNames_) {
        Json::Value type(Json::objectValue);
        type["order_type_name"] = name;
        list.append(type);
    }
    return GatewayReply::json(200, compactJson(list));
}

// Checks everything before taking the lock, so a refused request neither stores an order nor notes
// a change. The phone and the payment order id may be missing and are then not complained about.
GatewayReply GatewayWorkOrders::create(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return GatewayReply::refusal(kMissingParameter, "参数错误", "body is not a JSON object");
    WorkOrder order;
    order.account = textMember(*body, "user_account");
    order.content = textMember(*body, "order_content");
    order.phone = textMember(*body, "user_tel");
    order.paymentOrderId = textMember(*body, "user_order_id");
    const std::optional<int> type = positiveNumber(textMember(*body, "order_type"));
    if (order.account.empty() || order.content.empty() || !type)
        return GatewayReply::refusal(kMissingParameter, "参数错误",
                                     "user_account, order_content and order_type are required");
    if (static_cast<std::size_t>(*type) > typeNames_.size())
        return GatewayReply::refusal(kUnknownType, "问题类型不存在", "order_type names no type");
    order.type = *type;
    order.createDate = localTimeText();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The number comes from the list's size, so it must be read under the same lock as the
        // append; otherwise two requests at once could get the same id. With an empty list the
        // first order is "WO1001", and with two orders held the next is "WO1003".
        order.id = "WO" + std::to_string(1000 + orders_.size() + 1);
        orders_.push_back(order);
        // Only notes the change, as the lock is still held; the wrapper set in the constructor
        // tells the listener once this handler has returned.
        changes_.note();
    }
    Json::Value answer(Json::objectValue);
    answer["status"] = 1;
    answer["message"] = "提交成功";
    return GatewayReply::json(200, compactJson(answer));
}

// Copies the matching orders under the lock, then sorts out the page and builds the JSON without
// holding it.
GatewayReply GatewayWorkOrders::query(const GatewayRequest& request) const
{
    const std::string account = request.queryField("user_account");
    const std::string statusText = request.queryField("order_status");
    const std::optional<int> page = positiveNumber(request.queryField("page_no"));
    const std::optional<int> pageSize = positiveNumber(request.queryField("page_size"));
    // Zero is the unanswered state and so a valid filter, hence its own test beside the positive
    // numbers. This check also has to come before the std::stoi below, which throws on a text that
    // is no number.
    const bool statusGiven = statusText == "0" || positiveNumber(statusText);
    if (account.empty() || !statusGiven || !page || !pageSize)
        return GatewayReply::refusal(kMissingParameter, "参数错误",
                                     "user_account, order_status, page_no and page_size are required");
    const int status = std::stoi(statusText);

    std::vector<WorkOrder> mine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const WorkOrder& order : orders_)
            if (order.account == account && order.status == status)
                mine.push_back(order);
    }
    std::reverse(mine.begin(), mine.end()); // newest first
    Json::Value list(Json::arrayValue);
    // Pages count from 1: page 2 of size 10 starts at index 10 and ends before 20. Both factors
    // are widened before multiplying, so large values do not overflow int. A page past the end
    // gives an empty list with status 200.
    const std::size_t first = static_cast<std::size_t>(*page - 1) * static_cast<std::size_t>(*pageSize);
    for (std::size_t i = first; i < mine.size() && i < first + static_cast<std::size_t>(*pageSize); ++i) {
        const WorkOrder& order = mine[i];
        Json::Value record(Json::objectValue);
        record["order_type"] = order.type;
        // Turns the 1-based type into an index without a bounds check, relying on create and
        // restore to let in only types that have a name.
        record["order_type_name"] = typeNames_[static_cast<std::size_t>(order.type - 1)];
        record["order_status"] = order.status;
        record["user_account"] = order.account;
        record["create_date"] = order.createDate;
        record["update_date"] = order.createDate;
        Json::Value replies(Json::arrayValue);
        // The question always comes first and the answers follow in the order given. A work order
        // stores no time for its answers, so every entry carries the creation date.
        replies.append(entry(order.id, 1, order.content, order.createDate));
        for (const std::string& text : order.answers)
            replies.append(entry(order.id, 2, text, order.createDate));
        record["work_order_replys"] = replies;
        list.append(record);
    }
    return GatewayReply::json(200, compactJson(list));
}

} // namespace publishergateway
