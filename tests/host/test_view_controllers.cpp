// Screens presented and dismissed, animations on the host clock, taps on recognisers, action sheets,
// progress indicators, pictures that cannot be read, the device profile and opened URLs.
#include "support/ImageCompare.h"

#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "dispatch/Timer.h"
#include "ui/ActionSheet.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/ImageView.h"
#include "ui/ProgressIndicator.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/UrlOpener.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace host::ui;

namespace {

// The clock, timers, device profile and main window are reached through static calls and outlive a
// single test. The fixture therefore resets them both before and after each one, so a view, timer
// or profile left by an earlier test cannot change the next one's results.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::Clock::setCurrent(&clock);
        host::Timer::invalidateAll();
        host::DeviceProfile::reset();
        clearWindow();
        // Expected positions are reckoned from these 320 x 480 points, such as a sheet starting at
        // y 480. Setting the frame here also undoes the larger window of the pad test.
        Window::main().setFrame(Rect{0, 0, 320, 480});
    }
    void TearDown() override
    {
        // Emptying the window only takes views out of it, so the root controller is dropped
        // separately, and first.
        Window::main().setRootViewController(nullptr);
        clearWindow();
        host::Timer::invalidateAll();
        // The clock is a member of the fixture, so the global must stop pointing at it before the
        // fixture is destroyed.
        host::Clock::setCurrent(nullptr);
        host::DeviceProfile::reset();
    }
    static void clearWindow()
    {
        // The list is read afresh on each pass, so no iterator is held across a removal. The loop
        // ends only because removeFromSuperview shortens the list.
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }
    // Moving the clock changes what the presentation values read, and firing the timers lets work
    // that has come due run. Tests that wait for a completion go through here; those that only
    // look at a shown value may move the clock alone.
    void advance(double seconds)
    {
        clock.advance(seconds);
        host::Timer::fireDueTimers();
    }

    // Time moves by hand, so half-way points do not depend on how fast the test runs.
    host::ManualClock clock;
};

class CountingController : public ViewController {
public:
    int loads = 0;

protected:
    void viewDidLoad() override { ++loads; }
};

TEST_F(ScreensTest, ViewIsMadeOnFirstUseAndDidLoadRunsOnce)
{
    auto controller = std::make_shared<CountingController>();
    // This has to be asked before view(), because view() itself makes the view.
    EXPECT_FALSE(controller->isViewLoaded());
    std::shared_ptr<View> view = controller->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(controller->loads, 1);
    // 320 is both the fixture's window width and the default phone's width in points, so this does
    // not tell which of the two the view took.
    EXPECT_FLOAT_EQ(view->frame().width, 320);

    int handlerRuns = 0;
    auto other = ViewController::create();
    other->setDidLoadHandler([&](ViewController &) { ++handlerRuns; });
    // The handler is already set when the first view arrives. The count is read after both setView
    // calls and view(), so it shows that replacing the view does not run the handler again, not
    // which call ran it.
    other->setView(View::create());
    other->setView(View::create());
    other->view();
    EXPECT_EQ(handlerRuns, 1);
}

TEST_F(ScreensTest, CompletionRunsAfterTheAnimationOnTheClockOrAtOnce)
{
    auto root = ViewController::create();
    Window::main().setRootViewController(root);
    auto sheet = ViewController::create();
    int presented = 0;
    // The return value says the presentation was accepted, while the completion waits for the end
    // of the slide.
    ASSERT_TRUE(root->presentViewController(sheet, true, [&] { ++presented; }));
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(sheet->view()->presentationFrame().y, 480) << "starts below the window";
    advance(ViewController::kTransitionDuration / 2);
    EXPECT_EQ(presented, 0);
    // The slide goes from y 480 to 0, so half the duration gives 240. A curve symmetrical about
    // its middle would pass as well; the quarter-way check in the animation test is what asks for
    // even speed.
    EXPECT_NEAR(sheet->view()->presentationFrame().y, 240, 0.5) << "half way up";
    advance(ViewController::kTransitionDuration / 2);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(sheet->view()->presentationFrame().y, 0);
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->presentingViewController(), root.get());

    int dismissed = 0;
    // The sheet presents nothing itself, so the request has to reach root. That is why root's
    // presentedViewController is the one checked afterwards.
    ASSERT_TRUE(sheet->dismissViewController(true, [&] { ++dismissed; })) << "asks its presenter";
    EXPECT_EQ(sheet->view()->superview(), &Window::main()) << "still sliding out";
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    int atOnce = 0;
    // The dismissed sheet is presented again, so a controller can be reused. The clock is not
    // moved from here on, so each completion must run inside its call, taking the shared counter
    // to 1 and then 2.
    ASSERT_TRUE(root->presentViewController(sheet, false, [&] { ++atOnce; }));
    EXPECT_EQ(atOnce, 1);
    ASSERT_TRUE(root->dismissViewController(false, [&] { ++atOnce; }));
    EXPECT_EQ(atOnce, 2);
    EXPECT_FALSE(root->dismissViewController(false)) << "nothing left to dismiss";
}

