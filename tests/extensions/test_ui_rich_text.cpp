// Rich text: the lazy rebuild, the wrapping estimate and its edge cases (nothing fits, a character wider
// than a line, zero widths), line positions with vertical space, the single unbounded line, element
// colours on images, refusals of bad indices and elements, and a golden.
#include "Studio/GUI/UIWidgets/RichText.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "label_nodes/CCLabelTTF.h"
#include "sprite_nodes/CCSprite.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

// The same font and size are used for measuring and for the text elements; if they differed, the
// widths computed in the tests would no longer match the layout.
const char *const kFont = "Sans";
const float kFontSize = 20;
const ccColor3B kRed = {255, 0, 0};

// Measures with a real label, so the tests express line widths in terms of the font at hand and
// not in fixed points.
float measuredWidth(const std::string &text)
{
    return CCLabelTTF::create(text.c_str(), kFont, kFontSize)->getContentSize().width;
}

// A plain node of that content size.
CCNode *block(float w, float h)
{
    CCNode *node = CCNode::create();
    node->setContentSize(CCSize(w, h));
    return node;
}

RichElementText *textElement(const std::string &text)
{
    return RichElementText::create(0, ccWHITE, 255, text.c_str(), kFont, kFontSize);
}

// The element wraps the very node passed in, so a test can keep the pointer and check its position
// after the layout.
RichElementCustomNode *nodeElement(CCNode *node)
{
    return RichElementCustomNode::create(0, ccWHITE, 255, node);
}

class RichTextTest : public uitest::UiSceneTest
{
protected:
    // A wrapping rich text of that size.
    RichText *wrapping(float w, float h)
    {
        // Content adapt is on by default and puts everything on one unbounded line. It must be
        // switched off for the given width to wrap anything.
        RichText *made = RichText::create();
        made->ignoreContentAdaptWithSize(false);
        made->setSize(CCSize(w, h));
        return made;
    }
    // The parent of the renderers: the rich text's one plain child at z 0.
    static CCNode *container(RichText *made)
    {
        // The qualified call gets the plain node's children and bypasses any override in the
        // widget classes.
        CCArray *nodes = made->CCNodeRGBA::getChildren();
        for (unsigned int i = 0; i < nodes->count(); ++i) {
            CCNode *node = static_cast<CCNode *>(nodes->objectAtIndex(i));
            if (node->getZOrder() == 0) {
                return node;
            }
        }
        // The callers below use the result without a check, so they rely on the rich text having
        // its container from creation on.
        return nullptr;
    }
    static unsigned int rendererCount(RichText *made) { return container(made)->getChildrenCount(); }
    // The texts of the labels, by line (tag 10 x line + index).
    static std::vector<std::vector<std::string>> lines(RichText *made)
    {
        // Reads up to 20 lines of 10 pieces each; an eleventh piece would share its tag with the
        // next line. Lines without a label are left out, so a position in the result is not always
        // the line number.
        std::vector<std::vector<std::string>> result;
        for (int line = 0; line < 20; ++line) {
            std::vector<std::string> texts;
            for (int k = 0; k < 10; ++k) {
                if (CCLabelTTF *label = dynamic_cast<CCLabelTTF *>(container(made)->getChildByTag(10 * line + k))) {
                    texts.push_back(label->getString());
                }
            }
            if (!texts.empty()) {
                result.push_back(texts);
            }
        }
        return result;
    }

    controltest::ScratchDir scratch{"ui-rich-text"};
};

using Lines = std::vector<std::vector<std::string>>;

