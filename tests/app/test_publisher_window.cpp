// The sample's publisher build as a person meets it: `vantor` with the publisher settings in a window on
// a virtual display, beside the loopback publisher gateway (the sample's publisher world) and developer
// server, seen only through what the X server shows and driven only through synthetic X input. On both
// channels, from an empty home: the publisher's login or registration, the game, the store from the
// sample's buy button, a payment (the web cashier, or the in-app store), its result and the credited
// order (on the App Store channel after the store's own sheet, where a cancel charges nothing), the top-up
// records, the logout, and on the own channel the curtain the game shows while nobody is logged in; and
// from a start that finds the login remembered, a work order filed with customer service. Each screen is
// a window golden under tests/fixtures/app/publisher/ (WindowGameTest.h says how they are compared and
// written); the messages that go by themselves are checked through the program's log. After a payment
// the gateway's order book holds the paid order credited once and the pending-payment journal is empty
// (DECISIONS D27); no password, token, sign or receipt is in the program's log (DECISIONS D30). A run
// killed between payment and verification is credited once when the program starts again. On the login,
// the editing keys mend a wrong account name through the desktop's clipboard. Each flow is a test of its own
// from its own start (a test case is a CTest entry of its own), so that they run side by side.
#include "PublisherDemo.h"
#include "WindowGameTest.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Core/TZMGBaseService.h"
#include "DeveloperServer.h"
#include "DeveloperStandIn.h"
#include "GatewayHelpers.h"
#include "PublisherGateway.h"
#include "PublisherRememberedLogin.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace windowgame;

// The phone `make run` shows: 320 x 480 points at scale 2 (the SDK's pictures are drawn for it). Places
// below are in points. The game's animations show faintly behind the dimmed backdrop of the SDK's
// screens, by less than the golden tolerance.
constexpr int kScale = 2;

class PublisherAtTheWindowTest : public WindowGameTest
{
protected:
    PublisherAtTheWindowTest() : WindowGameTest(kScale) {}

    void SetUp() override
    {
        WindowGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        world = std::make_unique<publishergateway::PublisherDemo>(gateway);
        ASSERT_TRUE(gateway.start());
    }

    void TearDown() override
    {
        WindowGameTest::TearDown();
        gateway.stop();
    }

    // The publisher build with `settings` (a settings file of the sample) on the test's home.
    void launch(const std::string &settings)
    {
        const std::string root = gateway.baseUrl() + "/";
        WindowGameTest::launch({"--info-plist", std::string(VANTOR_SAMPLE_DIR) + "/" + settings,
                                "--developer-server", "127.0.0.1:" + std::to_string(developer.port()),
                                "--publisher-gateway", root, "--publisher-billing", root,
                                "--publisher-test-gateway", root, "--publisher-test-billing", root,
                                "--publisher-web-pages", root});
    }

    // The publisher build with `settings` on a home that remembers the demo account's login, as a start
    // after an earlier login finds it: the automatic login takes the player into the game.
    void launchLoggedIn(const std::string &settings)
    {
        std::string error;
        ASSERT_TRUE(publishergateway::rememberDemoLogin(*world, home, error)) << error;
        ASSERT_NO_FATAL_FAILURE(launch(settings));
        ASSERT_TRUE(showing("game", gameMasks())) << readAll(log);
    }

    // The window shows the golden of `screen` outside `masks`.
    ::testing::AssertionResult showing(const std::string &screen, const std::vector<Area> &masks = {})
    {
        return showsGolden("app/publisher/" + screen + ".png", masks);
    }

    // Until the gateway received a request to `path` (its number `count`, from 1).
    bool requested(const std::string &path, std::size_t count = 1)
    {
        return waitFor([&] {
            std::size_t seen = 0;
            for (const auto &request : gateway.requests())
                seen += request.path == path;
            return seen >= count;
        }, 60);
    }


