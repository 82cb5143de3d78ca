// The button, check box, image view, slider and loading bar readers, each case read from JSON options and
// from their binary twin, with the differences between the two forms: nine-slice sizes and cap insets,
// title fonts, texture records of each type, texture load order, percents and directions.
#include "Studio/Reader/WidgetReader/ButtonReader/ButtonReader.h"
#include "Studio/Reader/WidgetReader/ImageViewReader/ImageViewReader.h"

#include "UiReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "label_nodes/CCLabelTTF.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

// Labels each pass of the loops that read both forms, so that a failure says whether the JSON or
// the binary read caused it.
const char *form(bool binary)
{
    return binary ? "binary" : "JSON";
}

// A resource record of the editor's shape (path, plist, type), which the binary form reads by position.
std::string record(const std::string &path, int type)
{
    // The path is pasted in unescaped, so a quote or backslash in it would break the JSON.
    // record("gui_cell", 1) gives {"path": "gui_cell", "plist": "", "resourceType": 1}.
    return R"({"path": ")" + path + R"(", "plist": "", "resourceType": )" + std::to_string(type) + "}";
}

// Each case hands one options string to read() with the flag false for JSON and true for binary,
// so both forms start from the same text. An expectation that depends on `binary` marks a
// difference between the forms that must be kept.
class WidgetReadersTest : public uitest::UiReaderTest
{
protected:
    void SetUp() override
    {
        UiReaderTest::SetUp();
        // The sides differ, so swapped width and height would show. The cases below expect 10 by 6
        // wherever this picture was loaded.
        uitest::writeQuadrants(scratch, "wide.png", 10, 6);
        uitest::writeQuadrants(scratch, "tall.png", 6, 12);
        // Records of type 1 name a sprite frame, not a file. The sheet has to be in the cache
        // before a widget asks for "gui_cell", which the cases expect to be 4 by 4.
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("ui/a/gui_sheet.plist");
    }

    template <class T> T *read(bool binary, const std::string &classname, const std::string &options)
    {
        // Null comes back both when no child was read and when the child is of another class.
        T *widget = dynamic_cast<T *>(readChild(binary, classname, options));
        // ASSERT_NE cannot be used in a function that returns a value, so this only records the
        // failure and carries on. Callers that go on to use the widget assert on the pointer
        // themselves.
        EXPECT_NE(widget, nullptr) << classname << " " << options;
        return widget;
    }
};

TEST_F(WidgetReadersTest, ButtonNineSliceSizesAndInsets)
{
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        // With the switch off, both forms ignore the 90 by 80 nine-slice size and the inset: the
        // size stays 40 by 20 and the insets stay zero.
        ui::Button *button = read<ui::Button>(binary, "Button", R"({"ignoreSize": false, "width": 40, "height": 20,
            "scale9Enable": false, "scale9Width": 90, "scale9Height": 80, "capInsetsX": 2})");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->getCustomSize().equals(CCSize(40, 20)));
        EXPECT_TRUE(button->getCapInsetNormalRenderer().equals(CCRectZero));

        button = read<ui::Button>(binary, "Button", R"({"ignoreSize": false, "width": 40, "height": 20,
            "scale9Enable": true, "scale9Width": 90, "capInsetsX": 2})");
        ASSERT_NE(button, nullptr);
        // One inset is enough: capInsetsX is applied although the other three are missing.
        EXPECT_FLOAT_EQ(button->getCapInsetNormalRenderer().origin.x, 2);
        // Only one nine-slice size: JSON keeps the size; binary sets it, the missing side 0.
        EXPECT_TRUE(button->getCustomSize().equals(binary ? CCSize(90, 0) : CCSize(40, 20)));

        // With neither nine-slice size given, binary takes both as 0 and overwrites 40 by 20,
        // while JSON leaves it alone.
        button = read<ui::Button>(binary, "Button", R"({"ignoreSize": false, "width": 40, "height": 20, "scale9Enable": true})");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->getCustomSize().equals(binary ? CCSizeZero : CCSize(40, 20)));
    }
}

