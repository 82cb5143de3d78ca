// Editor scenes, JSON and their binary twins (written by the container writer from the same text, so the
// members sit at the places the binary reader takes them from), on the headless director with OpenAL's
// silent output; the fixture scene under tests/fixtures/scene/ is compared with a golden image in each
// attach mode (tolerance 8: llvmpipe is deterministic, the slack covers the turned sprite's edges).
#include "UiReaderTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "Studio/Components/CCComAttribute.h"
#include "Studio/Components/CCComRender.h"
#include "Studio/Reader/SceneReader.h"
#include "Studio/Trigger/TriggerMng.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "sprite_nodes/CCSprite.h"
#include "support/ImageCompare.h"
#include "support/StudioWriter.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Members 2 to `last` of an object, padded with fillers so that the members after them keep their places.
std::string padded(std::initializer_list<const char *> members, int last)
{
    // The caller writes places 0 and 1, so counting starts at 2. With one property and `last` 11,
    // the property takes place 2, `at` becomes 3 and nine fillers, _pad3 to _pad11, follow, so the
    // next member written lands at 12.
    std::string out;
    int at = 2;
    for (const char *member : members) {
        out += std::string(member) + ", ";
        ++at;
    }
    // No filler is added once the properties run past `last`, and the members after them would
    // then shift. A game object has room for ten properties and a scene root for nine. The place
    // in each filler's name keeps the keys of one object distinct.
    for (; at <= last; ++at)
        out += "\"_pad" + std::to_string(at) + "\": 0, ";
    return out;
}

// A game object in the editor's member order: class name at 1, children at 12, components at 13.
std::string gameObject(std::initializer_list<const char *> properties, const std::string &components = "[]",
                       const std::string &children = "[]", const std::string &className = "CCNode")
{
    // name and classname take places 0 and 1 and padded() fills 2 to 11. A JSON reader finds
    // members by key, so this order matters for the binary twin. className differs from the
    // default only where a test needs an object that the reader must skip.
    return R"({"name": "object", "classname": ")" + className + "\", " + padded(properties, 11) +
           R"("gameobjects": )" + children + R"(, "components": )" + components + "}";
}

// A scene root: top-level objects at 11, triggers at 13, components at 15.
std::string sceneRoot(std::initializer_list<const char *> properties, const std::string &objects,
                      const std::string &components = "[]", const std::string &triggers = "[]")
{
    // The padding ends at 10, one place earlier than in a game object, which puts gameobjects at
    // 11. customProperty and version are there to hold places 12 and 14, so that Triggers and
    // components fall at 13 and 15.
    return R"({"name": "scene", "classname": "CCNode", )" + padded(properties, 10) + R"("gameobjects": )" + objects +
           R"(, "customProperty": "", "Triggers": )" + triggers + R"(, "version": "1.2.0.0", "components": )" +
           components + "}";
}

// A render entry; the name sits at binary child 2 and the file data at 4.
std::string sprite(const std::string &name, const std::string &image = "scene/tree.png")
{
    // Counting from 0, __type, classname, name, enabled and fileData take places 0 to 4. Dropping
    // `enabled` would move the file data to 3 in the binary twin.
    return R"({"__type": "ComObjectData", "classname": "CCSprite", "name": ")" + name + R"(", "enabled": 1,
        "fileData": {"path": ")" + image + R"(", "plistFile": "", "resourceType": 0}, "loop": 0})";
}

// Joins finished JSON texts into an array: two items a and b give [a, b], and no items give [].
// The length test is false only while nothing follows the opening bracket, which keeps a comma
// from leading the list.
std::string list(std::initializer_list<std::string> items)
{
    std::string out = "[";
    for (const std::string &item : items)
        out += (out.size() > 1 ? ", " : "") + item;
    return out + "]";
}

// A missing child records a test failure but does not stop the test, and the caller gets null.
// Null is also accepted as the node, so nested calls pass a miss outwards instead of crashing; a
// caller that dereferences the result at once has no such cover.
CCNode *childAt(CCNode *node, unsigned int index)
{
    if (!node || index >= node->getChildrenCount()) {
        ADD_FAILURE() << "no child " << index;
        return nullptr;
    }
    return static_cast<CCNode *>(node->getChildren()->objectAtIndex(index));
}

