// The yuan and fen cashier pages: the cashier request and the page it loads, the confirm-address match
// and the paid return (journal and result screen, the game not told yet), amounts in fen, the network
// probe, failed and unreadable answers, the layout, a golden of the yuan page, and the three services.
#include "OverlayFrame.h"
#include "PaymentFlowTest.h"

#include "Business/AllChannel/TZMGCreateOrderList.h"
#include "Business/AllChannel/TZMGMo9PayViewController.h"
#include "Business/AllChannel/TZMGTencentPayViewController.h"
#include "Business/AllChannel/TZMGWebPayServices.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Common/TZMGUserDefaultConfig.h"

#include "net/NetworkState.h"
#include "support/ImageCompare.h"

namespace {

using publishergateway::GatewayReply;
using publishergateway::SignCheck;

// Served as the cashier page in these tests. The yuan form test reads its title back through
// JavaScript, and the golden test waits for its paragraph to be drawn, so changing the text also
// means renewing the golden.
constexpr const char *kCashierHtml =
    "<html><head><title>收银台</title></head><body><p>订单 VK-9 应付 6 元</p></body></html>";

class WebPayPageTest : public PaymentFlowTest
{
protected:
    void SetUp() override
    {
        PaymentFlowTest::SetUp();
        // Fixes the network state, so that the pages' probe does not depend on the machine running
        // the test. The test without network replaces this with a default NetworkStatus.
        host::NetworkState::setOverride(host::NetworkStatus{true, true, false});
        // These routes take requests without a signature: the pages send a browser's kind of
        // request, and the yuan test checks that no "sign" header goes with it.
        gateway.addRoute("POST", TZMGMo9PayViewController::kServletPath, SignCheck::None);
        gateway.addRoute("GET", TZMGTencentPayViewController::kRequestPath, SignCheck::None);
        gateway.addRoute("GET", "cashier/mo9", SignCheck::None);
        // The order the tests share: 6 yuan, which the fen page must send as 600.
        item = orderedGoods("VK-9", "6");
    }
    void TearDown() override
    {
        // The override is static state, so it is cleared here or it would stay in force for
        // whatever test runs next in the process.
        host::NetworkState::clearOverride();
        PaymentFlowTest::TearDown();
    }

    std::string cashierUrl() const { return gateway.baseUrl() + "/cashier/mo9"; }

    // Queues both halves of a good yuan visit: the servlet's JSON answer, whose targetUrl points
    // back at this gateway, and the page at that address. Without the second reply the load would
    // not get the cashier's text.
    void serveCashier()
    {
        Json::Value answer;
        answer["targetUrl"] = cashierUrl();
        gateway.enqueue("POST", TZMGMo9PayViewController::kServletPath,
                        GatewayReply::json(200, Json::FastWriter().write(answer)));
        gateway.enqueue("GET", "cashier/mo9", GatewayReply::raw(200, kCashierHtml, "text/html; charset=utf-8"));
    }

    // A page for `goods` pushed onto a stack whose root stands for the selection screen.
    template <class Page> std::shared_ptr<Page> open(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
    {
        // A fresh root for each page, so the stack holds exactly two controllers after the push. A
        // page that leaves brings the count back to 1, which the failure tests look for.
        store = host::ui::ViewController::create();
        stack = hostStack(store);
        auto page = Page::create();
        // Set before the push, because the request built from the goods goes out once the page is
        // shown.
        page->setGoodsInfo(goods);
        stack->pushViewController(page, false);
        settle();
        return page;
    }

    // Waits until the web view exists, is idle, stands at exactly `url` and no message is left on
    // screen. Being idle is not enough: before the cashier's answer the web view is idle too, with
    // an empty address.
    bool pageShown(const TZMGWebPayViewController &page, const std::string &url)
    {
        return drainUntil([&] {
            auto web = page.webView();
            return web && !web->isLoading() && web->currentUrl() == url && shownMessages().empty();
        });
    }

    // Null while any other kind of controller is on top, so it also serves as the test for "no
    // result screen". The pointer does not own the screen; the stack does.
    TZMGAllthirdPayStatesViewController *pushedResult() const
    {
        return dynamic_cast<TZMGAllthirdPayStatesViewController *>(stack->topViewController());
    }

    // Copies the requests recorded for one path in their order of arrival, so back() is the
    // latest. Recorded paths start with a slash and the pages' constants do not, hence the "/" put
    // in front.
    std::vector<publishergateway::GatewayRequest> requestsAt(const std::string &path) const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == "/" + path)
                out.push_back(request);
        return out;
    }

