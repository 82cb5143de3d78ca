// The three text labels: the scale fit to the widget's size, the stored font settings, the pressed
// grow, byte lengths, clones, the character-map label before and without its map, the bitmap-font label
// before and without its font, the renderers' own opacity, the factory names, and goldens of the
// character-map and bitmap-font labels.
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Studio/Trigger/ObjectFactory.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "support/ImageCompare.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

// Exercises the text, character-map and bitmap-font labels by setting a property on the widget and
// then looking at what reached its renderer node. Layout is checked through sizes and scales,
// drawing through pixels and goldens, and presses through simulated touches at the label's
// position. All tests share one fixture, which generates a character map whose cells have
// computable colours, so a pixel tells which cell was drawn. The last test leaves the labels
// themselves and asks the object factory for widgets by class name.
bool near(float a, float b)
{
    return std::fabs(a - b) < 1e-3f;
}

// What a pixel shows when no label covers it; the tests use it to prove that nothing was drawn.
const controltest::Rgba kBlack = {0, 0, 0, 255};

// The colour of cell i of the character map: ten cells of 10 x 16 side by side.
controltest::Rgba cellColour(int i)
{
    // Cell 1 is (25, 230, 255) and cell 9 is (225, 30, 255). Valid for i from 0 to 10 only: at 11
    // the red would be 275 and wrap in its byte. The alternating blue sets neighbours further
    // apart.
    return {static_cast<uint8_t>(25 * i), static_cast<uint8_t>(255 - 25 * i), static_cast<uint8_t>(i % 2 ? 255 : 0),
            255};
}

class LabelTest : public uitest::UiSceneTest
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        host::RgbaImage map;
        map.width = 100;
        map.height = 16;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 100; ++x) {
                // Integer division maps columns 0 to 9 to cell 0 and 90 to 99 to cell 9. Pixels
                // are appended row by row, four bytes each, 100 * 16 * 4 = 6400 in all.
                const controltest::Rgba c = cellColour(x / 10);
                map.pixels.insert(map.pixels.end(), c.begin(), c.end());
            }
        }
        charMap = scratch.writePng("digits.png", map);
        fnt = testsupport::fixturePath("bmfont/tiny.fnt");
    }

    // Returns the widget with its own type, so creating and placing fit in one expression. The
    // default point (60, 40) is the one the touches and pixel checks aim at; a test that places
    // its label elsewhere must move them too.
    template <class W> W *placed(W *widget, CCPoint at = CCPoint(60, 40))
    {
        widget->setPosition(at);
        group->addWidget(widget);
        return widget;
    }

    controltest::ScratchDir scratch{"ui-label"};
    std::string charMap;
    std::string fnt;
};

// --- Label -------------------------------------------------------------------------------------------------

TEST_F(LabelTest, TheStoredFontReachesTheRendererOnlyWhenSet)
{
    Label *label = Label::create();
    CCLabelTTF *renderer = static_cast<CCLabelTTF *>(label->getVirtualRenderer());
    EXPECT_EQ(label->getDescription(), "Label");
    EXPECT_EQ(label->getFontName(), "Thonburi");
    EXPECT_EQ(label->getFontSize(), 10);
    // The label's getters report stored values, so they cannot show what is drawn with. The
    // renderer is asked as well and must still have its own font until a setter is called.
    EXPECT_STRNE(renderer->getFontName(), "Thonburi");
    EXPECT_FLOAT_EQ(renderer->getFontSize(), 12) << "the text node's own default";
    EXPECT_EQ(renderer->getZOrder(), -1);
    EXPECT_EQ(label->getChildrenCount(), 0u) << "the renderer is no widget child";

    label->setText("Hello");
    // Taken before the font changes. The renderer goes from size 12 to 24, roughly twice the
    // width; asking for only 1.5 times leaves room for the change of typeface.
    const float small = label->getSize().width;
    label->setFontSize(24);
    label->setFontName("Sans");
    EXPECT_FLOAT_EQ(renderer->getFontSize(), 24);
    EXPECT_STREQ(renderer->getFontName(), "Sans");
    EXPECT_GT(label->getSize().width, small * 1.5f) << "content adapt follows the text's size";
    EXPECT_TRUE(label->getSize().equals(renderer->getContentSize()));
}

