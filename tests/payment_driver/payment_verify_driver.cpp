// Verifies paid orders as the SDK does inside a game: the pending-payment journal of --home is sent
// again first (as at SDK start), then, with --verify, one order is verified, or, with --buy, one product
// is bought on channel "2001" from the simulated in-app store (64 fixed receipt bytes) and its receipt
// verified, or, with --store-buy, the store screen buys one product (whose purchase gives RECEIPT) and
// verifies its receipt. The payment delegate's
// calls are printed on standard output, one line each ("success <goods> <key>" or "failure ..."; the
// receipt itself never), and the program ends once --expect calls were heard or --seconds have passed.
//   payment_verify_driver --home DIR --gateway URL --key KEY --secret SECRET --user ID
//       [--verify GOODS_REGISTER_ID ORDER_ID PRICE NAME | --buy PRODUCT_ID | --store-buy PRODUCT RECEIPT]
//       [--expect N] [--seconds S]
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"

#include "defaults/UserDefaultsStore.h"
#include "dispatch/Clock.h"
#include "dispatch/RunLoop.h"
#include "fs/AppPaths.h"
#include "sdk/InAppStore.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class DataSource : public TZMGGameInfoDataSource
{
public:
    std::string user, key, secret, channel = "4001";
    vesk::Text userID() override { return user; }
    vesk::Text appKey() override { return key; }
    vesk::Text appSecrect() override { return secret; }
    vesk::Text channelID() override { return channel; }
    vesk::Text orderPushInfo() override { return std::nullopt; }
};

class PrintingDelegate : public TZMGPaymentDelegate
{
public:
    int heard = 0;
    void paymentSuccessedOrderInfo(const Json::Value &orderInfo) override { print("success", orderInfo); }
    void paymentFailedOrderInfo(const Json::Value &orderInfo) override { print("failure", orderInfo); }

private:
    void print(const char *what, const Json::Value &orderInfo)
    {
        ++heard;
        std::printf("%s %s %s\n", what, orderInfo.get("goods_register_id", "").asCString(),
                    TZMGPendingPaymentJournal::keyForReceipt(orderInfo.get("receipt", "").asString()).c_str());
        std::fflush(stdout);
    }
};

int usage()
{
    std::fprintf(stderr, "usage: payment_verify_driver --home DIR --gateway URL --key KEY --secret SECRET --user ID "
                         "[--verify GOODS_REGISTER_ID ORDER_ID PRICE NAME | --buy PRODUCT_ID | --store-buy PRODUCT RECEIPT] "
                         "[--expect N] "
                         "[--seconds S]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    auto source = std::make_shared<DataSource>();
    std::string home, gateway, goods, order, price, name, buy, storeProduct, storeReceipt;
    bool verify = false, storeBuy = false;
    int expect = 1;
    double seconds = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](std::string &into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string number;
        bool ok = true;
        if (arg == "--home")
            ok = next(home);
        else if (arg == "--gateway")
            ok = next(gateway);
        else if (arg == "--key")
            ok = next(source->key);
        else if (arg == "--secret")
            ok = next(source->secret);
        else if (arg == "--user")
            ok = next(source->user);
        else if (arg == "--verify")
            ok = verify = next(goods) && next(order) && next(price) && next(name);
        else if (arg == "--buy")
            ok = next(buy);
        else if (arg == "--store-buy")
            ok = storeBuy = next(storeProduct) && next(storeReceipt);
        else if (arg == "--expect" && (ok = next(number)))
            expect = std::atoi(number.c_str());
        else if (arg == "--seconds" && (ok = next(number)))
            seconds = std::atof(number.c_str());
        else
            ok = false;
        if (!ok)
            return usage();
    }
    if (home.empty() || gateway.empty())
        return usage();

    host::AppPaths::set(home, home);
    host::UserDefaultsStore::standard().reload();
    TZMGDebugGloble::sharedInstance()->TZMGSetDebugMode(true);
    TZMGDebugGloble::sharedInstance()->baseUrl = gateway;
    auto delegate = std::make_shared<PrintingDelegate>();
    TZMGGameInfo::sharedInstance()->setDatasource(source);
    TZMGGameInfo::sharedInstance()->setPaymentDelegate(delegate);

    TZMGOrderVerifyManager::resendPendingPayments();
    if (verify) {
        std::make_shared<TZMGOrderVerifyManager>()->verifyOrderWithGoodsRegisterID(
            goods, order, TZMGAmount::fromText(price), vesk::Text(name));
    }
    // The driver buys as a player who confirms every purchase the store asks about.
    host::InAppStore::shared().setAsksBeforeCharging(false);
    if (!buy.empty()) {
        source->channel = "2001";
        std::string receipt(64, '\0');
        for (int i = 0; i < 64; ++i)
            receipt[i] = static_cast<char>(251 - i * 3);
        host::InAppStore::shared().addProduct({buy, buy, "6.00"});
        host::InAppStore::shared().setPaymentOutcome({receipt, ""});
        auto item = std::make_shared<TZMGGoodsInfoModel>();
        item->setValue("goods_register_id", buy);
        item->setValue("goods_price", "6");
        TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(item, nullptr);
    }
    std::shared_ptr<TZMGGoodsListViewController> store;
    if (storeBuy) {
        host::InAppStore::shared().addProduct({storeProduct, storeProduct, ""});
        host::InAppStore::shared().setPaymentOutcome({storeReceipt, ""});
        // The goods record goes at once: the purchase keeps its product all the same.
        auto item = std::make_shared<TZMGGoodsInfoModel>();
        item->setValue("goods_register_id", storeProduct);
        store = TZMGGoodsListViewController::create();
        store->paymentAppStoreWithGoodsInfo(item);
    }
    std::printf("started\n");
    std::fflush(stdout);

    const double deadline = host::Clock::current().nowSeconds() + seconds;
    while (delegate->heard < expect && host::Clock::current().nowSeconds() < deadline) {
        host::RunLoop::main().refresh();
        host::RunLoop::main().waitForNextRefresh();
    }
    return delegate->heard >= expect ? 0 : 1;
}
