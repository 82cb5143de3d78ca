// The payment manager against the loopback developer server: the price list, order requests handed to
// a recording payment delegate, and the stored missing orders posted until the server accepts them.
#include "StartupTestBase.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "defaults/UserDefaultsStore.h"
#include "dispatch/GlobalQueue.h"
#include "http/HttpClient.h"
#include "operation/PayInfo.h"
#include "operation/PayManager.h"
#include "ui/AlertView.h"
#include "UI/Login_Frame.h"
#include "ui/ProgressIndicator.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"
#include "support/ClientClosing.h"
#include "support/DescriptorsExhausted.h"
#include "support/FileUnreadable.h"

#include "LoopbackHttpServer.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using devserver::DeveloperServer;

namespace {

PayManager *payments()
{
    return PayManager::sharedPayManager();
}

const char *const kPrices =
    "[{\"productId\":\"gold30\",\"productName\":\"30金\",\"amount\":30.0,\"discount\":0.2,\"currency\":\"CNY\","
    "\"minQuantity\":1,\"maxQuantity\":5,\"priceType\":1,"
    "\"itemsPackage\":{\"packageDesc\":\"礼包\",\"items\":[{\"itemName\":\"剑\"},{\"itemName\":\"盾\",\"amount\":3}]}},"
    "{\"productId\":\"plain\",\"productName\":\"p\",\"amount\":30.0,\"discount\":0},"
    "{\"productId\":\"over\",\"productName\":\"o\",\"amount\":30.0,\"discount\":1.5},"
    "{\"productId\":\"twice\",\"productName\":\"first\",\"amount\":1.0},"
    "{\"productId\":\"twice\",\"productName\":\"second\",\"amount\":2.0}]";

Json::Value storedOrders()
{
    const CVText text = CVCommonUtils::getUserDefaultsForKey(PayManager::kMissingOrderKey);
    return text ? parseJsonText(*text) : Json::Value(Json::arrayValue);
}

class PayManagerTest : public StartupTestBase
{
protected:
    void SetUp() override
    {
        StartupTestBase::SetUp();
        configurePayments();
        screen = installStartScreen();
        payments()->reset();
        CVUserSession *session = CVUserSession::sharedInstance();
        session->setAuthValue(std::string("player@x"));
        session->setSdkUserId(std::string("sdk-7"));
        session->setAccessToken(std::string("tok-secret"));
        session->setRoleId(std::string("r9"));
        session->setAreaId(3);
    }
    void TearDown() override
    {
        payments()->reset();
        screen.reset();
        StartupTestBase::TearDown();
    }
    void configurePayments(const std::string &extra = std::string())
    {
        configureStartup("<key>Platform_Pay_Type</key><string>RecordingPayDelegate</string>\n" + extra);
    }
    void loadPrices()
    {
        Json::Value reply(Json::objectValue);
        reply["returnStatus"] = 0;
        reply["gamePrices"] = kPrices;
        Json::StreamWriterBuilder writer;
        server.setReply(CVWebApi::HTTP_GAMEPRICES_URL, Json::writeString(writer, reply));
        payments()->initGamePrices();
    }
    std::shared_ptr<host::ui::ProgressIndicator> indicator() const
    {
        return host::ui::ProgressIndicator::topIndicator(*screen->view());
    }
    PayInfo paid(const std::string &order)
    {
        PayInfo pay = PayManager::payInfoForPrice(payments()->gamePrices().at("gold30"));
        pay.orderNO = order;
        return pay;
    }
    // Saves the order "S1" and the login in the settings; answers the file's bytes.
    std::string storeAnOrderAndTheLogin()
    {
        loadPrices();
        payments()->recordOrderForPayInfo(paid("S1"), std::nullopt);
        CVUserSession::sharedInstance()->persistSession();
        return slurp(host::UserDefaultsStore::standard().filePath());
    }
    static std::string slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::shared_ptr<Login_Frame> screen;
};

} // namespace

