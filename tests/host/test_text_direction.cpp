// A text in either direction, or in both: a field lays out a stretch of it in the whole text's direction,
// keeps the caret in view by where it is drawn, and takes a click on the character drawn there; a text view's
// stretch runs each paragraph in its own.
#include "TextEditingTest.h"

#include "text/FontRegistry.h"
#include "text/ParagraphDirections.h"

#include <pango/pango.h>

#include <random>

using namespace texttest;

namespace {

const std::string kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // shalom
const std::string kArabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"; // salam

// `words` again and again, to `bytes` or just past.
std::string repeated(const std::string &words, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += words;
    return text;
}

struct DirectedText
{
    std::string what;
    std::string text;
    bool rightToLeft = false;
};

// Latin; "a" then Hebrew and Latin words (left to right, the stretch around its end starting with Hebrew);
// "a" then Arabic and Latin words; Hebrew first, then Latin and Hebrew words (right to left, its end at the
// left): each of about 300 bytes and of 4 KB.
std::vector<DirectedText> directedTexts()
{
    std::vector<DirectedText> texts;
    for (const size_t bytes : {300, 4096}) {
        const std::string size = bytes < 1024 ? ", 300 B" : ", 4 KB";
        texts.push_back({"Latin" + size, repeated("lorem ipsum ", bytes)});
        texts.push_back({"a, then Hebrew and Latin" + size, "a" + repeated(kHebrew + " abc ", bytes)});
        texts.push_back({"a, then Arabic and Latin" + size, "a" + repeated(kArabic + " abc ", bytes)});
        texts.push_back({"Hebrew first, then Latin and Hebrew" + size, repeated(kHebrew + " abc ", bytes), true});
    }
    return texts;
}

host::RgbaImage rendered()
{
    return Compositor::renderTree(Window::main(), 640, 960, 2);
}

} // namespace

