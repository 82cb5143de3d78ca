// The publisher's world of the sample's publisher build, on the loopback gateway stand-in: the sample's
// app, a demo account (and registration of new ones), the goods the store shows, the order book with
// the payment company's cashier, customer service, and the online configuration that points the web
// cashier at this gateway. `make run-publisher` serves it; the tests of that build use the same.
#pragma once

#include "support/GatewayAccounts.h"
#include "support/GatewayOrderBook.h"
#include "support/GatewayWorkOrders.h"

#include <string>
#include <vector>

namespace testsupport {
class PublisherGateway;
}

namespace publisherdemo {

// The sample's app at the publisher, as its Info.plist variants name it ("TZAppKey", "TZSecret").
constexpr const char *kAppKey = "100860";
constexpr const char *kAppSecret = "sample-secret-5d2e71";
// The demo account the README names.
constexpr const char *kDemoAccount = "vantor01";
constexpr const char *kDemoPassword = "play2024";

// Where the web cashier's completion and cancel addresses lead on this gateway.
constexpr const char *kCompletionPath = "/service/sdkZarPayCallBacklist";
constexpr const char *kCancelPath = "/pay/cancel";

// The goods of the store, also the simulated in-app store's products (by registration id).
std::vector<testsupport::BookGoods> goods();

class PublisherDemo
{
public:
    // Installs every route on `gateway` (started or not); the gateway must outlive the demo.
    explicit PublisherDemo(testsupport::PublisherGateway &gateway);

    testsupport::GatewayAccounts &accounts() { return m_accounts; }
    testsupport::GatewayOrderBook &book() { return m_book; }
    testsupport::GatewayWorkOrders &workOrders() { return m_workOrders; }

private:
    testsupport::PublisherGateway &m_gateway;
    testsupport::GatewayAccounts m_accounts;
    testsupport::GatewayOrderBook m_book;
    testsupport::GatewayWorkOrders m_workOrders;
};

} // namespace publisherdemo
