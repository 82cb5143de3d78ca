// What the store looks like on a phone in portrait and in landscape and on a pad in portrait, and opened
// by the SDK's payment entry over a root screen, with its pictures written as solid colours (the close
// button's as the bundle draws it: a white cross, clear round it) and three goods served by the gateway
// stand-in: the overlay is composited over a headless GL frame and compared with goldens under
// tests/fixtures/vesk/store/.
#include "OrderListTest.h"
#include "OverlayFrame.h"

#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "OuterInterface/TZMGSDK.h"

#include "image/PngFile.h"
#include "support/ImageCompare.h"
#include "ui/ImageLoader.h"

#include <algorithm>
#include <array>
#include <cmath>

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
        writeCrossPicture("goodslist_backx.png");
        writePicture("goodslist_chartrecord.png", 18, 6, {250, 180, 40});
        writePicture("goodlist_goodsbacimgh.png", 20, 20, {60, 60, 80});
        writePicture("goods_noalmal.png", 22, 22, {40, 160, 90});
        writePicture("goodslist_down.png", 22, 13, {30, 30, 30});
    }

    // 40 x 40 points: two white strokes 2.5 points wide from corner to corner of the middle 40 %, the rest
    // clear, so what lies under the button shows round the cross.
    void writeCrossPicture(const std::string &name)
    {
        const int side = static_cast<int>(40 * vesk::kBundlePictureScale);
        host::RgbaImage image;
        image.width = side;
        image.height = side;
        image.pixels.assign(static_cast<size_t>(side) * side * 4, 0);
        const float from = side * 0.3f, to = side * 0.7f;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const bool inside = px >= from && px <= to && py >= from && py <= to;
                // Distances from the two diagonals through the middle.
                const float down = std::abs(px - py) / std::sqrt(2.0f);
                const float up = std::abs(px + py - side) / std::sqrt(2.0f);
                if (inside && std::min(down, up) <= 2.5f * vesk::kBundlePictureScale / 2)
                    std::fill_n(&image.pixels[(static_cast<size_t>(y) * side + x) * 4], 4, uint8_t{255});
            }
        }
        std::string error;
        ASSERT_TRUE(host::writePng(bundlePath() + "/" + name, image, &error)) << error;
    }

    // The store as the SDK's payment entry opens it over a root screen of the window.
    std::shared_ptr<TZMGGoodsListViewController> openByThePaymentEntry()
    {
        root = host::ui::ViewController::create();
        host::ui::Window::main().setRootViewController(root);
        TZMGSDK::startPaymentWithRoleID(std::string("role-7"), std::string("1"));
        if (root->childViewControllers().size() != 2)
            return nullptr;
        auto *navigation = dynamic_cast<host::ui::NavigationController *>(root->childViewControllers().back().get());
        auto *opened = navigation ? dynamic_cast<TZMGGoodsListViewController *>(navigation->topViewController()) : nullptr;
        return opened ? std::static_pointer_cast<TZMGGoodsListViewController>(opened->shared_from_this()) : nullptr;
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
        render(320, 568, 1, host::DeviceIdiom::Phone, 1, [this] { return openByThePaymentEntry(); });
    ASSERT_GT(frame.width, 0) << "the payment entry opened no store";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/store/over_root_screen.png", kTolerance));
}

// On a pad the close button stands right of the narrower header, over what lies under the store: the
// dimming the payment entry lays there, which its white cross must stand out from, as on a phone's
// header.
TEST_F(StoreGoldenTest, TheCloseCrossStandsOutFromWhatLiesUnderIt)
{
    struct Case
    {
        int width, height;
        host::DeviceIdiom idiom;
    } cases[] = {{768, 1024, host::DeviceIdiom::Pad}, {320, 568, host::DeviceIdiom::Phone}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const host::RgbaImage frame =
            render(c.width, c.height, 1, c.idiom, 1, [this] { return openByThePaymentEntry(); });
        ASSERT_GT(frame.width, 0) << "the payment entry opened no store";
        const host::ui::Rect close = store->backBtn()->frame();
        auto at = [&](float x, float y) {
            const std::array<int, 4> p = OverlayFrame::pixel(frame, static_cast<int>(x), static_cast<int>(y));
            return (p[0] + p[1] + p[2]) / 3;
        };
        // The strokes cross in the button's middle; its corner is clear in the picture.
        const int cross = at(close.x + close.width / 2, close.y + close.height / 2);
        const int under = at(close.x + close.width - 3, close.y + 3);
        EXPECT_GT(cross, 230) << "no cross drawn";
        EXPECT_LT(under, cross - 60) << "the cross drawn on what is as light as itself";
        store->animations();
        store.reset();
        root.reset();
    }
}

} // namespace