// Tests share the one SceneReader of the process, which remembers its last root. The fixture
// purges it after each test, so a test that expects no scene yet does not depend on which test ran
// before it.
class SceneReaderTest : public uitest::UiReaderTest
{
protected:
    void TearDown() override
    {
        // The purge comes before the base class's teardown, so the root that the reader still
        // holds is released first.
        SceneReader::sharedSceneReader()->purge();
        UiReaderTest::TearDown();
    }

    // Asks for the shared reader on each call instead of storing it, because purge() gives it up
    // and the next request must get the new one.
    SceneReader *reader() { return SceneReader::sharedSceneReader(); }

    // The scene text written as a JSON file or as its binary twin, and read.
    CCNode *read(const std::string &json, bool binary, AttachComponentType mode = ATTACH_EMPTY_NODE,
                 const std::string &name = "scene")
    {
        // The reader is told nothing but the path, so the extension written here is what selects
        // the binary or the JSON form.
        const std::string path = binary ? writeEditorBinary(name + ".csb", json) : writeFile(name + ".json", json);
        // The root comes back without an extra retain. A test that needs it beyond the reader's
        // own hold must retain it, as the purge test does.
        return reader()->createNodeWithSceneFile(path.c_str(), mode);
    }

    std::string attributeFile()
    {
        return writeFile("stats.json", R"({"hp": 3})");
    }
    // nameMember is pasted in as a whole member with its trailing comma, so an empty string gives
    // a component with no name. Leaving the name out moves the file data up one place, and the
    // tests read unnamed components only as JSON.
    std::string attribute(const std::string &nameMember)
    {
        return R"({"__type": "ComObjectData", "classname": "CCComAttribute", )" + nameMember +
               R"("fileData": {"path": ")" + attributeFile() + R"(", "plistFile": "", "resourceType": 0}})";
    }
};

TEST_F(SceneReaderTest, TheExtensionChoosesTheFormInAnyCase)
{
    EXPECT_STREQ(SceneReader::sceneReaderVersion(), "1.2.0.0");
    // Different tags on the root and its child, 5 and 6, show that both levels were read and not
    // just that some node came back.
    const std::string scene = sceneRoot({R"("objecttag": 5)"}, list({gameObject({R"("objecttag": 6)"})}));
    const std::string json = writeFile("a.json", scene);
    struct Case
    {
        std::string path;
    } cases[] = {{json}, {writeFile("b.Json", scene)}, {writeFile("c.JSON", scene)},
                 {writeEditorBinary("d.csb", scene)}, {writeEditorBinary("e.CsB", scene)}};
    for (const Case &c : cases) {
        CCNode *root = reader()->createNodeWithSceneFile(c.path.c_str());
        ASSERT_NE(root, nullptr) << c.path;
        EXPECT_EQ(root->getTag(), 5) << c.path;
        EXPECT_EQ(childAt(root, 0)->getTag(), 6) << c.path;
    }

    // The content is a valid scene in all three cases, so only the name can cause the refusal. The
    // last one shows that .json in the middle of a name does not count.
    for (const char *name : {"scene.xml", "scene", "scene.json.bak"}) {
        const std::string path = writeFile(name, scene);
        testing::internal::CaptureStdout();
        // The answer is null although the loop above has already loaded scenes. An unknown
        // extension thus differs from a failed read of a known one, which answers the earlier
        // root.
        EXPECT_EQ(reader()->createNodeWithSceneFile(path.c_str()), nullptr) << name;
        // The whole output is compared, so a further log line on this path would fail the test as
        // well as a changed message.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Tern2d: read json file extension [" + path + "] error!\n\n")
            << name;
    }
}

