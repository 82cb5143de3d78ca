// The view tree's geometry beyond plain frames: transforms in hit-testing and point conversion, resizing
// masks, the display pass that runs drawRect builders, tag lookup that sees hidden views, pictures with
// fixed caps, and the status-bar orientation notification.
#include "dispatch/NotificationCenter.h"
#include "image/PngFile.h"
#include "support/ImageCompare.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using host::ui::Point;
using host::ui::Rect;
using host::ui::Transform;
using host::ui::View;
using host::ui::Window;

namespace {

const float kHalfTurn = 3.14159265358979323846f;

void expectFrame(const View &view, const Rect &expected, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(view.frame().x, expected.x, 1e-3);
    EXPECT_NEAR(view.frame().y, expected.y, 1e-3);
    EXPECT_NEAR(view.frame().width, expected.width, 1e-3);
    EXPECT_NEAR(view.frame().height, expected.height, 1e-3);
}

class WindowGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override { Window::main().setFrame(Rect{0, 0, 320, 480}); }
    void TearDown() override
    {
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
    }
};

TEST_F(WindowGeometryTest, ATurnedViewIsHitAndConvertedWhereItIsDrawn)
{
    // 100 x 50 at (100, 100) turned a quarter about its centre (150, 125): on screen it covers
    // x 125..175, y 75..175, its own top-left corner at (175, 75).
    auto turned = View::create(Rect{100, 100, 100, 50});
    turned->setTransform(Transform::rotation(kHalfTurn / 2));
    auto corner = View::create(Rect{0, 0, 10, 10});
    turned->addSubview(corner);
    Window::main().addSubview(turned);

    const Point cornerOnScreen = corner->convertToWindow(Point{0, 0});
    EXPECT_NEAR(cornerOnScreen.x, 175, 1e-3);
    EXPECT_NEAR(cornerOnScreen.y, 75, 1e-3);
    const Point back = corner->convertFromWindow(Point{170, 80});
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 5, 1e-3);

    EXPECT_EQ(Window::main().hitTest(Point{170, 80}), corner);
    EXPECT_EQ(Window::main().hitTest(Point{130, 170}), turned) << "outside the unturned frame, inside the turned one";
    EXPECT_NE(Window::main().hitTest(Point{190, 120}), turned) << "inside the unturned frame only";
    EXPECT_TRUE(Window::main().tap(*corner));

    // A transform that flattens the view leaves nothing to hit.
    turned->setTransform(Transform::scale(0, 1));
    EXPECT_NE(Window::main().hitTest(Point{150, 125}), turned);
}

TEST(ViewGeometryTest, ResizingMasksShareTheChangeAmongFlexibleParts)
{
    struct Case
    {
        int mask;
        Rect expected;
    };
    // A 30 x 40 view at (10, 20) in a 100 x 100 superview that becomes 200 x 150.
    const Case cases[] = {
        {0, {10, 20, 30, 40}},
        {View::kFlexibleWidth, {10, 20, 130, 40}},
        {View::kFlexibleLeftMargin | View::kFlexibleRightMargin, {10 + 100 * 10.0f / 70, 20, 30, 40}},
        {View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin, {20, 20, 60, 40}},
        {View::kFlexibleRightMargin, {10, 20, 30, 40}},
        {View::kFlexibleTopMargin | View::kFlexibleBottomMargin, {10, 20 + 50 * 20.0f / 60, 30, 40}},
        {View::kFlexibleWidth | View::kFlexibleHeight, {10, 20, 130, 90}},
        {63, {10 + 100 * 0.1f, 20 + 50 * 0.2f, 30 + 100 * 0.3f, 40 + 50 * 0.4f}},
    };
    for (const Case &c : cases) {
        auto parent = View::create(Rect{0, 0, 100, 100});
        auto child = View::create(Rect{10, 20, 30, 40});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect{5, 5, 200, 150});
        expectFrame(*child, c.expected, ("mask " + std::to_string(c.mask)).c_str());
    }

    // Flexible parts of no length share the change evenly; the change reaches grandchildren; a shrink
    // never gives a negative size.
    auto parent = View::create(Rect{0, 0, 100, 100});
    auto full = View::create(Rect{0, 0, 100, 100});
    full->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin | View::kFlexibleWidth |
                              View::kFlexibleHeight);
    auto inner = View::create(Rect{0, 0, 100, 10});
    inner->setAutoresizingMask(View::kFlexibleWidth);
    full->addSubview(inner);
    auto centred = View::create(Rect{0, 0, 100, 100});
    centred->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin);
    parent->addSubview(full);
    parent->addSubview(centred);
    parent->setFrame(Rect{0, 0, 160, 100});
    expectFrame(*full, Rect{0, 0, 160, 100}, "all the change to the width");
    expectFrame(*inner, Rect{0, 0, 160, 10}, "grandchild");
    expectFrame(*centred, Rect{30, 0, 100, 100}, "margins of no length");
    parent->setFrame(Rect{0, 0, 0, 0});
    EXPECT_EQ(inner->frame().width, 0);
    EXPECT_EQ(full->frame().height, 0);
}

