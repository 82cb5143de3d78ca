// The web cashier: the form request, the page it shows, the navigation rules with the default and the
// stored configuration, the completion's journal entry, failed form requests, the layout, and the whole
// own-channel flow from a server order to the credited order, through the payment company's page too.
#include "PaymentFlowTest.h"

#include "Business/Payment/ViewControllers/PaymentScreenFacts.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Common/TZMGUserDefaultConfig.h"

#include "support/WebPage.h"

#include "ui/Button.h"
#include "ui/ProgressIndicator.h"

namespace {

using Cashier = TZMGZarPayViewController;
using Outcome = Cashier::NavigationOutcome;
using host::ui::Rect;

// An array of the four numbers compares element by element, and a failed check prints them.
std::array<float, 4> box(const Rect &rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

class ZarPayTest : public PaymentFlowTest
{
protected:
    // Every configured address on the stand-in, so that no load leaves loopback.
    void configureLoopback()
    {
        // The three pay addresses are also kept as members, because the tests build links from the
        // same texts that are stored here. The two card addresses end in "awid=", so the cashier
        // completes them by appending the value taken from the login link.
        const std::string base = gateway.baseUrl();
        completionUrl = base + "/service/sdkZarPayCallBacklist";
        cancelUrl = base + "/pay/cancel";
        loginUrl = base + "/cashier/wapcashier_login.htm";
        confirmLoginUrl = base + "/cashier/wapcashier_confirm_login.htm";
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(TZMGUserDefaultConfig::setValues({
            {Cashier::kConfirmLoginKey, confirmLoginUrl},
            {Cashier::kLoginKey, loginUrl},
            {Cashier::kCreditCardKey, base + "/pages/card?channelType=OPTIMIZED_MOTO&awid="},
            {Cashier::kSavingCardKey, base + "/pages/card?channelType=DEBIT_EXPRESS&awid="},
            {Cashier::kCompletionKey, completionUrl},
            {Cashier::kCancelKey, cancelUrl},
        }));
    }

    // A cashier of `type` for `item` on top of a selection on the store's stack, its form answered.
    std::shared_ptr<Cashier> openCashier(int type, const std::shared_ptr<TZMGGoodsInfoModel> &item)
    {
        // The selection has to be there first: store, selection and cashier make the stack of
        // three on which the navigation test bases its sizes. The answer to the form must be
        // arranged before this call, since the push below sends the request.
        selectionOnStack(item);
        auto cashier = Cashier::create();
        cashier->setZarPaymentType(type);
        cashier->setGoodsInfo(item);
        // Counted before the push. Gateway requests pile up over the cases of a test, so only a
        // rise above this number proves that this cashier has asked for its form.
        const std::size_t before = formRequests();
        stack->pushViewController(cashier, false);
        settle();
        EXPECT_TRUE(drainUntil([&] { return formRequests() > before && shownMessages().empty(); }));
        // The form's page shown and the indicator over the window gone: the page takes taps.
        EXPECT_TRUE(drainUntil([&] { return !cashier->webView()->isLoading() && !cashier->webView()->currentUrl().empty(); }));
        finishAnimations();
        return cashier;
    }

    // Matches the path alone, without the query, and keeps the gateway's order, so back() is the
    // latest request to that path. The requests are copies and stay as they were while more
    // arrive.
    std::vector<publishergateway::GatewayRequest> requestsTo(const std::string &path) const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == path)
                out.push_back(request);
        return out;
    }

    // Empty until configureLoopback() has run.
    std::string completionUrl, cancelUrl, loginUrl, confirmLoginUrl;
};

