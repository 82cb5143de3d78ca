// Busy overlays and toasts on a view: stacking, hiding the front-most or all, a toast's life on the
// clock and its log lines, the spinner without text, and a missing view.
#include "VeskScreenTest.h"

#include "Common/ToastUtils.h"

#include "log/LogLevel.h"
#include "ui/ActivityIndicatorView.h"

using host::ui::ProgressIndicator;
using host::ui::View;

namespace {

// Every test here works on its own view in the main window, so what one test leaves on a view is
// not counted by the next.
class ToastTest : public VeskScreenTest
{
protected:
    void SetUp() override
    {
        VeskScreenTest::SetUp();
        screen = View::create(host::ui::Rect{0, 0, 320, 568});
        host::ui::Window::main().addSubview(screen);
    }
    // Oldest first: index 0 is the indicator added first and the last index is the front-most one.
    // The tests rely on this order when they say which one a hide has to take.
    std::vector<std::shared_ptr<ProgressIndicator>> indicators() { return ProgressIndicator::allIndicators(*screen); }
    // Past every fade.
    void settle() { step(ProgressIndicator::kFadeDuration + 0.05); }

    std::shared_ptr<View> screen;
};

TEST_F(ToastTest, HidingOneTakesTheFrontMostOfEitherKind)
{
    ToastUtils::showLoadingAnimationForView(screen.get());
    ToastUtils::showLoadingAnimationForView(screen.get(), "登录中...");
    // Kept as a pointer so that the later checks can compare identity. A size of 1 alone would not
    // tell which of the two overlays went.
    auto first = indicators().at(0);
    EXPECT_EQ(first->text(), "加载中...");
    EXPECT_EQ(first->mode(), ProgressIndicator::Mode::SpinnerAndText);
    ToastUtils::hideLoadingAnimationForView(screen.get());
    // The hide is followed by a fade, so the count is read after the clock has passed it.
    settle();
    ASSERT_EQ(indicators().size(), 1u);
    EXPECT_EQ(indicators()[0], first) << "the first overlay stays";

    ToastUtils::showToastViewWithMessage("密码错误", screen.get(), 2.0);
    ASSERT_EQ(indicators().size(), 2u);
    EXPECT_EQ(indicators()[1]->mode(), ProgressIndicator::Mode::TextOnly);
    // The same hide call as for an overlay takes the toast here, because the toast was added last.
    // The choice goes by position and not by kind.
    ToastUtils::hideLoadingAnimationForView(screen.get());
    settle();
    ASSERT_EQ(indicators().size(), 1u);
    EXPECT_EQ(indicators()[0], first) << "the toast went, the overlay stays";
}

TEST_F(ToastTest, HideAllRemovesOverlaysAndPendingToasts)
{
    ToastUtils::showLoadingAnimationForView(screen.get());
    ToastUtils::showToastViewWithMessage("已发送", screen.get(), 3.0);
    ToastUtils::hideAllLoadingAnimationForView(screen.get());
    settle();
    EXPECT_TRUE(indicators().empty());
    // Looks at the plain subviews as well, so something left on the view would be found even if it
    // no longer counted as an indicator.
    EXPECT_TRUE(screen->subviews().empty());
    // Hiding on a view without indicators does nothing.
    ToastUtils::hideLoadingAnimationForView(screen.get());
    ToastUtils::hideAllLoadingAnimationForView(screen.get());
    // Goes past the 3.0 s of the toast that was hidden early: the end of its interval must not put
    // anything back on the view.
    step(4.0);
    EXPECT_TRUE(screen->subviews().empty());
}

TEST_F(ToastTest, AToastLastsItsIntervalThenFadesAndLeaves)
{
    ToastUtils::showToastViewWithMessage("网络错误，请稍后重试。", screen.get(), 2.0);
    // The test holds the toast itself, so it can still be asked about its state and superview
    // after it has left the view.
    auto toast = indicators().at(0);
    EXPECT_EQ(toast->margin(), 10);
    EXPECT_EQ(toast->yOffset(), 0);
    EXPECT_TRUE(screen->findViewByText("网络错误，请稍后重试。"));
    // The two steps bracket the 2.0 s interval: at 1.99 s the toast is still shown, at 2.01 s it
    // is hiding.
    step(1.99);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(indicators().size(), 1u);
    step(0.02);
    EXPECT_FALSE(toast->isVisible()) << "hiding at 2.0 s";
    // The clock now stands at 2.01 s plus one fade, just past the fade that began at 2.0 s.
    step(ProgressIndicator::kFadeDuration);
    EXPECT_TRUE(indicators().empty());
    EXPECT_EQ(toast->superview(), nullptr);
}

// A run's log tells what the player was shown and when it went; a busy overlay is no message.
TEST_F(ToastTest, AToastIsLoggedWhenItShowsAndWhenItGoes)
{
    testing::internal::CaptureStderr();
    ToastUtils::showLoadingAnimationForView(screen.get(), "登录中...");
    ToastUtils::showToastViewWithMessage("已发送", screen.get(), 2.0);
    step(1.0);
    ToastUtils::showToastViewWithMessage("密码错误", screen.get(), 2.0);
    // At 1.0 s both toasts have been shown and neither has ended, so there are two "shown" lines.
    // The busy overlay has added none.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: message shown: 已发送\nhost: message shown: 密码错误\n");

    testing::internal::CaptureStderr();
    // Takes the clock to 2.0 s plus the fade. The first toast, due at 2.0 s, has gone; the second,
    // shown at 1.0 s, runs until 3.0 s and must not be in this capture.
    step(1.0 + ProgressIndicator::kFadeDuration + 0.05);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: message gone: 已发送\n");

    testing::internal::CaptureStderr();
    // Ends the second toast before its 3.0 s. A toast that is hidden logs its "gone" line just
    // like one that runs out, and the overlay hidden with it logs nothing.
    ToastUtils::hideAllLoadingAnimationForView(screen.get());
    settle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: message gone: 密码错误\n");

    // One that goes with the view it stood on.
    testing::internal::CaptureStderr();
    {
        // The block drops the test's reference to the view while the toast has time left. The
        // "gone" line must still come, and once.
        std::shared_ptr<View> other = View::create(host::ui::Rect{0, 0, 320, 568});
        host::ui::Window::main().addSubview(other);
        ToastUtils::showToastViewWithMessage("已过期", other.get(), 1.0);
        other->removeFromSuperview();
    }
    step(1.0 + ProgressIndicator::kFadeDuration + 0.05);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: message shown: 已过期\nhost: message gone: 已过期\n");

    // The player reads it on screen: at the normal level the terminal does not repeat it.
    host::setLogLevel(host::LogLevel::Normal);
    testing::internal::CaptureStderr();
    ToastUtils::showToastViewWithMessage("登录成功", screen.get(), 1.0);
    step(1.0 + ProgressIndicator::kFadeDuration + 0.05);
    // The level is not part of what this test's fixture sets up, so the test puts Debug back
    // itself; the log checks above need it.
    host::setLogLevel(host::LogLevel::Debug);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ToastTest, AnEmptyMessageGivesASpinnerWithNoText)
{
    ToastUtils::showLoadingAnimationForView(screen.get(), "");
    auto overlay = indicators().at(0);
    EXPECT_EQ(overlay->text(), "");
    ASSERT_TRUE(overlay->spinner());
    EXPECT_TRUE(overlay->spinner()->isAnimating());
    EXPECT_EQ(overlay->frame().width, 320);
    EXPECT_EQ(overlay->frame().height, 568);

    // Does not replace the overlay already there: the small one is added behind it in the list, at
    // index 1, with a frame of 300 x 39 and not the view's size.
    ToastUtils::imgeshowLoadingAnimationForView(screen.get());
    auto small = indicators().at(1);
    EXPECT_EQ(small->frame().width, 300);
    EXPECT_EQ(small->frame().height, 39);
    EXPECT_EQ(small->text(), "");
}

TEST_F(ToastTest, AMissingViewShowsNothingAndLogsOneLine)
{
    // Gives every call a capture of its own, so that lines are counted per call and not over the
    // whole table.
    const auto logOf = [](const std::function<void()> &call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    };
    const std::function<void()> calls[] = {
        [] { ToastUtils::showLoadingAnimationForView(nullptr); },
        [] { ToastUtils::showLoadingAnimationForView(nullptr, "x"); },
        [] { ToastUtils::imgeshowLoadingAnimationForView(nullptr); },
        [] { ToastUtils::showToastViewWithMessage("x", nullptr, 2.0); },
    };
    for (const auto &call : calls) {
        const std::string log = logOf(call);
        // One newline means one line. Together with the search for "no view" this leaves the rest
        // of the wording free to change.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("no view"), std::string::npos) << log;
    }
    // Hiding on a null view is silent, where showing on one logs a line.
    EXPECT_EQ(logOf([] { ToastUtils::hideLoadingAnimationForView(nullptr); }), "");
    EXPECT_EQ(logOf([] { ToastUtils::hideAllLoadingAnimationForView(nullptr); }), "");
    // Longer than the 2.0 s asked for the toast, so a late effect of the calls would show as well.
    step(3.0);
    EXPECT_TRUE(screen->subviews().empty());
}

} // namespace
