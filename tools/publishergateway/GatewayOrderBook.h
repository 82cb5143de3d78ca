#pragma once

#include "KeptState.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace publishergateway {

class PublisherGateway;
struct GatewayReply;
struct GatewayRequest;

// One order the book holds. Amounts are whole fen.
struct BookOrder {
    // Order states as the top-up records show them.
    enum Status { Unpaid = 1, Credited = 2, Processing = 3, Paid = 4, Expired = 5, PaymentFailed = 6 };

    std::string orderId;
    std::string userId;
    std::string accountId;
    std::string goodsId;
    std::string goodsRegisterId;
    std::string goodsNumber;
    std::string goodsName; // from addGoods, "" when the goods are unknown
    int64_t priceFen = 0;
    std::string createDate; // "yyyy-MM-dd HH:mm:ss", local time
    int status = Unpaid;
    // Verification requests that named the order (repeats and re-sends included), and the credits they
    // performed. A paid order is credited by its first verification and by none after it, so any count
    // of credits but 0 or 1 is a fault to see.
    int verifications = 0;
    int credits = 0;
    std::string groupId, roleId, pushInfo, gameChannel;
    std::string storeTransaction; // the in-app store's transaction of an App Store purchase, else ""
};

// Goods the book sells: its goods id, name, registration id (also the in-app store's product id) and
// price in fen.
struct BookGoods {
    std::string goodsId;
    std::string name;
    std::string registerId;
    int64_t priceFen = 0;
};

// The gateway's order book: serves "serverCreate.json", "verify.json" and "query.json" on a gateway
// (signed routes), so orders made by one request are paid, verified and listed by the next.
//  - serverCreate: needs "user_id", "goods_id" and a "goods_price" of whole yuan with up to two
//    decimals; takes a client "order_id" when one is sent (a repeated one is refused), else numbers
//    the order itself. The order starts unpaid. Answer {"status":1,"message","order_id"}.
//  - verify: reads the non-App-Store receipt (Base64 of {"orderId","goodsPrice","goodsRegisterId"}).
//    Every request that names an order of the book counts as one of its verifications. A paid order is
//    credited once and becomes state 2; a repeat for a credited order is answered as verified without
//    crediting again; an unpaid one is answered 200 with a `client_message` (not yet); an unknown
//    order, another user, other goods or another price, an expired or failed payment, or an
//    unreadable receipt are refused (400 with an `error_code`).
//    An App Store receipt (Base64 of the simulated store's {"transaction-id","product-id"}) of goods the
//    book sells (addGoods with a BookGoods) becomes a credited order of the user the first time its
//    transaction is verified for that user; a repeat counts as a verification of that order and is
//    answered as verified without crediting again; a receipt of other goods than "goods_register_id"
//    or of goods the book does not sell is refused.
//  - pay/alipayapi.jsp (GET): the cashier form of an unpaid order: "WIDout_trade_no" naming an order of
//    the book and "WIDtotal_fee" its price give an HTML page titled "收银台", a form that submits itself
//    by script as the page loads, to an absolute address (the SDK shows the page with no base address):
//    the completion address with the order id as "out_trade_no" (GET). Where scripts do not run the
//    page shows the order, a link "确认付款" that does what the form does, and a link "取消" to the
//    cancel address. An unknown, closed or mispriced order is refused. With the payment company's page
//    served (servePaymentCompany) the form posts to the company instead: "cashier/pay" (unsigned; a
//    POST of "out_trade_no" and "total_fee", or a GET with "out_trade_no" in the query) makes the order
//    paid and redirects to the completion address, as the company does after a payment. An order paid
//    before is paid nothing more; an unknown order, another amount or a closed order gets a page that
//    says so.
//  - query: "user_id", "page_no" and "page_size" required, "status" an optional list of codes; the
//    user's orders newest first, one page of them, "goods_price" a JSON number of yuan.
// Refusals carry `error_code`, `client_message` and `sys_message`. Any thread.
class GatewayOrderBook {
public:
    static constexpr int kMissingParameter = 30001;
    static constexpr int kDuplicateOrder = 30002;
    static constexpr int kBadPrice = 30003;
    static constexpr int kUnreadableReceipt = 40001;
    static constexpr int kUnknownOrder = 40002;
    static constexpr int kOrderMismatch = 40003;
    static constexpr int kOrderClosed = 40004;
    static constexpr int kUnknownGoods = 40005;
    static constexpr const char* kNotPaidMessage = "订单尚未支付，请稍后";

