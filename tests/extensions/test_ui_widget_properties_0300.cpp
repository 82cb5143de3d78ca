// The current format's per-widget JSON operations: common keys without a size, colours defaulting to
// white, resource records of each type, and values outside the widgets' tables.
#include "Studio/Reader/WidgetPropertiesReader.h"

#include "UiReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include "CCDirector.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

// The path prefix is a member inherited from the reader under test. Deriving from it lets a test
// set the prefix directly, without first loading a layout.
class Reader0300 : public WidgetPropertiesReader0300
{
public:
    void setBasePath(const std::string &path) { m_strFilePath = path; }
};

class WidgetProperties0300Test : public uitest::UiReaderTest
{
protected:
    void SetUp() override
    {
        UiReaderTest::SetUp();
        // The image is 10 by 6 so that its size differs from the 4 by 4 sprite frame used below. A
        // content size alone then tells which of the two a widget loaded.
        uitest::writeQuadrants(scratch, "image.png", 10, 6);
        reader.setBasePath(scratch.path(""));
        // Records of type 1 name a sprite frame, not a file, so the sheet has to be in the shared
        // cache before a test reads one.
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("ui/a/gui_sheet.plist");
    }

    // The returned reference is to the fixture's one document, so the next call overwrites what an
    // earlier reference showed. Use the result before calling again. A parse error is recorded
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    const rapidjson::Value &options(const std::string &text)
    {
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    rapidjson::Document document;
    Reader0300 reader;
};

TEST_F(WidgetProperties0300Test, CommonKeysSetNoSizeAndColoursDefaultToWhite)
{
    Widget *widget = Widget::create();
    // With content adaptation off, the widget keeps the explicit 5 by 5 size. That makes it
    // visible if the reader applied width 50 or height 60.
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(CCSize(5, 5));
    widget->setScaleX(3);
    widget->setColor(ccc3(1, 2, 3));
    reader.setPropsForWidgetFromJsonDictionary(widget, options(R"({"width": 50, "height": 60, "sizeType": 1,
        "positionPercentX": 0.5, "layoutParameter": {"type": 1, "gravity": 4}})"));
    EXPECT_TRUE(widget->getSize().equals(CCSize(5, 5)));
    EXPECT_FLOAT_EQ(widget->getScaleX(), 3);
    EXPECT_STREQ(widget->getName(), "default");
    EXPECT_EQ(widget->getSizeType(), ui::SIZE_PERCENT);
    EXPECT_FLOAT_EQ(widget->getPositionPercent().x, 0.5f);
    EXPECT_NE(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);

    // The red key is missing, so red ends at 255 and not at the 1 set earlier. The explicit zero
    // for green is kept, which shows that a missing key and a zero are told apart.
    reader.setColorPropsForWidgetFromJsonDictionary(widget, options(R"({"colorG": 0, "colorB": 0})"));
    EXPECT_EQ(widget->getColor().r, 255);
    EXPECT_EQ(widget->getColor().g, 0);
    EXPECT_EQ(widget->getOpacity(), 255);
}

TEST_F(WidgetProperties0300Test, ButtonTexturesComeFromResourceRecords)
{
    // The expected size identifies the texture source: 10 by 6 for the file and 4 by 4 for the
    // frame. An empty path or the unlisted type 2 leaves the button without a texture, hence size
    // zero.
    const struct {
        const char *record;
        CCSize size;
    } cases[] = {
        {R"({"resourceType": 0, "path": "image.png"})", CCSize(10, 6)},
        {R"({"resourceType": 1, "path": "gui_cell"})", CCSize(4, 4)},
        {R"({"resourceType": 0, "path": ""})", CCSizeZero},
        {R"({"resourceType": 2, "path": "image.png"})", CCSizeZero},
    };
    for (const auto &c : cases) {
        ui::Button *button = ui::Button::create();
        reader.setPropsForButtonFromJsonDictionary(
            button, options(std::string(R"({"textColorR": 300, "fontSize": 9, "normalData": )") + c.record + "}"));
        EXPECT_TRUE(button->getContentSize().equals(c.size)) << c.record;
        // Colour components wrap to a byte: 300 - 256 = 44. Green has no key and becomes 255.
        EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor().r, 44);
        EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor().g, 255);
        EXPECT_FLOAT_EQ(button->getTitleFontSize(), 9);
        EXPECT_TRUE(button->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    }
}

