// The label, atlas label, bitmap-font label and text field readers, each case read from JSON options and
// from their binary twin: the defaults each form sets or leaves, font names beside the layout, text areas
// and touch sizes set by one side or both, cell sizes, and atlases that cannot be built.
#include "UiReaderTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Reader/GUIReader.h"
#include "cocoa/CCArray.h"
#include "label_nodes/CCLabelTTF.h"
#include "text/FontRegistry.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Names the form in failure traces, since the same options often run through both.
const char *form(bool binary)
{
    return binary ? "binary" : "JSON";
}

class TextReadersTest : public uitest::UiReaderTest
{
protected:
    // The cast gives null for a failed load as well as for a widget of another type. A function
    // that returns a value cannot use ASSERT, so this only records the failure and the caller must
    // check for null before using the widget.
    template <class T> T *read(bool binary, const std::string &classname, const std::string &options)
    {
        T *widget = dynamic_cast<T *>(readChild(binary, classname, options));
        EXPECT_NE(widget, nullptr) << classname << " " << options;
        return widget;
    }

    // The reader is a shared object, so the path is asked for after a load, when it refers to the
    // layout just read.
    std::string base() const { return GUIReader::shareReader()->getFilePath(); }
};

// --- Label -------------------------------------------------------------------------------------------------

TEST_F(TextReadersTest, LabelDefaultsOfEachForm)
{
    // With empty options every value checked below is a default: the JSON form writes its own
    // text, size and font name over those of the label.
    ui::Label *label = read<ui::Label>(false, "Label", "{}");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "Text Label");
    EXPECT_EQ(label->getFontSize(), 20);
    EXPECT_EQ(label->getFontName(), "微软雅黑");
    EXPECT_TRUE(label->getTextAreaSize().equals(CCSizeZero));
    EXPECT_FALSE(label->isTouchScaleChangeEnabled());

    // The binary form sets only what is there: the label's own defaults stay.
    label = read<ui::Label>(true, "Label", "{}");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "");
    EXPECT_EQ(label->getFontSize(), 10);
    EXPECT_EQ(label->getFontName(), "Thonburi");

    // "TextArea" is a second class name that also yields a Label.
    label = read<ui::Label>(true, "TextArea", R"({"text": "", "fontSize": 31, "touchScaleEnable": 1})");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontSize(), 31);
    EXPECT_TRUE(label->isTouchScaleChangeEnabled());
}

TEST_F(TextReadersTest, LabelFontNamesBesideTheLayout)
{
    // In the JSON form only a name ending in ".ttf", in any letter case, gets the layout's path. A
    // dot in a directory name or an earlier ".ttf" does not count. The binary form prefixes each
    // name listed here, with or without an extension.
    const struct {
        bool binary;
        const char *font;
        bool prefixed;
    } kCases[] = {
        {false, "Brand.ttf", true},      {false, "Brand.TtF", true},  {false, "Brand", false},
        {false, "Brand.otf", false},     {false, "dir.v2/Brand", false}, {false, "Brand.ttf.bak", false},
        {true, "Brand", true},           {true, "Brand.otf", true},   {true, "Brand.ttf", true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(form(c.binary)) + " " + c.font);
        ui::Label *label = read<ui::Label>(c.binary, "Label", std::string(R"({"fontName": ")") + c.font + "\"}");
        ASSERT_NE(label, nullptr);
        // With an empty path a prefixed and an unprefixed name would be equal, and the check below
        // would prove nothing.
        ASSERT_FALSE(base().empty());
        EXPECT_EQ(label->getFontName(), c.prefixed ? base() + c.font : std::string(c.font));
    }
}

TEST_F(TextReadersTest, AFontFileBesideTheLayoutRendersWithItsFamily)
{
    const std::string installed = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(installed, std::ios::binary);
    // The test borrows an installed font, so a machine without it skips the test and does not fail
    // it.
    if (!in)
        GTEST_SKIP() << "the Latin sans is not installed";
    // The extra parentheses round the first iterator matter: without them the line would declare a
    // function and not a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The copy has to be in place before the layout is read, because the label measures its text
    // with this font.
    writeFile("Brand.ttf", bytes);

    ui::Label *label = read<ui::Label>(false, "Label", R"({"fontName": "Brand.ttf", "text": "Hi"})");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontName(), scratch.path("Brand.ttf"));
    // The family comes from inside the font file, so it stays "DejaVu Sans" although the copy is
    // called "Brand.ttf".
    EXPECT_EQ(host::fonts::resolveFamily(label->getFontName().c_str()), "DejaVu Sans");
    EXPECT_GT(label->getContentSize().width, 0);
}

