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

using host::text::characterBoundaryAtOrBefore;
using host::text::backspaceStart;
using host::text::nextCaretPosition;
using host::text::previousCaretPosition;

// What Pango finds over the whole of `utf8` (valid UTF-8), by byte offset: where the caret may stand, and
// where Backspace takes the last code point before alone (Pango marks it so, and the code point has a
// script of its own).
struct WholeText
{
    std::vector<bool> positions;
    std::vector<bool> lastAlone;
};

WholeText wholeText(const std::string &utf8)
{
    const glong characters = g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.size()));
    std::vector<PangoLogAttr> attributes(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, nullptr, attributes.data(),
                        static_cast<int>(attributes.size()));
    WholeText whole{std::vector<bool>(utf8.size() + 1, false), std::vector<bool>(utf8.size() + 1, false)};
    const char *p = utf8.data();
    gunichar last = 0;
    for (const PangoLogAttr &attribute : attributes) {
        const size_t at = static_cast<size_t>(p - utf8.data());
        const GUnicodeScript script = g_unichar_get_script(last);
        whole.positions[at] = attribute.is_cursor_position;
        whole.lastAlone[at] = attribute.is_cursor_position && attribute.backspace_deletes_character &&
                              script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
                              script != G_UNICODE_SCRIPT_UNKNOWN;
        if (at < utf8.size()) {
            last = g_utf8_get_char(p);
            p = g_utf8_next_char(p);
        }
    }
    return whole;
}

