// The view tree drawn into an overlay and blended over the GL frame before it is presented.
#include "support/HeadlessGL.h"

#include "device/DeviceProfile.h"
#include "ui/Compositor.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <GLES2/gl2.h>
#include <cairo.h>

#include <gtest/gtest.h>

#include <array>

using host::ui::Color;
using host::ui::Compositor;
using host::ui::Rect;
using host::ui::View;
using host::ui::Window;

namespace {

// Each test hangs views under Window::main(), presents a frame and reads its pixels back. The
// window, the compositor and the device profile are shared by the whole process, so SetUp puts
// them in a known state and TearDown undoes it before the base class ends its own part.
class OverlayCompositingTest : public testsupport::HeadlessGLTest {
protected:
    // 64 x 48 pixels at scale 2: a window of 32 x 24 points.
    std::pair<int, int> surfaceSize() const override { return {64, 48}; }

    void SetUp() override
    {
        testsupport::HeadlessGLTest::SetUp();
        host::DeviceProfile profile;
        profile.pixelWidth = 64;
        profile.pixelHeight = 48;
        profile.scale = 2;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        Compositor::shared().reset(false);
        clearWindow();
        Window::main().setFrame(Rect{0, 0, 32, 24});
        // The GL view: clear, spanning the window, behind everything.
        glView = View::create(Rect{0, 0, 32, 24});
        Window::main().addSubview(glView);
        surface().setKeepsLastFrame(true);
        // From here swapBuffers() alone has to bring in the overlay: presentRedFrame() never calls
        // the compositor itself.
        surface().setComposesOverlay(true);
    }

    void TearDown() override
    {
        clearWindow();
        Compositor::shared().reset(true);
        host::DeviceProfile::reset();
        testsupport::HeadlessGLTest::TearDown();
    }

    static void clearWindow()
    {
        // The loop ends because each removal shortens the window's own list. Taking the last view
        // each time needs no iterator that a removal could invalidate.
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }

    // A GL frame cleared to red, presented with the overlay; the presented frame.
    host::RgbaImage presentRedFrame()
    {
        // The clear overwrites whatever the last presentation left, so a view seen in the result
        // was blended in again for this frame. glClear() obeys the scissor box, so a test that
        // turns scissoring on must keep the box over the whole surface.
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        surface().swapBuffers();
        return surface().lastFrame();
    }

