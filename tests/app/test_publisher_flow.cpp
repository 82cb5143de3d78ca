// The sample's publisher build in this process, from an empty home, as a player goes through it: the
// publisher's login (or registration, with its user agreement from the gateway stand-in), the game, the
// store opened by a purchase, a payment by the web cashier (own channel) or the in-app store (App Store
// channel), the result and the credited order, the top-up records, a work order filed with customer
// service, and the logout. The gateway's order book credits each paid order exactly once, however often
// the pending-payment journal sends it again, and the journal ends empty (DECISIONS D27); no password,
// token, sign or receipt reaches the log (DECISIONS D30).
#include "PublisherLaunchTest.h"
#include "SampleGoldens.h"

#include "Business/Account/ViewControllers/TZMGLoginViewController.h"
#include "Business/Account/ViewControllers/TZMGProtoclViewController.h"
#include "Business/CallCenter/ViewControllers/TZMGCallCenterListViewController.h"
#include "Business/CallCenter/ViewControllers/TZMGCallCenterViewController.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"
#include "Business/Payment/ViewControllers/TZMGZarPayViewController.h"
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"
#include "CCDirector.h"
#include "Common/Base64Text.h"
#include "OuterInterface/TZMGSDK.h"
#include "User/CVUserSession.h"
#include "platform/JniHelperForLua.h"
#include "log/LogLevel.h"
#include "sdk/InAppStore.h"
#include "GatewayHelpers.h"
#include "support/DebugLogLevel.h"
#include "support/WebPage.h"
#include "ui/ProgressIndicator.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using publishergateway::kDemoAccount;
using publishergateway::kDemoPassword;

class PublisherFlowTest : public PublisherLaunchTest
{
protected:
    bool gameRunning() { return tern2d::CCDirector::sharedDirector()->getTotalFrames() > framesBefore + 3; }

    void launch(const std::string &infoPlist, const std::string &home = std::string())
    {
        framesBefore = tern2d::CCDirector::sharedDirector()->getTotalFrames();
        PublisherLaunchTest::launch(infoPlist, home);
    }
    unsigned framesBefore = 0;

    // The login screen's fields filled and "登录" tapped; the game starts.
    void logIn(const std::string &account, const std::string &password)
    {
        std::shared_ptr<TZMGLoginViewController> login;
        ASSERT_TRUE(runUntil([&] { return (login = screen<TZMGLoginViewController>()) && button("登录"); }));
        type(*login->txtLogin, account);
        type(*login->txtPassword, password);
        ASSERT_TRUE(tap("登录"));
        ASSERT_TRUE(runUntil([&] { return gameRunning() && !screen<TZMGLoginViewController>(); }));
    }

    // The game's commands as the sample's buy button sends them: area 1 (the role the store pays for),
    // then, once the developer server named the role, the purchase. The store opens with its goods.
    std::shared_ptr<TZMGGoodsListViewController> openStore()
    {
        GameCall(1, "{\"areaId\":1}");
        EXPECT_TRUE(runUntil([] { return !CVUserSession::sharedInstance()->roleId().value_or(std::string()).empty(); }));
        GameCall(6, "{\"productId\":\"\"}");
        std::shared_ptr<TZMGGoodsListViewController> store;
        EXPECT_TRUE(runUntil([&] {
            store = screen<TZMGGoodsListViewController>();
            return store && store->view()->viewWithTag(10000) && shownMessages().empty();
        }));
        return store;
    }

    // The first goods item tapped.
    static bool tapFirstGoods(TZMGGoodsListViewController &store)
    {
        auto goods = std::dynamic_pointer_cast<host::ui::Button>(store.view()->viewWithTag(10000));
        return goods && goods->tap();
    }

    std::vector<publishergateway::BookOrder> creditedOrders() const { return world->book().creditedOrders(); }

    // The top-up records opened from the store list the player's orders.
    void checkRecords(TZMGGoodsListViewController &store, const std::string &goodsName)
    {
        store.chargeRecordClicked();
        std::shared_ptr<TZMGOrderListViewController> records;
        ASSERT_TRUE(runUntil([&] {
            records = screen<TZMGOrderListViewController>();
            return records && !records->groupedArray().empty() && shownMessages().empty();
        }));
        snapshot(std::string("publisher-records-") + goodsName);
        ASSERT_EQ(records->groupedArray().size(), 1u);
        ASSERT_EQ(records->groupedArray()[0]->groupArray.size(), 1u);
        EXPECT_EQ(records->groupedArray()[0]->groupArray[0]->goods_name().asString(), goodsName);
        EXPECT_TRUE(records->view()->findViewByText("充值成功")) << "the credited order's state is shown";
        ASSERT_TRUE(tap("返回"));
        ASSERT_TRUE(runUntil([&] { return !screen<TZMGOrderListViewController>(); }));
    }