// `piece` `times` times.
std::string repeated(const std::string &piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Texts of `bytes` bytes of `pieces` picked at random, each a quarter of the time in a run of up to 60.
std::vector<std::string> randomTexts(const std::vector<std::string> &pieces, size_t count, size_t bytes,
                                     unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> run(1, 60);
    std::vector<std::string> texts;
    while (texts.size() < count) {
        std::string text;
        while (text.size() < bytes) {
            const std::string &piece = pieces[pick(random)];
            text += repeated(piece, random() % 4 == 0 ? run(random) : 1);
        }
        texts.push_back(text);
    }
    return texts;
}

// Each of `texts` checked at every character against Pango over the whole text: Left, Right, and what
// Backspace takes.
void expectTheStopsOfTheWholeText(const std::vector<std::string> &texts)
{
    for (size_t t = 0; t < texts.size(); ++t) {
        const std::string &text = texts[t];
        const WholeText whole = wholeText(text);
        size_t last = 0; // the start of the character before `at`
        for (const char *p = text.data();; p = g_utf8_next_char(p)) {
            const size_t at = static_cast<size_t>(p - text.data());
            size_t before = at == 0 ? 0 : at - 1;
            while (before > 0 && !whole.positions[before]) {
                --before;
            }
            size_t after = std::min(at + 1, text.size());
            while (after < text.size() && !whole.positions[after]) {
                ++after;
            }
            ASSERT_EQ(previousCaretPosition(text, at), before) << "text " << t << " at " << at;
            ASSERT_EQ(nextCaretPosition(text, at), after) << "text " << t << " at " << at;
            ASSERT_EQ(backspaceStart(text, at), whole.lastAlone[at] && last > before ? last : before)
                << "text " << t << " at " << at;
            if (at == text.size()) {
                break;
            }
            last = at;
        }
    }
}

// Texts of pieces that hold to what stands far before them: runs of flags (paired from the run's start),
// emoji joined by ZWJ or ZWNJ with selectors and modifiers, marks piled on a letter, jamo after a run of
// spaces, private-use characters, Indic, Hebrew and Thai signs, Sinhala conjuncts, CR LF, a prefixed
// number, brackets (a closing one takes the script where it opened, and Indic scripts hold a joiner's
// neighbours together).
TEST(TextBoundariesTest, TheStretchAroundTheCaretFindsWhatTheWholeTextHas)
{
    const std::string flags = repeated("\U0001F1E8", 41);
    const std::string far(100, '1');
    const std::string spaces(300, ' ');
    const std::string family = "👨\u200D👩\u200D👧";
    std::vector<std::string> texts = {
        "a" + flags + "b",
        // Flags before the caret in runs of odd and even length, after a letter and after a mark.
        "x" + repeated("\U0001F1E8", 99) + "y" + repeated("\U0001F1F3", 100) + "\u0301" + repeated("\U0001F1E8", 63),
        // A jamo held to the space after one, over a run of spaces; a syllable holding the last space to a
        // final jamo but not to a vowel; spaces after a letter, after a mark on a jamo, and at the start.
        "\u1112" + std::string(100, ' ') + "\u1112" + spaces + "\u1112",
        "\uD55C" + spaces + "\u11AB" + "\uD55C" + spaces + "\u1161" + "a" + spaces + "\u1112",
        spaces + "\u1112\u0301" + spaces + "\u1112",
        // A Sinhala conjunct left open holds the virama after the digits to the consonant after it.
        "\u0D9A\u0DCA\u200D" + far + "\u0DCA\u0D9A",
        // ... and over consonants with no virama or joiner before them, which close nothing.
        "\u0D9A\u0DCA\u200D " + repeated("\u0D9A", 100) + "\u0DCA\u0D9A",
        // A Sinhala virama opens a conjunct with the joiner before it only where both stand in a Sinhala
        // run: here the joiner ends a Devanagari one.
        "\u0915\n\U0001F1F3\u200D\u0DCA\u200C\r\n" + repeated("\u0DCA", 30),
        // The bracket closes in Devanagari, where the joiner holds the emoji after it.
        "\u0915(" + std::string(100, 'a') + ")\u200D😀",
        // Digits opening a text take the script of the first letter after them, Devanagari here.
        far + "\u200D😀" + std::string(300, '1') + "\u0915",
        // Private-use characters, read as any other character.
        "a" + repeated("\uE000", 200) + "\u200D😀" + repeated("\U000F0000\u0301", 100) + "\u0915\u200D" +
            repeated("\uE000", 100) + "\u0DCA\u200D" + repeated("\uE000", 100) + "\u0D9A",
        // Families of emoji with no letter, then with Devanagari before, then after them (where their run
        // takes its script), with ZWNJ, which the Devanagari rule holds to what follows.
        repeated(family, 60) + "😀\u200C😀" + repeated(family, 60),
        "\u0915" + repeated(family, 60) + "😀\u200C😀" + repeated(family + " ", 40),
        // Emoji joined after a modifier and a selector, in a Latin run.
        "a" + repeated("👩🏽\u200D❤\uFE0F\u200D👨🏿 ", 40),
        repeated(family, 60) + "😀\u200C😀" + repeated(family, 60) + "\u0915",
        // A joiner in a Latin run, which a Devanagari one would hold to the digit after the virama.
        "a" + repeated(family, 20) + "\u200D\u094D1",
    };
    expectTheStopsOfTheWholeText(texts);
}

// The same over Sinhala with joiners and viramas in every order, among vowel signs, spaces, brackets and
// Latin.
TEST(TextBoundariesTest, TheStretchFindsWhatTheWholeTextHasInSinhalaWithJoinersAndViramasInAnyOrder)
{
    expectTheStopsOfTheWholeText(randomTexts({"\u0D9A", "\u0DBB", "\u0DCA", "\u0DCA", "\u200D", "\u200D", "\u200C",
                                              "\u0DCF", " ", "a", "(", ")", "1", "\u0DCA\u200D\u0DBB", "\u200D\u0DCA"},
                                             6, 1200, 2016));
}

// The same over random texts of all the pieces above and their neighbours.
TEST(TextBoundariesTest, TheStretchFindsWhatTheWholeTextHasInRandomTextsOfAnyPieces)
{
    expectTheStopsOfTheWholeText(
        randomTexts({"a", "b", " ", "\r", "\n", "\r\n", "中", "😀", "\xEF\xBF\xBD", "1", ".", "(", ")", "\u00A0",
                     "\U0001F1E8", "\U0001F1F3", "\U0001F1E8\U0001F1F3", // flags and lone regional indicators
                     "\u200D", "\u200C", "\uFE0F", "\u0301", "\u2764", "\U0001F468", "\U0001F469", "\U0001F3FD",
                     "\u1112", "\u1161", "\u11AB", "\uD55C", "\u0915", "\u093F", "\u094D", "\u0E01", "\u0E34",
                     "\u0E48", "\u0600", "\uFF8A", "\uFF9E", "\u0DCA", "\u0D9A", "\uE000", "\u05E9", "\u05B8",
                     "\u30FC", "^"},
                    24, 1500, 164));
}

// Pango makes a letter and all the marks after it one cluster, and so it does a run of joiners, emoji or
// digits joined by ZWJ, a Sinhala conjunct's consonants, leading jamo; flags pair from their run's start. A
// run longer than anything a person writes is cut into pieces the caret stops between, on character
// boundaries, the same stops going either way, so no key leaps or reads all of it. A shorter run stays whole.
TEST(TextBoundariesTest, ALongRunHeldAsOneIsSteppedInPieces)
{
    EXPECT_EQ(nextCaretPosition("a" + repeated("\u0301", 250), 0), 501u) << "500 bytes of marks";
    EXPECT_EQ(previousCaretPosition("a" + repeated("\u0301", 250) + "b", 501), 0u);

    const struct
    {
        const char *what;
        std::string run;
    } runs[] = {
        {"an accent", repeated("\u0301", 3000)},
        {"marks of two, three and four bytes", repeated("\u0301\u0E34\U0001F3FD", 700)},
        {"Sinhala viramas, each a stop", repeated("\u0DCA", 1000)},
        {"joiners", repeated("\u200D", 2000)},
        {"a selector", repeated("\uFE0F", 2000)},
        {"digits joined", repeated("1\u200D", 1000)},
        {"emoji joined", repeated("😀\u200D", 500)},
        {"emoji, a space and a joiner", repeated("😀 \u200D", 500)},
        {"a Sinhala conjunct", repeated("\u0D9A\u0DCA\u200D", 500)},
        {"leading jamo", repeated("\u1100", 1000)},
        {"flags, an odd count", repeated("\U0001F1E6", 701)},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.what);
        const std::string text = "a" + r.run + "bc";
        std::vector<size_t> right;
        for (size_t at = 0; at < text.size();) {
            const size_t next = nextCaretPosition(text, at);
            ASSERT_GT(next, at);
            ASSERT_LE(next - at, 1100u) << "a piece is cut after at most twice 512 bytes";
            ASSERT_FALSE((static_cast<unsigned char>(text[next - 1]) & 0xC0) == 0xC0) << "not inside a character";
            ASSERT_TRUE(next == text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80)
                << "not inside a character";
            right.push_back(next);
            at = next;
        }
        std::vector<size_t> left;
        for (size_t at = text.size(); at > 0;) {
            left.insert(left.begin(), at);
            at = previousCaretPosition(text, at);
        }
        EXPECT_EQ(left, right) << "Left stops where Right does";
        ASSERT_GE(right.size(), 3u);
        EXPECT_EQ(right[right.size() - 2], text.size() - 1) << "the letters after the run go as ever";
        EXPECT_EQ(right[right.size() - 3], text.size() - 2);
        // Backspace at the end of a piece takes something, at most what Left passes (a jamo goes alone).
        const size_t runEnd = text.size() - 2;
        EXPECT_GE(backspaceStart(text, runEnd), previousCaretPosition(text, runEnd));
        EXPECT_LT(backspaceStart(text, runEnd), runEnd);
    }
}