TEST_F(TextEditingTest, WhatIsTypedShowsBesideTheCaretAndTheKeysKeepTheCaretInTheFieldInEitherDirection)
{
    // At scale 2: the field at (10, 10), 200 x 30 points. Ink that `typed` has and `before` had not, within
    // `reach` points of `x` (the caret is blue, not ink).
    const auto newInk = [](const host::RgbaImage &before, const host::RgbaImage &typed, float x, float reach) {
        int count = 0;
        for (int y = 20; y < 80; ++y) {
            for (int px = std::max(20, static_cast<int>(x - reach) * 2); px < std::min(420, static_cast<int>(x + reach) * 2); ++px)
                count += isInk(typed, px, y) && !isInk(before, px, y);
        }
        return count;
    };
    for (const DirectedText &t : directedTexts()) {
        SCOPED_TRACE(t.what);
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(t.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        host::RgbaImage before = rendered();
        press("QQQQ");
        const host::RgbaImage typed = rendered();
        const float caret = caretAt(typed, 25);
        EXPECT_GE(caret, 10);
        EXPECT_LE(caret, 208);
        EXPECT_GT(newInk(before, typed, caret, 60), 100) << "typed at the end";

        // In the middle too, away from the text's ends; the field slides no further than the typed text needs,
        // so taken back it shows what it showed.
        EXPECT_TRUE(Window::main().tapAt(Point{110, 25}));
        before = rendered();
        const float clicked = caretAt(before, 25);
        EXPECT_NEAR(clicked, 110, 10);
        press("QQ");
        EXPECT_GT(newInk(before, rendered(), clicked, 40), 50) << "typed in the middle";
        press("BS");
        press("BS");
        const host::RgbaImage back = rendered();
        EXPECT_NEAR(caretAt(back, 25), clicked, 0.5) << "typed in the middle and taken back";
        expectSameWords(wordStarts(back, 28, 20, 412, 80), wordStarts(before, 28, 20, 412, 80),
                        "typed in the middle and taken back");

        for (const char *key : {"End", "Left", "Home"}) {
            press(key);
            const float at = caretAt(rendered(), 25);
            EXPECT_GE(at, 10) << "after " << key;
            EXPECT_LE(at, 208) << "after " << key;
        }

        // The text pasted at its start: the caret after the paste, at the edge on the side of the text's end,
        // with the paste beside it.
        Pasteboard::general().setString(t.text);
        press("^V");
        const float pasted = caretAt(rendered(), 25);
        EXPECT_NEAR(pasted, t.rightToLeft ? 12 : 204, 2) << "pasted";
        field->removeFromSuperview();
    }
}

TEST_F(TextEditingTest, AClickLandsOnTheCharacterDrawnThereInEitherDirection)
{
    // The character drawn under the click stands after the caret or before it in the text: selecting the
    // one after or the one before then tints the place clicked (each of these characters is one unit).
    const auto tinted = [](const host::RgbaImage &image, float x) {
        for (int y = 24; y < 76; ++y) {
            for (int px = static_cast<int>(x * 2) - 2; px <= static_cast<int>(x * 2) + 2; ++px) {
                if (isTint(image, px, y))
                    return true;
            }
        }
        return false;
    };
    const auto landsOnWhatIsDrawn = [&](TextField &field, float x) {
        EXPECT_TRUE(Window::main().tapAt(Point{x, 25}));
        EXPECT_TRUE(field.isFirstResponder());
        const TextRange caret = field.selectedRange();
        bool drawn = false;
        for (const size_t before : {0, 1}) {
            if (caret.location < before)
                continue;
            field.setSelectedRange(TextRange{caret.location - before, 1});
            drawn = drawn || tinted(rendered(), x);
        }
        field.setSelectedRange(caret);
        return drawn;
    };
    std::vector<DirectedText> texts = directedTexts();
    texts.push_back({"three Hebrew words, narrower than the field", kHebrew + " " + kHebrew + " " + kHebrew, true});
    for (const DirectedText &t : texts) {
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(t.text);
        // At rest, away from the ellipsis at the head's end: the characters it hides show once edited.
        for (const float x : {110.0f, 140.0f}) {
            EXPECT_TRUE(landsOnWhatIsDrawn(*field, x)) << t.what << ": at rest, at " << x;
            field->resignFirstResponder();
        }
        ASSERT_TRUE(field->becomeFirstResponder());
        for (const float x : {110.0f, 140.0f, 180.0f})
            EXPECT_TRUE(landsOnWhatIsDrawn(*field, x)) << t.what << ": edited at the end, at " << x;
        field->removeFromSuperview();
    }
}

TEST_F(TextEditingTest, AFieldRunsAsItsWholeTextAtRestAndEditedAsOneHoldingAShortTextWithTheSameEnds)
{
    // The words in the 150 points of the field's box on the side its text starts from (the head at rest ends
    // in an ellipsis at the other, where the edited line shows what it hides).
    const auto startWords = [](const host::RgbaImage &image, bool rightToLeft) {
        return rightToLeft ? wordStarts(image, 112, 20, 412, 80) : wordStarts(image, 28, 20, 328, 80);
    };
    struct Look
    {
        std::vector<int> resting, tail, home;
    };
    const auto look = [&](const std::string &text, bool rightToLeft) {
        Look seen;
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(text);
        seen.resting = startWords(rendered(), rightToLeft);
        EXPECT_TRUE(field->becomeFirstResponder());
        seen.tail = wordStarts(rendered(), 28, 20, 412, 80);
        press("Home");
        seen.home = startWords(rendered(), rightToLeft);
        field->removeFromSuperview();
        return seen;
    };
    const std::string digits = "12 ";
    const std::string hebrewWords = kHebrew + " abc ";
    const struct
    {
        const char *what;
        std::string shortText, longText;
        bool rightToLeft;
    } texts[] = {
        {"Hebrew first", repeated(hebrewWords, 300), repeated(hebrewWords, 4096), true},
        {"a, then Hebrew", "a" + repeated(hebrewWords, 300), "a" + repeated(hebrewWords, 4096), false},
        {"Latin", repeated("ab cd ", 300), repeated("ab cd ", 4096), false},
        // Pango would take the head of 2 KB of digits and spaces alone as left to right.
        {"digits, then Hebrew after 3 KB", repeated(digits, 300) + kHebrew, repeated(digits, 3072) + kHebrew, true},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.what);
        const Look expected = look(t.shortText, t.rightToLeft);
        const Look seen = look(t.longText, t.rightToLeft);
        expectSameWords(seen.resting, expected.resting, "at rest");
        expectSameWords(seen.tail, expected.tail, "edited at its end");
        expectSameWords(seen.home, expected.home, "edited at its start");
        expectSameWords(expected.home, expected.resting, "edited at its start as at rest");
    }

    // Edits that give the text another first strong character turn the field as it turns a field set with
    // the edited text: typing one into a text with none, typing one before the first, and deleting the first.
    const struct
    {
        const char *what;
        std::string text;
        std::vector<std::string> keys;
        bool rightToLeft;
    } edits[] = {
        {"Hebrew typed after digits", repeated(digits, 300), {"End", kHebrew}, true},
        {"Hebrew typed before Latin", repeated("ab cd ", 300), {"Home", kHebrew + " "}, true},
        {"Hebrew deleted before Latin", repeated(hebrewWords, 300), {"Home", "Del", "Del", "Del", "Del"}, false},
        {"Latin deleted before digits and Hebrew", "ab " + repeated(digits, 300) + kHebrew, {"Home", "Del", "Del"}, true},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(e.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        rendered();
        for (const std::string &key : e.keys) {
            press(key);
            rendered();
        }
        field->resignFirstResponder();
        const std::vector<int> edited = startWords(rendered(), e.rightToLeft);
        const std::string text = field->text();
        field->removeFromSuperview();
        expectSameWords(edited, look(text, e.rightToLeft).resting, "at rest after the edit");
    }
}

// Left and Right go the way they point as the text is drawn, in a field and in a text view. From Home (at the
// right of a text that runs right to left, at the left of one that runs left to right) the arrow toward the
// other edge moves the drawn caret one place that way at each press, across each boundary of a direction too,
// and after one press a character it stands at that edge, where End puts it; the other arrow takes it back
// through the same places. Shift with them selects the same way, and an arrow over a selection puts the caret
// at its end drawn on that side.
TEST_F(TextEditingTest, TheArrowsMoveTheCaretTheWayTheyPointAsTheTextIsDrawn)
{
    const struct
    {
        const char *what;
        std::string text;
        bool rightToLeft;
    } texts[] = {
        {"Hebrew", kHebrew + " " + kHebrew + " " + kHebrew, true},
        {"Arabic", kArabic + " " + kArabic + " " + kArabic, true},
        {"a, then Hebrew words", "a " + kHebrew + " " + kHebrew, false},
        {"Hebrew with a Latin word and digits inside", kHebrew + " abc 123 " + kHebrew, true},
        // Drawn as U+FFFD, three bytes where the text has one.
        {"Hebrew with a byte that starts nothing and a Latin word inside", kHebrew + " \xFF abc " + kHebrew, true},
    };
    auto field = add(TextField::create(Rect{10, 10, 200, 30}));
    auto view = add(TextView::create(Rect{10, 100, 280, 100}));
    const struct
    {
        const char *what;
        std::function<void(const std::string &)> hold;
        View *input;
        float caretRow; // a row of the window the caret crosses, in points
    } inputs[] = {
        {"a field", [&](const std::string &text) { field->setText(text); }, field.get(), 25},
        {"a text view", [&](const std::string &text) { view->setText(text); }, view.get(), 115},
    };
    for (const auto &input : inputs) {
        for (const auto &t : texts) {
            SCOPED_TRACE(std::string(t.what) + " in " + input.what);
            input.hold(t.text);
            ASSERT_TRUE(input.input->becomeFirstResponder());
            const auto caretX = [&] { return caretAt(rendered(), input.caretRow); };
            const std::string far = t.rightToLeft ? "Left" : "Right";
            const std::string near = t.rightToLeft ? "Right" : "Left";
            const size_t characters = TextField::utf16Length(t.text);
            press("Home");
            std::vector<float> places{caretX()};
            for (size_t i = 0; i <= characters; ++i) {
                press(far);
                places.push_back(caretX());
            }
            for (size_t i = 1; i <= characters; ++i) {
                EXPECT_TRUE(t.rightToLeft ? places[i] < places[i - 1] : places[i] > places[i - 1])
                    << far << " " << i << ": from " << places[i - 1] << " to " << places[i];
            }
            EXPECT_EQ(places[characters + 1], places[characters]) << far << " at the edge";
            press("End");
            EXPECT_NEAR(caretX(), places[characters], 0.5) << "End";
            for (size_t i = characters; i-- > 0;) {
                press(near);
                EXPECT_NEAR(caretX(), places[i], 0.5) << near << " back to " << i;
            }

            for (const bool toFar : {false, true}) {
                press("Home");
                press("S-" + far);
                press("S-" + far);
                press(toFar ? far : near);
                EXPECT_NEAR(caretX(), places[toFar ? 2 : 0], 0.5) << "two selected, then " << (toFar ? far : near);
            }
        }
    }

    // What is drawn beside the caret may lie past the stretch of a long text the field lays out: in a Hebrew
    // word, 3 KB of Latin and a Hebrew word, the Latin's last letter is drawn beside the first word. Left over
    // the word's five characters and one more takes the caret there, before that letter.
    const std::string latin = repeated("lorem ipsum ", 3072) + "end";
    field->setText(kHebrew + " " + latin + " " + kHebrew);
    ASSERT_TRUE(field->becomeFirstResponder());
    press("Home");
    rendered();
    for (int i = 0; i < 6; ++i)
        press("Left");
    EXPECT_EQ(span(field->selectedRange()), span({5 + latin.size() - 1, 0}));

    // A letter with a run of marks longer than any written is one cluster to Pango, but the keys step it in
    // pieces: Left from Home stops at each, as Backspace and Delete would, never at the cuts between the
    // smaller pieces it is laid out in (a space put in at each, Pango's caret position after it none of the text's).
    std::string marked = "\xD7\x90"; // alef
    for (int i = 0; i < 700; ++i)
        marked += "\xD6\xB8"; // qamats
    marked += " " + kHebrew;
    field->setText(marked);
    press("Home");
    EXPECT_LT(host::text::nextCaretPosition(marked, 0), marked.find(" "));
    for (size_t at = 0; at < marked.find(" ");) {
        at = host::text::nextCaretPosition(marked, at);
        press("Left");
        EXPECT_EQ(span(field->selectedRange()), span({TextField::utf16Length(marked.substr(0, at)), 0}));
    }
}

// A stretch of a right-to-left paragraph cut inside a long run of marks starts with a direction mark and, after
// it, a base for the run's marks to stand on: the caret at its start stands between them, and every step of the
// arrows over it lands on the text's next or previous caret stop (Left on, Right back), never on what was put in.
TEST_F(TextEditingTest, TheArrowsStepARightToLeftStretchCutInsideARunOfMarksByTheTextsStops)
{
    std::string run = "\xD7\x90"; // alef
    for (int i = 0; i < 3000; ++i)
        run += "\xD6\xB0"; // sheva
    const std::string text = kHebrew + " " + run + " " + repeated(kHebrew + " ", 6000);
    LaidOutText::Source source;
    source.width = 150;
    source.style.lines = 0;
    source.style.top = true;
    // Within the run (a mark put in: nothing strong in it), and from it into the words after (none needed).
    const struct
    {
        size_t from, to;
        bool marked;
    } stretches[] = {{1001, 3000, true}, {2000, 8000, false}};
    for (const auto &[from, to, marked] : stretches) {
        SCOPED_TRACE(from);
        host::text::ParagraphDirections directions;
        const auto laid = LaidOutText::wrapped(nullptr, text, source, from, to, &directions);
        ASSERT_TRUE(laid->rightToLeftAt(laid->from()));
        if (marked) {
            EXPECT_EQ(laid->shownOffset(laid->from()), host::text::kDirectionMarkBytes);
            for (size_t shown = 0; shown <= host::text::kDirectionMarkBytes + 2; ++shown)
                EXPECT_EQ(laid->textOffset(shown), laid->from()) << "the mark and the base stand for no byte";
        }
        using host::text::BoxLayout;
        for (size_t at = laid->from(); at < laid->to(); at = host::text::nextCaretPosition(text, at)) {
            const size_t next = host::text::nextCaretPosition(text, at);
            const size_t left = laid->caretBeside(text, at, false);
            EXPECT_TRUE(left == next || (next >= laid->to() && left == BoxLayout::kPastText))
                << "Left from " << at << " to " << left << ", not " << next;
            const size_t right = laid->caretBeside(text, at, true);
            EXPECT_EQ(right, at == laid->from() ? BoxLayout::kBeforeText : host::text::previousCaretPosition(text, at))
                << "Right from " << at;
        }
    }
}

TEST(ParagraphDirectionTest, AnEditKeepsTheDirectionAndFirstStrongCharacterThatTheEditedTextHas)
{
    using host::text::Direction;
    using host::text::ParagraphDirection;
    // Strong characters: Latin and Hebrew letters, and Arabic ones (AL). Digits, spaces, marks, an isolate's
    // controls and broken UTF-8 are not; a character inside an isolate counts.
    const std::string hebrew = kHebrew, arabic = kArabic, rli = "\xE2\x81\xA7", pdi = "\xE2\x81\xA9";
    const struct
    {
        const char *what;
        std::string text;
        size_t start, end;
        std::string replacement;
    } edits[] = {
        {"after the first strong character", "12 ab" + hebrew, 5, 5, hebrew},
        {"Hebrew typed before Latin", "12 ab", 0, 0, hebrew},
        {"digits typed before Latin", "12 ab", 3, 3, "345 "},
        {"Arabic typed between neutrals before Hebrew", "12 , " + hebrew, 2, 2, arabic},
        {"the first deleted, Latin next", hebrew + "  ab", 0, 2, ""},
        {"the first replaced by digits, nothing next", "a 12", 0, 1, "9"},
        {"the first replaced by Hebrew", "ab", 0, 1, hebrew},
        {"a neutral text typed into", "12 34", 5, 5, "x"},
        {"a neutral text: a neutral typed", "12 34", 2, 2, " 5"},
        {"a neutral text: a deletion", "12 34", 1, 3, ""},
        {"an isolate's Hebrew counts", "1 ", 2, 2, rli + hebrew + pdi + "b"},
        {"a lead byte set by program meets its continuation bytes", "1 \xD7 2", 3, 3, "\xA9"},
        {"continuation bytes meet a lead byte before them", "1 \xD7", 3, 3, "\xA9 a"},
        {"a broken byte deleted between a lead and its continuation", "1 \xD7\x01\xA9 a", 3, 4, ""},
        {"the whole text replaced", "ab", 0, 2, "  "},
        {"into an empty text", "", 0, 0, arabic},
    };
    for (const auto &e : edits) {
        ParagraphDirection direction(e.text);
        const std::string edited = e.text.substr(0, e.start) + e.replacement + e.text.substr(e.end);
        direction.edited(edited, e.start, e.end, e.replacement.size());
        const ParagraphDirection read(edited);
        EXPECT_EQ(direction.direction(), read.direction()) << e.what;
        EXPECT_EQ(direction.strongAt(), read.strongAt()) << e.what;
    }
    EXPECT_EQ(ParagraphDirection("1 " + arabic).direction(), Direction::RightToLeft);
    EXPECT_EQ(ParagraphDirection(rli + hebrew + pdi + "b").direction(), Direction::RightToLeft);
    EXPECT_EQ(ParagraphDirection("1\xCC\x81 \xD7\xA9").strongAt(), 4u) << "past a combining mark";
    EXPECT_EQ(ParagraphDirection("12 \xD7").strongAt(), std::string::npos);
    EXPECT_EQ(ParagraphDirection("12 \xD7").direction(), Direction::LeftToRight);
}

namespace {

// Each line of `text` (valid UTF-8) laid out whole by Pango with no width: a line a paragraph (and one more at
// each U+2028), its start and end and whether it runs right to left.
struct PangoLine
{
    size_t start, end;
    bool rightToLeft;
};

std::vector<PangoLine> pangoLines(const std::string &text)
{
    PangoFontMap *map = host::fonts::acquireFontMap();
    PangoContext *context = pango_font_map_create_context(map);
    PangoLayout *layout = pango_layout_new(context);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    std::vector<PangoLine> lines;
    for (GSList *l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const PangoLayoutLine *line = static_cast<const PangoLayoutLine *>(l->data);
        const size_t start = static_cast<size_t>(line->start_index);
        lines.push_back(PangoLine{start, start + static_cast<size_t>(line->length), line->resolved_dir == PANGO_DIRECTION_RTL});
    }
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
    return lines;
}

// Whether Pango runs the paragraph holding byte `at` right to left (a line break is in the paragraph it ends).
bool pangoRunsRightToLeft(const std::vector<PangoLine> &lines, size_t at)
{
    const auto line = std::upper_bound(lines.begin(), lines.end(), at, [](size_t a, const PangoLine &l) { return a < l.start; });
    return line == lines.begin() ? false : std::prev(line)->rightToLeft;
}

// A code point boundary of `text` at or after `at`.
size_t boundary(const std::string &text, size_t at)
{
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

} // namespace

// Edits one after another, each anywhere (over the first strong character, before it, after it, in a text with
// one, several or none; broken UTF-8 among them), keep what a fresh read of the edited text finds: what is known
// to hold no strong character after the first is carried through them all.
TEST(ParagraphDirectionTest, EditsOneAfterAnotherKeepWhatAFreshReadFinds)
{
    using host::text::ParagraphDirection;
    const std::vector<std::string> pieces = {"a",  kHebrew, kArabic, " ", "12", "\xE2\x80\x8D", "\xCC\x81",
                                             ". ", "\xD7", "\xA9", "\x80", "      ", "1\xE2\x80\x8D" "2"};
    std::mt19937 random(29);
    const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(random); };
    for (int round = 0; round < 200; ++round) {
        // Few strong pieces in most rounds, so that edits find texts with one or none.
        const size_t strongOdds = round % 3 == 0 ? 2 : 12;
        const auto somePieces = [&](size_t most) {
            std::string some;
            for (size_t n = below(most); n > 0; --n) {
                const size_t i = below(strongOdds) == 0 ? below(2) : 3 + below(pieces.size() - 4);
                some += pieces[i];
            }
            return some;
        };
        std::string text = somePieces(30);
        ParagraphDirection direction(text);
        for (int step = 0; step < 30; ++step) {
            const size_t start = boundary(text, below(text.size()));
            const size_t end = boundary(text, start + below(std::min<size_t>(6, text.size() - start)));
            const std::string replacement = somePieces(2);
            text.replace(start, end - start, replacement);
            direction.edited(text, start, end, replacement.size());
            const ParagraphDirection read(text);
            ASSERT_EQ(direction.strongAt(), read.strongAt()) << "round " << round << ", step " << step;
            ASSERT_EQ(direction.direction(), read.direction()) << "round " << round << ", step " << step;
        }
    }
}

// Texts mostly of characters with no direction (joiners, digits, spaces, marks), in few paragraphs, into which
// edits now and then put a strong character or take one out: through the edits, what is kept of a paragraph with
// one strong character, or none, answers as a fresh read of the edited text.
TEST(ParagraphDirectionsTest, TextsWithFewStrongCharactersAnswerAsAFreshReadThroughEdits)
{
    using host::text::ParagraphDirections;
    const std::vector<std::string> neutral = {"\xE2\x80\x8D", "12", " ", "\xCC\x81", "\xEF\xB8\x8F", "1\xE2\x80\x8D"};
    const std::vector<std::string> rare = {"b", kHebrew, kArabic, "\n", "\r\n"};
    // Strong characters typed into a paragraph of joiners alone and taken out one at a time; and into the first
    // paragraph of a text whose first strong character is in its second.
    const std::string joiners = "\xE2\x80\x8D\xE2\x80\x8D\xE2\x80\x8D\xE2\x80\x8D";
    const struct
    {
        std::string text;
        size_t at;
        std::string typed;
    } typings[] = {{joiners, 6, "b" + kHebrew},
                   {joiners, 6, kHebrew + "b"},
                   {joiners, 12, "b"},
                   {joiners + "\n" + kHebrew, 3, "b"},
                   {"12\n" + joiners, 6, kHebrew + "b"}};
    for (const auto &typing : typings) {
        ParagraphDirections directions;
        std::string text = typing.text;
        const auto answersAsAFreshRead = [&](const char *when) {
            for (size_t at = 0; at <= text.size(); at = boundary(text, at + 1)) {
                ParagraphDirections fresh;
                EXPECT_EQ(directions.at(text, at), fresh.at(text, at)) << when << ", at " << at << " of \"" << text << "\"";
            }
        };
        answersAsAFreshRead("before");
        text.insert(typing.at, typing.typed);
        directions.edited(text, typing.at, typing.at, typing.typed.size());
        answersAsAFreshRead("typed");
        while (text.size() > typing.text.size()) {
            const size_t length = boundary(text, typing.at + 1) - typing.at;
            text.erase(typing.at, length);
            directions.edited(text, typing.at, typing.at + length, 0);
            answersAsAFreshRead("deleted");
        }
    }

    std::mt19937 random(31);
    const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(random); };
    const auto somePieces = [&](size_t most) {
        std::string some;
        for (size_t n = below(most); n > 0; --n)
            some += below(9) == 0 ? rare[below(rare.size() - 1)] : neutral[below(neutral.size() - 1)];
        return some;
    };
    for (int round = 0; round < 150; ++round) {
        std::string text = somePieces(40);
        ParagraphDirections directions;
        for (int step = 0; step < 30; ++step) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", step " << step);
            for (int ask = 0; ask < 3; ++ask) {
                const size_t at = boundary(text, below(text.size()));
                ParagraphDirections fresh;
                ASSERT_EQ(directions.at(text, at), fresh.at(text, at)) << "at " << at;
            }
            const size_t start = boundary(text, below(text.size()));
            const size_t end = boundary(text, start + below(std::min<size_t>(4, text.size() - start)));
            // A few pieces, or one or two strong characters.
            const size_t kind = below(2);
            const std::string replacement = kind == 0 ? somePieces(2)
                                            : kind == 1 ? rare[below(2)]
                                                        : rare[below(2)] + rare[below(2)];
            text.replace(start, end - start, replacement);
            directions.edited(text, start, end, replacement.size());
        }
    }
}

