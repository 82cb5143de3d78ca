// The glowing text field (text area, glow on its own editing only), the scrolling label (one point per
// drawing, wrap, no scrolling when the text fits, the first width kept, repetition ending off screen)
// and the status-bar overlay (level, rotations with the fade, the label's frames).
#include "VeskTestHome.h"
#include "WindowClock.h"

#include "CustomUI/StatusBarOverlay.h"
#include "CustomUI/TZMGScrollLabel.h"
#include "CustomUI/TZTextField.h"

#include "dispatch/MainQueue.h"
#include "dispatch/NotificationCenter.h"
#include "ui/Screen.h"

#include <cmath>

namespace {

using host::ui::Color;
using host::ui::Rect;
using host::ui::Window;

void expectRect(const Rect &actual, const Rect &expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// A rotation by r has the parts cos r, sin r, -sin r and cos r; for -90 degrees that is 0, -1, 1,
// 0. The comparison allows a small absolute difference because the computed cosine of a right
// angle is not exactly zero.
void expectRotation(const host::ui::Transform &actual, double radians)
{
    EXPECT_NEAR(actual.a, std::cos(radians), 1e-5);
    EXPECT_NEAR(actual.b, std::sin(radians), 1e-5);
    EXPECT_NEAR(actual.c, -std::sin(radians), 1e-5);
    EXPECT_NEAR(actual.d, std::cos(radians), 1e-5);
}

// The border the field shows now (its `borderColor` member is the resting colour).
const Color &layerBorder(const host::ui::View &view)
{
    // The parameter must be the base view: on the field itself the name finds the member with the
    // resting colour, not the border being shown.
    return view.borderColor();
}

// Compares exactly, so a colour blended part of the way between two others does not pass.
bool sameColor(const Color &a, const Color &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class PeripheryWidgetsTest : public VeskTestHome
{
protected:
    void SetUp() override
    {
        VeskTestHome::SetUp();
        // Binds the main queue to the test's thread and puts the manual clock in place before a
        // test makes widgets, so that timers advance only when the test steps the clock.
        host::MainQueue::shared().bindToCurrentThread();
        host::Clock::setCurrent(&clock);
        Window::main().setFrame(Rect{0, 0, 320, 480});
        host::ui::Screen::setStatusBarOrientation(1);
    }
    void TearDown() override
    {
        vesktest::clearMainWindow();
        // Timers go before the clock does, so none is left to fire into the next test.
        host::Timer::invalidateAll();
        host::ui::Screen::setStatusBarOrientation(1);
        // The clock is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        host::Clock::setCurrent(nullptr);
        VeskTestHome::TearDown();
    }

    static std::shared_ptr<TZTextField> field(float y)
    {
        // Corner radius 5, black resting border, blue glow of radius 6 and a red border while
        // editing; the checks below rely on these values.
        return TZTextField::initWithFrame(Rect{0, y, 200, 40}, 5, Color::black(), 1, Color{0, 0, 1, 1}, 6,
                                          Color{1, 0, 0, 1});
    }
    // One run-loop frame of 10 ms: timers, then the display pass.
    void frame()
    {
        vesktest::stepClock(clock, 0.01);
        Window::main().displayIfNeeded();
    }

    host::ManualClock clock;
};

TEST_F(PeripheryWidgetsTest, TheFieldsTextStartsTwoRadiiInAndOnlyItsOwnEditingGlows)
{
    auto first = field(0);
    auto second = field(50);
    Window::main().addSubview(first);
    Window::main().addSubview(second);
    // The inset is twice the corner radius, 2 x 5 = 10, and is taken from the left only: the width
    // falls from 200 to 190 and the right edge stays.
    expectRect(first->textRectForBounds(Rect{0, 0, 200, 40}), Rect{10, 0, 190, 40});
    expectRect(first->editingRectForBounds(Rect{0, 0, 200, 40}), Rect{10, 0, 190, 40});
    EXPECT_FLOAT_EQ(first->cornerRadius(), 5);
    // The glow spreads outside the field's bounds, so clipping would cut it off.
    EXPECT_FALSE(first->clipsToBounds());

    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_FLOAT_EQ(first->glow().opacity, 1.0f);
    EXPECT_FLOAT_EQ(first->glow().radius, 6);
    ASSERT_TRUE(first->glow().color.has_value());
    EXPECT_TRUE(sameColor(*first->glow().color, Color{0, 0, 1, 1}));
    EXPECT_TRUE(sameColor(layerBorder(*first), Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(second->glow().opacity, 0.0f) << "another field's editing lights nothing here";
    EXPECT_TRUE(sameColor(layerBorder(*second), Color::black()));

    // Moving the editing to the second field must put out the first: opacity, glow colour and
    // border all go back to rest.
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_FLOAT_EQ(first->glow().opacity, 0.0f);
    EXPECT_FALSE(first->glow().color.has_value());
    EXPECT_TRUE(sameColor(layerBorder(*first), Color::black()));
    EXPECT_FLOAT_EQ(second->glow().opacity, 1.0f);

    // A field that has gone hears nothing more.
    second->resignFirstResponder();
    second->removeFromSuperview();
    // Drops the last reference the test holds, after the window has let go of the field.
    second.reset();
    // Posted by hand with the first field as sender. Its glow was off, so the 1 below comes from
    // this notification, and an observer left behind by the destroyed field would be called here.
    host::NotificationCenter::defaultCenter().postNotification(host::UITextFieldTextDidBeginEditingNotification,
                                                               first.get());
    EXPECT_FLOAT_EQ(first->glow().opacity, 1.0f);
}

TEST_F(PeripheryWidgetsTest, TheLabelStepsOnePointPerDrawingAndReentersFromTheRight)
{
    auto label = TZMGScrollLabel::initWithFrame(Rect{0, 0, 100, 20});
    label->setText("滚动的公告文字，一条很长很长的消息");
    label->setFont(std::string(), 14);
    Window::main().addSubview(label);
    Window::main().displayIfNeeded();
    // Measures the text and starts the repetition, which happens only when the text is wider than
    // the label's 100 points.
    label->updateLabel();
    const float width = label->max();
    ASSERT_GT(width, 100);
    EXPECT_TRUE(label->isRepeating());

    // Drawn at -1, -2, ... until the text has left on the left, then from `width` on.
    const int leaves = static_cast<int>(std::floor(width)) + 1;
    for (int n = 1; n <= leaves; ++n) {
        frame();
        ASSERT_FLOAT_EQ(label->drawnOffset(), -n) << n;
    }
    // The position for the next drawing has already wrapped to the width, while the last drawn
    // offset is still the one off the left edge. The next frame therefore draws at the width minus
    // 1.
    EXPECT_FLOAT_EQ(label->num(), width);
    frame();
    EXPECT_FLOAT_EQ(label->drawnOffset(), width - 1);

    label->setText("短");
    label->updateLabel();
    EXPECT_FLOAT_EQ(label->max(), width) << "the first measured width is kept";

    label->removeFromSuperview();
    EXPECT_FALSE(label->isRepeating()) << "off screen the repetition ends";
    const float offset = label->drawnOffset();
    // Half a second is 50 of the 10 ms frames, enough for a timer still running to move the text.
    vesktest::stepClock(clock, 0.5);
    EXPECT_FLOAT_EQ(label->drawnOffset(), offset);
}

TEST_F(PeripheryWidgetsTest, ALabelWhoseTextFitsNeitherScrollsNorAsksForRedraws)
{
    auto label = TZMGScrollLabel::initWithFrame(Rect{0, 0, 300, 20});
    label->setText("短文");
    Window::main().addSubview(label);
    Window::main().displayIfNeeded();
    // Taken after the first display, so only requests made by updating the label could change the
    // count.
    const uint64_t requests = label->displayRequestCount();
    label->updateLabel();
    EXPECT_FALSE(label->isRepeating());
    EXPECT_EQ(label->displayRequestCount(), requests);
    frame();
    EXPECT_FLOAT_EQ(label->num(), 0);
}

TEST_F(PeripheryWidgetsTest, TheOverlayFollowsTheStatusBarThroughAFade)
{
    auto overlay = StatusBarOverlay::init();
    EXPECT_FLOAT_EQ(overlay->windowLevel(), host::ui::Window::kLevelStatusBar + 1);
    EXPECT_FALSE(overlay->isHidden());
    expectRect(overlay->frame(), host::ui::Screen::statusBarFrame());
    expectRect(overlay->contentView()->frame(), Rect{0, 0, overlay->frame().width, overlay->frame().height});
    EXPECT_EQ(overlay->textLabel()->text(), "自定义的状态栏");
    EXPECT_FLOAT_EQ(overlay->textLabel()->fontSize(), 12);
    // The label's width does not follow the bar: it is 688 upright and 964 sideways, even when the
    // bar is only 480 long.
    expectRect(overlay->textLabel()->frame(), Rect{30, 0, 688, 20});
    expectRotation(overlay->transform(), 0);
    const auto extras = host::ui::Window::extraWindows();
    EXPECT_NE(std::find(extras.begin(), extras.end(), overlay.get()), extras.end());

    // The orientation is set before the frame so that the new value is already in place when the
    // frame changes.
    host::ui::Screen::setStatusBarOrientation(4);
    host::ui::Screen::setStatusBarFrame(Rect{0, 0, 20, 480});
    // Partway through the fade-out the alpha has dropped but the old rotation still holds, so the
    // turn is not seen at full strength.
    vesktest::stepClock(clock, 0.15);
    EXPECT_LT(overlay->presentationAlpha(), 1.0f);
    expectRotation(overlay->transform(), 0); // still fading out
    // One more duration passes the end of the fade-out, where rotation, label and frame change
    // together; the next step completes the fade-in.
    vesktest::stepClock(clock, host::ui::Screen::kStatusBarOrientationAnimationDuration);
    expectRotation(overlay->transform(), -M_PI / 2);
    expectRect(overlay->textLabel()->frame(), Rect{30, 0, 964, 20});
    expectRect(overlay->frame(), Rect{0, 0, 20, 480});
    vesktest::stepClock(clock, host::ui::Screen::kStatusBarOrientationAnimationDuration);
    EXPECT_FLOAT_EQ(overlay->alpha(), 1.0f);

    // A frame change that carries no frame is ignored.
    overlay->willRotateScreenEvent(host::Notification{host::UIApplicationWillChangeStatusBarFrameNotification});
    // A full second would be enough for a fade and a move, had the notification started one.
    vesktest::stepClock(clock, 1.0);
    expectRect(overlay->frame(), Rect{0, 0, 20, 480});

    // Kept only to compare addresses after the overlay is destroyed; it must not be dereferenced.
    const StatusBarOverlay *gone = overlay.get();
    overlay.reset();
    const auto after = host::ui::Window::extraWindows();
    EXPECT_EQ(std::find(after.begin(), after.end(), gone), after.end());
}

TEST_F(PeripheryWidgetsTest, AnOverlayMadeUpsideDownIsTurnedHalfRound)
{
    // The orientation is set before the overlay is made and the clock is not stepped, so the half
    // turn must be applied at creation, without a fade. The label keeps its upright width.
    host::ui::Screen::setStatusBarOrientation(2);
    auto overlay = StatusBarOverlay::init();
    expectRotation(overlay->transform(), M_PI);
    expectRect(overlay->textLabel()->frame(), Rect{30, 0, 688, 20});
}

} // namespace