    // Customer service: a question of the second type with its description, filed.
    void fileWorkOrder()
    {
        TZMGSDK::showCallCenter();
        std::shared_ptr<TZMGCallCenterViewController> service;
        ASSERT_TRUE(runUntil([&] {
            service = screen<TZMGCallCenterViewController>();
            return service && service->questionTypeArray().size() == 4 && shownMessages().empty();
        }));
        service->questionTypeButtonClicked();
        ASSERT_TRUE(service->questionsPickerView()->scrollToRow(1));
        ASSERT_TRUE(tap("确认", service->view().get()));
        runFor(0.5);
        type(*service->responseDetailTextView(), "登录后看不到角色");
        ASSERT_TRUE(service->responseButton()->tap());
        ASSERT_TRUE(runUntil([&] { return world->workOrders().workOrders().size() == 1; }));
        const auto filed = world->workOrders().workOrders()[0];
        EXPECT_EQ(filed.type, 2);
        EXPECT_EQ(filed.content, "登录后看不到角色");
        // Filed: the query screen follows and lists it among the unanswered ones.
        std::shared_ptr<TZMGCallCenterListViewController> query;
        ASSERT_TRUE(runUntil([&] {
            query = screen<TZMGCallCenterListViewController>();
            return query && !query->groupedArray().empty() && shownMessages().empty();
        })) << refusals("/gateway/vesk/customers/workorder/query.json");
        snapshot("publisher-work-orders");
        ASSERT_TRUE(tap("返回"));
        ASSERT_TRUE(runUntil([&] { return service->navigationController()->viewControllers().size() == 1; }));
        runFor(1); // the pop's slide ends
        ASSERT_TRUE(tap("返回"));
        ASSERT_TRUE(runUntil([&] { return !screen<TZMGCallCenterViewController>(); }));
    }

    // Why the gateway refused the requests to `path`, one line each.
    std::string refusals(const std::string &path) const
    {
        std::string out;
        for (const auto &request : gateway.requests())
            if (request.path == path)
                out += std::to_string(request.status) + " " + request.rawQuery + " " + request.refusal + "\n";
        return out;
    }

    // What a player does after paying: the top-up records, the store closed, customer service, log out.
    void recordsServiceAndLogout(TZMGGoodsListViewController &store, const std::string &goodsName)
    {
        checkRecords(store, goodsName);
        store.back();
        ASSERT_TRUE(runUntil([&] { return !screen<TZMGGoodsListViewController>(); }));
        fileWorkOrder();
        logOut();
    }

    // The game's logout command: the publisher's login screen comes back.
    void logOut()
    {
        GameCall(101, "{}");
        ASSERT_TRUE(runUntil([&] { return screen<TZMGLoginViewController>() && button("登录"); }));
    }

