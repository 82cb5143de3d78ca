// The multi-colour label: inline "#cRRGGBB" codes split the text into the label's own piece and child
// labels placed one after the other, and font changes reach every piece without moving it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCMultiColorLabelTTF.h"
#include "cocoa/CCArray.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;

namespace {

// What one child label should show: its text and its colour channels, each from 0 to 255.
struct Piece
{
    std::string text;
    int r, g, b;
};

// Expected positions are measured with plain labels in the same font and size, so the tests hold
// no pixel numbers that depend on the installed fonts.
class MultiColorLabelTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr const char *kFont = "Helvetica";
    static constexpr float kSize = 20;

    // The index must be below the child count. A child that is not a CCLabelTTF gives null.
    static CCLabelTTF *child(CCNode *label, unsigned int i)
    {
        return dynamic_cast<CCLabelTTF *>(label->getChildren()->objectAtIndex(i));
    }
    // The width of `text` in the test's font, as a plain label lays it out.
    static float widthOf(const std::string &text)
    {
        // Empty text counts as width 0 without making a label, which is the pen of a piece at the
        // very start.
        return text.empty() ? 0 : CCLabelTTF::create(text.c_str(), kFont, kSize)->getContentSize().width;
    }
    // The label's own text, which getString hides.
    static std::string ownText(CCMultiColorLabelTTF *label) { return label->CCLabelTTF::getString(); }
};

TEST_F(MultiColorLabelTest, CodesSplitTheTextIntoColouredPiecesPlacedOneAfterAnother)
{
    struct Case
    {
        const char *text;
        const char *own;
        std::vector<Piece> children;
        const char *penText; // every child starts at the width of this text
    };
    // In "#cffd70012 coins" the six digits ff, d7, 00 give 255, 215, 0, and the "12" after them is
    // text. From the first unreadable pair on, channels stay 255: "12XY56" gives 0x12, 255, 255
    // although 56 is readable. With fewer than six characters after "#c", as in "ab#c12", the rest
    // replaces the own text. A capital C starts no code.
    const Case cases[] = {
        {"Gold: #cffd70012 coins", "Gold: ", {{"12 coins", 255, 215, 0}}, "Gold: "},
        {"no codes at all", "no codes at all", {}, ""},
        {"#c00ff00green", "", {{"green", 0, 255, 0}}, ""},
        {"#cff0000#c0000ffblue", "", {{"", 255, 0, 0}, {"blue", 0, 0, 255}}, ""},
        {"#cXYZ123abc", "", {{"abc", 255, 255, 255}}, ""},
        {"#c12XY56abc", "", {{"abc", 0x12, 255, 255}}, ""},
        {"ab#c12", "12", {}, ""},
        {"a#C123456", "a#C123456", {}, ""},
        {"trailing #", "trailing #", {}, ""},
        {"#x#", "#x#", {}, ""},
        {"", "", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CCMultiColorLabelTTF *label = CCMultiColorLabelTTF::create(c.text, kFont, kSize);
        ASSERT_NE(label, nullptr);
        // getString gives an empty string whatever the label shows, so the own piece is read
        // through the base class.
        EXPECT_STREQ(label->getString(), "");
        EXPECT_EQ(ownText(label), c.own);
        EXPECT_EQ(label->getColor().r, 255);
        ASSERT_EQ(label->getChildrenCount(), c.children.size());
        // One pen position serves all children here, because the only case with two has an empty
        // first piece, which takes no width.
        const float pen = widthOf(c.penText);
        for (unsigned int i = 0; i < c.children.size(); ++i) {
            const Piece &want = c.children[i];
            CCLabelTTF *piece = child(label, i);
            ASSERT_NE(piece, nullptr);
            EXPECT_STREQ(piece->getString(), want.text.c_str()) << i;
            EXPECT_EQ(piece->getColor().r, want.r) << i;
            EXPECT_EQ(piece->getColor().g, want.g) << i;
            EXPECT_EQ(piece->getColor().b, want.b) << i;
            EXPECT_FLOAT_EQ(piece->getPositionX(), pen) << i;
            EXPECT_FLOAT_EQ(piece->getPositionY(), 0) << i;
            // With the anchor at the lower left corner, a piece's position is its left edge, so it
            // can be compared with the pen directly.
            EXPECT_TRUE(piece->getAnchorPoint().equals(CCPoint(0, 0))) << i;
            EXPECT_STREQ(piece->getFontName(), kFont) << i;
            EXPECT_FLOAT_EQ(piece->getFontSize(), kSize) << i;
        }
    }
}

TEST_F(MultiColorLabelTest, TheFirstPieceSetsThePenForTheNext)
{
    // The second child starts after "Gold: " plus "12 coins", so the pen has to add up the widths
    // of all pieces before it.
    CCMultiColorLabelTTF *label = CCMultiColorLabelTTF::create("Gold: #cffd70012 coins#c00ff00!", kFont, kSize);
    ASSERT_EQ(label->getChildrenCount(), 2u);
    const float gold = widthOf("Gold: ");
    // Rules out a font that measures nothing, with which the position checks would pass at 0.
    EXPECT_GT(gold, 0);
    EXPECT_FLOAT_EQ(child(label, 0)->getPositionX(), gold);
    EXPECT_FLOAT_EQ(child(label, 1)->getPositionX(), gold + child(label, 0)->getContentSize().width);
    EXPECT_FLOAT_EQ(child(label, 1)->getContentSize().width, widthOf("!"));

    // "ab#c12": the pen moved past "ab" although no piece follows; the own text is then replaced.
    CCMultiColorLabelTTF *short_ = CCMultiColorLabelTTF::create("ab#c12", kFont, kSize);
    EXPECT_EQ(ownText(short_), "12");
    EXPECT_FLOAT_EQ(short_->getContentSize().width, widthOf("12"));
}

TEST_F(MultiColorLabelTest, SetStringRebuildsThePiecesAndNullIsEmpty)
{
    // A null text must still give a usable label, with an empty own piece and no children.
    CCMultiColorLabelTTF *label = CCMultiColorLabelTTF::create(nullptr, kFont, kSize);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ownText(label), "");
    EXPECT_EQ(label->getChildrenCount(), 0u);

    // Three pieces make two children, because "a" before the first code is the label's own text.
    label->setString("a#cff0000b#c00ff00c");
    EXPECT_EQ(label->getChildrenCount(), 2u);
    label->setString("x#c0000ffy");
    ASSERT_EQ(label->getChildrenCount(), 1u) << "the old pieces went";
    EXPECT_STREQ(child(label, 0)->getString(), "y");
    EXPECT_EQ(ownText(label), "x");
    label->setString(nullptr);
    EXPECT_EQ(ownText(label), "");
    EXPECT_EQ(label->getChildrenCount(), 0u);

    // Through the label-protocol base as well.
    CCLabelProtocol *protocol = label;
    // "p" is the own text and "q" the one child, so the call through the base also reaches the
    // splitting version of setString.
    protocol->setString("p#cffffffq");
    EXPECT_STREQ(protocol->getString(), "");
    EXPECT_EQ(label->getChildrenCount(), 1u);
}

