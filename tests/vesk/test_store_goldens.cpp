// What the store looks like on a phone in portrait and in landscape and on a pad in portrait, and opened
// by the SDK's payment entry over a root screen, with its pictures written as solid colours and three
// goods served by the gateway stand-in: the overlay is composited over a headless GL frame and compared
// with goldens under tests/fixtures/vesk/store/.
#include "OrderListTest.h"
#include "OverlayFrame.h"

#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "OuterInterface/TZMGSDK.h"

#include "support/ImageCompare.h"
#include "ui/ImageLoader.h"

namespace {

const int kTolerance = 24;

class StoreGoldenTest : public OrderListTest
{
protected:
    void TearDown() override
    {
        if (store)
            store->animations();
        store.reset();
        root.reset();
        OrderListTest::TearDown();
    }

    void writeStorePictures()
    {
        writePicture("goodslist_headimage.png", 32, 12, {120, 60, 150});
        writePicture("goodslist_headimageh.png", 32, 12, {90, 40, 120});
        writePicture("goodslist_backx.png", 12, 8, {230, 230, 230});
        writePicture("goodslist_chartrecord.png", 18, 6, {250, 180, 40});
        writePicture("goodlist_goodsbacimgh.png", 20, 20, {60, 60, 80});
        writePicture("goods_noalmal.png", 22, 22, {40, 160, 90});
        writePicture("goodslist_down.png", 22, 13, {30, 30, 30});
    }

    // Opens the store over the window as the store's own entry does, or by `open` when given.
    host::RgbaImage render(int width, int height, float scale, host::DeviceIdiom idiom, int orientation,
                           std::function<std::shared_ptr<TZMGGoodsListViewController>()> open = nullptr)
    {
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = orientation == 1 ? width : height;
        profile.pixelHeight = orientation == 1 ? height : width;
        profile.scale = scale;
        profile.idiom = idiom;
        EXPECT_TRUE(host::DeviceProfile::set(profile));
        host::ui::Screen::setStatusBarOrientation(orientation);
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, width / scale, height / scale});
        writeStorePictures();
        OverlayFrame frame(width, height);
        EXPECT_TRUE(frame.isReady());

        Json::Value list(Json::arrayValue);
        for (const char *price : {"6", "30", "68"}) {
            Json::Value goods;
            goods["goods_name"] = std::string("元宝") + price;
            goods["goods_price"] = price;
            list.append(goods);
        }
        gateway.enqueue("GET", "gateway/vesk/goods/goodslist.json",
                        publishergateway::GatewayReply::json(200, Json::FastWriter().write(list)));
        if (open) {
            store = open();
            if (!store)
                return host::RgbaImage();
        } else {
            store = TZMGGoodsListViewController::create();
            TZMGGoodsListViewController::showOverGame(store, host::ui::Window::main());
        }
        settle();
        EXPECT_TRUE(drainUntil([&] { return store->goodsList() && host::ui::ImageLoader::pendingLoads() == 0; }));
        // The indicator's fade ends before the picture is taken.
        drainUntil([] { return host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()).empty(); },
                   std::chrono::seconds(2));
        store->view()->setNeedsLayout();
        settle();
        return frame.present();
    }

    std::shared_ptr<TZMGGoodsListViewController> store;
    std::shared_ptr<host::ui::ViewController> root;
};

TEST_F(StoreGoldenTest, PhonePortrait)
{
    const host::RgbaImage frame = render(320, 568, 1, host::DeviceIdiom::Phone, 1);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/store/phone_portrait.png", kTolerance));
}

TEST_F(StoreGoldenTest, PhoneLandscape)
{
    const host::RgbaImage frame = render(568, 320, 1, host::DeviceIdiom::Phone, 3);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/store/phone_landscape.png", kTolerance));
}

TEST_F(StoreGoldenTest, PadPortrait)
{
    const host::RgbaImage frame = render(768, 1024, 1, host::DeviceIdiom::Pad, 1);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/store/pad_portrait.png", kTolerance));
}

TEST_F(StoreGoldenTest, OpenedByThePaymentEntryOverARootScreen)
{
    const host::RgbaImage frame =
        render(320, 568, 1, host::DeviceIdiom::Phone, 1, [this]() -> std::shared_ptr<TZMGGoodsListViewController> {
            root = host::ui::ViewController::create();
            host::ui::Window::main().setRootViewController(root);
            TZMGSDK::startPaymentWithRoleID(std::string("role-7"), std::string("1"));
            if (root->childViewControllers().size() != 2)
                return nullptr;
            auto *navigation = dynamic_cast<host::ui::NavigationController *>(root->childViewControllers().back().get());
            auto *opened = navigation ? dynamic_cast<TZMGGoodsListViewController *>(navigation->topViewController()) : nullptr;
            return opened ? std::static_pointer_cast<TZMGGoodsListViewController>(opened->shared_from_this()) : nullptr;
        });
    ASSERT_GT(frame.width, 0) << "the payment entry opened no store";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/store/over_root_screen.png", kTolerance));
}

} // namespace