    // Store, first goods, "支付宝" (whose form submits itself to the payment company's page), "确认付款": the
    // result screen says the order is paid. Answers its id.
    // `onSelection` looks at the payment selection before "支付宝" is chosen.
    std::string payByCashier(const std::function<void(TZMGPaymentSelectionViewController &)> &onSelection = {})
    {
        std::shared_ptr<TZMGGoodsListViewController> store = openStore();
        EXPECT_TRUE(store && tapFirstGoods(*store));
        std::shared_ptr<TZMGPaymentSelectionViewController> selection;
        EXPECT_TRUE(runUntil([&] { return (selection = screen<TZMGPaymentSelectionViewController>()) != nullptr; }));
        if (!selection)
            return std::string();
        if (onSelection)
            onSelection(*selection);
        selection->didSelectRowAtIndexPath(*selection->tableView(), {0, 0});
        std::shared_ptr<TZMGZarPayViewController> cashier;
        EXPECT_TRUE(runUntil([&] {
            cashier = screen<TZMGZarPayViewController>();
            // The form shown, and the indicator its load put over the window gone: the page takes taps.
            return cashier && cashier->webView() && !cashier->webView()->isLoading() &&
                   host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()).empty() &&
                   testsupport::elementCenter(*cashier->webView(), "#confirm button").has_value();
        }));
        if (!cashier)
            return std::string();
        EXPECT_TRUE(testsupport::tapElement(*cashier->webView(), "#confirm button"));
        EXPECT_TRUE(runUntil([&] { return screen<TZMGAllthirdPayStatesViewController>() != nullptr; }));
        return world->book().orders().empty() ? std::string() : world->book().orders().back().orderId;
    }

    // What a person running the game reads, at the normal level: no outside service failed (the analytics
    // reached the collector), none of the diagnostic lines this flow writes at the debug level, and not
    // the player's account.
    void checkLogIsQuiet(const std::string &log, const std::string &account) const
    {
        for (const char *failure : {"later failures there are logged", "transport error"})
            EXPECT_EQ(log.find(failure), std::string::npos) << "\"" << failure << "\" in:\n" << log;
        for (const char *diagnostic : kDebugLines)
            EXPECT_EQ(log.find(diagnostic), std::string::npos) << "\"" << diagnostic << "\" in:\n" << log;
        EXPECT_EQ(log.find(account), std::string::npos) << "the account in:\n" << log;
        EXPECT_FALSE(collector.requestsTo(analyticscollector::AnalyticsCollector::kLogin).empty());
    }
    // Lines of this flow at the debug level: each request, the gateway's answers, the screens' traces.
    static constexpr const char *kDebugLines[] = {"host: http: ", "vesk: gateway ", "dealloc",
                                                  "webViewShouldStartLoadWithRequest(", "requestOrderList",
                                                  "hostKey : "};

    // DECISIONS D30: none of `secrets`, no request's sign and no receipt sent for verification is in the log.
    void checkLogKeepsSecrets(const std::string &log, std::vector<std::string> secrets) const
    {
        for (const std::string &secret : gateway.signsAndReceipts())
            secrets.push_back(secret);
        ASSERT_GT(secrets.size(), 5u);
        for (const std::string &secret : secrets)
            EXPECT_EQ(log.find(secret), std::string::npos) << "the log shows \"" << secret << "\"";
    }
};

// One suite each: every suite runs in a process of its own, as a player's run does.
using PublisherOwnChannel = PublisherFlowTest;
using PublisherAppStoreChannel = PublisherFlowTest;
using PublisherRestart = PublisherFlowTest;
using PublisherResend = PublisherFlowTest;

TEST_F(PublisherOwnChannel, WebCashierRecordsServiceAndLogout)
{
    // The level a person runs the game at, whatever this process's environment asks for.
    host::setLogLevel(host::LogLevel::Normal);
    captureLog();
    launch("Info-publisher.plist");
    logIn(kDemoAccount, kDemoPassword);

    // A method this platform cannot pay with says so; "支付宝" opens the cashier, whose "确认付款" has
    // the payment company take the payment and return to the completion address.
    const std::string orderId = payByCashier([](TZMGPaymentSelectionViewController &selection) {
        selection.didSelectRowAtIndexPath(*selection.tableView(), {0, 2});
        EXPECT_TRUE(selection.view()->findViewByText(TZMGPaymentSelectionViewController::kUnavailableMessage));
    });
    ASSERT_FALSE(orderId.empty());
    ASSERT_EQ(world->book().orders().size(), 1u);
    const std::shared_ptr<TZMGAllthirdPayStatesViewController> result = screen<TZMGAllthirdPayStatesViewController>();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->statesLabel, vesk::Text(std::string("已付款")));
    EXPECT_EQ(world->book().order(orderId)->status, publishergateway::BookOrder::Paid);
    EXPECT_TRUE(TZMGPendingPaymentJournal::shared().find(orderId)) << "journalled before verification";

    // "返回游戏" verifies: the order is credited once and the store is back.
    ASSERT_TRUE(tap("返回游戏"));
    ASSERT_TRUE(runUntil([&] { return messageShown("充值成功，获得60钻石"); }));
    EXPECT_EQ(world->book().order(orderId)->credits, 1);
    EXPECT_TRUE(TZMGPendingPaymentJournal::shared().entries().empty());
    std::shared_ptr<TZMGGoodsListViewController> store;
    ASSERT_TRUE(runUntil([&] {
        store = screen<TZMGGoodsListViewController>();
        return store && !screen<TZMGAllthirdPayStatesViewController>() && shownMessages().empty();
    }));

    recordsServiceAndLogout(*store, "60钻石");

    const std::string log = logOutput();
    ASSERT_EQ(creditedOrders().size(), 1u);
    EXPECT_EQ(creditedOrders()[0].credits, 1);
    EXPECT_TRUE(TZMGPendingPaymentJournal::shared().entries().empty());
    const auto account = world->accounts().account(kDemoAccount);
    ASSERT_TRUE(account);
    checkLogKeepsSecrets(log, {kDemoPassword, publishergateway::kAppSecret, account->token});
    checkLogIsQuiet(log, kDemoAccount);
}