TEST_F(WidgetProperties0300Test, ImageViewLoadsBeforeItsNineSliceFlag)
{
    ui::ImageView *image = ui::ImageView::create();
    reader.setPropsForImageViewFromJsonDictionary(
        image, options(R"({"fileNameData": {"resourceType": 0, "path": "image.png"}, "scale9Enable": true,
                           "scale9Width": 40, "scale9Height": 30, "capInsetsX": 1, "capInsetsWidth": 2})"));
    EXPECT_TRUE(image->isScale9Enabled());
    // Only x and width are given for the cap insets. The missing y and height are read as 0,
    // giving (1, 0, 2, 0).
    EXPECT_TRUE(image->getCapInsets().equals(CCRect(1, 0, 2, 0)));
    EXPECT_TRUE(image->getSize().equals(CCSize(40, 30)));
}

TEST_F(WidgetProperties0300Test, PanelsListsAndBarsIgnoreValuesOutsideTheirTables)
{
    ui::Layout *panel = ui::Layout::create();
    reader.setPropsForLayoutFromJsonDictionary(panel, options(R"({"adaptScreen": true, "width": 9, "colorType": 7,
        "layoutType": -1, "bgColorR": 260, "bgColorOpacity": 128, "clipAble": true})"));
    // The adaptScreen flag wins over the width of 9, so the panel takes the window size.
    EXPECT_TRUE(panel->getSize().equals(CCDirector::sharedDirector()->getWinSize()));
    EXPECT_EQ(panel->getBackGroundColorType(), ui::LAYOUT_COLOR_NONE);
    EXPECT_EQ(panel->getLayoutType(), ui::LAYOUT_ABSOLUTE);
    // The background component wraps like the text colour does: 260 - 256 = 4.
    EXPECT_EQ(panel->getBackGroundColor().r, 4);
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 128);
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_TRUE(panel->getAnchorPoint().equals(CCPointZero));

    ui::ListView *list = ui::ListView::create();
    // The gravity is taken before the read, so the check does not depend on which value a new list
    // starts with.
    const ui::ListViewGravity ownGravity = list->getGravity();
    reader.setPropsForListViewFromJsonDictionary(list, options(R"({"direction": 2.9, "gravity": 40, "itemMargin": 3,
        "width": 50, "height": 40, "innerWidth": 10, "innerHeight": 10, "clipAble": true, "bounceEnable": true})"));
    // The fractional direction 2.9 still selects horizontal. The gravity 40 is outside the table
    // and leaves the list's own value in place.
    EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_EQ(list->getGravity(), ownGravity);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 3);
    // The list read leaves bouncing off although bounceEnable is true in the options.
    EXPECT_FALSE(list->isBounceEnabled());
    // Reading the same list again shows that the out-of-table direction 9 keeps the current
    // horizontal value and does not reset it, while the valid gravity 4 is applied.
    reader.setPropsForListViewFromJsonDictionary(list, options(R"({"direction": 9, "gravity": 4})"));
    EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_EQ(list->getGravity(), ui::LISTVIEW_GRAVITY_BOTTOM);

    ui::LoadingBar *bar = ui::LoadingBar::create();
    reader.setPropsForLoadingBarFromJsonDictionary(
        bar, options(R"({"textureData": {"resourceType": 0, "path": "image.png"}, "direction": 9, "percent": 40})"));
    EXPECT_EQ(bar->getDirection(), ui::LoadingBarTypeLeft);
    EXPECT_EQ(bar->getPercent(), 40);
}

TEST_F(WidgetProperties0300Test, TextFieldsIgnoreMaxLengthWhenItIsOff)
{
    ui::TextField *field = ui::TextField::create();
    // The text has six characters and maxLength is 3, so a limit applied despite the false flag
    // would shorten it.
    reader.setPropsForTextFieldFromJsonDictionary(field, options(R"({"maxLengthEnable": false, "maxLength": 3,
        "text": "abcdef", "placeHolder": "name"})"));
    EXPECT_FALSE(field->isMaxLengthEnabled());
    EXPECT_EQ(std::string(field->getStringValue()), "abcdef");
    EXPECT_EQ(std::string(field->getPlaceHolder()), "name");
}

} // namespace
