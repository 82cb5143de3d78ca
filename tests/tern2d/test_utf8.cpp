// UTF-8 to UTF-16 conversion and the white-space helpers over UTF-16 text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ccUTF8.h"

using namespace tern2d;

namespace {

using Units = std::vector<unsigned short>;

// Converts and checks the terminator and the reported length; `ok` tells whether it converted.
Units toUTF16(const char *text, bool *ok)
{
    int length = -7;
    unsigned short *units = cc_utf8_to_utf16(text, &length);
    *ok = units != nullptr;
    if (!units) {
        EXPECT_EQ(-7, length) << "length written on failure";
        return Units();
    }
    Units result(units, units + length);
    EXPECT_EQ(0, units[length]);
    EXPECT_EQ(length, cc_wcslen(units));
    delete[] units;
    return result;
}

} // namespace

TEST(UTF8, ConvertsEveryEncodedLengthIncludingSurrogatePairs)
{
    struct Case {
        const char *text;
        Units units;
    } cases[] = {
        {"", {}},
        {"Ab", {0x41, 0x62}},
        {"\xC3\xA9", {0x00E9}},                      // é
        {"\xE4\xB8\xAD\xE6\x96\x87", {0x4E2D, 0x6587}}, // 中文
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},      // U+1F600
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},      // U+10FFFF, the last code point
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"\xC2\x80", {0x0080}},                      // the smallest two-byte form
        {"a\xE3\x80\x80z", {0x61, 0x3000, 0x7A}},
    };
    for (const auto &c : cases) {
        bool ok = false;
        EXPECT_EQ(c.units, toUTF16(c.text, &ok)) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    EXPECT_EQ(nullptr, cc_utf8_to_utf16(nullptr));
}

TEST(UTF8, IllFormedSequencesFailTheWholeConversion)
{
    const char *cases[] = {
        "\x80",             // lone continuation byte
        "ab\xBF",           // continuation byte after ASCII
        "\xC0\xAF",         // overlong "/"
        "\xC1\xBF",         // overlong
        "\xE0\x80\xAF",     // overlong three-byte form
        "\xF0\x80\x80\xAF", // overlong four-byte form
        "\xED\xA0\x80",     // high surrogate U+D800
        "\xED\xBF\xBF",     // low surrogate U+DFFF
        "\xF4\x90\x80\x80", // U+110000
        "\xF5\x80\x80\x80", // lead byte beyond the range
        "\xFF",
        "\xE4\xB8",         // truncated at the end
        "x\xF0\x9F\x98",    // truncated four-byte form
        "\xC3(",            // lead byte followed by ASCII
        "\xE4\xB8\xADok\xE6", // good text before a bad tail
    };
    for (const char *text : cases) {
        bool ok = true;
        toUTF16(text, &ok);
        EXPECT_FALSE(ok) << testing::PrintToString(std::string(text));
    }
}

TEST(UTF8, UnitVectorsAndLengths)
{
    const unsigned short text[] = {0x61, 0x4E2D, 0x20, 0};
    EXPECT_EQ(3, cc_wcslen(text));
    EXPECT_EQ((Units{0x61, 0x4E2D, 0x20}), cc_utf16_vec_from_utf16_str(text));
    const unsigned short empty[] = {0};
    EXPECT_EQ(0, cc_wcslen(empty));
    EXPECT_TRUE(cc_utf16_vec_from_utf16_str(empty).empty());
}

TEST(UTF8, UnicodeWhiteSpace)
{
    const unsigned short spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000,
                                     0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (unsigned short c : spaces) {
        EXPECT_TRUE(isspace_unicode(c)) << std::hex << c;
    }
    const unsigned short others[] = {0x00, 0x08, 0x0E, 0x1F, 0x21, 'a', 0x84, 0x86, 0x9F, 0x1FFF,
                                     0x200B, 0x2027, 0x202A, 0x205E, 0x2060, 0x3001, 0xFEFF};
    for (unsigned short c : others) {
        EXPECT_FALSE(isspace_unicode(c)) << std::hex << c;
    }
}

TEST(UTF8, TrimRemovesOnlyTheTrailingRun)
{
    struct Case {
        Units in;
        Units out;
    } cases[] = {
        {{'a', ' ', 'b'}, {'a', ' ', 'b'}},
        {{'a', ' ', 'b', 0x3000, '\t'}, {'a', ' ', 'b'}},
        {{' ', 'a', '\n'}, {' ', 'a'}},
        {{' ', 0x2028, '\t'}, {}},
        {{'\n'}, {}},
        {{}, {}},
    };
    for (auto &c : cases) {
        Units units = c.in;
        cc_utf8_trim_ws(&units);
        EXPECT_EQ(c.out, units);
    }
}

TEST(UTF8, FindLastNotChar)
{
    EXPECT_EQ(1, cc_utf8_find_last_not_char(Units{'a', 'b', ' ', ' '}, ' '));
    EXPECT_EQ(3, cc_utf8_find_last_not_char(Units{'a', 'b', ' ', 'c'}, ' '));
    EXPECT_EQ(-1, cc_utf8_find_last_not_char(Units{' ', ' '}, ' '));
    EXPECT_EQ(-1, cc_utf8_find_last_not_char(Units{}, ' '));
    EXPECT_EQ(0, cc_utf8_find_last_not_char(Units{'x', 'y'}, 'y'));
}
