// The widget tree builder of current-format layouts: class names and the readers they map to, pages,
// list items and child widgets, records that make no widget, binary records of every shape, and trees
// nested far deeper than any editor writes.
#include "Studio/Reader/WidgetPropertiesReader.h"

#include "UiReaderTestSupport.h"
#include "support/ImageCompare.h"
#include "support/StudioWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetReader/WidgetReader.h"
#include "cocoa/CCArray.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

class CustomList : public ui::ListView
{
public:
    static CCObject *createInstance() { return make<CustomList>(); }
    template <class T> static T *make()
    {
        T *widget = new T();
        widget->init();
        widget->autorelease();
        return widget;
    }
};
class CustomPages : public ui::PageView
{
public:
    static CCObject *createInstance() { return CustomList::make<CustomPages>(); }
};
class CustomPanel : public ui::Layout
{
public:
    static CCObject *createInstance() { return CustomList::make<CustomPanel>(); }
};
class CustomWidget : public Widget
{
public:
    static CCObject *createInstance() { return CustomList::make<CustomWidget>(); }
};

class TreeBuilderTest : public uitest::UiReaderTest
{
protected:
    void SetUp() override
    {
        UiReaderTest::SetUp();
        static ObjectFactory::TInfo types[] = {
            {"TestCustomList", &CustomList::createInstance},
            {"TestCustomPages", &CustomPages::createInstance},
            {"TestCustomPanel", &CustomPanel::createInstance},
            {"TestCustomWidget", &CustomWidget::createInstance},
        };
        (void)types;
    }

    // Names, or class descriptions for widgets whose reader does not set names.
    std::string names(CCArray *widgets, bool classes = false)
    {
        std::string out;
        for (unsigned int i = 0; widgets && i < widgets->count(); ++i) {
            Widget *widget = static_cast<Widget *>(widgets->objectAtIndex(i));
            out += std::string(out.empty() ? "" : ",") + (classes ? widget->getDescription() : widget->getName());
        }
        return out;
    }

    WidgetPropertiesReader0300 builder;
};

TEST_F(TreeBuilderTest, ClassNamesMapToWidgetsAndReaders)
{
    EXPECT_NE(dynamic_cast<ui::Layout *>(builder.createGUI("Panel")), nullptr);
    EXPECT_NE(dynamic_cast<ui::Label *>(builder.createGUI("TextArea")), nullptr);
    EXPECT_NE(dynamic_cast<ui::Button *>(builder.createGUI("TextButton")), nullptr);
    EXPECT_EQ(builder.createGUI("NoSuchWidget"), nullptr);
    EXPECT_EQ(builder.getWidgetReaderClassName("Panel"), "LayoutReader");
    EXPECT_EQ(builder.getWidgetReaderClassName("TextArea"), "LabelReader");
    EXPECT_EQ(builder.getWidgetReaderClassName("TextButton"), "ButtonReader");
    EXPECT_EQ(builder.getWidgetReaderClassName("Slider"), "SliderReader");

    const struct {
        const char *classname;
        const char *reader;
    } custom[] = {
        {"TestCustomList", "ListViewReader"}, {"TestCustomPages", "PageViewReader"},
        {"TestCustomPanel", "LayoutReader"},  {"TestCustomWidget", "WidgetReader"},
        {"ScrollView", "ScrollViewReader"},  {"LabelAtlas", "LabelAtlasReader"},
        {"LabelBMFont", "LabelBMFontReader"}, {"Label", "LabelReader"},
    };
    for (const auto &c : custom)
        EXPECT_EQ(builder.getWidgetReaderClassName(builder.createGUI(c.classname)), c.reader) << c.classname;
    EXPECT_EQ(builder.getWidgetReaderClassName(static_cast<Widget *>(nullptr)), "");
    EXPECT_NE(builder.createWidgetReaderProtocol("WidgetReader"), nullptr);
    EXPECT_EQ(builder.createWidgetReaderProtocol("Button"), nullptr);
}

// The same tree from the JSON fixture and from its binary twin.
TEST_F(TreeBuilderTest, PagesItemsAndChildrenAreAttachedInOrder)
{
    std::ifstream in(fixtureRoot + "ui/a/pages.json");
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(json.empty());
    const unsigned int readerCount = WidgetReader::getInstance()->retainCount();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "JSON");
        Widget *root = binary ? loadBinary(json) : GUIReader::shareReader()->widgetFromJsonFile("ui/a/pages.json");
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(names(root->getChildren(), true), "PageView,ListView");

        // Three panels are three pages; the button among them is no page and no child.
        auto *pages = static_cast<ui::PageView *>(root->getChildren()->objectAtIndex(0));
        EXPECT_EQ(names(pages->getPages(), true), "Layout,Layout,Layout");
        EXPECT_EQ(pages->getChildrenCount(), 3u);

        auto *list = static_cast<ui::ListView *>(root->getChildren()->objectAtIndex(1));
        EXPECT_EQ(names(list->getItems(), true), "Button,Label");
    }
    // A class name naming a reader made no widget and left the reader as it was.
    EXPECT_EQ(WidgetReader::getInstance()->retainCount(), readerCount);
}

