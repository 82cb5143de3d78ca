// A text view in a form holding more than its box: the caret's line kept in view, the wheel and a drag
// scrolling the text, and the form taking the wheel at the text's ends.
#include "TextEditingTest.h"

#include "support/MegabyteRuns.h"
#include "ui/ScrollView.h"

#include <chrono>
#include <cmath>
#include <functional>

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

    // How far each whole line the box shows (one it cuts at its top or bottom is left out) keeps its ink from
    // the box's left and right edges, in points.
    struct Gaps
    {
        float left, right;
    };
    std::vector<Gaps> lineGaps(const host::RgbaImage &image) const
    {
        const Rect b = box();
        const int left = static_cast<int>(b.x * 2), right = static_cast<int>((b.x + b.width) * 2);
        const int top = static_cast<int>(b.y * 2), bottom = static_cast<int>((b.y + b.height) * 2);
        std::vector<Gaps> gaps;
        int bandTop = -1, first = right, last = left;
        for (int y = top; y < bottom; ++y) {
            int rowFirst = right, rowLast = left - 1;
            for (int x = left; x < right; ++x) {
                if (isInk(image, x, y)) {
                    rowFirst = std::min(rowFirst, x);
                    rowLast = x;
                }
            }
            if (rowLast >= left) {
                bandTop = bandTop < 0 ? y : bandTop;
                first = std::min(first, rowFirst);
                last = std::max(last, rowLast + 1);
            } else if (bandTop >= 0) {
                if (bandTop > top)
                    gaps.push_back(Gaps{(first - left) / 2.0f, (right - last) / 2.0f});
                bandTop = -1, first = right, last = left;
            }
        }
        return gaps;
    }

    // Every whole line shown, at least two, drawn against the box's right edge (`right`) or its left; but the
    // last, where it ends in an ellipsis that fills it (`atRest`).
    ::testing::AssertionResult linesAgainst(bool right, const host::RgbaImage &image, bool atRest = false) const
    {
        const std::vector<Gaps> gaps = lineGaps(image);
        if (gaps.size() < 2)
            return ::testing::AssertionFailure() << gaps.size() << " whole lines shown";
        for (size_t i = 0; i + (atRest ? 1 : 0) < gaps.size(); ++i) {
            if ((right ? gaps[i].right : gaps[i].left) > 3)
                return ::testing::AssertionFailure() << "line " << i << " is " << gaps[i].left << " points from the left, "
                                                     << gaps[i].right << " from the right";
        }
        return ::testing::AssertionSuccess();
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

// At rest, a megabyte of marks on one letter, or of zero-width spaces, shows what the bytes its head holds show
// (they fill no line) followed by "…": three dots below the middle of the last line that has ink, its last ink.
// A click on the "…" puts the caret at the text's end; one on the blanks before it (each piece's marks stand on
// a base put in) on a caret stop.
TEST_F(TextViewInAFormTest, AHeadThatStopsAtItsMostBytesEndsInAnEllipsis)
{
    for (const testsupport::MegabyteRun &run : testsupport::megabyteRuns()) {
        SCOPED_TRACE(run.what);
        hold(run.text);
        const host::RgbaImage image = render();
        const Rect b = box();
        const int left = static_cast<int>(b.x * 2), right = static_cast<int>((b.x + b.width) * 2);
        int bottom = static_cast<int>(b.y * 2);
        for (int y = bottom; y < static_cast<int>((b.y + b.height) * 2); ++y) {
            for (int x = left; x < right; ++x)
                bottom = isInk(image, x, y) ? y + 1 : bottom;
        }
        // The ink's columns in the lower half of the last line, in runs.
        std::vector<std::pair<int, int>> runs;
        for (int x = left; x < right; ++x) {
            bool ink = false;
            for (int y = bottom - static_cast<int>(line / 2 * 2); y < bottom && !ink; ++y)
                ink = isInk(image, x, y);
            if (ink && (runs.empty() || runs.back().second < x))
                runs.emplace_back(x, x + 1);
            else if (ink)
                runs.back().second = x + 1;
        }
        ASSERT_GE(runs.size(), 3u);
        const auto dot = runs.end() - 3;
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(dot[i].second - dot[i].first, 5) << "dot " << i;
        EXPECT_NEAR(dot[1].first - dot[0].first, dot[2].first - dot[1].first, 1);

        const float lineMiddle = bottom / 2.0f - line / 2;
        const auto clicked = [&](float x) {
            hold(run.text);
            render();
            EXPECT_TRUE(Window::main().tapAt(Point{x, lineMiddle}));
            EXPECT_TRUE(notes->isFirstResponder());
            const std::optional<size_t> at = TextSelection::byteOffset(run.text, notes->selectedRange().location);
            return at ? *at : SIZE_MAX;
        };
        EXPECT_EQ(clicked((dot[1].first + dot[1].second) / 4.0f), run.text.size()) << "on the ellipsis";
        // Zero-width spaces show nothing before it.
        for (float x = b.x + 5; x < dot[0].first / 2.0f - 5; x += 40) {
            const size_t at = clicked(x);
            EXPECT_LT(at, run.text.size()) << "clicked at " << x;
            EXPECT_EQ(host::text::caretPositionAtOrBefore(run.text, at), at) << "clicked at " << x;
        }
    }
}

// At rest its head ends on the last line its box holds, with "…" put in where that line ends a paragraph: an
// edit that joins the next paragraph to that line shows when the view rests at its top again.
TEST_F(TextViewInAFormTest, TheHeadAtRestShowsAnEditThatJoinsTheNextParagraphToItsLastLine)
{
    const std::string text = texts().front();
    hold(text);
    const std::vector<Gaps> before = lineGaps(render());
    ASSERT_EQ(before.size(), 4u);
    ASSERT_TRUE(notes->becomeFirstResponder());
    notes->setSelectedRange(TextRange{TextField::utf16Length(text.substr(0, text.find("\nline 5"))), 0});
    press("Del");
    ASSERT_TRUE(notes->resignFirstResponder());
    const std::vector<Gaps> after = lineGaps(render());
    ASSERT_EQ(after.size(), 4u);
    EXPECT_LT(after[3].right, before[3].right - 20) << "line 4 and line 5 on the last line";
}

// A right-to-left paragraph of a megabyte, Hebrew first and Latin words after, stays against the box's right edge
// wherever it is scrolled or edited, past the stretch around its start too: each piece laid out of it runs in its
// paragraph's direction, not in its own first word's.
TEST_F(TextViewInAFormTest, ARightToLeftParagraphKeepsItsSideAsItIsScrolledAndEdited)
{
    const std::string text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D " + kLongWords; // shalom
    hold(text);
    EXPECT_TRUE(linesAgainst(true, render(), true)) << "at rest";
    int turned = 0;
    for (const int notches : {1, 5, 20, 40, 200}) {
        for (; turned < notches; ++turned)
            ASSERT_TRUE(wheel(1));
        EXPECT_TRUE(linesAgainst(true, render())) << notches << " notches down";
    }
    ASSERT_TRUE(notes->becomeFirstResponder());
    notes->setSelectedRange(TextRange{TextField::utf16Length(text) / 2, 0});
    press("W");
    EXPECT_TRUE(linesAgainst(true, render())) << "edited in its middle";
    press("BS");
    press("End");
    EXPECT_TRUE(linesAgainst(true, render())) << "at its end";
}

// A left-to-right paragraph of Hebrew words after an "a", then a right-to-left one of Latin words after a Hebrew
// one: each keeps its side in the middle of it, where a stretch laid out starts with a word of the other
// direction, and at the line break between them.
TEST_F(TextViewInAFormTest, EachParagraphKeepsItsOwnSide)
{
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "; // shalom
    // Words of several lengths, so that no line fills the box by chance.
    const std::string hebrewWords = hebrew + "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\x99\xD7\xA8\xD7\x95\xD7\xA9\xD7\x9C\xD7\x99\xD7\x9D ";
    std::string first = "a ";
    std::string second = hebrew;
    while (first.size() < 64 * 1024)
        first += hebrewWords;
    while (second.size() < 64 * 1024)
        second += "lorem ipsum ";
    hold(first + "\n" + second);
    ASSERT_TRUE(notes->becomeFirstResponder());
    const size_t firstUnits = TextField::utf16Length(first);
    const auto caretAt = [&](size_t units) {
        // A key asks for the caret's line to be shown at the next draw, where the caret is put back (Right then
        // Left would not bring it back at the line break between the paragraphs: each steps as drawn).
        notes->setSelectedRange(TextRange{units, 0});
        press("Right");
        notes->setSelectedRange(TextRange{units, 0});
    };
    caretAt(firstUnits / 2);
    EXPECT_TRUE(linesAgainst(false, render())) << "in the middle of the first";
    caretAt(firstUnits + 1 + TextField::utf16Length(second) / 2);
    EXPECT_TRUE(linesAgainst(true, render())) << "in the middle of the second";

    // The second's first line at the box's top, then the wheel a line up: the first's last line above it.
    caretAt(firstUnits + 1);
    ASSERT_TRUE(wheel(-line / View::kWheelNotch));
    const std::vector<Gaps> gaps = lineGaps(render());
    size_t firstLines = 0;
    while (firstLines < gaps.size() && gaps[firstLines].left <= 3 && gaps[firstLines].right > 3)
        ++firstLines;
    EXPECT_GE(firstLines, 1u);
    EXPECT_GE(gaps.size(), firstLines + 2);
    for (size_t i = firstLines; i < gaps.size(); ++i) {
        EXPECT_LE(gaps[i].right, 3) << "line " << i;
        EXPECT_GT(gaps[i].left, 3) << "line " << i;
    }
}

} // namespace

