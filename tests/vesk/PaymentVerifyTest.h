// A fixture for order verification: GatewayServiceTest's stand-in and temporary home, a manual clock
// for the retry and the messages (requests still travel in real time), an empty 320 x 568 window, a
// logged-in host user and a payment delegate that records what it hears.
#pragma once

#include "GatewayServiceTest.h"
#include "WindowClock.h"

#include "Business/Payment/Services/TZMGOrderCreateService.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Business/Payment/Services/TZMGPurchaseVerifyService.h"

#include "GatewayOrderBook.h"

#include "dispatch/Clock.h"
#include "dispatch/Timer.h"
#include "ui/ProgressIndicator.h"
#include "ui/Window.h"

#include <nettle/base64.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Standard Base64 decoded by nettle, then parsed as JSON; null when either fails.
inline Json::Value decodeReceipt(const std::string &text)
{
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::string bytes(BASE64_DECODE_LENGTH(text.size()), '\0');
    size_t length = bytes.size();
    if (!base64_decode_update(&context, &length, reinterpret_cast<uint8_t *>(&bytes[0]), text.size(), text.data()) ||
        !base64_decode_final(&context))
        return Json::Value();
    bytes.resize(length);
    Json::Value json;
    std::istringstream in(bytes);
    Json::CharReaderBuilder builder;
    std::string errors;
    return Json::parseFromStream(builder, in, &json, &errors) ? json : Json::Value();
}

class RecordingPaymentDelegate : public TZMGPaymentDelegate
{
public:
    // ("success" or "failure", order information) in the order heard.
    std::vector<std::pair<std::string, Json::Value>> calls;

    void paymentSuccessedOrderInfo(const Json::Value &orderInfo) override { calls.emplace_back("success", orderInfo); }
    void paymentFailedOrderInfo(const Json::Value &orderInfo) override { calls.emplace_back("failure", orderInfo); }

    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const auto &call : calls)
            out.push_back(call.first);
        return out;
    }
};

class PaymentVerifyTest : public GatewayServiceTest
{
protected:
    static constexpr const char *kVerifyPath = "/gateway/vesk/order/verify.json";
    static constexpr const char *kUser = "88001";

    void SetUp() override
    {
        GatewayServiceTest::SetUp();
        host::Clock::setCurrent(&clock);
        clearWindow();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 568});
        dataSource->user = kUser;
        delegate = std::make_shared<RecordingPaymentDelegate>();
        TZMGGameInfo::sharedInstance()->setPaymentDelegate(delegate);
    }

    void TearDown() override
    {
        TZMGGameInfo::sharedInstance()->setPaymentDelegate({});
        GatewayServiceTest::TearDown();
        // Retries still scheduled hold their verifiers; dropping them ends their claims.
        host::Timer::invalidateAll();
        host::MainQueue::shared().clear();
        clearWindow();
        host::Clock::setCurrent(nullptr);
    }

    static void clearWindow() { vesktest::clearMainWindow(); }

    // Moves the clock by `seconds` in small steps, firing the timers due at each.
    void step(double seconds) { vesktest::stepClock(clock, seconds); }

    // The texts of the messages and overlays showing on the window, back to front.
    static std::vector<std::string> shownMessages()
    {
        std::vector<std::string> out;
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()))
            if (indicator->isVisible())
                out.push_back(indicator->text());
        return out;
    }

    // How many requests of that path the gateway has received.
    std::size_t requestsTo(const std::string &path) const
    {
        std::size_t count = 0;
        for (const auto &request : gateway.requests())
            count += request.path == path;
        return count;
    }

    std::size_t verifyRequests() const { return requestsTo(kVerifyPath); }

    std::vector<publishergateway::GatewayRequest> verifyRequestLog() const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == kVerifyPath)
                out.push_back(request);
        return out;
    }

    static TZMGPendingPaymentJournal &journal() { return TZMGPendingPaymentJournal::shared(); }

    // The stand-in's order book, installed on first use.
    publishergateway::GatewayOrderBook &book()
    {
        if (!m_book)
            m_book = std::make_unique<publishergateway::GatewayOrderBook>(gateway);
        return *m_book;
    }

    // A server order of the host user made through the SDK's own request, then paid as the payment
    // company's notice would; its id ("" when it could not be made).
    std::string paidOrder(const std::string &goodsRegisterId, const std::string &price)
    {
        const std::string orderId = unpaidOrder(goodsRegisterId, price);
        EXPECT_TRUE(book().markPaid(orderId));
        return orderId;
    }

    // An order the book made for the user, not paid yet. Answers its id.
    std::string unpaidOrder(const std::string &goodsRegisterId, const std::string &price)
    {
        book();
        TZMGCreateOrderParamsModel params;
        params.setText("user_id", std::string(kUser));
        params.setText("account_id", std::string(kUser));
        params.setText("goods_id", "id-" + goodsRegisterId);
        params.setText("goods_register_id", goodsRegisterId);
        params.setText("goods_price", price);
        const auto [result, error] = await<std::shared_ptr<TZMGCreateOrderModel>, std::optional<TZMGOrderError>>(
            [&](TZMGOrderCreateService::Block block) {
                TZMGOrderCreateService::clientInstance()->createOrderWithParams(params, block);
            });
        const std::string orderId = error ? std::string() : result->order_id().asString();
        EXPECT_FALSE(orderId.empty());
        return orderId;
    }

    host::ManualClock clock;
    std::shared_ptr<RecordingPaymentDelegate> delegate;

private:
    std::unique_ptr<publishergateway::GatewayOrderBook> m_book;
};