TEST_F(ScreensTest, PresentingWhileAlreadyPresentingIsRefused)
{
    auto root = ViewController::create();
    Window::main().setRootViewController(root);
    auto first = ViewController::create();
    auto second = ViewController::create();
    ASSERT_TRUE(root->presentViewController(first, false));
    // The refusal is reported on stderr. GetCapturedStderr both returns the text and ends the
    // capture, so the two calls must stay paired.
    testing::internal::CaptureStderr();
    bool ran = false;
    EXPECT_FALSE(root->presentViewController(second, false, [&] { ran = true; }));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("already presents"), std::string::npos);
    EXPECT_FALSE(ran);
    // The refusal has to come before anything asks second for its view, since asking would load
    // it.
    EXPECT_FALSE(second->isViewLoaded());
    // Here second is free to present, so the refusal comes from the state of first, the controller
    // to be presented.
    EXPECT_FALSE(second->presentViewController(first, false)) << "first is presented already";
    EXPECT_FALSE(root->presentViewController(nullptr, false));
    // From the top of the chain it works.
    EXPECT_TRUE(first->presentViewController(second, false));
    // The chain is now root, first, second. Dismissing at root must also take out the view of
    // second, which root did not present itself.
    EXPECT_TRUE(root->dismissViewController(false));
    EXPECT_EQ(second->view()->superview(), nullptr) << "the whole chain goes";
}

TEST_F(ScreensTest, FormSheetIsCentredOnThePadAndFullScreenOnThePhone)
{
    auto root = ViewController::create();
    Window::main().setRootViewController(root);
    auto sheet = ViewController::create();
    // The style is set once and kept for both halves of the test: on the phone it still gives the
    // full 320 width, and on the pad a sheet of 540 x 620.
    sheet->setModalPresentationStyle(ViewController::PresentationStyle::FormSheet);
    ASSERT_TRUE(root->presentViewController(sheet, false));
    EXPECT_FLOAT_EQ(sheet->view()->frame().width, 320);
    // Without this the second presentation would be refused, as root would still be presenting.
    root->dismissViewController(false);

    ASSERT_TRUE(host::DeviceProfile::set(host::DeviceProfile::pad()));
    // The centring is reckoned from this width: (768 - 540) / 2 puts the sheet at x 114.
    Window::main().setFrame(Rect{0, 0, 768, 1024});
    ASSERT_TRUE(root->presentViewController(sheet, false));
    const Rect f = sheet->view()->frame();
    EXPECT_FLOAT_EQ(f.width, 540);
    EXPECT_FLOAT_EQ(f.height, 620);
    EXPECT_FLOAT_EQ(f.x, (768 - 540) / 2.0f);
    root->dismissViewController(false);
}

TEST_F(ScreensTest, RootViewControllerIsReplaceable)
{
    auto a = ViewController::create();
    auto b = ViewController::create();
    Window::main().setRootViewController(a);
    auto alert = View::create(Rect{0, 0, 10, 10});
    // Subviews run from back to front, so the alert, added after the root's view, stands in front
    // of it.
    Window::main().addSubview(alert);
    EXPECT_EQ(Window::main().subviews().front(), a->view());
    // The new root's view must go in at the back of the list. Appended like an ordinary subview,
    // it would cover the alert.
    Window::main().setRootViewController(b);
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(Window::main().subviews().front(), b->view()) << "behind what is presented";
    EXPECT_EQ(Window::main().subviews().back(), alert);
    EXPECT_EQ(Window::main().rootViewController(), b.get());
}