// What a text view draws again with nothing laid out changed is copied from its last draw; each change since (the
// caret, a selection, the colour, a letter, the scale, a notch) shows as in a view that draws it from nothing.
TEST_F(TextViewInAFormTest, DrawnAgainItShowsWhatAViewDrawnAfreshShows)
{
    std::string marks;
    for (int line = 0; line < 12; ++line) {
        marks += "lorem ipsum dolor sit amet consectetur b";
        for (int i = 0; i < 300; ++i)
            marks += "\u0301";
        marks += "\n";
    }
    struct State
    {
        std::string text;
        TextRange selection{28, 0};
        Color colour = Color::black();
    };
    const auto render = [](float scale) {
        return Compositor::renderTree(Window::main(), static_cast<int>(320 * scale), static_cast<int>(480 * scale),
                                      scale);
    };
    // A new view showing `state`, drawn at `scale`.
    const auto shown = [&](const State &state, float scale) {
        hold("");
        notes->setText(state.text);
        EXPECT_TRUE(notes->becomeFirstResponder());
        notes->setSelectedRange(state.selection);
        notes->setTextColor(state.colour);
        return render(scale);
    };
    // Drawn twice at scale 2: the second as the first, kept with margins.
    const auto drawn = [&](const State &state) {
        shown(state, 2);
        return render(2);
    };
    struct Change
    {
        const char *what;
        std::function<void(TextView &, State &)> make;
        float scale = 2;
    };
    const std::vector<Change> changes = {
        {"the caret", [](TextView &view, State &s) { view.setSelectedRange(s.selection = TextRange{30, 0}); }},
        {"a selection", [](TextView &view, State &s) { view.setSelectedRange(s.selection = TextRange{28, 3}); }},
        {"the colour", [](TextView &view, State &s) { view.setTextColor(s.colour = Color{0.8f, 0.1f, 0.1f, 1}); }},
        {"a letter",
         [](TextView &view, State &s) {
             view.setSelectedRange(TextRange{5, 0});
             view.insertText("W");
             s.text.insert(5, "W");
             s.selection = TextRange{6, 0};
         }},
        {"the scale", [](TextView &, State &) {}, 1},
    };
    for (const std::string &text : {kLongWords.substr(0, 20000), marks}) {
        SCOPED_TRACE(text.size());
        for (const Change &change : changes) {
            SCOPED_TRACE(change.what);
            State state{text};
            const host::RgbaImage before = drawn(state);
            change.make(*notes, state);
            const host::RgbaImage after = render(change.scale);
            EXPECT_FALSE(after.pixels == before.pixels);
            EXPECT_TRUE(after.pixels == shown(state, change.scale).pixels);
        }
        const host::RgbaImage before = drawn(State{text});
        ASSERT_TRUE(wheel(1));
        EXPECT_FALSE(render(2).pixels == before.pixels);
        ASSERT_TRUE(wheel(-1));
        EXPECT_TRUE(render(2).pixels == before.pixels) << "a notch down and up";
    }
}