    std::shared_ptr<TZMGGoodsInfoModel> item;
};

TEST_F(WebPayPageTest, YuanPagePostsItsFormUnsignedAndLoadsTheTarget)
{
    serveCashier();
    item->setValue("goods_name", "钻石 60");
    auto page = open<TZMGMo9PayViewController>(item);
    ASSERT_TRUE(pageShown(*page, cashierUrl()));
    EXPECT_EQ(page->webView()->stringByEvaluatingJavaScript("document.title"), "收银台");

    const auto sent = requestsAt(TZMGMo9PayViewController::kServletPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].hasHeader("sign"));
    EXPECT_NE(sent[0].header("Content-Type").find("application/x-www-form-urlencoded"), std::string::npos);
    // Listed in key order to match the sorted copy below. Comparing the whole list also catches a
    // field too many, not just a missing or wrong one.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"amount", "6"}, {"currency", "CNY"}, {"invoice", "VK-9"}, {"item_name", "钻石 60"}, {"lc", "CN"}};
    // Sorted because the order of the form fields is not part of what this test demands.
    auto fields = sent[0].formFields;
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, expected);
}

TEST_F(WebPayPageTest, YuanPageGolden)
{
    // Chosen before the page opens, so that it is laid out for this device from the start. The 320
    // x 568 screen fills the 640 x 1136 frame at two pixels a point.
    setProfile("7.0");
    OverlayFrame frame(640, 1136);
    ASSERT_TRUE(frame.isReady());
    serveCashier();
    auto page = open<TZMGMo9PayViewController>(item);
    ASSERT_TRUE(pageShown(*page, cashierUrl()));
    finishAnimations();
    // The page is drawn a moment after its load: its text shows below the bar.
    host::RgbaImage shot;
    // Presents frames until one has a dark pixel (red below 100) where the paragraph belongs;
    // blank white has red 255. `shot` keeps the very frame that passed, and that one is compared
    // with the golden.
    ASSERT_TRUE(drainUntil([&] {
        shot = frame.present();
        for (int y = 140; y < 200; ++y)
            for (int x = 20; x < 300; ++x)
                if (OverlayFrame::pixel(shot, x, y)[0] < 100)
                    return true;
        return false;
    }));
    EXPECT_TRUE(testsupport::matchesGolden(shot, "vesk/webpay/yuan_page.png", 24));
}

