/*
 * Keeps orders in memory and answers the HTTP requests that create, pay, verify and list them. An
 * order normally goes from Unpaid to Paid, on the payment page or by markPaid(), and the first
 * matching verification then moves it to Credited; a new store receipt instead makes an order that
 * is credited at once. One mutex guards the orders, goods, cashier links and number counter, and
 * helpers that run under it must not lock it again. Handlers report changes with note(), the
 * direct order setters with tell() once unlocked. keptState() and restore() turn the orders into
 * JSON and back.
 */
#include "GatewayOrderBook.h"

#include "GatewayHelpers.h"
#include "GatewayHtml.h"
#include "PublisherGateway.h"

#include "http/HttpRequest.h"

#include <json/json.h>
#include <nettle/base64.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace publishergateway {
namespace {

const char* const kCreatePath = "/gateway/vesk/order/serverCreate.json";
const char* const kVerifyPath = "/gateway/vesk/order/verify.json";
const char* const kQueryPath = "/gateway/vesk/order/query.json";
const char* const kCashierFormPath = "/pay/alipayapi.jsp";
const char* const kPayPath = "/cashier/pay";

GatewayReply refusal(int code, const std::string& message, const std::string& why)
{
    return GatewayReply::refusal(code, message, why);
}

std::optional<std::string> base64Decode(const std::string& text)
{
    // The macro gives an upper bound for the decoded size; nettle then sets `length` to the bytes
    // really written, and the string is cut to that.
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, reinterpret_cast<uint8_t*>(&out[0]), text.size(), text.data()) ||
        !base64_decode_final(&ctx))
        return std::nullopt;
    out.resize(length);
    return out;
}

const char* statusMessage(int status)
{
    switch (status) {
    case BookOrder::Unpaid: return "等待支付";
    case BookOrder::Credited: return "充值成功";
    case BookOrder::Processing: return "处理中";
    case BookOrder::Paid: return "付款成功";
    case BookOrder::Expired: return "已失效";
    case BookOrder::PaymentFailed: return "付款失败";
    }
    // A status outside the known states gets an empty message, so a query can still list such an
    // order.
    return "";
}

bool allDigits(const std::string& text)
{
    // True for an empty text as well, so parseYuan() tests for emptiness on its own.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The texts of an order as its kept record names them.
const std::pair<const char*, std::string BookOrder::*> kKeptTexts[] = {
    {"orderId", &BookOrder::orderId},
    {"userId", &BookOrder::userId},
    {"accountId", &BookOrder::accountId},
    {"goodsId", &BookOrder::goodsId},
    {"goodsRegisterId", &BookOrder::goodsRegisterId},
    {"goodsNumber", &BookOrder::goodsNumber},
    {"goodsName", &BookOrder::goodsName},
    {"createDate", &BookOrder::createDate},
    {"groupId", &BookOrder::groupId},
    {"roleId", &BookOrder::roleId},
    {"pushInfo", &BookOrder::pushInfo},
    {"gameChannel", &BookOrder::gameChannel},
    {"storeTransaction", &BookOrder::storeTransaction},
};

} // namespace

GatewayOrderBook::GatewayOrderBook(PublisherGateway& gateway) : gateway_(gateway)
{
    // The handlers capture `this`, so the book must live as long as the gateway may call them. The
    // two that change orders are wrapped by changes_; the two below only read. The payment path is
    // not served until servePaymentCompany() is called.
    gateway.setHandler("POST", kCreatePath,
                       changes_.watching([this](const GatewayRequest& request) { return create(request); }));
    gateway.setHandler("POST", kVerifyPath,
                       changes_.watching([this](const GatewayRequest& request) { return verify(request); }));
    gateway.setHandler("GET", kQueryPath, [this](const GatewayRequest& request) { return query(request); });
    gateway.setHandler("GET", kCashierFormPath, [this](const GatewayRequest& request) { return cashierForm(request); });
}

