// The panel, scroll view, list view and page view readers, each case read from JSON options and from
// their binary twin: the class-dependent background defaults, the size, the cap insets, the inner size,
// the direction, values outside the widgets' tables, and one layout both forms draw alike.
#include "Studio/Reader/WidgetReader/LayoutReader/LayoutReader.h"

#include "UiReaderTestSupport.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

#include "CCDirector.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/Reader/GUIReader.h"
#include "cocoa/CCArray.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

// Feeds option texts to the GUI reader and checks the getters of the widget that comes back. The
// earlier tests go through read<T>(), which casts one child widget to the class under test; the
// last two build a whole layout text, load it with loadJson or loadBinary, hang the root on the
// fixture's group and draw frames. Loops over false and true run the same text through JSON first
// and binary second, and expectations split on that flag where the two forms fill in absent keys
// differently.
bool sameColor(const ccColor3B &a, const ccColor3B &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Used as the trace text inside the two-form loops, so that a failed expectation names the form it
// failed in.
const char *form(bool binary)
{
    return binary ? "binary" : "JSON";
}

class ContainerReaderTest : public uitest::UiReaderTest
{
protected:
    // T may be a base of the widget's class, which is how the page, list and scroll views can be
    // read as ui::Layout. A failed load and a wrong class both come back as null. ASSERT_NE cannot
    // stand here because gtest allows it only in functions returning void, so the failure is
    // recorded and each caller asserts again before it uses the pointer.
    template <class T> T *read(bool binary, const std::string &classname, const std::string &options)
    {
        T *widget = dynamic_cast<T *>(readChild(binary, classname, options));
        EXPECT_NE(widget, nullptr) << classname << " " << options;
        return widget;
    }
};

TEST_F(ContainerReaderTest, PanelsWithoutBackgroundKeys)
{
    // The two forms disagree on nearly every colour value for an empty options object, so they are
    // checked one after the other with their own numbers, not in a shared loop. JSON gives a solid
    // fill at opacity 100, binary no colour layer and opacity 0; a layout that relies on absent
    // keys therefore looks different in its two forms.
    ui::Layout *json = read<ui::Layout>(false, "Panel", "{}");
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->getBackGroundColorType(), ui::LAYOUT_COLOR_SOLID);
    EXPECT_TRUE(sameColor(json->getBackGroundColor(), ccc3(150, 200, 255)));
    EXPECT_TRUE(sameColor(json->getBackGroundStartColor(), ccc3(255, 255, 255)));
    EXPECT_TRUE(sameColor(json->getBackGroundEndColor(), ccc3(150, 200, 255)));
    EXPECT_TRUE(json->getBackGroundColorVector().equals(CCPoint(0, -0.5f)));
    EXPECT_EQ(json->getBackGroundColorOpacity(), 100);
    EXPECT_TRUE(sameColor(json->getBackGroundImageColor(), ccc3(255, 255, 255)));
    EXPECT_EQ(json->getBackGroundImageOpacity(), 255);
    EXPECT_EQ(json->getLayoutType(), ui::LAYOUT_ABSOLUTE);

    ui::Layout *binary = read<ui::Layout>(true, "Panel", "{}");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->getBackGroundColorType(), ui::LAYOUT_COLOR_NONE);
    EXPECT_TRUE(sameColor(binary->getBackGroundColor(), ccc3(0, 0, 0)));
    EXPECT_TRUE(sameColor(binary->getBackGroundEndColor(), ccc3(0, 0, 0)));
    EXPECT_TRUE(binary->getBackGroundColorVector().equals(CCPointZero));
    EXPECT_EQ(binary->getBackGroundColorOpacity(), 0);
    EXPECT_TRUE(sameColor(binary->getBackGroundImageColor(), ccc3(255, 255, 255)));
    EXPECT_EQ(binary->getLayoutType(), ui::LAYOUT_ABSOLUTE);

    // The JSON defaults follow the class.
    const struct {
        const char *classname;
        ccColor3B color;
        ccColor3B end;
    } classes[] = {
        {"PageView", ccc3(150, 150, 100), ccc3(255, 150, 100)},
        {"ListView", ccc3(150, 150, 255), ccc3(150, 150, 255)},
        {"ScrollView", ccc3(255, 150, 100), ccc3(255, 150, 100)},
    };
    // The start colour has no column in the table because it is white for all three classes.
    // PageView is the row that needs separate fill and end columns: its fill is (150, 150, 100)
    // and its end colour (255, 150, 100), so a reader that reused one for the other would fail
    // here.
    for (const auto &c : classes) {
        ui::Layout *panel = read<ui::Layout>(false, c.classname, "{}");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(sameColor(panel->getBackGroundColor(), c.color)) << c.classname;
        EXPECT_TRUE(sameColor(panel->getBackGroundEndColor(), c.end)) << c.classname;
        EXPECT_TRUE(sameColor(panel->getBackGroundStartColor(), ccc3(255, 255, 255))) << c.classname;
    }
}

