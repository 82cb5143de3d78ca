#include "label_nodes/CCLabelBMFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "base_nodes/CCNodeRGBA.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

const char *kFont = "bmfont/tiny.fnt";

std::string text(const unsigned short *utf16)
{
    std::string out;
    for (; utf16 && *utf16; ++utf16)
        out += *utf16 < 128 ? static_cast<char>(*utf16) : '?';
    return out;
}

// The fixture font (tiny.fnt): line height 10; A, B, V, b are 5 x 7 with y offset 1, a is 5 x 5 with
// y offset 3, all advancing 6; W is 11 wide and advances 10; the space has no area and advances 4;
// A V and A B kern by -2. A 64 x 64 view with the 2D projection: points are surface pixels.
class LabelBMFontTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr int kSide = 64;

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        CCFileUtils::sharedFileUtils()->addSearchPath(testsupport::fixturePath("").c_str());
    }

    void TearDown() override
    {
        director->setContentScaleFactor(1);
        CCLabelBMFont::purgeCachedData();
        HeadlessDirectorTest::TearDown();
    }

    static CCSprite *letter(CCLabelBMFont *label, int tag)
    {
        return dynamic_cast<CCSprite *>(label->getChildByTag(tag));
    }

    static CCPoint at(CCLabelBMFont *label, int tag)
    {
        CCSprite *sprite = letter(label, tag);
        EXPECT_NE(sprite, nullptr) << "no letter " << tag;
        return sprite ? sprite->getPosition() : CCPoint(-999, -999);
    }

    static std::vector<int> visibleTags(CCLabelBMFont *label)
    {
        std::vector<int> tags;
        for (int tag = 0; tag < 64; ++tag) {
            CCNode *child = label->getChildByTag(tag);
            if (child && child->isVisible())
                tags.push_back(tag);
        }
        return tags;
    }
};

// Pen arithmetic: x = pen + x offset + width / 2 + kerning, y = pen + (line height - y offset) - height / 2;
// the first letter is kerned against 0xFFFF, a code unit the font lacks moves nothing.
TEST_F(LabelBMFontTest, PlacesGlyphsWithOffsetsAndKerning)
{
    CCLabelBMFont *label = CCLabelBMFont::create("AB", kFont);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getString()), "AB");
    EXPECT_EQ(std::string(label->getFntFile()), kFont);
    EXPECT_TRUE(at(label, 0).equals(CCPoint(2.5f, 5.5f)));
    EXPECT_TRUE(at(label, 1).equals(CCPoint(6.5f, 5.5f))) << "B two pixels further left";
    EXPECT_TRUE(label->getContentSize().equals(CCSize(10, 10))) << "the line two pixels shorter";
    EXPECT_TRUE(letter(label, 1)->getTextureRect().equals(CCRect(6, 0, 5, 7)));
    EXPECT_EQ(label->getTexture(), CCTextureCache::sharedTextureCache()->textureForKey(
                                       testsupport::fixturePath("bmfont/tiny.png").c_str()));
    EXPECT_TRUE(label->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));

    label->setString("BA");
    EXPECT_TRUE(at(label, 1).equals(CCPoint(8.5f, 5.5f))) << "B A has no kerning";
    EXPECT_TRUE(label->getContentSize().equals(CCSize(12, 10)));

    label->setString("a");
    EXPECT_TRUE(at(label, 0).equals(CCPoint(2.5f, 4.5f)));
    EXPECT_TRUE(letter(label, 0)->getTextureRect().equals(CCRect(18, 2, 5, 5)));

    // Z is not in the font: no letter and no advance, and B is still kerned against A.
    label->setString("AZB");
    EXPECT_EQ(visibleTags(label), (std::vector<int>{0, 2}));
    EXPECT_TRUE(at(label, 2).equals(CCPoint(6.5f, 5.5f)));

    // U+1F600 is two UTF-16 code units; the font's glyph for it has an id no code unit can match.
    label->setString("A\xF0\x9F\x98\x80");
    EXPECT_EQ(visibleTags(label), (std::vector<int>{0}));

    // W is wider than its advance: the width takes the overhang of the last glyph.
    label->setString("AW");
    EXPECT_TRUE(label->getContentSize().equals(CCSize(17, 10)));
}

