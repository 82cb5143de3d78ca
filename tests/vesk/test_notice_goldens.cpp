// What the notice views look like: each drawn by the view tree into the overlay and composited over a
// headless GL frame of 320 x 480 pixels (a screen of scale 1), compared with goldens under
// tests/fixtures/vesk/notices/. Text is rasterised by Pango on this machine's fonts, so each channel may
// differ by up to kTolerance; the solid pictures are probed exactly.
#include "NoticeViewTest.h"

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Business/Account/ViewControllers/TZMGWelcomeView.h"
#include "Business/Payment/Subviews/TZMGNoOrderListView.h"

#include "OverlayFrame.h"

using host::ui::Rect;
using host::ui::Window;

namespace {

const int kTolerance = 24;

// Sets up a device whose points equal pixels, solid test pictures and a frame to draw into, so
// that the probe coordinates below can be read directly as view coordinates.
class NoticeGoldenTest : public NoticeViewTest
{
protected:
    void SetUp() override
    {
        NoticeViewTest::SetUp();
        // Starts from the current profile and changes only its size and scale, leaving the rest as
        // the base fixture set it.
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = 320;
        profile.pixelHeight = 480;
        profile.scale = 1.0f;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        // The pictures have to exist before a view asks for them. Each added here is one solid
        // colour, which is why the probes can expect exact values.
        writeNoticePictures();
        writePicture("register_error_404.png", 71, 54, {230, 120, 60});
        writePicture("payment_orderlist_no.png", 60, 50, {120, 160, 200});
        overlayFrame = std::make_unique<OverlayFrame>(320, 480);
        // Without a surface nothing can be drawn, so the failure is reported here and not as a
        // wrong picture.
        ASSERT_TRUE(overlayFrame->isReady()) << "no headless EGL surface";
    }
    void TearDown() override
    {
        // The views go first and the frame they were drawn into next, while the base fixture's
        // set-up is still in place.
        clearWindow();
        overlayFrame.reset();
        NoticeViewTest::TearDown();
    }

    host::RgbaImage present() { return overlayFrame->present(); }
    static std::array<int, 4> pixel(const host::RgbaImage &image, int x, int y)
    {
        return OverlayFrame::pixel(image, x, y);
    }

    std::unique_ptr<OverlayFrame> overlayFrame;
};

TEST_F(NoticeGoldenTest, ErrorView)
{
    Window::main().addSubview(ErrorView::initWithFrame(Rect{0, 0, 320, 480}));
    const host::RgbaImage frame = present();
    EXPECT_EQ(pixel(frame, 5, 5), (std::array<int, 4>{240, 240, 240, 255}));
    // The illustration is 71 x 54, and this point lies inside it, so the colour must be exactly
    // that of the picture written in SetUp.
    EXPECT_EQ(pixel(frame, 160, 132), (std::array<int, 4>{230, 120, 60, 255})) << "the illustration";
    EXPECT_EQ(pixel(frame, 104, 245), (std::array<int, 4>{255, 255, 255, 255})) << "the button's white";
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/notices/error_view.png", kTolerance));
}

TEST_F(NoticeGoldenTest, EmptyStateInBothModes)
{
    // False shows the goods state and true the records state, each with its own golden. The window
    // is cleared first, so that the second view is not drawn over the first.
    for (const bool records : {false, true}) {
        clearWindow();
        auto view = TZMGNoOrderListView::initWithFrame(Rect{0, 0, 320, 480});
        view->setIsOrNotOrder(records);
        Window::main().addSubview(view);
        const host::RgbaImage frame = present();
        EXPECT_EQ(pixel(frame, 160, 170), (std::array<int, 4>{120, 160, 200, 255})) << "the picture";
        EXPECT_EQ(pixel(frame, 5, 5), (std::array<int, 4>{240, 240, 240, 255}));
        EXPECT_TRUE(testsupport::matchesGolden(
            frame, records ? "vesk/notices/empty_records.png" : "vesk/notices/empty_goods.png", kTolerance));
    }
}

TEST_F(NoticeGoldenTest, NoNetworkOverlayPortraitAndLandscapeLeft)
{
    // A white screen beneath gives every uncovered pixel a known colour, which the landscape probe
    // near the top edge relies on.
    auto screen = host::ui::View::create(Rect{0, 0, 320, 480});
    screen->setBackgroundColor(host::ui::Color::white());
    Window::main().addSubview(screen);
    auto overlay = TZMGTheGameHugView::initWithFrame(Rect{0, 0, 320, 480});
    overlay->showNoReachbilityView();
    Window::main().addSubview(overlay);

    // The panel's grey differs from the white screen by only five per channel, less than the
    // golden's tolerance, so only the exact probes can tell the two apart.
    const std::array<int, 4> panel{250, 250, 250, 255};
    const host::RgbaImage portrait = present();
    EXPECT_EQ(pixel(portrait, 160, 171), panel);
    EXPECT_EQ(pixel(portrait, 160, 320), (std::array<int, 4>{150, 90, 170, 255})) << "the button's picture";
    EXPECT_TRUE(testsupport::matchesGolden(portrait, "vesk/notices/overlay_portrait.png", kTolerance));

    // Turned a quarter back: the panel's top middle, 40 below the centre in the overlay, is drawn at
    // (131, 240) on the screen.
    host::ui::Screen::setStatusBarOrientation(4);
    // The same overlay is drawn again without being rebuilt, so it has to pick up the new
    // orientation by itself.
    const host::RgbaImage landscape = present();
    EXPECT_EQ(pixel(landscape, 131, 240), panel);
    EXPECT_EQ(pixel(landscape, 160, 20), (std::array<int, 4>{255, 255, 255, 255})) << "the screen beneath";
    EXPECT_TRUE(testsupport::matchesGolden(landscape, "vesk/notices/overlay_landscape_left.png", kTolerance));
}

TEST_F(NoticeGoldenTest, WelcomeBannerKeepsThePicturesFrame)
{
    auto screen = host::ui::View::create(Rect{0, 0, 320, 480});
    screen->setBackgroundColor(host::ui::Color::white());
    Window::main().addSubview(screen);
    auto welcome = TZMGWelcomeView::initWithFrame(Rect{0, 0, 320, 480});
    welcome->setImgName("welcome_bac.png", "欢迎回来，", "abc123");
    Window::main().addSubview(welcome);
    const host::RgbaImage frame = present();
    // The banner (10, 20, 300, 39): its dark frame stays 3 points wide at each end, blue between.
    const std::array<int, 4> dark{30, 30, 40, 255};
    const std::array<int, 4> blue{40, 110, 200, 255};
    // The banner spans x from 10 to 310, so its three-point frame covers 10 to 12 on the left and
    // 307 to 309 on the right. Points 11 and 308 must therefore be dark, and 14 and 305, just
    // inside, blue.
    EXPECT_EQ(pixel(frame, 11, 40), dark);
    EXPECT_EQ(pixel(frame, 14, 40), blue);
    EXPECT_EQ(pixel(frame, 308, 40), dark);
    EXPECT_EQ(pixel(frame, 305, 40), blue);
    // The same check downwards from the top edge at y = 20: dark one point in, blue five points
    // in.
    EXPECT_EQ(pixel(frame, 30, 21), dark);
    EXPECT_EQ(pixel(frame, 30, 25), blue);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "vesk/notices/welcome_banner.png", kTolerance));
}

} // namespace
