// Where the caret may stand: found over a stretch around the caret, the same as Pango finds over the whole
// text, and on whole characters in a text holding broken UTF-8.
#include "text/TextBoundaries.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

using host::text::backspaceStart;
using host::text::nextCaretPosition;
using host::text::previousCaretPosition;

// The byte offsets of the caret positions Pango finds over the whole of `utf8` (valid UTF-8).
std::vector<bool> wholeTextPositions(const std::string &utf8)
{
    const glong characters = g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.size()));
    std::vector<PangoLogAttr> attributes(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, nullptr, attributes.data(),
                        static_cast<int>(attributes.size()));
    std::vector<bool> positions(utf8.size() + 1, false);
    const char *p = utf8.data();
    for (const PangoLogAttr &attribute : attributes) {
        positions[static_cast<size_t>(p - utf8.data())] = attribute.is_cursor_position;
        if (p < utf8.data() + utf8.size()) {
            p = g_utf8_next_char(p);
        }
    }
    return positions;
}

// Random texts of pieces that hold to what stands far before them: runs of flags (paired from the run's
// start), emoji joined by ZWJ or ZWNJ with selectors and modifiers, marks piled on a letter, jamo after a
// space, Indic and Thai signs, Sinhala conjuncts, CR LF, a prefixed number, brackets (a closing one takes
// the script where it opened, and Indic scripts hold a joiner's neighbours together). Each checked at every
// character against Pango over the whole text.
TEST(TextBoundariesTest, TheStretchAroundTheCaretFindsWhatTheWholeTextHas)
{
    const std::vector<std::string> pieces = {
        "a", "b", " ", "\r", "\n", "\r\n", "中", "😀", "\xEF\xBF\xBD", "1", ".", "(", ")", "\u00A0",
        "\U0001F1E8", "\U0001F1F3", "\U0001F1E8\U0001F1F3", // flags and lone regional indicators
        "\u200D", "\u200C", "\uFE0F", "\u0301", "\u2764", "\U0001F468", "\U0001F469", "\U0001F3FD",
        "\u1112", "\u1161", "\u11AB", "\uD55C", "\u0915", "\u093F", "\u094D", "\u0E01", "\u0E34", "\u0E48",
        "\u0600", "\uFF8A", "\uFF9E", "\u0DCA", "\u0D9A",
    };
    std::string flags;
    for (int i = 0; i < 41; ++i) {
        flags += "\U0001F1E8";
    }
    const std::string far(100, '1');
    std::string viramas;
    for (int i = 0; i < 30; ++i) {
        viramas += "\u0DCA";
    }
    std::vector<std::string> texts = {
        "a" + flags + "b",
        // A jamo held to the space after one, over a run of spaces.
        "\u1112" + std::string(100, ' ') + "\u1112",
        // A Sinhala conjunct left open holds the virama after the digits to the consonant after it.
        "\u0D9A\u0DCA\u200D" + far + "\u0DCA\u0D9A",
        // A Sinhala virama opens a conjunct with the joiner before it only where both stand in a Sinhala
        // run: here the joiner ends a Devanagari one.
        "\u0915\n\U0001F1F3\u200D\u0DCA\u200C\r\n" + viramas,
        // The bracket closes in Devanagari, where the joiner holds the emoji after it.
        "\u0915(" + std::string(100, 'a') + ")\u200D😀",
        // Digits opening a text take the script of the first letter after them, Devanagari here.
        far + "\u200D😀" + std::string(300, '1') + "\u0915",
    };
    std::mt19937 random(164);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> run(1, 60);
    while (texts.size() < 30) {
        std::string text;
        while (text.size() < 1500) {
            // Long runs of one piece as well as mixes.
            const std::string &piece = pieces[pick(random)];
            const int times = random() % 4 == 0 ? run(random) : 1;
            for (int i = 0; i < times; ++i) {
                text += piece;
            }
        }
        texts.push_back(text);
    }
    for (size_t t = 0; t < texts.size(); ++t) {
        const std::string &text = texts[t];
        const std::vector<bool> positions = wholeTextPositions(text);
        for (const char *p = text.data();; p = g_utf8_next_char(p)) {
            const size_t at = static_cast<size_t>(p - text.data());
            size_t before = at == 0 ? 0 : at - 1;
            while (before > 0 && !positions[before]) {
                --before;
            }
            size_t after = std::min(at + 1, text.size());
            while (after < text.size() && !positions[after]) {
                ++after;
            }
            ASSERT_EQ(previousCaretPosition(text, at), before) << "text " << t << " at " << at;
            ASSERT_EQ(nextCaretPosition(text, at), after) << "text " << t << " at " << at;
            if (at == text.size()) {
                break;
            }
        }
    }
}

// A broken sequence is one character, shown as one U+FFFD: the caret stops around it and never inside.
TEST(TextBoundariesTest, BrokenUtf8StepsByTheCharactersItHolds)
{
    const struct
    {
        const char *what;
        std::string text;
        std::vector<size_t> stops; // Right from the start
    } cases[] = {
        {"a lead byte short of its continuation", "a\xE4" "b", {1, 2, 3}},
        {"a four-byte lead short of one", "\xF0\x9F\x87x", {3, 4}},
        {"continuation bytes with no lead", "x\x80\x80\x80y", {1, 4, 5}},
        {"an overlong form", "\xC0\x80x", {2, 3}},
        {"a surrogate", "\xED\xA0\x80x", {3, 4}},
        {"NUL", std::string("a\0b", 3), {1, 2, 3}},
        {"a mark after a broken byte joins the U+FFFD shown for it", "\xFF\xCC\x81" "b", {3, 4}},
        {"a broken byte between regional indicators", "\U0001F1E8\xFF\U0001F1F3\U0001F1E8\U0001F1F3", {4, 5, 13, 17}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<size_t> right;
        for (size_t at = 0; at < c.text.size();) {
            at = nextCaretPosition(c.text, at);
            right.push_back(at);
        }
        EXPECT_EQ(right, c.stops);
        std::vector<size_t> left;
        for (size_t at = c.text.size(); at > 0;) {
            left.insert(left.begin(), at);
            at = previousCaretPosition(c.text, at);
        }
        EXPECT_EQ(left, c.stops);
        EXPECT_EQ(backspaceStart(c.text, c.text.size()), c.stops.size() > 1 ? c.stops[c.stops.size() - 2] : 0u);
    }
}

} // namespace