TEST_F(ZarPayTest, TheFormRequestCarriesTheRecordsTextsAndLeavesOutAbsentOnes)
{
    // Both kinds of price are covered. The text "6.00" has to arrive unchanged, while the number
    // 6.8 in the sparse record has to arrive as "6.8", neither padded to "6.80" nor spelt with a
    // binary rounding tail. The sparse record has no name, so WIDsubject must be left out
    // altogether rather than sent blank.
    auto full = orderedGoods("VK-Q1", "6.00");
    auto sparse = std::make_shared<TZMGGoodsInfoModel>();
    sparse->setValue("order_id", "VK-Q2");
    sparse->setValue("goods_price", 6.8);
    struct Case
    {
        std::shared_ptr<TZMGGoodsInfoModel> item;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const Case cases[] = {
        {full, {{"WIDout_trade_no", "VK-Q1"}, {"WIDsubject", "钻石"}, {"WIDtotal_fee", "6.00"}}},
        {sparse, {{"WIDout_trade_no", "VK-Q2"}, {"WIDtotal_fee", "6.8"}}},
    };
    for (const Case &c : cases) {
        serveForm();
        openCashier(1, c.item);
        // The second case finds the first one's request in the list too, hence back().
        // openCashier() has waited for the request before this reads it.
        const publishergateway::GatewayRequest request = requestsTo("/pay/alipayapi.jsp").back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.verdict, publishergateway::SignVerdict::Valid);
        std::vector<std::pair<std::string, std::string>> fields = request.queryFields;
        // Sorting both sides leaves the order of the query open, but an extra, repeated or lost
        // field still makes the lists differ.
        std::sort(fields.begin(), fields.end());
        auto expected = c.fields;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(fields, expected);
    }
}

TEST_F(ZarPayTest, TheBooksFormIsShownWithItsLinks)
{
    configureLoopback();
    // The order is entered and the links are set before the cashier opens, because the page
    // checked below is built from them.
    const std::string orderId = paidOrder("com.vesk.d60", "6.00");
    book().setCashierLinks(completionUrl, cancelUrl);
    auto cashier = openCashier(1, orderedGoods(orderId));
    // The title is polled because the script can be asked before the page has its document.
    ASSERT_TRUE(drainUntil([&] { return cashier->webView()->stringByEvaluatingJavaScript("document.title") == "收银台"; }));
    // The form goes to the completion by itself (its fallback link is for pages without scripts); the cancel
    // is a link.
    EXPECT_EQ(cashier->webView()->stringByEvaluatingJavaScript("document.getElementById('cashier').action"),
              completionUrl);
    EXPECT_EQ(testsupport::pageLinks(*cashier->webView()), (std::vector<std::string>{cancelUrl}));
    EXPECT_EQ(box(cashier->webView()->frame()), box(Rect{0, 0, 320, 568}));
    EXPECT_TRUE(cashier->title().empty());
}

