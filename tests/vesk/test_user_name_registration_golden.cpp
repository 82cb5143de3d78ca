// What the registration screen's user-name tab looks like with a proposed name: a phone in portrait, a
// 640 x 1136 phone in landscape and a pad, each drawn by the view tree into the overlay of a headless
// GL frame at scale 1 and compared with a golden (text by Pango on this machine's fonts, so each channel
// may differ by up to kTolerance); the solid parts are probed exactly.
#include "SdkBundles.h"
#include "WebScreenTest.h"

#include "Business/Register/TZMGRegisterService.h"
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"
#include "Common/TZMGResources.h"

#include "OverlayFrame.h"

#include "support/ImageCompare.h"

#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"
#include "ui/Screen.h"

#include <filesystem>

namespace {

const int kTolerance = 24;

class UserNameGoldenTest : public WebScreenTest
{
protected:
    void SetUp() override
    {
        WebScreenTest::SetUp();
        vesktest::copySdkBundles();
    }

    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        overlayFrame.reset();
        host::ui::Screen::setStatusBarOrientation(1);
        host::DeviceProfile::reset();
        WebScreenTest::TearDown();
    }

    // The screen on a device of `pixelWidth` x `pixelHeight` (scale 1) shown as `width` x `height`.
    host::RgbaImage shoot(host::DeviceProfile profile, int width, int height, int orientation)
    {
        profile.scale = 1.0f;
        EXPECT_TRUE(host::DeviceProfile::set(profile));
        host::ui::Screen::setStatusBarOrientation(orientation);
        const host::ui::Rect bounds{0, 0, static_cast<float>(width), static_cast<float>(height)};
        host::ui::Window::main().setFrame(bounds);
        navigation->view()->setFrame(bounds);
        overlayFrame = std::make_unique<OverlayFrame>(width, height);
        EXPECT_TRUE(overlayFrame->isReady()) << "no headless EGL surface";
        gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath,
                        publishergateway::GatewayReply::json(200, "{\"cn\":\"vk20480\"}"));
        auto screen = TZMGRegisterViewController::create();
        navigation->pushViewController(screen, false);
        host::ui::Window::main().layoutIfNeeded();
        EXPECT_TRUE(drainUntil([&] { return screen->emailTextField->text() == "vk20480"; }));
        step(1.0);
        screen->view()->setNeedsLayout();
        return overlayFrame->present();
    }

    std::unique_ptr<OverlayFrame> overlayFrame;
};

TEST_F(UserNameGoldenTest, PhonePortrait)
{
    host::DeviceProfile phone = host::DeviceProfile::phone();
    phone.pixelWidth = 320;
    phone.pixelHeight = 480;
    const host::RgbaImage frame = shoot(phone, 320, 480, 1);
    EXPECT_EQ(OverlayFrame::pixel(frame, 4, 470), (std::array<int, 4>{240, 240, 240, 255})) << "grey background";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/registration/user_name_portrait.png", kTolerance));
}

TEST_F(UserNameGoldenTest, TallPhoneLandscape)
{
    host::DeviceProfile phone = host::DeviceProfile::phone();
    phone.pixelWidth = 640;
    phone.pixelHeight = 1136;
    const host::RgbaImage frame = shoot(phone, 568, 320, 3);
    EXPECT_EQ(OverlayFrame::pixel(frame, 540, 285), (std::array<int, 4>{136, 69, 157, 255})) << "the wide enter button";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/registration/user_name_landscape_568.png", kTolerance));
}

TEST_F(UserNameGoldenTest, Pad)
{
    host::DeviceProfile pad = host::DeviceProfile::pad();
    pad.pixelWidth = 768;
    pad.pixelHeight = 1024;
    const host::RgbaImage frame = shoot(pad, 768, 1024, 1);
    EXPECT_EQ(OverlayFrame::pixel(frame, 260, 80), (std::array<int, 4>{136, 69, 157, 255})) << "a 520-point switch";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/registration/user_name_pad.png", kTolerance));
}

} // namespace