void GatewayOrderBook::setCashierLinks(const std::string& completionUrl, const std::string& cancelUrl)
{
    std::lock_guard<std::mutex> lock(mutex_);
    completionUrl_ = completionUrl;
    cancelUrl_ = cancelUrl;
}

std::string GatewayOrderBook::onGateway(const std::string& address) const
{
    // "/done" becomes the base URL followed by "/done"; a full address passes unchanged. An empty
    // address stays empty, which cashierForm() relies on to tell that there is nowhere to submit
    // to.
    return !address.empty() && address[0] == '/' ? gateway_.baseUrl() + address : address;
}

void GatewayOrderBook::servePaymentCompany()
{
    // The cashier's form posts; its fallback link for browsers without scripts gets.
    for (const char* method : {"GET", "POST"})
        gateway_.setHandler(method, kPayPath,
                            changes_.watching([this](const GatewayRequest& request) { return pay(request); }),
                            SignCheck::None);
    std::lock_guard<std::mutex> lock(mutex_);
    payPage_ = true;
}

GatewayReply GatewayOrderBook::cashierPage(int status, const std::string& text) const
{
    // Called by pay() with the mutex held, so neither this nor styleSheet() may lock it. The text
    // is escaped here; callers pass it plain.
    return GatewayReply::raw(status, htmlPage(styleSheet(), "收银台", "<p>" + htmlEscaped(text) + "</p>\n"),
                             "text/html; charset=utf-8");
}

std::string GatewayOrderBook::styleSheet() const
{
    return gateway_.baseUrl() + "/pages/site.css";
}

GatewayReply GatewayOrderBook::pay(const GatewayRequest& request)
{
    // The form's fields, or the fallback link's query.
    const auto field = [&](const char* name) {
        return request.method == "POST" ? request.formField(name) : request.queryField(name);
    };
    const std::string orderId = field("out_trade_no");
    const std::string fee = field("total_fee");
    // Held to the end of the handler, because `it` points into orders_, which another request
    // could otherwise grow, and because the status test and the change to Paid must be one step.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(orders_.begin(), orders_.end(), [&](const BookOrder& o) { return o.orderId == orderId; });
    if (orderId.empty() || it == orders_.end())
        return cashierPage(404, "订单不存在");
    // The fallback link sends only the order number, so an absent fee is accepted. A fee that is
    // present must match to the fen; one that cannot be parsed is nullopt, which differs from any
    // price and is refused too.
    if (!fee.empty() && parseYuan(fee) != it->priceFen)
        return cashierPage(400, "订单信息不符");
    if (it->status == BookOrder::Expired || it->status == BookOrder::PaymentFailed)
        return cashierPage(409, "订单已关闭");
    // The merchant's form lands on the company's own page, which asks the payer to confirm, as a payment
    // company does: its 确认付款 posts the form again with the confirmation. The fallback link is that tap.
    if (request.method == "POST" && field("confirm") != "1" && it->status == BookOrder::Unpaid)
        return confirmationPage(*it);
    // Paid once: a form posted again, or the link followed again, finds the order paid and pays nothing more.
    if (it->status == BookOrder::Unpaid) {
        it->status = BookOrder::Paid;
        changes_.note();
    }
    // Without a completion address there is nowhere to send the payer, so the result is shown
    // here.
    if (completionUrl_.empty())
        return cashierPage(200, "支付成功");
    // The number is appended after a "?", so the completion address is expected to have no query
    // of its own. 303 makes the browser follow a POST with a GET, which keeps the form from being
    // sent again.
    return GatewayReply::redirect(onGateway(completionUrl_) + "?out_trade_no=" + host::formEscape(orderId),
                                  request.method == "POST" ? 303 : 302);
}