TEST_F(PublisherAppStoreChannel, RegistrationInAppPurchaseRecordsServiceAndLogout)
{
    // At the debug level, with every request and answer the layers dump: no secret reaches even those.
    const testsupport::DebugLogLevel debugLevel;
    captureLog();
    launch("Info-appstore.plist");
    // No account yet: "一秒注册", the proposed name taken, a password typed, registered and in the game.
    std::shared_ptr<TZMGLoginViewController> login;
    ASSERT_TRUE(runUntil([&] { return (login = screen<TZMGLoginViewController>()) && button("一秒注册"); }));
    ASSERT_TRUE(tap("一秒注册"));
    std::shared_ptr<TZMGRegisterViewController> registration;
    ASSERT_TRUE(runUntil([&] {
        registration = screen<TZMGRegisterViewController>();
        return registration && registration->emailTextField && !registration->emailTextField->text().empty();
    }));
    const std::string name = registration->emailTextField->text();
    // 用户协议: the member site's agreement, from the gateway stand-in where the run points the web pages.
    registration->gotoTZProtocol();
    std::shared_ptr<TZBaseWebView> agreement;
    ASSERT_TRUE(runUntil([&] {
        const std::shared_ptr<TZMGProtoclViewController> page = screen<TZMGProtoclViewController>();
        agreement = page ? page->registWebView() : nullptr;
        return agreement && !agreement->currentUrl().empty() && !agreement->isLoading();
    }));
    EXPECT_EQ(agreement->currentUrl(), gateway.baseUrl() + "/member/inc/useragreement.html");
    EXPECT_EQ(agreement->stringByEvaluatingJavaScript("document.title"), "诺凡用户协议");
    registration->navigationController()->popViewController(false);
    ASSERT_TRUE(runUntil([&] { return !screen<TZMGProtoclViewController>(); }));
    type(*registration->passwordTextField, "Secret#77");
    registration->registInfoRequest1();
    ASSERT_TRUE(runUntil([&] { return gameRunning() && !screen<TZMGRegisterViewController>(); }));
    ASSERT_TRUE(world->accounts().account(name));

    std::shared_ptr<TZMGGoodsListViewController> store = openStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(tapFirstGoods(*store));
    // The store asks first, with the goods' title and price; nothing is bought before the answer.
    std::shared_ptr<host::PaySheet> sheet;
    ASSERT_TRUE(runUntil([&] { return (sheet = host::InAppStore::shared().sheet()) != nullptr; }));
    EXPECT_EQ(sheet->productLabel()->text(), "60钻石");
    EXPECT_EQ(sheet->priceLabel()->text(), "¥6.00");
    EXPECT_TRUE(host::InAppStore::shared().transactions().empty());
    ASSERT_TRUE(host::ui::Window::main().tap(*sheet->payButton()));
    ASSERT_TRUE(runUntil([&] { return messageShown("支付成功"); }));
    ASSERT_EQ(host::InAppStore::shared().transactions().size(), 1u);
    ASSERT_EQ(creditedOrders().size(), 1u);
    EXPECT_EQ(creditedOrders()[0].goodsRegisterId, "org.vantor.sample.gems60");
    EXPECT_EQ(creditedOrders()[0].storeTransaction, host::InAppStore::shared().transactions()[0].identifier);
    EXPECT_TRUE(TZMGPendingPaymentJournal::shared().entries().empty());
    ASSERT_TRUE(runUntil([&] { return shownMessages().empty(); }));

    recordsServiceAndLogout(*store, "60钻石");

    const std::string log = logOutput();
    ASSERT_EQ(creditedOrders().size(), 1u);
    EXPECT_EQ(creditedOrders()[0].credits, 1);
    const std::string receipt = host::InAppStore::shared().transactions()[0].receipt;
    checkLogKeepsSecrets(log, {"Secret#77", receipt, vesk::base64Text(receipt), world->accounts().account(name)->token});
}

