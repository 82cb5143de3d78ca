#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cocoa/CCAutoreleasePool.h"
#include "label_nodes/CCLabelBMFont.h"
#include "platform/CCFileUtils.h"
#include "support/ImageCompare.h"

using namespace tern2d;

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BMFontConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCPoolManager::sharedPoolManager()->push();
        CCFileUtils::purgeFileUtils();
        CCFileUtils::sharedFileUtils()->addSearchPath(testsupport::fixturePath("").c_str());
        FNTConfigRemoveCache();
        scratch = testsupport::outputDir() + "/bmfont_config";
        std::filesystem::create_directories(scratch);
    }

    void TearDown() override
    {
        FNTConfigRemoveCache();
        CCFileUtils::purgeFileUtils();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Writes `text` as a .fnt file in the scratch directory and returns its full path.
    std::string writeFnt(const std::string &name, const std::string &text)
    {
        const std::string path = scratch + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string scratch;
};

// The fixture font read through the search paths: every table and the page image beside the description.
TEST_F(BMFontConfigTest, ReadsTheFixtureFont)
{
    CCBMFontConfiguration *config = FNTConfigLoadFile("bmfont/tiny.fnt");
    ASSERT_NE(config, nullptr);

    // The file gives padding=1,2,3,4 as top, right, bottom, left.
    EXPECT_EQ(config->getPadding().top, 1);
    EXPECT_EQ(config->getPadding().right, 2);
    EXPECT_EQ(config->getPadding().bottom, 3);
    EXPECT_EQ(config->getPadding().left, 4);
    EXPECT_EQ(config->getCommonHeight(), 10);
    EXPECT_EQ(std::string(config->getAtlasName()), testsupport::fixturePath("bmfont/tiny.png"));

    ASSERT_NE(config->getCharacterSet(), nullptr);
    EXPECT_EQ(*config->getCharacterSet(), (std::set<unsigned int>{32, 65, 66, 86, 87, 97, 98, 0x1F600}));

    const ccBMFontDef *a = config->fontDefForCharacter('a');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->charID, 97u);
    EXPECT_EQ(a->rect.origin.x, 18);
    EXPECT_EQ(a->rect.origin.y, 2);
    EXPECT_EQ(a->rect.size.width, 5);
    EXPECT_EQ(a->rect.size.height, 5);
    EXPECT_EQ(a->xOffset, 0);
    EXPECT_EQ(a->yOffset, 3);
    EXPECT_EQ(a->xAdvance, 6);
    const ccBMFontDef *w = config->fontDefForCharacter('W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rect.size.width, 11);
    EXPECT_EQ(w->xAdvance, 10);
    // Above 16 bits: stored, though no UTF-16 code unit of a label can name it.
    ASSERT_NE(config->fontDefForCharacter(0x1F600), nullptr);
    EXPECT_EQ(config->fontDefForCharacter(0x1F600 & 0xFFFF), nullptr);
    EXPECT_EQ(config->fontDefForCharacter('Z'), nullptr);

    // kerning first=65 second=86 amount=-2: key 65 x 65536 + 86; the reverse pair has none.
    EXPECT_EQ(config->kerningAmountForPair('A', 'V'), -2);
    EXPECT_EQ(config->kerningAmountForPair('A', 'B'), -2);
    EXPECT_EQ(config->kerningAmountForPair('V', 'A'), 0);
    EXPECT_EQ(config->kerningAmountForPair(0xFFFF, 'A'), 0);
}

TEST_F(BMFontConfigTest, CachesByTheNameAsGiven)
{
    CCBMFontConfiguration *first = FNTConfigLoadFile("bmfont/tiny.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FNTConfigLoadFile("bmfont/tiny.fnt"), first);

    // Another spelling of the same file parses it again.
    CCBMFontConfiguration *byPath = FNTConfigLoadFile(testsupport::fixturePath("bmfont/tiny.fnt").c_str());
    ASSERT_NE(byPath, nullptr);
    EXPECT_NE(byPath, first);

    // After a purge a load parses afresh; a holder keeps the old one working.
    first->retain();
    FNTConfigRemoveCache();
    CCBMFontConfiguration *again = FNTConfigLoadFile("bmfont/tiny.fnt");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(first->kerningAmountForPair('A', 'V'), -2);
    first->release();
}

TEST_F(BMFontConfigTest, AnUnreadableFileGivesNullAndIsNotCached)
{
    EXPECT_EQ(FNTConfigLoadFile(nullptr), nullptr);
    EXPECT_EQ(FNTConfigLoadFile("bmfont/missing.fnt"), nullptr);
    EXPECT_EQ(CCBMFontConfiguration::create("bmfont/missing.fnt"), nullptr);

    // Once the file exists, the same name loads: the failure was not remembered.
    const std::string path = scratch + "/late.fnt";
    std::filesystem::remove(path);
    EXPECT_EQ(FNTConfigLoadFile(path.c_str()), nullptr);
    writeFnt("late.fnt", "common lineHeight=7\n");
    CCBMFontConfiguration *config = FNTConfigLoadFile(path.c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCommonHeight(), 7);
}

TEST_F(BMFontConfigTest, WindowsLineEndsParseAsPlainOnes)
{
    std::string crlf;
    for (char c : readFile(testsupport::fixturePath("bmfont/tiny.fnt"))) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    const std::string path = writeFnt("crlf.fnt", crlf);
    std::filesystem::copy_file(testsupport::fixturePath("bmfont/tiny.png"), scratch + "/tiny.png",
                               std::filesystem::copy_options::overwrite_existing);
    CCBMFontConfiguration *config = FNTConfigLoadFile(path.c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCommonHeight(), 10);
    EXPECT_EQ(config->getPadding().left, 4);
    EXPECT_EQ(std::string(config->getAtlasName()), scratch + "/tiny.png");
    EXPECT_EQ(config->getCharacterSet()->size(), 8u);
    EXPECT_EQ(config->fontDefForCharacter('W')->xAdvance, 10);
    EXPECT_EQ(config->kerningAmountForPair('A', 'B'), -2);
}

// A line that lacks a value it is read for, or whose value does not scan, is skipped whole; the lines
// around it still count, and nothing is read beyond the line (the next line's keys do not complete it).
TEST_F(BMFontConfigTest, MalformedLinesAreSkipped)
{
    const std::string text = "info face=\"x\" padding=1,2\n"                       // too few paddings
                             "common lineHeight=12\n"
                             "common lineHeight=\n"                               // no value: kept 12
                             "page id=0 file=\"good.png\"\n"
                             "page id=1 file=\"unterminated.png\n"                // kept good.png
                             "char id=70 x=1 y=2\n"                               // keys missing
                             "width=3 height=4 xoffset=0 yoffset=0 xadvance=5\n"  // not a char line
                             "char id=71 x=nan y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                             "char id=72 x=z y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                             "char id=-3 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                             "char id=73 x=1.5 y=2 width=3 height=4 xoffset=-1 yoffset=99999 xadvance=5\n"
                             "kerning first=73 second=\n"
                             "kerning first=73 amount=4\n"
                             "kerning first=73 second=73 amount=4\n"
                             "char id=74 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0"; // last, unterminated
    CCBMFontConfiguration *config = FNTConfigLoadFile(writeFnt("malformed.fnt", text).c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getPadding().top, 0);
    EXPECT_EQ(config->getCommonHeight(), 12);
    EXPECT_EQ(std::string(config->getAtlasName()), scratch + "/good.png");
    EXPECT_EQ(*config->getCharacterSet(), std::set<unsigned int>{73});
    for (unsigned int id : {70u, 71u, 72u, 74u})
        EXPECT_EQ(config->fontDefForCharacter(id), nullptr) << id;

    const ccBMFontDef *glyph = config->fontDefForCharacter(73);
    ASSERT_NE(glyph, nullptr);
    EXPECT_FLOAT_EQ(glyph->rect.origin.x, 1.5f);
    EXPECT_EQ(glyph->xOffset, -1);
    EXPECT_EQ(glyph->yOffset, 32767) << "an out-of-range offset is held to 16 bits";
    EXPECT_EQ(config->kerningAmountForPair(73, 73), 4);
}

// A value is the text from its key to the next space, scanned as far as its format accepts.
TEST_F(BMFontConfigTest, ValuesAreMatchedAsSubstringsAndStopAtTheFirstForeignCharacter)
{
    const std::string text = "common lineHeight=9px scaleW=1\n"
                             "char id=75xyz x=4 y=5 width=6 height=7 xoffset=1 yoffset=2 xadvance=8,\n"
                             "kerning first=65 second=66 amount=-2\n"
                             "kerning first=65 second=66 amount=-5\n"
                             "kernings count=2\n";
    CCBMFontConfiguration *config = FNTConfigLoadFile(writeFnt("values.fnt", text).c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCommonHeight(), 9);
    const ccBMFontDef *glyph = config->fontDefForCharacter(75);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->rect.size.width, 6);
    EXPECT_EQ(glyph->xAdvance, 8);
    const int amount = config->kerningAmountForPair('A', 'B');
    EXPECT_TRUE(amount == -2 || amount == -5) << "a pair defined twice finds one of its entries";
}

// The key is built unsigned: characters at 0x8000 and above, and the 0xFFFF that a label's first letter
// is kerned against, must neither overflow nor collide with small pairs.
TEST_F(BMFontConfigTest, KerningKeysOfHighCharactersAreUnsigned)
{
    const std::string text = "kerning first=65535 second=65 amount=3\n"
                             "kerning first=40000 second=65535 amount=7\n"
                             "kerning first=1 second=65601 amount=9\n"; // second held to 16 bits: 65
    CCBMFontConfiguration *config = FNTConfigLoadFile(writeFnt("high.fnt", text).c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->kerningAmountForPair(0xFFFF, 'A'), 3);
    EXPECT_EQ(config->kerningAmountForPair(40000, 0xFFFF), 7);
    EXPECT_EQ(config->kerningAmountForPair(1, 65), 9);
    EXPECT_EQ(config->kerningAmountForPair(0, 'A'), 0);
}

} // namespace