GatewayReply GatewayOrderBook::confirmationPage(const BookOrder& order) const
{
    // Runs under the mutex held by pay(), since it reads the order and cancelUrl_. The hidden
    // total_fee is written from the stored price and comes back through parseYuan(): 1250 fen goes
    // out as "12.50" and reads as 1250 again, so the confirming post passes the price check.
    const std::string pay = gateway_.baseUrl() + kPayPath;
    const std::string goods = order.goodsName.empty() ? std::string() : order.goodsName + " ";
    std::string body = "<form id=\"confirm\" method=\"post\" action=\"" + htmlEscaped(pay) +
                       "\" accept-charset=\"utf-8\">\n"
                       "<input type=\"hidden\" name=\"out_trade_no\" value=\"" + htmlEscaped(order.orderId) + "\">\n"
                       "<input type=\"hidden\" name=\"total_fee\" value=\"" + yuanText(order.priceFen) + "\">\n"
                       "<input type=\"hidden\" name=\"confirm\" value=\"1\">\n"
                       "<p>订单 " + htmlEscaped(order.orderId) + "</p>\n"
                       "<p class=\"amount\">" + htmlEscaped(goods) + yuanText(order.priceFen) + " 元</p>\n"
                       "<p><button type=\"submit\">确认付款</button></p>\n</form>\n";
    if (!cancelUrl_.empty())
        body += "<p><a href=\"" + htmlEscaped(onGateway(cancelUrl_)) + "\">取消</a></p>\n";
    return GatewayReply::raw(200, htmlPage(styleSheet(), "收银台", body), "text/html; charset=utf-8");
}

GatewayReply GatewayOrderBook::cashierForm(const GatewayRequest& request) const
{
    const std::string orderId = request.queryField("WIDout_trade_no");
    // Unlike in pay(), the amount is required here, and it is parsed before the mutex is taken.
    const std::optional<int64_t> fen = parseYuan(request.queryField("WIDtotal_fee"));
    if (orderId.empty() || !fen)
        return refusal(kMissingParameter, "参数错误", "WIDout_trade_no and WIDtotal_fee are required");
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find_if(orders_.begin(), orders_.end(),
                                    [&](const BookOrder& order) { return order.orderId == orderId; });
    if (found == orders_.end())
        return refusal(kUnknownOrder, "订单不存在", "no such order");
    if (found->priceFen != *fen)
        return refusal(kOrderMismatch, "订单信息不符", "the price is not the order's");
    // A paid order is still let through, so a cashier page opened again leads the payer on to the
    // completion address; pay() does not pay it twice. Processing and credited orders are refused
    // along with expired and failed ones.
    if (found->status != BookOrder::Unpaid && found->status != BookOrder::Paid)
        return refusal(kOrderClosed, "订单已关闭", "the order is closed");

    // As a payment company's form comes: it submits itself as the page loads, to an absolute address,
    // since the SDK shows this page with no base address. Where scripts do not run, the order and a
    // link that does what the form does are shown instead.
    const std::string target = payPage_ ? gateway_.baseUrl() + kPayPath : onGateway(completionUrl_);
    const std::string escapedId = htmlEscaped(orderId);
    std::string body;
    if (!target.empty())
        body += "<form id=\"cashier\" method=\"" + std::string(payPage_ ? "post" : "get") + "\" action=\"" +
                htmlEscaped(target) + "\" accept-charset=\"utf-8\">\n"
                "<input type=\"hidden\" name=\"out_trade_no\" value=\"" + escapedId + "\">\n";
    // payPage_ implies a target that is not empty, so this field lands inside the form opened
    // above.
    if (payPage_)
        body += "<input type=\"hidden\" name=\"total_fee\" value=\"" + yuanText(found->priceFen) + "\">\n";
    body += "<p>订单 " + escapedId + "</p>\n";
    if (payPage_) {
        const std::string goods = found->goodsName.empty() ? std::string() : found->goodsName + " ";
        body += "<p class=\"amount\">" + htmlEscaped(goods) + yuanText(found->priceFen) + " 元</p>\n";
    }
    // Two escapes in this order: formEscape() makes the number fit for a query, then htmlEscaped()
    // makes the whole address fit for the attribute.
    if (!target.empty())
        body += "<noscript><p><a href=\"" + htmlEscaped(target + "?out_trade_no=" + host::formEscape(orderId)) +
                "\">确认付款</a></p></noscript>\n</form>\n";
    if (!cancelUrl_.empty())
        body += "<p><a href=\"" + htmlEscaped(onGateway(cancelUrl_)) + "\">取消</a></p>\n";
    // Placed after the form, because the script runs as soon as it is parsed and must find the
    // element.
    if (!target.empty())
        body += "<script>document.getElementById('cashier').submit();</script>\n";
    return GatewayReply::raw(200, htmlPage(styleSheet(), "收银台", body), "text/html; charset=utf-8");
}