    // The book holds `orderId`, the first goods bought by `userId` today, in `status`: Paid, or Credited
    // once, as a verification leaves it.
    void addFirstGoodsOrder(const std::string &orderId, const std::string &userId, int status)
    {
        publishergateway::BookOrder order;
        order.orderId = orderId;
        order.userId = order.accountId = userId;
        order.goodsId = "g60";
        order.goodsRegisterId = "org.vantor.sample.gems60";
        order.goodsName = "60钻石";
        order.goodsNumber = "1";
        order.priceFen = 600;
        order.createDate = publishergateway::localTimeText();
        order.status = status;
        order.verifications = order.credits = status == publishergateway::BookOrder::Credited ? 1 : 0;
        world->book().addOrder(order);
    }

    // The order the own channel's first payment makes, and the journal a kill on its result screen leaves:
    // the verification of that order by the demo account's user, the first goods at its price.
    static constexpr const char *kPaidOrder = "VK0000000001";
    std::vector<TZMGPendingPaymentJournal::Entry> paidOrderJournal() const
    {
        const std::string user = world->accounts().account(publishergateway::kDemoAccount)->uid;
        Json::Value params(Json::objectValue);
        params["account_id"] = params["user_id"] = user;
        params["goods_register_id"] = "org.vantor.sample.gems60";
        params["group_id"] = "1";
        params["receipt"] = TZMGOrderVerifyManager::receiptWith(kPaidOrder, TZMGAmount::fromFen(600),
                                                               std::string("org.vantor.sample.gems60"));
        return {TZMGPendingPaymentJournal::Entry{kPaidOrder, TZMGPendingPaymentJournal::kOrderKind, params, "60钻石"}};
    }
    std::string journalPath() const { return home + "/Library/" + TZMGPendingPaymentJournal::kFileName; }

    // The home and the book as a run that paid for the first goods and ended before the verification's
    // answer leaves them: the demo account's login remembered, the order journalled, and in the book
    // `status` (Paid when no verification reached the gateway, Credited when one did).
    void leaveAJournalledPaidOrder(int status)
    {
        std::string error;
        ASSERT_TRUE(publishergateway::rememberDemoLogin(*world, home, error)) << error;
        addFirstGoodsOrder(kPaidOrder, world->accounts().account(publishergateway::kDemoAccount)->uid, status);
        std::filesystem::create_directories(home + "/Library");
        std::ofstream(journalPath(), std::ios::binary) << TZMGPendingPaymentJournal::serialize(paidOrderJournal());
    }

    // The orders the book credited, and the pending-payment journal of the home.
    std::vector<publishergateway::BookOrder> creditedOrders() const { return world->book().creditedOrders(); }
    std::size_t journalEntries() const
    {
        const std::string bytes = readAll(journalPath());
        return TZMGPendingPaymentJournal::parse(bytes).entries.size();
    }

    // DECISIONS D30: the program's log holds none of `secrets`, no request's sign and no receipt it sent.
    void expectLogKeepsSecrets(std::vector<std::string> secrets) const
    {
        for (const std::string &secret : gateway.signsAndReceipts())
            secrets.push_back(secret);
        const std::string said = readAll(log);
        ASSERT_FALSE(said.empty());
        for (const std::string &secret : secrets) {
            ASSERT_FALSE(secret.empty());
            EXPECT_EQ(said.find(secret), std::string::npos) << "the log shows \"" << secret << "\"";
        }
    }

    // The same for the demo account's password and token and the app's secret.
    void expectLogKeepsTheDemoSecrets() const
    {
        expectLogKeepsSecrets({publishergateway::kDemoPassword, publishergateway::kAppSecret,
                               world->accounts().account(publishergateway::kDemoAccount)->token});
    }

    // ---- What a person does, screen by screen ------------------------------------------------------

    // The publisher's login as the start shows it, once the gateway's maintenance map is in.
    void waitForTheLogin()
    {
        ASSERT_TRUE(requested("/gateway/vesk/sys/maintainmap/query.json")) << readAll(log);
        ASSERT_TRUE(showing("login"));
    }

