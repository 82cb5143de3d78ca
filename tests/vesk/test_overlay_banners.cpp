// The no-network overlay with its banners and the welcome banner: one panel however often it is
// shown, "刷新" and "切换账号", the turn with the status bar, every touch taken by the overlay and none
// by the welcome banner, the dots' shared step, and the closes after 4 s that never reach a view twice.
#include "NoticeViewTest.h"

#include "Business/Account/ViewControllers/TZMGWelcomeView.h"

#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "ui/Compositor.h"

#include <cmath>

using host::ui::Point;
using host::ui::Rect;
using host::ui::View;
using host::ui::Window;

namespace {

// Stands in for the screen that reloads after "刷新". The count tells a call made once from one
// repeated or left out.
class CountingNetDelegate : public refreshNetDelegate
{
public:
    int calls = 0;
    void refresh() override { ++calls; }
};

// What the store does: an overlay over the window's bounds with the no-network panel.
std::shared_ptr<TZMGTheGameHugView> showOverlay(const std::shared_ptr<refreshNetDelegate> &delegate)
{
    // Only the size is taken from the window. The overlay's frame is in the window's own
    // coordinates, so its origin is 0,0.
    const Rect &bounds = Window::main().frame();
    auto overlay = TZMGTheGameHugView::initWithFrame(Rect{0, 0, bounds.width, bounds.height});
    overlay->setAutoresizingMask(View::kFlexibleWidth);
    // The overlay does not keep the delegate alive, so the caller has to hold it for as long as a
    // call is expected.
    overlay->setDelegate(delegate);
    overlay->showNoReachbilityView();
    Window::main().addSubview(overlay);
    return overlay;
}

// Sets no delegate, as this banner has no refresh button. Setting the picture also starts the dot
// timer and the 4 s close, so steps of the test clock count from here.
std::shared_ptr<TZMGTheGameHugView> showCentreBanner()
{
    const Rect &bounds = Window::main().frame();
    auto overlay = TZMGTheGameHugView::initWithFrame(Rect{0, 0, bounds.width, bounds.height});
    overlay->setCenterImgName("welcome_bac.png", "abc123", "正在进入游戏");
    Window::main().addSubview(overlay);
    return overlay;
}

// The result is in the superview's coordinates: a frame of 35, 151, 250, 178 has its centre at
// 160, 240.
Point centreOf(const View &view)
{
    return Point{view.frame().x + view.frame().width / 2, view.frame().y + view.frame().height / 2};
}

// Both matrix entries are needed. The two quarter turns share a = 0 and differ only in b, which is
// 1 for kQuarter and -1 for -kQuarter; a half turn gives a = -1 and b = 0.
void expectTurn(const View &view, float radians)
{
    EXPECT_NEAR(view.transform().a, std::cos(radians), 1e-5);
    EXPECT_NEAR(view.transform().b, std::sin(radians), 1e-5);
}

// Takes i from 0 to 2. The dot is dereferenced without a check, so the centre banner must have
// been set up first.
bool dotShown(const TZMGTheGameHugView &overlay, int i)
{
    return !overlay.backImageView1()->viewWithTag(TZMGTheGameHugView::kFirstDotTag + i)->isHidden();
}

// Half of pi, a quarter turn in radians; the upside-down case uses twice this value.
const float kQuarter = 1.57079632679489661923f;

using OverlayTest = NoticeViewTest;

TEST_F(OverlayTest, OnePanelAndRefreshRemovesTheOverlayBeforeLoadingAgain)
{
    auto delegate = std::make_shared<CountingNetDelegate>();
    auto overlay = showOverlay(delegate);
    // Held so that the second call can be shown to keep the very same panel, not just an equal
    // one.
    auto panel = overlay->noReachView();
    overlay->showNoReachbilityView();
    EXPECT_EQ(overlay->noReachView(), panel);
    EXPECT_EQ(overlay->subviews().size(), 1u);
    // The panel is centred in the 320 by 480 window: (320 - 250) / 2 = 35 and (480 - 178) / 2 =
    // 151.
    expectFrame(*panel, Rect{35, 151, 250, 178});
    EXPECT_TRUE(panel->image());
    EXPECT_TRUE(panel->isUserInteractionEnabled());
    expectFrame(*panel->findViewByText("出错了!"), Rect{0, 82, 250, 35});
    expectFrame(*panel->findViewByText("请检查您的网络链接是否正常"), Rect{0, 114, 250, 35});
    auto button = std::static_pointer_cast<host::ui::Button>(panel->findViewByText("刷新"));
    // The button closes off the panel's lower edge, as 144 + 34 = 178.
    expectFrame(*button, Rect{0, 144, 250, 34});
    EXPECT_TRUE(button->backgroundImage(host::ui::Button::State::Highlighted));
    EXPECT_TRUE(overlay->isObservingOrientation());

    EXPECT_TRUE(Window::main().tap(*button));
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_FALSE(overlay->isObservingOrientation());

    // With "refresh" set the overlay goes and nobody is told; a delegate that has gone is not called.
    auto quiet = showOverlay(delegate);
    quiet->setRefreshTag("refresh");
    quiet->refreshRech();
    EXPECT_EQ(quiet->superview(), nullptr);
    // The only owner of this delegate is a temporary that ends with the statement, which is how
    // the overlay comes to outlive it.
    auto orphaned = showOverlay(std::make_shared<CountingNetDelegate>());
    EXPECT_FALSE(orphaned->delegate());
    orphaned->refreshRech();
    EXPECT_EQ(orphaned->superview(), nullptr);
    // Still the 1 from the tap on the first overlay; neither of the two later ones added a call.
    EXPECT_EQ(delegate->calls, 1);
}

TEST_F(OverlayTest, TurnsWithTheStatusBarAndKeepsItsFrame)
{
    auto overlay = showOverlay(nullptr);
    host::ui::Screen::setStatusBarOrientation(4);
    expectTurn(*overlay, -kQuarter);
    // The turn is made by the transform alone. The frame stays at the upright size, so the panel's
    // position below is measured in unturned coordinates.
    expectFrame(*overlay, Rect{0, 0, 320, 480});
    const Point landscape = centreOf(*overlay->noReachView());
    EXPECT_NEAR(landscape.x, 160, 1e-3);
    EXPECT_NEAR(landscape.y, 280, 1e-3) << "40 below the centre, in the overlay's own coordinates";

    host::ui::Screen::setStatusBarOrientation(2);
    expectTurn(*overlay, 2 * kQuarter);
    // Upside down the panel is back at 480 / 2 = 240, so the shift of 40 seen at orientation 4
    // must not linger.
    EXPECT_NEAR(centreOf(*overlay->noReachView()).y, 240, 1e-3);
    host::ui::Screen::setStatusBarOrientation(3);
    expectTurn(*overlay, kQuarter);
    host::ui::Screen::setStatusBarOrientation(1);
    EXPECT_TRUE(overlay->transform().isIdentity());
    EXPECT_NEAR(centreOf(*overlay->noReachView()).y, 240, 1e-3);
}

TEST_F(OverlayTest, EveryTouchInTheWindowLandsOnTheOverlay)
{
    int beneath = 0;
    // Lies under the first of the points tapped below, so a touch that got past the overlay would
    // raise the count.
    auto button = host::ui::Button::create("支付", Rect{10, 10, 100, 40});
    button->setAction([&beneath] { ++beneath; });
    Window::main().addSubview(button);
    auto overlay = showOverlay(nullptr);
    for (int orientation : {1, 4}) {
        host::ui::Screen::setStatusBarOrientation(orientation);
        // A 320 by 480 rectangle turned a quarter about its centre spans only y 80 to 400, so the
        // points at y 20, 479 and 1 test the strips it would leave bare. None of the points is on
        // the refresh button, which spans y 295 to 329 when upright and would remove the overlay.
        for (const Point &p : {Point{20, 20}, Point{1, 479}, Point{319, 1}, Point{160, 240}}) {
            const auto hit = Window::main().hitTest(p);
            ASSERT_TRUE(hit);
            // A hit on the panel or something inside it counts as well, as the point at 160, 240
            // falls within the panel.
            EXPECT_TRUE(hit->isDescendantOf(overlay.get())) << p.x << "," << p.y;
            Window::main().tapAt(p);
        }
    }
    EXPECT_EQ(beneath, 0);
    // Turned, the panel's button is still hit where it is drawn.
    const auto refresh = overlay->noReachView()->findViewByText("刷新");
    EXPECT_TRUE(Window::main().tap(*refresh));
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(OverlayTest, CentreBannerDotsStepEveryThreeTenthsOnOneSharedCounter)
{
    auto overlay = showCentreBanner();
    // Centred in the window: (320 - 270) / 2 = 25 and (480 - 129) / 2 = 175.5.
    expectFrame(*overlay->backImageView1(), Rect{25, 175.5f, 270, 129});
    EXPECT_TRUE(overlay->backImageView1()->image()->isStretchable());
    EXPECT_EQ(overlay->backImageView1()->image()->leftCapWidth(), 10);
    for (int i = 0; i < 3; ++i) {
        // The dots stand 7 apart, at x 165, 172 and 179.
        expectFrame(*overlay->backImageView1()->viewWithTag(1000 + i), Rect{165.0f + 7 * i, 75, 2, 2});
    }
    expectFrame(*overlay->changeBtn(), Rect{180, 94, 100, 44});
    EXPECT_EQ(overlay->changeBtn()->title(), "切换账号");
    EXPECT_TRUE(overlay->backImageView1()->findViewByText("abc123"));

    // All dots start hidden. The first three steps reveal dots 0, 1 and 2 in turn, and the fourth
    // hides them all and takes the counter back to 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(dotShown(*overlay, i));
    }
    step(0.3);
    EXPECT_TRUE(dotShown(*overlay, 0));
    EXPECT_FALSE(dotShown(*overlay, 1));
    step(0.3);
    EXPECT_TRUE(dotShown(*overlay, 1));
    step(0.3);
    EXPECT_TRUE(dotShown(*overlay, 2));
    step(0.3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(dotShown(*overlay, i)) << i;
    }
    EXPECT_EQ(TZMGTheGameHugView::dotStep(), 0);

    // A second banner shares the counter: one step of each advances it twice.
    auto second = showCentreBanner();
    step(0.3);
    EXPECT_EQ(TZMGTheGameHugView::dotStep(), 2);
    // From 0, one timer makes step 1 and reveals dot 0 in its own banner, and the other makes step
    // 2 in the other banner. The check does not say which timer fires first, only that the two
    // banners differ.
    EXPECT_NE(dotShown(*overlay, 0), dotShown(*second, 0)) << "the first dot shows in one banner only";
}

TEST_F(OverlayTest, ASecondCentreBannerReplacesTheFirstAndItsDots)
{
    auto overlay = showCentreBanner();
    // The view and the timer are held here because the overlay swaps in new ones, and the old pair
    // must still be inspected afterwards.
    const auto first = overlay->backImageView1();
    const auto firstTimer = overlay->TIME();
    overlay->setCenterImgName("welcome_bac.png", "def456", "正在进入游戏");
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_EQ(overlay->subviews().size(), 1u);
    step(0.3);
    // The 1 relies on the shared counter being 0 when the test begins. If the replaced timer were
    // still running it would read 2.
    EXPECT_EQ(TZMGTheGameHugView::dotStep(), 1) << "one timer steps the dots";
}

TEST_F(OverlayTest, SwitchAccountClosesThenPostsOnceAndTheLaterCloseIsHarmless)
{
    int posts = 0;
    // The block refers to a local, so the observer is removed by its id before the test returns.
    const int id = host::NotificationCenter::defaultCenter().addObserver("CLOSEHUG", [&posts] { ++posts; });
    auto overlay = showCentreBanner();
    const std::weak_ptr<TZMGTheGameHugView> weak = overlay;
    EXPECT_TRUE(Window::main().tap(*overlay->changeBtn()));
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(overlay->TIME()->isValid());
    const int stepNow = TZMGTheGameHugView::dotStep();
    // Drops the test's own reference, so whatever still holds the overlay now is the close waiting
    // for its time.
    overlay.reset();
    EXPECT_FALSE(weak.expired()) << "the pending close keeps it";
    step(1.0);
    EXPECT_EQ(TZMGTheGameHugView::dotStep(), stepNow) << "the stopped dots step no more";
    // With the 1.0 s before, this makes 4.1 s, just past the 4 s close. The close then runs on an
    // overlay already out of the window, lets go of it and posts nothing more.
    step(3.1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(posts, 1);
    host::NotificationCenter::defaultCenter().removeObserver(id);
}

TEST_F(OverlayTest, TopBannerPlacesAndEveryBannerIsGoneAfterFourSeconds)
{
    auto top = TZMGTheGameHugView::initWithFrame(Rect{0, 0, 320, 480});
    top->setImgName("welcome_bac.png", "欢迎回来，", "abc123");
    Window::main().addSubview(top);
    expectFrame(*top->backImageView(), Rect{10, 20, 300, 39});
    EXPECT_TRUE(top->backImageView()->findViewByText("欢迎回来，abc123"));
    host::ui::Screen::setStatusBarOrientation(4);
    // The centre stays at x = 8 + 152 = 160 and moves down to y = 150.5 + 19.5 = 170, in the
    // overlay's own coordinates.
    expectFrame(*top->backImageView(), Rect{8, 150.5f, 304, 39});
    // Back upright before the closes, so that an identity transform at the end shows that the last
    // turn went unheard.
    host::ui::Screen::setStatusBarOrientation(1);

    auto centre = showCentreBanner();
    auto welcome = TZMGWelcomeView::initWithFrame(Rect{0, 0, 320, 480});
    welcome->setImgName("welcome_bac.png", "欢迎", "");
    Window::main().addSubview(welcome);
    // No time passes between setting up the three banners, so they fall due together: all present
    // at 3.9 s, all gone at 4.1 s.
    step(3.9);
    EXPECT_EQ(Window::main().subviews().size(), 3u);
    step(0.2);
    EXPECT_TRUE(Window::main().subviews().empty());
    EXPECT_FALSE(centre->TIME()->isValid());

    // Nobody hears a later turn.
    host::ui::Screen::setStatusBarOrientation(3);
    EXPECT_TRUE(top->transform().isIdentity());
    EXPECT_TRUE(centre->transform().isIdentity());
    EXPECT_TRUE(welcome->transform().isIdentity());
    EXPECT_FALSE(top->isObservingOrientation());
    EXPECT_FALSE(welcome->isObservingOrientation());
}

TEST_F(OverlayTest, OnAPadTheLandscapeBannerTakesTheWidthLessTwoHundred)
{
    host::DeviceProfile pad = host::DeviceProfile::pad();
    ASSERT_TRUE(host::DeviceProfile::set(pad));
    // The window is resized along with the profile, so that the layout sees a pad's screen in both
    // places.
    Window::main().setFrame(Rect{0, 0, 768, 1024});
    auto top = TZMGTheGameHugView::initWithFrame(Rect{0, 0, 768, 1024});
    top->setImgName("welcome_bac.png", "a", "b");
    host::ui::Screen::setStatusBarOrientation(3);
    // The width is 768 - 200 = 568, and half of it left of the centre gives x = 384 - 284 = 100.
    // The banner was not added to the window and still follows the turn, so being on screen is not
    // a condition for it.
    expectFrame(*top->backImageView(), Rect{384 - 284, 150.5f, 568, 39});
    top->qqq();
}

TEST_F(OverlayTest, MissingPicturesLeaveEmptyImageViews)
{
    // The pictures go before the overlay is built, so its first look-up already misses them.
    for (const char *name : {"goods_rechbilty_bac.png", "goods_noclickbtn.png", "thegame_turn.png"}) {
        std::filesystem::remove(bundlePath() + "/" + name);
    }
    auto overlay = showOverlay(nullptr);
    EXPECT_FALSE(overlay->noReachView()->image());
    // The two kinds of banner use separate image views, so both can be set on one overlay and
    // checked side by side.
    overlay->setCenterImgName("no_such_banner.png", "a", "b");
    overlay->setImgName("no_such_banner.png", "a", "b");
    EXPECT_FALSE(overlay->backImageView1()->image());
    EXPECT_FALSE(overlay->backImageView()->image());
    EXPECT_FALSE(overlay->changeBtn()->image(host::ui::Button::State::Normal));
    // Nothing is compared here: drawing image views without a picture just has to get through. The
    // size is the 320 by 480 window at a scale of 0.1.
    host::ui::Compositor::renderTree(Window::main(), 32, 48, 0.1f);
    overlay->qqq();
    overlay->qqq();
}

using WelcomeTest = NoticeViewTest;

TEST_F(WelcomeTest, BannerLetsTouchesThroughAndTurnsWithTheStatusBar)
{
    int beneath = 0;
    auto button = host::ui::Button::create("开始", Rect{20, 20, 120, 40});
    button->setAction([&beneath] { ++beneath; });
    Window::main().addSubview(button);
    auto welcome = TZMGWelcomeView::initWithFrame(Window::main().frame());
    welcome->setImgName("welcome_bac.png", "欢迎回来，", "abc123");
    Window::main().addSubview(welcome);

    expectFrame(*welcome->backImageView(), Rect{10, 20, 300, 39});
    const auto label = welcome->backImageView()->findViewByText("欢迎回来，abc123");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame().width, 220);
    EXPECT_TRUE(welcome->backImageView()->image()->isStretchable());
    // The point is inside both the banner's picture, which spans y 20 to 59, and the button
    // beneath it, so a banner that took touches would be returned instead.
    EXPECT_EQ(Window::main().hitTest(Point{50, 40}), button);
    Window::main().tapAt(Point{50, 40});
    EXPECT_EQ(beneath, 1);

    host::ui::Screen::setStatusBarOrientation(3);
    expectTurn(*welcome, kQuarter);
    const Point centre = centreOf(*welcome->backImageView());
    EXPECT_NEAR(centre.x, 160, 1e-3);
    // Upright the picture's centre is at y = 20 + 19.5 = 39.5; the quarter turn moves it to 170.
    EXPECT_NEAR(centre.y, 170, 1e-3);

    // An empty second text shows the first alone.
    auto alone = TZMGWelcomeView::initWithFrame(Window::main().frame());
    alone->setImgName("welcome_bac.png", "欢迎回来", "");
    EXPECT_TRUE(alone->backImageView()->findViewByText("欢迎回来"));

    // A timer handed to the banner stops when it closes.
    int ticks = 0;
    // The banner takes charge of stopping this timer. The block counts into a local, so a timer
    // that ran on would show in ticks.
    welcome->setTIME(host::Timer::schedule(0.5, true, [&ticks](host::Timer &) { ++ticks; }));
    step(4.0);
    EXPECT_EQ(welcome->superview(), nullptr);
    EXPECT_FALSE(welcome->TIME()->isValid());
    // Recorded rather than fixed as a number, because a tick and the close both fall due at 4.0 s
    // and their order is not part of the check.
    const int ticksAtClose = ticks;
    step(1.0);
    EXPECT_EQ(ticks, ticksAtClose);
}

} // namespace