TEST_F(ZarPayTest, NavigationRulesWithTheStoredConfiguration)
{
    // Stored before any cashier opens, so that the links below are judged against loopback
    // addresses and the card entries really load from the gateway.
    configureLoopback();
    struct Case
    {
        const char *name;
        // 2 turns a login page into the credit card entry and 3 turns the confirming login page
        // into the debit card entry; with 1 the login page loads like any other.
        int type;
        std::string url;
        // What followLink() returns: whether the web view goes on to load the address itself. A
        // cancel is loaded and also pushes a result, whereas a completion pushes its result
        // without being loaded.
        bool allowed;
        size_t stackSize;    // after the navigation: 1 back at the store, 3 the cashier on top, 4 a result
        std::string status;  // of the result pushed
        std::string cardQuery; // of the card entry loaded
    };
    // For the credit card, type 2 meets the login address with awid=RZ42&x=1. That load is
    // refused, RZ42 is appended to the stored card address, and the same cashier loads the query
    // channelType=OPTIMIZED_MOTO&awid=RZ42, so the stack stays at 3 and x=1 is dropped. Without an
    // awid nothing is appended and the card entry is still loaded. The completion counts with a
    // query behind it, but not when it merely stands inside the query of another address.
    const Case cases[] = {
        {"marker with slash", 1, std::string(Cashier::kDefaultCancelMarker) + "/", false, 1, "", ""},
        {"cancel", 1, cancelUrl, true, 4, "充值失败", ""},
        {"credit card", 2, loginUrl + "?awid=RZ42&x=1", false, 3, "", "channelType=OPTIMIZED_MOTO&awid=RZ42"},
        {"debit card", 3, confirmLoginUrl + "?b=2&awid=RZ43", false, 3, "", "channelType=DEBIT_EXPRESS&awid=RZ43"},
        {"card without awid", 2, loginUrl + "?x=1", false, 3, "", "channelType=OPTIMIZED_MOTO&awid="},
        {"login with type 1", 1, loginUrl + "?awid=RZ44", true, 3, "", ""},
        {"completion", 1, completionUrl + "?out_trade_no=VK-N1", false, 4, "已付款", ""},
        {"completion only in the query", 1, gateway.baseUrl() + "/pages/return?to=" + completionUrl, true, 3, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveForm();
        auto cashier = openCashier(c.type, orderedGoods("VK-N1"));
        // Earlier cases have loaded card pages too. The debit card case, for example, starts at 1
        // and must wait for the second request, or it would read the credit card's query.
        const std::size_t cardsBefore = requestsTo("/pages/card").size();
        EXPECT_EQ(testsupport::followLink(*cashier->webView(), c.url), c.allowed);
        settle();
        EXPECT_EQ(stack->viewControllers().size(), c.stackSize);
        if (!c.status.empty()) {
            // The cast yields null if another screen is on top, and the ASSERT then ends the test
            // before the result is read.
            auto result = std::dynamic_pointer_cast<TZMGAllthirdPayStatesViewController>(stack->viewControllers().back());
            ASSERT_TRUE(result);
            EXPECT_EQ(result->statesLabel, vesk::Text(c.status));
            // The flag goes with the status: "1" for a paid result, "0" for a cancelled one.
            EXPECT_EQ(result->secssedFlag, vesk::Text(std::string(c.status == "已付款" ? "1" : "0")));
            if (c.status == "充值失败") {
                EXPECT_EQ(result->falierLabelText, vesk::Text(std::string("充值未成功，请返回游戏重新购买")));
            }
        }
        if (!c.cardQuery.empty()) {
            ASSERT_TRUE(drainUntil([&] { return requestsTo("/pages/card").size() > cardsBefore; }));
            EXPECT_EQ(requestsTo("/pages/card").back().rawQuery, c.cardQuery);
        }
        // Lets the load end before the next case builds a new stack. The outcome is ignored on
        // purpose of the table: only the checks above decide a case.
        drainUntil([&] { return !cashier->webView()->isLoading(); });
    }
}

TEST_F(ZarPayTest, DefaultsDecideAsTheStoredValuesDo)
{
    // Nothing has been stored by this test yet, so the defaults are in force; the order of the two
    // loops matters. decideNavigation() is static and only returns a decision, so the default
    // addresses can be tried without a web view and without a request leaving the machine.
    const std::string login = std::string(Cashier::kDefaultLoginUrl) + "?awid=AW1";
    struct Case
    {
        std::string url;
        int type;
        Outcome outcome;
        std::string cardUrl;
    };
    // One slash separates two outcomes: the marker followed by "/" goes back to the store, while
    // the bare marker is the default cancel address and gives a cancelled result. The login
    // address also depends on the type: with 2 it becomes the default credit card address plus
    // "AW1", with 1 it simply loads.
    const Case cases[] = {
        {std::string(Cashier::kDefaultCancelMarker) + "/", 2, Outcome::BackToRoot, ""},
        {Cashier::kDefaultCancelMarker, 1, Outcome::Cancelled, ""},
        {login, 2, Outcome::CardEntry, std::string(Cashier::kDefaultCreditCardUrl) + "AW1"},
        {std::string(Cashier::kDefaultConfirmLoginUrl) + "?awid=AW2", 3, Outcome::CardEntry,
         std::string(Cashier::kDefaultSavingCardUrl) + "AW2"},
        {login, 1, Outcome::Load, ""},
        {std::string(Cashier::kDefaultCompletionUrl) + "?id=1", 1, Outcome::Paid, ""},
        {"http://127.0.0.1/x?back=" + std::string(Cashier::kDefaultCompletionUrl), 1, Outcome::Load, ""},
        {"ios://closeWindow", 1, Outcome::Load, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const Cashier::NavigationDecision decision = Cashier::decideNavigation(c.url, c.type);
        EXPECT_EQ(decision.outcome, c.outcome);
        EXPECT_EQ(decision.cardUrl, c.cardUrl);
    }
    // A stored value replaces its default: the default addresses then mean nothing special.
    configureLoopback();
    for (const Case &c : cases) {
        // The marker with its slash is left out because no stored value replaces it: the
        // navigation test follows it with the whole configuration stored and still ends at the
        // store.
        if (c.outcome != Outcome::BackToRoot) {
            EXPECT_EQ(Cashier::decideNavigation(c.url, c.type).outcome, Outcome::Load) << c.url;
        }
    }
    // An empty stored text matches no address.
    ASSERT_TRUE(TZMGUserDefaultConfig::setKey(Cashier::kCompletionKey, std::string()));
    // The address resembles none of the configured ones, so only the emptied completion could
    // claim it.
    EXPECT_EQ(Cashier::decideNavigation("http://127.0.0.1/any", 1).outcome, Outcome::Load);
}

TEST_F(ZarPayTest, GetAwidReadsTheQueryValueAsWritten)
{
    // An absent awid is nullopt, not an empty text, and a percent escape stays undecoded. The
    // value is pasted into another address, where a%20b must remain escaped.
    const std::pair<const char *, vesk::Text> cases[] = {
        {"https://h.invalid/login.htm?awid=RZ1&x=2", std::string("RZ1")},
        {"https://h.invalid/login.htm?x=2&awid=a%20b", std::string("a%20b")},
        {"https://h.invalid/login.htm?x=2", std::nullopt},
        {"https://h.invalid/login.htm", std::nullopt},
    };
    for (const auto &c : cases) {
        auto url = TZNavigatorURL::URLWithString(c.first);
        // The address is checked before it is dereferenced, since URLWithString() returns
        // something that can be null.
        ASSERT_TRUE(url) << c.first;
        EXPECT_EQ(Cashier::getAwid(*url), c.second) << c.first;
    }
}

TEST_F(ZarPayTest, CompletionJournalsTheOrderWithItsExactPriceAndLeavesTheDelegateToVerification)
{
    configureLoopback();
    serveForm();
    // The price is picked to expose rounding. Near one million a 32-bit float moves in steps of
    // 0.0625, so 1000000.01 would become 1000000, and six significant digits would print 1e+06.
    // Only a price carried through as exact text or with enough digits reaches the receipt whole.
    auto item = orderedGoods("VK-J1", "1000000.01");
    item->setValue("role_id", "r7");
    item->setValue("group_id", "s2");
    auto cashier = openCashier(1, item);
    // False, because the completion is taken as a signal and not loaded. The journal is read
    // straight afterwards: the entry must already be there when the link has been handled, not at
    // some later turn of the queue.
    EXPECT_EQ(testsupport::followLink(*cashier->webView(), completionUrl + "?out_trade_no=VK-J1"), false);
    const auto entry = journal().find("VK-J1");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, "order");
    EXPECT_EQ(entry->goodsName, "钻石");
    EXPECT_EQ(entry->params["role_id"].asString(), "r7");
    EXPECT_EQ(entry->params["group_id"].asString(), "s2");
    EXPECT_EQ(entry->params["user_id"].asString(), kUser);
    // The receipt is stored encoded, so it is decoded before its fields are compared.
    const Json::Value receipt = decodeReceipt(entry->receipt());
    EXPECT_EQ(receipt["goodsPrice"].asString(), "1000000.01");
    EXPECT_EQ(receipt["orderId"].asString(), "VK-J1");
    EXPECT_EQ(receipt["goodsRegisterId"].asString(), "com.vesk.d60");
    // Payment alone tells the game nothing. Neither the delegate nor the server is called at this
    // point; the whole-flow tests below see both only after the result's button has been tapped.
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(verifyRequests(), 0u);
}

TEST_F(ZarPayTest, AFailedFormIsToldAndABlankRefusalLeavesAnEmptyPage)
{
    using publishergateway::GatewayReply;
    struct Case
    {
        const char *name;
        GatewayReply reply;
        bool toast;
    };
    // The HTTP status alone does not decide. JSON or an empty body with status 200 is no form and
    // brings the network message just as the 500 does, while the JSON refusal with status 400
    // brings no message and leaves a blank page.
    const Case cases[] = {
        {"server error", GatewayReply::raw(500, "<html>oops</html>", "text/html"), true},
        {"json success", GatewayReply::json(200, R"({"status":1})"), true},
        {"empty success", GatewayReply::raw(200, "", "text/html"), true},
        {"json refusal", GatewayReply::json(400, R"({"error_code":40002,"client_message":"订单不存在"})"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway.enqueue("GET", kFormPath, c.reply);
        selectionOnStack(orderedGoods("VK-E1"));
        // Built by hand because openCashier() waits for a page address, which the cases with a
        // message never get.
        auto cashier = Cashier::create();
        cashier->setZarPaymentType(1);
        stack->pushViewController(cashier, false);
        if (c.toast) {
            ASSERT_TRUE(drainUntil([] { return shownMessages() == std::vector<std::string>{"网络错误，请稍后重试。"}; }));
            EXPECT_TRUE(cashier->webView()->currentUrl().empty());
            // The message has to be gone before the next case, which compares the whole list of
            // shown messages with exactly one text.
            step(2.5);
            EXPECT_TRUE(drainUntil([] { return shownMessages().empty(); }));
        } else {
            // The refusal is neither shown as a message nor written into the page: the web view
            // holds about:blank with no text in it.
            ASSERT_TRUE(drainUntil([&] { return cashier->webView()->currentUrl() == "about:blank"; }));
            EXPECT_EQ(cashier->webView()->stringByEvaluatingJavaScript("document.body ? document.body.innerText : ''"), "");
            EXPECT_TRUE(drainUntil([] { return shownMessages().empty(); }));
        }
    }
}

TEST_F(ZarPayTest, TheWebViewFillsTheScreenOrTheLandscapeRoom)
{
    serveForm();
    auto cashier = openCashier(1, orderedGoods("VK-L1"));
    struct Case
    {
        int orientation;
        bool statusBarHidden;
        Rect frame;
    };
    // Portrait gets the full 320 by 568. In landscape the sides swap and the height shrinks to 320
    // - 64 = 256 with the status bar shown, or 320 - 44 = 276 with it hidden, so hiding the bar
    // gives back 20 points.
    const Case cases[] = {{1, false, {0, 0, 320, 568}}, {3, false, {0, 0, 568, 320 - 64}}, {4, true, {0, 0, 568, 320 - 44}}};
    for (const Case &c : cases) {
        // Starts from the current profile so that its other settings are carried over.
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.statusBarHidden = c.statusBarHidden;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        // Called directly, so the frame can be read at once without waiting for a layout pass.
        cashier->viewWillLayoutSubviews();
        EXPECT_EQ(box(cashier->webView()->frame()), box(c.frame));
    }
}

TEST_F(ZarPayTest, OwnChannelFlowFromServerOrderToCreditedOrder)
{
    configureLoopback();
    // Already paid in the book, so the form may go straight to the completion with no payer
    // involved.
    const std::string orderId = paidOrder("com.vesk.d60", "6.00");
    book().setCashierLinks(completionUrl, cancelUrl);
    auto item = orderedGoods(orderId);
    auto selection = selectionOnStack(item);
    TZMGGameInfo::sharedInstance()->singelPayFlag = std::string("nomalpay");

    // The cashier comes from picking the first row, not from openCashier(), so the way from the
    // selection to the cashier is tested as well.
    selection->didSelectRowAtIndexPath(*selection->tableView(), {0, 0});
    finishAnimations();
    auto cashier = std::dynamic_pointer_cast<Cashier>(stack->viewControllers().back());
    ASSERT_TRUE(cashier);
    // The cashier's form submits itself as its page loads, to the completion.
    ASSERT_TRUE(drainUntil([&] { return stack->viewControllers().back() != cashier; }));
    finishAnimations();
    auto result = std::dynamic_pointer_cast<TZMGAllthirdPayStatesViewController>(stack->viewControllers().back());
    ASSERT_TRUE(result);
    // The entry lives from the completion until the order is credited: it is present here and must
    // be gone at the end of the test.
    EXPECT_TRUE(journal().find(orderId));

    // The button is found by its tag. The && keeps a null button from being tapped and turns it
    // into a failed check.
    auto button = std::dynamic_pointer_cast<host::ui::Button>(result->view()->viewWithTag(1000));
    ASSERT_TRUE(button && button->tap());
    finishAnimations();
    EXPECT_EQ(stack->topViewController(), store.get());
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    // The extra time and the wait that can only time out give a second verification or a repeated
    // callback the chance to happen. Without them the checks for exactly one success, one credit
    // and one request could pass too early.
    step(12);
    drainUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(book().order(orderId)->credits, 1);
    EXPECT_EQ(verifyRequests(), 1u);
    EXPECT_FALSE(journal().find(orderId));
    EXPECT_EQ(selectionEvents(), (std::vector<std::string>{"PB01", "PB01_MWY"}));
}

// The cashier as the gateway serves it: its form submits itself as the page loads, to the payment company's
// page, which pays nothing until its 确认付款 is tapped; the company's return to the completion address is no
// page to load but the paid result, and 返回游戏 has the order verified and credited, once.
TEST_F(ZarPayTest, TheSelfSubmittingFormLandsOnTheCompanysPageWhoseConfirmationPaysOnce)
{
    configureLoopback();
    // Unpaid, unlike in the test above, so that the payment can be traced to the tap on the
    // company's page.
    const std::string orderId = unpaidOrder("com.vesk.d60", "6.00");
    book().setCashierLinks(completionUrl, cancelUrl);
    book().servePaymentCompany();
    auto selection = selectionOnStack(orderedGoods(orderId));
    TZMGGameInfo::sharedInstance()->singelPayFlag = std::string("nomalpay");
    selection->didSelectRowAtIndexPath(*selection->tableView(), {0, 0});
    finishAnimations();
    auto cashier = std::dynamic_pointer_cast<Cashier>(stack->viewControllers().back());
    ASSERT_TRUE(cashier);
    // Both conditions are needed: the cashier's own page also stops loading, and the address alone
    // may be set while the company's page is still on its way.
    ASSERT_TRUE(drainUntil([&] {
        return !cashier->webView()->isLoading() && cashier->webView()->currentUrl() == gateway.baseUrl() + "/cashier/pay";
    })) << cashier->webView()->currentUrl();
    finishAnimations();
    EXPECT_EQ(requestsTo("/cashier/pay").size(), 1u) << "the form went by itself, once";
    EXPECT_EQ(book().order(orderId)->status, publishergateway::BookOrder::Unpaid) << "paid before the payer confirmed";
    EXPECT_EQ(stack->viewControllers().back(), cashier);
    // An indicator left over the window would take the tap that follows.
    EXPECT_TRUE(host::ui::ProgressIndicator::allIndicators(*vesk::payment::appWindow()).empty());

    ASSERT_TRUE(testsupport::tapElement(*cashier->webView(), "button[type=submit]"));
    ASSERT_TRUE(drainUntil([&] { return stack->viewControllers().back() != cashier; }));
    finishAnimations();
    auto result = std::dynamic_pointer_cast<TZMGAllthirdPayStatesViewController>(stack->viewControllers().back());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->secssedFlag, vesk::Text("1"));
    EXPECT_EQ(book().order(orderId)->status, publishergateway::BookOrder::Paid);
    EXPECT_TRUE(requestsTo("/service/sdkZarPayCallBacklist").empty()) << "the completion address was loaded";
    // The refused return ends the company's load as a failure, which takes the indicator away (after its fade).
    EXPECT_TRUE(drainUntil([&] {
        // The time is stepped inside the condition, so the fade moves on with every poll.
        step(0.05);
        return host::ui::ProgressIndicator::allIndicators(*vesk::payment::appWindow()).empty();
    })) << "the refused return left the indicator up";
    EXPECT_TRUE(journal().find(orderId));

    auto button = std::dynamic_pointer_cast<host::ui::Button>(result->view()->viewWithTag(1000));
    ASSERT_TRUE(button && button->tap());
    finishAnimations();
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    // Leaves room for a late second callback or credit, as in the test above.
    step(12);
    drainUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(book().order(orderId)->credits, 1);
    // One request is the form submitting itself and the second is the confirmation. A third would
    // mean that something was sent again.
    EXPECT_EQ(requestsTo("/cashier/pay").size(), 2u) << "paid by the one tap";
}

} // namespace
