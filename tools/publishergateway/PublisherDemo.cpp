#include "PublisherDemo.h"

#include "support/GatewayHelpers.h"
#include "support/PublisherGateway.h"

#include <json/json.h>

namespace publisherdemo {

namespace {

const char *const kGoodsListPath = "/gateway/vesk/goods/goodslist.json";
const char *const kOnlineConfigPath = "/gateway/vesk/sys/maintainmap/query.json";

// The question types of customer service; the first is the payment question.
const std::vector<std::string> kQuestionTypes = {"充值问题", "账号问题", "游戏建议", "其他问题"};

std::string yuan(int64_t fen)
{
    const std::string cents = std::to_string(fen % 100);
    return std::to_string(fen / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

testsupport::GatewayReply goodsList()
{
    Json::Value list(Json::arrayValue);
    for (const testsupport::BookGoods &item : goods()) {
        Json::Value record(Json::objectValue);
        record["goods_id"] = item.goodsId;
        record["goods_name"] = item.name;
        record["goods_price"] = yuan(item.priceFen);
        record["goods_describe"] = item.name;
        record["goods_number"] = "1";
        record["goods_register_id"] = item.registerId;
        record["type"] = "1";
        list.append(record);
    }
    return testsupport::GatewayReply::json(200, testsupport::compactJson(list));
}

// The web cashier's addresses, all on this gateway, so that no page of a payment leaves loopback.
testsupport::GatewayReply onlineConfiguration(const std::string &base)
{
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
    return testsupport::GatewayReply::json(200, testsupport::compactJson(list));
}

} // namespace

std::vector<testsupport::BookGoods> goods()
{
    return {
        {"g60", "60钻石", "org.vantor.sample.gems60", 600},
        {"g300", "300钻石", "org.vantor.sample.gems300", 3000},
        {"g680", "680钻石", "org.vantor.sample.gems680", 6800},
    };
}

PublisherDemo::PublisherDemo(testsupport::PublisherGateway &gateway)
    : m_gateway(gateway)
    , m_accounts(gateway)
    , m_book(gateway)
    , m_workOrders(gateway, kQuestionTypes)
{
    gateway.addApp(kAppKey, kAppSecret);
    m_accounts.addAccount(kDemoAccount, kDemoPassword);
    for (const testsupport::BookGoods &item : goods())
        m_book.addGoods(item);
    m_book.setCashierLinks(kCompletionPath, kCancelPath);
    m_book.servePaymentCompany();
    gateway.setHandler(
        "GET", kCancelPath,
        [](const testsupport::GatewayRequest &) {
            return testsupport::GatewayReply::raw(
                200, "<html><head><title>收银台</title></head><body><p>支付已取消</p></body></html>",
                "text/html; charset=utf-8");
        },
        testsupport::SignCheck::None);
    gateway.setHandler("GET", kGoodsListPath, [](const testsupport::GatewayRequest &) { return goodsList(); });
    gateway.setHandler("GET", kOnlineConfigPath, [this](const testsupport::GatewayRequest &) {
        return onlineConfiguration(m_gateway.baseUrl());
    });
}

} // namespace publisherdemo