TEST_F(SceneReaderTest, EmptyNodeModeKeepsTheLastRenderComponentAndAttachesItLast)
{
    // Two unnamed sprites: the second replaces the first.
    const std::string unnamed = R"({"__type": "ComObjectData", "classname": "CCSprite", "fileData": {"path": ")";
    const std::string rest = R"(", "plistFile": "", "resourceType": 0}})";
    CCNode *root = read(sceneRoot({}, list({gameObject({}, list({unnamed + "scene/hero.png" + rest,
                                                                  unnamed + "scene/tree.png" + rest}))})),
                        false);
    ASSERT_NE(root, nullptr);
    CCNode *object = childAt(root, 0);
    // One child and not two: the first sprite was dropped outright, not left in the tree beside
    // the second.
    ASSERT_EQ(object->getChildrenCount(), 1u);
    CCSprite *view = dynamic_cast<CCSprite *>(childAt(object, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->getContentSize().equals(CCSize(8, 8))) << "tree.png, the second";
    // A component without a name is found under its class name, which is why the lookup uses
    // CCSprite here and CCComAttribute further down.
    CCComRender *render = dynamic_cast<CCComRender *>(object->getComponent("CCSprite"));
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getNode(), view);

    // An unnamed attribute and a sprite both attach.
    root = read(sceneRoot({}, list({gameObject({}, list({sprite("view"), attribute("")}))})), false);
    object = childAt(root, 0);
    EXPECT_NE(dynamic_cast<CCComAttribute *>(object->getComponent("CCComAttribute")), nullptr);
    EXPECT_NE(object->getComponent("view"), nullptr);
    EXPECT_EQ(object->getChildrenCount(), 1u);

    // The render component comes last whatever its place in the file: of two components of one name,
    // the attribute is attached and the sprite refused.
    for (bool binary : {false, true}) {
        // The sprite is listed first on purpose. If components were attached in file order, it
        // would take the name and the attribute would be refused, the reverse of what is checked
        // below.
        root = read(sceneRoot({}, list({gameObject({}, list({sprite("shared"), attribute(R"("name": "shared", )")}))})),
                    binary);
        ASSERT_NE(root, nullptr) << binary;
        object = childAt(root, 0);
        EXPECT_NE(dynamic_cast<CCComAttribute *>(object->getComponent("shared")), nullptr) << binary;
        // A refused render component must not leave its sprite in the tree either.
        EXPECT_EQ(object->getChildrenCount(), 0u) << binary;
    }
}

TEST_F(SceneReaderTest, RenderNodeModeMakesTheVisibleNodeTheGameObject)
{
    // The eight properties take places 2 to 9, which leaves two fillers before the children at 12.
    // Each value differs from a new node's default, so a property that was not carried over to the
    // sprite shows up.
    const std::string scene = sceneRoot(
        {}, list({gameObject({R"("objecttag": 10)", R"("x": 30)", R"("y": 40)", R"("scalex": 2)", R"("scaley": 3)",
                              R"("rotation": 15)", R"("zorder": 4)", R"("visible": 0)"},
                             list({attribute(R"("name": "stats", )"), sprite("view", "scene/hero.png")}),
                             list({gameObject({R"("objecttag": 11)"}, list({sprite("leaf")}))}))}));
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "json");
        CCNode *root = read(scene, binary, ATTACH_RENDER_NODE);
        ASSERT_NE(root, nullptr);
        CCSprite *object = dynamic_cast<CCSprite *>(childAt(root, 0));
        ASSERT_NE(object, nullptr);
        // This is the size of hero.png. The content size does not include the scale of 2 and 3
        // checked below, and it differs from the 8 by 8 of tree.png that the leaf uses.
        EXPECT_TRUE(object->getContentSize().equals(CCSize(16, 12)));
        EXPECT_EQ(object->getTag(), 10);
        EXPECT_TRUE(object->getPosition().equals(CCPoint(30, 40)));
        EXPECT_FLOAT_EQ(object->getScaleX(), 2);
        EXPECT_FLOAT_EQ(object->getScaleY(), 3);
        EXPECT_FLOAT_EQ(object->getRotation(), 15);
        EXPECT_EQ(object->getZOrder(), 4);
        EXPECT_FALSE(object->isVisible());
        EXPECT_NE(dynamic_cast<CCComAttribute *>(object->getComponent("stats")), nullptr);
        // The sprite is itself the game object in this mode, so no render component is attached
        // under its name, while the attribute beside it still is.
        EXPECT_EQ(object->getComponent("view"), nullptr);
        // The child game object is a sprite too, under the parent sprite.
        ASSERT_EQ(object->getChildrenCount(), 1u);
        CCSprite *leaf = dynamic_cast<CCSprite *>(childAt(object, 0));
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->getTag(), 11);

        // Any mode but the empty node's acts as the render node's.
        root = read(scene, binary, static_cast<AttachComponentType>(7));
        EXPECT_NE(dynamic_cast<CCSprite *>(childAt(root, 0)), nullptr);
    }
}