std::optional<int64_t> GatewayOrderBook::parseYuan(const std::string& text)
{
    // Works on digits alone, so no floating-point rounding can shift a price. "12" gives 1200,
    // "12.5" gives 1250 and "0.05" gives 5; "12.", ".5", "1.234" and "-1" are refused.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string cents = point == std::string::npos ? "" : text.substr(point + 1);
    // Twelve digits of yuan times 100 stay far below the int64_t limit, and std::stoll cannot
    // overflow either.
    if (whole.empty() || whole.size() > 12 || !allDigits(whole) || !allDigits(cents) || cents.size() > 2 ||
        (point != std::string::npos && cents.empty()))
        return std::nullopt;
    int64_t fen = std::stoll(whole) * 100;
    if (!cents.empty())
        fen += std::stoll(cents) * (cents.size() == 1 ? 10 : 1);
    return fen;
}

void GatewayOrderBook::addGoods(const std::string& goodsId, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Gives only the name that create() copies into an order. Store receipts need the other
    // overload, which also files the goods by registration id. Adding the same id again replaces
    // the earlier name.
    goodsNames_[goodsId] = name;
}

void GatewayOrderBook::addGoods(const BookGoods& goods)
{
    std::lock_guard<std::mutex> lock(mutex_);
    goodsNames_[goods.goodsId] = goods.name;
    goodsByRegisterId_[goods.registerId] = goods;
}

bool GatewayOrderBook::markPaid(const std::string& orderId)
{
    return changeOrder(orderId, [](BookOrder& order) {
        // Only the step from Unpaid to Paid is allowed, so a second call, or a call on a credited
        // or closed order, returns false and changes nothing.
        if (order.status != BookOrder::Unpaid)
            return false;
        order.status = BookOrder::Paid;
        return true;
    });
}

bool GatewayOrderBook::setStatus(const std::string& orderId, int status)
{
    return changeOrder(orderId, [status](BookOrder& order) {
        // Sets the state without a transition check and leaves the credit count alone, so an order
        // set to Credited here is not listed by creditedOrders(). The value must be one of
        // BookOrder's states, as restore() refuses a kept order with another.
        order.status = status;
        return true;
    });
}

bool GatewayOrderBook::setCreateDate(const std::string& orderId, const std::string& date)
{
    return changeOrder(orderId, [&date](BookOrder& order) {
        // The date must have the form of localTimeText(), because query() sorts by comparing these
        // texts.
        order.createDate = date;
        return true;
    });
}

bool GatewayOrderBook::changeOrder(const std::string& orderId, const std::function<bool(BookOrder&)>& change)
{
    // The callback runs with the mutex held, so it must not call back into the book; it returns
    // whether it changed the order. An unknown order number leaves `changed` false. The mutex is
    // released before tell(), so whatever that sets off does not run under the lock.
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (BookOrder& order : orders_)
            if (order.orderId == orderId) {
                changed = change(order);
                break;
            }
    }
    if (changed)
        changes_.tell();
    return changed;
}