TEST_F(RichTextTest, TheLayoutIsBuiltWhenDrawnAfterAChange)
{
    RichText *made = wrapping(100, 50);
    EXPECT_EQ(made->getDescription(), "RichText");
    made->setPosition(CCPoint(60, 40));
    group->addWidget(made);
    made->pushBackElement(nodeElement(block(10, 10)));
    // Adding an element only marks the layout as outdated; the renderers appear with the next
    // draw.
    EXPECT_EQ(rendererCount(made), 0u) << "not before the next draw";
    frame();
    EXPECT_EQ(rendererCount(made), 1u);

    made->setVisible(false);
    made->pushBackElement(nodeElement(block(10, 10)));
    frame();
    EXPECT_EQ(rendererCount(made), 1u) << "a hidden rich text is not rebuilt";
    // formatText does the rebuild at once and does not depend on visibility or on a frame.
    made->formatText();
    EXPECT_EQ(rendererCount(made), 2u) << "unless asked";
}

TEST_F(RichTextTest, ATextIsSplitByTheEqualWidthEstimate)
{
    const std::string digits = "0123456789";
    // The line holds two thirds of the ten digits. The estimate gives each character the same
    // width, so 10 * 2 / 3 = 6.67 is cut to 6 characters, and the remaining four fit on the next
    // line.
    RichText *made = wrapping(measuredWidth(digits) * 2 / 3, 100);
    made->pushBackElement(textElement(digits));
    made->formatText();
    EXPECT_EQ(lines(made), (Lines{{"012345"}, {"6789"}}));
}

TEST_F(RichTextTest, ChineseTextIsSplitOnlyBetweenCharacters)
{
    std::string text;
    for (int i = 0; i < 7; ++i) {
        // Two characters of three UTF-8 bytes each; seven rounds make 14 characters in 42 bytes.
        text += "\xE4\xB8\xAD\xE6\x96\x87";
    }
    // One character is about 0.07 of the whole width. The fractions give room for about 7, 4 and 1
    // characters, and the last one for less than a single character.
    for (float fraction : {0.5f, 0.3f, 0.11f, 0.01f}) {
        SCOPED_TRACE(fraction);
        RichText *made = wrapping(measuredWidth(text) * fraction, 400);
        made->pushBackElement(textElement(text));
        made->formatText();
        std::string joined;
        for (const auto &line : lines(made)) {
            for (const std::string &piece : line) {
                // Every character here has three bytes, so any other remainder means that a cut
                // went through the middle of one.
                EXPECT_EQ(piece.size() % 3, 0u) << "a whole number of characters";
                EXPECT_FALSE(piece.empty());
                joined += piece;
            }
        }
        EXPECT_EQ(joined, text) << "no byte lost";
    }
}

TEST_F(RichTextTest, WhatDoesNotFitStillEndsUpPlacedWhole)
{
    // Not one character fits behind what the line holds: the whole text goes to the next line.
    RichText *made = wrapping(100, 100);
    // Leaves 1 point of the 100 free on the first line, too little for any letter.
    made->pushBackElement(nodeElement(block(99, 10)));
    made->pushBackElement(textElement("abcdef"));
    made->formatText();
    EXPECT_EQ(lines(made), (Lines{{"abcdef"}}));
    EXPECT_NE(dynamic_cast<CCLabelTTF *>(container(made)->getChildByTag(10)), nullptr) << "on the second line";

    // A character wider than a whole line gets a line of its own, and the rest goes on.
    const float narrow = measuredWidth("a") / 2;
    // Half the width of "a" is too narrow for any character used here. Each one is still placed,
    // without an empty line before it, and the three-byte characters stay whole.
    RichText *tight = wrapping(narrow, 100);
    tight->pushBackElement(textElement("ab"));
    tight->pushBackElement(textElement("\xE4\xB8\xAD\xE6\x96\x87"));
    tight->formatText();
    EXPECT_EQ(lines(tight), (Lines{{"a"}, {"b"}, {"\xE4\xB8\xAD"}, {"\xE6\x96\x87"}}));

    // A line of no width at all still ends, one character a line.
    RichText *none = wrapping(0, 100);
    // With a width of 0 nothing can ever fit, so the splitting must take at least one character a
    // line or it would never end.
    none->pushBackElement(textElement("xyz"));
    none->formatText();
    EXPECT_EQ(lines(none), (Lines{{"x"}, {"y"}, {"z"}}));

    // An empty text has no width: it adds nothing.
    RichText *empty = wrapping(100, 100);
    empty->pushBackElement(textElement(""));
    // A null text and a null font name are accepted at creation and count as an empty text.
    empty->pushBackElement(RichElementText::create(0, ccWHITE, 255, nullptr, nullptr, kFontSize));
    empty->formatText();
    EXPECT_EQ(rendererCount(empty), 0u);
}

