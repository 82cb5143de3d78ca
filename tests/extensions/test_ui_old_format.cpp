// Layouts older than version 250: the class table with its old names, each widget's own keys, the common
// and colour keys with their per-type anchors, plain texture names by "useMergedTexture", cell sizes in
// pixels, and a fixture whose whole tree is compared with a golden description.
#include "UiReaderTestSupport.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CCDirector.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetPropertiesReader.h"
#include "cocoa/CCArray.h"
#include "base_nodes/CCAtlasNode.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

// An old-format layout (no "version") of a 10 x 10 panel holding the children.
std::string oldLayout(const std::string &children)
{
    // The children text is spliced in as it stands, so it must already be a whole JSON array with
    // its brackets. The two closing braces after it end the tree and then the document.
    return R"({"designWidth": 480, "designHeight": 320, "textures": ["a/gui_sheet.plist"],
        "widgetTree": {"classname": "Panel", "options": {"width": 10, "height": 10}, "children": )" + children + "}}";
}

// Only the class name is quoted here. The options must be a complete JSON object, "{}" at the
// least, and nothing is escaped.
std::string record(const std::string &classname, const std::string &options)
{
    return R"({"classname": ")" + classname + R"(", "options": )" + options + "}";
}

// Returns null for a null parent, a parent without a child array, an index past the end, or a
// child that is not a Widget. Tests can therefore pass a failed load straight in and assert on the
// result alone.
Widget *childAt(Widget *parent, unsigned index)
{
    if (!parent || !parent->getChildren() || parent->getChildrenCount() <= index)
        return nullptr;
    return dynamic_cast<Widget *>(parent->getChildren()->objectAtIndex(index));
}

// One line per widget, children indented below their parent: what the tree golden compares.
void describe(Widget *widget, int depth, std::ostringstream &out)
{
    // snprintf cuts the common part at 511 characters. The widget-specific texts are streamed
    // afterwards, so they have no such limit.
    char line[512];
    const ccColor3B color = widget->getColor();
    // "%*s" with an empty string pads to depth * 2 columns: a widget at depth 2 starts after four
    // spaces.
    std::snprintf(line, sizeof line, "%*s%s \"%s\" tag %d pos (%g, %g) size (%g, %g) anchor (%g, %g) colour (%d, %d, %d)%s",
                  depth * 2, "", widget->getDescription().c_str(), widget->getName(), widget->getTag(),
                  widget->getPosition().x, widget->getPosition().y, widget->getSize().width, widget->getSize().height,
                  widget->getAnchorPoint().x, widget->getAnchorPoint().y, color.r, color.g, color.b,
                  widget->isVisible() ? "" : " hidden");
    out << line;
    // These are separate tests, not an else chain, so a widget that matches several types gets
    // every matching suffix, in this fixed order. Changing the order or the wording means changing
    // the golden tree too.
    if (auto *scroll = dynamic_cast<ui::ScrollView *>(widget))
        out << " inner (" << scroll->getInnerContainerSize().width << ", " << scroll->getInnerContainerSize().height
            << ") direction " << scroll->getDirection() << " bounce " << scroll->isBounceEnabled();
    if (auto *panel = dynamic_cast<ui::Layout *>(widget))
        out << " clip " << panel->isClippingEnabled() << " colourType " << panel->getBackGroundColorType();
    if (auto *label = dynamic_cast<ui::Label *>(widget))
        out << " text \"" << label->getStringValue() << "\" font " << label->getFontSize();
    if (auto *atlas = dynamic_cast<ui::LabelAtlas *>(widget))
        out << " atlas \"" << atlas->getStringValue() << "\"";
    if (auto *slider = dynamic_cast<ui::Slider *>(widget))
        out << " percent " << slider->getPercent();
    if (auto *field = dynamic_cast<ui::TextField *>(widget))
        out << " placeholder \"" << field->getPlaceHolder() << "\" limit " << field->isMaxLengthEnabled() << " "
            << field->getMaxLength() << " password " << field->isPasswordEnabled();
    out << "\n";
    // A scroll view's widgets live in its inner container.
    Widget *holder = widget;
    if (auto *scroll = dynamic_cast<ui::ScrollView *>(widget))
        holder = scroll->getInnerContainer();
    // The child array may be null, so it is checked before the count. Children that are not
    // widgets are skipped without a line.
    for (unsigned i = 0; holder->getChildren() && i < holder->getChildrenCount(); ++i)
        if (Widget *child = childAt(holder, i))
            describe(child, depth + 1, out);
}

class OldFormatTest : public uitest::UiReaderTest
{
protected:
    // The layouts written by a test sit in the scratch directory: the sheet they name goes beside them.
    void SetUp() override
    {
        // An override replaces the base set-up, so it has to be called explicitly.
        UiReaderTest::SetUp();
        // copy_file does not create directories, so "a" must exist before the loop runs.
        std::filesystem::create_directories(scratch.path("a"));
        // The names keep their "a/" prefix on both sides, which makes the "a/gui_sheet.plist"
        // written by oldLayout resolve next to the layout file.
        for (const char *name : {"a/gui_sheet.png", "a/gui_sheet.plist"})
            std::filesystem::copy_file(testsupport::fixturePath(std::string("ui/") + name), scratch.path(name));
    }

