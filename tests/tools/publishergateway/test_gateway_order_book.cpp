// The gateway's order book over real HTTP: orders start unpaid, the payment hook pays one, verification
// credits a paid order exactly once, refuses what does not match, and the query lists a user's orders a
// page at a time; the cashier's form and the payment company it posts to; a scripted reply dropped after
// serverCreate still leaves the order made.
#include "GatewayTest.h"

#include "GatewayOrderBook.h"
#include "tools/PageChecks.h"

#include <json/json.h>

using namespace publishergateway;

namespace {

// Takes orders through creation, payment, verification and listing over HTTP, and compares the
// answers with the records the book keeps. The usual path is create(), then markPaid() or a
// confirmed cashier form, then verify(), which turns a paid order into a credited one. App store
// receipts skip the first two steps: their order is made when the receipt is verified. The tests
// share no orders, since the book belongs to the fixture, but within a test each step builds on
// the status the last one left.
const char* const kCreate = "/gateway/vesk/order/serverCreate.json";
const char* const kVerify = "/gateway/vesk/order/verify.json";

std::string compact(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer leave out line breaks and indents, so the body is a
    // single line.
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

class OrderBookTest : public GatewayTest {
protected:
    // Creates an order for user "u1" and answers its number.
    std::string create(const std::string& price = "6.80", const std::string& goods = "g1")
    {
        Json::Value body(Json::objectValue);
        body["user_id"] = "u1";
        body["account_id"] = "u1";
        body["goods_id"] = goods;
        // "g1" is registered as "reg.g1", the value verify() sends by default; the two defaults
        // have to stay in step.
        body["goods_register_id"] = "reg." + goods;
        body["goods_price"] = price;
        auto res = post(kCreate, compact(body));
        EXPECT_TRUE(res);
        if (!res)
            return "";
        EXPECT_EQ(res->status, 200) << res->body;
        // A refused creation has no order number and yields an empty string, so callers can test
        // the id.
        return parsedJson(res->body)["order_id"].asString();
    }

    // Verifies with a receipt as the SDK builds it; answers (status, answer).
    std::pair<int, Json::Value> verify(const std::string& orderId, const std::string& price = "6.80",
                                       const std::string& user = "u1", const std::string& reg = "reg.g1")
    {
        // The defaults match those of create(), so verify(id) alone describes the order correctly,
        // and a test changes one argument to cause one mismatch.
        auto res = post(kVerify, cashierVerification(user, orderId, price, reg));
        EXPECT_TRUE(res);
        return res ? std::make_pair(res->status, parsedJson(res->body)) : std::make_pair(0, Json::Value());
    }

    Json::Value query(const std::string& fields)
    {
        // The same text is sent as the query and signed. The client does not encode it again, so
        // both stay equal byte for byte.
        auto res = client().Get(("/gateway/vesk/order/query.json?" + fields).c_str(), getHeaders(fields));
        EXPECT_TRUE(res);
        return res ? parsedJson(res->body) : Json::Value();
    }

    // Attached to the gateway before SetUp() starts it, and destroyed before the gateway is.
    GatewayOrderBook book{gateway};
};

TEST_F(OrderBookTest, PaidOrdersAreCreditedOnce)
{
    const std::string id = create();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(book.order(id)->status, BookOrder::Unpaid);
    // Prices are kept as whole fen, 100 to the yuan: "6.80" becomes 680.
    EXPECT_EQ(book.order(id)->priceFen, 680);

    // Unpaid: a "not yet" answer that credits nothing; the request is counted all the same.
    auto early = verify(id);
    // An unpaid order also answers 200, so the status alone does not tell success; the
    // client_message does.
    EXPECT_EQ(early.first, 200);
    EXPECT_EQ(early.second["client_message"].asString(), GatewayOrderBook::kNotPaidMessage);
    EXPECT_EQ(book.order(id)->verifications, 1);
    EXPECT_EQ(book.order(id)->credits, 0);

    ASSERT_TRUE(book.markPaid(id));
    EXPECT_FALSE(book.markPaid(id)); // only an unpaid order
    auto first = verify(id);
    EXPECT_EQ(first.first, 200);
    // Success is marked by the absence of both keys, as the unpaid answer above has the same HTTP
    // status.
    EXPECT_FALSE(first.second.isMember("client_message"));
    EXPECT_FALSE(first.second.isMember("error_code"));
    EXPECT_EQ(first.second["status"].asInt(), BookOrder::Credited);
    EXPECT_EQ(first.second["message"].asString(), "验证成功");
    EXPECT_EQ(book.order(id)->verifications, 2);
    EXPECT_EQ(book.order(id)->credits, 1);
    // A repeat is verified again and counted, never credited again.
    auto repeat = verify(id, "6.8");
    // The repeat gave the price as "6.8" where the order was made with "6.80". Both are 680 fen,
    // so the amounts are compared and not their texts.
    EXPECT_EQ(repeat.first, 200);
    EXPECT_FALSE(repeat.second.isMember("client_message"));
    EXPECT_EQ(repeat.second["message"].asString(), "已验证");
    EXPECT_EQ(book.order(id)->verifications, 3);
    EXPECT_EQ(book.order(id)->credits, 1);
    EXPECT_EQ(book.order(id)->status, BookOrder::Credited);
    EXPECT_EQ(book.keptState()["orders"][0]["verifications"].asInt(), 3);
}

TEST_F(OrderBookTest, RefusalsCarryErrorCodes)
{
    const std::string id = create();
    // The order is paid first, so a mismatch that slipped through would be credited and show up in
    // the credits check below.
    ASSERT_TRUE(book.markPaid(id));
    struct Case {
        const char* name;
        std::pair<int, Json::Value> answer;
        int code;
    } cases[] = {
        {"unknown order", verify("VK9999999999"), GatewayOrderBook::kUnknownOrder},
        {"other price", verify(id, "6.00"), GatewayOrderBook::kOrderMismatch},
        {"float-read price", verify(id, "6.79"), GatewayOrderBook::kOrderMismatch},
        {"other user", verify(id, "6.80", "u2"), GatewayOrderBook::kOrderMismatch},
        {"other goods", verify(id, "6.80", "u1", "reg.g2"), GatewayOrderBook::kOrderMismatch},
    };
    // The answers were collected while the array was initialised. Each case differs from the order
    // in one value; "6.79" is a single fen off, so the price has no tolerance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer.first, 400);
        EXPECT_EQ(c.answer.second["error_code"].asInt(), c.code);
        EXPECT_FALSE(c.answer.second["client_message"].asString().empty());
    }
    // The body is valid JSON and only the receipt inside it cannot be decoded, which has an error
    // code of its own.
    auto res = post(kVerify, "{\"user_id\":\"u1\",\"receipt\":\"%%%\"}");
    ASSERT_TRUE(res);
    EXPECT_EQ(parsedJson(res->body)["error_code"].asInt(), GatewayOrderBook::kUnreadableReceipt);
    EXPECT_EQ(book.order(id)->credits, 0);

    ASSERT_TRUE(book.setStatus(id, BookOrder::PaymentFailed));
    // Every value matches the order here, so the refusal comes from its status alone.
    EXPECT_EQ(verify(id).second["error_code"].asInt(), GatewayOrderBook::kOrderClosed);

    // Creation refuses a missing user, a price that is no amount, and a repeated client order number.
    for (const char* body : {"{\"goods_id\":\"g1\",\"goods_price\":\"6\"}",
                             "{\"user_id\":\"u1\",\"goods_id\":\"g1\",\"goods_price\":\"6.805\"}",
                             "{\"user_id\":\"u1\",\"goods_id\":\"g1\",\"goods_price\":\"6\",\"order_id\":\"VK0000000001\"}"}) {
        // "6.805" has a fraction of a fen and so is no amount. The third body relies on the order
        // made at the top of this test having the number VK0000000001.
        auto refused = post(kCreate, body);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << body;
        EXPECT_TRUE(parsedJson(refused->body).isMember("error_code")) << body;
    }
    EXPECT_EQ(book.orders().size(), 1u);
}

TEST_F(OrderBookTest, QueryPagesNewestFirstAndFilters)
{
    book.addGoods("g1", "元宝");
    const std::string a = create("6");
    const std::string b = create("1000000.01");
    const std::string c = create("0.5");
    // The dates are set so that newest first gives b, c, a, which is neither the order of creation
    // nor its reverse.
    ASSERT_TRUE(book.setCreateDate(a, "2026-01-01 10:00:00"));
    ASSERT_TRUE(book.setCreateDate(b, "2026-01-03 10:00:00"));
    ASSERT_TRUE(book.setCreateDate(c, "2026-01-02 10:00:00"));
    ASSERT_TRUE(book.markPaid(c));

    // An empty status filters nothing, just like the missing status in the page 2 query.
    Json::Value page1 = query("page_no=1&page_size=2&status=&user_id=u1");
    ASSERT_EQ(page1.size(), 2u);
    EXPECT_EQ(page1[0]["order_id"].asString(), b);
    EXPECT_EQ(page1[1]["order_id"].asString(), c);
    EXPECT_EQ(page1[1]["order_status"].asInt(), BookOrder::Paid);
    EXPECT_EQ(page1[1]["order_status_msg"].asString(), "付款成功");
    EXPECT_EQ(page1[0]["goods_name"].asString(), "元宝");
    // The answer gives the price as a JSON number in yuan, although the book keeps fen.
    EXPECT_TRUE(page1[0]["goods_price"].isDouble());
    Json::Value page2 = query("page_no=2&page_size=2&user_id=u1");
    ASSERT_EQ(page2.size(), 1u);
    EXPECT_EQ(page2[0]["order_id"].asString(), a);
    // A page past the end is an empty array, not null and not an error; so is the list of a user
    // without orders.
    EXPECT_EQ(query("page_no=3&page_size=2&user_id=u1"), Json::Value(Json::arrayValue));
    EXPECT_EQ(query("page_no=1&page_size=10&user_id=u2"), Json::Value(Json::arrayValue));

    // Several statuses may be given, split by commas. The two unpaid orders and the paid one all
    // pass this list, while 4 alone leaves just the paid one.
    Json::Value unpaid = query("page_no=1&page_size=10&status=1,4,5,6&user_id=u1");
    EXPECT_EQ(unpaid.size(), 3u);
    Json::Value paidOnly = query("page_no=1&page_size=10&status=4&user_id=u1");
    ASSERT_EQ(paidOnly.size(), 1u);
    EXPECT_EQ(paidOnly[0]["order_id"].asString(), c);

    // A missing user_id and a page number of 0 get the same error code; pages count from 1.
    EXPECT_EQ(query("page_no=1&page_size=10")["error_code"].asInt(), GatewayOrderBook::kMissingParameter);
    EXPECT_EQ(query("page_no=0&page_size=10&user_id=u1")["error_code"].asInt(), GatewayOrderBook::kMissingParameter);
}

TEST_F(OrderBookTest, AppStoreReceiptsAreCreditedOncePerPlayerAndTransaction)
{
    // A store receipt carries no price or goods name, so the order made from it takes both from
    // this entry: 600 fen and 60钻石.
    book.addGoods(BookGoods{"g60", "60钻石", "reg.g60", 600});
    const auto verifyReceipt = [&](const std::string& transaction, const std::string& product,
                                   const std::string& user = "u1", const std::string& reg = "reg.g60") {
        Json::Value receipt(Json::objectValue);
        // The receipt names a transaction instead of an order number. Together with the user it
        // identifies the purchase, which is how a repeat is recognised.
        receipt["transaction-id"] = transaction;
        receipt["product-id"] = product;
        Json::Value body = verificationBody(user, reg, receipt);
        body["push_info"] = "{}";
        auto res = post(kVerify, compact(body));
        EXPECT_TRUE(res);
        return res ? std::make_pair(res->status, parsedJson(res->body)) : std::make_pair(0, Json::Value());
    };
    auto first = verifyReceipt("1000000001", "reg.g60");
    EXPECT_EQ(first.first, 200);
    EXPECT_FALSE(first.second.isMember("error_code") || first.second.isMember("client_message"));
    ASSERT_EQ(book.orders().size(), 1u);
    // A copy of the record, so the checks below describe the state after the first receipt only.
    const BookOrder order = book.orders()[0];
    EXPECT_EQ(order.verifications, 1);
    EXPECT_EQ(order.credits, 1);
    EXPECT_EQ(order.status, BookOrder::Credited);
    EXPECT_EQ(order.priceFen, 600);
    EXPECT_EQ(order.goodsName, "60钻石");
    EXPECT_EQ(order.storeTransaction, "1000000001");
    // The same receipt again is verified without a second credit; another player's transaction of the
    // same number is a purchase of its own.
    EXPECT_EQ(verifyReceipt("1000000001", "reg.g60").second["message"].asString(), "已验证");
    ASSERT_EQ(book.orders().size(), 1u);
    EXPECT_EQ(book.orders()[0].verifications, 2);
    EXPECT_EQ(book.orders()[0].credits, 1);
    EXPECT_EQ(verifyReceipt("1000000001", "reg.g60", "u2").first, 200);
    EXPECT_EQ(book.orders().size(), 2u);

    // The receipt's product and the goods named in the body disagree here. In the next case they
    // agree, but no such goods were added.
    EXPECT_EQ(verifyReceipt("1000000002", "reg.g60", "u1", "reg.other").second["error_code"].asInt(),
              GatewayOrderBook::kOrderMismatch);
    EXPECT_EQ(verifyReceipt("1000000003", "reg.unknown", "u1", "reg.unknown").second["error_code"].asInt(),
              GatewayOrderBook::kUnknownGoods);
    EXPECT_EQ(verifyReceipt("", "reg.g60").second["error_code"].asInt(), GatewayOrderBook::kUnreadableReceipt);
    // None of the three refused receipts made an order: the count is still one for u1 and one for
    // u2.
    EXPECT_EQ(book.orders().size(), 2u);
}

// A kept order holds its counts as they were, a fault's second credit too; a negative count is refused.
TEST_F(OrderBookTest, KeptCountsReadAsTheyWere)
{
    const auto kept = [](const char* counts) {
        // The fragment lands inside the order object right after its status, so it must begin with
        // a comma.
        return parsedJson(std::string(R"({"nextOrder":2,"orders":[{"orderId":"VK1","status":2)") + counts + "}]}");
    };
    std::string problem;
    // Two credits are more than verification would ever give one order, yet they are restored as
    // they stand, so a kept fault stays visible.
    ASSERT_TRUE(book.restore(kept(R"(,"verifications":3,"credits":2)"), problem)) << problem;
    EXPECT_EQ(book.order("VK1")->verifications, 3);
    EXPECT_EQ(book.order("VK1")->credits, 2);
    EXPECT_EQ(book.keptState()["orders"][0]["credits"].asInt(), 2);
    // The third fragment has its count as a string, which is refused just as the negative numbers
    // are.
    for (const char* counts : {R"(,"verifications":-1,"credits":1)", R"(,"verifications":1,"credits":-1)",
                               R"(,"verifications":"2","credits":1)"}) {
        EXPECT_FALSE(book.restore(kept(counts), problem)) << counts;
        EXPECT_NE(problem.find("orders: "), std::string::npos) << problem;
    }
    EXPECT_EQ(book.order("VK1")->credits, 2) << "a refused state changes nothing";
}

TEST_F(OrderBookTest, TheCashierFormSubmitsItselfToTheCompanyWhichPaysOnce)
{
    book.addGoods("g1", "元宝");
    // The completion address is a path and gets the gateway's base address put before it; the
    // cancel address is already absolute and appears unchanged.
    book.setCashierLinks("/service/done", "http://cancel.invalid/x");
    // This makes the form post to /cashier/pay. Without it the form leads to the completion
    // address, as the next test shows.
    book.servePaymentCompany();
    const std::string id = create("6.80");
    const std::string fields = "WIDout_trade_no=" + id + "&WIDtotal_fee=6.80";
    auto form = client().Get(("/pay/alipayapi.jsp?" + fields).c_str(), getHeaders(fields));
    ASSERT_TRUE(form);
    ASSERT_EQ(form->status, 200);
    EXPECT_EQ(form->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The SDK shows the page with no base address: the form goes to an absolute address on the gateway,
    // and posts itself as the page loads.
    const std::string pay = gateway.baseUrl() + "/cashier/pay";
    using Texts = std::vector<std::string>;
    // Whole lists are compared, so a second form or an extra field would fail as well as a wrong
    // value.
    EXPECT_EQ(pagechecks::attributeValues(form->body, "action", "form"), Texts{pay});
    EXPECT_EQ(pagechecks::attributeValues(form->body, "method", "form"), Texts{"post"});
    EXPECT_EQ(pagechecks::attributeValues(form->body, "id", "form"), Texts{"cashier"});
    // The outer parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(pagechecks::attributeValues(form->body, "name", "input"), (Texts{"out_trade_no", "total_fee"}));
    EXPECT_EQ(pagechecks::attributeValues(form->body, "value", "input"), (Texts{id, "6.80"}));
    EXPECT_NE(form->body.find("<script>document.getElementById('cashier').submit();</script>"), std::string::npos)
        << form->body;
    EXPECT_EQ(pagechecks::attributeValues(form->body, "href", "link"), Texts{gateway.baseUrl() + "/pages/site.css"});
    // Where scripts do not run: the order, a link that pays as the form does, and the cancel link.
    EXPECT_NE(form->body.find("<a href=\"" + pay + "?out_trade_no=" + id + "\">确认付款</a>"), std::string::npos)
        << form->body;
    EXPECT_NE(form->body.find("元宝 6.80 元"), std::string::npos) << form->body;
    EXPECT_NE(form->body.find("<a href=\"http://cancel.invalid/x\">取消</a>"), std::string::npos) << form->body;

    // The company takes no sign. Another amount or an unknown order pays nothing.
    httplib::Client plain(gateway.baseUrl());
    // An amount that cannot be read is answered like a wrong one, with 400, and a missing order
    // number like an unknown one, with 404.
    const struct {
        httplib::Params fields;
        int status;
        const char* says;
    } refused[] = {
        {{{"out_trade_no", id}, {"total_fee", "6.00"}}, 400, "订单信息不符"},
        {{{"out_trade_no", id}, {"total_fee", "six"}}, 400, "订单信息不符"},
        {{{"out_trade_no", "VK404"}, {"total_fee", "6.80"}}, 404, "订单不存在"},
        {{{"total_fee", "6.80"}}, 404, "订单不存在"},
    };
    for (const auto& r : refused) {
        auto answer = plain.Post("/cashier/pay", r.fields);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, r.status) << r.says;
        EXPECT_NE(answer->body.find(r.says), std::string::npos) << answer->body;
    }
    EXPECT_EQ(book.order(id)->status, BookOrder::Unpaid);

    // The form lands on the company's page, which pays nothing until its 确认付款 posts the form again with
    // the confirmation.
    auto asked = plain.Post("/cashier/pay", httplib::Params{{"out_trade_no", id}, {"total_fee", "6.80"}});
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->status, 200);
    EXPECT_EQ(pagechecks::attributeValues(asked->body, "action", "form"), Texts{pay});
    EXPECT_EQ(pagechecks::attributeValues(asked->body, "name", "input"), (Texts{"out_trade_no", "total_fee", "confirm"}));
    // The company's page repeats both fields and adds confirm=1; that third field is what
    // separates asking from paying.
    EXPECT_EQ(pagechecks::attributeValues(asked->body, "value", "input"), (Texts{id, "6.80", "1"}));
    EXPECT_NE(asked->body.find("<button type=\"submit\">确认付款</button>"), std::string::npos) << asked->body;
    EXPECT_NE(asked->body.find("元宝 6.80 元"), std::string::npos) << asked->body;
    EXPECT_EQ(book.order(id)->status, BookOrder::Unpaid);
    // Confirmed, and confirmed again: paid once, and sent back to the completion address each time.
    for (int post = 0; post < 2; ++post) {
        auto paid = plain.Post("/cashier/pay",
                               httplib::Params{{"out_trade_no", id}, {"total_fee", "6.80"}, {"confirm", "1"}});
        ASSERT_TRUE(paid);
        // 303 makes a browser follow with a GET, so the completion page is fetched and the form is
        // not posted to it. The second round finds the order already paid and gets the same
        // redirect.
        EXPECT_EQ(paid->status, 303);
        EXPECT_EQ(paid->get_header_value("Location"), gateway.baseUrl() + "/service/done?out_trade_no=" + id);
        EXPECT_EQ(book.order(id)->status, BookOrder::Paid);
    }
    // Payment only makes the order Paid; it takes a verification to credit it.
    ASSERT_EQ(verify(id).first, 200);
    EXPECT_EQ(book.order(id)->status, BookOrder::Credited);
    // The fallback link, the form again, a verification again: nothing more is credited.
    EXPECT_EQ(plain.Get(("/cashier/pay?out_trade_no=" + id).c_str())->status, 302);
    // This post has neither amount nor confirmation, and an order that is already credited is
    // still sent on with a redirect.
    EXPECT_EQ(plain.Post("/cashier/pay", httplib::Params{{"out_trade_no", id}})->status, 303);
    ASSERT_EQ(verify(id).first, 200);
    EXPECT_EQ(book.order(id)->status, BookOrder::Credited);
    EXPECT_EQ(book.order(id)->credits, 1);
    EXPECT_EQ(plain.Get("/cashier/pay?out_trade_no=VK404")->status, 404);