// The label fits its text area to its size again as soon as it is set, so only the alignments that come
// with the area stay to be seen.
TEST_F(TextReadersTest, LabelAlignments)
{
    // Horizontal value 2 means right. Vertical value 9 matches no alignment and falls back to top.
    ui::Label *label = read<ui::Label>(false, "Label", R"({"areaWidth": 50, "areaHeight": 30, "hAlignment": 2, "vAlignment": 9})");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextHorizontalAlignment(), kCCTextAlignmentRight);
    EXPECT_EQ(label->getTextVerticalAlignment(), kCCVerticalTextAlignmentTop) << "a value outside the table";
    // In the binary form the height alone is enough here for both alignments to arrive: 1 is
    // centre, 2 is bottom.
    label = read<ui::Label>(true, "Label", R"({"areaHeight": 40, "hAlignment": 1, "vAlignment": 2})");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextHorizontalAlignment(), kCCTextAlignmentCenter);
    EXPECT_EQ(label->getTextVerticalAlignment(), kCCVerticalTextAlignmentBottom);
}

// --- Atlas label -------------------------------------------------------------------------------------------

class AtlasReaderTest : public TextReadersTest
{
protected:
    void SetUp() override
    {
        TextReadersTest::SetUp();
        // At 240 by 32 the image holds ten cells of 24 by 32, one for each digit. It is written
        // after the base set-up, which has to provide the scratch directory first.
        uitest::writeQuadrants(scratch, "digits.png", 240, 32);
    }
};

// The cast is unchecked and relies on the label having been made by LabelAtlas, whose virtual
// renderer is of this type.
ui::UICCLabelAtlas *atlasOf(ui::LabelAtlas *label)
{
    return static_cast<ui::UICCLabelAtlas *>(label->getVirtualRenderer());
}

TEST_F(AtlasReaderTest, JsonAtlasWithItsDefaultsAndRecordTypes)
{
    // The options give neither a text nor a cell size, so the ten digits and the 24 by 32 cell are
    // defaults. Only the image, its record type and the first character are supplied.
    ui::LabelAtlas *label = read<ui::LabelAtlas>(
        false, "LabelAtlas", R"({"charMapFileData": {"path": "digits.png", "resourceType": 0}, "startCharMap": "0"})");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "0123456789");
    EXPECT_EQ(atlasOf(label)->getItemWidth(), 24u);
    EXPECT_EQ(atlasOf(label)->getItemHeight(), 32u);
    EXPECT_EQ(atlasOf(label)->getMapStartChar(), unsigned('0'));
    EXPECT_NE(atlasOf(label)->getTexture(), nullptr);

    // A sprite-frame record sets nothing at all.
    label = read<ui::LabelAtlas>(false, "LabelAtlas", R"({"charMapFileData": {"path": "digits.png", "resourceType": 1},
        "stringValue": "12", "startCharMap": "0"})");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "");
    EXPECT_EQ(atlasOf(label)->getTexture(), nullptr);
}

TEST_F(AtlasReaderTest, AnAtlasThatCannotBeBuiltIsLeftWithoutOneAndTheLoadGoesOn)
{
    // Four ways to fail: no path, an empty path, no first character, and a file that does not
    // exist. Each runs through both forms.
    const char *kOptions[] = {
        R"({"charMapFileData": {"resourceType": 0}, "startCharMap": "0"})",
        R"({"charMapFileData": {"path": "", "resourceType": 0}, "startCharMap": "0"})",
        R"({"charMapFileData": {"path": "digits.png", "resourceType": 0}})",
        R"({"charMapFileData": {"path": "nothing.png", "resourceType": 0}, "startCharMap": "0"})",
    };
    for (const char *options : kOptions) {
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(form(binary)) + " " + options);
            const std::string atlas = std::string(R"({"classname": "LabelAtlas", "options": )") + options + "}";
            // The plain label after the atlas is there to show that the reader carries on with the
            // next sibling.
            const std::string layout = uitest::layoutOf(
                "Panel", "{}", "[" + atlas + R"(, {"classname": "Label", "options": {"name": "after"}}])");
            ui::Widget *root = binary ? loadBinary(layout) : loadJson(layout);
            ASSERT_NE(root, nullptr);
            // Two children mean that the failed atlas label stays in the tree and that its sibling
            // was loaded as well. The atlas comes first, so it is child 0 below.
            ASSERT_EQ(root->getChildrenCount(), 2u);
            auto *label = dynamic_cast<ui::LabelAtlas *>(root->getChildren()->objectAtIndex(0));
            ASSERT_NE(label, nullptr);
            // No character map, nothing to draw; visiting is still safe.
            EXPECT_EQ(atlasOf(label)->getTexture(), nullptr);
            root->visit();
        }
    }
}