TEST_F(PublisherRestart, APaymentLeftUnverifiedIsCreditedOnceWhenTheGameAndItsGatewayStartAgain)
{
    // The gateway keeps its world in a data directory, as `make run-publisher` runs it.
    const std::string data = samplegoldens::freshDirectory("publisher-gateway-world");
    ASSERT_NO_FATAL_FAILURE(restartGateway(data));
    launch("Info-publisher.plist");
    logIn(kDemoAccount, kDemoPassword);
    const std::string orderId = payByCashier();
    ASSERT_FALSE(orderId.empty());
    EXPECT_EQ(world->book().order(orderId)->status, publishergateway::BookOrder::Paid);
    ASSERT_TRUE(TZMGPendingPaymentJournal::shared().find(orderId));

    // The run ends on the result screen, before "返回游戏" would verify, and the gateway goes with it; the
    // next start sends the journalled order to a new gateway on the same world, and the saved session
    // logs in again by itself.
    const std::string home = this->home();
    endRun();
    ASSERT_NO_FATAL_FAILURE(restartGateway(data));
    ASSERT_TRUE(world->book().order(orderId)) << "the paid order was not kept";
    // This start at the debug level, as --verbose runs it.
    const testsupport::DebugLogLevel debugLevel;
    captureLog();
    launch("Info-publisher.plist", home);
    ASSERT_TRUE(runUntil([&] { return world->book().order(orderId)->credits == 1 && gameRunning(); }));
    ASSERT_TRUE(runUntil([&] { return TZMGPendingPaymentJournal::shared().entries().empty(); }));
    runFor(2);
    EXPECT_EQ(world->book().order(orderId)->credits, 1);
    EXPECT_EQ(world->book().order(orderId)->status, publishergateway::BookOrder::Credited);

    // The diagnostic lines are there, the automatic login's with the player's account among them.
    const std::string log = logOutput();
    for (const char *diagnostic : {"host: http: ", "vesk: gateway ", "hostKey : "})
        EXPECT_NE(log.find(diagnostic), std::string::npos) << "\"" << diagnostic << "\" not in:\n" << log;
    const size_t account = log.find(std::string("): ") + kDemoAccount + "\n");
    ASSERT_NE(account, std::string::npos) << log;
    EXPECT_EQ(log.compare(log.rfind('\n', account) + 1, 6, "delay("), 0) << log;
}

TEST_F(PublisherResend, AVerificationWhoseAnswerWasLostIsSentAgainAtTheNextStartAndCreditsNothingMore)
{
    const std::string data = samplegoldens::freshDirectory("publisher-gateway-resend");
    ASSERT_NO_FATAL_FAILURE(restartGateway(data));
    launch("Info-publisher.plist");
    logIn(kDemoAccount, kDemoPassword);
    const std::string orderId = payByCashier();
    ASSERT_FALSE(orderId.empty());

    // "返回游戏" verifies and the gateway credits the order, but its answer is held until the gateway
    // goes, with the run: the journal still holds the order.
    gateway.enqueue("POST", "/gateway/vesk/order/verify.json",
                    publishergateway::GatewayReply::json(200, "{}").after(std::chrono::seconds(120)));
    ASSERT_TRUE(tap("返回游戏"));
    ASSERT_TRUE(runUntil([&] { return world->book().order(orderId)->credits == 1; }));
    ASSERT_TRUE(TZMGPendingPaymentJournal::shared().find(orderId));
    const std::string home = this->home();
    ASSERT_NO_FATAL_FAILURE(restartGateway(data));
    endRun();

    // The next start sends the journalled order again: a second verification, answered as done, which
    // credits nothing.
    launch("Info-publisher.plist", home);
    ASSERT_TRUE(runUntil([&] {
        return world->book().order(orderId)->verifications == 2 && TZMGPendingPaymentJournal::shared().entries().empty();
    }));
    EXPECT_EQ(world->book().order(orderId)->credits, 1);
    EXPECT_EQ(world->book().order(orderId)->status, publishergateway::BookOrder::Credited);
}

} // namespace
