// The marquee's slides on the clock and the placeholder text view's fades.
#include "VeskScreenTest.h"

#include "CustomUI/TZMGPlaceholderTextView.h"
#include "CustomUI/TZMGWZMarqueeView.h"

#include "ui/Compositor.h"
#include "ui/Keyboard.h"

using host::ui::Rect;

namespace {

using MarqueeTest = VeskScreenTest;

TEST_F(MarqueeTest, NarrowTextStandsCentredAndStill)
{
    auto marquee = TZMGWZMarqueeView::initWithFrame(Rect{10, 10, 200, 30});
    EXPECT_EQ(marquee->duration(), 5.0);
    EXPECT_TRUE(marquee->clipsToBounds());
    marquee->lable()->setFont(std::string(), 14);
    marquee->lable()->setText("公告");
    // The label takes its width from its text and font. The expected position is derived from that
    // width, so the test does not depend on the fonts installed: a width of 28 would give x = 86.
    const float width = marquee->lable()->frame().width;
    ASSERT_GT(width, 0);
    ASSERT_LT(width, 200);
    marquee->layoutIfNeeded();
    EXPECT_FLOAT_EQ(marquee->lable()->frame().x, (200 - width) / 2);
    EXPECT_EQ(marquee->lable()->frame().height, 30);
    EXPECT_EQ(marquee->lable()->alignment(), host::ui::Label::Alignment::Center);
    // Twelve seconds is more than two slides of the default five, so any movement would have shown
    // by now.
    step(12);
    EXPECT_FLOAT_EQ(marquee->lable()->presentationFrame().x, (200 - width) / 2);
}

TEST_F(MarqueeTest, WideTextSlidesBackAndForthWithPauses)
{
    auto marquee = TZMGWZMarqueeView::initWithFrame(Rect{0, 0, 100, 20});
    host::ui::Window::main().addSubview(marquee);
    marquee->setDuration(2.0);
    marquee->lable()->setFont(std::string(), 14);
    marquee->lable()->setText("欢迎来到游戏，新服今日开启，登录即送大礼包");
    const float lw = marquee->lable()->frame().width;
    // Only a label wider than the marquee slides, so the rest of the test depends on this.
    ASSERT_GT(lw, 100);
    marquee->layoutIfNeeded();
    // Reads the position shown at the current moment of the clock, which is what moves during a
    // slide.
    const auto x = [&] { return marquee->lable()->presentationFrame().x; };
    EXPECT_FLOAT_EQ(x(), (100 - lw) / 2) << "starts centred";
    EXPECT_LT(x(), 0) << "its left edge left of the marquee";
    step(1.0);
    EXPECT_GT(x(), (100 - lw) / 2);
    EXPECT_LT(x(), 0);
    step(1.0);
    EXPECT_NEAR(x(), 0, 0.01) << "slid to x = 0";
    // Still inside the pause, which has to end between 0.45 and 0.55 seconds after the slide.
    step(0.45);
    EXPECT_NEAR(x(), 0, 0.01) << "pausing";
    // The 0.1 carries the clock past the end of the pause, and the 2.0 covers one full slide to
    // the other end.
    step(0.1 + 2.0);
    EXPECT_NEAR(x(), 100 - lw, 0.5) << "right edge meets the marquee's";
    step(0.4);
    EXPECT_NEAR(x(), 100 - lw, 0.5) << "pausing";
    // The 0.05 uses up the second pause; one second is then half of the slide back. The tolerances
    // grow because small timing differences add up over the steps.
    step(0.05 + 1.0);
    EXPECT_NEAR(x(), (100 - lw) / 2, 2.0) << "halfway back";
    step(1.0);
    EXPECT_NEAR(x(), 0, 1.0) << "and back to 0";
}

TEST_F(MarqueeTest, EmptyTextKeepsTheSizeAndNeverSlides)
{
    auto marquee = TZMGWZMarqueeView::initWithFrame(Rect{0, 0, 100, 20});
    marquee->lable()->setText("欢迎来到游戏，新服今日开启，登录即送大礼包");
    const Rect before = marquee->lable()->frame();
    // The frame keeps the old text's size, so its width does not reveal that the text has gone.
    // The marquee has to look at the text itself to stand still.
    marquee->lable()->setText("");
    EXPECT_EQ(marquee->lable()->frame().width, before.width);
    EXPECT_EQ(marquee->lable()->frame().height, before.height);
    marquee->layoutIfNeeded();
    const float x = marquee->lable()->frame().x;
    step(6);
    EXPECT_EQ(marquee->lable()->presentationFrame().x, x);
    EXPECT_EQ(host::Timer::scheduledCount(), 0u);
}

TEST_F(MarqueeTest, AMarqueeNothingElseHoldsStopsSliding)
{
    // Watches the marquee without keeping it alive. When the block ends, only the marquee's own
    // animation or timer could still hold it, and after three seconds neither may.
    std::weak_ptr<TZMGWZMarqueeView> weak;
    {
        auto marquee = TZMGWZMarqueeView::initWithFrame(Rect{0, 0, 100, 20});
        marquee->setDuration(0.5);
        marquee->lable()->setText("欢迎来到游戏，新服今日开启，登录即送大礼包");
        marquee->layoutIfNeeded();
        weak = marquee;
    }
    step(3);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(host::Timer::scheduledCount(), 0u);
}

// Adds drawing on demand, since the placeholder's label is created by a drawing and not by the
// setters.
class PlaceholderTest : public VeskScreenTest
{
protected:
    // One drawing of the window, as a frame would make.
    static void draw() { host::ui::Compositor::renderTree(host::ui::Window::main(), 64, 64, 1); }
};

TEST_F(PlaceholderTest, ShowsWhileEmptyFadesOutOnTypingAndBackAfterClearing)
{
    auto field = TZMGPlaceholderTextView::initWithFrame(Rect{0, 0, 200, 80});
    host::ui::Window::main().addSubview(field);
    field->setPlaceholder("请输入您的问题");
    EXPECT_FALSE(field->placeHolderLabel()) << "made by the first drawing";
    draw();
    auto label = field->placeHolderLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->tag(), 999);
    EXPECT_EQ(label->text(), "请输入您的问题");
    EXPECT_EQ(label->alpha(), 1.0f);
    EXPECT_EQ(label->frame().x, 4);
    EXPECT_GT(label->frame().height, 0);
    // First among the subviews, so it lies beneath any that are added later.
    EXPECT_EQ(field->subviews().front(), label);

    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(host::ui::Keyboard::shared().insertText("我"));
    // The alpha itself takes its final value at once; the presentation alpha follows the clock,
    // reaching 0.5 after half of the 0.25 seconds.
    EXPECT_EQ(label->alpha(), 0.0f);
    step(0.125);
    EXPECT_NEAR(label->presentationAlpha(), 0.5f, 0.05f) << "fading over 0.25 s";
    step(0.13);
    EXPECT_EQ(label->presentationAlpha(), 0.0f);
    draw();
    EXPECT_EQ(label->alpha(), 0.0f) << "drawing with text keeps it hidden";