TEST_F(SceneReaderTest, ARootRenderComponentIsDiscarded)
{
    const std::string scene = sceneRoot({R"("objecttag": 3)"}, list({gameObject({R"("objecttag": 4)"})}),
                                        list({sprite("backdrop"), attribute(R"("name": "stats", )")}));
    for (bool binary : {false, true})
        for (AttachComponentType mode : {ATTACH_EMPTY_NODE, ATTACH_RENDER_NODE}) {
            // The label uses the mode as a truth value, so it names the modes correctly only while
            // ATTACH_EMPTY_NODE is zero.
            SCOPED_TRACE(std::string(binary ? "binary" : "json") + (mode ? " render" : " empty"));
            CCNode *root = read(scene, binary, mode);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(dynamic_cast<CCSprite *>(root), nullptr);
            EXPECT_EQ(root->getComponent("backdrop"), nullptr);
            EXPECT_NE(root->getComponent("stats"), nullptr);
            // The count also shows that the backdrop was not slipped in as an extra child: the
            // only child is the game object with tag 4.
            ASSERT_EQ(root->getChildrenCount(), 1u);
            EXPECT_EQ(childAt(root, 0)->getTag(), 4);
        }
}

TEST_F(SceneReaderTest, JsonDefaultsEveryPropertyAndBinaryOnlyThosePresent)
{
    // No properties at all: the JSON form gives tag -1, visible, at the origin, scale 1.
    const std::string bare = sceneRoot({}, list({gameObject({})}));
    CCNode *object = childAt(read(bare, false), 0);
    EXPECT_TRUE(object->isVisible());
    EXPECT_EQ(object->getTag(), -1);
    EXPECT_FLOAT_EQ(object->getScaleX(), 1);

    // The binary form sets only what the object carries, over the new node's own values (visible, tag
    // -1); the JSON form sets all eight with their defaults.
    struct Case
    {
        const char *property;
        bool visible;
        int tag;
    } cases[] = {{R"("x": 1)", true, -1}, {R"("visible": 0)", false, -1}, {R"("objecttag": 8)", true, 8}};
    for (const Case &c : cases) {
        const std::string scene = sceneRoot({}, list({gameObject({c.property})}));
        // Both forms must meet the same expectations, because the JSON defaults equal a new node's
        // own values. With only x given, JSON writes visible and -1, and binary leaves them as
        // they were.
        for (bool binary : {false, true}) {
            CCNode *node = childAt(read(scene, binary), 0);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->isVisible(), c.visible) << c.property << binary;
            EXPECT_EQ(node->getTag(), c.tag) << c.property << binary;
        }
    }
}

TEST_F(SceneReaderTest, ObjectsOfAnotherClassAreSkippedWithTheirSubtrees)
{
    const std::string scene =
        sceneRoot({}, list({gameObject({R"("objecttag": 1)"}, "[]", list({gameObject({R"("objecttag": 2)"})}), "CCSprite"),
                            gameObject({R"("objecttag": 3)"})}));
    for (bool binary : {false, true}) {
        CCNode *root = read(scene, binary);
        ASSERT_NE(root, nullptr);
        // If the skipped object's child were moved up to the root, there would be two children
        // here, and the first would carry tag 2 instead of 3.
        ASSERT_EQ(root->getChildrenCount(), 1u) << binary;
        EXPECT_EQ(childAt(root, 0)->getTag(), 3);
    }
    // A JSON root of another class gives null, and that is the root the reader keeps.
    EXPECT_EQ(read(R"({"classname": "CCLayer"})", false), nullptr);
    // The scene read last in the loop gave its root no tag, so that root still has -1. Finding
    // nothing under -1 proves that the null root has replaced it and that the search copes with
    // having no root.
    EXPECT_EQ(reader()->getNodeByTag(-1), nullptr);
}

