// A fixture for the SDK's notice views: VeskScreenTest on a 320 x 480 window, the notice pictures
// written into the application's bundle as solid colours (the error illustration and the empty-state
// picture only when a test asks, so that their absence has a case too), the status bar in portrait and
// the dots' shared step at 0.
#pragma once

#include "VeskScreenTest.h"

#include "Business/Account/ViewControllers/TZMGTheGameHugView.h"

#include "image/PngFile.h"
#include "ui/Screen.h"

#include <array>

class NoticeViewTest : public VeskScreenTest
{
protected:
    void SetUp() override
    {
        VeskScreenTest::SetUp();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
        host::ui::Screen::setStatusBarOrientation(1);
        TZMGTheGameHugView::setDotStep(0);
        writeNoticePictures();
    }

    // The overlay's and the banners' pictures.
    void writeNoticePictures()
    {
        writePicture("goods_rechbilty_bac.png", 25, 18, {250, 250, 250});
        writePicture("goods_noclickbtn.png", 10, 10, {150, 90, 170});
        writePicture("goods_clickbtn.png", 10, 10, {90, 40, 110});
        writePicture("thegame_turn.png", 8, 8, {250, 200, 40});
        writeBannerPicture("welcome_bac.png");
    }

    void TearDown() override
    {
        host::ui::Screen::setStatusBarOrientation(1);
        TZMGTheGameHugView::setDotStep(0);
        VeskScreenTest::TearDown();
    }

    // A solid picture of width x height points in the SDK's bundle, drawn for the bundle's scale.
    void writePicture(const std::string &name, int width, int height, const std::array<uint8_t, 3> &rgb)
    {
        writeBundleImage(name, width, height, [&rgb](int, int, int, int) { return rgb; });
    }
    // 20 x 20 points: a dark frame 3 points wide around a blue middle, to show the caps held.
    void writeBannerPicture(const std::string &name)
    {
        writeBundleImage(name, 20, 20, [](int x, int y, int w, int h) {
            const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            return frame ? std::array<uint8_t, 3>{30, 30, 40} : std::array<uint8_t, 3>{40, 110, 200};
        });
    }

    template <class Colour>
    void writeBundleImage(const std::string &name, int width, int height, const Colour &colourAt)
    {
        const int scale = static_cast<int>(vesk::kBundlePictureScale);
        host::RgbaImage image;
        image.width = width * scale;
        image.height = height * scale;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::array<uint8_t, 3> c = colourAt(x / scale, y / scale, width, height);
                image.pixels.insert(image.pixels.end(), {c[0], c[1], c[2], 255});
            }
        }
        std::string error;
        ASSERT_TRUE(host::writePng(bundlePath() + "/" + name, image, &error)) << error;
    }
};

inline void expectFrame(const host::ui::View &view, const host::ui::Rect &expected)
{
    EXPECT_NEAR(view.frame().x, expected.x, 1e-3);
    EXPECT_NEAR(view.frame().y, expected.y, 1e-3);
    EXPECT_NEAR(view.frame().width, expected.width, 1e-3);
    EXPECT_NEAR(view.frame().height, expected.height, 1e-3);
}