TEST_F(ScreensTest, AnimationsTransitionsAndRotationRunOnTheClock)
{
    auto view = View::create(Rect{0, 0, 10, 10});
    Window::main().addSubview(view);
    bool finished = false;
    // Changes made inside the block take effect on the view's own values immediately, while the
    // presentation values travel from the old ones to the new over the given seconds.
    View::animate(1.0, [&] {
        view->setAlpha(0);
        view->setFrame(Rect{100, 0, 10, 10});
    }, [&](bool done) { finished = done; });
    EXPECT_FLOAT_EQ(view->alpha(), 0) << "the model value changes at once";
    EXPECT_TRUE(View::animationsRunning());
    advance(0.25);
    // A quarter of the way at even speed: alpha 1 - 0.25 = 0.75, and x 0.25 * 100 = 25.
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-3);
    EXPECT_NEAR(view->presentationFrame().x, 25, 1e-2);
    EXPECT_FALSE(finished);
    advance(0.75);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(View::animationsRunning());

    bool immediate = false;
    // With a duration of zero the completion runs before animate returns, so no advance is needed.
    View::animate(0, [&] { view->setAlpha(1); }, [&](bool) { immediate = true; });
    EXPECT_TRUE(immediate);

    // A transition changes neither frame nor alpha, yet it counts as a running animation until its
    // 0.5 seconds are over.
    view->addTransition(Transition{"push", "fromRight", 0.5});
    ASSERT_EQ(view->transitions().size(), 1u);
    EXPECT_EQ(view->transitions()[0].kind, "push");
    EXPECT_EQ(view->transitions()[0].direction, "fromRight");
    EXPECT_TRUE(View::animationsRunning());
    advance(0.5);
    EXPECT_FALSE(View::animationsRunning());

    // A rotating view draws turned by the clock: a quarter period later it has turned a quarter.
    auto bar = View::create(Rect{0, 0, 20, 4});
    bar->setBackgroundColor(Color::black());
    auto holder = View::create(Rect{0, 0, 20, 20});
    bar->setFrame(Rect{0, 8, 20, 4});
    holder->addSubview(bar);
    // The argument is the period in seconds. A rotation has no end of its own, so it counts as
    // running only while its view is in the window; otherwise a forgotten spinner would keep the
    // screen animating.
    bar->setRepeatingRotation(1.0);
    EXPECT_FALSE(View::animationsRunning()) << "turning where no window shows it";
    Window::main().addSubview(holder);
    EXPECT_TRUE(View::animationsRunning());
    // This brings the clock to a whole multiple of the one-second period: a reading of 1.5 would
    // move on by 0.5 to 2.0. Drawing reads the clock directly, so no timers need firing.
    clock.advance(1.0 - std::fmod(clock.nowSeconds(), 1.0)); // a whole turn: flat
    host::RgbaImage flat = Compositor::renderTree(*holder, 20, 20, 1);
    clock.advance(0.25);
    host::RgbaImage turned = Compositor::renderTree(*holder, 20, 20, 1);
    // Pixels are four bytes each in rows of 20, with alpha last: (1, 10) is byte (10 * 20 + 1) * 4
    // + 3 = 807. The flat bar fills y 8 to 12, so it covers (1, 10) and not (10, 1). Turned a
    // quarter about its centre (10, 10) it fills x 8 to 12, and the two answers swap.
    const auto alphaAt = [](const host::RgbaImage &image, int x, int y) { return image.pixels[(y * 20 + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(flat, 1, 10), 255);
    EXPECT_EQ(alphaAt(flat, 10, 1), 0);
    EXPECT_EQ(alphaAt(turned, 1, 10), 0);
    EXPECT_EQ(alphaAt(turned, 10, 1), 255);
    // A period of zero stops the rotation. The bar is still in the window here, so the stop alone
    // must end the animating.
    bar->setRepeatingRotation(0);
    EXPECT_FALSE(View::animationsRunning());
    holder->removeFromSuperview();
}

// An animation's end is a time on the clock that timed it: once another clock is current (a test installs
// its own, reading an earlier time), the screen does not go on animating until that clock reaches it, and
// the view stands where the animation was taking it (a keyboard panel a test left sliding is not drawn where
// the slide began, nor does the next slide start there).
TEST_F(ScreensTest, AnAnimationTimedOnAClockSinceReplacedKeepsNothingAnimating)
{
    // Starting far ahead puts the animation's end about 5000 seconds beyond what the replacement
    // clock will read. Comparing that end with the new clock would keep it running for as long.
    clock.advance(5000);
    auto view = View::create(Rect{0, 0, 10, 10});
    Window::main().addSubview(view);
    View::animate(1.0, [&] {
        view->setAlpha(0);
        view->setFrame(Rect{0, 100, 10, 10});
    });
    view->addTransition(Transition{"push", "fromRight", 2.0});
    ASSERT_TRUE(View::animationsRunning());
    ASSERT_EQ(view->presentationFrame().y, 0);
    host::ManualClock earlier;
    host::Clock::setCurrent(&earlier);
    EXPECT_FALSE(View::animationsRunning());
    EXPECT_EQ(view->presentationFrame().y, 100);
    EXPECT_EQ(view->presentationAlpha(), 0);
    // Only alpha changes here. The new fade must start from the frame the old slide was heading
    // for, y 100, and not revive the slide from y 0.
    View::animate(0.5, [&] { view->setAlpha(1); });
    EXPECT_TRUE(View::animationsRunning()) << "one timed on the clock now current";
    EXPECT_EQ(view->presentationFrame().y, 100) << "the fade took up the replaced clock's slide again";
    // The clock is moved without firing timers, so animationsRunning has to find the end from the
    // time itself.
    earlier.advance(0.5);
    EXPECT_FALSE(View::animationsRunning());

    // On one clock too, a slide that has ended is not taken up again by a later fade.
    View::animate(0.5, [&] { view->setFrame(Rect{0, 200, 10, 10}); });
    earlier.advance(0.5);
    View::animate(0.5, [&] { view->setAlpha(0); });
    EXPECT_EQ(view->presentationFrame().y, 200) << "the fade took up the ended slide again";
    // The other clock is a local that dies when this body returns, before TearDown runs, so the
    // global must be pointed back at the fixture's clock first.
    host::Clock::setCurrent(&clock);
}

// A fade begun while a slide runs, and a slide begun while a fade runs: the second starts where the view is
// shown, the first keeps its course and ends when it was due, and each block's completion runs at its own end.
TEST_F(ScreensTest, AFadeDuringASlideAndASlideDuringAFadeEachKeepTheirOwnCourse)
{
    // Each property pairs a change with a measure running from 0 to 1, so the same table of
    // moments serves a slide and a fade in either order.
    struct Property
    {
        const char *name;
        std::function<void(View &)> change;
        // The part of its way the shown value has come: y 0 -> 100, alpha 1 -> 0.
        std::function<float(const View &)> shown;
    };
    const Property slide{"the slide", [](View &view) { view.setFrame(Rect{0, 100, 10, 10}); },
                         [](const View &view) { return view.presentationFrame().y / 100; }};
    const Property fade{"the fade", [](View &view) { view.setAlpha(0); },
                        [](const View &view) { return 1 - view.presentationAlpha(); }};
    const struct
    {
        const char *name;
        // These refer to the two constants above, which outlive the table.
        const Property &first, &second; // the second begun half-way through the first, each over 1 s
    } rows[] = {{"a fade during a slide", slide, fade}, {"a slide during a fade", fade, slide}};
    const struct
    {
        const char *name;
        // The steps add up to 0, 0.25, 0.5 and 1 second after the second animation began, which is
        // 0.5, 0.75, 1 and 1.5 seconds after the first.
        double after; // seconds since the moment before
        float first, second;
        bool firstDone, secondDone, running;
    } moments[] = {
        {"the second's start", 0, 0.5f, 0, false, false, true},
        {"0.25 s on", 0.25, 0.75f, 0.25f, false, false, true},
        {"when the first was due", 0.25, 1, 0.5f, true, false, true},
        {"when the second was due", 0.5, 1, 1, true, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto view = View::create(Rect{0, 0, 10, 10});
        Window::main().addSubview(view);
        bool firstDone = false;
        bool secondDone = false;
        // The completions write to flags local to this pass of the loop. Both have run by the last
        // moment, so none is left to write to them after the pass ends.
        View::animate(1.0, [&] { row.first.change(*view); }, [&](bool) { firstDone = true; });
        advance(0.5);
        View::animate(1.0, [&] { row.second.change(*view); }, [&](bool) { secondDone = true; });
        for (const auto &moment : moments) {
            SCOPED_TRACE(moment.name);
            // For the first moment this advances by 0: the clock stands still, and the second
            // animation must not have made the first one's shown value jump.
            advance(moment.after);
            EXPECT_NEAR(row.first.shown(*view), moment.first, 1e-3) << row.first.name;
            EXPECT_NEAR(row.second.shown(*view), moment.second, 1e-3) << row.second.name;
            EXPECT_EQ(firstDone, moment.firstDone);
            EXPECT_EQ(secondDone, moment.secondDone);
            EXPECT_EQ(View::animationsRunning(), moment.running);
        }
        view->removeFromSuperview();
    }
}

TEST_F(ScreensTest, RecogniserFiresOncePerTapAndAButtonInsideRunsOnlyTheButton)
{
    auto card = View::create(Rect{0, 0, 200, 200});
    Window::main().addSubview(card);
    int taps = 0;
    auto recognizer = TapGestureRecognizer::create([&](TapGestureRecognizer &) { ++taps; });
    card->addGestureRecognizer(recognizer);
    auto label = Label::create("inside", Rect{10, 10, 50, 20});
    card->addSubview(label);
    auto button = Button::create("ok", Rect{100, 100, 50, 30});
    int buttonRuns = 0;
    button->setAction([&] { ++buttonRuns; });
    card->addSubview(button);

    // The point lies on the card but outside both the label and the button, so only the recogniser
    // can answer.
    EXPECT_TRUE(Window::main().tapAt(Point{150, 20}));
    EXPECT_EQ(taps, 1);
    // Labels take no touches: the card under the label gets the tap.
    EXPECT_FALSE(Window::main().tap(*label));
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(Window::main().tap(*button));
    EXPECT_EQ(buttonRuns, 1);
    EXPECT_EQ(taps, 2) << "the button's tap is the button's alone";

    // A drag is no tap, nor are two fingers.
    Window::main().sendTouch(TouchPhase::Began, 1, Point{20, 150});
    Window::main().sendTouch(TouchPhase::Moved, 1, Point{80, 150});
    Window::main().sendTouch(TouchPhase::Ended, 1, Point{80, 150});
    Window::main().sendTouch(TouchPhase::Began, 2, Point{20, 150});
    Window::main().sendTouch(TouchPhase::Began, 3, Point{30, 150});
    Window::main().sendTouch(TouchPhase::Ended, 2, Point{20, 150});
    Window::main().sendTouch(TouchPhase::Ended, 3, Point{30, 150});
    EXPECT_EQ(taps, 2);
    recognizer->setEnabled(false);
    Window::main().tapAt(Point{150, 20});
    EXPECT_EQ(taps, 2);
}

TEST_F(ScreensTest, ActionSheetNumbersButtonsWithCancelLast)
{
    auto sheet = ActionSheet::create(std::string("分享到："), {"微信", "微博", "QQ"}, std::string("取消"));
    sheet->setTag(7);
    int chosen = -1;
    sheet->setDismissHandler([&](int index) { chosen = index; });
    EXPECT_EQ(sheet->numberOfButtons(), 4);
    // The three other buttons take 0 to 2 and cancel takes the next number, 3. An index past the
    // last gives an empty title.
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "微信");
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), "取消");
    EXPECT_EQ(sheet->buttonTitleAtIndex(4), "");
    ASSERT_TRUE(sheet->show());
    EXPECT_FALSE(sheet->show());
    EXPECT_EQ(Window::main().findViewWithTag(7), sheet);
    // Behind the sheet nothing can be tapped.
    auto behind = Button::create("behind", Rect{0, 0, 320, 100});
    int behindRuns = 0;
    behind->setAction([&] { ++behindRuns; });
    // Index 0 puts the button behind the sheet already showing. The tap must neither reach it nor
    // close the sheet.
    Window::main().insertSubview(behind, 0);
    Window::main().tapAt(Point{160, 50});
    EXPECT_EQ(behindRuns, 0);
    EXPECT_TRUE(sheet->isVisible());

    // The handler receives the button's number, counted from 0, so the second title gives 1.
    ASSERT_TRUE(Window::main().tap(*Window::main().findViewByText("微博")));
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(sheet->isVisible());

    // With no cancel title there is no cancel button, and -1 cannot be mistaken for a button's
    // number.
    auto noCancel = ActionSheet::create(std::nullopt, {"a"}, std::nullopt);
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
}