TEST_F(LabelBMFontTest, LineFeedsStartLinesButKeepKerning)
{
    CCLabelBMFont *label = CCLabelBMFont::create("a\nb", kFont);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(6, 20)));
    EXPECT_EQ(label->getChildByTag(1), nullptr) << "a line feed has no letter";
    EXPECT_TRUE(at(label, 0).equals(CCPoint(2.5f, 14.5f)));
    EXPECT_TRUE(at(label, 2).equals(CCPoint(2.5f, 5.5f)));

    label->setString("ab\n");
    EXPECT_TRUE(label->getContentSize().equals(CCSize(12, 10))) << "a final line feed adds no line";

    label->setString("A\nB");
    EXPECT_TRUE(at(label, 2).equals(CCPoint(0.5f, 5.5f))) << "kerned against the last letter of the line before";

    label->setString("");
    EXPECT_TRUE(label->getContentSize().equals(CCSizeZero));
    EXPECT_TRUE(visibleTags(label).empty());
}

TEST_F(LabelBMFontTest, LettersAreReusedAndHiddenNeverRemoved)
{
    CCLabelBMFont *label = CCLabelBMFont::create("ABab", kFont);
    ASSERT_NE(label, nullptr);
    CCSprite *last = letter(label, 3);
    ASSERT_NE(last, nullptr);
    last->setColor(ccc3(0, 255, 0));

    label->setString("AB");
    EXPECT_EQ(label->getChildrenCount(), 4u);
    EXPECT_EQ(visibleTags(label), (std::vector<int>{0, 1}));

    label->setString("ABab");
    EXPECT_EQ(letter(label, 3), last);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->getDisplayedColor().g, 255);
    EXPECT_EQ(last->getDisplayedColor().r, 0) << "a reused letter keeps its colour";
}

TEST_F(LabelBMFontTest, ColourAndOpacityCascadeToTheLetters)
{
    CCLabelBMFont *label = CCLabelBMFont::create("AB", kFont);
    ASSERT_NE(label, nullptr);
    label->setColor(ccc3(255, 100, 0));
    label->setOpacity(128);
    for (int tag : {0, 1}) {
        EXPECT_EQ(letter(label, tag)->getDisplayedColor().r, 255);
        EXPECT_EQ(letter(label, tag)->getDisplayedColor().g, 100);
        EXPECT_EQ(letter(label, tag)->getDisplayedOpacity(), 128);
    }

    CCNodeRGBA *parent = CCNodeRGBA::create();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setColor(ccc3(128, 255, 255));
    parent->setOpacity(128);
    parent->addChild(label);
    label->setColor(ccc3(255, 100, 0));
    label->setOpacity(255);
    EXPECT_EQ(letter(label, 0)->getDisplayedColor().r, 128);
    EXPECT_EQ(letter(label, 0)->getDisplayedColor().g, 100);
    EXPECT_EQ(letter(label, 0)->getDisplayedOpacity(), 128);

    // New letters take the label's displayed colour; the cascade queries always answer no.
    label->setString("ABV");
    EXPECT_EQ(letter(label, 2)->getDisplayedColor().r, 128);
    EXPECT_FALSE(label->isCascadeColorEnabled());
    EXPECT_FALSE(label->isCascadeOpacityEnabled());

    // Cascade off: the letters keep what they had.
    label->setCascadeColorEnabled(false);
    label->setColor(ccc3(0, 0, 255));
    EXPECT_EQ(letter(label, 0)->getDisplayedColor().r, 128);
}