// What stands further from the caret than a stretch reaches changes no answer, though Pango over the whole
// text would take it in: a Sinhala conjunct opened far before a virama and consonant, a letter giving its
// script to a joiner after a long run of digits, with nothing between that tells.
TEST(TextBoundariesTest, NothingFarFromTheCaretChangesWhereItStops)
{
    const std::string farVowels = repeated("\u0D85", 20000);
    const std::string farDigits(60000, '1');
    const struct
    {
        const char *what;
        std::string one, other, rest;
    } texts[] = {
        {"a conjunct opened or not", "\u0D9A\u0DCA\u200D", "\u0D9A", farVowels + "\u0D9A\u0DCA\u0D9A\u0DCF"},
        {"a joiner's script", "\u0915", "a", farDigits + "\u200D\u094D1\u200D1"},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.what);
        const std::string one = t.one + t.rest;
        const std::string other = t.other + t.rest;
        for (size_t back = 1; back <= 14; ++back) {
            const size_t inOne = one.size() - back;
            const size_t inOther = other.size() - back;
            EXPECT_EQ(previousCaretPosition(one, inOne) - t.one.size(), previousCaretPosition(other, inOther) - t.other.size())
                << back << " bytes from the end";
            EXPECT_EQ(nextCaretPosition(one, inOne) - t.one.size(), nextCaretPosition(other, inOther) - t.other.size());
            EXPECT_EQ(backspaceStart(one, inOne) - t.one.size(), backspaceStart(other, inOther) - t.other.size());
        }
    }
}

// A lookup asked again in the same place answers anew where the text it could read changed, by an edit that
// keeps its size or not, or at the text's end.
TEST(TextBoundariesTest, ALookupAskedAgainAfterAnEditAnswersForTheTextAsItIsNow)
{
    const std::string words = repeated("lorem ipsum ", 300);
    const struct
    {
        const char *what;
        std::string before, after;
    } edits[] = {
        {"a mark for a letter, the size kept", "aee" + words, "a\u0301" + words},
        {"a mark put in", "ae" + words, "ae\u0301" + words},
        {"at the text's end", "ae", "ae\u0301"},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        for (const std::string &text : {e.before, e.after, e.before}) {
            const WholeText whole = wholeText(text);
            size_t next = 2;
            while (!whole.positions[next])
                ++next;
            EXPECT_EQ(previousCaretPosition(text, 1), 0u);
            EXPECT_EQ(nextCaretPosition(text, 1), next);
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
        // An offset inside a character (a caret a caller failed to keep between characters) is answered as
        // the character's start is, never read past.
        for (size_t at = 0; at <= c.text.size(); ++at) {
            const size_t start = characterBoundaryAtOrBefore(c.text, at);
            EXPECT_EQ(previousCaretPosition(c.text, at), previousCaretPosition(c.text, start)) << at;
            EXPECT_EQ(nextCaretPosition(c.text, at), nextCaretPosition(c.text, start)) << at;
            EXPECT_EQ(backspaceStart(c.text, at), backspaceStart(c.text, start)) << at;
        }
    }
}

} // namespace
