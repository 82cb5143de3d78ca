// What the phone registration view looks like at width 320: drawn by the view tree into the overlay,
// composited over a headless GL frame of 320 x 480 pixels (scale 1) and compared with a golden; text is
// rasterised by Pango on this machine's fonts, so each channel may differ by up to kTolerance. The
// solid parts are probed exactly.
#include "VeskScreenTest.h"

#include "Business/Register/Views/TZMGIphoneRegisterView.h"

#include "OverlayFrame.h"

namespace {

const int kTolerance = 24;

class PhoneRegistrationGoldenTest : public VeskScreenTest
{
protected:
    void SetUp() override
    {
        VeskScreenTest::SetUp();
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = 320;
        profile.pixelHeight = 480;
        profile.scale = 1.0f;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
        overlayFrame = std::make_unique<OverlayFrame>(320, 480);
        ASSERT_TRUE(overlayFrame->isReady()) << "no headless EGL surface";
    }
    void TearDown() override
    {
        clearWindow();
        overlayFrame.reset();
        VeskScreenTest::TearDown();
    }
    std::unique_ptr<OverlayFrame> overlayFrame;
};

TEST_F(PhoneRegistrationGoldenTest, ViewAtWidth320)
{
    auto view = TZMGIphoneRegisterView::init();
    view->setFrame(host::ui::Rect{0, 0, 320, 480});
    host::ui::Window::main().addSubview(view);
    const host::RgbaImage frame = overlayFrame->present();
    ASSERT_TRUE(view->iphoneTextField) << "the compositor's display pass builds the content";
    EXPECT_EQ(OverlayFrame::pixel(frame, 4, 470), (std::array<int, 4>{255, 255, 255, 255})) << "white once drawn";
    EXPECT_EQ(OverlayFrame::pixel(frame, 8, 30), (std::array<int, 4>{215, 211, 211, 255})) << "the number box's border";
    EXPECT_EQ(OverlayFrame::pixel(frame, 20, 355), (std::array<int, 4>{136, 69, 157, 255})) << "the register button";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/registration/phone_register_view.png", kTolerance));
}

} // namespace