// Tells two kinds of failure apart: a 200 answer that yields no address is passed over in silence,
// while a 500 shows the network message. In both the web view stays at no address.
TEST_F(WebPayPageTest, UnreadableOrFailedCashierAnswersLeaveThePageEmpty)
{
    struct Case
    {
        const char *name;
        GatewayReply reply;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"not JSON", GatewayReply::raw(200, "<html>busy</html>", "text/html"), {}},
        {"no targetUrl", GatewayReply::json(200, R"({"target":"x"})"), {}},
        {"server error", GatewayReply::raw(500, "down"), {"网络错误，请稍后重试。"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vesktest::clearMainWindow();
        gateway.enqueue("POST", TZMGMo9PayViewController::kServletPath, c.reply);
        // Counted before the page opens, so the wait below ends with this case's own request and
        // not with one of an earlier case.
        const std::size_t before = gateway.requests().size();
        auto page = open<TZMGMo9PayViewController>(item);
        ASSERT_TRUE(drainUntil([&] { return gateway.requests().size() > before; }));
        // The condition is never true, so this just lets 300 ms pass. A load wrongly started by
        // the answer would show up in that time and break the checks that follow.
        drainUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(shownMessages(), c.messages);
        EXPECT_EQ(page->webView()->currentUrl(), "");
        EXPECT_FALSE(page->webView()->isLoading());
        EXPECT_EQ(gateway.requests().size(), before + 1) << "nothing loaded after the answer";
        step(2.5);
    }
}

// Asks the page directly about each address and checks three things that must agree: the load is
// refused, the result screen is pushed and the order is journalled, or none of these happens.
TEST_F(WebPayPageTest, ConfirmAddressMatchIsExactOnTheYuanPageAndAPrefixOnTheFenPage)
{
    const std::string mo9Confirm = gateway.baseUrl() + TZMGMo9PayViewController::kConfirmPath;
    const std::string fenConfirm = gateway.baseUrl() + TZMGTencentPayViewController::kConfirmPath;
    struct Case
    {
        const char *name;
        bool fen;
        std::optional<std::string> configured; // none: the default address
        std::string url;
        bool paid;
    };
    // With "?pay_result=0" appended, the yuan address no longer equals the confirm address and
    // loads as an ordinary page, while the fen address still begins with it and counts as paid.
    // "/PAY/" against "/pay/" shows that letter case matters.
    const Case cases[] = {
        {"yuan exact", false, std::nullopt, mo9Confirm, true},
        {"yuan with query", false, std::nullopt, mo9Confirm + "?pay_result=0", false},
        {"yuan other case", false, std::nullopt, gateway.baseUrl() + "/PAY/mo9/callback_url.jsp", false},
        {"fen exact", true, std::nullopt, fenConfirm, true},
        {"fen with query", true, std::nullopt, fenConfirm + "?pay_result=0", true},
        {"fen other", true, std::nullopt, gateway.baseUrl() + "/pay/tenpay/other.jsp", false},
        {"yuan configured", false, std::string("http://127.0.0.1:9/ok"), "http://127.0.0.1:9/ok", true},
        {"yuan configured empty", false, std::string(""), "", false},
        {"fen configured empty", true, std::string(""), fenConfirm, false},
        {"fen configured empty, empty url", true, std::string(""), "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same order, so an entry left by an earlier paid case would make an
        // unpaid one look journalled.
        journal().remove("VK-9");
        const char *key = c.fen ? TZMGTencentPayViewController::kConfirmKey : TZMGMo9PayViewController::kConfirmKey;
        // A null value stands for "not configured" and brings the default address back, so a
        // setting from an earlier case or test does not decide this one.
        ASSERT_TRUE(TZMGUserDefaultConfig::setKey(key, c.configured ? Json::Value(*c.configured) : Json::Value()));
        gateway.enqueue("GET", TZMGTencentPayViewController::kRequestPath, GatewayReply::raw(200, kCashierHtml, "text/html"));
        // An answer without targetUrl keeps the yuan page from loading anything, so only the
        // direct call below can bring up the result screen.
        gateway.enqueue("POST", TZMGMo9PayViewController::kServletPath, GatewayReply::json(200, "{}"));
        std::shared_ptr<TZMGWebPayViewController> page;
        if (c.fen)
            page = open<TZMGTencentPayViewController>(item);
        else
            page = open<TZMGMo9PayViewController>(item);
        drainUntil([&] { return !page->webView()->isLoading() && shownMessages().empty(); });

        // The return value says whether the web view may load the address. On a match the page
        // deals with it itself and answers false.
        EXPECT_EQ(page->webViewShouldStartLoad(c.url), !c.paid);
        EXPECT_EQ(pushedResult() != nullptr, c.paid);
        EXPECT_EQ(journal().find("VK-9").has_value(), c.paid);
        // pushedResult() is null in the unpaid cases, so its fields may be read only here.
        if (c.paid) {
            EXPECT_EQ(pushedResult()->secssedFlag, std::optional<std::string>("1"));
            EXPECT_EQ(pushedResult()->statesLabel, std::optional<std::string>("已付款"));
        }
    }
    EXPECT_TRUE(delegate->calls.empty()) << "the game heard of a payment before its verification";
}

TEST_F(WebPayPageTest, FenPageRedirectedToItsConfirmAddressJournalsTheOrderForTheResultScreen)
{
    gateway.enqueue("GET", TZMGTencentPayViewController::kRequestPath, GatewayReply::raw(200, kCashierHtml, "text/html"));
    item->setValue("role_id", "r-19");
    item->setValue("group_id", "g-3");
    auto page = open<TZMGTencentPayViewController>(item);
    // Both conditions are needed: a web view that has not started yet is not loading either, but
    // its address is still empty.
    ASSERT_TRUE(drainUntil([&] { return !page->webView()->currentUrl().empty() && !page->webView()->isLoading(); }));
    // The cashier sends the browser to the confirm address with its result appended.
    page->webView()->loadRequest(gateway.baseUrl() + "/pages/confirm-redirect-query");
    ASSERT_TRUE(drainUntil([&] { return pushedResult() != nullptr; }));
    finishAnimations();

    // The entry has to hold all that a later verification needs, since the page is no longer on
    // top. The role and group set on the goods above must therefore turn up in its parameters.
    const auto entry = journal().find("VK-9");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, TZMGPendingPaymentJournal::kOrderKind);
    EXPECT_EQ(entry->params["account_id"], Json::Value(kUser));
    EXPECT_EQ(entry->params["user_id"], Json::Value(kUser));
    EXPECT_EQ(entry->params["role_id"], Json::Value("r-19"));
    EXPECT_EQ(entry->params["group_id"], Json::Value("g-3"));
    const Json::Value receipt = decodeReceipt(entry->receipt());
    EXPECT_EQ(receipt["orderId"], Json::Value("VK-9"));
    // The goods were priced "6"; the receipt carries the price with two decimals.
    EXPECT_EQ(receipt["goodsPrice"], Json::Value("6.00"));
    EXPECT_EQ(receipt["goodsRegisterId"], Json::Value("com.vesk.d60"));
    EXPECT_TRUE(delegate->calls.empty());

    // The result screen's "返回游戏" verifies it; the game hears once, then.
    publishergateway::BookOrder paid;
    // Enters the order as paid in the gateway's book before the result screen asks for it. Its
    // numbers agree with the receipt: "6.00" yuan is 600 fen, for the same order and register id.
    paid.orderId = "VK-9";
    paid.userId = paid.accountId = kUser;
    paid.goodsId = "g-com.vesk.d60";
    paid.goodsRegisterId = "com.vesk.d60";
    paid.goodsNumber = "1";
    paid.goodsName = "钻石";
    paid.priceFen = 600;
    paid.status = publishergateway::BookOrder::Paid;
    book().addOrder(paid);
    pushedResult()->TooBack();
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    // Once the payment is verified its entry is gone, so the same order is not left pending.
    EXPECT_FALSE(journal().find("VK-9"));
}

TEST_F(WebPayPageTest, FenQueryCarriesWholeFenAndTheEncodedName)
{
    struct Case
    {
        std::string price, name, query;
    };
    // 0.29 is the price that shows up truncation: as a double, 0.29 * 100 comes to slightly less
    // than 29, so cutting off the fraction would send 28. The names show that a space becomes %20
    // and not "+", and that "~" stays as it is while the reserved characters are escaped.
    const Case cases[] = {
        {"6", "钻石", "sp_billno=VK-9&total_fee=600&desc=%E9%92%BB%E7%9F%B3"},
        {"0.01", "a&b c", "sp_billno=VK-9&total_fee=1&desc=a%26b%20c"},
        {"0.29", "!*'();:@&=+$,/?%#[]~", "sp_billno=VK-9&total_fee=29&desc=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price + " " + c.name);
        auto goods = orderedGoods("VK-9", c.price);
        goods->setValue("goods_name", c.name);
        gateway.enqueue("GET", TZMGTencentPayViewController::kRequestPath, GatewayReply::raw(200, kCashierHtml, "text/html"));
        // Counts this path alone; the requests of earlier cases stay recorded, so the wait needs a
        // starting point.
        const std::size_t before = requestsAt(TZMGTencentPayViewController::kRequestPath).size();
        auto page = open<TZMGTencentPayViewController>(goods);
        ASSERT_TRUE(drainUntil([&] {
            return requestsAt(TZMGTencentPayViewController::kRequestPath).size() > before;
        }));
        // Compares the raw query, because decoded fields would hide differences in escaping and in
        // the order of the parameters.
        EXPECT_EQ(requestsAt(TZMGTencentPayViewController::kRequestPath).back().rawQuery, c.query);
    }
}

TEST_F(WebPayPageTest, FenPageWithoutNetworkShowsAToastAndNoWebView)
{
    // Must come before open(), as the page looks at the network when it is shown.
    host::NetworkState::setOverride(host::NetworkStatus{});
    const std::size_t before = gateway.requests().size();
    auto page = open<TZMGTencentPayViewController>(item);
    EXPECT_EQ(page->webView(), nullptr);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"网络错误，请稍后重试。"});
    // Gives a stray request 100 ms to arrive before the count is compared.
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(gateway.requests().size(), before);
    // The back item still leaves.
    page->toBack();
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(WebPayPageTest, FenAlternativeStartLeavesItsStackOnFailure)
{
    // The fixture routes only GET for this path, and this start posts to it.
    gateway.addRoute("POST", TZMGTencentPayViewController::kRequestPath, SignCheck::None);
    gateway.enqueue("GET", TZMGTencentPayViewController::kRequestPath, GatewayReply::raw(200, kCashierHtml, "text/html"));
    auto page = open<TZMGTencentPayViewController>(item);
    // Lets the page's first load end, so that the failure seen below belongs to the request made
    // by requestTentPayURL().
    drainUntil([&] { return !page->webView()->isLoading(); });
    gateway.enqueue("POST", TZMGTencentPayViewController::kRequestPath, GatewayReply::raw(502, "bad gateway"));
    page->requestTentPayURL();
    // Only the root is left once the page has popped itself. `page` still holds the controller, so
    // it outlives the pop.
    ASSERT_TRUE(drainUntil([&] { return stack->viewControllers().size() == 1; }));
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"网络请求失败,请重试!"});
    const auto sent = requestsAt(TZMGTencentPayViewController::kRequestPath).back();
    EXPECT_EQ(sent.formField("desc"), "noName");
    EXPECT_EQ(sent.formField("total_fee"), "600");
}

