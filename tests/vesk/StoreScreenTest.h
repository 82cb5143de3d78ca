// A fixture for the store screen: ChannelTest's gateway, clock, window and delegates, a channel adapter
// that records the goods handed to it, a reachable network, and stores opened over the window as the
// payment entry opens them (closed again at the end).
#pragma once

#include "ChannelTest.h"

#include "Business/Payment/Subviews/TZMGGoodsListCell.h"
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"

#include "image/PngFile.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/ImageLoader.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <filesystem>

class StorePaymentAdapter : public TZMGBaseChannelSingleton
{
public:
    std::vector<std::shared_ptr<TZMGGoodsInfoModel>> paid;
    TZMGHUDProtocol *hudAtPayment = nullptr;
    void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods) override
    {
        paid.push_back(goods);
        hudAtPayment = hudDelegate().get();
    }
};

class StoreScreenTest : public ChannelTest
{
protected:
    static constexpr const char *kGoodsPath = "gateway/vesk/goods/goodslist.json";

    void SetUp() override
    {
        ChannelTest::SetUp();
        dataSource->channel = std::string("2001");
        adapter = std::shared_ptr<StorePaymentAdapter>(new StorePaymentAdapter());
        auto stand = adapter;
        TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(
            [stand](const std::string &, TZMGBaseChannelSingleton *) { return stand.get(); });
        host::NetworkState::setOverride(host::NetworkStatus{true, true, false});
        host::ui::Screen::setStatusBarOrientation(1);
        TZMGGameInfo::sharedInstance()->singelPayFlag.reset();
    }

    void TearDown() override
    {
        while (host::ui::ImageLoader::pendingLoads() > 0 && drainUntil([] { return false; }, std::chrono::milliseconds(20)))
            ;
        drainUntil([] { return host::ui::ImageLoader::pendingLoads() == 0; });
        // Stores still open leave the window and the host.
        for (const auto &opened : stores) {
            opened->setAblock(nullptr);
            opened->animations();
        }
        stores.clear();
        store.reset();
        navigation.reset();
        host::NetworkState::clearOverride();
        host::ui::Screen::setStatusBarOrientation(1);
        host::DeviceProfile::reset();
        ChannelTest::TearDown();
    }

    // A goods record of the gateway's answer.
    static Json::Value item(const Json::Value &price, const std::string &name = "钻石", const std::string &icon = "",
                            const std::string &registerId = "com.vesk.d60")
    {
        Json::Value goods;
        goods["goods_id"] = "g-" + name;
        goods["goods_name"] = name;
        goods["goods_price"] = price;
        goods["goods_describe"] = "任意金额";
        goods["goods_register_id"] = registerId;
        if (!icon.empty())
            goods["goods_icon"] = icon;
        return goods;
    }
    static Json::Value items(int count)
    {
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < count; ++i)
            list.append(item(std::to_string(6 + i), "商品" + std::to_string(i), "", "com.vesk.g" + std::to_string(i)));
        return list;
    }
    void serve(const Json::Value &list)
    {
        gateway.enqueue("GET", kGoodsPath, publishergateway::GatewayReply::json(200, Json::FastWriter().write(list)));
    }
    std::size_t goodsRequests() const { return requestsTo(std::string("/") + kGoodsPath); }

    // Opens the store over the window as the payment entry does, and waits for its first answer.
    void open(bool waitForAnswer = true)
    {
        store = TZMGGoodsListViewController::create();
        stores.push_back(store);
        store->setAblock([this](bool value) { closes.push_back(value); });
        const std::size_t before = goodsRequests();
        navigation = TZMGGoodsListViewController::showOverGame(store, host::ui::Window::main());
        // The next frame's layout pass loads the store.
        settle();
        store->viewWillAppear(false);
        if (waitForAnswer)
            answered(before);
    }
    // Waits until the goods request after `before` has been answered (the indicator is gone).
    void answered(std::size_t before)
    {
        // The indicator fades out on the manual clock.
        ASSERT_TRUE(drainUntil([&] {
            step(0.05);
            return goodsRequests() > before && host::HttpClient::shared().runningThreads() == 0 &&
                   host::MainQueue::shared().pendingCount() == 0 && !loading();
        })) << goodsRequests() << " " << before << " " << loading() << " " << gateway.requests().size() << " "
            << (gateway.requests().empty() ? "" : gateway.requests().back().path + " " + gateway.requests().back().refusal);
        settle();
    }
    static bool loading()
    {
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()))
            if (indicator->isVisible() && indicator->text() == "加载中...")
                return true;
        return false;
    }
    // The alert in front of everything on the window; null when none shows.
    static std::shared_ptr<host::ui::AlertView> frontAlert()
    {
        const auto &views = host::ui::Window::main().subviews();
        return views.empty() ? nullptr : std::dynamic_pointer_cast<host::ui::AlertView>(views.back());
    }
    static void settle()
    {
        host::ui::Window::main().layoutIfNeeded();
        host::ui::Window::main().displayIfNeeded();
    }
    std::shared_ptr<TZMGGoodsListCell> cell(int row)
    {
        return std::dynamic_pointer_cast<TZMGGoodsListCell>(store->tableView()->cellForRowAtIndexPath({0, row}));
    }
    static std::string labelText(host::ui::View &root, int tag)
    {
        auto marquee = std::dynamic_pointer_cast<TZMGWZMarqueeView>(root.viewWithTag(tag));
        return marquee ? marquee->lable()->text() : std::string("<none>");
    }
    static std::vector<std::string> storeEvents()
    {
        std::vector<std::string> out;
        for (const std::string &line : eventLogLines()) {
            const auto at = line.find("PA03");
            if (at != std::string::npos)
                out.push_back(line.substr(at));
        }
        return out;
    }
    // A solid picture of width x height pixels in the SDK's bundle.
    static void writePicture(const std::string &name, int width, int height, uint8_t grey)
    {
        host::RgbaImage image;
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width) * height * 4, grey);
        const std::string dir = host::AppPaths::bundleDir() + "/TZMGResources.bundle";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(host::writePng(dir + "/" + name, image, nullptr));
    }

    std::shared_ptr<StorePaymentAdapter> adapter;
    std::shared_ptr<TZMGGoodsListViewController> store;
    std::shared_ptr<host::ui::NavigationController> navigation;
    std::vector<bool> closes;
    std::vector<std::shared_ptr<TZMGGoodsListViewController>> stores;
};