TEST_F(ContainerReaderTest, PanelKeysInBothForms)
{
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        // The colour keys tint the background image one by one; the panel's own colour needs all three.
        ui::Layout *panel = read<ui::Layout>(binary, "Panel", R"({"colorR": 10})");
        ASSERT_NE(panel, nullptr);
        // The two absent channels count as 255, so a lone red of 10 gives (10, 255, 255) in both
        // forms.
        EXPECT_TRUE(sameColor(panel->getBackGroundImageColor(), ccc3(10, 255, 255)));
        // Only JSON waits for all three channels before it colours the panel itself. In binary the
        // single red key is already enough, with 255 in the other two channels.
        EXPECT_TRUE(sameColor(panel->getColor(), binary ? ccc3(10, 255, 255) : ccc3(255, 255, 255)));

        panel = read<ui::Layout>(binary, "Panel", R"({"adaptScreen": true, "width": 100, "height": 30})");
        ASSERT_NE(panel, nullptr);
        // adaptScreen wins over the size keys: the 100 x 30 given beside it must leave no trace.
        EXPECT_TRUE(panel->getSize().equals(CCDirector::sharedDirector()->getWinSize()));

        panel = read<ui::Layout>(binary, "Panel", R"({"backGroundScale9Enable": false, "capInsetsX": 3,
            "capInsetsY": 3, "capInsetsWidth": 4, "capInsetsHeight": 4})");
        ASSERT_NE(panel, nullptr);
        // The insets are ignored while nine-slice is off, although all four are present.
        EXPECT_TRUE(panel->getBackGroundImageCapInsets().equals(CCRectZero));
        panel = read<ui::Layout>(binary, "Panel", R"({"backGroundScale9Enable": true, "capInsetsX": 3})");
        ASSERT_NE(panel, nullptr);
        // Absent inset parts differ by form: width and height count as 1 in JSON and 0 in binary,
        // while the absent y is 0 in both.
        EXPECT_TRUE(panel->getBackGroundImageCapInsets().equals(binary ? CCRect(3, 0, 0, 0) : CCRect(3, 0, 1, 1)));

        panel = read<ui::Layout>(binary, "Panel", R"({"colorType": 2, "bgStartColorR": 1, "bgEndColorB": 2,
            "bgColorOpacity": 300, "vectorX": 1, "vectorY": 0, "layoutType": 1, "clipAble": true})");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getBackGroundColorType(), ui::LAYOUT_COLOR_GRADIENT);
        EXPECT_EQ(panel->getBackGroundStartColor().r, 1);
        EXPECT_EQ(panel->getBackGroundEndColor().b, 2);
        // The opacity is kept in a byte, so 300 wraps instead of stopping at 255: 300 - 256 = 44.
        EXPECT_EQ(panel->getBackGroundColorOpacity(), 44);
        EXPECT_TRUE(panel->getBackGroundColorVector().equals(CCPoint(1, 0)));
        EXPECT_EQ(panel->getLayoutType(), ui::LAYOUT_LINEAR_VERTICAL);
        EXPECT_TRUE(panel->isClippingEnabled());
    }
}