TEST_F(WidgetReadersTest, ButtonTitleAndTextures)
{
    // Taken from a button no reader has touched, as the font the binary form must leave in place
    // when the options name none.
    const std::string ownFont = ui::Button::create()->getTitleFontName();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        ui::Button *button = read<ui::Button>(binary, "Button", R"({"textColorR": 300, "text": "go"})");
        ASSERT_NE(button, nullptr);
        // The colour channel is cut to a byte: 300 - 256 = 44. The missing green below falls back
        // to 255.
        EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor().r, 44);
        EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor().g, 255);
        EXPECT_EQ(button->getTitleText(), "go");
        // JSON puts in a default font name, and below a default size of 14, when the options have
        // none.
        EXPECT_EQ(std::string(button->getTitleFontName()), binary ? ownFont : std::string("微软雅黑"));
        if (!binary) {
            EXPECT_FLOAT_EQ(button->getTitleFontSize(), 14);
        }

        // One row for each kind of record: a file, a sprite frame, an empty path and a type that
        // is neither 0 nor 1. The last two must load nothing, even though wide.png exists.
        const struct {
            std::string record;
            CCSize size;
        } textures[] = {
            {record("wide.png", 0), CCSize(10, 6)},
            {record("gui_cell", 1), CCSize(4, 4)},
            {record("", 0), CCSizeZero},
            {record("wide.png", 2), CCSizeZero},
        };
        for (const auto &t : textures) {
            // No size is given, so the content size shows which texture was loaded, if any.
            button = read<ui::Button>(binary, "Button", R"({"normalData": )" + t.record + "}");
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->getContentSize().equals(t.size)) << t.record;
        }
    }
    // An empty binary text is set; JSON skips a null one.
    EXPECT_EQ(read<ui::Button>(true, "Button", R"({"text": ""})")->getTitleText(), "");
}

TEST_F(WidgetReadersTest, CheckBoxTextures)
{
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        // Two of the five textures are given, of different types and sizes, so a record put on the
        // wrong renderer shows up as a wrong size. The other three must stay empty.
        ui::CheckBox *box = read<ui::CheckBox>(binary, "CheckBox", R"({"backGroundBoxData": )" + record("wide.png", 0) +
                                                                        R"(, "frontCrossDisabledData": )" +
                                                                        record("gui_cell", 1) + "}");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->getBackGroundRenderer()->getContentSize().equals(CCSize(10, 6)));
        EXPECT_TRUE(box->getFrontCrossDisabledRenderer()->getContentSize().equals(CCSize(4, 4)));
        EXPECT_TRUE(box->getBackGroundSelectedRenderer()->getContentSize().equals(CCSizeZero));
        EXPECT_TRUE(box->getFrontCrossRenderer()->getContentSize().equals(CCSizeZero));
        EXPECT_TRUE(box->getBackGroundDisabledRenderer()->getContentSize().equals(CCSizeZero));
    }
    // Binary textures load in the order the file stores them: the file lookup logs the missing names so.
    testing::internal::CaptureStdout();
    // The cross is written before the box, and neither name exists, so the position of each name
    // in the log gives the order of loading.
    read<ui::CheckBox>(true, "CheckBox", R"({"frontCrossData": )" + record("missing_cross.png", 1) +
                                             R"(, "backGroundBoxData": )" + record("missing_box.png", 1) + "}");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(out.find("missing_cross.png"), std::string::npos) << out;
    EXPECT_LT(out.find("missing_cross.png"), out.find("missing_box.png")) << out;
}