TEST_F(AtlasReaderTest, BinaryCellSizesTruncateTowardZero)
{
    // The cell sizes arrive as strings with fractions: "12.7" gives 12 and "16.9" gives 16, where
    // rounding would give 13 and 17. The separate "width" of 5 must not be taken for the cell
    // width.
    ui::LabelAtlas *label = read<ui::LabelAtlas>(true, "LabelAtlas", R"({"stringValue": "01",
        "charMapFileData": {"path": "digits.png", "plist": "", "resourceType": 0},
        "itemWidth": "12.7", "itemHeight": "16.9", "startCharMap": "0", "width": 5})");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(atlasOf(label)->getItemWidth(), 12u);
    EXPECT_EQ(atlasOf(label)->getItemHeight(), 16u);
    EXPECT_STREQ(label->getStringValue(), "01");

    // A negative or huge size is refused as an empty cell: no atlas, no wrapped-round size.
    for (const char *width : {"-3.5", "1e30", "nan"}) {
        SCOPED_TRACE(width);
        // None of these widths fits an unsigned integer, and C++ leaves such a conversion from
        // floating point undefined, so the value has to be checked before it is converted. The
        // text must still arrive and drawing must not fail.
        label = read<ui::LabelAtlas>(true, "LabelAtlas", std::string(R"({"stringValue": "01",
            "charMapFileData": {"path": "digits.png", "plist": "", "resourceType": 0},
            "itemHeight": "16", "startCharMap": "0", "itemWidth": ")") + width + "\"}");
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->getStringValue(), "01");
        label->visit();
    }

    // Without "startCharMap" the map starts at code 0.
    label = read<ui::LabelAtlas>(true, "LabelAtlas", R"({"stringValue": "01",
        "charMapFileData": {"path": "digits.png", "plist": "", "resourceType": 0}, "itemWidth": "10", "itemHeight": "16"})");
    ASSERT_NE(label, nullptr);
    // Counting from code 0, the character '0' stands for cell 48 and no longer for the first one.
    EXPECT_EQ(atlasOf(label)->getMapStartChar(), 0u);
}

TEST_F(AtlasReaderTest, TheBinaryAtlasIsBuiltBeforeTheEndStep)
{
    // Built before the buffered size, colour, anchor and position apply, so they stay on the label.
    ui::LabelAtlas *label = read<ui::LabelAtlas>(true, "LabelAtlas", R"({"stringValue": "01",
        "charMapFileData": {"path": "digits.png", "plist": "", "resourceType": 0}, "itemWidth": "10",
        "itemHeight": "16", "startCharMap": "0", "x": "7", "y": "9", "colorR": "10", "colorG": "20", "colorB": "30",
        "anchorPointX": "0.25", "anchorPointY": "1"})");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getPosition().equals(CCPoint(7, 9)));
    EXPECT_EQ(label->getColor().g, 20);
    EXPECT_TRUE(label->getAnchorPoint().equals(CCPoint(0.25f, 1)));
    // Read from the renderer this time: the colour has to reach the node that draws the digits and
    // not just the widget.
    EXPECT_EQ(atlasOf(label)->getColor().b, 30);
}

// --- Bitmap-font label ---------------------------------------------------------------------------------------

TEST_F(TextReadersTest, BitmapFontLabelTextDefaults)
{
    // No font file is named in this test, so the text has to be stored even while the label has no
    // font to draw it with.
    ui::LabelBMFont *label = read<ui::LabelBMFont>(false, "LabelBMFont", "{}");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "Text Label");
    label = read<ui::LabelBMFont>(true, "LabelBMFont", "{}");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "");
    label = read<ui::LabelBMFont>(true, "LabelBMFont", R"({"text": "abc"})");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "abc");
}

// --- Text field ----------------------------------------------------------------------------------------------