    // The publisher's login with the demo account; the game starts.
    void logIn()
    {
        ASSERT_NO_FATAL_FAILURE(waitForTheLogin());
        tap(150, 135);
        input.type(publishergateway::kDemoAccount);
        tap(150, 179);
        input.type(publishergateway::kDemoPassword);
        ASSERT_TRUE(showing("login-typed"));
        tap(160, 230);
        ASSERT_TRUE(requested("/gateway/vesk/user/login.json")) << readAll(log);
        ASSERT_TRUE(showing("game", gameMasks())) << readAll(log);
    }

    // The menu's buy button: the store with its goods.
    void openStore()
    {
        tap(60, 207);
        ASSERT_TRUE(showing("store"));
    }

    // The own channel: the first goods, whose order the store makes; the payment methods to choose from.
    // Answers the order.
    std::string chooseTheFirstGoods()
    {
        tap(64, 185);
        EXPECT_TRUE(showing("selection"));
        return world->book().orders().empty() ? std::string() : world->book().orders().back().orderId;
    }

    // The own channel: the first goods, 支付宝 (the cashier's form submits itself to the payment company's
    // page), its 确认付款: the result screen says the order is paid. Answers the order.
    std::string payByCashier()
    {
        const std::string orderId = chooseTheFirstGoods();
        if (orderId.empty())
            return orderId;
        tap(160, 89);
        EXPECT_TRUE(showing("cashier"));
        tap(160, 208);
        EXPECT_TRUE(showing("result"));
        return orderId;
    }

    // The store's top-up records (`golden`), back to the store, the store closed.
    void recordsAndBackToTheGame(const std::string &golden)
    {
        tap(270, 98);
        // The order's day and time are today's.
        ASSERT_TRUE(showing(golden, {{0, 78, 320, 28}, {0, 126, 48, 24}}));
        tap(20, 42);
        ASSERT_TRUE(showing("store"));
        tap(290, 40);
        ASSERT_TRUE(showing("game", gameMasks()));
    }

    // The own channel's game after the login, and customer service from its menu.
    void openTheServiceForm()
    {
        ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
        ASSERT_NO_FATAL_FAILURE(logIn());
        tap(160, 207);
        ASSERT_TRUE(showing("service"));
    }

    // Customer service from the menu: a question of the second type, described, filed; the query
    // screen lists it; back to the game.
    void fileWorkOrder()
    {
        tap(160, 207);
        ASSERT_TRUE(showing("service"));
        tap(160, 92);
        ASSERT_TRUE(showing("question-types"));
        tap(160, 404);
        tap(284, 241);
        tap(160, 190);
        input.type("I cannot see my role");
        ASSERT_TRUE(showing("service-filled"));
        // 我要反馈 lies under the keyboard: it goes first.
        press(XK_Escape);
        const std::size_t before = world->workOrders().workOrders().size();
        tap(160, 342);
        ASSERT_TRUE(waitFor([&] { return world->workOrders().workOrders().size() == before + 1; }, 30));
        EXPECT_EQ(world->workOrders().workOrders().back().content, "Icannotseemyrole");
        EXPECT_EQ(world->workOrders().workOrders().back().type, 2);
        EXPECT_TRUE(showsMessage("提交成功，我们会尽快处理。", "filed"));
        ASSERT_TRUE(showing("work-orders", {{0, 120, 320, 28}, {0, 168, 48, 24}}));
        tap(20, 42);
        ASSERT_TRUE(showing("service-filed"));
        tap(20, 42);
        ASSERT_TRUE(showing("game", gameMasks()));
    }

    // The publisher build with `settings`: the login, a work order filed, the game closed.
    void fileAWorkOrderAfterTheLogin(const std::string &settings)
    {
        ASSERT_NO_FATAL_FAILURE(launch(settings));
        ASSERT_NO_FATAL_FAILURE(logIn());
        ASSERT_NO_FATAL_FAILURE(fileWorkOrder());
        expectLogKeepsTheDemoSecrets();
        EXPECT_EQ(closeAndWait(), 0) << readAll(log);
    }

    // The menu's log out: the publisher's login again, the last account's name filled in.
    void logOut(const std::string &golden)
    {
        tap(260, 207);
        ASSERT_TRUE(showing(golden));
    }