TEST_F(ScreensTest, ProgressIndicatorSpinsTakesTouchesAndLeavesWhenHidden)
{
    // The button fills the window, so any touch the indicator lets through is counted.
    auto behind = Button::create("behind", Rect{0, 0, 320, 480});
    int behindRuns = 0;
    behind->setAction([&] { ++behindRuns; });
    Window::main().addSubview(behind);

    auto indicator = ProgressIndicator::create("加载中...");
    ASSERT_TRUE(indicator->show(true));
    EXPECT_FALSE(indicator->show(true));
    EXPECT_TRUE(indicator->spinner()->repeatingRotationPeriod() > 0) << "spinning";
    EXPECT_NEAR(indicator->presentationAlpha(), 0, 1e-3) << "fades in";
    advance(ProgressIndicator::kFadeDuration);
    EXPECT_FLOAT_EQ(indicator->presentationAlpha(), 1);
    Window::main().tapAt(Point{10, 10});
    EXPECT_EQ(behindRuns, 0);

    indicator->hide(true);
    EXPECT_EQ(indicator->superview(), &Window::main()) << "fading out";
    // The indicator leaves the window only when the fade ends. Its spinner's rotation is stopped
    // too, rather than left set on a hidden view.
    advance(ProgressIndicator::kFadeDuration);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(indicator->spinner()->repeatingRotationPeriod(), 0);
    Window::main().tapAt(Point{10, 10});
    EXPECT_EQ(behindRuns, 1);

    auto textOnly = ProgressIndicator::create("已保存", ProgressIndicator::Mode::TextOnly);
    // An indicator in this mode has no spinner, so callers must check for null before using it.
    EXPECT_EQ(textOnly->spinner(), nullptr);
    ASSERT_TRUE(textOnly->show(false));
    textOnly->hide(false);
    EXPECT_EQ(textOnly->superview(), nullptr);
}

