// The publisher-account channels "2001" and "4001": automatic login from the saved session, the login
// screen, the change-account notice; and the App Store channel's in-app purchase with its receipt
// journalled, verified by the gateway stand-in, and sent again (never bought again) when the answer is
// not definite.
#include "ChannelTest.h"
#include "SdkBundles.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/Account/ViewControllers/TZMGLoginViewController.h"
#include "Business/AllChannel/TZMGAppStoreChannelSingleton.h"
#include "Business/AllChannel/TZMGZarChannelSingleton.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"
#include "Common/Base64Text.h"

#include "sdk/InAppStore.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace {

using F = TZMGGlobleChannelFunction;
using host::InAppStore;
using host::ui::AlertView;
using host::ui::NavigationController;
using host::ui::ViewController;

// RecordingHud that also records the network alert and keeps its retry.
class AlertHud : public RecordingHud
{
public:
    // Empty until the alert is shown, so a test can wait for it. Calling it plays the player's
    // press on retry, and it can be called again after the first press.
    std::function<void()> retry;
    void showNetworkErrorAlertViewWithDelegate(const std::function<void()> &action) override
    {
        calls.push_back("networkAlert");
        retry = action;
    }
};

std::string receiptBytes()
{
    // The bytes run from 251 down to 251 - 63 x 3 = 62, so none is zero and many are no plain
    // text. They make 88 base64 characters, more than the 76 after which a MIME encoder breaks the
    // line.
    std::string bytes(64, '\0');
    for (int i = 0; i < 64; ++i)
        bytes[i] = static_cast<char>(251 - i * 3); // long enough that a wrapping encoder would break it
    return bytes;
}

// Puts a root screen in the window for the login to be presented over, and one product in a store
// that pays at once with a known receipt. The channel is read from the data source when a login or
// a payment starts, so a test changes channels by setting dataSource->channel before the call.
class AccountChannelTest : public ChannelTest
{
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        vesktest::copySdkBundles();
        root = ViewController::create();
        host::ui::Window::main().setRootViewController(root);
        dataSource->channel = std::string("2001");
        // The store is shared by the process and may hold another test's products and payments.
        // The reset has to come first, as it would also drop the settings made below.
        InAppStore::shared().resetForTesting();
        InAppStore::shared().setAsksBeforeCharging(false);
        InAppStore::shared().addProduct({"com.vesk.d60", "60 钻石", "6.00"});
        // A receipt with an empty error text is a payment that went through; the failure test sets
        // the reverse, an empty receipt with an error text.
        InAppStore::shared().setPaymentOutcome({receiptBytes(), ""});
    }

    void TearDown() override
    {
        // The channel adapters are singletons and outlive the fixture: a login still waiting, or a
        // HUD still set, would carry over into the next test.
        TZMGAppStoreChannelSingleton::sharedInstance()->resetLoginForTesting();
        TZMGZarChannelSingleton::sharedInstance()->resetLoginForTesting();
        TZMGAppStoreChannelSingleton::sharedInstance()->setHudDelegate({});
        InAppStore::shared().resetForTesting();
        host::ui::Window::main().setRootViewController(nullptr);
        ChannelTest::TearDown();
    }

    static void saveSession()
    {
        // A failed ASSERT leaves this helper but not the test that called it. The token comes
        // first and the user id second.
        ASSERT_TRUE(TZMGGameInfo::sharedInstance()->setLoginSession(
            {std::string("tok-9f3e"), std::string("u-4242"), 0, std::string("player@vesk")}));
    }

    // The login screen presented over the root, in its navigation controller; null when none is.
    TZMGLoginViewController *presentedLogin() const
    {
        // Either cast gives null both for a null pointer and for another kind of screen, so
        // "nothing presented" and "something else presented" both read as no login screen.
        auto *navigation = dynamic_cast<NavigationController *>(root->presentedViewController());
        return navigation ? dynamic_cast<TZMGLoginViewController *>(navigation->topViewController()) : nullptr;
    }

    static bool eventLogHas(const std::string &suffix)
    {
        // Lines are compared from their end, whatever stands before the event text. The length is
        // checked first: with a line shorter than the suffix the subtraction would wrap round and
        // compare would throw.
        for (const std::string &line : eventLogLines())
            if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        return false;
    }

    std::shared_ptr<ViewController> root;
};

