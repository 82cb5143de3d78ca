// The UI layout entry: version numbers, the reader chosen by version, missing and unreadable files,
// design sizes and the zero-size root, the base path and the sprite sheets a layout lists, and the UI
// animations handed to the action manager, for JSON layouts and their binary twins.
#include "Studio/Reader/GUIReader.h"

#include "UiReaderTestSupport.h"
#include "support/StudioWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CCDirector.h"
#include "Studio/Action/CCActionManager.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

class GUIReaderTest : public uitest::UiReaderTest
{
protected:
    GUIReader *reader() { return GUIReader::shareReader(); }
    CCSize window() { return CCDirector::sharedDirector()->getWinSize(); }
};

TEST_F(GUIReaderTest, VersionTextsBecomeIntegers)
{
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"1.2.0.0", 1200}, {"0.2.5.0", 250}, {"0.2.4.9", 249}, {"1.2.0", 0}, {"1.10.0.0", 2000},
        {"", 0}, {"0.0.0.0", 0},
        // Fewer than three dots: the missing parts count 0.
        {"1.2.3xx", 1230}, {"1.2.0.0.7", 1200}, {"1234567", 1234567000}, {"0000250", 250000},
        // Parts saturate, and so does the sum.
        {"99999999999.0.0.0", INT_MAX}, {"2147483.647.0.0", INT_MAX}, {"-99999999999.0.0.0", INT_MIN},
        {"a.b.c.d.e", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reader()->getVersionInteger(c.text), c.value) << c.text;
}

TEST_F(GUIReaderTest, AMissingJsonFileSaysSoOnStandardOutput)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader()->widgetFromJsonFile("ui/missing.json"), nullptr);
    EXPECT_EQ(reader()->widgetFromJsonFile(writeFile("empty.json", "").c_str()), nullptr);
    EXPECT_EQ(reader()->widgetFromJsonFile(writeFile("zero.json", std::string("\0{}", 3)).c_str()), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("read json file[ui/missing.json] error!\n"), std::string::npos) << out;
    EXPECT_NE(out.find("read json file[" + scratch.path("empty.json") + "] error!\n"), std::string::npos);
    EXPECT_NE(out.find("read json file[" + scratch.path("zero.json") + "] error!\n"), std::string::npos);
    // A missing binary file says nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader()->widgetFromBinaryFile("ui/missing.csb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("error"), std::string::npos);
}

TEST_F(GUIReaderTest, OldLayoutsAndBadBinariesGiveNull)
{
    // JSON without a version, or below 250, goes to the old-format reader; the old format has no binary
    // form.
    EXPECT_NE(dynamic_cast<ui::Layout *>(reader()->widgetFromJsonFile("ui/old_format.json")), nullptr);
    EXPECT_NE(dynamic_cast<ui::Layout *>(
                  loadJson(R"({"version": "0.2.4.9", "widgetTree": {"classname": "Panel"}})")),
              nullptr);
    EXPECT_EQ(loadJson("this is no JSON"), nullptr);

    const std::string tree = R"("widgetTree": {"classname": "Panel", "options": {}})";
    EXPECT_EQ(loadBinary("{" + tree + "}"), nullptr);
    EXPECT_EQ(loadBinary(R"({"version": "0.2.4.9", )" + tree + "}"), nullptr);
    EXPECT_NE(loadBinary(R"({"version": "0.2.5.0", )" + tree + "}"), nullptr);
    // "version" counts only the first time it appears.
    EXPECT_EQ(loadBinary(R"({"version": "0.0.0.1", "version": "1.2.0.0", )" + tree + "}"), nullptr);
    // A root that is no object, and a container the loader refuses.
    EXPECT_EQ(loadBinary(R"("1.2.0.0")"), nullptr);
    testsupport::StudioContainer damaged = testsupport::StudioWriter().write(R"({"version": "1.2.0.0", )" + tree + "}");
    damaged.putU32(80, 0xfffffff0u);
    EXPECT_EQ(reader()->widgetFromBinaryFile(writeFile("damaged.csb", std::string(damaged.data(), damaged.size())).c_str()),
              nullptr);
    EXPECT_EQ(reader()->widgetFromBinaryFile(writeFile("short.csb", "abc").c_str()), nullptr);
}