    // Installs the three routes on `gateway`, which must outlive the book's use.
    explicit GatewayOrderBook(PublisherGateway& gateway);
    GatewayOrderBook(const GatewayOrderBook&) = delete;
    GatewayOrderBook& operator=(const GatewayOrderBook&) = delete;

    // Where the cashier form's links lead: the payment company's return to the publisher after paying,
    // and its cancel address. Both empty until set (the links are then left out); an address that
    // starts with "/" is on this gateway.
    void setCashierLinks(const std::string& completionUrl, const std::string& cancelUrl);
    // The cashier form posts to the gateway's own "cashier/pay", which takes the payment and then
    // redirects to the completion address (setCashierLinks).
    void servePaymentCompany();

    // The name query answers carry for the goods.
    void addGoods(const std::string& goodsId, const std::string& name);
    // Goods with their registration id and price, so that App Store receipts of them are credited.
    void addGoods(const BookGoods& goods);

    // What the payment company's notice does: an unpaid order becomes paid. False for an unknown order
    // or one that is not unpaid.
    bool markPaid(const std::string& orderId);
    // Test hooks for listings: any state, any creation date. False for an unknown order.
    bool setStatus(const std::string& orderId, int status);
    bool setCreateDate(const std::string& orderId, const std::string& date);
    // An order as listings should find it, made without a create request (its own order id, or the
    // next number when empty). Answers the order id.
    std::string addOrder(BookOrder order);

    std::optional<BookOrder> order(const std::string& orderId) const;
    std::vector<BookOrder> orders() const; // in creation order
    std::vector<BookOrder> creditedOrders() const; // those credited at least once, in creation order

    // What is kept between runs: every order with its state, verifications and credits (the state is
    // all a receipt is verified against, so a paid order is credited once across runs) and the order
    // counter. The goods and the cashier's links are the world's configuration, not kept.
    Json::Value keptState() const;
    // Replaces the orders with a kept state. False, with the reason, for a state of another shape,
    // which changes nothing. A state kept before verifications were counted reads with one verification
    // for each credit.
    bool restore(const Json::Value& kept, std::string& problem);
    // Told after each change to the kept state (KeptChanges).
    void setChangeListener(std::function<void()> listener) { changes_.setListener(std::move(listener)); }

    // "6" -> 600, "12.5" -> 1250, "0.01" -> 1; nothing for any other text.
    static std::optional<int64_t> parseYuan(const std::string& text);

private:
    GatewayReply create(const GatewayRequest& request);
    GatewayReply verify(const GatewayRequest& request);
    GatewayReply query(const GatewayRequest& request) const;
    GatewayReply cashierForm(const GatewayRequest& request) const;
    GatewayReply pay(const GatewayRequest& request);
    // A page of the cashier that says `text`, with `status`.
    GatewayReply cashierPage(int status, const std::string& text) const;
    // The company's page that the cashier's form lands on: the order and its amount, and 确认付款 to pay.
    GatewayReply confirmationPage(const BookOrder& order) const;
    std::string styleSheet() const;
    // An App Store receipt's verification; the lock is held.
    GatewayReply verifyStoreReceipt(const Json::Value& body, const Json::Value& receipt);
    std::string onGateway(const std::string& address) const;
    // Applies `change` to the order (under the lock); the listener is told when it answers true.
    bool changeOrder(const std::string& orderId, const std::function<bool(BookOrder&)>& change);

    PublisherGateway& gateway_;
    mutable std::mutex mutex_;
    std::vector<BookOrder> orders_;
    std::map<std::string, std::string> goodsNames_;
    std::map<std::string, BookGoods> goodsByRegisterId_;
    bool payPage_ = false;
    uint64_t next_ = 1;
    std::string completionUrl_, cancelUrl_;
    KeptChanges changes_;
};

} // namespace publishergateway