TEST_F(LabelTest, WithContentAdaptOffTheTextIsFittedToTheWidgetAndWrapsInIt)
{
    Label *label = placed(Label::create());
    CCLabelTTF *renderer = static_cast<CCLabelTTF *>(label->getVirtualRenderer());
    label->setText("Hello there, wrapping world");
    label->ignoreContentAdaptWithSize(false);
    label->setSize(CCSize(50, 60));
    EXPECT_TRUE(label->getTextAreaSize().equals(CCSize(50, 60)));
    // The fit is a scale on the renderer, so its unscaled size times that scale must give the
    // widget's 50 x 60. The product passes through a division and a multiplication, hence the
    // tolerance in near().
    EXPECT_TRUE(near(renderer->getContentSize().width * renderer->getScaleX(), 50));
    EXPECT_TRUE(near(renderer->getContentSize().height * renderer->getScaleY(), 60));

    // Any text area given lasts only until the fit that follows it.
    label->setTextAreaSize(CCSize(10, 10));
    EXPECT_TRUE(label->getTextAreaSize().equals(CCSize(50, 60)));
    label->setTextHorizontalAlignment(kCCTextAlignmentRight);
    EXPECT_EQ(label->getTextHorizontalAlignment(), kCCTextAlignmentRight);

    label->ignoreContentAdaptWithSize(true);
    // A zero area means the text is no longer wrapped, so the label grows past the 50 it was held
    // to before.
    EXPECT_TRUE(label->getTextAreaSize().equals(CCSizeZero)) << "no wrapping box";
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 1);
    EXPECT_GT(label->getSize().width, 100) << "one line";
}

TEST_F(LabelTest, PressingGrowsTheTextByHalfOnlyWithTheFlag)
{
    Label *label = placed(Label::create());
    label->setText("Hi");
    label->setTouchEnabled(true);
    label->ignoreContentAdaptWithSize(false);
    label->setSize(CCSize(40, 20));
    CCNode *renderer = label->getVirtualRenderer();
    // Read after the fit to 40 x 20, because the press must start from the fitted scale and return
    // to it, not to 1.
    const float sx = renderer->getScaleX();
    const float sy = renderer->getScaleY();

    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    EXPECT_FLOAT_EQ(renderer->getScaleX(), sx) << "the flag is off";
    // Each press is ended before the next begins, so the second one starts from a released label.
    touch(CCTOUCHENDED, CCPoint(60, 40));

    label->setTouchScaleChangeEnabled(true);
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // The growth is added to each axis, not multiplied: a fitted scale of 2 would become 2.5, not
    // 3.
    EXPECT_FLOAT_EQ(renderer->getScaleX(), sx + 0.5f);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), sy + 0.5f);
    touch(CCTOUCHENDED, CCPoint(60, 40));
    EXPECT_FLOAT_EQ(renderer->getScaleX(), sx);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), sy);
}

TEST_F(LabelTest, TheLengthIsInBytesAndAFlipReachesTheRenderer)
{
    Label *label = Label::create();
    label->setText("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");
    // Three characters of three bytes each count as 9, not 3, so the value must not be used as a
    // number of characters.
    EXPECT_EQ(label->getStringLength(), 9);
    EXPECT_STREQ(label->getStringValue(), "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");
    label->setFlipX(true);
    label->setFlipY(true);
    EXPECT_TRUE(static_cast<CCSprite *>(label->getVirtualRenderer())->isFlipX());
    EXPECT_TRUE(static_cast<CCSprite *>(label->getVirtualRenderer())->isFlipY());
}

TEST_F(LabelTest, ACloneCopiesFontTextAlignmentsAreaAndFlag)
{
    Label *label = Label::create();
    label->setFontName("Sans");
    label->setFontSize(18);
    label->setText("Copy me");
    label->setTouchScaleChangeEnabled(true);
    label->setTextHorizontalAlignment(kCCTextAlignmentCenter);
    label->setTextVerticalAlignment(kCCVerticalTextAlignmentBottom);
    // The text area is not set directly; turning content adapt off and giving a size makes it 90 x
    // 30, and the copy must arrive at the same area and size.
    label->ignoreContentAdaptWithSize(false);
    label->setSize(CCSize(90, 30));

    Label *copy = dynamic_cast<Label *>(label->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFontName(), "Sans");
    EXPECT_EQ(copy->getFontSize(), 18);
    EXPECT_STREQ(copy->getStringValue(), "Copy me");
    EXPECT_TRUE(copy->isTouchScaleChangeEnabled());
    EXPECT_EQ(copy->getTextHorizontalAlignment(), kCCTextAlignmentCenter);
    EXPECT_EQ(copy->getTextVerticalAlignment(), kCCVerticalTextAlignmentBottom);
    EXPECT_TRUE(copy->getTextAreaSize().equals(CCSize(90, 30)));
    EXPECT_TRUE(copy->getSize().equals(CCSize(90, 30)));
}

// --- LabelAtlas --------------------------------------------------------------------------------------------