TEST_F(AccountChannelTest, AutoLoginHandsOverTheSavedSessionAfterFourSeconds)
{
    saveSession();
    // Automatic login needs a user id from the host as well as the saved session; the test of the
    // login screen covers an empty and a missing one.
    dataSource->user = std::string("42");
    // The capture spans the whole login, from the start to the record, so that a token logged at
    // any point on the way is found below.
    testing::internal::CaptureStderr();
    F::startLogin(true);
    F::startLogin(true); // a second start replaces the first: still one record
    // 3.95 seconds, and 0.1 more further down, put the two checks on either side of the four
    // seconds.
    step(3.95);
    EXPECT_TRUE(account->records.empty());
    // Meanwhile the root screen shows that the login runs, under one indicator that takes its touches.
    const auto waiting = host::ui::ProgressIndicator::allIndicators(*root->view());
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0]->text(), vesk::kLoginHandOverText);
    // A point near the corner, away from the text, shows that the indicator covers the screen and
    // takes the touch before the root view does.
    EXPECT_EQ(host::ui::Window::main().hitTest(host::ui::Point{20, 20}), waiting[0]);
    step(0.1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(presentedLogin(), nullptr);
    ASSERT_EQ(account->records.size(), 1u);
    EXPECT_TRUE(host::ui::ProgressIndicator::allIndicators(*root->view()).empty()) << "it went with the record";
    EXPECT_EQ(account->records[0]["channelid"], Json::Value("2001"));
    // The record's data is encoded, so the token and the user id are looked for in its decoded
    // text.
    const auto inner = publishergateway::innerOfRecord(account->records[0]["data"].asString());
    ASSERT_TRUE(inner);
    EXPECT_NE(inner->find("tok-9f3e"), std::string::npos);
    EXPECT_NE(inner->find("u-4242"), std::string::npos);
    EXPECT_TRUE(eventLogHas("110022" + F::tabStr() + "使用保存的uid、token发起自动登录请求"));
    EXPECT_EQ(log.find("tok-9f3e"), std::string::npos) << "the token reached the log";
    // Longer than another full wait: a timer left from the first start, or one that repeats, would
    // send a second record in this time.
    step(5);
    EXPECT_EQ(account->records.size(), 1u);

    // The own channel logs in the same way, without the "110022" event.
    std::filesystem::remove_all(host::AppPaths::documentsDir() + "NEWRVX");
    // The folder just removed held the first channel's event line, which would otherwise still be
    // found by the last check of this test.
    dataSource->channel = std::string("4001");
    F::startLogin(true);
    step(4.05);
    // The records add up over the test: one from "2001" and one from "4001".
    EXPECT_EQ(account->records.size(), 2u);
    EXPECT_FALSE(eventLogHas("使用保存的uid、token发起自动登录请求"));
}

TEST_F(AccountChannelTest, LoginScreenAtOnceAsAFlippingFormSheet)
{
    saveSession();
    struct Case
    {
        const char *channel;
        bool autoLogin;
        vesk::Text user;
    };
    // Two reasons lead to the screen: the game asks for no automatic login, or the host's user id
    // is empty or missing. The session is saved in all five cases, so the lack of one is not the
    // cause.
    const Case cases[] = {{"2001", false, std::string("42")},
                          {"2001", true, std::string("")},
                          {"2001", true, std::nullopt},
                          {"4001", false, std::string("42")},
                          {"4001", true, std::string("")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.channel) + (c.autoLogin ? " YES " : " NO ") + vesk::textOrNull(c.user));
        dataSource->channel = std::string(c.channel);
        dataSource->user = c.user;
        F::startLogin(c.autoLogin);
        ASSERT_NE(presentedLogin(), nullptr);
        ViewController *sheet = root->presentedViewController();
        EXPECT_EQ(sheet->modalPresentationStyle(), ViewController::PresentationStyle::FormSheet);
        EXPECT_EQ(sheet->modalTransitionStyle(), ViewController::TransitionStyle::FlipHorizontal);
        // Outlasts the four-second wait, so a login started beside the screen would have sent its
        // record by now.
        step(5);
        EXPECT_TRUE(account->records.empty());
        // Closed without animation, so that the next case starts with nothing presented and cannot
        // pass on this case's screen.
        root->dismissViewController(false);
    }
}

