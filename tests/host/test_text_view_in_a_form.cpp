// A text view in a form holding more than its box: the caret's line kept in view, the wheel and a drag
// scrolling the text, and the form taking the wheel at the text's ends.
#include "TextEditingTest.h"

#include "support/MegabyteRuns.h"
#include "ui/ScrollView.h"

#include <chrono>

#include <cmath>

using namespace texttest;

namespace {

// A text view four lines high holding far more (thirty short lines, or the megabyte of words in one
// paragraph) in a form whose content is taller than the form, scrolled 100 points down so that the form
// could take the wheel either way: the view at (20, 200) of the form's content, its text's box from (28, 108)
// in the window. Drawn at scale 2.
class TextViewInAFormTest : public TextEditingTest
{
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        form = ScrollView::create(Rect{0, 0, 320, 480});
        form->setContentSize(Point{320, 1200});
        form->setContentOffset(Point{0, kFormOffset});
        screen->addSubview(form);
        host::text::TextStyle style;
        style.size = TextView::create()->fontSize();
        double height = 0;
        host::text::measureText("lorem", style, nullptr, &height);
        line = static_cast<float>(height);
    }

    static std::vector<std::string> texts()
    {
        std::string lines = "line 1";
        for (int i = 2; i <= 30; ++i)
            lines += "\nline " + std::to_string(i);
        return {lines, kLongWords};
    }

    void hold(const std::string &text)
    {
        if (notes)
            notes->removeFromSuperview();
        form->setContentOffset(Point{0, kFormOffset});
        notes = TextView::create(Rect{20, 200, 200, 4 * line + 16});
        notes->setText(text);
        form->contentView()->addSubview(notes);
    }

    static host::RgbaImage render() { return Compositor::renderTree(Window::main(), 640, 960, 2); }

    // The text's box (the view inset 8 points) in window points.
    Rect box() const
    {
        const Point at = notes->convertToWindow(Point{8, 8});
        return Rect{at.x, at.y, notes->frame().width - 16, notes->frame().height - 16};
    }
    float boxHeight() const { return box().height; }

    // The pixels of the box's rows from `top` to `bottom` points below its top.
    std::vector<uint8_t> shown(const host::RgbaImage &image, float top, float bottom) const
    {
        const Rect b = box();
        std::vector<uint8_t> rows;
        for (int y = static_cast<int>((b.y + top) * 2); y < static_cast<int>((b.y + bottom) * 2); ++y) {
            const uint8_t *row = &image.pixels[static_cast<size_t>(y) * image.width * 4];
            rows.insert(rows.end(), row + static_cast<int>(b.x * 2) * 4, row + static_cast<int>((b.x + b.width) * 2) * 4);
        }
        return rows;
    }

    // The caret drawn inside the box: its left and top in window points.
    std::optional<Point> caret(const host::RgbaImage &image) const
    {
        const Rect b = box();
        for (int y = static_cast<int>(b.y * 2); y < static_cast<int>((b.y + b.height) * 2); ++y) {
            for (int x = static_cast<int>(b.x * 2); x < static_cast<int>((b.x + b.width) * 2); ++x) {
                const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                if (p[0] == 0 && p[1] == 122 && p[2] == 255)
                    return Point{x / 2.0f, y / 2.0f};
            }
        }
        return std::nullopt;
    }

    // The text's ink in a rectangle of window points.
    static int ink(const host::RgbaImage &image, float left, float top, float right, float bottom)
    {
        int count = 0;
        for (int y = static_cast<int>(top * 2); y < static_cast<int>(bottom * 2); ++y)
            for (int x = static_cast<int>(left * 2); x < static_cast<int>(right * 2); ++x)
                count += isInk(image, x, y);
        return count;
    }

    // The wheel turned over the box's middle: what the window answers.
    bool wheel(float notches) const
    {
        const Rect b = box();
        host::WheelEvent event;
        event.x = b.x + b.width / 2;
        event.y = b.y + b.height / 2;
        event.notchesY = notches;
        return Window::main().sendWheel(event, 1);
    }

    // A finger down on the box's middle, moved `dy` points down a few points at a time, and up.
    void drag(float dy) const
    {
        const Rect b = box();
        const Point from{b.x + b.width / 2, b.y + b.height / 2};
        Window::main().sendTouch(TouchPhase::Began, 7, from);
        for (float moved = 0; std::fabs(moved) < std::fabs(dy);) {
            moved += std::copysign(std::min(4.0f, std::fabs(dy - moved)), dy);
            Window::main().sendTouch(TouchPhase::Moved, 7, Point{from.x, from.y + moved});
        }
        Window::main().sendTouch(TouchPhase::Ended, 7, Point{from.x, from.y + dy});
    }

    static constexpr float kFormOffset = 100;
    std::shared_ptr<ScrollView> form;
    std::shared_ptr<TextView> notes;
    float line = 0;
};