std::string GatewayOrderBook::addOrder(BookOrder order)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A number is made only when none is given: with next_ at 7 it is "VK1000000007", while
        // create() would write "VK0000000007". A given number is taken as it is, so the caller
        // must keep it unique; lookups stop at the first match.
        if (order.orderId.empty())
            order.orderId = "VK" + std::to_string(1000000000 + next_++);
        orders_.push_back(order);
    }
    changes_.tell();
    return order.orderId;
}

std::optional<BookOrder> GatewayOrderBook::order(const std::string& orderId) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const BookOrder& order : orders_)
        if (order.orderId == orderId)
            return order;
    return std::nullopt;
}

std::vector<BookOrder> GatewayOrderBook::orders() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return orders_;
}

std::vector<BookOrder> GatewayOrderBook::creditedOrders() const
{
    std::vector<BookOrder> out;
    // Goes by the credit count, not the status, so an order moved to another state after its
    // credit is still listed. orders() takes the mutex itself, so this must not be called with it
    // held.
    for (const BookOrder& order : orders())
        if (order.credits > 0)
            out.push_back(order);
    return out;
}

Json::Value GatewayOrderBook::keptState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value kept(Json::objectValue);
    Json::Value& list = kept["orders"] = Json::Value(Json::arrayValue);
    for (const BookOrder& order : orders_) {
        Json::Value record(Json::objectValue);
        // The same table drives restore(), so a text field added there is both written and read
        // back. The numbers below are named by hand in both methods and must be kept in step.
        for (const auto& [name, text] : kKeptTexts)
            record[name] = order.*text;
        record["priceFen"] = Json::Int64(order.priceFen);
        record["status"] = order.status;
        record["verifications"] = order.verifications;
        record["credits"] = order.credits;
        list.append(record);
    }
    // Kept so that numbers handed out after a restore go on from here and do not repeat earlier
    // ones.
    kept["nextOrder"] = Json::UInt64(next_);
    return kept;
}

