// What an SDK screen looks like: a base screen in a navigation controller, drawn by the view tree into
// the overlay and composited over a headless GL frame of 640 x 1136 pixels (320 x 568 points at scale
// 2), compared with goldens under tests/fixtures/vesk/. Text is rasterised by Pango on this machine's
// fonts, so each channel may differ by up to kTolerance; the bar's purple is probed exactly.
#include "VeskScreenTest.h"

#include "Common/ToastUtils.h"
#include "Core/TZMGBaseViewController.h"
#include "CustomUI/TZButton.h"
#include "CustomUI/TZMGViewFactories.h"

#include "OverlayFrame.h"

#include "ui/NavigationController.h"

using host::ui::Rect;

namespace {

const int kTolerance = 24;

class ScreenGoldenTest : public VeskScreenTest
{
protected:
    void SetUp() override
    {
        VeskScreenTest::SetUp();
        overlayFrame = std::make_unique<OverlayFrame>(640, 1136);
        ASSERT_TRUE(overlayFrame->isReady()) << "no headless EGL surface";
    }
    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        clearWindow();
        overlayFrame.reset();
        VeskScreenTest::TearDown();
    }

    host::RgbaImage present() { return overlayFrame->present(); }
    static std::array<int, 4> pixel(const host::RgbaImage &image, int x, int y)
    {
        return OverlayFrame::pixel(image, x, y);
    }
    // Exact probes at the right-hand side: brand purple from the top down to the bar's bottom (points),
    // white content right under it.
    static void expectBarDownTo(const host::RgbaImage &frame, int barPoints)
    {
        const std::array<int, 4> purple{135, 72, 155, 255};
        EXPECT_EQ(pixel(frame, 600, 4), purple);
        EXPECT_EQ(pixel(frame, 600, barPoints * 2 - 2), purple);
        EXPECT_EQ(pixel(frame, 600, barPoints * 2 + 2), (std::array<int, 4>{255, 255, 255, 255}));
    }

    std::unique_ptr<OverlayFrame> overlayFrame;
};

TEST_F(ScreenGoldenTest, VersionSevenScreenWithButtonAndToast)
{
    auto screen = openBackItemScreen();
    auto button = TZButton::initWithFrame(Rect{20, 40, 280, 44});
    button->TzbuttonStyle();
    button->setBackgroundImage(button->buttonImageFromColor(vesk::brandPurple()));
    button->setTitle("进入游戏");
    screen->view()->addSubview(button);
    ToastUtils::showToastViewWithMessage("登录成功", screen->view().get(), 2.0);
    step(0.5);

    const host::RgbaImage frame = present();
    // The bar is 64 points of brand purple; the content starts under it.
    expectBarDownTo(frame, 64);
    EXPECT_EQ(screen->view()->frame().y, 64);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/base_screen_7.png", kTolerance));

    // The toast is gone after its 2.0 s and its fade.
    step(2.0);
    EXPECT_EQ(indicatorCount(*screen->view()), 0u);
}

TEST_F(ScreenGoldenTest, VersionSixScreenWithSegmentedControl)
{
    setProfile("6.1");
    auto screen = openBackItemScreen();
    auto segments = host::ui::SegmentedControl::create({"账号注册", "手机注册"}, Rect{20, 20, 280, 29});
    segments->setSelectedSegmentIndex(0);
    screen->view()->addSubview(segments);

    const host::RgbaImage frame = present();
    expectBarDownTo(frame, 44);
    EXPECT_EQ(screen->view()->frame().y, 44);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/base_screen_6.png", kTolerance));
}

} // namespace
