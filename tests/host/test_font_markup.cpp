// The colour markup reader: unclosed and closed font tags, colour forms, entities and malformed tags.
#include "text/FontMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::text::parseFontMarkup;

// Reduces the markup reader's styled runs to text and colour, so that a whole parse compares and
// prints as a plain list. The table test passes each markup through runs(), which parses it at
// size 12; the last test reads the parsed runs directly, because runs() drops the size.
struct ColourRun
{
    std::string text;
    float r, g, b;
    // The floats compare exactly, so an expected grey is written as 1 / 3.0f, not as a rounded
    // decimal.
    bool operator==(const ColourRun &other) const
    {
        return text == other.text && r == other.r && g == other.g && b == other.b;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ColourRun's namespace.
void PrintTo(const ColourRun &run, std::ostream *out)
{
    *out << "{" << run.text << " " << run.r << "," << run.g << "," << run.b << "}";
}

std::vector<ColourRun> runs(const std::string &markup)
{
    std::vector<ColourRun> out;
    for (const auto &run : parseFontMarkup(markup, 12))
        out.push_back(ColourRun{run.text, run.style.r, run.style.g, run.style.b});
    return out;
}

TEST(FontMarkupTest, TagsColourWhatFollows)
{
    struct Case
    {
        const char *markup;
        std::vector<ColourRun> expected;
    };
    // Neighbours of equal colour come back as one run: the unknown "nosuch" leaves black in force,
    // so "kept" and "z" arrive as "keptz".
    const Case cases[] = {
        {"<font color=\"black\">到账<font color=\"blue\">1~2分钟<font color=\"black\">，请稍后",
         {{"到账", 0, 0, 0}, {"1~2分钟", 0, 0, 1}, {"，请稍后", 0, 0, 0}}},
        {"a<font color='red'>b</font>c", {{"a", 0, 0, 0}, {"b", 1, 0, 0}, {"c", 0, 0, 0}}},
        {"<font color=#00ff00>x<font color=\"#f00\">y", {{"x", 0, 1, 0}, {"y", 1, 0, 0}}},
        {"<font color=\"darkGray\">a<font color=\"lightGray\">b",
         {{"a", 1 / 3.0f, 1 / 3.0f, 1 / 3.0f}, {"b", 2 / 3.0f, 2 / 3.0f, 2 / 3.0f}}},
        {"<font color=\"nosuch\">kept</font></font>z", {{"keptz", 0, 0, 0}}},
        {"<b>bold</b> &lt;1&gt; &amp; 2 < 3", {{"bold <1> & 2 < 3", 0, 0, 0}}},
        {"<font color=\"blue\">", {}},
        {"tail <font color=\"blue\"", {{"tail <font color=\"blue\"", 0, 0, 0}}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runs(c.markup), c.expected) << c.markup;
}

TEST(FontMarkupTest, RunsTakeTheSizeAndValidText)
{
    // Neither 0xff nor 0xfe can occur in UTF-8; each becomes its own U+FFFD, the bytes EF BF BD.
    const auto parsed = parseFontMarkup("<font color=\"blue\">\xff\xfe ok", 12);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].style.size, 12);
    EXPECT_EQ(parsed[0].text, "\xEF\xBF\xBD\xEF\xBF\xBD ok");
}

} // namespace