bool GatewayOrderBook::restore(const Json::Value& kept, std::string& problem)
{
    // Everything is read into locals first and swapped in at the end, so a bad record leaves the
    // book as it was, with the reason in `problem`. The mutex is needed only for that last step.
    // Goods and cashier links are not part of the kept state and stay untouched.
    std::vector<BookOrder> orders;
    int64_t next = 0;
    try {
        for (const Json::Value& record : keptList(kept, "orders")) {
            BookOrder order;
            for (const auto& [name, text] : kKeptTexts)
                order.*text = keptText(record, name);
            order.priceFen = keptNumber(record, "priceFen");
            const int64_t status = keptNumber(record, "status");
            // The range is tested on the 64-bit value, before the cast to int could cut it down to
            // something that looks valid.
            if (order.orderId.empty() || status < BookOrder::Unpaid || status > BookOrder::PaymentFailed)
                throw std::runtime_error("an order without a number, or of an unknown state");
            const int64_t credits = keptNumber(record, "credits");
            // A state kept before verifications were counted has none: each credit came from one.
            const int64_t verifications =
                record.isMember("verifications") ? keptNumber(record, "verifications") : credits;
            if (credits < 0 || verifications < 0 || credits > INT_MAX || verifications > INT_MAX)
                throw std::runtime_error("the order \"" + order.orderId + "\" has a count out of range");
            order.status = static_cast<int>(status);
            order.verifications = static_cast<int>(verifications);
            order.credits = static_cast<int>(credits);
            // Order numbers must be unique, since every lookup takes the first match and a second
            // order of that number could never be reached.
            if (std::any_of(orders.begin(), orders.end(),
                            [&](const BookOrder& known) { return known.orderId == order.orderId; }))
                throw std::runtime_error("the order \"" + order.orderId + "\" is there twice");
            orders.push_back(order);
        }
        next = keptNumber(kept, "nextOrder");
        if (next < 1)
            throw std::runtime_error("\"nextOrder\" is not a positive number");
    } catch (const std::exception& error) {
        problem = std::string("orders: ") + error.what();
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the current orders; nothing is merged. No change is reported for it.
    orders_ = std::move(orders);
    next_ = static_cast<uint64_t>(next);
    return true;
}

GatewayReply GatewayOrderBook::create(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return refusal(kMissingParameter, "参数错误", "body is not a JSON object");
    BookOrder order;
    // textMember() gives "" for a member that is absent or not a text, so only the fields tested
    // below are mandatory. A goods_price sent as a JSON number also reads as "" and is refused as
    // a bad price.
    order.orderId = textMember(*body, "order_id");
    order.userId = textMember(*body, "user_id");
    order.accountId = textMember(*body, "account_id");
    order.goodsId = textMember(*body, "goods_id");
    order.goodsRegisterId = textMember(*body, "goods_register_id");
    order.goodsNumber = textMember(*body, "goods_number");
    order.groupId = textMember(*body, "group_id");
    order.roleId = textMember(*body, "role_id");
    order.pushInfo = textMember(*body, "push_info");
    order.gameChannel = textMember(*body, "game_channel");
    if (order.userId.empty() || order.goodsId.empty())
        return refusal(kMissingParameter, "参数错误", "user_id and goods_id are required");
    const std::optional<int64_t> fen = parseYuan(textMember(*body, "goods_price"));
    if (!fen)
        return refusal(kBadPrice, "商品价格错误", "goods_price is not an amount of yuan");
    order.priceFen = *fen;
    order.createDate = localTimeText();

    std::lock_guard<std::mutex> lock(mutex_);
    if (order.orderId.empty()) {
        // Pads the number to ten digits: 42 becomes "VK0000000042". The std::min keeps the
        // unsigned subtraction from wrapping once a number is longer than ten digits.
        order.orderId = std::to_string(next_++);
        order.orderId = "VK" + std::string(10 - std::min<std::size_t>(10, order.orderId.size()), '0') + order.orderId;
    } else if (std::any_of(orders_.begin(), orders_.end(),
                           [&](const BookOrder& known) { return known.orderId == order.orderId; })) {
        return refusal(kDuplicateOrder, "订单号重复", "order_id already used");
    }
    auto name = goodsNames_.find(order.goodsId);
    // Goods that were never added are no error; the order then has an empty name and the pages
    // show only the amount.
    if (name != goodsNames_.end())
        order.goodsName = name->second;
    orders_.push_back(order);
    changes_.note();

    Json::Value answer(Json::objectValue);
    answer["status"] = BookOrder::Unpaid;
    answer["message"] = "下单成功";
    answer["order_id"] = order.orderId;
    return GatewayReply::json(200, compactJson(answer));
}

GatewayReply GatewayOrderBook::verify(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return refusal(kMissingParameter, "参数错误", "body is not a JSON object");
    // A missing receipt reads as "", which does not parse as a JSON object, so it ends in the same
    // refusal as broken Base64.
    std::optional<std::string> receiptText = base64Decode(textMember(*body, "receipt"));
    std::optional<Json::Value> receipt = receiptText ? parseJsonObject(*receiptText) : std::nullopt;
    if (!receipt)
        return refusal(kUnreadableReceipt, "订单校验失败", "receipt is not Base64 of a JSON object");
    // Taken before the branch, because verifyStoreReceipt() expects to be called with the mutex
    // held.
    std::lock_guard<std::mutex> lock(mutex_);
    if (receipt->isMember("transaction-id"))
        return verifyStoreReceipt(*body, *receipt);
    const std::string orderId = textMember(*receipt, "orderId");
    const std::optional<int64_t> fen = parseYuan(textMember(*receipt, "goodsPrice"));

    auto it = std::find_if(orders_.begin(), orders_.end(), [&](const BookOrder& o) { return o.orderId == orderId; });
    if (orderId.empty() || it == orders_.end())
        return refusal(kUnknownOrder, "订单不存在", "no such order");
    BookOrder& order = *it;
    // Counted before the comparison, so an attempt refused for wrong details or a closed order
    // counts as well; only an unknown order leaves no trace.
    ++order.verifications;
    changes_.note();
    // The registration id must agree in three places: the request, the receipt and the order. The
    // price is compared in fen, so "6" and "6.00" match the same order.
    if (textMember(*body, "user_id") != order.userId ||
        textMember(*body, "goods_register_id") != order.goodsRegisterId ||
        textMember(*receipt, "goodsRegisterId") != order.goodsRegisterId || !fen || *fen != order.priceFen)
        return refusal(kOrderMismatch, "订单信息不符", "user, goods or price differ from the order");

    Json::Value answer(Json::objectValue);
    switch (order.status) {
    case BookOrder::Paid:
        // The only step that credits an ordinary order. Since the state moves on under the lock, a
        // repeated verification takes the next case: after two calls verifications is 2 and
        // credits is still 1.
        order.status = BookOrder::Credited;
        ++order.credits;
        changes_.note();
        answer["message"] = "验证成功";
        break;
    case BookOrder::Credited:
        answer["message"] = "已验证";
        break;
    case BookOrder::Unpaid:
    case BookOrder::Processing:
        // Not a refusal: the caller gets a normal answer with the unchanged status and can verify
        // again later.
        answer["client_message"] = kNotPaidMessage;
        answer["message"] = "not paid yet";
        break;
    default:
        return refusal(kOrderClosed, "订单已关闭", std::string("order is ") + statusMessage(order.status));
    }
    // Read after the switch, so a verification that has just credited the order answers Credited,
    // not Paid.
    answer["status"] = order.status;
    return GatewayReply::json(200, compactJson(answer));
}

GatewayReply GatewayOrderBook::verifyStoreReceipt(const Json::Value& body, const Json::Value& receipt)
{
    // Runs under the mutex held by verify(). Such a receipt has no earlier order, so the goods
    // filed by registration id supply the order's name and price; the request's own price is not
    // looked at.
    const std::string transaction = textMember(receipt, "transaction-id");
    const std::string product = textMember(receipt, "product-id");
    const std::string userId = textMember(body, "user_id");
    if (transaction.empty() || product.empty() || userId.empty())
        return refusal(kUnreadableReceipt, "订单校验失败", "receipt or user_id incomplete");
    if (product != textMember(body, "goods_register_id"))
        return refusal(kOrderMismatch, "订单信息不符", "the receipt is of other goods");
    const auto goods = goodsByRegisterId_.find(product);
    if (goods == goodsByRegisterId_.end())
        return refusal(kUnknownGoods, "商品不存在", "no goods with that registration id");

    Json::Value answer(Json::objectValue);
    answer["status"] = BookOrder::Credited;
    // Transactions are counted per player: the simulated store numbers them per installation.
    const auto known = std::find_if(orders_.begin(), orders_.end(), [&](const BookOrder& o) {
        // The transaction is not empty here, so ordinary orders, which are created without one,
        // cannot match.
        return o.storeTransaction == transaction && o.userId == userId;
    });
    if (known != orders_.end()) {
        // A receipt sent again makes no second order and adds no credit; it is counted and
        // answered as already verified.
        ++known->verifications;
        changes_.note();
        answer["message"] = "已验证";
        return GatewayReply::json(200, compactJson(answer));
    }
    BookOrder order;
    // Draws from the same counter as create(), so the digits are not reused between the two kinds;
    // the prefix tells them apart, as in "AS0000000043".
    order.orderId = std::to_string(next_++);
    order.orderId = "AS" + std::string(10 - std::min<std::size_t>(10, order.orderId.size()), '0') + order.orderId;
    order.userId = userId;
    order.accountId = textMember(body, "account_id");
    order.goodsId = goods->second.goodsId;
    order.goodsRegisterId = product;
    order.goodsName = goods->second.name;
    order.goodsNumber = "1";
    order.priceFen = goods->second.priceFen;
    order.createDate = localTimeText();
    order.status = BookOrder::Credited;
    // This verification credits it.
    ++order.verifications;
    ++order.credits;
    order.groupId = textMember(body, "group_id");
    order.roleId = textMember(body, "role_id");
    order.pushInfo = textMember(body, "push_info");
    order.storeTransaction = transaction;
    orders_.push_back(order);
    changes_.note();
    answer["message"] = "验证成功";
    return GatewayReply::json(200, compactJson(answer));
}

GatewayReply GatewayOrderBook::query(const GatewayRequest& request) const
{
    const std::string userId = request.queryField("user_id");
    const std::optional<int> page = positiveNumber(request.queryField("page_no"));
    const std::optional<int> pageSize = positiveNumber(request.queryField("page_size"));
    if (userId.empty() || !page || !pageSize)
        return refusal(kMissingParameter, "参数错误", "user_id, page_no and page_size are required");
    std::vector<int> states;
    const std::string status = request.queryField("status");
    // "2,3" gives the codes 2 and 3. A trailing comma is accepted, because `start` then equals the
    // size, but an empty item as in "2,,3" is refused by positiveNumber(). With no status at all
    // the list stays empty and every state matches.
    for (std::size_t start = 0; start < status.size();) {
        std::size_t comma = status.find(',', start);
        if (comma == std::string::npos)
            comma = status.size();
        const std::optional<int> code = positiveNumber(status.substr(start, comma - start));
        if (!code)
            return refusal(kMissingParameter, "参数错误", "status is not a list of codes");
        states.push_back(*code);
        start = comma + 1;
    }

    // Matching orders are copied together with their index, so sorting and writing can go on
    // without the mutex.
    std::vector<std::pair<std::size_t, BookOrder>> mine; // creation index, order
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < orders_.size(); ++i) {
            const BookOrder& order = orders_[i];
            if (order.userId == userId &&
                (states.empty() || std::find(states.begin(), states.end(), order.status) != states.end()))
                mine.emplace_back(i, order);
        }
    }
    // Newest first; the date texts have fixed width, so comparing them as texts compares the
    // times. Dates go only to the second, and the index breaks ties, so the later order comes
    // first and repeated queries page through the same sequence.
    std::sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) {
        return a.second.createDate != b.second.createDate ? a.second.createDate > b.second.createDate
                                                          : a.first > b.first;
    });

    // The price goes out as a JSON number written from fen, as the gateway's own serialiser would.
    std::string out = "[";
    // Page 3 of 20 starts at index 40 and ends before 60. A page beyond the last order yields
    // "[]", not a refusal.
    const std::size_t first = static_cast<std::size_t>(*page - 1) * static_cast<std::size_t>(*pageSize);
    for (std::size_t i = first; i < mine.size() && i < first + static_cast<std::size_t>(*pageSize); ++i) {
        const BookOrder& order = mine[i].second;
        Json::Value record(Json::objectValue);
        record["create_date"] = order.createDate;
        record["goods_name"] = order.goodsName;
        record["goods_number"] = order.goodsNumber;
        record["goods_registerId"] = order.goodsRegisterId;
        record["order_id"] = order.orderId;
        record["order_status"] = order.status;
        record["order_status_msg"] = statusMessage(order.status);
        std::string text = compactJson(record);
        // Position 1 is just behind the "{", giving {"goods_price":12.50, and then the other
        // members. The comma is right because the record is never empty, and writing it as text
        // keeps both decimals.
        text.insert(1, "\"goods_price\":" + yuanText(order.priceFen) + ",");
        out += (i == first ? "" : ",") + text;
    }
    return GatewayReply::json(200, out + "]");
}

} // namespace publishergateway