TEST_F(ContainerReaderTest, ScrollAndListSettings)
{
    // Without an inner size: 200 x 200 in JSON; 0 x 0 in binary, which the view raises to its own size.
    ui::ScrollView *scroll = read<ui::ScrollView>(false, "ScrollView", R"({"width": 50, "height": 40})");
    ASSERT_NE(scroll, nullptr);
    // 200 x 200 is already larger than the 50 x 40 view, so the JSON default survives unchanged.
    EXPECT_TRUE(scroll->getInnerContainerSize().equals(CCSize(200, 200)));
    EXPECT_EQ(scroll->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL);
    // The number 1 has to work as a true flag for bounceEnable here, not only the literal true.
    scroll = read<ui::ScrollView>(true, "ScrollView", R"({"width": 50, "height": 40, "direction": 2, "bounceEnable": 1})");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->getInnerContainerSize().equals(CCSize(50, 40)));
    EXPECT_EQ(scroll->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_TRUE(scroll->isBounceEnabled());

    // Fractions are cut off, not rounded: 2.9 becomes 2, which is horizontal, where rounding would
    // give 3.
    scroll = read<ui::ScrollView>(false, "ScrollView", R"({"direction": 2.9})");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    // Far outside the int range the truncation saturates, and the view keeps its own direction.
    const ui::SCROLLVIEW_DIR ownScroll = ui::ScrollView::create()->getDirection();
    // Both values lie beyond the int range, whose upper end is 2147483647. The expected direction
    // is taken from a fresh view, so the test still holds if the widget's own default changes.
    for (const char *huge : {R"({"direction": 3e9})", R"({"direction": -3e9})"}) {
        scroll = read<ui::ScrollView>(false, "ScrollView", huge);
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->getDirection(), ownScroll) << huge;
    }

    // A list without "direction" ends horizontal in JSON and keeps its own in binary.
    const ui::SCROLLVIEW_DIR ownDirection = ui::ListView::create()->getDirection();
    // The own gravity is needed for the binary case only; JSON without the key is expected to set
    // the top gravity explicitly.
    const ui::ListViewGravity ownGravity = ui::ListView::create()->getGravity();
    ui::ListView *list = read<ui::ListView>(false, "ListView", R"({"itemMargin": 4})");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_EQ(list->getGravity(), ui::LISTVIEW_GRAVITY_TOP);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 4);
    list = read<ui::ListView>(true, "ListView", R"({"itemMargin": 4})");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ownDirection);
    EXPECT_EQ(list->getGravity(), ownGravity);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 4);
    // The key "gravity" occurs twice. The 3 inside layoutParameter belongs to that nested object
    // and must not replace the list's own 5, which is the vertical centre.
    list = read<ui::ListView>(true, "ListView", R"({"direction": 1, "gravity": 5, "layoutParameter": {"type": 1, "gravity": 3}})");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL);
    EXPECT_EQ(list->getGravity(), ui::LISTVIEW_GRAVITY_CENTER_VERTICAL);
}

// Values outside the tables: the panel shows no colour layer, the layout type, direction and gravity stay
// the widgets' own; the tree still lays out, scrolls and draws.
TEST_F(ContainerReaderTest, ValuesOutsideTheTablesAreHarmless)
{
    const std::string options = R"({"width": 60, "height": 40, "colorType": 7, "layoutType": -1, "direction": 9,
                                    "gravity": 40, "innerWidth": 100, "innerHeight": 100})";
    const char *children = R"([{"classname": "Panel", "options": {"width": 10, "height": 10}},
                               {"classname": "Panel", "options": {"width": 10, "height": 10}}])";
    // One text serves both forms, so any difference in the outcome comes from the reader and not
    // from the input.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        const std::string layout = uitest::layoutOf("ListView", options, children);
        Widget *root = binary ? loadBinary(layout) : loadJson(layout);
        ui::ListView *list = dynamic_cast<ui::ListView *>(root);
        // A dynamic_cast of null is null, so this one assertion covers a failed load as well as a
        // root of another class.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getBackGroundColorType(), ui::LAYOUT_COLOR_NONE);
        EXPECT_EQ(list->getGravity(), ui::ListView::create()->getGravity());
        // Both child panels must have become list items, not just plain children; otherwise the
        // scroll and the frames below would have no items to lay out.
        EXPECT_EQ(list->getItems()->count(), 2u);
        group->addWidget(list);
        list->jumpToBottom();
        frames(0.1);
        // Taken off the group so that the second pass scrolls and draws its own list alone.
        list->removeFromParent();
    }
}