TEST_F(ScreensTest, UnreadablePicturesAreLoggedAndKeepTheOldOne)
{
    auto view = ImageView::create(Rect{0, 0, 16, 16});
    ASSERT_TRUE(view->setImagePath(testsupport::fixturePath("ui/swatch.png")));
    // Keeping the pointer lets the loop check that the very same image object stays in place, not
    // merely one that looks alike.
    const std::shared_ptr<Image> good = view->image();
    for (const char *bad : {"ui/truncated.png", "ui/huge.png", "ui/no-such-file.png"}) {
        // Each file gets its own capture, so one file's message cannot satisfy the check for the
        // next.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(view->setImagePath(testsupport::fixturePath(bad))) << bad;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not shown"), std::string::npos) << bad;
        EXPECT_EQ(view->image(), good) << bad;
    }
    // This view has no earlier picture to fall back on, so after the refusal it must draw nothing.
    auto empty = ImageView::create(Rect{0, 0, 16, 16});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(empty->setImagePath(testsupport::fixturePath("ui/truncated.png")));
    testing::internal::GetCapturedStderr();
    const host::RgbaImage drawn = Compositor::renderTree(*empty, 16, 16, 1);
    // Starting at 3 and stepping by 4 visits the alpha byte of each of the 256 pixels.
    for (size_t i = 3; i < drawn.pixels.size(); i += 4)
        ASSERT_EQ(drawn.pixels[i], 0) << "draws nothing";
}

