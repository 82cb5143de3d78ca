// Purchases in the whole sample game through its payment service, across runs on one home: a payment the
// developer server refused stays in "MISSING_ORDER" over a restart and is accepted once with the next
// payment (DECISIONS D36), and a payment sheet still up when the game closes pays and loses nothing.
#include "DeveloperStandIn.h"
#include "RememberedLogin.h"
#include "Options.h"
#include "Runner.h"
#include "SampleGoldens.h"

#include "defaults/UserDefaultsStore.h"
#include "dispatch/GlobalQueue.h"
#include "net/NetworkState.h"
#include "platform/JniHelperForLua.h"
#include "sdk/PayService.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <chrono>
#include <thread>

using devserver::DeveloperServer;

namespace {

// What happens to the payment sheet once it is up.
enum class Sheet
{
    Pay,
    LeaveOpen, // the game is closed with the sheet up
};

std::vector<std::string> storedOrderNumbers()
{
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    store.reload();
    const auto text = store.stringForKey("MISSING_ORDER");
    std::vector<std::string> numbers;
    Json::Value orders;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (text && reader->parse(text->data(), text->data() + text->size(), &orders, nullptr))
        for (const Json::Value &order : orders)
            numbers.push_back(order["orderNO"].asString());
    return numbers;
}

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class PurchaseRestartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.bundleDir = VANTOR_SAMPLE_DIR;
        options.homeDir = samplegoldens::freshDirectory(std::string("purchase-") +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        options.headless = true;
        options.width = 320;
        options.height = 480;
        options.scale = 1;
        options.developerHost = "127.0.0.1";
        options.developerPort = developer.port();
        std::string error;
        ASSERT_TRUE(devserver::rememberDemoLogin(options.homeDir, error)) << error;
        host::NetworkState::setOverride(host::NetworkStatus{true, false});
    }
    void TearDown() override { host::NetworkState::clearOverride(); }

    // One run of the sample: once it draws, the area is chosen and `product` bought through the game's
    // bridge; the sheet is then paid (and the run ends when the charges were posted and the game heard
    // of the payment) or left open as the game closes. Answers the run's log.
    std::string play(const std::string &product, Sheet sheet)
    {
        bool ordered = false, paid = false;
        unsigned paidAt = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto hook = [&](VantorFrame &frame) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the purchase did not get through in time";
                return false;
            }
            if (!ordered) {
                ordered = true;
                GameCall(1, "{\"areaId\":1}");
                GameCall(6, "{\"productId\":\"" + product + "\"}");
                return true;
            }
            if (!paid) {
                const std::shared_ptr<host::PaySheet> shown = host::PayService::shared().sheet();
                if (!shown) {
                    // The order is on its way from the developer server (a polling step between frames).
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    return true;
                }
                if (sheet == Sheet::LeaveOpen)
                    return false;
                EXPECT_TRUE(host::ui::Window::main().tap(*shown->payButton()));
                paid = true;
                paidAt = frame.drawn();
                return true;
            }
            // The charges are posted in the background; the scripts poll the payment event each frame.
            host::GlobalQueue::shared().waitUntilIdle();
            return frame.drawn() < paidAt + 3;
        };
        testing::internal::CaptureStdout();
        const int status = runVantor(options, hook);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << log;
        EXPECT_EQ(log.find("[LUA ERROR]"), std::string::npos) << log;
        // The process would end here, and its window with everything on it.
        if (const std::shared_ptr<host::PaySheet> left = host::PayService::shared().sheet())
            left->removeFromSuperview();
        return log;
    }

    std::vector<std::string> chargesPostedFor(const std::string &orderNO) const
    {
        std::vector<std::string> posted;
        for (const auto &request : developer.requestsTo("/bill/charge"))
            if (DeveloperServer::formField(request, "orderNO") == orderNO)
                posted.push_back(orderNO);
        return posted;
    }

    DeveloperServer developer;
    devserver::DeveloperStandIn standIn{developer};
    Options options;
};

TEST_F(PurchaseRestartTest, AChargeRefusedBeforeARestartIsAcceptedOnceWithTheNextPayment)
{
    standIn.setRefusingCharges(true);
    const std::string first = play("gems60", Sheet::Pay);
    EXPECT_EQ(count(first, "payment received"), 1u) << "the game heard of the payment";
    const std::vector<std::string> kept = storedOrderNumbers();
    ASSERT_EQ(kept.size(), 1u) << "the refused charge is kept";
    ASSERT_EQ(chargesPostedFor(kept[0]).size(), 1u);
    EXPECT_TRUE(standIn.acceptedCharges().empty());

    // The server is mended; the game starts again on the same home and buys once more.
    standIn.setRefusingCharges(false);
    const std::string second = play("gems300", Sheet::Pay);
    EXPECT_EQ(count(second, "payment received"), 1u);
    EXPECT_TRUE(storedOrderNumbers().empty());
    const auto accepted = standIn.acceptedCharges();
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0].orderNO, kept[0]);
    EXPECT_EQ(accepted[0].amountFen, 600);
    EXPECT_EQ(accepted[1].amountFen, 2700);
    EXPECT_EQ(chargesPostedFor(kept[0]).size(), 2u) << "refused once, then accepted once";
    EXPECT_EQ(chargesPostedFor(accepted[1].orderNO).size(), 1u);
    EXPECT_EQ(standIn.repeatedCharges(), 0);
    // DECISIONS D30: receipts stay out of the log.
    for (const std::string &log : {first, second})
        EXPECT_EQ(log.find("vpay1."), std::string::npos);
}

TEST_F(PurchaseRestartTest, ASheetOpenWhenTheGameClosesReportsAndLosesNothing)
{
    const std::string log = play("starter", Sheet::LeaveOpen);
    EXPECT_EQ(developer.requestsTo("/order/get_charge_forpay").size(), 1u) << "the order was given";
    EXPECT_TRUE(developer.requestsTo("/bill/charge").empty());
    EXPECT_TRUE(storedOrderNumbers().empty());
    EXPECT_TRUE(standIn.acceptedCharges().empty());
    EXPECT_EQ(log.find("payment received"), std::string::npos);

    // The next run pays for its own order only.
    play("gems60", Sheet::Pay);
    ASSERT_EQ(standIn.acceptedCharges().size(), 1u);
    EXPECT_EQ(standIn.acceptedCharges()[0].productId, "gems60");
    EXPECT_EQ(developer.requestsTo("/bill/charge").size(), 1u);
}

} // namespace