TEST_F(GUIReaderTest, DesignSizesAreStoredPerFileAndGivenToAZeroSizeRoot)
{
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "JSON");
        GUIReader::purge();
        auto load = [&](const std::string &json) { return binary ? loadBinary(json, "l.csb") : loadJson(json, "l.json"); };
        const std::string name = scratch.path(binary ? "l.csb" : "l.json");

        Widget *root = load(uitest::layoutOf("Panel", "{}"));
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->getSize().equals(CCSize(480, 320)));
        EXPECT_TRUE(reader()->getFileDesignSize(name.c_str()).equals(CCSize(480, 320)));

        // A root with a size of its own keeps it.
        root = load(uitest::layoutOf("TestPlainWidget", R"({"ignoreSize": false, "width": 30, "height": 20})"));
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->getSize().equals(CCSize(30, 20)));

        // A second load overwrites the entry; 0 x 0 says so and stores the window's size.
        testing::internal::CaptureStdout();
        root = load(R"({"version": "1.2.0.0", "designWidth": 0, "designHeight": 0,
                        "widgetTree": {"classname": "Panel", "options": {}}})");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Read design size error!\n");
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->getSize().equals(CCSizeZero));
        EXPECT_TRUE(reader()->getFileDesignSize(name.c_str()).equals(window()));
    }
    EXPECT_TRUE(reader()->getFileDesignSize("never.json").equals(CCSizeZero));
    reader()->storeFileDesignSize("by/hand.json", CCSize(1.5f, 2.25f));
    EXPECT_TRUE(reader()->getFileDesignSize("by/hand.json").equals(CCSize(1.5f, 2.25f)));
    GUIReader::purge();
    EXPECT_TRUE(reader()->getFileDesignSize("by/hand.json").equals(CCSizeZero));
}

// Binary members take effect in file order: a design size after the tree is not the tree's.
TEST_F(GUIReaderTest, BinaryMembersCountInFileOrder)
{
    testing::internal::CaptureStdout();
    Widget *root = loadBinary(R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel", "options": {}},
                                  "designWidth": 480, "designHeight": 320})");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Read design size error!\n");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getSize().equals(CCSizeZero));
    // Non-finite texts count 0.
    testing::internal::CaptureStdout();
    root = loadBinary(R"({"version": "1.2.0.0", "designWidth": "nan", "designHeight": "inf",
                          "widgetTree": {"classname": "Panel", "options": {}}})");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Read design size error!\n");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getSize().equals(CCSizeZero));
}

TEST_F(GUIReaderTest, TheBasePathIsTheLayoutsDirectoryAndItsSheetsLoadFromThere)
{
    CCSpriteFrameCache *frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    ASSERT_EQ(frames->spriteFrameByName("gui_cell"), nullptr);
    Widget *root = reader()->widgetFromJsonFile("ui/a/panel.json");
    ASSERT_NE(root, nullptr);
    const std::string base = reader()->getFilePath();
    ASSERT_GE(base.size(), 5u);
    EXPECT_EQ(base.substr(base.size() - 5), "ui/a/");
    EXPECT_EQ(base, fixtureRoot + "ui/a/");
    EXPECT_NE(frames->spriteFrameByName("gui_cell"), nullptr);
    EXPECT_TRUE(reader()->getFileDesignSize("ui/a/panel.json").equals(CCSize(480, 320)));
    EXPECT_EQ(root->getChildrenCount(), 2u);

    // The binary twin, written elsewhere, takes its sheet from its own directory.
    frames->removeSpriteFrames();
    const std::string twin = writeBinary("panel.csb", R"({"version": "1.2.0.0", "textures": ["gui_sheet.plist"],
        "widgetTree": {"classname": "Panel", "options": {}}})");
    EXPECT_NE(reader()->widgetFromBinaryFile(twin.c_str()), nullptr);
    EXPECT_EQ(reader()->getFilePath(), scratch.path(""));
    EXPECT_EQ(frames->spriteFrameByName("gui_cell"), nullptr);

    reader()->setFilePath("elsewhere/");
    EXPECT_EQ(reader()->getFilePath(), "elsewhere/");
    EXPECT_EQ(GUIReader::directoryOf("no_slash.json"), "");
}

TEST_F(GUIReaderTest, EachLoadHandsItsAnimationToTheActionManager)
{
    ActionManager *actions = ActionManager::shareManager();
    Widget *root = reader()->widgetFromJsonFile("ui/a/panel.json");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(actions->getActionByName("panel.json", "blink"), nullptr);

    const std::string layout = R"({"version": "1.2.0.0", "designWidth": 10, "designHeight": 10,
        "widgetTree": {"classname": "Panel", "options": {}, "children": [
            {"classname": "Panel", "options": {"actiontag": 1, "width": 5, "height": 5}}]},
        "animation": {"actionlist": [{"name": "slide", "unittime": 0.1, "actionnodelist": [
            {"ActionTag": 1, "actionframelist": [{"frameid": 0, "positionx": 9, "positiony": 4}]}]}]}})";
    ASSERT_NE(loadBinary(layout, "twin.csb"), nullptr);
    ASSERT_NE(actions->getActionByName("twin.csb", "slide"), nullptr);
    EXPECT_EQ(actions->getActionByName("twin.csb", "blink"), nullptr);
    // A load without a root widget hands nothing over.
    ASSERT_EQ(loadBinary(R"({"version": "1.2.0.0", "animation": {"actionlist": [{"name": "x"}]}})", "none.csb"),
              nullptr);
    EXPECT_EQ(actions->getActionByName("none.csb", "x"), nullptr);
}

} // namespace