// One page goes through all four orientations, so each case also checks that the frame of the one
// before is replaced.
TEST_F(WebPayPageTest, WebViewFramesFollowOrientationAndStatusBar)
{
    setProfile("7.0"); // a 320 x 568 screen
    struct Case
    {
        int orientation;
        bool statusBarHidden;
        std::array<float, 4> frame;
    };
    // Portrait keeps the full 568 points whether or not the status bar shows. In landscape the web
    // view is shorter than the 320-point screen: 276 with the status bar hidden and 20 less, 256,
    // with it shown.
    const Case cases[] = {
        {1, false, {0, 0, 320, 568}},
        {2, true, {0, 0, 320, 568}},
        {3, true, {0, 0, 568, 276}},
        {4, false, {0, 0, 568, 256}},
    };
    gateway.enqueue("POST", TZMGMo9PayViewController::kServletPath, GatewayReply::json(200, "{}"));
    auto page = open<TZMGMo9PayViewController>(item);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        // Changes a copy of the current profile, so that only the status bar differs and the 7.0
        // device set above stays in place.
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.statusBarHidden = c.statusBarHidden;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        // Changing the profile is followed by an explicit layout request, and settle() lets it run
        // before the frame is read.
        page->view()->setNeedsLayout();
        settle();
        const host::ui::Rect frame = page->webView()->frame();
        EXPECT_EQ((std::array<float, 4>{frame.x, frame.y, frame.width, frame.height}), c.frame);
    }
}