TEST_F(AccountChannelTest, AutoLoginNeedsTheHostCallbackAndASavedSession)
{
    // No account delegate: no timer, no screen.
    saveSession();
    dataSource->user = std::string("42");
    TZMGGameInfo::sharedInstance()->setDelegate({});
    F::startLogin(true);
    // Checked right after the start: without a delegate to receive the record the wait does not
    // even begin. The five seconds that follow show that no login screen appears later either.
    EXPECT_EQ(host::Timer::scheduledCount(), 0u);
    step(5);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // No saved uid or token: the login screen instead of a record of nothing.
    TZMGGameInfo::sharedInstance()->setDelegate(account);
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    for (bool dropToken : {false, true}) {
        SCOPED_TRACE(dropToken ? "no token" : "no uid");
        // Saved anew in each round, because the round before took the user id out of the session.
        saveSession();
        if (dropToken)
            info->setToken(std::nullopt);
        else
            info->setUid(std::nullopt);
        F::startLogin(true);
        // Past the end of the wait: a session that lacks either half gives no record, and the
        // login screen is up instead.
        step(4.05);
        EXPECT_TRUE(account->records.empty());
        EXPECT_NE(presentedLogin(), nullptr);
        root->dismissViewController(false);
    }
}

TEST_F(AccountChannelTest, ChangeAccountCancelsAPendingAutoLoginAndShowsTheScreenOnce)
{
    saveSession();
    dataSource->user = std::string("42");
    // The own channel's adapter observes too, from a start before the host changed its channel.
    dataSource->channel = std::string("4001");
    F::startLogin(true);
    // Drops the own channel's waiting login, so that the record checks below speak of the "2001"
    // login alone.
    TZMGZarChannelSingleton::sharedInstance()->resetLoginForTesting();
    dataSource->channel = std::string("2001");
    F::startLogin(true);
    F::startLogin(true);
    // One second into the four: the login is still waiting and its indicator is up, so the notice
    // has something to cancel.
    step(1);
    ASSERT_TRUE(vesk::loginHandOverIndicator());
    host::NotificationCenter::defaultCenter().postNotification("CLOSEHUG");
    ASSERT_NE(presentedLogin(), nullptr);
    EXPECT_FALSE(vesk::loginHandOverIndicator()) << "no login runs under the login screen";
    // Two starts, one observation: the notice is handled once.
    const auto lines = eventLogLines();
    // The notice may reach both channels' adapters, and "2001" was started twice. One line shows
    // that it was handled by one adapter, once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) { return line.find("PB07_MQH") != std::string::npos; }),
              1);
    // Runs past the moment when the cancelled login would have sent its record.
    step(5);
    EXPECT_TRUE(account->records.empty());
    root->dismissViewController(false);

    // After the timer has fired: the record went out, and the notice still opens the screen.
    F::startLogin(true);
    step(4.05);
    ASSERT_EQ(account->records.size(), 1u);
    host::NotificationCenter::defaultCenter().postNotification("CLOSEHUG");
    EXPECT_NE(presentedLogin(), nullptr);
    // The notice opens the screen without sending anything, so the record from before it remains
    // the single one.
    EXPECT_EQ(account->records.size(), 1u);
}

// Gives the session the fields that travel with a receipt, with a different value in each, so that
// two swapped fields show up in the request.
class AppStorePurchaseTest : public AccountChannelTest
{
protected:
    void SetUp() override
    {
        AccountChannelTest::SetUp();
        TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
        ASSERT_TRUE(info->setUserAccount(std::string("player@vesk")));
        dataSource->pushInfo = std::string("push-77");
        info->groupID = std::string("g-3");
        info->roleID = std::string("r-19");
        hud = std::make_shared<AlertHud>();
    }

    // Starts at the game's entry point, so a purchase runs the whole way: the store's payment, the
    // journal, the verify request and the answer to the delegate.
    void pay(const std::shared_ptr<TZMGGoodsInfoModel> &item)
    {
        F::startPaymentWithGoodsInfoModel(item, hud);
    }

    static std::string receipt() { return vesk::base64Text(receiptBytes()); }
    // The journal derives an entry's key from the receipt's base64 text, so a test can work it out
    // and ask whether that receipt is claimed.
    static std::string key() { return TZMGPendingPaymentJournal::keyForReceipt(receipt()); }

    // Looks at any place in the calls; where the order matters, a test compares the first or the
    // last call itself.
    bool hudHeard(const std::string &call) const
    {
        return std::find(hud->calls.begin(), hud->calls.end(), call) != hud->calls.end();
    }

    std::shared_ptr<AlertHud> hud;
};