    static std::array<int, 4> pixel(const host::RgbaImage &image, int x, int y)
    {
        // Rows run from the top, four bytes to a pixel: (16, 0) starts at byte 64 and (40, 40) in
        // a row of 64 at (40 * 64 + 40) * 4 = 10400. The coordinates are not checked and must lie
        // inside the image.
        const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::shared_ptr<View> glView;
};

TEST_F(OverlayCompositingTest, GLFrameShowsThroughAndViewsBlendOverIt)
{
    // Points double into pixels: opaque covers (0, 0)..(16, 16), half (32, 0)..(48, 16) and faded
    // (0, 24)..(16, 40). The samples below are taken inside these areas or just beyond them.
    auto opaque = View::create(Rect{0, 0, 8, 8});
    opaque->setBackgroundColor(Color{0, 0, 1, 1});
    auto half = View::create(Rect{16, 0, 8, 8});
    half->setBackgroundColor(Color{1, 1, 1, 0.5f});
    auto faded = View::create(Rect{0, 12, 8, 8});
    faded->setBackgroundColor(Color{0, 1, 0, 1});
    faded->setAlpha(0.5f);
    Window::main().addSubview(opaque);
    Window::main().addSubview(half);
    Window::main().addSubview(faded);

    const host::RgbaImage frame = presentRedFrame();
    ASSERT_EQ(frame.width, 64);
    // Under the GL view alone: exactly the GL frame.
    EXPECT_EQ(pixel(frame, 40, 40), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(frame, 63, 47), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(frame, 16, 0), (std::array<int, 4>{255, 0, 0, 255})) << "just right of the opaque view";
    // An opaque view covers it exactly, from its first pixel (8 points at scale 2) to its last.
    EXPECT_EQ(pixel(frame, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(frame, 15, 15), (std::array<int, 4>{0, 0, 255, 255}));
    // Half-transparent white over red, and a half-faded green view over red.
    const auto blended = pixel(frame, 36, 4);
    // White at one half over red keeps red at 255, while green and blue become 0.5 * 255 = 127.5.
    // That may round either way, hence the tolerance of 1 on those channels.
    EXPECT_EQ(blended[0], 255);
    EXPECT_NEAR(blended[1], 128, 1);
    EXPECT_NEAR(blended[2], 128, 1);
    const auto fadedPixel = pixel(frame, 4, 30);
    EXPECT_NEAR(fadedPixel[0], 128, 1);
    EXPECT_NEAR(fadedPixel[1], 128, 1);
    EXPECT_EQ(fadedPixel[2], 0);
}

TEST_F(OverlayCompositingTest, AnUnchangedTreeIsNotDrawnAgain)
{
    auto box = View::create(Rect{4, 4, 8, 8});
    box->setBackgroundColor(Color{0, 0, 1, 1});
    Window::main().addSubview(box);
    presentRedFrame();
    // The count is taken after the first presentation, since that one has to draw the new box.
    const uint64_t draws = Compositor::shared().drawCount();
    for (int i = 0; i < 3; ++i) {
        const host::RgbaImage frame = presentRedFrame();
        EXPECT_EQ(pixel(frame, 10, 10), (std::array<int, 4>{0, 0, 255, 255})) << "still shown, from the last upload";
    }
    EXPECT_EQ(Compositor::shared().drawCount(), draws);

    box->setBackgroundColor(Color{0, 1, 0, 1});
    const host::RgbaImage frame = presentRedFrame();
    // Setting the colour through the view's setter is enough to cause one redraw; the test marks
    // nothing itself.
    EXPECT_EQ(Compositor::shared().drawCount(), draws + 1);
    EXPECT_EQ(pixel(frame, 10, 10), (std::array<int, 4>{0, 255, 0, 255}));
}

// A view whose colour changes without its marking itself: what the overlay shows of it tells which of its
// pixels were drawn again.
class Swatch : public View
{
public:
    explicit Swatch(const Rect &frame)
        : View(frame)
    {
    }
    // A plain field: assigning it tells the compositor nothing, so a test must also mark the view,
    // in part or whole, for the new colour to appear.
    Color colour = Color::clear();

protected:
    void draw(cairo_t *cr, float width, float height) override
    {
        // The whole view is filled even when only a part was marked. Old pixels that survive
        // outside that part therefore show that the compositor confined the drawing, not that this
        // method did.
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
        cairo_fill(cr);
    }
};

TEST_F(OverlayCompositingTest, APartMarkedChangedIsDrawnAndShownAloneWhereverItsViewLies)
{
    const std::array<int, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    // A swatch of 8 x 6 points in a screen moved by (8, 6) points and turned upside down about its centre.
    auto screen = View::create(Rect{8, 6, 16, 12});
    // The screen spans (8, 6)..(24, 18) with its centre at (16, 12), so a half turn takes its
    // inner point (x, y) to the window's (24 - x, 18 - y). The swatch's origin thus lands at (24,
    // 18).
    screen->setTransform(host::ui::Transform::rotation(3.14159265f));
    auto swatch = std::make_shared<Swatch>(Rect{0, 0, 8, 6});
    swatch->colour = Color{0, 0, 1, 1};
    screen->addSubview(swatch);
    Window::main().addSubview(screen);
    // The swatch lies at points (16, 12)..(24, 18) of the window: pixels (32, 24)..(48, 36).
    EXPECT_EQ(pixel(presentRedFrame(), 40, 30), blue);
    const uint64_t draws = Compositor::shared().drawCount();

    // Its top-left 2 x 2 points changed, which after the turn are the window's (22, 16)..(24, 18).
    swatch->colour = Color{0, 1, 0, 1};
    // In pixels the marked part is (44, 32)..(48, 36). The sample (46, 34) is inside it; (34, 26)
    // is in the swatch but outside the part, and still blue although the colour field is now green
    // everywhere.
    swatch->setNeedsDisplayInRect(Rect{0, 0, 2, 2});
    host::RgbaImage frame = presentRedFrame();
    EXPECT_EQ(Compositor::shared().drawCount(), draws + 1);
    EXPECT_EQ(pixel(frame, 46, 34), green) << "the part marked, drawn and uploaded again";
    EXPECT_EQ(pixel(frame, 34, 26), blue) << "the rest of the view, not drawn again";
    // This pixel is inside the screen but not the swatch; the screen has no background, so the GL
    // frame shows.
    EXPECT_EQ(pixel(frame, 20, 20), red) << "outside the view";
    // The compositor's own picture keeps the old blue too, so the part was left alone when drawing
    // and not merely when uploading.
    EXPECT_EQ(pixel(Compositor::shared().overlayImage(), 34, 26), blue);

    // Marked whole: the whole tree is drawn again.
    swatch->setNeedsDisplay();
    frame = presentRedFrame();
    EXPECT_EQ(pixel(frame, 34, 26), green);
    EXPECT_EQ(pixel(frame, 46, 34), green);
}

TEST_F(OverlayCompositingTest, APartChangedBeyondWhatTheOverlayHeldIsShown)
{
    const std::array<int, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    auto box = View::create(Rect{0, 0, 4, 4});
    box->setBackgroundColor(Color{0, 0, 1, 1});
    // Clear at first: the overlay holds the box alone.
    auto swatch = std::make_shared<Swatch>(Rect{16, 12, 16, 12});
    Window::main().addSubview(box);
    Window::main().addSubview(swatch);
    EXPECT_EQ(pixel(presentRedFrame(), 60, 44), red);

    swatch->colour = Color{0, 1, 0, 1};
    // The part is (28, 20)..(32, 24) in window points, pixels (56, 40)..(64, 48), far from the box
    // at (0, 0)..(8, 8). The overlay has to take in the new area without losing the box it already
    // held.
    swatch->setNeedsDisplayInRect(Rect{12, 8, 4, 4});
    const host::RgbaImage frame = presentRedFrame();
    EXPECT_EQ(pixel(frame, 60, 44), green) << "the marked part, in the window's corner";
    EXPECT_EQ(pixel(frame, 40, 30), red) << "the swatch's unmarked part";
    EXPECT_EQ(pixel(frame, 2, 2), blue);
}

TEST_F(OverlayCompositingTest, EmptyTreeLeavesTheFrameAndTheEngineStateUntouched)
{
    const host::RgbaImage empty = presentRedFrame();
    // The step of four visits the red byte of each pixel, which the clear set to 255.
    for (size_t i = 0; i < empty.pixels.size(); i += 4)
        ASSERT_EQ(empty.pixels[i], 255);

    // The engine caches its GL state: the overlay puts everything back.
    auto box = View::create(Rect{0, 0, 8, 8});
    box->setBackgroundColor(Color{0, 0, 1, 1});
    Window::main().addSubview(box);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The texture binding, blending and scissoring are set to values of the test's own, so that a
    // state merely reset to GL's defaults would be noticed.
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 64, 48);
    presentRedFrame();
    // The starting values differ from the expected ones, so a query that writes nothing cannot
    // pass. For the program that means -1, because 0, no program in use, is the right answer here.
    GLint bound = 0, src = 0, program = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(program, 0);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // An error left behind by the overlay would otherwise turn up in the engine's next
    // glGetError().
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &texture);
}

TEST_F(OverlayCompositingTest, ResizeReallocatesTheOverlay)
{
    auto box = View::create(Rect{0, 0, 8, 8});
    box->setBackgroundColor(Color{0, 0, 1, 1});
    Window::main().addSubview(box);
    presentRedFrame();
    // The count is read after a presentation at the old size, so the one allocation expected below
    // belongs to the resize.
    const uint64_t allocations = Compositor::shared().allocationCount();
    ASSERT_TRUE(surface().resize(80, 60));
    glViewport(0, 0, 80, 60);
    const host::RgbaImage frame = presentRedFrame();
    EXPECT_EQ(Compositor::shared().allocationCount(), allocations + 1);
    EXPECT_EQ(Compositor::shared().overlayImage().width, 80);
    EXPECT_EQ(Compositor::shared().overlayImage().height, 60);
    // The scale stays 2, so the box still ends at pixel 15 on the larger surface. Pixel (79, 59)
    // lies beyond the window's 64 x 48 pixels and must show the GL frame.
    EXPECT_EQ(pixel(frame, 15, 15), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(frame, 79, 59), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(OverlayCompositingTest, BeforeTheEngineAChangedTreeOrAnExposedWindowIsPresentedAlone)
{
    // With composing off, the views reach the surface only through presentAlone(), which returns
    // true when it presented and false when there was nothing new to show.
    surface().setComposesOverlay(false);
    auto box = View::create(Rect{0, 0, 8, 8});
    box->setBackgroundColor(Color{1, 1, 1, 1});
    Window::main().addSubview(box);
    EXPECT_TRUE(Compositor::shared().presentAlone(surface()));
    const host::RgbaImage frame = surface().lastFrame();
    EXPECT_EQ(pixel(frame, 2, 2), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(frame, 40, 40), (std::array<int, 4>{0, 0, 0, 255})) << "black where nothing is";
    EXPECT_FALSE(Compositor::shared().presentAlone(surface())) << "unchanged";
    // Another window lay over this one: the same picture again, once.
    surface().reportExposure();
    EXPECT_TRUE(Compositor::shared().presentAlone(surface())) << "exposed";
    EXPECT_EQ(surface().lastFrame().pixels, frame.pixels);
    EXPECT_FALSE(Compositor::shared().presentAlone(surface())) << "presented since";
    // Hiding the only visible view is a change as well; without a new presentation the white box
    // would stay on the surface.
    box->setHidden(true);
    EXPECT_TRUE(Compositor::shared().presentAlone(surface()));
    EXPECT_EQ(pixel(surface().lastFrame(), 2, 2), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(OverlayCompositingTest, OnlyRotationsTheWindowShowsKeepItAnimating)
{
    auto spinner = View::create(Rect{0, 0, 8, 8});
    // A positive value starts the rotation and 0 stops it. The spinner keeps its setting through
    // all the moves below, so the answer follows from whether a visible chain of parents leads to
    // the window.
    spinner->setRepeatingRotation(0.6);
    EXPECT_FALSE(View::animationsRunning()) << "in no window";
    auto screen = View::create(Rect{0, 0, 32, 24});
    screen->addSubview(spinner);
    Window::main().addSubview(screen);
    EXPECT_TRUE(View::animationsRunning());
    screen->setHidden(true);
    EXPECT_FALSE(View::animationsRunning()) << "its screen is hidden";
    screen->setHidden(false);
    screen->removeFromSuperview();
    EXPECT_FALSE(View::animationsRunning()) << "its screen left the window";
    Window::main().addSubview(screen);
    spinner->setRepeatingRotation(0);
    EXPECT_FALSE(View::animationsRunning()) << "stopped";
    spinner->setRepeatingRotation(0.6);
    // The rotation is still set when the view goes. Leaving its parent and dropping this pointer
    // releases the references the test made, and a destroyed view must not keep the window
    // animating.
    spinner->removeFromSuperview();
    spinner.reset();
    EXPECT_FALSE(View::animationsRunning()) << "gone";
}

TEST_F(OverlayCompositingTest, ZeroSizeAndHiddenViewsDrawNothing)
{
    // One view has no width but a height, a fill and a border; the other has no area at all but
    // clips a child of 5 x 5 points that would otherwise show.
    auto zero = View::create(Rect{0, 0, 0, 10});
    zero->setBackgroundColor(Color{0, 0, 1, 1});
    zero->setBorder(2, Color{0, 1, 0, 1});
    zero->setAlpha(0.5f);
    auto clipped = View::create(Rect{10, 10, 0, 0});
    clipped->setClipsToBounds(true);
    auto child = View::create(Rect{0, 0, 5, 5});
    child->setBackgroundColor(Color{0, 0, 1, 1});
    clipped->addSubview(child);
    Window::main().addSubview(zero);
    Window::main().addSubview(clipped);
    const host::RgbaImage frame = presentRedFrame();
    // Blue is the fill of both the zero-width view and the clipped child, and the red frame has
    // none, so a single blue value above 0 means one of them was painted.
    for (size_t i = 0; i < frame.pixels.size(); i += 4)
        ASSERT_EQ(frame.pixels[i + 2], 0) << "pixel " << i / 4;
}

} // namespace