    // A closed order is not paid.
    const std::string expired = create("1.00");
    ASSERT_TRUE(book.setStatus(expired, BookOrder::Expired));
    auto closed = plain.Post("/cashier/pay", httplib::Params{{"out_trade_no", expired}, {"total_fee", "1.00"}});
    ASSERT_TRUE(closed);
    // 409 sets a closed order apart from a wrong amount (400) and an unknown order (404). It is
    // refused at the first post, before any confirmation is asked for.
    EXPECT_EQ(closed->status, 409);
    EXPECT_EQ(book.order(expired)->status, BookOrder::Expired);
}

TEST_F(OrderBookTest, WithoutTheCompanyTheFormGoesToTheCompletionAddress)
{
    // servePaymentCompany() is not called here, and the empty cancel address leaves the page with
    // a single link, checked below.
    book.setCashierLinks("/service/done", "");
    const std::string id = create("6.80");
    const std::string fields = "WIDout_trade_no=" + id + "&WIDtotal_fee=6.80";
    auto form = client().Get(("/pay/alipayapi.jsp?" + fields).c_str(), getHeaders(fields));
    ASSERT_TRUE(form);
    const std::string done = gateway.baseUrl() + "/service/done";
    EXPECT_EQ(pagechecks::attributeValues(form->body, "action", "form"), std::vector<std::string>{done});
    EXPECT_EQ(pagechecks::attributeValues(form->body, "method", "form"), std::vector<std::string>{"get"});
    EXPECT_EQ(pagechecks::attributeValues(form->body, "href", "a"),
              std::vector<std::string>{done + "?out_trade_no=" + id});
}