    // The publisher build with `settings` from an empty home, and the login's 一秒注册: the registration,
    // with a name the gateway proposes.
    void openTheRegistration(const std::string &settings)
    {
        ASSERT_NO_FATAL_FAILURE(launch(settings));
        ASSERT_NO_FATAL_FAILURE(waitForTheLogin());
        tap(160, 272);
        ASSERT_TRUE(requested("/gateway/vesk/user/autoCreateCn.json")) << readAll(log);
        ASSERT_TRUE(showing("register"));
    }

    // The App Store channel from an empty home: 一秒注册, where the gateway proposes a name; a password;
    // registered and in the game.
    void registerOnTheAppStoreChannel()
    {
        ASSERT_NO_FATAL_FAILURE(openTheRegistration("Info-appstore.plist"));
        tap(170, 210);
        input.type("Secret77x");
        // 进入游戏 lies under the keyboard: it goes first.
        press(XK_Escape);
        tap(160, 300);
        ASSERT_TRUE(requested("/gateway/vesk/user/autoLogin.json")) << readAll(log);
        ASSERT_TRUE(showsMessage("恭喜您，注册成功", "registered"));
        ASSERT_TRUE(showing("game", gameMasks())) << readAll(log);
        ASSERT_EQ(world->accounts().account("vantor1002").has_value(), true) << "the proposed name was registered";
    }

    // Where the menu's game animates or notes what happened.
    static std::vector<Area> gameMasks() { return {{0, 0, 320, 192}, {0, 372, 320, 108}}; }

    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn{developer};
    publishergateway::PublisherGateway gateway;
    std::unique_ptr<publishergateway::PublisherDemo> world;
};