struct WrapCase
{
    const char *name;
    const char *text;
    float width;
    bool breakWithoutSpace;
    const char *expected;
};

// Positions in the fixture font: A B A B ... at left edges 0, 4, 10, 14, ...; the space advances 4.
TEST_F(LabelBMFontTest, WrapsToTheWidth)
{
    const WrapCase cases[] = {
        {"no width", "AB BA", -1, false, "AB BA"},
        {"zero width", "AB BA", 0, false, "AB BA"},
        {"the space that ends a line is trimmed", "AB BA", 12, false, "AB\nBA"},
        {"a long first word is not broken", "ABAB", 8, false, "ABAB"},
        {"broken before the letter that overflows", "ABAB", 8, true, "A\nB\nA\nB"},
        {"a letter wider than the width still gets its own line", "WW", 5, true, "W\nW"},
        {"explicit line feeds stay, spaces before them go", "AB  \nBA", 100, false, "AB\nBA"},
        {"two line feeds collapse into one", "A\n\nB", 100, false, "A\nB"},
        {"a blank line keeps its line feeds", "A\n \nB", 100, false, "A\n\nB"},
    };
    CCLabelBMFont *label = CCLabelBMFont::create("", kFont);
    ASSERT_NE(label, nullptr);
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(c.name);
        label->setLineBreakWithoutSpace(c.breakWithoutSpace);
        label->setWidth(c.width);
        label->setString(c.text);
        EXPECT_EQ(text(label->getDisplayedText()), c.expected);
        EXPECT_EQ(std::string(label->getString()), c.text) << "the text as set is kept";
    }

    // The wrapped text is laid out again: the second word starts the second line.
    label->setLineBreakWithoutSpace(false);
    label->setWidth(12);
    label->setString("AB BA");
    EXPECT_TRUE(label->getContentSize().equals(CCSize(12, 20)));
    EXPECT_TRUE(at(label, 3).equals(CCPoint(2.5f, 5.5f)));

    // Wrapping measures letters scaled by the label's X scale: the text is 25 wide, 50 at scale 2.
    label->setWidth(30);
    EXPECT_EQ(text(label->getDisplayedText()), "AB BA");
    label->setScale(2);
    EXPECT_EQ(text(label->getDisplayedText()), "AB\nBA");
}

// Random texts, widths and modes: wrapping always ends, and with every code unit in the font it only adds
// line feeds and drops white space.
TEST_F(LabelBMFontTest, WrappingEndsAndKeepsEveryLetter)
{
    auto letters = [](const std::string &s) {
        std::string out;
        for (char c : s) {
            if (c != ' ' && c != '\n')
                out += c;
        }
        return out;
    };
    std::mt19937 random(20240611);
    CCLabelBMFont *label = CCLabelBMFont::create("", kFont);
    ASSERT_NE(label, nullptr);
    for (int round = 0; round < 400; ++round) {
        const bool withMissing = round % 4 == 3;
        const std::string alphabet = withMissing ? "ABVabW \nZZ" : "ABVabW  \n";
        std::string source;
        const int length = static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k)
            source += alphabet[random() % alphabet.size()];
        const float width = static_cast<float>(random() % 30 + 1);
        const bool breakWithoutSpace = random() % 2 == 0;
        SCOPED_TRACE("\"" + source + "\" width " + std::to_string(width) +
                     (breakWithoutSpace ? " inside words" : " at spaces"));

        label->setLineBreakWithoutSpace(breakWithoutSpace);
        label->setWidth(width);
        label->setString(source.c_str());
        if (!withMissing) {
            EXPECT_EQ(letters(text(label->getDisplayedText())), letters(source));
        }
    }
}