TEST_F(SceneReaderTest, SearchByTagGoesDepthFirst)
{
    EXPECT_EQ(reader()->getNodeByTag(1), nullptr) << "no scene yet";
    // Tag 7 is given twice: three levels down under the first child, and on the root's second
    // child. A search level by level would meet the second child first, so the expected grandchild
    // tells the two orders apart.
    const std::string scene = sceneRoot(
        {R"("objecttag": 1)"},
        list({gameObject({R"("objecttag": 2)"}, "[]", list({gameObject({R"("objecttag": 3)"}, "[]",
                                                                          list({gameObject({R"("objecttag": 7)"})}))})),
              gameObject({R"("objecttag": 7)"})}));
    for (bool binary : {false, true}) {
        CCNode *root = read(scene, binary);
        ASSERT_NE(root, nullptr);
        // The search starts with the root itself, not with its children.
        EXPECT_EQ(reader()->getNodeByTag(1), root);
        CCNode *grandchild = childAt(childAt(childAt(root, 0), 0), 0);
        EXPECT_EQ(reader()->getNodeByTag(7), grandchild);
        EXPECT_EQ(reader()->getNodeByTag(99), nullptr);
    }
}

// The reader keeps the last root it read, so that answering it again and searching it never reach a
// scene the caller has let go.
TEST_F(SceneReaderTest, AFailedReadAnswersTheEarlierRootWhichTheReaderKeeps)
{
    const std::string scene = sceneRoot({R"("objecttag": 1)"}, list({gameObject({R"("objecttag": 2)"})}));
    CCNode *root = read(scene, false);
    ASSERT_NE(root, nullptr);
    // Adding the root to a scene and removing it again imitates a caller that has shown the scene
    // and dropped it, which takes away the parent's hold.
    CCScene *holder = CCScene::create();
    holder->addChild(root);
    holder->removeChild(root, true);
    frame(); // the autorelease pool drains: only the reader holds the root now

    const std::string missingJson = scratch.path("missing.json");
    const std::string missingBinary = scratch.path("missing.csb");
    EXPECT_EQ(reader()->createNodeWithSceneFile(missingJson.c_str()), root);
    EXPECT_EQ(reader()->createNodeWithSceneFile(missingBinary.c_str()), root);
    EXPECT_EQ(reader()->createNodeWithSceneFile(writeFile("empty.json", "").c_str()), root);
    EXPECT_EQ(reader()->createNodeWithSceneFile(writeFile("broken.json", "{\"classname\": ").c_str()), root);
    // The explicit length of 3 keeps the leading zero byte. Built from the literal alone, the
    // string would end there and this case would repeat the empty file.
    EXPECT_EQ(reader()->createNodeWithSceneFile(writeFile("zero.json", std::string("\0{}", 3)).c_str()), root);
    // A null path answers null and not the earlier root, yet it does not clear that root: the
    // searches that follow still find tag 2 under it.
    EXPECT_EQ(reader()->createNodeWithSceneFile(nullptr), nullptr);
    ASSERT_NE(reader()->getNodeByTag(2), nullptr);
    EXPECT_EQ(reader()->getNodeByTag(2)->getParent(), root);
}