// Needs no fixture: the helpers are static and work on strings and JSON values without a gateway
// or a screen.
TEST(WebPayHelpers, EncodingJsonAndTheCashierReply)
{
    EXPECT_EQ(TZMGWebPayViewController::UrlValueEncode("a&b c"), "a%26b%20c");
    EXPECT_EQ(TZMGWebPayViewController::UrlValueEncode("AZaz09-._~"), "AZaz09-._~");
    // Escaping works on UTF-8 bytes, so this one character becomes three escapes.
    EXPECT_EQ(TZMGWebPayViewController::UrlValueEncode("元"), "%E5%85%83");
    Json::Value dictionary;
    // Put in as "b" then "a", while the text comes out in key order: jsoncpp keeps an object's
    // members sorted.
    dictionary["b"] = "2";
    dictionary["a"] = "1";
    EXPECT_EQ(TZMGWebPayViewController::jsonStringFromDictionary(dictionary), R"({"a":"1","b":"2"})");
    // The byte 0xff cannot occur in UTF-8. Such a value gives an empty object rather than broken
    // text.
    EXPECT_EQ(TZMGWebPayViewController::jsonStringFromDictionary(Json::Value(std::string("\xff"))), "{}");

    struct Case
    {
        std::string body;
        std::optional<std::string> target;
    };
    // An address is taken only from an object whose targetUrl is a string. A number, an object
    // wrapped in an array, text that is not JSON and a string with an invalid byte all give none.
    const Case cases[] = {
        {R"({"targetUrl":"http://127.0.0.1:1/c"})", std::string("http://127.0.0.1:1/c")},
        {R"({"targetUrl":5})", std::nullopt},
        {R"([{"targetUrl":"x"}])", std::nullopt},
        {"", std::nullopt},
        {"targetUrl", std::nullopt},
        {"{\"targetUrl\":\"\xff\"}", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TZMGWebPayViewController::targetUrlOfReply(c.body), c.target) << c.body;

    // The holder keeps its delegate and nothing of the dictionary.
    TZMGCreateOrderList list;
    list.delegate = std::make_shared<OrderListDelegate>();
    list.setDictionary(dictionary);
    EXPECT_NE(list.delegate, nullptr);
}

class WebPayServiceTest : public GatewayServiceTest
{
};

// Calls the three services one after the other on one gateway. Each reply is queued just before
// its call, and lastRequest() is read before the next call replaces it.
TEST_F(WebPayServiceTest, CashierAddressTransactionNumberAndSecondOrderCreate)
{
    gateway.enqueue("POST", TZMGMo9Service::kPath, GatewayReply::json(200, R"({"targetUrl":"http://127.0.0.1:1/c"})"));
    const auto [mo9, mo9Error] = await<std::shared_ptr<TZMGMo9Model>, std::optional<TZMGTransportError>>(
        [](TZMGMo9Service::Block block) {
            TZMGMo9Service::clientInstance()->requestMo9WithLc("CN", "6", "CNY", "钻石", "http://127.0.0.1:1/n", block);
        });
    EXPECT_FALSE(mo9Error);
    EXPECT_EQ(mo9->targetUrl(), Json::Value("http://127.0.0.1:1/c"));
    // Unlike the yuan page's own form post, the service's request has to carry a valid signature;
    // the gateway's reason is printed if it does not.
    EXPECT_EQ(lastRequest().verdict, publishergateway::SignVerdict::Valid) << lastRequest().refusal;
    const auto body = publishergateway::parseJsonObject(lastRequest().body);
    ASSERT_TRUE(body);
    // getMemberNames() returns sorted names, so this fixes the set of fields sent and not their
    // order.
    EXPECT_EQ(body->getMemberNames(), (std::vector<std::string>{"amount", "currency", "item_name", "lc", "notify_url"}));

    gateway.enqueue("GET", TZMGYLGetOrderService::kPath, GatewayReply::json(200, R"({"tn":"20240101","status":"1"})"));
    TZMGYLOrderParamsModel yl;
    yl.setValue("order_id", "VK-9");
    yl.setValue("goods_price", "6.00");
    const auto [tn, tnError] = await<std::shared_ptr<TZMGYLOrderModel>, std::optional<TZMGTransportError>>(
        [&](TZMGYLGetOrderService::Block block) { TZMGYLGetOrderService::clientInstance()->createYLOrderWithParams(yl, block); });
    EXPECT_FALSE(tnError);
    EXPECT_EQ(tn->tn(), Json::Value("20240101"));
    // The reply gives the status as the string "1"; the model hands it out as a number.
    EXPECT_EQ(tn->status(), 1);
    EXPECT_EQ(lastRequest().queryField("order_id"), "VK-9");
    EXPECT_EQ(lastRequest().queryField("goods_price"), "6.00");

    // Failures: the UnionPay request hands no error, the others the transport's.
    gateway.enqueue("GET", TZMGYLGetOrderService::kPath, GatewayReply::raw(500, "down"));
    const auto [tnFailed, tnFailedError] = await<std::shared_ptr<TZMGYLOrderModel>, std::optional<TZMGTransportError>>(
        [&](TZMGYLGetOrderService::Block block) { TZMGYLGetOrderService::clientInstance()->createYLOrderWithParams(yl, block); });
    // The model is still handed over on failure, and here it is the only sign of it: the caller
    // must ask isNetworkError(), as the error stays empty.
    EXPECT_TRUE(tnFailed->isNetworkError());
    EXPECT_FALSE(tnFailedError);

    Json::Value order;
    order["user_id"] = kKey;
    // A field of no known meaning, to show that the dictionary is posted unchanged; the comparison
    // with the request body below relies on it.
    order["extra"] = "kept as given";
    gateway.enqueue("POST", TZMGOrderListService::kPath,
                    GatewayReply::json(200, R"({"order_id":"VK-10","status":1,"message":"ok"})"));
    const auto [created, createdError] = await<std::shared_ptr<TZMGOrderModel>, std::optional<TZMGTransportError>>(
        [&](TZMGOrderListService::Block block) { TZMGOrderListService::clientInstance()->requestOrderListDic(order, block); });
    EXPECT_FALSE(createdError);
    EXPECT_EQ(created->order_id(), Json::Value("VK-10"));
    // The reply also had a status and a message, but the model's dictionary holds the order number
    // alone.
    EXPECT_EQ(created->toDictionary().getMemberNames(), std::vector<std::string>{"order_id"});
    EXPECT_EQ(*publishergateway::parseJsonObject(lastRequest().body), order);

    gateway.enqueue("POST", TZMGOrderListService::kPath, GatewayReply::json(400, R"({"error_code":"30002","client_message":"重复"})"));
    const auto [refused, refusedError] = await<std::shared_ptr<TZMGOrderModel>, std::optional<TZMGTransportError>>(
        [&](TZMGOrderListService::Block block) { TZMGOrderListService::clientInstance()->requestOrderListDic(order, block); });
    // A refusal hands over both parts: the error with the HTTP status and a model with the
    // gateway's message for the player.
    ASSERT_TRUE(refusedError);
    EXPECT_EQ(refusedError->status, 400);
    EXPECT_EQ(refused->client_message(), Json::Value("重复"));

    // Without a block nothing goes out.
    const std::size_t sent = gateway.requests().size();
    TZMGMo9Service::clientInstance()->requestMo9WithLc("CN", "6", "CNY", "x", "y", nullptr);
    TZMGYLGetOrderService::clientInstance()->createYLOrderWithParams(yl, nullptr);
    TZMGOrderListService::clientInstance()->requestOrderListDic(order, nullptr);
    // Waits 100 ms so that a request sent in spite of the null block would be counted.
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(gateway.requests().size(), sent);
}

} // namespace