TEST_F(ScreensTest, DeviceProfileDefaultsAndRefusals)
{
    const host::DeviceProfile phone = host::DeviceProfile::current();
    EXPECT_EQ(phone.pixelWidth, 640);
    EXPECT_EQ(phone.pixelHeight, 960);
    EXPECT_FLOAT_EQ(phone.scale, 2);
    EXPECT_FLOAT_EQ(phone.pointWidth(), 320);
    EXPECT_EQ(phone.idiom, host::DeviceIdiom::Phone);
    EXPECT_EQ(phone.systemVersion, "7.0");
    EXPECT_FALSE(phone.currentLanguage().empty());
    EXPECT_FLOAT_EQ(Screen::mainScale(), 2);

    host::DeviceProfile bad = phone;
    bad.pixelWidth = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::DeviceProfile::set(bad));
    // Starting again from the good profile leaves the scale as the only bad value, so the refusal
    // must be due to it.
    bad = phone;
    // NaN compares false with everything, so a plain test for a scale of zero or less would let it
    // through.
    bad.scale = NAN;
    EXPECT_FALSE(host::DeviceProfile::set(bad));
    // This call's result is not looked at; the refusal shows in the scale still being 2 below.
    Screen::setMainScale(-1);
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(host::DeviceProfile::current().scale, 2);

    host::DeviceProfile custom = phone;
    custom.language = "en";
    custom.systemVersion = "6.1";
    ASSERT_TRUE(host::DeviceProfile::set(custom));
    EXPECT_EQ(host::DeviceProfile::current().currentLanguage(), "en");
    // Changing the scale must alter that one value and leave the rest of the custom profile, such
    // as version 6.1, in place.
    Screen::setMainScale(1);
    EXPECT_EQ(host::DeviceProfile::current().systemVersion, "6.1");
    EXPECT_FLOAT_EQ(host::DeviceProfile::current().scale, 1);
}