TEST_F(LabelTest, AnAtlasLabelIsScaledToTheWidgetOrFollowsItsCells)
{
    LabelAtlas *label = placed(LabelAtlas::create());
    EXPECT_EQ(label->getDescription(), "LabelAtlas");
    label->ignoreContentAdaptWithSize(false);
    label->setSize(CCSize(100, 16));
    // The size is set first, so setProperty itself has to redo the fit. Five cells of 10 make 50,
    // and 100 / 50 = 2 across; the height of 16 already matches, which leaves 1.
    label->setProperty("01234", charMap, 10, 16, "0");
    EXPECT_FLOAT_EQ(label->getVirtualRenderer()->getScaleX(), 2);
    EXPECT_FLOAT_EQ(label->getVirtualRenderer()->getScaleY(), 1);
    frame();
    // Cell i spans 20 pixels from x = 10 + 20 i; the label's bottom row is y = 32.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pixelAt(20 + 20 * i, 40), cellColour(i)) << i;
    }
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/label_atlas.png", 2));

    label->ignoreContentAdaptWithSize(true);
    // Back to the cells' own measure: 5 * 10 = 50 wide and 16 high, with the stretch removed.
    EXPECT_TRUE(label->getSize().equals(CCSize(50, 16)));
    EXPECT_FLOAT_EQ(label->getVirtualRenderer()->getScaleX(), 1);

    label->setStringValue("9");
    EXPECT_STREQ(label->getStringValue(), "9");
    EXPECT_TRUE(label->getSize().equals(CCSize(10, 16)));
    frame();
    // One cell of 10 centred on x 60 covers 55 to 65, so this point lies in the middle of the only
    // digit.
    EXPECT_EQ(pixelAt(60, 40), cellColour(9));
}

TEST_F(LabelTest, TheStartCharacterPicksCellZero)
{
    LabelAtlas *label = placed(LabelAtlas::create());
    label->setProperty("0", charMap, 10, 16, "0");
    frame();
    EXPECT_EQ(pixelAt(60, 40), cellColour(0));
    // The cell is the character's distance from the start character: '3' - '2' = 1.
    label->setProperty("3", charMap, 10, 16, "2");
    frame();
    EXPECT_EQ(pixelAt(60, 40), cellColour(1));

    label->setProperty("", charMap, 10, 16, "");
    EXPECT_EQ(static_cast<UICCLabelAtlas *>(label->getVirtualRenderer())->getMapStartChar(), 0u)
        << "the terminating zero";
}

TEST_F(LabelTest, AnAtlasLabelWithoutACharacterMapDrawsNothingAndKeepsItsText)
{
    LabelAtlas *label = placed(LabelAtlas::create());
    // Text set before any map exists must be kept, although there is nothing yet to draw it with.
    label->setStringValue("12");
    EXPECT_STREQ(label->getStringValue(), "12");
    frame();
    EXPECT_EQ(pixelAt(60, 40), kBlack) << "before setProperty";

    label->setProperty("012", charMap, 10, 16, "0");
    frame();
    // Three cells of 10 centred on x 60 cover 45 to 75; the middle one, 55 to 65, holds '1' and so
    // shows cell 1.
    EXPECT_EQ(pixelAt(60, 40), cellColour(1));

    struct Case
    {
        const char *name;
        std::string map;
        int w, h;
    } cases[] = {{"missing map", "missing.png", 10, 16}, {"empty cell", charMap, 0, 16}, {"negative cell", charMap, -10, 16}};
    // The label was drawing with a good map just before the first case, so black there shows that
    // the old map is dropped and not kept as a fallback. The new text is stored even though its
    // map is refused.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        label->setProperty("012", c.map, c.w, c.h, "0");
        EXPECT_STREQ(label->getStringValue(), "012");
        frame();
        EXPECT_EQ(pixelAt(60, 40), kBlack);
    }

    // The clone of a label with a map draws as the original.
    label->setProperty("000", charMap, 10, 16, "0");
    LabelAtlas *copy = dynamic_cast<LabelAtlas *>(label->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getStringValue(), "000");
    // Three cells of 10 by 16 give 30 x 16, which the copy can only reach if the cell size and the
    // map went over with the text.
    EXPECT_TRUE(copy->getSize().equals(CCSize(30, 16)));
}

TEST_F(LabelTest, TheAtlasRendererTakesTheCascadedOpacityAsItsOwn)
{
    LabelAtlas *label = placed(LabelAtlas::create());
    label->setProperty("0", charMap, 10, 16, "0");
    UICCLabelAtlas *renderer = static_cast<UICCLabelAtlas *>(label->getVirtualRenderer());
    // Called directly, in the way a cascading parent would call it, to show that the passed value
    // becomes the renderer's own opacity.
    renderer->updateDisplayedOpacity(77);
    EXPECT_EQ(renderer->getOpacity(), 77);
    // With cascading on, setting the opacity cascades back into the override, which must end; the
    // renderer then holds what its parent cascades (the widget node's own opacity stays 255).
    renderer->setCascadeOpacityEnabled(true);
    label->setOpacity(128);
    EXPECT_EQ(label->getOpacity(), 128);
    EXPECT_EQ(renderer->getOpacity(), 255);
}