// A view whose builder counts its passes and makes one part on the first.
class Built : public View
{
public:
    static std::shared_ptr<Built> make(const Rect &frame) { return std::shared_ptr<Built>(new Built(frame)); }
    int passes = 0;
    Rect lastRect;

protected:
    explicit Built(const Rect &frame) : View(frame) {}
    void drawRect(const Rect &rect) override
    {
        ++passes;
        lastRect = rect;
        if (!viewWithTag(7)) {
            auto part = Built::make(Rect{0, 0, 5, 5});
            part->setTag(7);
            addSubview(part);
        }
        // Changes made by the builder belong to this pass.
        setFrame(Rect{0, 0, rect.width, rect.height});
    }
};

TEST(ViewGeometryTest, TheDisplayPassRunsBuildersOnceForEachRequest)
{
    auto root = View::create(Rect{0, 0, 100, 100});
    auto built = Built::make(Rect{10, 10, 40, 30});
    root->addSubview(built);

    root->displayIfNeeded();
    EXPECT_EQ(built->passes, 1);
    EXPECT_EQ(built->lastRect.width, 40);
    EXPECT_EQ(built->lastRect.height, 30);
    auto part = std::dynamic_pointer_cast<Built>(built->viewWithTag(7));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->passes, 1) << "a part made by a builder gets its pass in the same walk";
    root->displayIfNeeded();
    EXPECT_EQ(built->passes, 1) << "nothing asked for another";

    built->setNeedsDisplay();
    root->displayIfNeeded();
    EXPECT_EQ(built->passes, 2);
    EXPECT_EQ(built->subviews().size(), 1u);

    // Hidden and empty views wait until they can be seen; drawing the tree runs the pass.
    built->setHidden(true);
    built->setNeedsDisplay();
    root->displayIfNeeded();
    EXPECT_EQ(built->passes, 2);
    built->setHidden(false);
    built->setFrame(Rect{0, 0, 0, 0});
    root->displayIfNeeded();
    EXPECT_EQ(built->passes, 2);
    built->setFrame(Rect{0, 0, 20, 20});
    host::ui::Compositor::renderTree(*root, 10, 10, 0.1f);
    EXPECT_EQ(built->passes, 3);
}

TEST(ViewGeometryTest, TagLookupForOwnPartsSeesHiddenViews)
{
    auto root = View::create();
    auto hidden = View::create();
    hidden->setTag(1000);
    hidden->setHidden(true);
    root->addSubview(hidden);
    EXPECT_EQ(root->viewWithTag(1000), hidden);
    EXPECT_EQ(root->findViewWithTag(1000), nullptr) << "the test lookup sees what is shown only";
    EXPECT_EQ(root->viewWithTag(0), root);
    EXPECT_EQ(root->viewWithTag(5), nullptr);
}

// A picture with a red frame 4 pixels wide around green, 20 x 20 pixels (10 x 10 points at scale 2).
std::shared_ptr<host::ui::Image> framedPicture()
{
    return host::ui::Image::drawn(20, 20, [](cairo_t *cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_rectangle(cr, 4, 4, 12, 12);
        cairo_fill(cr);
    });
}