TEST_F(AppStorePurchaseTest, ReceiptReachesVerifyAndSuccessReachesTheGame)
{
    // Queued before the payment, so that the answer is ready when the verify request arrives.
    gateway.enqueue("POST", kVerifyPath, publishergateway::GatewayReply::json(200, R"({"status":1,"message":"ok"})"));
    testing::internal::CaptureStderr();
    pay(goods("6"));
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    const std::string log = testing::internal::GetCapturedStderr();

    const auto requests = verifyRequestLog();
    ASSERT_EQ(requests.size(), 1u);
    // The gateway checks the request's signature, and its reason for refusing is printed when the
    // check fails.
    EXPECT_EQ(requests[0].verdict, publishergateway::SignVerdict::Valid) << requests[0].refusal;
    const auto body = publishergateway::parseJsonObject(requests[0].body);
    ASSERT_TRUE(body);
    const std::string sent = (*body)["receipt"].asString();
    // The receipt's 88 characters must arrive as one line: a line break inside would make it
    // another text than the one the journal's key is derived from.
    EXPECT_EQ(sent.find('\n'), std::string::npos);
    EXPECT_EQ(sent, receipt());
    // The two ids differ on this channel: account_id is the name of the signed-in account, user_id
    // the host's own user. The own channel sends the host's id in both.
    EXPECT_EQ((*body)["account_id"], Json::Value("player@vesk"));
    EXPECT_EQ((*body)["user_id"], Json::Value(kUser));
    EXPECT_EQ((*body)["goods_register_id"], Json::Value("com.vesk.d60"));
    EXPECT_EQ((*body)["push_info"], Json::Value("push-77"));
    EXPECT_EQ((*body)["group_id"], Json::Value("g-3"));
    EXPECT_EQ((*body)["role_id"], Json::Value("r-19"));

    ASSERT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(delegate->calls[0].second, *body);
    // The game is handed the body as it was sent: the receipt and the six fields checked above,
    // nothing added and nothing left out.
    EXPECT_EQ(delegate->calls[0].second.size(), 7u);
    EXPECT_TRUE(hudHeard("toast 支付成功 2.0"));
    EXPECT_EQ(hud->calls.back(), "toast 支付成功 2.0");
    EXPECT_FALSE(host::ui::Screen::networkActivityIndicatorVisible());

    // Done with: out of the journal, the store's transaction finished.
    EXPECT_TRUE(journal().entries().empty());
    // The transaction stays listed but is no longer unfinished, so the store has nothing left to
    // deliver.
    ASSERT_EQ(InAppStore::shared().transactions().size(), 1u);
    EXPECT_TRUE(InAppStore::shared().unfinishedTransactions().empty());
    EXPECT_EQ(log.find(receipt().substr(0, 16)), std::string::npos) << "the receipt reached the log";
}

TEST_F(AppStorePurchaseTest, StoreClosedBeforeTheAnswerStillTellsTheGame)
{
    // The answer is held back for 300 ms, which leaves time to close the store while the request
    // is under way.
    gateway.enqueue("POST", kVerifyPath,
                    publishergateway::GatewayReply::json(200, R"({"status":1})").after(std::chrono::milliseconds(300)));
    pay(goods("6"));
    // Waits until the gateway has the request; letting go of the HUD sooner would test a store
    // closed before the verification.
    ASSERT_TRUE(drainUntil([&] { return verifyRequests() == 1; }));
    std::weak_ptr<AlertHud> gone = hud;
    auto keep = hud;
    hud.reset();
    keep.reset();
    // The test's own references are gone, so this also proves that the purchase does not keep the
    // HUD alive while it waits.
    ASSERT_TRUE(gone.expired());
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_TRUE(shownMessages().empty()) << "a toast without its store";
}

TEST_F(AppStorePurchaseTest, ReceiptIsJournalledBeforeTheVerificationGoesOut)
{
    std::size_t pendingWhenAsked = 0;
    // The handler runs when the request arrives and reads the journal's file from the disk rather
    // than the journal in memory, because the file is what a restart would find.
    gateway.setHandler("POST", kVerifyPath, [&](const publishergateway::GatewayRequest &) {
        pendingWhenAsked = TZMGPendingPaymentJournal::parse([] {
                               std::ifstream in(TZMGPendingPaymentJournal::path(), std::ios::binary);
                               return std::string(std::istreambuf_iterator<char>(in), {});
                           }())
                               .entries.size();
        return publishergateway::GatewayReply::json(200, R"({"status":1})");
    });
    pay(goods("6"));
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    // One entry on disk at that moment means that the receipt was written before it was sent. The
    // count stays 0, and fails here, if the write comes later.
    EXPECT_EQ(pendingWhenAsked, 1u);
}