    // Takes the children array only and wraps it in the 10 x 10 panel, so the widget under test is
    // childAt(root, 0) and not the root itself.
    Widget *loadOld(const std::string &children) { return loadJson(oldLayout(children), "old.json"); }
    // Read after a load, this is the prefix that the reader puts before a plain texture name to
    // form its cache key.
    std::string base() const { return GUIReader::shareReader()->getFilePath(); }
};

TEST_F(OldFormatTest, TheFixtureBuildsTheGoldenTree)
{
    Widget *root = GUIReader::shareReader()->widgetFromJsonFile("ui/old_layout.json");
    ASSERT_NE(root, nullptr);
    std::ostringstream tree;
    describe(root, 0, tree);
    // If the golden cannot be opened, the expected text stays empty. The tree has at least the
    // root's line, so the test then fails instead of passing on nothing.
    std::ifstream golden(testsupport::fixturePath("ui/old_layout.tree"));
    std::stringstream expected;
    expected << golden.rdbuf();
    // Prints the tree as plain lines before the comparison below reports the difference, so that a
    // wanted change can be copied into the golden.
    if (expected.str() != tree.str())
        ADD_FAILURE() << "the tree read:\n" << tree.str();
    EXPECT_EQ(tree.str(), expected.str());
    // A tree can describe itself correctly and still break when drawn. One visit covers that;
    // there is nothing to compare, it only has to return.
    root->visit();
}

TEST_F(OldFormatTest, ClassTableAndUnknownClasses)
{
    // Five records go in, and the second has a class the table does not know. The later ones move
    // up by one, so the text area is child 1 and the clipping panel is child 3.
    Widget *root = loadOld("[" + record("TextButton", R"({"text": "Go"})") + "," +
                           record("Nothing", "{}") + "," + record("TextArea", R"({"text": "Hi"})") + "," +
                           record("DragPanel", R"({"clipAble": false})") + "," +
                           record("Panel", R"({"clipAble": true})") + "]");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 4u) << "the unknown class makes no widget; its siblings attach";
    auto *button = dynamic_cast<ui::Button *>(childAt(root, 0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "Go");
    auto *label = dynamic_cast<ui::Label *>(childAt(root, 1));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "Hi");
    auto *drag = dynamic_cast<ui::ScrollView *>(childAt(root, 2));
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->isClippingEnabled()) << "a scroll view clips whatever the file says";
    auto *panel = dynamic_cast<ui::Layout *>(childAt(root, 3));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isClippingEnabled());

    // Anchors by widget type; "colorR" absent with G and B 0.
    EXPECT_TRUE(button->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    // Neither record has an anchor key, so both values are the per-type defaults: the centre for a
    // button, the lower left corner for a panel.
    EXPECT_TRUE(panel->getAnchorPoint().equals(CCPointZero));
    // Each key falls back by itself. The missing "colorR" reads as 255 beside the given zeros,
    // which makes the label pure red, and the missing anchor X stays at 0.5 beside the given Y of
    // 1.
    root = loadOld("[" + record("Label", R"({"colorG": 0, "colorB": 0, "anchorPointY": 1})") + "]");
    ASSERT_NE(childAt(root, 0), nullptr);
    const ccColor3B color = childAt(root, 0)->getColor();
    EXPECT_EQ(color.r, 255);
    EXPECT_EQ(color.g, 0);
    EXPECT_EQ(color.b, 0);
    EXPECT_TRUE(childAt(root, 0)->getAnchorPoint().equals(CCPoint(0.5f, 1)));
}

TEST_F(OldFormatTest, DeepNestingStopsAtTheTreeLimit)
{
    // Built from the inside out: each turn wraps the text so far as the only child of a new panel.
    // With the innermost panel that makes 401 levels, and the layout's own root adds one more.
    std::string tree = record("Panel", "{}");
    for (int i = 0; i < 400; ++i)
        tree = R"({"classname": "Panel", "options": {}, "children": [)" + tree + "]}";
    Widget *root = loadOld("[" + tree + "]");
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Follows the first child down until childAt returns null. The root counts as 1.
    for (Widget *node = root; node; node = childAt(node, 0))
        ++depth;
    // Only an upper bound is checked: the levels below the limit are dropped, but the load itself
    // must still give a root.
    EXPECT_LE(depth, WidgetPropertiesReader::kMaxTreeDepth + 2);
}

