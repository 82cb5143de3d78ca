// Appearance calls of presented screens: presenting and dismissing tell the presented controller, and a
// navigation controller passes them on to its top screen, loaded first.
#include "dispatch/Clock.h"
#include "dispatch/Timer.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host::ui;

namespace {

// Keeps the appearance calls as strings in the order they arrive, so one comparison checks both
// which calls came and their sequence. viewWillAppear also writes down whether the view was loaded
// by then: a plain "willAppear" in an expected list therefore proves that loading came first.
class Recorder : public ViewController
{
public:
    static std::shared_ptr<Recorder> create() { return std::shared_ptr<Recorder>(new Recorder()); }
    std::vector<std::string> calls;

    void viewWillAppear(bool) override { calls.push_back(isViewLoaded() ? "willAppear" : "willAppear unloaded"); }
    void viewDidAppear(bool) override { calls.push_back("didAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }

protected:
    void viewDidLoad() override { calls.push_back("didLoad"); }
};

TEST(PresentedAppearance, PresentingAndDismissingTellTheTopScreen)
{
    // This clock moves only through advance(), so the test decides how far a slide has got at each
    // check.
    host::ManualClock clock;
    host::Clock::setCurrent(&clock);
    Window::main().setFrame(Rect{0, 0, 320, 480});
    auto root = ViewController::create();
    Window::main().setRootViewController(root);

    auto top = Recorder::create();
    auto navigation = NavigationController::create(top);
    // Not animated: all three calls have arrived by the time this returns, with no timer fired.
    ASSERT_TRUE(root->presentViewController(navigation, false));
    EXPECT_EQ(top->calls, (std::vector<std::string>{"didLoad", "willAppear", "didAppear"}));

    top->calls.clear();
    ASSERT_TRUE(root->dismissViewController(true));
    EXPECT_EQ(top->calls, (std::vector<std::string>{"willDisappear"})) << "still sliding out";
    // Fifty steps of 0.01 s move the clock on by 0.5 s, and the slide has to end within that.
    // Timers are fired after each step because advancing the clock is separate from running what
    // has become due.
    for (int i = 0; i < 50; ++i) {
        clock.advance(0.01);
        host::Timer::fireDueTimers();
    }
    EXPECT_EQ(top->calls, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(navigation->view()->superview(), nullptr);

    // Animated in: did-appear once the slide ends.
    auto plain = Recorder::create();
    ASSERT_TRUE(root->presentViewController(plain, true));
    EXPECT_EQ(plain->calls, (std::vector<std::string>{"didLoad", "willAppear"}));
    for (int i = 0; i < 50; ++i) {
        clock.advance(0.01);
        host::Timer::fireDueTimers();
    }
    EXPECT_EQ(plain->calls.back(), "didAppear");

    // The main window, the timers and the current clock are shared by the whole process, and plain
    // is still presented here. The clock is a local of this test, so it must be unset before the
    // function returns.
    Window::main().setRootViewController(nullptr);
    while (!Window::main().subviews().empty())
        Window::main().subviews().back()->removeFromSuperview();
    host::Timer::invalidateAll();
    host::Clock::setCurrent(nullptr);
}

} // namespace