TEST_F(TextReadersTest, TextFieldDefaultsOfEachForm)
{
    ui::TextField *field = read<ui::TextField>(false, "TextField", "{}");
    ASSERT_NE(field, nullptr);
    // The JSON default says "inputs" and the widget's own placeholder, checked below for the
    // binary form, says "input". That one letter tells which of the two defaults applied, so both
    // must be kept exactly.
    EXPECT_STREQ(field->getPlaceHolder(), "inputs words here");
    EXPECT_STREQ(field->getStringValue(), "Text Field");
    EXPECT_EQ(field->getFontSize(), 20);
    EXPECT_STREQ(field->getFontName(), "微软雅黑");
    EXPECT_FALSE(field->isMaxLengthEnabled());
    EXPECT_FALSE(field->isPasswordEnabled());
    EXPECT_TRUE(field->getTouchSize().equals(CCSizeZero));

    field = read<ui::TextField>(true, "TextField", "{}");
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->getPlaceHolder(), "input words here");
    EXPECT_STREQ(field->getFontName(), "Thonburi");
    EXPECT_EQ(field->getFontSize(), 20);
}

TEST_F(TextReadersTest, TextFieldLimitsAndPasswords)
{
    // In the JSON form a switch governs its value: a length of 5 is ignored while the limit is
    // off, and a limit without a length gets 10. The style works alike, with "*" as its default.
    // The binary form stores each entry by itself, so a length or a style stays even when its
    // switch is off.
    const struct {
        bool binary;
        const char *options;
        bool limit;
        int length;
        bool password;
        const char *style;
    } kCases[] = {
        {false, R"({"maxLengthEnable": true})", true, 10, false, ""},
        {false, R"({"maxLengthEnable": false, "maxLength": 5})", false, 0, false, ""},
        {false, R"({"maxLengthEnable": true, "maxLength": 5})", true, 5, false, ""},
        {false, R"({"passwordEnable": true})", false, 0, true, "*"},
        {false, R"({"passwordEnable": false, "passwordStyleText": "#"})", false, 0, false, ""},
        {false, R"({"passwordEnable": true, "passwordStyleText": "#"})", false, 0, true, "#"},
        {true, R"({"maxLength": "5", "maxLengthEnable": "0"})", false, 5, false, ""},
        {true, R"({"maxLengthEnable": "1"})", true, 0, false, ""},
        {true, R"({"passwordStyleText": "#", "passwordEnable": "0"})", false, 0, false, "#"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(form(c.binary)) + " " + c.options);
        ui::TextField *field = read<ui::TextField>(c.binary, "TextField", c.options);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->isMaxLengthEnabled(), c.limit);
        EXPECT_EQ(field->getMaxLength(), c.length);
        EXPECT_EQ(field->isPasswordEnabled(), c.password);
        EXPECT_STREQ(field->getPasswordStyleText(), c.style);
    }
}

TEST_F(TextReadersTest, TextFieldTouchSizeFontsAndAlignments)
{
    // One side is not enough in the JSON form: a width of 30 without a height leaves the touch
    // size at zero.
    ui::TextField *field = read<ui::TextField>(false, "TextField", R"({"touchSizeWidth": 30, "fontName": "Brand.TTF"})");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->getTouchSize().equals(CCSizeZero));
    // Unlike a label, a text field keeps its font name as written, even with a TTF extension; the
    // binary case below does the same.
    EXPECT_STREQ(field->getFontName(), "Brand.TTF");
    field = read<ui::TextField>(false, "TextField", R"({"touchSizeWidth": 30, "touchSizeHeight": 12})");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->getTouchSize().equals(CCSize(30, 12)));

    field = read<ui::TextField>(true, "TextField", R"({"touchSizeWidth": "30", "fontName": "Brand.TTF"})");
    ASSERT_NE(field, nullptr);
    // The binary form accepts one side alone and leaves the other at 0.
    EXPECT_TRUE(field->getTouchSize().equals(CCSize(30, 0)));
    EXPECT_STREQ(field->getFontName(), "Brand.TTF");

    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        field = read<ui::TextField>(binary, "TextField", R"({"hAlignment": 2, "vAlignment": 1})");
        ASSERT_NE(field, nullptr);
        // The field's renderer is itself a CCLabelTTF, so the alignments can be read from it
        // directly. The JSON values 2 and 1 come out as right and centre.
        CCLabelTTF *renderer = static_cast<CCLabelTTF *>(field->getVirtualRenderer());
        // The binary form has no alignments.
        EXPECT_EQ(renderer->getHorizontalAlignment(), binary ? kCCTextAlignmentLeft : kCCTextAlignmentRight);
        EXPECT_EQ(renderer->getVerticalAlignment(),
                  binary ? kCCVerticalTextAlignmentTop : kCCVerticalTextAlignmentCenter);
    }
}

} // namespace