TEST_F(PayManagerTest, ThePriceListIsReadAsTheServerSendsIt)
{
    EXPECT_FALSE(payments()->getGamePricesStr().has_value());
    loadPrices();
    EXPECT_EQ(payments()->getGamePricesStr(), std::string(kPrices));
    const auto &prices = payments()->gamePrices();
    ASSERT_EQ(prices.size(), 4u);

    struct Case
    {
        const char *id;
        int64_t priceFen;
        int64_t amountFen;
    };
    for (const Case &c : {Case{"gold30", 2400, 3000}, Case{"plain", 3000, 3000}, Case{"over", 3000, 3000}}) {
        const PayInfo pay = PayManager::payInfoForPrice(prices.at(c.id));
        EXPECT_EQ(pay.priceFen, c.priceFen) << c.id;
        EXPECT_EQ(pay.amountFen, c.amountFen) << c.id;
        EXPECT_EQ(pay.quantity, 1) << c.id;
        EXPECT_EQ(pay.srcNO, "r9") << c.id;
        EXPECT_EQ(pay.payDesc, prices.at(c.id).productName) << c.id;
        EXPECT_EQ(prices.at(c.id).currency, nullptr) << c.id;
    }
    EXPECT_EQ(prices.at("twice").productName, "second");

    const HGamePrice &gold = prices.at("gold30");
    EXPECT_DOUBLE_EQ(gold.price(), 24.0);
    EXPECT_EQ(gold.priceType.name(), "step");
    EXPECT_EQ(prices.at("plain").priceType.name(), "free");
    EXPECT_EQ(gold.minQuantity, 1);
    EXPECT_EQ(gold.maxQuantity, 5);
    EXPECT_EQ(gold.itemsPackage.packageDesc, "礼包");
    ASSERT_EQ(gold.itemsPackage.items.size(), 2u);
    EXPECT_EQ(gold.itemsPackage.items[0].amount, 1);
    EXPECT_EQ(gold.itemsPackage.items[1].amount, 3);

    // A registered currency is found by its code.
    payments()->initCurrency();
    payments()->initGamePrices();
    ASSERT_NE(payments()->gamePrices().at("gold30").currency, nullptr);
    EXPECT_EQ(payments()->gamePrices().at("gold30").currency->id, 888);

    // A list that does not parse leaves no product, and says so.
    server.setReply(CVWebApi::HTTP_GAMEPRICES_URL, "{\"returnStatus\":0,\"gamePrices\":\"[{\\\"productId\\\":\"}");
    payments()->initGamePrices();
    EXPECT_TRUE(payments()->gamePrices().empty());
    EXPECT_TRUE(logMentions("price list is not a JSON list"));
}

// Numbers at the ends of the double range are numbers: a list holding them anywhere is read, and the
// order's price is held to what a fen count can say. Beyond the range (1e309) no number is meant, and the
// list is refused.
TEST_F(PayManagerTest, APriceListWithNumbersAtTheEndsOfTheRangeIsRead)
{
    const struct
    {
        const char *element;
        bool read;
        int64_t priceFen;
    } cases[] = {
        {R"({"productId":"p","amount":1e300})", true, 90000000000000000LL},
        {R"({"productId":"p","amount":1e308,"discount":1e308})", true, 90000000000000000LL},
        {R"({"productId":"p","amount":-1e300})", true, -90000000000000000LL},
        {R"({"productId":"p","amount":6,"minQuantity":1e300,"maxQuantity":-1e308,"priceType":1e300,)"
         R"("itemsPackage":{"items":[{"itemName":"x","amount":1e300}]}})", true, 600},
        {R"({"productId":"p","amount":6},1e308,[1e300])", true, 600},
        {R"({"productId":"p","amount":1e309})", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        Json::Value reply(Json::objectValue);
        reply["returnStatus"] = 0;
        reply["gamePrices"] = std::string("[") + c.element + "]";
        server.setReply(CVWebApi::HTTP_GAMEPRICES_URL, Json::writeString(Json::StreamWriterBuilder(), reply));
        payments()->initGamePrices();
        ASSERT_EQ(payments()->gamePrices().count("p"), c.read ? 1u : 0u);
        if (c.read) {
            EXPECT_EQ(PayManager::payInfoForPrice(payments()->gamePrices().at("p")).priceFen, c.priceFen);
            EXPECT_EQ(payments()->gamePrices().at("p").minQuantity, 0);
        }
        EXPECT_EQ(logMentions("price list is not a JSON list"), !c.read);
    }
}

TEST_F(PayManagerTest, AnUnknownProductGoesToBuyAsNullAtOnce)
{
    loadPrices();
    for (const std::string id : {"", "nope"}) {
        payments()->payForProduct(id);
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"buy null"}) << id;
        EXPECT_EQ(indicator(), nullptr) << id;
    }
    settle();
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL).empty());
}

