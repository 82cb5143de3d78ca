// The back item of an SDK screen at screen scale 1 and 2: the SDK's pictures are drawn for scale 2, so
// the item's chevron must stand at the same place in points at both, inside the bar. The picture is
// shaped as the real one (92 x 40 pixels, the chevron in its left columns 3 to 20, transparent
// elsewhere); a picture as narrow as its chevron would hide a picture drawn at twice its size.
#include "VeskScreenTest.h"

#include "OverlayFrame.h"

#include "image/PngFile.h"

#include <algorithm>
#include <cmath>

namespace {

struct Box
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    int pixels = 0;
};

class BackItemScaleTest : public VeskScreenTest
{
protected:
    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        clearWindow();
        VeskScreenTest::TearDown();
    }

    void writeWideBackPicture()
    {
        host::RgbaImage image;
        image.width = 92;
        image.height = 40;
        image.pixels.assign(92 * 40 * 4, 0);
        // A "<" five pixels thick, its point at column 3 on the middle rows, its ends at column 16.
        for (int y = 2; y < 38; ++y) {
            const int from = 3 + static_cast<int>(std::abs(y - 19.5f) * 13 / 17.5f);
            for (int x = from; x < from + 5 && x <= 20; ++x) {
                uint8_t *p = &image.pixels[(static_cast<size_t>(y) * 92 + x) * 4];
                p[0] = 255, p[1] = 204, p[2] = 0, p[3] = 255;
            }
        }
        std::string error;
        ASSERT_TRUE(host::writePng(bundlePath() + "/back_.png", image, &error)) << error;
    }

    // The screen with its back item on a 320 x 568-point phone of `scale`, as composited; the boxes (in
    // points) of the chevron's yellow and of the title's white within the bar's left 100 points (the
    // screen's own title stands in the middle).
    void render(float scale, Box &chevron, Box &title)
    {
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = static_cast<int>(320 * scale);
        profile.pixelHeight = static_cast<int>(568 * scale);
        profile.scale = scale;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        OverlayFrame overlay(profile.pixelWidth, profile.pixelHeight);
        ASSERT_TRUE(overlay.isReady()) << "no headless EGL surface";

        openBackItemScreen();
        const host::RgbaImage frame = overlay.present();
        ASSERT_EQ(frame.width, profile.pixelWidth);

        const int barBottom = static_cast<int>(64 * scale);
        for (int y = 0; y < barBottom; ++y) {
            for (int x = 0; x < static_cast<int>(100 * scale); ++x) {
                const std::array<int, 4> p = OverlayFrame::pixel(frame, x, y);
                Box *box = nullptr;
                if (p[0] > 230 && p[1] > 170 && p[1] < 230 && p[2] < 60)
                    box = &chevron;
                else if (p[0] > 230 && p[1] > 230 && p[2] > 230)
                    box = &title;
                if (!box)
                    continue;
                box->left = std::min(box->left, x / scale);
                box->right = std::max(box->right, (x + 1) / scale);
                box->top = std::min(box->top, y / scale);
                box->bottom = std::max(box->bottom, (y + 1) / scale);
                ++box->pixels;
            }
        }
    }
};

TEST_F(BackItemScaleTest, TheChevronKeepsItsPlaceInPointsAtScaleOneAndTwo)
{
    writeWideBackPicture();
    Box chevron[2], title[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        render(static_cast<float>(i + 1), chevron[i], title[i]);
        // A stroke 2.5 points wide and 18 high: at scale 1 a third of it is pure yellow, the rest blended.
        ASSERT_GT(chevron[i].pixels, 15 * (i + 1) * (i + 1)) << "no chevron in the bar";
        EXPECT_GT(chevron[i].left, 0) << "cut by the window's edge";
        EXPECT_GE(chevron[i].top, 20) << "below the status bar";
        EXPECT_LE(chevron[i].bottom, 64) << "inside the bar";
        EXPECT_LE(chevron[i].right - chevron[i].left, 10) << "the picture drawn at its points' size";
        ASSERT_GT(title[i].pixels, 0) << "no title";
        EXPECT_GT(title[i].left, chevron[i].right) << "the title right of the chevron";
    }
    EXPECT_NEAR(chevron[0].left, chevron[1].left, 1);
    EXPECT_NEAR(chevron[0].right, chevron[1].right, 1);
    EXPECT_NEAR(chevron[0].top, chevron[1].top, 1);
    EXPECT_NEAR(chevron[0].bottom, chevron[1].bottom, 1);
    EXPECT_NEAR(title[0].left, title[1].left, 1.5);
}

} // namespace
