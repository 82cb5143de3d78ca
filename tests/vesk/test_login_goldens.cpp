// What the login screen looks like on a 640 x 1136 phone, portrait and landscape, drawn by the view
// tree into the overlay of a headless GL frame at scale 1 and compared with goldens (text by Pango on
// this machine's fonts, so each channel may differ by up to kTolerance); solid parts are probed exactly.
#include "LoginScreenTest.h"

#include "OverlayFrame.h"

#include "Common/TZMGUserDefaultConfig.h"

#include "support/ImageCompare.h"

#include "device/DeviceProfile.h"
#include "ui/Screen.h"

namespace {

const int kTolerance = 24;

class LoginGoldenTest : public LoginScreenTest
{
protected:
    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        overlayFrame.reset();
        host::ui::Screen::setStatusBarOrientation(1);
        host::DeviceProfile::reset();
        LoginScreenTest::TearDown();
    }

    host::RgbaImage shoot(int width, int height, int orientation)
    {
        host::DeviceProfile phone = host::DeviceProfile::phone();
        phone.pixelWidth = 640;
        phone.pixelHeight = 1136;
        phone.scale = 1.0f;
        EXPECT_TRUE(host::DeviceProfile::set(phone));
        host::ui::Screen::setStatusBarOrientation(orientation);
        const host::ui::Rect bounds{0, 0, static_cast<float>(width), static_cast<float>(height)};
        host::ui::Window::main().setFrame(bounds);
        navigation->view()->setFrame(bounds);
        overlayFrame = std::make_unique<OverlayFrame>(width, height);
        EXPECT_TRUE(overlayFrame->isReady()) << "no headless EGL surface";
        TZMGUserDefaultConfig::setKey("name", "player01");
        open();
        screen->view()->setNeedsLayout();
        host::ui::Window::main().layoutIfNeeded();
        step(1.0);
        return overlayFrame->present();
    }

    std::unique_ptr<OverlayFrame> overlayFrame;
};

TEST_F(LoginGoldenTest, Portrait)
{
    const host::RgbaImage frame = shoot(320, 568, 1);
    EXPECT_EQ(OverlayFrame::pixel(frame, 5, 560), (std::array<int, 4>{136, 69, 157, 255})) << "purple background";
    EXPECT_EQ(OverlayFrame::pixel(frame, 40, 220), (std::array<int, 4>{132, 101, 203, 255})) << "the login button";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/login/login_portrait.png", kTolerance));
}

TEST_F(LoginGoldenTest, TallPhoneLandscape)
{
    const host::RgbaImage frame = shoot(568, 320, 3);
    EXPECT_EQ(OverlayFrame::pixel(frame, 5, 300), (std::array<int, 4>{136, 69, 157, 255})) << "purple background";
    EXPECT_EQ(OverlayFrame::pixel(frame, 220, 185), (std::array<int, 4>{132, 101, 203, 255})) << "the login button";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/login/login_landscape_568.png", kTolerance));
}

} // namespace