TEST_F(PayManagerTest, AKnownProductGetsAnOrderFromTheServer)
{
    loadPrices();
    server.setReply(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL, "{\"returnStatus\":0,\"orderNO\":\"A1\"}");
    payments()->payForProduct("gold30");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "获取支付信息...");
    EXPECT_EQ(payments()->getNowPayInfo(), nullptr);
    settle();
    EXPECT_EQ(indicator(), nullptr);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"buy A1 r9 gold30 2400"});

    const auto requests = server.requestsTo(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL);
    ASSERT_EQ(requests.size(), 1u);
    struct Field
    {
        const char *name;
        const char *value;
    };
    for (const Field &f : {Field{"productId", "gold30"}, Field{"productName", "30金"}, Field{"payDesc", "30金"},
                           Field{"srcNO", "r9"}, Field{"accountId", "player@x"}, Field{"quantity", "1"},
                           Field{"gameCode", "vt"}, Field{"area", "3"}})
        EXPECT_EQ(DeveloperServer::formField(requests[0], f.name), f.value) << f.name;

    // The current order is what buy saw; a channel's own order number replaces its source number.
    ASSERT_NE(payments()->getNowPayInfo(), nullptr);
    EXPECT_EQ(payments()->getNowPayInfo()->orderNO, "A1");
    CorvelDelegate::GetNowDelegate()->SetPlatOder("CH-5");
    EXPECT_EQ(payments()->getNowPayInfo()->srcNO, "CH-5");

    // No order number: the alert, no purchase.
    server.setReply(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL, "{\"returnStatus\":0,\"orderNO\":\"\"}");
    payments()->payForProduct("gold30");
    EXPECT_EQ(payments()->getNowPayInfo(), nullptr);
    settle();
    EXPECT_TRUE(takeCalls().empty());
    ASSERT_NE(frontAlert(), nullptr);
    EXPECT_EQ(frontAlert()->message(), "获取支付信息失败");
    frontAlert()->removeFromSuperview();

    // A service error: the tip.
    server.setReply(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL, "{\"returnStatus\":1,\"errorCode\":5,\"errorMessage\":\"x\"}");
    payments()->payForProduct("gold30");
    settle();
    EXPECT_TRUE(takeCalls().empty());
    for (const auto &shown : host::ui::ProgressIndicator::allIndicators(*screen->view()))
        EXPECT_NE(shown->text(), "获取支付信息...");
    ASSERT_NE(screen->progressTip(), nullptr);
    EXPECT_EQ(screen->progressTip()->text(), "网络连接错误");
    EXPECT_FALSE(logMentions("tok-secret"));
}

// The window closed while the order request waits for its reply: the close shuts the HTTP client, which
// ends the request, and that is no failure: no tip, no purchase, nothing logged.
TEST_F(PayManagerTest, AnOrderRequestTheWindowsCloseEndsShowsNoFailureAndLogsNothing)
{
    loadPrices();
    testsupport::ClientClosing closing;
    loopbackhttp::ScriptedReply reply{200, {}, "{\"returnStatus\":0,\"orderNO\":\"C3\"}"};
    reply.faults.holdReply = true;
    reply.faults.release = closing.release();
    server.setReply(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL, reply);
    payments()->payForProduct("gold30");
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL).size() == 1; }));
    host::HttpClient::closeForTermination();
    settle();
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(screen->progressTip(), nullptr);
    EXPECT_FALSE(logMentions("Exception Caught"));
}

TEST_F(PayManagerTest, AReplacedPurchaseDropsTheEarlierOrder)
{
    loadPrices();
    server.setReply(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL, "{\"returnStatus\":0,\"orderNO\":\"B2\"}");
    payments()->payForProduct("gold30");
    payments()->payForProduct("plain");
    settle();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"buy B2 r9 plain 3000"});
    EXPECT_EQ(payments()->getNowPayInfo()->productId, "plain");
    EXPECT_EQ(indicator(), nullptr);
}