TEST_F(ScreensTest, OpenedUrlsAreRecordedAndTheOpenerTakesNoShell)
{
    // The fixture does not reset the record of opened URLs, so the test clears it at both ends.
    UrlOpener::clearRecord();
    EXPECT_TRUE(UrlOpener::canOpenURL("https://example.com/a"));
    EXPECT_FALSE(UrlOpener::canOpenURL("weixin://app"));
    EXPECT_FALSE(UrlOpener::canOpenURL("http:"));
    EXPECT_TRUE(UrlOpener::openURL("http://example.com/x"));
    EXPECT_FALSE(UrlOpener::openURL("weixin://pay"));
    // The installed answer decides for URLs that are otherwise refused; rfind with position 0
    // tests for a prefix. It is set through a static call, so it is withdrawn again below.
    UrlOpener::setCanOpenAnswer([](const std::string &url) { return url.rfind("weixin:", 0) == 0; });
    EXPECT_TRUE(UrlOpener::openURL("weixin://pay"));
    UrlOpener::setCanOpenAnswer(nullptr);
    // Each openURL call is recorded, the refused one included, which is why the same URL appears
    // twice. The canOpenURL questions leave no entry.
    EXPECT_EQ(UrlOpener::openedURLs(),
              (std::vector<std::string>{"http://example.com/x", "weixin://pay", "weixin://pay"}));
    // The URL is one argument, quotes and semicolons included: nothing interprets it.
    const std::string hostile = "http://x/;rm -rf ~ \"$(id)\"";
    // The command is only built and compared here, not run. The whole URL must arrive as the
    // second element, unsplit and unescaped.
    EXPECT_EQ(UrlOpener::desktopOpenerCommand(hostile), (std::vector<std::string>{"xdg-open", hostile}));
    UrlOpener::clearRecord();
}

TEST_F(ScreensTest, ParentsHoldTheirChildrenAndAMoveLeavesTheOldParent)
{
    auto first = ViewController::create();
    auto second = ViewController::create();
    // A weak pointer lets the test watch the child without keeping it alive. Once the block ends,
    // only the parent can be holding it.
    std::weak_ptr<ViewController> child;
    {
        auto made = ViewController::create();
        child = made;
        first->addChildViewController(made);
        first->addChildViewController(made); // once only
        first->addChildViewController(first); // never its own child
    }
    ASSERT_TRUE(child.lock());
    EXPECT_EQ(first->childViewControllers().size(), 1u);
    EXPECT_EQ(child.lock()->parentViewController(), first.get());

    // Adding to a new parent has to take the child out of the old one's list as well, so that it
    // is never listed under both.
    second->addChildViewController(child.lock());
    EXPECT_TRUE(first->childViewControllers().empty());
    EXPECT_EQ(child.lock()->parentViewController(), second.get());

    // The temporary from lock() keeps the child alive until the call has finished, even though the
    // parent lets go of it part-way through.
    child.lock()->removeFromParentViewController();
    EXPECT_FALSE(child.lock()); // the parent held the last reference
    EXPECT_TRUE(second->childViewControllers().empty());

    auto orphan = ViewController::create();
    first->addChildViewController(orphan);
    // The test still holds the child when its parent is destroyed. The child's link to the parent
    // must be cleared then, or it would dangle. Removing it afterwards, with no parent, must do
    // nothing.
    first.reset();
    EXPECT_EQ(orphan->parentViewController(), nullptr);
    orphan->removeFromParentViewController();
}

} // namespace
