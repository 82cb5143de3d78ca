/*
 * Sets up the demo world on a gateway and keeps its accounts, order book and work orders in one
 * JSON state. The constructor restores that state first, then fills in what is missing, and
 * connects the change listeners last. From then on a change in one of the three parts calls
 * keep(), which merges their states and saves the result. An empty m_dataDirectory switches
 * keeping off, and load() empties it when a part refuses the state it read.
 */
#include "PublisherDemo.h"

#include "GatewayHelpers.h"
#include "KeptState.h"
#include "PublisherGateway.h"

#include <json/json.h>

#include <cstdio>

namespace publishergateway {

namespace {

const char *const kGoodsListPath = "/gateway/vesk/goods/goodslist.json";
const char *const kOnlineConfigPath = "/gateway/vesk/sys/maintainmap/query.json";

// The question types of customer service; the first is the payment question.
const std::vector<std::string> kQuestionTypes = {"充值问题", "账号问题", "游戏建议", "其他问题"};

GatewayReply goodsList()
{
    Json::Value list(Json::arrayValue);
    for (const BookGoods &item : goods()) {
        Json::Value record(Json::objectValue);
        record["goods_id"] = item.goodsId;
        record["goods_name"] = item.name;
        record["goods_price"] = yuanText(item.priceFen);
        record["goods_describe"] = item.name;
        record["goods_number"] = "1";
        record["goods_register_id"] = item.registerId;
        record["type"] = "1";
        list.append(record);
    }
    return GatewayReply::json(200, compactJson(list));
}

// The web cashier's addresses, all on this gateway, so that no page of a payment leaves loopback.
GatewayReply onlineConfiguration(const std::string &base)
{
    // The literal paths begin with a slash because `base` comes from baseUrl(), which ends in the
    // port number.
    const std::pair<const char *, std::string> pairs[] = {
        {"SDK_ZAR_WAP_PAY", base + kCompletionPath},
        {"SDK_PAY_CANCEL", base + kCancelPath},
        {"KEY_ALIPAY_OVERLOAD_CONFIRM_LOGIN_URL", base + "/cashier/wapcashier_confirm_login.htm"},
        {"KEY_ALIPAY_OVERLOAD_LOGIN_URL", base + "/cashier/wapcashier_login.htm"},
        {"KEY_ALIPAY_CREDIT_CARD_URL", base + "/cashier/cashier_gateway_pay.htm?channelType=OPTIMIZED_MOTO&awid="},
        {"KEY_ALIPAY_SAVING_CARD_URL", base + "/cashier/cashier_gateway_pay.htm?channelType=DEBIT_EXPRESS&awid="},
    };
    Json::Value list(Json::arrayValue);
    for (const auto &[key, value] : pairs) {
        Json::Value pair(Json::objectValue);
        pair["map_key"] = key;
        pair["map_value"] = value;
        list.append(pair);
    }
    return GatewayReply::json(200, compactJson(list));
}

} // namespace

std::vector<BookGoods> goods()
{
    // Prices are in fen, so 600 is 6 yuan. The goods list route and the order book both read this
    // table, which keeps the listed and the booked goods the same.
    return {
        {"g60", "60钻石", "org.vantor.sample.gems60", 600},
        {"g300", "300钻石", "org.vantor.sample.gems300", 3000},
        {"g680", "680钻石", "org.vantor.sample.gems680", 6800},
    };
}

PublisherDemo::PublisherDemo(PublisherGateway &gateway, std::string dataDirectory)
    : m_gateway(gateway)
    , m_dataDirectory(std::move(dataDirectory))
    , m_accounts(gateway)
    , m_book(gateway)
    , m_workOrders(gateway, kQuestionTypes)
    , m_site(gateway, m_accounts, m_book)
{
    gateway.addApp(kAppKey, kAppSecret);
    // Must come before the demo account is added: a restored world may already hold that account.
    load();
    if (!m_accounts.account(kDemoAccount))
        m_accounts.addAccount(kDemoAccount, kDemoPassword);
    for (const BookGoods &item : goods())
        m_book.addGoods(item);
    m_book.setCashierLinks(kCompletionPath, kCancelPath);
    m_book.servePaymentCompany();
    gateway.setHandler("GET", kGoodsListPath, [](const GatewayRequest &) { return goodsList(); });
    // The base address is asked for at each request, since the port is known only once the gateway
    // has started.
    gateway.setHandler("GET", kOnlineConfigPath, [this](const GatewayRequest &) {
        return onlineConfiguration(m_gateway.baseUrl());
    });
    // Connected after the set-up above, so that building the world writes nothing. A refused state
    // has emptied the directory by now, which leaves its file untouched.
    if (!m_dataDirectory.empty()) {
        m_accounts.setChangeListener([this] { keep(); });
        m_book.setChangeListener([this] { keep(); });
        m_workOrders.setChangeListener([this] { keep(); });
    }
}

void PublisherDemo::load()
{
    const std::string directory = m_dataDirectory;
    const std::optional<Json::Value> state = loadKeptState(m_dataDirectory, m_loadProblem);
    if (!state)
        return;
    // All or nothing: when a part is refused, the parts read before it go back to new.
    const Json::Value fresh[] = {m_accounts.keptState(), m_book.keptState(), m_workOrders.keptState()};
    std::string problem;
    // The parts are restored in turn and the first refusal stops the chain. If the book refuses,
    // the accounts have already changed, so all three are put back from `fresh`.
    if (m_accounts.restore(*state, problem) && m_book.restore(*state, problem) && m_workOrders.restore(*state, problem))
        return;
    m_accounts.restore(fresh[0], m_loadProblem);
    m_book.restore(fresh[1], m_loadProblem);
    m_workOrders.restore(fresh[2], m_loadProblem);
    m_loadProblem = directory + "/state.json is not the world's state: " + problem;
    m_dataDirectory.clear();
}

void PublisherDemo::keep()
{
    // Held from reading the parts until the file is written. Otherwise a thread that read first
    // but wrote last would replace a newer state with its older one.
    std::lock_guard<std::mutex> lock(m_keeping);
    // The parts' members have names of their own; the file is their union.
    Json::Value state(Json::objectValue);
    for (const Json::Value &part : {m_accounts.keptState(), m_book.keptState(), m_workOrders.keptState()})
        for (const std::string &name : part.getMemberNames())
            state[name] = part[name];
    std::string error;
    // A failed write is only reported; the change stays in memory and the next change writes the
    // whole world again.
    if (saveKeptState(m_dataDirectory, state, error))
        return;
    // One write for the whole line: the terminal is shared with the game.
    const std::string line = "publisher_gateway: the world was not kept: " + error + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace publishergateway
