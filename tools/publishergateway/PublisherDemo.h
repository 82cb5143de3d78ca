// The publisher's world of the sample's publisher build, on the loopback gateway stand-in: the sample's app, a
// demo account (and registration of new ones), the goods the store shows, the order book with the payment
// company's cashier, customer service, the online configuration that points the web cashier at this gateway,
// and the publisher's web pages (PublisherSite.h). `make run-publisher` serves it; the tests of that build use
// the same. With a data directory the world outlives the run: accounts, the uid counter, the order book and
// the work orders are read from "state.json" there at start and written back after each change (KeptState.h),
// so an order paid before a restart is verified and credited once after it, and no uid is given twice.
#pragma once

#include "GatewayAccounts.h"
#include "GatewayOrderBook.h"
#include "GatewayWorkOrders.h"
#include "PublisherSite.h"

#include <mutex>
#include <string>
#include <vector>

namespace publishergateway {

class PublisherGateway;

// The sample's app at the publisher, as its Info.plist variants name it ("TZAppKey", "TZSecret").
constexpr const char *kAppKey = "100860";
constexpr const char *kAppSecret = "sample-secret-5d2e71";
// The demo account the README names.
constexpr const char *kDemoAccount = "vantor01";
constexpr const char *kDemoPassword = "play2024";

// The goods of the store, also the simulated in-app store's products (by registration id).
std::vector<BookGoods> goods();

class PublisherDemo
{
public:
    // Installs every route on `gateway` (started or not); the gateway must outlive the demo. A data
    // directory whose state cannot be read is left alone: the world starts new and keeps nothing (see
    // loadProblem), and the gateway program refuses to start.
    explicit PublisherDemo(PublisherGateway &gateway, std::string dataDirectory = std::string());

    // Why the kept world was not read (empty when it was, or when there was none).
    const std::string &loadProblem() const { return m_loadProblem; }

    GatewayAccounts &accounts() { return m_accounts; }
    GatewayOrderBook &book() { return m_book; }
    GatewayWorkOrders &workOrders() { return m_workOrders; }

private:
    void load();
    // Writes the whole world; called after each change, on the thread that made it.
    void keep();

    PublisherGateway &m_gateway;
    std::string m_dataDirectory;
    std::string m_loadProblem;
    // One write at a time, each of the world as it is when the write begins.
    std::mutex m_keeping;
    GatewayAccounts m_accounts;
    GatewayOrderBook m_book;
    GatewayWorkOrders m_workOrders;
    PublisherSite m_site;
};

} // namespace publishergateway