// A layout on which both forms agree (every key given, nine-slice sizes equal to the sizes) draws the
// same image from JSON and from binary: one golden for both.
TEST_F(ContainerReaderTest, BothFormsDrawTheSameLayout)
{
    // Written before either load because the layout refers to the image by its bare file name.
    uitest::writeQuadrants(scratch, "quad.png", 8, 8);
    // Keys such as the background colours and bgColorOpacity must not be dropped from this text:
    // their defaults differ between the forms, for example opacity 100 in JSON and 0 in binary,
    // and the captures would no longer agree.
    const std::string panel = R"({"name": "bg", "width": 100, "height": 60, "x": 10, "y": 10, "adaptScreen": false,
        "colorType": 2, "bgStartColorR": 255, "bgStartColorG": 255, "bgStartColorB": 0, "bgEndColorR": 0,
        "bgEndColorG": 0, "bgEndColorB": 255, "bgColorR": 0, "bgColorG": 0, "bgColorB": 0, "bgColorOpacity": 255,
        "vectorX": 0, "vectorY": -1, "colorR": 255, "colorG": 255, "colorB": 255, "opacity": 255,
        "anchorPointX": 0, "anchorPointY": 0, "backGroundScale9Enable": false, "layoutType": 0, "clipAble": true,
        "sizePercentX": 0, "sizePercentY": 0, "positionPercentX": 0, "positionPercentY": 0})";
    // Insets of 2, 2, 4, 4 in the 8 x 8 image leave a border of 2 on each side, since 8 - 2 - 4 =
    // 2. Centred on (50, 30) at 30 x 20, the image covers x 35 to 65 and y 20 to 40, well inside
    // the clipping panel of 100 x 60.
    const std::string image = R"({"name": "img", "width": 30, "height": 20, "x": 50, "y": 30, "ignoreSize": false,
        "scale9Enable": true, "scale9Width": 30, "scale9Height": 20, "capInsetsX": 2, "capInsetsY": 2,
        "capInsetsWidth": 4, "capInsetsHeight": 4, "colorR": 255, "colorG": 255, "colorB": 255, "opacity": 255,
        "anchorPointX": 0.5, "anchorPointY": 0.5, "fileNameData": {"path": "quad.png", "plist": "", "resourceType": 0},
        "sizePercentX": 0, "sizePercentY": 0, "positionPercentX": 0, "positionPercentY": 0})";
    const std::string layout = uitest::layoutOf("Panel", panel, R"([{"classname": "ImageView", "options": )" + image + "}]");
    // Indexed by the loop's flag: 0 holds the JSON capture, 1 the binary one.
    host::RgbaImage shots[2];
    for (bool binary : {false, true}) {
        SCOPED_TRACE(form(binary));
        Widget *root = binary ? loadBinary(layout) : loadJson(layout);
        ASSERT_NE(root, nullptr);
        group->addWidget(root);
        frame();
        shots[binary] = capture();
        // The root must go before the next pass, or the binary capture would show both layouts on
        // top of each other.
        root->removeFromParent();
    }
    // The forms are compared with each other first; the golden then needs to be checked for the
    // JSON capture only.
    EXPECT_TRUE(testsupport::imagesMatch(shots[1], shots[0], 0, "ui_reader_forms"));
    EXPECT_TRUE(testsupport::matchesGolden(shots[0], "ui/reader_forms.png", 2));
}

} // namespace
