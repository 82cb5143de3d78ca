// A fixture for the own channel's payment screens: ChannelTest's gateway stand-in with its order book,
// manual clock, 320 x 568 window, recording payment delegate and event log, the screens' pictures
// written as solid colours, and a root screen hosting a navigation stack as its child (as the store is
// shown over the game). Requests run for real; the test drains the main queue while they do.
#pragma once

#include "ChannelTest.h"
#include "support/WebPage.h"

#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"
#include "Business/Payment/ViewControllers/TZMGZarPayViewController.h"

#include "Common/TZMGResources.h"

#include "image/PngFile.h"
#include "ui/Screen.h"

#include <array>
#include <filesystem>

class PaymentFlowTest : public ChannelTest
{
protected:
    static constexpr const char *kFormPath = "pay/alipayapi.jsp";
    static constexpr const char *kFormHtml =
        "<html><head><title>收银台</title></head><body><p>订单 VK-1 支付</p></body></html>";

    void SetUp() override
    {
        ChannelTest::SetUp();
        vesk::TZMGResourcesBundle::forgetLookups();
        writeScreenPictures();
        hostScreen = host::ui::ViewController::create();
        host::ui::Window::main().setRootViewController(hostScreen);
        hostScreen->view()->setFrame(host::ui::Rect{0, 0, 320, 568});
        TZMGGameInfo::sharedInstance()->singelPayFlag.reset();
    }

    void TearDown() override
    {
        TZMGGameInfo::sharedInstance()->singelPayFlag.reset();
        host::ui::Screen::setStatusBarOrientation(1);
        // A slide still running holds the screen it moves.
        finishAnimations();
        host::ui::Window::main().setRootViewController(nullptr);
        hostScreen.reset();
        stack.reset();
        store.reset();
        clearWindow();
        // A cashier's page goes with its screen: no web process outlives the screens.
        EXPECT_TRUE(testsupport::webProcessesEnd()) << testsupport::engineProcesses().web.size() << " web processes left";
        ChannelTest::TearDown();
    }

    // The screens' pictures.
    static void writeScreenPictures()
    {
        writePicture("back_.png", 12, 20, {255, 255, 255});
        writePicture("payment_alipay_wap.png", 30, 30, {0, 160, 230});
        writePicture("payment_alipay_debit.png", 30, 30, {200, 40, 40});
        writePicture("财付通.png", 30, 30, {250, 150, 0});
        writePicture("mo9.png", 30, 30, {60, 170, 60});
        writePicture("payment_alipay_leftarrow.png", 8, 14, {150, 150, 150});
    }

    // A 320 x 568 phone of scale 1, the goldens' screen.
    static void useScaleOne()
    {
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = 320;
        profile.pixelHeight = 568;
        profile.scale = 1.0f;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
    }

    // A solid picture of width x height points in the SDK's bundle, drawn for the bundle's scale.
    static void writePicture(const std::string &name, int width, int height, const std::array<uint8_t, 3> &rgb)
    {
        const int scale = static_cast<int>(vesk::kBundlePictureScale);
        host::RgbaImage image;
        image.width = width * scale;
        image.height = height * scale;
        for (int i = 0; i < image.width * image.height; ++i)
            image.pixels.insert(image.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
        const std::string dir = host::AppPaths::bundleDir() + "/TZMGResources.bundle";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(host::writePng(dir + "/" + name, image, nullptr));
    }

    // A navigation stack with `root` at its bottom, hosted by the window's root screen.
    std::shared_ptr<host::ui::NavigationController> hostStack(const std::shared_ptr<host::ui::ViewController> &root)
    {
        auto navigation = host::ui::NavigationController::create(root);
        hostScreen->addChildViewController(navigation);
        navigation->view()->setFrame(hostScreen->view()->frame());
        hostScreen->view()->addSubview(navigation->view());
        settle();
        return navigation;
    }

    // A selection screen for `item` pushed onto a stack whose root stands for the store.
    std::shared_ptr<TZMGPaymentSelectionViewController> selectionOnStack(const std::shared_ptr<TZMGGoodsInfoModel> &item)
    {
        store = host::ui::ViewController::create();
        stack = hostStack(store);
        auto selection = TZMGPaymentSelectionViewController::create();
        selection->toBePaidGoodsInfo = item;
        selection->backStyle = std::string();
        stack->pushViewController(selection, false);
        settle();
        return selection;
    }

    // A goods record with its server order.
    std::shared_ptr<TZMGGoodsInfoModel> orderedGoods(const std::string &orderId, const std::string &price = "6.00")
    {
        auto item = goods(price);
        item->setValue("order_id", orderId);
        return item;
    }

    void serveForm(const std::string &html = kFormHtml)
    {
        gateway.enqueue("GET", kFormPath, publishergateway::GatewayReply::raw(200, html, "text/html; charset=utf-8"));
    }

    static void settle()
    {
        host::ui::Window::main().layoutIfNeeded();
        host::ui::Window::main().displayIfNeeded();
    }

    // Lets slides and fades end and lays the window out again.
    void finishAnimations()
    {
        step(0.5);
        settle();
    }

    // The analytics texts recorded for the selection screen, without their timestamps.
    static std::vector<std::string> selectionEvents()
    {
        std::vector<std::string> out;
        for (const std::string &line : eventLogLines()) {
            const auto at = line.find("PB01");
            if (at != std::string::npos)
                out.push_back(line.substr(at));
        }
        return out;
    }

    std::size_t formRequests() const { return requestsTo(std::string("/") + kFormPath); }

    std::shared_ptr<host::ui::ViewController> hostScreen;
    std::shared_ptr<host::ui::ViewController> store;
    std::shared_ptr<host::ui::NavigationController> stack;
};