TEST_F(WidgetReadersTest, ImageViewNineSlice)
{
    ui::ImageView *image = read<ui::ImageView>(false, "ImageView", R"({"fileNameData": )" + record("wide.png", 0) + "}");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isScale9Enabled());
    EXPECT_TRUE(image->getContentSize().equals(CCSize(10, 6)));

    // Without the key the switch is still turned off.
    image = ui::ImageView::create();
    // Turned on first, so that the false below can only come from the reader.
    image->setScale9Enabled(true);
    rapidjson::Document empty;
    empty.Parse("{}");
    ImageViewReader::getInstance()->setPropsFromJsonDictionary(image, empty);
    EXPECT_FALSE(image->isScale9Enabled());

    // JSON falls back to an 80 by 80 size and insets of (0, 0, 1, 1), while binary leaves missing
    // insets at zero.
    image = read<ui::ImageView>(false, "ImageView", R"({"scale9Enable": true})");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->getSize().equals(CCSize(80, 80)));
    EXPECT_TRUE(image->getCapInsets().equals(CCRect(0, 0, 1, 1)));
    image = read<ui::ImageView>(true, "ImageView", R"({"scale9Enable": true})");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->getCapInsets().equals(CCRectZero));

    // Binary: the end step's size is the last one.
    image = read<ui::ImageView>(true, "ImageView", R"({"scale9Enable": true, "scale9Width": 300, "width": 100, "height": 50})");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->getSize().equals(CCSize(100, 50)));
    // As with the button, an inset is dropped while the switch is off.
    image = read<ui::ImageView>(true, "ImageView", R"({"scale9Enable": false, "capInsetsX": 3})");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->getCapInsets().equals(CCRectZero));
}

TEST_F(WidgetReadersTest, SliderLengthAndPercent)
{
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        ui::Slider *slider = read<ui::Slider>(binary, "Slider", R"({"scale9Enable": true, "barFileNameData": )" +
                                                                    record("wide.png", 0) + "}");
        ASSERT_NE(slider, nullptr);
        // A missing length is 290 in JSON and 0 in binary.
        EXPECT_FLOAT_EQ(slider->getCustomSize().width, binary ? 0 : 290);

        // With the switch off, the length of 500 must not replace the width of 30.
        slider = read<ui::Slider>(binary, "Slider", R"({"ignoreSize": false, "width": 30, "height": 8,
            "scale9Enable": false, "length": 500, "percent": 40, "barFileNameData": )" + record("wide.png", 0) + "}");
        ASSERT_NE(slider, nullptr);
        EXPECT_TRUE(slider->getCustomSize().equals(CCSize(30, 8)));
        EXPECT_EQ(slider->getPercent(), 40);

        slider = read<ui::Slider>(binary, "Slider", R"({"barFileNameData": )" + record("wide.png", 0) + "}");
        ASSERT_NE(slider, nullptr);
        // Unlike the loading bar's, a slider's missing percent is 0 in both forms.
        EXPECT_EQ(slider->getPercent(), 0);
    }
}

TEST_F(WidgetReadersTest, LoadingBarPercentInsetsAndDirection)
{
    // Left without outer braces so that each case can add its own keys after it.
    const std::string texture = R"("textureData": )" + record("wide.png", 0);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        ui::LoadingBar *bar = read<ui::LoadingBar>(binary, "LoadingBar", "{" + texture + "}");
        ASSERT_NE(bar, nullptr);
        // A missing percent means a full bar in JSON and an empty one in binary.
        EXPECT_EQ(bar->getPercent(), binary ? 0 : 100);

        bar = read<ui::LoadingBar>(binary, "LoadingBar", "{" + texture + R"(, "scale9Enable": true, "width": 40, "height": 6})");
        ASSERT_NE(bar, nullptr);
        // The same fallback insets as the image view's, though width and height are applied alike
        // in both forms.
        EXPECT_TRUE(bar->getCapInsets().equals(binary ? CCRectZero : CCRect(0, 0, 1, 1)));
        EXPECT_TRUE(bar->getSize().equals(CCSize(40, 6)));

        bar = read<ui::LoadingBar>(binary, "LoadingBar", "{" + texture + R"(, "direction": 1, "percent": 30})");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getDirection(), ui::LoadingBarTypeRight);
        EXPECT_EQ(bar->getPercent(), 30);
        // Outside the table: the bar keeps its own direction.
        bar = read<ui::LoadingBar>(binary, "LoadingBar", "{" + texture + R"(, "direction": 9})");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getDirection(), ui::LoadingBarTypeLeft);
    }
    ui::LoadingBar *bar = read<ui::LoadingBar>(true, "LoadingBar", "{" + texture + R"(, "scale9Enable": false, "capInsetsX": 3})");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->getCapInsets().equals(CCRectZero));
}

} // namespace