TEST_F(TextViewInAFormTest, TheCaretsLineShowsInTheBoxAfterTypingEndHomeAndAClick)
{
    for (const std::string &text : texts()) {
        SCOPED_TRACE(text.size());
        hold(text);
        const size_t length = TextField::utf16Length(text);
        ASSERT_TRUE(notes->becomeFirstResponder());
        const Rect b = box();
        // Taking the keys puts the caret at the end, which shows on the box's last line.
        const std::optional<Point> atEnd = caret(render());
        ASSERT_TRUE(atEnd);
        EXPECT_NEAR(atEnd->y + line, b.y + b.height, 1.0);
        EXPECT_EQ(ink(render(), atEnd->x, atEnd->y, atEnd->x + 8, atEnd->y + line), 0);
        // A letter typed there shows where the caret was, the caret after it.
        press("W");
        host::RgbaImage image = render();
        EXPECT_GT(ink(image, atEnd->x, atEnd->y, atEnd->x + 8, atEnd->y + line), 10);
        const std::optional<Point> typed = caret(image);
        ASSERT_TRUE(typed);
        EXPECT_GT(typed->x, atEnd->x + 4);
        EXPECT_EQ(typed->y, atEnd->y);
        press("BS");

        // Home: at the box's top-left.
        press("Home");
        const std::optional<Point> home = caret(render());
        ASSERT_TRUE(home);
        EXPECT_NEAR(home->x, b.x, 1.0);
        EXPECT_NEAR(home->y, b.y, 1.0);
        // End: on the box's last line again, the text's last: a click on its left puts the caret at its start.
        press("End");
        const std::optional<Point> end = caret(render());
        ASSERT_TRUE(end);
        EXPECT_NEAR(end->y + line, b.y + b.height, 1.0);
        EXPECT_TRUE(Window::main().tapAt(Point{b.x + 1, end->y + line / 2}));
        const size_t lastLine = notes->selectedRange().location;
        EXPECT_LT(lastLine, length);
        EXPECT_GT(lastLine + 40, length) << "a line's worth from the end";
        const std::optional<Point> clicked = caret(render());
        ASSERT_TRUE(clicked);
        EXPECT_NEAR(clicked->x, b.x, 1.0);
        EXPECT_EQ(clicked->y, end->y);
    }
}

TEST_F(TextViewInAFormTest, TheWheelScrollsTheTextUnderItAndTheFormOnceTheTextCannotMoveThatWay)
{
    const float half = View::kWheelNotch / 2;
    for (const std::string &text : texts()) {
        SCOPED_TRACE(text.size());
        hold(text);
        const float h = boxHeight();
        // Resting at its top: half a notch down moves the text up by 20 points, not the form; back up, its head
        // shows again, and the next notch up goes to the form.
        const host::RgbaImage top = render();
        EXPECT_TRUE(wheel(0.5f));
        EXPECT_EQ(form->contentOffset().y, kFormOffset);
        EXPECT_TRUE(shown(render(), 0, h - line - half) == shown(top, half, h - line));
        EXPECT_TRUE(wheel(-0.5f));
        EXPECT_TRUE(shown(render(), 0, h) == shown(top, 0, h));
        EXPECT_TRUE(wheel(-1));
        EXPECT_EQ(form->contentOffset().y, kFormOffset - View::kWheelNotch) << "the form took it";
        form->setContentOffset(Point{0, kFormOffset});
        EXPECT_TRUE(shown(render(), 0, h) == shown(top, 0, h));

        // Half a notch at a time, every line moves 20 points as drawn, through the text's twenty-six lines
        // below the box or past what was laid out around the megabyte's start, and up again from its end.
        const int steps = text.size() > 10000 ? 80 : static_cast<int>(26 * line / half) - 1;
        const auto scrolls = [&](float notches) {
            host::RgbaImage image = render();
            for (int i = 0; i < steps; ++i) {
                ASSERT_TRUE(wheel(notches));
                ASSERT_EQ(form->contentOffset().y, kFormOffset);
                const host::RgbaImage next = render();
                if (notches > 0)
                    ASSERT_TRUE(shown(next, 0, h - half) == shown(image, half, h)) << "step " << i;
                else
                    ASSERT_TRUE(shown(next, half, h) == shown(image, 0, h - half)) << "step " << i;
                image = next;
            }
        };
        ASSERT_TRUE(wheel(0.5f)); // off the head's ellipsis
        scrolls(0.5f);
        ASSERT_TRUE(notes->becomeFirstResponder());
        scrolls(-0.5f);
        // A letter typed on a line there moves none above it, and taken back leaves every line as it was.
        const Rect b = box();
        EXPECT_TRUE(Window::main().tapAt(Point{b.x + 20, b.y + line * 2.5f}));
        const host::RgbaImage clicked = render();
        const std::optional<Point> at = caret(clicked);
        ASSERT_TRUE(at);
        EXPECT_GT(at->y, b.y + line);
        press("W");
        EXPECT_TRUE(shown(render(), 0, at->y - b.y) == shown(clicked, 0, at->y - b.y));
        press("BS");
        EXPECT_TRUE(shown(render(), 0, h) == shown(clicked, 0, h));
        if (text.size() < 10000) {
            // Not edited now, to the top, which it shows as it did at first.
            EXPECT_TRUE(notes->resignFirstResponder());
            while (form->contentOffset().y == kFormOffset)
                ASSERT_TRUE(wheel(-0.5f));
            form->setContentOffset(Point{0, kFormOffset});
            EXPECT_TRUE(shown(render(), 0, h) == shown(top, 0, h)) << "at the top, unmoved";
        }

        // At the end the next notch down goes to the form, while edited and after giving up the keys, which
        // leaves the text where it was scrolled.
        ASSERT_TRUE(notes->becomeFirstResponder());
        press("End");
        const host::RgbaImage end = render();
        EXPECT_TRUE(wheel(1));
        EXPECT_EQ(form->contentOffset().y, kFormOffset + View::kWheelNotch);
        form->setContentOffset(Point{0, kFormOffset});
        EXPECT_TRUE(shown(render(), 0, h) == shown(end, 0, h));
        EXPECT_TRUE(notes->resignFirstResponder());
        EXPECT_TRUE(shown(render(), 0, h - line) == shown(end, 0, h - line)) << "where it was, the caret gone";
        EXPECT_TRUE(wheel(1));
        EXPECT_EQ(form->contentOffset().y, kFormOffset + View::kWheelNotch);
        form->setContentOffset(Point{0, kFormOffset});
        EXPECT_TRUE(shown(render(), 0, h - line) == shown(end, 0, h - line));
    }
}