TEST_F(MultiColorLabelTest, TheDefaultLabelIsHelveticaTwelveWithNoText)
{
    CCMultiColorLabelTTF *label = CCMultiColorLabelTTF::create();
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getFontSize(), 12);
    EXPECT_EQ(ownText(label), "");
    // The name is kept although another family draws it: it still renders.
    label->setString("Hi#cff0000there");
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_GT(child(label, 0)->getContentSize().width, 0);
}

TEST_F(MultiColorLabelTest, FontChangesReachEveryPieceWithoutMovingIt)
{
    CCMultiColorLabelTTF *label = CCMultiColorLabelTTF::create("Gold: #cffd70012 coins#c00ff00!", kFont, 12);
    // The positions at size 12 are kept here, because the larger size set below would give
    // different pen positions if the pieces were laid out again.
    std::vector<float> before;
    for (unsigned int i = 0; i < 2; ++i) {
        before.push_back(child(label, i)->getPositionX());
    }
    const float coinsWidth = child(label, 0)->getContentSize().width;

    // Size and name are changed one after the other, so neither change may undo the other on the
    // label or its children.
    label->setFontSize(20);
    label->setFontName("Sans");
    EXPECT_FLOAT_EQ(label->getFontSize(), 20);
    EXPECT_STREQ(label->getFontName(), "Sans");
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(child(label, i)->getFontSize(), 20) << i;
        EXPECT_STREQ(child(label, i)->getFontName(), "Sans") << i;
        EXPECT_FLOAT_EQ(child(label, i)->getPositionX(), before[i]) << i;
    }
    // Without this, the unchanged positions could also mean that the children never took the new
    // size.
    EXPECT_GT(child(label, 0)->getContentSize().width, coinsWidth) << "the piece itself did render larger";
}

} // namespace