// Setters lay the text out again even when the value is unchanged.
TEST_F(LabelBMFontTest, SettersRelayOut)
{
    CCLabelBMFont *label = CCLabelBMFont::create("AB", kFont, 100, kCCTextAlignmentLeft);
    ASSERT_NE(label, nullptr);
    letter(label, 1)->setPosition(CCPoint(40, 40));
    label->setWidth(100);
    EXPECT_TRUE(at(label, 1).equals(CCPoint(6.5f, 5.5f)));
    letter(label, 1)->setPosition(CCPoint(40, 40));
    label->setAlignment(kCCTextAlignmentLeft);
    EXPECT_TRUE(at(label, 1).equals(CCPoint(6.5f, 5.5f)));
}

TEST_F(LabelBMFontTest, CentreAndRightAlignmentShiftEachLine)
{
    // Line "B" is 5 wide, line "VVV" 17; the label 18.
    struct Case
    {
        CCTextAlignment alignment;
        float shiftA, shiftV;
    } cases[] = {{kCCTextAlignmentLeft, 0, 0}, {kCCTextAlignmentCenter, 6.5f, 0.5f}, {kCCTextAlignmentRight, 13, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alignment);
        CCLabelBMFont *label = CCLabelBMFont::create("B\nVVV", kFont, -1, c.alignment);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->getContentSize().equals(CCSize(18, 20)));
        EXPECT_FLOAT_EQ(at(label, 0).x, 2.5f + c.shiftA);
        EXPECT_FLOAT_EQ(at(label, 2).x, 2.5f + c.shiftV);
        EXPECT_FLOAT_EQ(at(label, 4).x, 14.5f + c.shiftV);
    }

    // An empty line only advances the line number: the lines around it align on their own.
    CCLabelBMFont *label = CCLabelBMFont::create("B\n\nVVV", kFont, -1, kCCTextAlignmentRight);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(at(label, 0).x, 15.5f);
    EXPECT_FLOAT_EQ(at(label, 3).x, 3.5f);

    // Alignment follows wrapping: both wrapped lines are right-aligned.
    label = CCLabelBMFont::create("AB BAB", kFont, 12, kCCTextAlignmentRight);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(text(label->getDisplayedText()), "AB\nBAB");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 16);
    EXPECT_FLOAT_EQ(at(label, 0).x, 2.5f + 7);
    EXPECT_FLOAT_EQ(at(label, 3).x, 2.5f + 1);
}

TEST_F(LabelBMFontTest, ContentScaleTurnsFontPixelsIntoPoints)
{
    director->setContentScaleFactor(2);
    CCLabelBMFont *label = CCLabelBMFont::create("W", kFont);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(letter(label, 0)->getContentSize().equals(CCSize(5.5f, 3.5f)));
    EXPECT_TRUE(letter(label, 0)->getTextureRect().equals(CCRect(15, 0, 5.5f, 3.5f)));
    EXPECT_TRUE(at(label, 0).equals(CCPoint(2.75f, 2.75f)));
    EXPECT_TRUE(label->getContentSize().equals(CCSize(5.5f, 5)));
}