TEST_F(RichTextTest, LinesRunDownFromTheTopWithTheVerticalSpace)
{
    RichText *made = wrapping(100, 100);
    made->setVerticalSpace(5);
    CCNode *first = block(60, 20);
    CCNode *second = block(60, 20);
    made->pushBackElement(nodeElement(first));
    // 60 + 60 is more than 100, so the second block starts a new line.
    made->pushBackElement(nodeElement(second));
    made->formatText();
    // Each line takes its height plus the space, the first one included: 100 - (20 + 5) = 75, then
    // 75 - 25 = 50.
    EXPECT_TRUE(first->getPosition().equals(CCPoint(0, 75)));
    EXPECT_TRUE(second->getPosition().equals(CCPoint(0, 50)));
    EXPECT_TRUE(second->getAnchorPoint().equals(CCPointZero));
    EXPECT_EQ(container(made)->getChildByTag(0), first);
    EXPECT_EQ(container(made)->getChildByTag(10), second);
    EXPECT_TRUE(made->getSize().equals(CCSize(100, 100)));
    EXPECT_TRUE(made->getContentSize().equals(CCSize(100, 100)));

    // The vertical space alone does not rebuild; the next change does.
    made->setVerticalSpace(10);
    made->formatText();
    EXPECT_TRUE(second->getPosition().equals(CCPoint(0, 50)));
    CCNode *third = block(30, 10);
    // 60 + 30 fits into 100, so the third node joins the second line as piece 1, tag 11. The
    // rebuild now uses the space of 10: 100 - 30 = 70 and 70 - 30 = 40.
    made->pushBackElement(nodeElement(third));
    made->formatText();
    EXPECT_TRUE(first->getPosition().equals(CCPoint(0, 70)));
    EXPECT_TRUE(second->getPosition().equals(CCPoint(0, 40)));
    EXPECT_TRUE(third->getPosition().equals(CCPoint(60, 40)));
    EXPECT_EQ(container(made)->getChildByTag(11), third);
}

TEST_F(RichTextTest, WithContentAdaptOnEverythingSharesOneLine)
{
    RichText *made = RichText::create();
    EXPECT_TRUE(made->isIgnoreContentAdaptWithSize());
    std::vector<CCNode *> nodes = {block(30, 20), block(40, 24), block(50, 18)};
    for (CCNode *node : nodes) {
        made->pushBackElement(nodeElement(node));
    }
    made->formatText();
    // The widths add up, 30 + 40 + 50 = 120, and the height is that of the tallest node, 24.
    EXPECT_TRUE(made->getContentSize().equals(CCSize(120, 24)));
    EXPECT_TRUE(made->getSize().equals(CCSize(120, 24)));
    EXPECT_FLOAT_EQ(nodes[1]->getPosition().x, 30);
    EXPECT_FLOAT_EQ(nodes[2]->getPosition().x, 70);
    EXPECT_EQ(container(made)->getChildByTag(2), nodes[2]);

    // Switching content adapt rebuilds; the same value changes nothing.
    made->ignoreContentAdaptWithSize(true);
    made->formatText();
    EXPECT_EQ(rendererCount(made), 3u);
    made->ignoreContentAdaptWithSize(false);
    made->setSize(CCSize(60, 100));
    made->formatText();
    EXPECT_EQ(container(made)->getChildByTag(20), nodes[2]) << "wrapped: one node a line";
}