TEST_F(SceneReaderTest, DamagedBinaryScenesLeaveTheRootOrReadWhatIsThere)
{
    CCNode *earlier = read(sceneRoot({R"("objecttag": 1)"}, "[]"), false);
    ASSERT_NE(earlier, nullptr);

    // Containers the loader refuses, a root that is not an object with children, a zero first byte.
    testsupport::StudioContainer good = testsupport::StudioWriter().write(sceneRoot({}, "[]"));
    // The first byte is made non-zero so that the truncated copy is refused for its length. The
    // zero first byte is a case of its own below, with the rest of the container whole.
    good.bytes[0] = 'C';
    const std::string truncated = writeFile("truncated.csb", std::string(good.data(), good.size() / 2));
    const std::string array = writeEditorBinary("array.csb", "[1, 2]");
    const std::string empty = writeEditorBinary("empty.csb", "{}");
    std::string zeroFirst(good.data(), good.size());
    zeroFirst[0] = '\0';
    const std::string zero = writeFile("zero.csb", zeroFirst);
    for (const std::string &path : {truncated, array, empty, zero})
        EXPECT_EQ(reader()->createNodeWithSceneFile(path.c_str()), earlier) << path;

    // A root of a few members is read as far as it goes: its properties, no objects, no triggers.
    CCNode *shortRoot = read(R"({"classname": "CCNode", "objecttag": 9, "gameobjects": [{"classname": "CCNode"}]})",
                             true);
    ASSERT_NE(shortRoot, nullptr);
    EXPECT_NE(shortRoot, earlier);
    EXPECT_EQ(shortRoot->getTag(), 9);
    // The one game object in the text sits at place 2, not at 11 where the binary reader looks for
    // children, so it is not found. As JSON, where keys decide, the same text would not test this.
    EXPECT_EQ(shortRoot->getChildrenCount(), 0u);

    // Game objects of two members, or whose members are scalars: nothing is read past them.
    CCNode *shortObjects = read(sceneRoot({}, R"([{"name": "a", "classname": "CCNode"}, 5, "text", [], {}])"), true);
    ASSERT_NE(shortObjects, nullptr);
    // Five entries give one child. Only the first has a class name at place 1; the number, the
    // text, the empty array and the empty object have no member there to read.
    ASSERT_EQ(shortObjects->getChildrenCount(), 1u);
    EXPECT_EQ(childAt(shortObjects, 0)->getChildrenCount(), 0u);
}

TEST_F(SceneReaderTest, NestingStopsAtTheDepthLimit)
{
    // Twenty levels more than the limit make sure that the reader ends the tree, not the text.
    const int levels = SceneReader::kMaxTreeDepth + 20;
    // The text grows from the inside out: each pass wraps what exists in one more object, so n
    // passes give n nested objects under the root.
    std::string objects = "[]";
    for (int i = 0; i < levels; ++i)
        objects = "[" + gameObject({}, "[]", objects) + "]";
    const std::string scene = sceneRoot({}, objects);
    for (bool binary : {false, true}) {
        CCNode *node = read(scene, binary);
        int depth = 0;
        // The root is not counted, so the limit applies to the levels below it. A read that gave
        // null would leave the depth at 0 and fail the comparison.
        while (node && node->getChildrenCount()) {
            ++depth;
            node = childAt(node, 0);
        }
        EXPECT_EQ(depth, SceneReader::kMaxTreeDepth) << binary;
    }
}

TEST_F(SceneReaderTest, TriggerListsGoToTheTriggerManager)
{
    const std::string triggers = R"([{"id": 4, "events": [{"id": 2}], "conditions": [], "actions": []}])";
    for (bool binary : {false, true}) {
        ASSERT_NE(read(sceneRoot({}, "[]", "[]", triggers), binary), nullptr);
        EXPECT_NE(TriggerMng::getInstance()->getTriggerObj(4), nullptr) << binary;
        // Without this, the binary pass would find the trigger left by the JSON pass and succeed
        // even if it had registered nothing. It also leaves no triggers for later tests.
        TriggerMng::destroyInstance();
    }
}

TEST_F(SceneReaderTest, PurgeReleasesTheRootAndTheSharedReader)
{
    SceneReader *first = reader();
    CCNode *root = read(sceneRoot({R"("objecttag": 1)"}, "[]"), false);
    ASSERT_NE(root, nullptr);
    // The test takes its own hold so that the root outlives the purge and its count can still be
    // read. The count must fall by exactly one, the reader's share.
    root->retain();
    const unsigned int held = root->retainCount();
    first->purge();
    EXPECT_EQ(root->retainCount(), held - 1);
    root->release();
    EXPECT_EQ(reader()->getNodeByTag(1), nullptr) << "a new reader knows no scene";
}