TEST_F(LabelBMFontTest, BadFontsAndBadTextFailCleanly)
{
    const std::string dir = testsupport::outputDir() + "/label_bmfont";
    std::filesystem::create_directories(dir);
    const std::string noPage = dir + "/nopage.fnt";
    std::ofstream(noPage) << "common lineHeight=10\npage id=0 file=\"missing.png\"\n"
                             "char id=65 x=0 y=0 width=5 height=7 xoffset=0 yoffset=1 xadvance=6\n";

    EXPECT_EQ(CCLabelBMFont::create("A", "bmfont/missing.fnt"), nullptr);
    EXPECT_EQ(CCLabelBMFont::create("A", noPage.c_str()), nullptr) << "no page image: no label";

    // A label that fails to re-initialise stays as it was.
    CCLabelBMFont *label = CCLabelBMFont::create("AB", kFont);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->initWithString("V", noPage.c_str()));
    EXPECT_EQ(std::string(label->getString()), "AB");
    EXPECT_EQ(std::string(label->getFntFile()), kFont);
    label->setFntFile(noPage.c_str());
    EXPECT_EQ(std::string(label->getFntFile()), kFont) << "a font that cannot load is ignored";

    // Invalid UTF-8 shows nothing, with wrapping and alignment on too.
    label->setWidth(10);
    label->setAlignment(kCCTextAlignmentCenter);
    label->setString("A\xff\xfe" "B");
    EXPECT_TRUE(visibleTags(label).empty());
    EXPECT_TRUE(label->getContentSize().equals(CCSizeZero));
    EXPECT_EQ(std::string(label->getString()), "A\xff\xfe" "B");

    // Without a font the label shows nothing.
    CCLabelBMFont *bare = CCLabelBMFont::create();
    ASSERT_NE(bare, nullptr);
    bare->setString("AB");
    EXPECT_EQ(bare->getChildrenCount(), 0u);
    EXPECT_TRUE(bare->getContentSize().equals(CCSizeZero));
}

TEST_F(LabelBMFontTest, SwitchingTheFontRelaysOutTheLetters)
{
    const std::string dir = testsupport::outputDir() + "/label_bmfont";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(testsupport::fixturePath("bmfont/tiny.png"), dir + "/tiny.png",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string tall = dir + "/tall.fnt";
    std::ofstream(tall) << "common lineHeight=20\npage id=0 file=\"tiny.png\"\n"
                           "char id=65 x=0 y=0 width=5 height=7 xoffset=0 yoffset=1 xadvance=8\n";

    CCLabelBMFont *label = CCLabelBMFont::create("AA", kFont);
    ASSERT_NE(label, nullptr);
    label->setFntFile(tall.c_str());
    EXPECT_EQ(std::string(label->getFntFile()), tall);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(16, 20)));
    EXPECT_TRUE(at(label, 1).equals(CCPoint(10.5f, 15.5f)));
}

TEST_F(LabelBMFontTest, TheDirectorPurgesTheFontCache)
{
    CCBMFontConfiguration *before = FNTConfigLoadFile(kFont);
    ASSERT_NE(before, nullptr);
    before->retain();
    director->purgeCachedData();
    CCBMFontConfiguration *after = FNTConfigLoadFile(kFont);
    EXPECT_NE(after, before);
    before->release();
}

// Two labels drawn by the real frame: white left-aligned text with kerning and a line feed, and a red
// right-aligned wrapped label at half opacity. Exact rendering on llvmpipe; tolerance 2 for rounding.
TEST_F(LabelBMFontTest, DrawsLabelsMatchingTheGolden)
{
    CCScene *scene = CCScene::create();
    ASSERT_NE(scene, nullptr);

    CCLabelBMFont *plain = CCLabelBMFont::create("AVB\nab W", kFont);
    ASSERT_NE(plain, nullptr);
    plain->setAnchorPoint(CCPoint(0, 0));
    plain->setPosition(CCPoint(4, 40));
    scene->addChild(plain);

    CCLabelBMFont *wrapped = CCLabelBMFont::create("BA AB VAV", kFont, 20, kCCTextAlignmentRight);
    ASSERT_NE(wrapped, nullptr);
    wrapped->setAnchorPoint(CCPoint(0, 0));
    wrapped->setPosition(CCPoint(30, 4));
    wrapped->setColor(ccc3(255, 0, 0));
    wrapped->setOpacity(128);
    scene->addChild(wrapped);

    director->runWithScene(scene);
    frame();

    EXPECT_TRUE(testsupport::matchesGolden(capture(), "bmfont/labels.png", 2));
    // Spot checks: the left stem of A's bottom row, and blank space between letters.
    EXPECT_EQ(pixelAt(4, kSide - 1 - (40 + 10 + 2)), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(9, kSide - 1 - (40 + 10 + 2))[0], 0);
}

} // namespace