std::array<int, 4> pixelAt(const host::RgbaImage &image, int x, int y)
{
    const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(ViewGeometryTest, AStretchablePictureKeepsItsCaps)
{
    ASSERT_EQ(host::ui::Screen::mainScale(), 2.0f);
    const std::array<int, 4> red{255, 0, 0, 255};
    const std::array<int, 4> green{0, 255, 0, 255};
    auto plain = framedPicture();
    auto capped = plain->stretchableImage(5, 5);
    EXPECT_EQ(capped->leftCapWidth(), 5);
    EXPECT_EQ(capped->pointWidth(), 10);
    // Drawn over 100 x 40 points at scale 2.
    const auto drawOver = [](const std::shared_ptr<host::ui::Image> &image, double w, double h) {
        return host::ui::Image::drawn(200, 80, [&](cairo_t *cr) {
            cairo_scale(cr, 2, 2);
            image->draw(cr, 0, 0, w, h);
        })->pixels();
    };
    const host::RgbaImage stretched = drawOver(capped, 100, 40);
    EXPECT_EQ(pixelAt(stretched, 2, 40), red) << "left cap";
    EXPECT_EQ(pixelAt(stretched, 6, 40), green);
    EXPECT_EQ(pixelAt(stretched, 20, 40), green) << "the frame keeps its width";
    EXPECT_EQ(pixelAt(stretched, 197, 40), red) << "right cap";
    EXPECT_EQ(pixelAt(stretched, 193, 40), green);
    EXPECT_EQ(pixelAt(stretched, 100, 1), red) << "top cap";
    EXPECT_EQ(pixelAt(stretched, 100, 6), green);
    EXPECT_EQ(pixelAt(stretched, 100, 78), red) << "bottom cap";
    EXPECT_EQ(pixelAt(drawOver(plain, 100, 40), 20, 40), red) << "a plain picture scales its frame";

    // Smaller than its caps: the caps shrink, corners stay red, nothing is drawn outside.
    const host::RgbaImage tiny = drawOver(capped, 4, 4);
    EXPECT_EQ(pixelAt(tiny, 0, 0), red);
    EXPECT_EQ(pixelAt(tiny, 10, 10)[3], 0);
    // Caps beyond the picture count as the whole picture; negative ones as none.
    EXPECT_EQ(pixelAt(drawOver(plain->stretchableImage(50, -3), 100, 40), 199, 79), red);
}

TEST(ViewGeometryTest, APictureOfItsOwnScaleKeepsItsPointsAtEveryScreenScale)
{
    const std::string path = testsupport::outputDir() + "/framed-own-scale.png";
    ASSERT_TRUE(host::writePng(path, framedPicture()->pixels(), nullptr));
    const auto own = host::ui::Image::fromPngFile(path, 2);
    const auto plain = host::ui::Image::fromPngFile(path);
    ASSERT_TRUE(own && plain);
    struct RestoreScale
    {
        ~RestoreScale() { host::ui::Screen::setMainScale(2); }
    } restore;
    for (const float screen : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(screen);
        host::ui::Screen::setMainScale(screen);
        EXPECT_EQ(own->scale(), 2);
        EXPECT_EQ(own->pointWidth(), 10);
        EXPECT_EQ(own->pointHeight(), 10);
        EXPECT_EQ(own->stretchableImage(5, 5)->pointWidth(), 10) << "the caps' copy keeps the scale";
        EXPECT_FLOAT_EQ(plain->pointWidth(), 20 / screen) << "a picture of no scale of its own";
        auto button = host::ui::Button::create("", Rect{0, 0, 40, 40});
        button->setImage(own, host::ui::Button::State::Normal);
        EXPECT_EQ(button->sizeThatFits().x, 10);
        auto backed = host::ui::Button::create("", Rect{0, 0, 40, 40});
        backed->setBackgroundImage(own, host::ui::Button::State::Normal);
        EXPECT_EQ(backed->sizeThatFits().y, 10);
    }

    // Drawn at screen scale 1 over 100 x 40 points with caps of 5 points: the 4-pixel frame is 2 points.
    host::ui::Screen::setMainScale(1);
    const host::RgbaImage stretched = host::ui::Image::drawn(100, 40, [&](cairo_t *cr) {
        own->stretchableImage(5, 5)->draw(cr, 0, 0, 100, 40);
    })->pixels();
    EXPECT_EQ(pixelAt(stretched, 1, 20), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(stretched, 3, 20), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(stretched, 96, 20), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(stretched, 98, 20), (std::array<int, 4>{255, 0, 0, 255}));
}

// A window takes a point past its edge on a view of its own that takes a click there (the game's view lies
// below a window made taller, and wholly below it once the surface is more than twice as tall), unless a
// view in front of that one takes a click at the window's nearest point: a screen over the game keeps the
// strip beyond it. One behind it there, or none, does not. A window narrower than half a point measures
// from its near edge.
TEST(ViewGeometryTest, AWindowTakesAPointPastItsEdgeUnlessAViewInFrontTakesItsNearestPoint)
{
    const auto window = Window::create(Rect{0, 0, 100, 100});
    const auto below = View::create(Rect{0, 0, 100, 200}); // reaches 100 points past the bottom
    const auto front = View::create(Rect{0, 0, 50, 100});  // in front of its left half, inside only
    window->addSubview(below);
    window->addSubview(front);
    // The game's view wholly below its window, with a view behind it over the window's right half and
    // one in front of it over the left quarter, both inside only.
    const auto grown = Window::create(Rect{0, 0, 100, 100});
    const auto behind = View::create(Rect{50, 0, 50, 100});
    const auto game = View::create(Rect{0, 250, 100, 100});
    const auto cover = View::create(Rect{0, 0, 25, 100});
    grown->addSubview(behind);
    grown->addSubview(game);
    grown->addSubview(cover);
    const auto tiny = Window::create(Rect{0, 0, 0.25f, 0.25f});
    const auto overTiny = View::create(Rect{0, 0, 10, 10});
    tiny->addSubview(overTiny);
    const struct
    {
        const char *what;
        Window *window;
        Point point;
        const View *reached;
    } cases[] = {
        {"inside", window.get(), {75, 50}, below.get()},
        {"below the edge, the same view at the nearest point", window.get(), {75, 150}, below.get()},
        {"below the edge, a view in front at the nearest point", window.get(), {25, 150}, nullptr},
        {"right of the edge, on no view", window.get(), {150, 50}, nullptr},
        {"past the edge of a window under half a point", tiny.get(), {5, 5}, overTiny.get()},
        {"wholly below, a view behind at the nearest point", grown.get(), {75, 300}, game.get()},
        {"wholly below, no view at the nearest point", grown.get(), {40, 300}, game.get()},
        {"wholly below, a view in front at the nearest point", grown.get(), {10, 300}, nullptr},
        {"between the edge and the view wholly below, on no view", grown.get(), {75, 200}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.window->pointInside(c.point), c.reached != nullptr);
        EXPECT_EQ(c.window->hitTest(c.point).get(), c.reached);
    }
}

TEST(ViewGeometryTest, ALabelCutInItsMiddleKeepsItsEnd)
{
    // A text far too long for 120 points, whose end is a wide dark block: cut at its end the block is
    // gone, cut in its middle it is drawn at the label's right.
    const auto inkAtRight = [](host::ui::Label::LineBreakMode mode) {
        auto label = host::ui::Label::create("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii\u2588\u2588\u2588",
                                             Rect{0, 0, 120, 30});
        label->setLineBreakMode(mode);
        const host::RgbaImage image = host::ui::Compositor::renderTree(*label, 120, 30, 1.0f);
        int ink = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 90; x < 120; ++x) {
                ink += pixelAt(image, x, y)[3] > 200 ? 1 : 0;
            }
        }
        return ink;
    };
    EXPECT_GT(inkAtRight(host::ui::Label::LineBreakMode::TruncatingMiddle),
              2 * inkAtRight(host::ui::Label::LineBreakMode::TruncatingTail));
}

TEST(ViewGeometryTest, ChangingTheStatusBarOrientationIsPostedOnce)
{
    int posts = 0;
    const int id = host::NotificationCenter::defaultCenter().addObserver(
        host::UIApplicationDidChangeStatusBarOrientationNotification, [&posts] { ++posts; });
    host::ui::Screen::setStatusBarOrientation(1);
    EXPECT_EQ(posts, 0) << "no change";
    host::ui::Screen::setStatusBarOrientation(4);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(host::ui::Screen::statusBarOrientation(), 4);
    host::ui::Screen::setStatusBarOrientation(1);
    EXPECT_EQ(posts, 2);
    host::NotificationCenter::defaultCenter().removeObserver(id);
}

} // namespace