TEST_F(PayManagerTest, MissingOrdersArePostedUntilTheServerAcceptsThem)
{
    loadPrices();
    server.setReply(CVWebApi::HTTP_SEND_CHARGE_URL, "{\"returnStatus\":1,\"errorCode\":2,\"errorMessage\":\"later\"}");
    payments()->recordOrderForPayInfo(paid("O1"), std::string("receipt-1"));
    payments()->rechargeOrders();
    settle();
    EXPECT_EQ(storedOrders().size(), 1u);
    ASSERT_EQ(server.requestsTo(CVWebApi::HTTP_SEND_CHARGE_URL).size(), 1u);

    server.setReply(CVWebApi::HTTP_SEND_CHARGE_URL, "{\"returnStatus\":0}");
    payments()->recordOrderForPayInfo(paid("O2"), std::nullopt);
    payments()->rechargeOrders();
    settle();
    const auto posts = server.requestsTo(CVWebApi::HTTP_SEND_CHARGE_URL);
    ASSERT_EQ(posts.size(), 3u);
    const std::vector<std::string> common = {"productId", "productName", "payDesc", "srcNO", "orderNO",
                                             "accountId", "quantity", "gameCode", "site", "channel",
                                             "appVersion", "gameVersion", "mode", "uniqueKey", "platform",
                                             "model", "systemVersion", "networkType", "appKey", "area"};
    for (size_t i = 1; i < 3; ++i) {
        std::vector<std::string> names;
        for (const auto &field : DeveloperServer::formFields(posts[i]))
            names.push_back(field.first);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = common;
        if (i == 1)
            expected.push_back("receipt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << i;
    }
    EXPECT_EQ(DeveloperServer::formField(posts[1], "orderNO"), "O1");
    EXPECT_EQ(DeveloperServer::formField(posts[1], "receipt"), "receipt-1");
    EXPECT_EQ(DeveloperServer::formField(posts[1], "accountId"), "sdk-7");
    EXPECT_EQ(DeveloperServer::formField(posts[1], "area"), "3");
    EXPECT_EQ(DeveloperServer::formField(posts[1], "mode"), "release");
    EXPECT_EQ(DeveloperServer::formField(posts[2], "orderNO"), "O2");
    EXPECT_EQ(storedOrders().size(), 0u);
    EXPECT_FALSE(logMentions("receipt-1"));

    // A reply that is not a definite success keeps the order; the pass goes on to the next.
    server.setReply(CVWebApi::HTTP_SEND_CHARGE_URL, "{\"ok\":true}");
    payments()->recordOrderForPayInfo(paid("O3"), std::nullopt);
    payments()->recordOrderForPayInfo(paid("O4"), std::nullopt);
    payments()->rechargeOrders();
    settle();
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_SEND_CHARGE_URL).size(), 5u);
    ASSERT_EQ(storedOrders().size(), 2u);
    EXPECT_EQ(storedOrders()[0]["orderNO"].asString(), "O3");
}

TEST_F(PayManagerTest, AnOrderStoredWhileTheServerIsDownSurvivesARestart)
{
    loadPrices();
    // A port nothing listens on: the post fails to connect.
    writeInfoPlist("<key>Platform_Host</key><string>127.0.0.1</string><key>Platform_Port</key><integer>1</integer>"
                   "<key>GameSet</key><dict><key>gameCode</key><string>vt</string><key>site</key><string>cn01</string>"
                   "<key>channel</key><string>appstore</string><key>appVersion</key><string>1.2.0</string></dict>");
    CVCommonData::sharedInstance()->initData();
    payments()->recordOrderForPayInfo(paid("D1"), std::nullopt);
    payments()->rechargeOrders();
    settle();
    EXPECT_TRUE(logMentions("connect error"));

    // As after a crash: what is on disk is all there is.
    host::UserDefaultsStore::standard().reload();
    configurePayments();
    ASSERT_EQ(storedOrders().size(), 1u);
    payments()->recordOrderForPayInfo(paid("D2"), std::nullopt);
    payments()->rechargeOrders();
    settle();
    const auto posts = server.requestsTo(CVWebApi::HTTP_SEND_CHARGE_URL);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(DeveloperServer::formField(posts[0], "orderNO"), "D1");
    EXPECT_EQ(DeveloperServer::formField(posts[1], "orderNO"), "D2");
    EXPECT_EQ(storedOrders().size(), 0u);
}

TEST_F(PayManagerTest, ChargesFromTwoThreadsLoseNoOrder)
{
    loadPrices();
    const PayInfo pay = paid("T");
    auto record = [&](const std::string &prefix) {
        for (int i = 0; i < 25; ++i) {
            PayInfo each = pay;
            each.orderNO = prefix + std::to_string(i);
            payments()->recordOrderForPayInfo(each, std::nullopt);
        }
    };
    std::thread a(record, "a");
    std::thread b(record, "b");
    a.join();
    b.join();
    EXPECT_EQ(storedOrders().size(), 50u);
}