TEST_F(AppStorePurchaseTest, FailedVerificationsShowTheMessageOrTheAlertAndKeepUndecidedReceipts)
{
    using R = publishergateway::GatewayReply;
    struct Case
    {
        const char *name;
        R reply;
        std::string shown; // the HUD call after hiding the overlay
        bool kept;         // still pending afterwards
    };
    // An error_code, under status 400 or 200, is a definite refusal and ends the receipt; without
    // one the receipt is kept, whatever the message says. A client message is shown as a toast. A
    // 400 without one gives the network alert, and a 500 or an unreadable 200 gives the general
    // network text.
    const Case cases[] = {
        {"400 refusal with message", R::json(400, R"({"error_code":"E41","client_message":"订单无效"})"),
         "toast 订单无效 2.0", false},
        {"400 refusal without message", R::json(400, R"({"error_code":"E42"})"), "networkAlert", false},
        {"400 without code or message", R::json(400, R"({"sys_message":"busy"})"), "networkAlert", true},
        {"500", R::raw(500, "oops"), "toast 网络错误，请稍后重试。 2.0", true},
        {"200 not JSON", R::raw(200, "OK"), "toast 网络错误，请稍后重试。 2.0", true},
        {"200 empty", R::raw(200, ""), "toast 网络错误，请稍后重试。 2.0", true},
        {"200 with error_code", R::json(200, R"({"error_code":"E43","client_message":"拒绝"})"), "toast 拒绝 2.0",
         false},
        {"200 with message only", R::json(200, R"({"client_message":"稍后再试"})"), "toast 稍后再试 2.0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hud->calls.clear();
        // The gateway's request log goes on through the cases, so the wait below asks for more
        // requests than there were before this one.
        const std::size_t before = verifyRequests();
        gateway.enqueue("POST", kVerifyPath, c.reply);
        pay(goods("6"));
        // The two loading calls come before the outcome, so the wait goes on until the last call
        // is something else.
        ASSERT_TRUE(drainUntil([&] { return verifyRequests() > before && !hud->calls.empty() &&
                                            hud->calls.back() != "showLoadingAnimation" &&
                                            hud->calls.back() != "hideAllLoadingAnimation"; }));
        EXPECT_EQ(hud->calls.back(), c.shown);
        // Holds for status 200 as well: the status alone does not make a payment count as made.
        EXPECT_TRUE(delegate->calls.empty()) << "a failed verification counted as paid";
        const auto unfinished = InAppStore::shared().unfinishedTransactions();
        // The journal and the store must agree: a receipt still pending keeps its transaction
        // unfinished, and a refused one ends both.
        EXPECT_EQ(journal().entries().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(unfinished.size(), c.kept ? 1u : 0u);
        // Each case starts from an empty journal and store.
        for (const auto &entry : journal().entries())
            journal().remove(entry.key);
        // Finishes what an undecided case left open, as its transaction would otherwise be counted
        // in the next case.
        for (const auto &transaction : unfinished)
            InAppStore::shared().finishTransaction(transaction.identifier);
    }
}

TEST_F(AppStorePurchaseTest, RetrySendsTheSameReceiptAndNeverBuysAgain)
{
    // A 400 without an error_code is undecided and shows the alert: the receipt is kept, and the
    // test gets a retry to press.
    gateway.enqueue("POST", kVerifyPath, publishergateway::GatewayReply::json(400, R"({"sys_message":"busy"})"));
    pay(goods("6"));
    ASSERT_TRUE(drainUntil([&] { return static_cast<bool>(hud->retry); }));
    ASSERT_EQ(journal().entries().size(), 1u);

    gateway.enqueue("POST", kVerifyPath, publishergateway::GatewayReply::json(200, R"({"status":1})"));
    hud->retry();
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    const auto requests = verifyRequestLog();
    ASSERT_EQ(requests.size(), 2u);
    // The whole body is the same, not just the receipt, so the gateway can take the second request
    // for the same purchase.
    EXPECT_EQ(requests[1].body, requests[0].body);
    // The store was asked for a payment once; the retry went to the gateway alone and did not
    // charge the player again.
    EXPECT_EQ(InAppStore::shared().paymentRequests().size(), 1u);
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_TRUE(journal().entries().empty());
    EXPECT_TRUE(InAppStore::shared().unfinishedTransactions().empty());

    // A second press after the answer finds nothing to send.
    hud->retry();
    // The condition is never met, so this simply runs the queues for 200 ms, time enough for an
    // unwanted request to show itself.
    drainUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(verifyRequests(), 2u);
}

TEST_F(AppStorePurchaseTest, StoreFailuresShowTheAlertAndDisabledPaymentsDoNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> configure;
        std::string product;
    };
    // Four ways for the store to fail: the product lookup, the payment, the player's cancel and an
    // unknown product. The player sees the same alert for all of them, and no receipt exists to be
    // verified.
    const Case cases[] = {
        {"product request error", [] { InAppStore::shared().setProductRequestError("no store"); }, "com.vesk.d60"},
        {"payment error", [] { InAppStore::shared().setPaymentOutcome({"", "cancelled"}); }, "com.vesk.d60"},
        // The player cancels on the store's sheet (below).
        {"cancelled on the sheet", [] { InAppStore::shared().setAsksBeforeCharging(true); }, "com.vesk.d60"},
        {"invalid product id", [] {}, "com.vesk.unknown"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the alert of the case before, which would end the wait below at once.
        clearWindow();
        InAppStore::shared().resetForTesting();
        InAppStore::shared().setAsksBeforeCharging(false);
        InAppStore::shared().addProduct({"com.vesk.d60", "60 钻石", "6.00"});
        // Runs after the reset and the usual settings, so that what the case changes is still in
        // force when the payment starts.
        c.configure();
        hud->calls.clear();
        pay(goods("6", "钻石", c.product));
        // The condition also acts: while the store's sheet is up it presses cancel, which the
        // sheet case needs to go on. The other cases open no sheet and just wait for the alert.
        ASSERT_TRUE(drainUntil([] {
            if (const std::shared_ptr<host::PaySheet> sheet = InAppStore::shared().sheet())
                host::ui::Window::main().tap(*sheet->cancelButton());
            for (const auto &view : host::ui::Window::main().subviews())
                if (view->isKindOfClass("AlertView"))
                    return true;
            return false;
        }));
        std::shared_ptr<AlertView> alert;
        for (const auto &view : host::ui::Window::main().subviews())
            if (view->isKindOfClass("AlertView"))
                alert = std::static_pointer_cast<AlertView>(view);
        EXPECT_EQ(alert->title().value_or(""), "支付失败");
        EXPECT_EQ(alert->message().value_or(""), "无法登陆iTunes Store.");
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        EXPECT_EQ(hud->calls.front(), "showLoadingAnimation");
        // The overlay shown as the first call is taken down again, so the alert does not stand
        // over a loading screen.
        EXPECT_EQ(hud->calls.back(), "hideAllLoadingAnimation");
        EXPECT_FALSE(host::ui::Screen::networkActivityIndicatorVisible());
        EXPECT_EQ(verifyRequests(), 0u);
    }
    // The invalid identifier was still asked for.
    EXPECT_EQ(InAppStore::shared().paymentRequests(), std::vector<std::string>{"com.vesk.unknown"});

    clearWindow();
    hud->calls.clear();
    // With payments disabled the purchase ends before the overlay, the alert or the store's
    // request. The one payment request counted below is left from the unknown product.
    InAppStore::shared().setCanMakePayments(false);
    pay(goods("6"));
    drainUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(hud->calls.empty());
    EXPECT_TRUE(host::ui::Window::main().subviews().empty());
    EXPECT_EQ(InAppStore::shared().paymentRequests().size(), 1u);
}

TEST_F(AppStorePurchaseTest, StartUpResendVerifiesAKeptReceiptOnce)
{
    gateway.enqueue("POST", kVerifyPath, publishergateway::GatewayReply::raw(500, "down"));
    pay(goods("6"));
    // Waits for the claim as well as for the request: a receipt is claimed while its verification
    // runs, and a resend would pass over it until the claim is let go.
    ASSERT_TRUE(drainUntil([&] { return verifyRequests() == 1 && !journal().isClaimed(key()); }));
    ASSERT_EQ(journal().entries().size(), 1u);
    // The entry records the channel it was bought through, beside its receipt.
    EXPECT_EQ(journal().entries()[0].kind, "2001");

    // The SDK's start-up resend: once, quietly; success reaches the game and ends the receipt.
    gateway.enqueue("POST", kVerifyPath, publishergateway::GatewayReply::json(200, R"({"status":1})"));
    // The result is the number of receipts sent on their way. The second call gives 0, because the
    // first has claimed the receipt and not yet been answered.
    EXPECT_EQ(TZMGOrderVerifyManager::resendPendingPayments(), 1u);
    EXPECT_EQ(TZMGOrderVerifyManager::resendPendingPayments(), 0u) << "sent twice while the first runs";
    ASSERT_TRUE(drainUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(verifyRequests(), 2u);
    EXPECT_TRUE(journal().entries().empty());
    EXPECT_TRUE(InAppStore::shared().unfinishedTransactions().empty());
    // The resend used the kept receipt; the store was not asked for another payment.
    EXPECT_EQ(InAppStore::shared().paymentRequests().size(), 1u);
}

// The store screen as far as the own channel sees it: a HUD on a navigation stack.
class StoreScreen : public ViewController, public AlertHud
{
public:
    // The object handed over as the HUD is itself a screen on a navigation stack, which gives the
    // own channel a place to push its payment selection.
    static std::shared_ptr<StoreScreen> create() { return std::shared_ptr<StoreScreen>(new StoreScreen()); }
};

class OwnChannelPaymentTest : public AccountChannelTest
{
protected:
    void SetUp() override
    {
        AccountChannelTest::SetUp();
        dataSource->channel = std::string("4001");
        ASSERT_TRUE(TZMGGameInfo::sharedInstance()->setUserAccount(std::string("player@vesk")));
        store = StoreScreen::create();
        stack = NavigationController::create(store);
        // Replaces the plain root screen of the base fixture with the stack, whose bottom screen
        // is the store.
        host::ui::Window::main().setRootViewController(stack);
    }
    void TearDown() override
    {
        // This adapter's HUD is dropped here, as the base fixture drops that of the App Store
        // channel alone. The orientation goes back to 1 because one test turns the screen, and
        // that setting outlives the fixture.
        TZMGZarChannelSingleton::sharedInstance()->setHudDelegate({});
        host::ui::Screen::setStatusBarOrientation(1);
        AccountChannelTest::TearDown();
    }

    TZMGPaymentSelectionViewController *pushedSelection() const
    {
        // Two screens means the store with one other on top of it, so a selection pushed twice is
        // reported as null.
        return stack->viewControllers().size() == 2
                   ? dynamic_cast<TZMGPaymentSelectionViewController *>(stack->topViewController())
                   : nullptr;
    }

    std::shared_ptr<StoreScreen> store;
    std::shared_ptr<NavigationController> stack;
};

TEST_F(OwnChannelPaymentTest, CreatedOrderPushesPaymentSelectionOnTheStoreStack)
{
    book();
    auto item = goods("6");
    F::startPaymentWithGoodsInfoModel(item, store);
    ASSERT_TRUE(drainUntil([&] { return pushedSelection() != nullptr; }));
    const auto sent = publishergateway::parseJsonObject(gateway.requests().back().body);
    ASSERT_TRUE(sent);
    // The host's user id in both, never the account name.
    EXPECT_EQ((*sent)["user_id"], Json::Value(kUser));
    EXPECT_EQ((*sent)["account_id"], Json::Value(kUser));
    TZMGPaymentSelectionViewController *selection = pushedSelection();
    // An empty back style marks a selection pushed on a stack; the one shown without a store has
    // "dismiss".
    EXPECT_EQ(selection->backStyle, std::optional<std::string>(""));
    ASSERT_EQ(selection->toBePaidGoodsInfo, item);
    // The order id from the gateway is written into the caller's own model, the same object that
    // the selection screen holds.
    EXPECT_EQ(item->order_id(), Json::Value(book().orders().at(0).orderId));
    EXPECT_EQ(store->calls, (std::vector<std::string>{"showLoadingAnimation", "hideAllLoadingAnimation"}));
}

TEST_F(OwnChannelPaymentTest, FailedOrdersToastThenRefreshTheStoreTwoSecondsLater)
{
    using R = publishergateway::GatewayReply;
    struct Case
    {
        const char *name;
        R reply;
        std::string toast;
    };
    // The last case reports status 1 but brings no order id. There is nothing to pay for then, so
    // it is treated like a network error.
    const Case cases[] = {
        {"network error", R::raw(500, "down"), "toast 网络错误，请稍后重试。 2.0"},
        {"refusal", R::json(400, R"({"error_code":"30001","client_message":"商品已下架"})"), "toast 商品已下架 2.0"},
        {"created without an order id", R::json(200, R"({"status":1,"message":"ok"})"),
         "toast 网络错误，请稍后重试。 2.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store->calls.clear();
        refreshes->clear();
        gateway.enqueue("POST", kCreatePath, c.reply);
        F::startPaymentWithGoodsInfoModel(goods("6"), store);
        // Three calls make a failed order: the overlay shown, the overlay hidden, the toast. The
        // time read next is therefore that of the toast.
        ASSERT_TRUE(drainUntil([&] { return store->calls.size() >= 3; }));
        EXPECT_EQ(store->calls, (std::vector<std::string>{"showLoadingAnimation", "hideAllLoadingAnimation", c.toast}));
        const double failedAt = clock.nowSeconds();
        step(1.9);
        EXPECT_TRUE(refreshes->empty());
        step(0.2);
        ASSERT_EQ(refreshes->size(), 1u);
        // The clock moves in steps of 0.01 seconds, so the refresh may come up to one step late;
        // 0.011 allows for that and for rounding.
        EXPECT_NEAR((*refreshes)[0] - failedAt, 2.0, 0.011);
        EXPECT_EQ(stack->viewControllers().size(), 1u);
    }
}

TEST_F(OwnChannelPaymentTest, GoodsOfTypeThreeOpenNothing)
{
    book();
    auto item = goods("6");
    // A number here, against the text "3" further down: the type is compared as a number, so the
    // text counts as another type and the selection opens.
    item->setValue("type", 3);
    F::startPaymentWithGoodsInfoModel(item, store);
    ASSERT_TRUE(drainUntil([&] { return store->calls.size() >= 2; }));
    // The overlay is already hidden; this gives a selection pushed late another 100 ms to show
    // itself.
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(item->order_id().isNull()) << "the order was made";
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(store->calls.back(), "hideAllLoadingAnimation");

    // The text "3" is no number 3.
    auto text = goods("6", "钻石", "com.vesk.d61");
    text->setValue("type", "3");
    F::startPaymentWithGoodsInfoModel(text, store);
    ASSERT_TRUE(drainUntil([&] { return pushedSelection() != nullptr; }));
}

TEST_F(OwnChannelPaymentTest, WithoutAStoreTheSelectionFadesInOverTheRootScreen)
{
    setProfile("7.0"); // a 320 x 568 screen
    host::ui::Screen::setStatusBarOrientation(3);
    // Gives the store's view the shape of a turned screen, wider than high, which the selection's
    // frame is measured against below.
    store->view()->setFrame(host::ui::Rect{0, 0, 568, 320});
    book();
    F::startPaymentWithGoodsInfoModel(goods("6"), nullptr);
    // The root is a navigation controller: its top screen hosts the selection.
    ASSERT_TRUE(drainUntil([&] { return store->childViewControllers().size() == 2; }));
    // The first child is the store's blank screen, which stays without being put on view; the
    // second is the navigation controller made for the selection.
    auto *navigation = dynamic_cast<NavigationController *>(store->childViewControllers()[1].get());
    ASSERT_NE(navigation, nullptr);
    auto *selection = dynamic_cast<TZMGPaymentSelectionViewController *>(navigation->topViewController());
    ASSERT_NE(selection, nullptr);
    // Nothing was pushed, so going back has to dismiss the selection rather than pop it off the
    // stack.
    EXPECT_EQ(selection->backStyle, std::optional<std::string>("dismiss"));
    const host::ui::Rect frame = navigation->view()->frame();
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.width, 568);
    // The selection's view is a square of 568, as wide as the store's view and 568 - 320 = 248
    // points higher.
    EXPECT_EQ(frame.height, 568);
    EXPECT_EQ(navigation->view()->superview(), store->view().get());
    EXPECT_EQ(store->childViewControllers()[0]->view()->superview(), nullptr) << "the blank screen stays";
    ASSERT_EQ(navigation->view()->transitions().size(), 1u);
    EXPECT_EQ(navigation->view()->transitions()[0].kind, "fade");
    EXPECT_DOUBLE_EQ(navigation->view()->transitions()[0].duration, 0.5);
    // The store pushed nothing of its own.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    // With no HUD passed in, the store gets no loading overlay, although its screen hosts the
    // selection.
    EXPECT_TRUE(store->calls.empty());
}

} // namespace
