/*
 * Writes layouts to scratch files and loads them through the GUI reader, in JSON or in binary
 * form, within a running scene. SetUp makes the fixtures findable and registers a plain widget
 * class; TearDown undoes the search path and clears the reader, action and sprite frame singletons
 * so that one test's state does not reach the next. Both forms start from the same JSON text, so
 * their results can be compared.
 */
#include "UiReaderTestSupport.h"

#include "support/ImageCompare.h"
#include "support/StudioWriter.h"

#include <fstream>

#include "Studio/Action/CCActionManager.h"
#include "cocoa/CCArray.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace uitest {

CCObject *PlainWidget::createInstance()
{
    PlainWidget *widget = new PlainWidget();
    widget->init();
    widget->autorelease();
    return widget;
}

void UiReaderTest::SetUp()
{
    UiSceneTest::SetUp();
    // Being static, the registration is made once, at the first SetUp, and lasts for the rest of
    // the process.
    static ObjectFactory::TInfo plain("TestPlainWidget", &PlainWidget::createInstance);
    fixtureRoot = testsupport::fixturePath("");
    CCFileUtils::sharedFileUtils()->addSearchPath(fixtureRoot.c_str());
}

void UiReaderTest::TearDown()
{
    // Takes the same string that SetUp added, so fixtureRoot must not change in between.
    CCFileUtils::sharedFileUtils()->removeSearchPath(fixtureRoot.c_str());
    // Lookups cached while the fixture path was active must not answer for later tests.
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    GUIReader::purge();
    ActionManager::purge();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    UiSceneTest::TearDown();
}

std::string UiReaderTest::writeFile(const std::string &name, const std::string &text)
{
    const std::string path = scratch.path(name);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string UiReaderTest::writeBinary(const std::string &name, const std::string &json)
{
    testsupport::StudioContainer container = testsupport::StudioWriter().write(json);
    // The size is passed because the container can hold zero bytes, at which a plain C string
    // would end.
    return writeFile(name, std::string(container.data(), container.size()));
}

std::string UiReaderTest::writeEditorBinary(const std::string &name, const std::string &json)
{
    testsupport::StudioContainer container = testsupport::StudioWriter().write(json);
    // Only the first byte is replaced; the rest equals the output of writeBinary.
    container.bytes[0] = 'C';
    return writeFile(name, std::string(container.data(), container.size()));
}

ui::Widget *UiReaderTest::loadJson(const std::string &json, const std::string &name)
{
    // The temporary path string lives until the call returns, so its c_str() stays valid for the
    // reader.
    return GUIReader::shareReader()->widgetFromJsonFile(writeFile(name, json).c_str());
}

ui::Widget *UiReaderTest::loadBinary(const std::string &json, const std::string &name)
{
    return GUIReader::shareReader()->widgetFromBinaryFile(writeBinary(name, json).c_str());
}

ui::Widget *UiReaderTest::readChild(bool binary, const std::string &classname, const std::string &options)
{
    // The classname is put in quotes here, while options go in as raw JSON and must already be a
    // valid object.
    const std::string layout = layoutOf("Panel", R"({"width": 10, "height": 10})",
                                        R"([{"classname": ")" + classname + R"(", "options": )" + options + "}]");
    ui::Widget *root = binary ? loadBinary(layout) : loadJson(layout);
    // Checked before the cast below, so a failed load or a skipped child ends as a test failure
    // and null.
    if (!root || root->getChildrenCount() != 1) {
        ADD_FAILURE() << "no child read from " << layout;
        return nullptr;
    }
    return static_cast<ui::Widget *>(root->getChildren()->objectAtIndex(0));
}

std::string layoutOf(const std::string &classname, const std::string &options, const std::string &children)
{
    // Nothing is escaped: options and children must be JSON text, and classname must not contain
    // quotes.
    return R"({"version": "1.2.0.0", "designWidth": 480, "designHeight": 320, "widgetTree": {"classname": ")" +
           classname + R"(", "options": )" + options + R"(, "children": )" + children + "}}";
}

} // namespace uitest