TEST_F(OrderBookTest, ScriptedReplyReplacesTheAnswerAfterTheOrderIsMade)
{
    // The scripted reply has to be queued before the request it replaces the answer of.
    gateway.enqueue("POST", kCreate, GatewayReply::drop());
    Json::Value body(Json::objectValue);
    body["user_id"] = "u1";
    body["goods_id"] = "g1";
    body["goods_price"] = "6";
    auto res = post(kCreate, compact(body));
    EXPECT_FALSE(res); // the connection closed without an answer
    // The order exists although the client got no answer, so a client that simply tries again
    // would make a second one.
    ASSERT_EQ(book.orders().size(), 1u);
    EXPECT_EQ(book.orders()[0].status, BookOrder::Unpaid);
    // A dropped exchange is logged with status 0, since no HTTP status was sent.
    EXPECT_EQ(lastRequest().status, 0);

    // The result is in fen, and a single decimal counts as tens: "12.5" is 12 × 100 + 50 = 1250.
    EXPECT_EQ(GatewayOrderBook::parseYuan("12.5"), 1250);
    EXPECT_EQ(GatewayOrderBook::parseYuan("0.01"), 1);
    // An amount needs a digit before the point and, if there is a point, one or two digits after
    // it; signs and exponents are refused.
    for (const char* bad : {"", ".5", "6.", "-1", "6.001", "1e3", "abc"})
        EXPECT_FALSE(GatewayOrderBook::parseYuan(bad)) << bad;
}

} // namespace