TEST_F(TreeBuilderTest, BinaryRecordsOfEveryShape)
{
    // "children" that is no array adds nothing; elements that are no objects are skipped.
    Widget *root = loadBinary(uitest::layoutOf("Panel", "{}", R"({"classname": "Panel"})"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root = loadBinary(uitest::layoutOf("Panel", "{}",
                                       R"([1, "Panel", {"classname": "TestPlainWidget", "options": {"name": "kept"}}, [],
                                           {"classname": "", "options": {"name": "empty"}}, {"options": {}}])"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(names(root->getChildren()), "kept");
    // A record without options still makes its widget; a root with an empty class name makes none.
    root = loadBinary(R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel"}})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(loadBinary(uitest::layoutOf("", "{}")), nullptr);
    EXPECT_EQ(loadBinary(R"({"version": "1.2.0.0", "widgetTree": [{"classname": "Panel"}]})"), nullptr);
    // A later "classname" replaces the earlier one.
    root = loadBinary(R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel", "classname": "Button"}})");
    EXPECT_NE(dynamic_cast<ui::Button *>(root), nullptr);
}

TEST_F(TreeBuilderTest, RecordsWithoutAWidgetAreSkipped)
{
    Widget *root = loadJson(uitest::layoutOf("Panel", "{}",
                                             R"([{"options": {"name": "nameless"}}, {"classname": 5},
                                                 {"classname": "CCComRender"}, {"classname": "TestPlainWidget", "options": {"name": "kept"}},
                                                 "not a record", {"classname": "NoSuchWidget", "children": [
                                                     {"classname": "Panel", "options": {"name": "orphan"}}]}])"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(names(root->getChildren()), "kept");
    EXPECT_EQ(loadJson(uitest::layoutOf("WidgetReader", "{}")), nullptr);
    EXPECT_EQ(loadJson(R"({"version": "1.2.0.0", "designWidth": 1, "designHeight": 1})"), nullptr);
}

// Nesting far beyond any editor layout neither exhausts the stack while parsing nor while building:
// the tree stops at the builder's depth.
TEST_F(TreeBuilderTest, DeepNestingIsCutAtTheBuildersDepth)
{
    const int depth = 20000;
    std::string tree;
    for (int i = 0; i < depth; ++i)
        tree += R"({"classname": "Panel", "options": {}, "children": [)";
    for (int i = 0; i < depth; ++i)
        tree += "]}";
    Widget *root = loadJson(R"({"version": "1.2.0.0", "designWidth": 1, "designHeight": 1, "widgetTree": )" + tree + "}");
    ASSERT_NE(root, nullptr);
    int levels = 1;
    for (Widget *at = root; at->getChildrenCount() > 0; ++levels)
        at = static_cast<Widget *>(at->getChildren()->objectAtIndex(0));
    EXPECT_EQ(levels, WidgetPropertiesReader::kMaxTreeDepth + 1);

    // Unbalanced text: no tree, no crash.
    EXPECT_EQ(loadJson(R"({"version": "1.2.0.0", "widgetTree": )" + tree.substr(0, tree.size() / 2)), nullptr);
}

// The custom step finds nothing registered and reports nothing.
TEST_F(TreeBuilderTest, CustomPropertiesOfACustomClass)
{
    Widget *read = loadJson(uitest::layoutOf("TestCustomPanel", R"({"name": "c", "customProperty": "{\"a\": 1}"})"));
    ASSERT_NE(dynamic_cast<CustomPanel *>(read), nullptr);
    read = loadBinary(uitest::layoutOf("TestCustomWidget", R"({"name": "c", "customProperty": "not json"})"));
    ASSERT_NE(dynamic_cast<CustomWidget *>(read), nullptr);
    EXPECT_STREQ(read->getName(), "c");
    EXPECT_TRUE(GUIReader::shareReader()->getParseObjectMap().empty());
    EXPECT_TRUE(GUIReader::shareReader()->getParseCallBackMap().empty());
}

} // namespace

namespace {

// The layout fuzz targets' seeds: the fixture layouts, and their binary twins written by the container
// writer (again with VANTOR_UPDATE_GOLDENS=1). Each twin builds the tree its JSON builds.
TEST_F(TreeBuilderTest, TheBinaryFuzzSeedsAreTheFixturesTwins)
{
    const std::string corpus = fixtureRoot + "../../fuzz/corpus/";
    for (const char *name : {"panel", "pages", "reader_layout", "reader_scrollview", "reader_listview",
                             "reader_pageview", "reader_button", "reader_checkbox", "reader_imageview",
                             "reader_slider", "reader_loadingbar", "reader_label", "reader_labelatlas",
                             "reader_labelbmfont", "reader_textfield"}) {
        SCOPED_TRACE(name);
        std::ifstream in(fixtureRoot + "ui/a/" + name + ".json");
        const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string seed = corpus + "fuzz_ui_layout_binary/" + name + ".csb";
        if (testsupport::updatingGoldens()) {
            testsupport::StudioContainer written = testsupport::StudioWriter().write(json);
            std::ofstream(seed, std::ios::binary).write(written.data(), written.size());
        }
        std::ifstream jsonSeed(corpus + "fuzz_ui_layout_json/" + name + ".json");
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(jsonSeed)), std::istreambuf_iterator<char>()), json);

        Widget *fromJson = loadJson(json);
        Widget *fromBinary = GUIReader::shareReader()->widgetFromBinaryFile(seed.c_str());
        ASSERT_NE(fromJson, nullptr);
        ASSERT_NE(fromBinary, nullptr);
        EXPECT_EQ(fromBinary->getDescription(), fromJson->getDescription());
        EXPECT_EQ(names(fromBinary->getChildren(), true), names(fromJson->getChildren(), true));
    }
}

} // namespace