TEST_F(RichTextTest, AnImageTakesTheElementsColourOnlyOnTheUnboundedLine)
{
    host::RgbaImage white;
    white.width = 8;
    white.height = 8;
    // Every channel is 255, so an untinted sprite keeps a colour of white and full opacity, and
    // any tint shows in the green channel.
    white.pixels.assign(8 * 8 * 4, 255);
    const std::string path = scratch.writePng("white.png", white);

    for (bool adapt : {true, false}) {
        SCOPED_TRACE(adapt);
        RichText *made = adapt ? RichText::create() : wrapping(100, 40);
        made->pushBackElement(RichElementImage::create(0, kRed, 128, path.c_str()));
        made->formatText();
        CCSprite *sprite = dynamic_cast<CCSprite *>(container(made)->getChildByTag(0));
        ASSERT_NE(sprite, nullptr);
        // Red sets green to 0 on the unbounded line. When wrapping, neither the element's colour
        // nor its opacity of 128 reaches the sprite.
        EXPECT_EQ(sprite->getColor().g, adapt ? 0 : 255);
        EXPECT_EQ(sprite->getOpacity(), adapt ? 128 : 255);
    }
}

TEST_F(RichTextTest, BadIndicesElementsAndImagesChangeNothing)
{
    EXPECT_EQ(RichElementImage::create(0, ccWHITE, 255, nullptr), nullptr);
    EXPECT_EQ(RichElementCustomNode::create(0, ccWHITE, 255, nullptr), nullptr);

    RichText *made = wrapping(100, 40);
    CCNode *a = block(10, 10);
    CCNode *b = block(20, 10);
    // A path that does not load still makes an element; only a null path is refused at creation.
    // It takes index 0 in the list, so the list holds two elements and the indices 2 and 3 used
    // below lie outside it.
    made->pushBackElement(RichElementImage::create(0, ccWHITE, 255, "missing.png"));
    made->pushBackElement(nodeElement(a));
    made->pushBackElement(nullptr);
    made->insertElement(nullptr, 0);
    made->insertElement(nodeElement(block(5, 5)), -1);
    made->insertElement(nodeElement(block(5, 5)), 3);
    made->removeElement(2);
    made->removeElement(-1);
    made->removeElement(nullptr);
    // An element that was never added is not found, so nothing is removed.
    made->removeElement(nodeElement(block(5, 5)));
    made->formatText();
    EXPECT_EQ(rendererCount(made), 1u) << "the image that does not load is skipped";
    EXPECT_TRUE(a->getPosition().equals(CCPoint(0, 30)));

    // The list is now b, the missing image, a. The image takes no width, so a starts directly
    // behind b at x 20.
    made->insertElement(nodeElement(b), 0);
    made->formatText();
    EXPECT_TRUE(b->getPosition().equals(CCPoint(0, 30)));
    EXPECT_TRUE(a->getPosition().equals(CCPoint(20, 30)));
    // The literal 0 picks the index overload, not the one taking an element, and removes b.
    made->removeElement(0);
    made->formatText();
    EXPECT_EQ(rendererCount(made), 1u);
    EXPECT_TRUE(a->getPosition().equals(CCPoint(0, 30)));
}

TEST_F(RichTextTest, AGoldenOfWrappedImagesAndNodes)
{
    RichText *made = wrapping(100, 60);
    made->setVerticalSpace(4);
    made->setPosition(CCPoint(60, 40));
    made->pushBackElement(nodeElement(controltest::plainSprite(40, 20, {255, 0, 0, 255})));
    made->pushBackElement(nodeElement(controltest::plainSprite(50, 10, {0, 255, 0, 255})));
    // 40 + 50 fits into 100, but another 30 does not, so this sprite opens the second line and the
    // image follows it there.
    made->pushBackElement(nodeElement(controltest::plainSprite(30, 16, {0, 0, 255, 255})));
    made->pushBackElement(RichElementImage::create(0, kRed, 255,
                                                   uitest::writeQuadrants(scratch, "q.png", 20, 12).c_str()));
    group->addWidget(made);
    // The layout is built by this draw; without it the picture would show no content.
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/rich_text.png", 2));
}

} // namespace