TEST_F(TextViewInAFormTest, ADragScrollsTheTextAndAClickAfterItLandsOnTheCharacterDrawnThere)
{
    for (const bool editing : {false, true}) {
        for (const std::string &text : texts()) {
            SCOPED_TRACE(text.size());
            hold(text);
            if (editing) {
                ASSERT_TRUE(notes->becomeFirstResponder());
                press("Home");
            }
            const float h = boxHeight();
            const host::RgbaImage top = render();
            // The finger 30 points up: the text follows it, and the caret and the keys stay as they were.
            drag(-30);
            EXPECT_EQ(notes->isFirstResponder(), editing);
            EXPECT_EQ(span(notes->selectedRange()), span({editing ? 0 : TextField::utf16Length(text), 0}));
            EXPECT_EQ(form->contentOffset().y, kFormOffset);
            const host::RgbaImage dragged = render();
            EXPECT_TRUE(shown(dragged, 0, h - line - 30) == shown(top, 30, h - line)) << (editing ? "edited" : "resting");
            EXPECT_FALSE(caret(dragged)) << "the caret's line went up out of the box";

            // A click on the second line shown puts the caret there, where the click landed on it.
            const Rect b = box();
            const Point at{b.x + 15, b.y + line * 1.5f};
            EXPECT_TRUE(Window::main().tapAt(at));
            EXPECT_GT(notes->selectedRange().location, 10u);
            const host::RgbaImage image = render();
            const std::optional<Point> placed = caret(image);
            ASSERT_TRUE(placed);
            EXPECT_NEAR(placed->x, at.x, 4.0);
            EXPECT_LE(placed->y, at.y);
            EXPECT_GT(placed->y + line, at.y);
            EXPECT_TRUE(shown(image, 0, placed->y - b.y) == shown(dragged, 0, placed->y - b.y)) << "nothing moved";
            notes->resignFirstResponder();
        }
    }
}

// A megabyte of marks on one letter, or of zero-width spaces, pasted: each step after (the paste and its
// draw, Home, End, a letter typed, Backspace, a notch of the wheel) comes back in a time a hang would miss;
// after End the caret's line shows no lone dotted circle, and the letter typed shows beside the caret.
TEST_F(TextViewInAFormTest, AMegabyteOfMarksOrZeroWidthSpacesPastedKeepsEachStepShort)
{
    for (const testsupport::MegabyteRun &pasted : testsupport::megabyteRuns()) {
        SCOPED_TRACE(pasted.what);
        const std::string &text = pasted.text;
        hold("");
        ASSERT_TRUE(notes->becomeFirstResponder());
        const auto step = [&](const std::string &key) {
            const auto start = std::chrono::steady_clock::now();
            if (key == "^V")
                Pasteboard::general().setString(text);
            if (key == "wheel")
                wheel(1);
            else
                press(key);
            host::RgbaImage image = render();
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0)
                << key << ", drawn, takes seconds at most";
            return image;
        };
        step("^V");
        EXPECT_EQ(notes->text(), text);
        step("Home");
        const host::RgbaImage atEnd = step("End");
        const host::RgbaImage typed = step("b");
        // Marks show above the middle of a line, a letter or a dotted circle below it.
        const Rect b = box();
        const std::optional<Point> end = caret(atEnd);
        ASSERT_TRUE(end);
        EXPECT_EQ(ink(atEnd, b.x, end->y + line / 2, b.x + b.width, end->y + line), 0) << "no lone dotted circle";
        const std::optional<Point> after = caret(typed);
        ASSERT_TRUE(after);
        EXPECT_GT(ink(typed, after->x - 12, after->y + line / 2, after->x, after->y + line), 0)
            << "the letter beside the caret";
        step("BS");
        EXPECT_EQ(notes->text(), text);
        step("wheel");
    }
}

} // namespace