    field->setText("");
    step(0.3);
    EXPECT_EQ(label->presentationAlpha(), 1.0f);
    // Any text view's change makes it look at its own text.
    field->setText("x");
    step(0.3);
    auto other = host::ui::TextView::create(Rect{0, 100, 100, 40});
    host::ui::Window::main().addSubview(other);
    // The qualified call bypasses the placeholder view's own setText, so the text is empty while
    // the label is still hidden. The typing in the other view then has to bring the label back.
    field->host::ui::TextView::setText("");
    ASSERT_TRUE(other->becomeFirstResponder());
    host::ui::Keyboard::shared().insertText("a");
    step(0.3);
    EXPECT_EQ(label->presentationAlpha(), 1.0f);
}

TEST_F(PlaceholderTest, AnEmptyPlaceholderMakesNoLabel)
{
    auto field = TZMGPlaceholderTextView::initWithFrame(Rect{0, 0, 200, 80});
    host::ui::Window::main().addSubview(field);
    draw();
    // Setting and clearing the text would normally fade the label, so this also covers the case
    // where there is none.
    field->setText("a");
    field->setText("");
    draw();
    EXPECT_FALSE(field->placeHolderLabel());
    EXPECT_TRUE(field->subviews().empty());
    // A colour set after the label exists does not reach it.
    field->setPlaceholder("p");
    draw();
    ASSERT_TRUE(field->placeHolderLabel());
    field->setPlaceholderColor(host::ui::Color::black());
    draw();
    // Black has no red, so a red part above zero shows that the label kept its first colour.
    EXPECT_NE(field->placeHolderLabel()->textColor().r, 0.0f);
}

} // namespace