TEST_F(OldFormatTest, PlainTextureNamesByMergedTexture)
{
    // The same "normal" key is read in two ways. With the flag set the name is a frame of the
    // sheet listed under "textures"; without it the name is an image file beside the layout.
    Widget *root = loadOld("[" + record("Button", R"({"normal": "gui_frame", "useMergedTexture": true})") + "," +
                           record("Button", R"({"normal": "a/gui_sheet.png", "useMergedTexture": false})") + "]");
    ASSERT_NE(root, nullptr);
    auto *merged = dynamic_cast<ui::Button *>(childAt(root, 0));
    auto *file = dynamic_cast<ui::Button *>(childAt(root, 1));
    ASSERT_NE(merged, nullptr);
    ASSERT_NE(file, nullptr);
    // The frame is in the cache because loading the layout also loaded its plist, so this lookup
    // has to come after loadOld.
    CCSpriteFrame *frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("gui_frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(static_cast<CCSprite *>(merged->getNormalRenderer())->isFrameDisplayed(frame));
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->textureForKey((base() + "a/gui_sheet.png").c_str());
    ASSERT_NE(texture, nullptr) << "loaded as base path + name";
    // Comparing pointers shows that the button uses the very texture cached under the full path,
    // not a second copy.
    EXPECT_EQ(static_cast<CCSprite *>(file->getNormalRenderer())->getTexture(), texture);
}

TEST_F(OldFormatTest, CellSizesAreDividedByTheContentScaleFactor)
{
    CCDirector *director = CCDirector::sharedDirector();
    // The director is shared by all tests in the process, so its scale factor has to be put back
    // after each case.
    const float saved = director->getContentScaleFactor();
    // The cases cover division, truncation and unusable scales. 24 / 2 gives 12, and 25.9 / 2 =
    // 12.95 is cut to 12, not rounded to 13. Scales of 0 and -1 leave 24 undivided, as a scale of
    // 1 does.
    const struct {
        float scale;
        // Kept as text so that it goes into the JSON exactly as written, with or without a
        // fraction.
        const char *width;
        unsigned expected;
    } kCases[] = {{2, "24", 12}, {1, "24", 24}, {2, "25.9", 12}, {0, "24", 24}, {-1, "24", 24}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + c.width);
        director->setContentScaleFactor(c.scale);
        Widget *root = loadOld("[" + record("LabelAtlas", std::string(R"({"stringValue": "1", "charMapFile": "a/gui_sheet.png",
            "itemHeight": 16, "startCharMap": "0", "itemWidth": )") + c.width + "}") + "]");
        // Restored before the first assertion: a failing ASSERT leaves the test at once and would
        // otherwise hand the changed scale to the tests that follow.
        director->setContentScaleFactor(saved);
        auto *atlas = dynamic_cast<ui::LabelAtlas *>(childAt(root, 0));
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(static_cast<CCAtlasNode *>(atlas->getVirtualRenderer())->getItemWidth(), c.expected);
    }
    // A missing key leaves the atlas label with its defaults.
    Widget *root = loadOld("[" + record("LabelAtlas", R"({"stringValue": "1", "charMapFile": "a/gui_sheet.png",
        "itemHeight": 16, "itemWidth": 8})") + "]");
    auto *atlas = dynamic_cast<ui::LabelAtlas *>(childAt(root, 0));
    ASSERT_NE(atlas, nullptr);
    // The key left out is "startCharMap". Its absence holds back the whole atlas set-up, so even
    // the given "stringValue" of "1" is not applied.
    EXPECT_STREQ(atlas->getStringValue(), "");
}

TEST_F(OldFormatTest, SizesLimitsAndNineSlices)
{
    // Each record pairs a setting with something that should cancel it: a bar length without a bar
    // texture, a maximum length with its switch off, and a nine-slice width without its height.
    // The last button has both nine-slice sizes and is the one that takes them.
    Widget *root = loadOld("[" +
        record("Slider", R"({"ignoreSize": false, "width": 77, "height": 9, "barTextureScale9Enable": true, "length": 150})") + "," +
        record("TextField", R"({"maxLengthEnable": false, "maxLength": 5})") + "," +
        record("Button", R"({"ignoreSize": false, "width": 40, "height": 20, "scale9Enable": true, "scale9Width": 90})") + "," +
        record("Button", R"({"ignoreSize": false, "width": 40, "height": 20, "scale9Enable": true, "scale9Width": 90, "scale9Height": 50})") + "]");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 4u);
    EXPECT_TRUE(childAt(root, 0)->getSize().equals(CCSize(77, 9))) << "no bar, no length applied";
    auto *field = dynamic_cast<ui::TextField *>(childAt(root, 1));
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isMaxLengthEnabled());
    // The given 5 is not stored while "maxLengthEnable" is false, so the field keeps a limit of 0.
    EXPECT_EQ(field->getMaxLength(), 0);
    // A nine-slice width alone is ignored and the common 40 x 20 stands. With both values present,
    // as in the next button, 90 x 50 replaces it.
    EXPECT_TRUE(childAt(root, 2)->getSize().equals(CCSize(40, 20)));
    EXPECT_TRUE(childAt(root, 3)->getSize().equals(CCSize(90, 50)));
}

} // namespace