// --- LabelBMFont -------------------------------------------------------------------------------------------

TEST_F(LabelTest, BitmapFontTextWaitsForItsFont)
{
    LabelBMFont *label = placed(LabelBMFont::create());
    EXPECT_EQ(label->getDescription(), "LabelBMFont");
    label->setText("AB");
    EXPECT_STREQ(label->getStringValue(), "AB");
    EXPECT_STREQ(static_cast<CCLabelBMFont *>(label->getVirtualRenderer())->getString(), "");
    EXPECT_TRUE(label->getSize().equals(CCSizeZero));
    frame();
    // The scene while the label has text but no font; compared again after the font is set, to
    // prove that something then appears.
    const host::RgbaImage before = capture();

    CCNode *first = label->getVirtualRenderer();
    // These three calls must leave the renderer and the text alone. That the null text did not
    // erase "AB" shows further down, when the font arrives and the renderer receives it.
    label->setFntFile("");
    label->setFntFile(nullptr);
    label->setText(nullptr);
    EXPECT_EQ(label->getVirtualRenderer(), first) << "empty and null names change nothing";

    // Kept alive so that the new renderer cannot take its address.
    first->retain();
    // Setting a font replaces the renderer node, so a pointer fetched before this call must not be
    // taken for the current one.
    label->setFntFile(fnt.c_str());
    EXPECT_NE(label->getVirtualRenderer(), first);
    EXPECT_EQ(first->getParent(), nullptr) << "the old renderer left the label";
    EXPECT_EQ(label->getVirtualRenderer()->getParent(), label);
    // Balances the retain above and comes after the last use of the old renderer.
    first->release();
    EXPECT_STREQ(static_cast<CCLabelBMFont *>(label->getVirtualRenderer())->getString(), "AB");
    EXPECT_GT(label->getSize().width, 0);
    label->setScale(4);
    frame();
    EXPECT_FALSE(testsupport::imagesMatch(capture(), before, 0, "label_bmfont_before"));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/label_bmfont.png", 2));

    LabelBMFont *copy = dynamic_cast<LabelBMFont *>(label->clone());
    ASSERT_NE(copy, nullptr);
    // Read from the copy's renderer, not from the label: a label without a font leaves its
    // renderer empty, so "AB" here shows that the font was copied too.
    EXPECT_STREQ(static_cast<CCLabelBMFont *>(copy->getVirtualRenderer())->getString(), "AB");
}

TEST_F(LabelTest, AMissingFontShowsNothingAndKeepsTheText)
{
    LabelBMFont *label = placed(LabelBMFont::create());
    label->setText("AB");
    label->setFntFile(fnt.c_str());
    label->setFntFile("missing.fnt");
    // The failed font also clears what the earlier one showed, while the label keeps the text for
    // a later font.
    EXPECT_STREQ(static_cast<CCLabelBMFont *>(label->getVirtualRenderer())->getString(), "");
    EXPECT_STREQ(label->getStringValue(), "AB");
    // Without a font this text is only stored; the next good font file must bring up "BA" and not
    // the older "AB".
    label->setText("BA");
    frame();
    EXPECT_EQ(pixelAt(60, 40), kBlack);

    label->setFntFile(fnt.c_str());
    EXPECT_STREQ(static_cast<CCLabelBMFont *>(label->getVirtualRenderer())->getString(), "BA");

    // Fitted to the widget when content adapt is off.
    label->ignoreContentAdaptWithSize(false);
    label->setSize(CCSize(48, 20));
    // Fetched only now, since the setFntFile calls above may have put a new node in place.
    CCNode *renderer = label->getVirtualRenderer();
    EXPECT_TRUE(near(renderer->getContentSize().width * renderer->getScaleX(), 48));
}

// --- Registration ------------------------------------------------------------------------------------------

TEST_F(LabelTest, TheWidgetsAreMadeByTheirClassNames)
{
    extension::ObjectFactory *factory = extension::ObjectFactory::getInstance();
    // The description tells which class was made. "TextArea" is a second name for the plain label,
    // so its expected description differs from the name asked for.
    struct Case
    {
        const char *name;
        const char *description;
    } cases[] = {{"Label", "Label"},           {"TextArea", "Label"},     {"LabelAtlas", "LabelAtlas"},
                 {"LabelBMFont", "LabelBMFont"}, {"TextField", "TextField"}, {"Slider", "Slider"},
                 {"LoadingBar", "LoadingBar"}};
    for (const Case &c : cases) {
        Widget *widget = factory->createGUI(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->getDescription(), c.description) << c.name;
    }
    // A name the factory does not make gives null, so callers have to check the result.
    EXPECT_EQ(factory->createGUI("RichText"), nullptr) << "rich text is built by scripts only";
}

} // namespace