TEST_F(SceneReaderTest, TheFixtureSceneInBothModes)
{
    struct Case
    {
        AttachComponentType mode;
        bool binary;
        const char *golden;
    } cases[] = {{ATTACH_EMPTY_NODE, false, "scene/empty_node.png"},
                 {ATTACH_EMPTY_NODE, true, "scene/empty_node.png"},
                 {ATTACH_RENDER_NODE, false, "scene/render_node.png"},
                 {ATTACH_RENDER_NODE, true, "scene/render_node.png"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden + std::string(c.binary ? " binary" : " json"));
        std::string path = fixtureRoot + "scene/scene.json";
        if (c.binary) {
            std::ifstream in(path);
            // The twin is made from the fixture at run time, so it cannot drift from the JSON, and
            // both forms are held to the same golden image.
            path = writeEditorBinary("fixture.csb",
                                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        // Seeding before each read makes everything drawn from rand() repeat, so that the JSON and
        // binary passes of a mode can match one image.
        std::srand(7);
        CCNode *root = reader()->createNodeWithSceneFile(path.c_str(), c.mode);
        ASSERT_NE(root, nullptr);
        EXPECT_NE(TriggerMng::getInstance()->getTriggerObj(1), nullptr);
        CCNode *fountain = reader()->getNodeByTag(30);
        ASSERT_NE(fountain, nullptr);
        // Comparing two truth values checks both directions: the object with tag 30 must be the
        // particle system itself in render node mode, and must not be in empty node mode.
        EXPECT_EQ(dynamic_cast<CCParticleSystemQuad *>(fountain) != nullptr, c.mode == ATTACH_RENDER_NODE);
        scene->addChild(root);
        // Thirty steps of a sixtieth advance the scene by half a second before the capture. The
        // golden images belong to this count and step, so changing either means making them again.
        for (int i = 0; i < 30; ++i)
            frame(1.0 / 60);
        EXPECT_TRUE(testsupport::matchesGolden(capture(), c.golden, 8));
        // The next case must be drawn alone, and its trigger check must not be met by this case's
        // triggers, so both the scene and the manager are cleared.
        scene->removeChild(root, true);
        TriggerMng::destroyInstance();
    }
}

// The scene fuzz target's seeds: the fixture scene and its binary twin (rewritten with
// VANTOR_UPDATE_GOLDENS=1), which reads to the same tree.
TEST_F(SceneReaderTest, TheFuzzSeedsAreTheFixtureSceneAndItsTwin)
{
    const std::string corpus = fixtureRoot + "../../fuzz/corpus/fuzz_scene/";
    std::ifstream in(fixtureRoot + "scene/scene.json");
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream jsonSeed(corpus + "scene.json");
    // The JSON seed is only compared, while the update branch below writes just the binary one.
    // After a change to the fixture scene, the JSON seed has to be copied over separately.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(jsonSeed)), std::istreambuf_iterator<char>()), json);

    const std::string seed = corpus + "scene.csb";
    if (testsupport::updatingGoldens()) {
        testsupport::StudioContainer written = testsupport::StudioWriter().write(json);
        written.bytes[0] = 'C';
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is read back below.
        std::ofstream(seed, std::ios::binary).write(written.data(), written.size());
    }
    // Sums up a tree as text: for each listed tag its child count with v for visible or h for
    // hidden, a dash if the tag is absent, then the root's child count. It searches the root the
    // reader holds at that moment, so it must run before the next read.
    auto shape = [this](CCNode *root) {
        std::string out;
        for (int tag : {1, 10, 11, 20, 30, 40}) {
            CCNode *node = reader()->getNodeByTag(tag);
            out += node ? std::to_string(node->getChildrenCount()) + (node->isVisible() ? "v " : "h ") : "- ";
        }
        return out + std::to_string(root ? root->getChildrenCount() : 0);
    };
    const std::string fromJson = shape(reader()->createNodeWithSceneFile((fixtureRoot + "scene/scene.json").c_str()));
    const std::string fromBinary = shape(reader()->createNodeWithSceneFile(seed.c_str()));
    EXPECT_EQ(fromBinary, fromJson);
    // The fixed text keeps both forms from being wrong in the same way. It reads as tag 1 visible
    // with four children, tag 10 with two, tags 11, 20 and 30 with one each, tag 40 hidden with
    // one, and four children under the root.
    EXPECT_EQ(fromJson, "4v 2v 1v 1v 1v 1h 4");
}

} // namespace