TEST_F(PayManagerTest, AnUnreadableStoredListIsSetAsideAndTheNewOrderKept)
{
    loadPrices();
    CVCommonUtils::setUserDefaults(std::string("[{\"orderNO\":"), PayManager::kMissingOrderKey);
    payments()->recordOrderForPayInfo(paid("N1"), std::nullopt);
    ASSERT_EQ(storedOrders().size(), 1u);
    EXPECT_EQ(storedOrders()[0]["orderNO"].asString(), "N1");
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(PayManager::kUnreadableMissingOrderKey),
              std::string("[{\"orderNO\":"));
    EXPECT_TRUE(logMentions("do not read as a list"));

    // A write that fails is logged; the order stays in memory for the next write.
    const fs::path preferences = fs::path(homeDir) / "Library" / "Preferences";
    fs::remove_all(preferences);
    std::ofstream(preferences.string()) << "not a directory";
    payments()->recordOrderForPayInfo(paid("N2"), std::nullopt);
    EXPECT_TRUE(logMentions("the missing order N2 was not saved"));
    EXPECT_EQ(storedOrders().size(), 2u);
}

// The settings file cannot be opened when an order is recorded (the process is out of descriptors): it is
// left as it is, with the login and the order it holds, and the order recorded meanwhile joins them once
// the file reads.
TEST_F(PayManagerTest, AnOrderRecordedWhileTheSettingsCannotBeReadJoinsTheStoredOnes)
{
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    const std::string prefs = store.filePath();
    const std::string before = storeAnOrderAndTheLogin();
    const auto orderNumbers = [] {
        std::vector<std::string> numbers;
        for (const Json::Value &order : storedOrders())
            numbers.push_back(order["orderNO"].asString());
        return numbers;
    };

    // As a start that finds no descriptor free. The server goes first: its threads close their connections
    // when they like, and a descriptor freed meanwhile would let the write through.
    server.http().stop();
    store.reload();
    {
        testsupport::DescriptorsExhausted exhausted;
        ASSERT_TRUE(exhausted.active());
        payments()->recordOrderForPayInfo(paid("N1"), std::nullopt);
    }
    EXPECT_TRUE(logMentions("the missing order N1 was not saved")) << ::testing::PrintToString(logLines());
    EXPECT_TRUE(slurp(prefs) == before) << "the file is as it was";
    host::UserDefaultsStore nextStart(prefs);
    EXPECT_EQ(nextStart.stringForKey(CVUserSession::kAccessTokenKey), std::string("tok-secret"));
    EXPECT_NE(nextStart.stringForKey(PayManager::kMissingOrderKey).value_or("").find("\"S1\""), std::string::npos);

    // The next write, once the file reads, saves every order and keeps the login.
    payments()->recordOrderForPayInfo(paid("N2"), std::nullopt);
    store.reload();
    EXPECT_EQ(orderNumbers(), (std::vector<std::string>{"S1", "N1", "N2"}));
    EXPECT_EQ(store.stringForKey(CVUserSession::kAccessTokenKey), std::string("tok-secret"));
}

// The settings file cannot be read for a whole run (EACCES: left root's by a run with sudo) in which an
// order is paid: the file is not written, the order is kept beside it, and the first read of the next
// start that reads the file finds it among the stored orders, whether the payment manager ran yet or not.
TEST_F(PayManagerTest, AnOrderRecordedInARunThatCannotReadTheSettingsIsThereAtTheNextStart)
{
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    const std::string prefs = store.filePath();
    const std::string before = storeAnOrderAndTheLogin();

    {
        testsupport::FileUnreadable unreadable(prefs);
        ASSERT_TRUE(unreadable.active());
        store.reload(); // as a start
        payments()->recordOrderForPayInfo(paid("N1"), std::nullopt);
        EXPECT_FALSE(logMentions("was not saved")) << ::testing::PrintToString(logLines());
    }
    EXPECT_TRUE(slurp(prefs) == before) << "the file is as it was";

    host::UserDefaultsStore nextStart(prefs);
    EXPECT_EQ(nextStart.stringForKey(CVUserSession::kAccessTokenKey), std::string("tok-secret"));
    Json::Value orders = parseJsonText(nextStart.stringForKey(PayManager::kMissingOrderKey).value_or(""));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0]["orderNO"].asString(), "S1");
    EXPECT_EQ(orders[1]["orderNO"].asString(), "N1");
    EXPECT_FALSE(fs::exists(prefs + ".pending"));
    store.reload();
}