// On the own channel the payment methods this platform cannot pay with say so, and the choice stays up.
TEST_F(PublisherAtTheWindowTest, OwnChannelSaysWhichPaymentMethodsThisPlatformCannotPayWith)
{
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(openStore());
    ASSERT_FALSE(chooseTheFirstGoods().empty());
    tap(160, 189);
    EXPECT_TRUE(showsMessage("本平台暂不支持此支付方式", "unavailable"));
    EXPECT_TRUE(showing("selection")) << "the message went by itself";
    EXPECT_TRUE(creditedOrders().empty());
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

TEST_F(PublisherAtTheWindowTest, OwnChannelFromAnEmptyHomeThroughAPaymentToItsCredit)
{
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(openStore());
    const std::string orderId = payByCashier();
    ASSERT_FALSE(orderId.empty());
    EXPECT_EQ(world->book().order(orderId)->status, publishergateway::BookOrder::Paid);
    EXPECT_EQ(journalEntries(), 1u) << "the paid order is journalled before verification";

    // 返回游戏: verified, credited once, said so, and back in the store.
    tap(160, 249);
    ASSERT_TRUE(showsMessage("充值成功，获得60钻石", "credited"));
    ASSERT_TRUE(waitFor([&] { return world->book().order(orderId)->credits == 1 && journalEntries() == 0; }, 30));
    ASSERT_TRUE(showing("store"));

    EXPECT_EQ(creditedOrders().size(), 1u);
    EXPECT_EQ(journalEntries(), 0u);
    expectLogKeepsTheDemoSecrets();
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The own channel's logout: the login again, and, closed with its close button, the curtain over the game.
TEST_F(PublisherAtTheWindowTest, OwnChannelFromTheLogoutToTheCurtain)
{
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(logOut("login-again"));

    // The login closed with its close button: the curtain over the game says nobody is logged in and
    // offers the login again.
    tap(303, 26);
    ASSERT_TRUE(showing("curtain"));
    // A click in the middle, where the menu's Pets button lies under the curtain, then the curtain's
    // button: the login comes back. Closed once more, the curtain is still there: the first click reached
    // nothing under it (the Pets screen would have replaced the menu and its curtain).
    tap(160, 245);
    tap(216, 165);
    ASSERT_TRUE(showing("login-again"));
    tap(303, 26);
    ASSERT_TRUE(showing("curtain"));

    expectLogKeepsTheDemoSecrets();
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The own channel's top-up records list the player's credited order, as a payment leaves it in the book.
TEST_F(PublisherAtTheWindowTest, OwnChannelTopUpRecordsListACreditedOrder)
{
    addFirstGoodsOrder("VK0000000001", world->accounts().account(publishergateway::kDemoAccount)->uid,
                       publishergateway::BookOrder::Credited);
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(openStore());
    ASSERT_NO_FATAL_FAILURE(recordsAndBackToTheGame("records"));
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// On the own channel, a work order filed with customer service.
TEST_F(PublisherAtTheWindowTest, OwnChannelThroughAWorkOrder)
{
    fileAWorkOrderAfterTheLogin("Info-publisher.plist");
}

TEST_F(PublisherAtTheWindowTest, AppStoreChannelFromAnEmptyHomeThroughACancelledPurchase)
{
    ASSERT_NO_FATAL_FAILURE(registerOnTheAppStoreChannel());
    // Buy: the first goods. The in-app store asks first, with the goods' name and price; cancelled there,
    // nothing is charged and the channel says the payment failed.
    ASSERT_NO_FATAL_FAILURE(openStore());
    tap(64, 185);
    ASSERT_TRUE(showing("appstore-sheet"));
    tap(160, 441);
    ASSERT_TRUE(showing("appstore-failed"));
    EXPECT_TRUE(creditedOrders().empty());
    for (const auto &request : gateway.requests())
        EXPECT_NE(request.path, "/gateway/vesk/order/verify.json") << "a cancelled purchase was sent to verify";
    tap(160, 285);
    ASSERT_TRUE(showing("store"));
    EXPECT_TRUE(creditedOrders().empty());
    EXPECT_EQ(journalEntries(), 0u);
    expectLogKeepsSecrets({"Secret77x", world->accounts().account("vantor1002")->token});
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

TEST_F(PublisherAtTheWindowTest, AppStoreChannelFromAnEmptyHomeThroughAPurchaseToItsCredit)
{
    ASSERT_NO_FATAL_FAILURE(registerOnTheAppStoreChannel());
    // Buy: the first goods, asked by the in-app store and paid: its receipt verified and credited once.
    ASSERT_NO_FATAL_FAILURE(openStore());
    tap(64, 185);
    ASSERT_TRUE(showing("appstore-sheet"));
    tap(160, 389);
    ASSERT_TRUE(showsMessage("支付成功", "appstore-paid"));
    ASSERT_TRUE(waitFor([&] { return creditedOrders().size() == 1 && journalEntries() == 0; }, 30));
    EXPECT_EQ(creditedOrders()[0].goodsRegisterId, "org.vantor.sample.gems60");
    EXPECT_FALSE(creditedOrders()[0].storeTransaction.empty());
    ASSERT_TRUE(showing("store"));

    EXPECT_EQ(creditedOrders().size(), 1u);
    EXPECT_EQ(creditedOrders()[0].credits, 1);
    EXPECT_EQ(journalEntries(), 0u);
    expectLogKeepsSecrets({"Secret77x", world->accounts().account("vantor1002")->token});
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The App Store channel's top-up records list the player's credited purchase, as a verified receipt
// leaves it in the book.
TEST_F(PublisherAtTheWindowTest, AppStoreChannelTopUpRecordsListACreditedPurchase)
{
    ASSERT_NO_FATAL_FAILURE(registerOnTheAppStoreChannel());
    addFirstGoodsOrder("AS0000000001", world->accounts().account("vantor1002")->uid,
                       publishergateway::BookOrder::Credited);
    ASSERT_NO_FATAL_FAILURE(openStore());
    ASSERT_NO_FATAL_FAILURE(recordsAndBackToTheGame("records-appstore"));
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The App Store channel's logout: the login again, with the registered name.
TEST_F(PublisherAtTheWindowTest, AppStoreChannelFromARegistrationToTheLogout)
{
    ASSERT_NO_FATAL_FAILURE(registerOnTheAppStoreChannel());
    ASSERT_NO_FATAL_FAILURE(logOut("login-registered"));
    expectLogKeepsSecrets({"Secret77x", world->accounts().account("vantor1002")->token});
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The App Store channel's game as a later start finds it, the login remembered.
TEST_F(PublisherAtTheWindowTest, AppStoreChannelFromARememberedLoginToTheGame)
{
    ASSERT_NO_FATAL_FAILURE(launchLoggedIn("Info-appstore.plist"));
    expectLogKeepsTheDemoSecrets();
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// On the App Store channel, a work order filed with customer service.
TEST_F(PublisherAtTheWindowTest, AppStoreChannelThroughAWorkOrder)
{
    fileAWorkOrderAfterTheLogin("Info-appstore.plist");
}

// The keys and the wheel as a person uses them on the login: Return in the account field (its return key
// is Done) ends editing there, so the next picture shows no caret in it; Tab from nothing edited reaches
// the account field, Tab again the password. Keys and turns sent while the login gives way to the game go
// to the one that is up.
TEST_F(PublisherAtTheWindowTest, KeysAndTheWheelOnTheLogin)
{
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(waitForTheLogin());
    // The account field's row, in points.
    const Area accountRow{75, 125, 170, 20};
    tap(150, 135);
    input.type(publishergateway::kDemoAccount);
    // Waited for: a busy machine may hold the picture still for a while before the game reads the click.
    ASSERT_TRUE(waitFor([&] { return showsKeyboardPanel(capture(), kScale); }, 30))
        << "no keyboard panel while the account is typed";
    const host::RgbaImage typing = settledCapture();
    ASSERT_TRUE(showsCaret(typing, kScale, accountRow)) << "no caret while the account is typed";
    press(XK_Return);
    // The first picture in which the keyboard has begun to go: the field gave up the keys with it.
    host::RgbaImage returned;
    ASSERT_TRUE(waitFor([&] { return !showsKeyboardPanel(returned = capture(), kScale); }, 30))
        << "Return kept the keyboard";
    EXPECT_FALSE(showsCaret(returned, kScale, accountRow)) << "the caret stayed after Return";

    press(XK_Tab);
    press(XK_Tab);
    input.type(publishergateway::kDemoPassword);
    ASSERT_TRUE(showing("login-typed")) << "the password went to its field";
    tap(160, 230);
    // While the login gives way to the game.
    turnWheel(160, 300, 20);
    press(XK_Tab);
    press(XK_Escape);
    ASSERT_TRUE(requested("/gateway/vesk/user/login.json")) << readAll(log);
    ASSERT_TRUE(showing("game", gameMasks())) << readAll(log);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// On the Service form the phone field lifts the form over the keyboard panel, and Escape, then the panel's
// own key, put the problem type and the description back where they were.
TEST_F(PublisherAtTheWindowTest, EscapeAndThePanelsKeyLowerTheServiceForm)
{
    ASSERT_NO_FATAL_FAILURE(openTheServiceForm());
    tap(160, 285);
    ASSERT_TRUE(showing("service-phone"));
    press(XK_Escape);
    ASSERT_TRUE(showing("service")) << "Escape";
    tap(160, 285);
    ASSERT_TRUE(showing("service-phone"));
    tap(160, 446);
    ASSERT_TRUE(showing("service")) << "the panel's hide key";
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The wheel scrolls the Service form a notch (40 points), and a burst of 200 stops at its end (44 points
// down).
TEST_F(PublisherAtTheWindowTest, TheWheelScrollsTheServiceFormToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(openTheServiceForm());
    turnWheel(160, 300, 1);
    ASSERT_TRUE(showing("service-scrolled"));
    turnWheel(160, 300, 200);
    ASSERT_TRUE(showing("service-scrolled-end"));
    turnWheel(160, 300, -200);
    ASSERT_TRUE(showing("service"));
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// Typed into the Service form's description, Tab to the phone field: the form rises as for a click there,
// the description's lines above the form's top. Shift+Tab brings the description back into sight, and the
// letter typed next lands in it. Turns and Tab sent while the form gives way to the game go to the game.
TEST_F(PublisherAtTheWindowTest, TabAndShiftTabOnTheServiceFormBringEachFieldIntoSight)
{
    ASSERT_NO_FATAL_FAILURE(openTheServiceForm());
    tap(160, 190);
    input.type("No gems");
    press(XK_Tab);
    ASSERT_TRUE(showing("service-phone")) << "Tab to the phone field";
    press(XK_Tab, true);
    input.type("!");
    ASSERT_TRUE(showing("service-description-typed")) << "Shift+Tab back to the description";
    press(XK_Escape);

    // Back to the game while the wheel turns and Tab is pressed over the form that goes.
    tap(20, 42);
    turnWheel(160, 300, 20);
    press(XK_Tab);
    ASSERT_TRUE(showing("game", gameMasks())) << readAll(log);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The editing keys on the login, as a person mends a wrong name: Ctrl+A and the demo account typed over
// it; then Ctrl+A and Ctrl+X take the name out to the desktop's clipboard, where another program finds it,
// and Ctrl+V brings it back. Tab, the password and 登录 log the demo account in: the gateway is asked for
// exactly that name. (Return in the password field only hides the keyboard.)
TEST_F(PublisherAtTheWindowTest, TheEditingKeysMendTheAccountThroughTheDesktopsClipboard)
{
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(waitForTheLogin());
    tap(150, 135);
    input.type("wrongname");
    pressWithControl(XK_a);
    input.type(publishergateway::kDemoAccount);
    pressWithControl(XK_a);
    pressWithControl(XK_x);
    ASSERT_TRUE(waitFor([&] { return input.clipboardText(1) == std::optional<std::string>(publishergateway::kDemoAccount); }, 30))
        << "the cut name is not on the desktop's clipboard";
    pressWithControl(XK_v);
    press(XK_Tab);
    input.type(publishergateway::kDemoPassword);
    ASSERT_TRUE(showing("login-typed"));
    tap(160, 230);
    ASSERT_TRUE(requested("/gateway/vesk/user/login.json")) << readAll(log);
    std::optional<Json::Value> body;
    for (const auto &request : gateway.requests())
        if (request.path == "/gateway/vesk/user/login.json")
            body = TZMGBaseService::parseAnswer(request.body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["username"].asString(), publishergateway::kDemoAccount);
    ASSERT_TRUE(showing("game", gameMasks())) << readAll(log);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// Killed on the result screen, before 返回游戏 would verify: the order stays unverified, journalled as
// the next start finds it (paidOrderJournal).
TEST_F(PublisherAtTheWindowTest, AKillBetweenPaymentAndVerificationLeavesThePaidOrderJournalled)
{
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(openStore());
    const std::string orderId = payByCashier();
    ASSERT_FALSE(orderId.empty());
    ASSERT_EQ(world->book().order(orderId)->status, publishergateway::BookOrder::Paid);
    ASSERT_EQ(journalEntries(), 1u);

    killGame();
    EXPECT_EQ(world->book().order(orderId)->credits, 0);
    const auto kept = TZMGPendingPaymentJournal::parse(readAll(journalPath())).entries;
    ASSERT_EQ(kept.size(), 1u);
    const TZMGPendingPaymentJournal::Entry seeded = paidOrderJournal().at(0);
    EXPECT_EQ(kept[0].key, seeded.key);
    EXPECT_EQ(kept[0].kind, seeded.kind);
    EXPECT_EQ(kept[0].goodsName, seeded.goodsName);
    for (const char *member : {"account_id", "user_id", "goods_register_id", "group_id", "receipt"})
        EXPECT_EQ(kept[0].params[member], seeded.params[member]) << member;
    const publishergateway::BookOrder order = *world->book().order(orderId);
    EXPECT_EQ(order.orderId, kPaidOrder);
    EXPECT_EQ(order.userId, world->accounts().account(publishergateway::kDemoAccount)->uid);
    EXPECT_EQ(order.goodsId, "g60");
    EXPECT_EQ(order.goodsRegisterId, "org.vantor.sample.gems60");
    EXPECT_EQ(order.priceFen, 600);
}

// Started again on a home a kill left between payment and verification (the journalled order, the saved
// login): the order is verified and credited once, and the saved login takes the player back into the game
// by itself.
TEST_F(PublisherAtTheWindowTest, AJournalledPaidOrderIsCreditedOnceAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(leaveAJournalledPaidOrder(publishergateway::BookOrder::Paid));
    const std::size_t logins = developer.requestsTo("/user/autoLogin").size();
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_TRUE(waitFor([&] { return world->book().order(kPaidOrder)->credits == 1 && journalEntries() == 0; }, 60))
        << readAll(log);
    ASSERT_TRUE(waitFor([&] { return developer.requestsTo("/user/autoLogin").size() > logins; }, 60))
        << readAll(log);
    ASSERT_TRUE(showing("game", gameMasks())) << readAll(log);
    EXPECT_EQ(world->book().order(kPaidOrder)->credits, 1);
    EXPECT_EQ(creditedOrders().size(), 1u);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The phone registration asks for an SMS code and its button counts down the minute before another may be
// asked for, on a timer source of the global queue; the window closed then ends the game at once, the
// countdown's worker with it.
TEST_F(PublisherAtTheWindowTest, ClosingTheWindowWhileTheSmsCodeCountsDownEndsTheGameAtOnce)
{
    // 一秒注册, then its 手机 tab: the number, 获取验证码.
    ASSERT_NO_FATAL_FAILURE(openTheRegistration("Info-publisher.plist"));
    tap(235, 86);
    settledCapture();
    tap(160, 140);
    input.type("13800138000");
    settledCapture();
    tap(160, 236);
    ASSERT_TRUE(requested("/gateway/vesk/account/cellphone/verify.json")) << readAll(log);
    // The countdown has started when the screen says to wait for the code.
    ASSERT_TRUE(logSays("host: message shown: 请稍候")) << readAll(log);
    closeEndsTheGameAtOnce();
}

// The window closed while the gateway holds its answer to a paid order's verification: the game ends at
// once, and the order, credited by the gateway, stays in the pending-payment journal as a kill would leave
// it (paidOrderJournal).
TEST_F(PublisherAtTheWindowTest, ClosingTheWindowWhileAPaymentIsVerifiedLeavesItJournalled)
{
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(openStore());
    const std::string orderId = payByCashier();
    ASSERT_FALSE(orderId.empty());
    ASSERT_EQ(journalEntries(), 1u);

    // 返回游戏 sends the order for verification; the gateway credits it but its answer is held.
    const std::string verify = "/gateway/vesk/order/verify.json";
    gateway.enqueue("POST", verify, publishergateway::GatewayReply::json(200, "{}").after(std::chrono::minutes(5)));
    tap(160, 249);
    ASSERT_TRUE(requested(verify)) << readAll(log);
    closeEndsTheGameAtOnce();
    EXPECT_EQ(journalEntries(), 1u) << "no answer came: the order stays journalled";
    EXPECT_EQ(world->book().order(orderId)->credits, 1);
    const auto kept = TZMGPendingPaymentJournal::parse(readAll(journalPath())).entries;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].key, orderId);
    EXPECT_EQ(kept[0].key, paidOrderJournal().at(0).key);
    EXPECT_EQ(kept[0].params["receipt"], paidOrderJournal().at(0).params["receipt"]);
}

// The next start after a verification whose answer never came (the order credited, still journalled):
// the journalled order is verified again, leaves the journal, and is not credited a second time.
TEST_F(PublisherAtTheWindowTest, AJournalledOrderTheGatewayCreditedIsNotCreditedAgainAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(leaveAJournalledPaidOrder(publishergateway::BookOrder::Credited));
    ASSERT_NO_FATAL_FAILURE(launch("Info-publisher.plist"));
    ASSERT_TRUE(waitFor([&] { return journalEntries() == 0; }, 60)) << readAll(log);
    ASSERT_TRUE(requested("/gateway/vesk/order/verify.json")) << readAll(log);
    EXPECT_EQ(world->book().order(kPaidOrder)->credits, 1);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

} // namespace