// Texts of Latin, Hebrew and Arabic words, digits, spaces, marks and every kind of line break (CR, LF, CR LF,
// U+2029; U+2028 breaks a line, not a paragraph), edited at random (between a CR and its LF too) while what was
// read is kept: each paragraph runs as Pango runs it in the whole text, and a stretch cut anywhere, laid out as a
// text of its own with its marks, runs each paragraph (but an empty one) so too, its offsets read through the
// marks both ways. With broken UTF-8 among the pieces, what is kept through the edits answers as a fresh read.
TEST(ParagraphDirectionsTest, EachParagraphRunsAsInTheWholeTextThroughEditsAndInAStretchWithItsMarks)
{
    using host::text::Direction;
    using host::text::ParagraphDirections;
    const std::vector<std::string> valid = {"ab ", "x", kHebrew, " " + kHebrew, kArabic, " ", "12", ". ", "\xCC\x81",
                                            "\n", "\r", "\r\n", "\xE2\x80\xA9", "\xE2\x80\xA8"};
    std::vector<std::string> broken = valid;
    broken.insert(broken.end(), {"\xD7", "\xA9", "\xE2\x80", "\x80"});
    std::mt19937 random(17);
    const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(random); };
    LaidOutText::Source source;
    source.width = 150;
    source.style.lines = 0;
    source.style.top = true;
    for (int round = 0; round < 40; ++round) {
        const bool isValid = round % 4 != 3;
        const std::vector<std::string> &pieces = isValid ? valid : broken;
        const auto somePieces = [&](size_t most) {
            std::string some;
            for (size_t n = below(most); n > 0; --n)
                some += pieces[below(pieces.size() - 1)];
            return some;
        };
        std::string text = somePieces(60);
        ParagraphDirections directions;
        for (int step = 0; step < 25; ++step) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", step " << step);
            if (isValid) {
                const std::vector<PangoLine> lines = pangoLines(text);
                for (int ask = 0; ask < 6; ++ask) {
                    const size_t at = boundary(text, below(text.size()));
                    ASSERT_EQ(directions.at(text, at) == Direction::RightToLeft, pangoRunsRightToLeft(lines, at))
                        << "at " << at << " of \"" << text << "\"";
                }
                const size_t from = boundary(text, below(text.size()));
                const size_t to = boundary(text, from + below(text.size() - from));
                const ParagraphDirections::Stretch stretch = directions.stretch(text, from, to);
                // The stretch with its marks, and the text's offset of each of its bytes.
                std::string marked;
                std::vector<size_t> offsets;
                size_t copied = from;
                for (const auto &[at, direction] : stretch.marks) {
                    for (; copied < from + at; ++copied) {
                        marked += text[copied];
                        offsets.push_back(copied);
                    }
                    marked += host::text::directionMark(direction);
                    offsets.insert(offsets.end(), host::text::kDirectionMarkBytes, from + at);
                }
                for (; copied < to; ++copied) {
                    marked += text[copied];
                    offsets.push_back(copied);
                }
                offsets.push_back(to);
                for (const PangoLine &line : pangoLines(marked)) {
                    if (offsets[line.start] == offsets[line.end])
                        continue; // an empty paragraph runs as the one before it there
                    EXPECT_EQ(line.rightToLeft, pangoRunsRightToLeft(lines, offsets[line.start]))
                        << "the stretch [" << from << ", " << to << ") of \"" << text << "\", its line from " << line.start;
                }
                const std::unique_ptr<LaidOutText> laid = LaidOutText::wrapped(nullptr, text, source, from, to, &directions);
                for (size_t at = from; at <= to; at = at < to ? boundary(text, at + 1) : to + 1)
                    EXPECT_EQ(laid->textOffset(laid->shownOffset(at)), at);
            } else {
                ParagraphDirections fresh;
                for (int ask = 0; ask < 6; ++ask) {
                    const size_t at = below(text.size());
                    ASSERT_EQ(directions.at(text, at), fresh.at(text, at)) << "at " << at;
                }
            }
            const size_t start = isValid ? boundary(text, below(text.size())) : below(text.size());
            const size_t end = isValid ? boundary(text, start + below(std::min<size_t>(8, text.size() - start)))
                                       : start + below(std::min<size_t>(8, text.size() - start));
            const std::string replacement = somePieces(3);
            text.replace(start, end - start, replacement);
            directions.edited(text, start, end, replacement.size());
        }
    }
}
