// Node-tree files: the fixture trees under tests/fixtures/node_tree/ (sprites, a sheet, a particle system,
// widgets, nested files) and small trees from text, on the headless director; the animated fixture is
// compared with a golden image at frame 30 (tolerance 8: llvmpipe is deterministic, the slack covers
// filtering along the turned sprite's edges).
#include "UiReaderTestSupport.h"

#include <string>
#include <vector>

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/NodeReader.h"
#include "Studio/ActionTimeline/TimelineActionData.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/System/TouchGroup.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace studio::timeline;

namespace {

int actionTagOf(CCNode *node)
{
    TimelineActionData *data = node ? dynamic_cast<TimelineActionData *>(node->getUserObject()) : nullptr;
    return data ? data->getActionTag() : -1;
}

// The touch groups among the node's children.
std::vector<ui::TouchGroup *> groupsOf(CCNode *node)
{
    std::vector<ui::TouchGroup *> groups;
    if (node->getChildren())
        for (CCObject *child : *node->getChildren())
            if (ui::TouchGroup *group = dynamic_cast<ui::TouchGroup *>(child))
                groups.push_back(group);
    return groups;
}

class NodeReaderTest : public uitest::UiReaderTest
{
protected:
    void SetUp() override
    {
        UiReaderTest::SetUp();
        // The editor's text widget class is not one the widget set registers: a widget made under "Text"
        // shows that the whole node object reached the widget reader.
        static extension::ObjectFactory::TInfo text("Text", &uitest::PlainWidget::createInstance);
    }
    void TearDown() override
    {
        NodeReader::destroyInstance();
        ActionTimelineCache::destroyInstance();
        UiReaderTest::TearDown();
    }

    NodeReader *reader() { return NodeReader::getInstance(); }

    // The tree of a node-tree document whose root is the node object text.
    CCNode *tree(const std::string &nodeObject)
    {
        return reader()->loadNodeWithContent(R"({"nodeTree": )" + nodeObject + "}");
    }
    // One plain node with the options.
    CCNode *nodeWith(const std::string &options) { return tree(R"({"classname": "Node", "options": )" + options + "}"); }
};

TEST_F(NodeReaderTest, AFixtureTreeLoadsItsSpritesSheetParticlesAndWidgets)
{
    CCNode *root = reader()->createNode("node_tree/scene.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(reader()->getJsonPath(), "node_tree/");
    EXPECT_EQ(extension::GUIReader::shareReader()->getFilePath(), "node_tree/");
    EXPECT_EQ(root->getTag(), 1);
    EXPECT_EQ(actionTagOf(root), 100);

    // An image that is not a cached frame is read from the file's directory.
    CCSprite *image = dynamic_cast<CCSprite *>(root->getChildByTag(2));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->getContentSize().equals(CCSize(12, 8)));
    EXPECT_TRUE(image->getPosition().equals(CCPoint(20, 30)));
    EXPECT_EQ(actionTagOf(image), 101);

    // The sheet pair was loaded from the same directory; the pairs that are not two texts were skipped.
    CCSpriteFrame *white = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("sheet_white.png");
    ASSERT_NE(white, nullptr);
    CCSprite *framed = dynamic_cast<CCSprite *>(root->getChildByTag(3));
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getTexture(), white->getTexture());
    EXPECT_TRUE(framed->getContentSize().equals(CCSize(4, 4)));

    // The particle system's list is found through the search paths, not under the directory.
    EXPECT_NE(dynamic_cast<CCParticleSystemQuad *>(root->getChildByTag(5)), nullptr);

    // The button sits in a touch group of its own, which carries the button's z order.
    EXPECT_EQ(root->getChildByTag(4), nullptr);
    std::vector<ui::TouchGroup *> groups = groupsOf(root);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->getZOrder(), 3);
    ui::Widget *button = groups[0]->getWidgetByName("ok");
    ASSERT_NE(dynamic_cast<ui::Button *>(button), nullptr);
    EXPECT_EQ(button->getZOrder(), 3);
    EXPECT_EQ(button->getParent(), groups[0]->getRootWidget());
    EXPECT_EQ(actionTagOf(button), 103);

    // An unknown class and an object without one go with their subtrees; so does a sprite whose image
    // is missing. Their siblings load.
    EXPECT_EQ(root->getChildByTag(6), nullptr);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    CCNode *node9 = root->getChildByTag(9);
    ASSERT_NE(node9, nullptr);
    EXPECT_EQ(node9->getChildByTag(10), nullptr);
    EXPECT_NE(node9->getChildByTag(11), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 5u);
}

TEST_F(NodeReaderTest, TheJsonPathIsTheFileDirectoryOrEmpty)
{
    // A file name without "/": the file is found through a search path, the directory is "".
    const std::string flat = writeFile("flat.json", R"({"nodeTree": {"classname": "Node", "options": {"tag": 3}}})");
    const std::string dir = flat.substr(0, flat.rfind('/') + 1);
    CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
    reader()->setJsonPath("stale/");
    CCNode *node = reader()->createNode("flat.json");
    CCFileUtils::sharedFileUtils()->removeSearchPath(dir.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), 3);
    EXPECT_EQ(reader()->getJsonPath(), "");
    EXPECT_EQ(extension::GUIReader::shareReader()->getFilePath(), "");

    // Recording off: "" whatever the name, so the fixture's a.png is looked for at the top and missed.
    reader()->setRecordJsonPath(false);
    EXPECT_FALSE(reader()->isRecordJsonPath());
    extension::GUIReader::shareReader()->setFilePath("stale/");
    CCNode *root = reader()->createNode("node_tree/scene.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(reader()->getJsonPath(), "");
    EXPECT_EQ(extension::GUIReader::shareReader()->getFilePath(), "");
    EXPECT_EQ(root->getChildByTag(2), nullptr);
}

TEST_F(NodeReaderTest, ACachedFrameNameIsUsedWithoutThePath)
{
    CCSpriteFrameCache *frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    frames->addSpriteFramesWithFile("node_tree/sheet.plist", "node_tree/sheet.png");
    CCSpriteFrame *magenta = frames->spriteFrameByName("sheet_magenta.png");
    ASSERT_NE(magenta, nullptr);
    frames->addSpriteFrame(magenta, "a.png");

    CCNode *root = reader()->createNode("node_tree/scene.json");
    ASSERT_NE(root, nullptr);
    CCSprite *sprite = dynamic_cast<CCSprite *>(root->getChildByTag(2));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(4, 4)));
    EXPECT_EQ(sprite->getTexture(), magenta->getTexture());
}

TEST_F(NodeReaderTest, WidgetsAreGroupedOnlyUnderAParent)
{
    CCNode *solo = tree(R"({"classname": "Button", "options": {"name": "solo", "ZOrder": 2}})");
    ASSERT_NE(dynamic_cast<ui::Button *>(solo), nullptr);
    EXPECT_EQ(solo->getParent(), nullptr);

    // "Text" is a widget class name: the widget reader gets the whole object, class name included.
    CCNode *root = tree(R"({"classname": "Node", "options": {"visible": true}, "children": [
        {"classname": "Text", "options": {"name": "caption", "ZOrder": 5, "actionTag": 8}},
        {"classname": "Sprite", "options": {"visible": true, "tag": 2}}]})");
    ASSERT_NE(root, nullptr);
    std::vector<ui::TouchGroup *> groups = groupsOf(root);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->getZOrder(), 5);
    ui::Widget *caption = groups[0]->getWidgetByName("caption");
    ASSERT_NE(dynamic_cast<uitest::PlainWidget *>(caption), nullptr);
    EXPECT_EQ(actionTagOf(caption), 8);
    EXPECT_NE(root->getChildByTag(2), nullptr);
}

TEST_F(NodeReaderTest, CommonPropertiesFollowTheirRules)
{
    CCNode *all = nodeWith(R"({"x": 3, "y": 4, "scaleX": 2, "scaleY": 3, "rotation": 30, "rotationSkewX": 10,
        "rotationSkewY": 20, "skewX": 5, "skewY": 6, "anchorPointX": 0, "anchorPointY": 1, "ZOrder": 7,
        "visible": true, "opacity": 128, "colorR": 10, "colorG": 20, "colorB": 300, "tag": 9, "actionTag": 42})");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->getPosition().equals(CCPoint(3, 4)));
    EXPECT_FLOAT_EQ(all->getScaleX(), 2);
    EXPECT_FLOAT_EQ(all->getScaleY(), 3);
    EXPECT_FLOAT_EQ(all->getRotationX(), 10);
    EXPECT_FLOAT_EQ(all->getRotationY(), 20);
    EXPECT_FLOAT_EQ(all->getSkewX(), 5);
    EXPECT_FLOAT_EQ(all->getSkewY(), 6);
    EXPECT_TRUE(all->getAnchorPoint().equals(CCPoint(0, 1)));
    EXPECT_EQ(all->getZOrder(), 7);
    EXPECT_TRUE(all->isVisible());
    CCNodeRGBA *rgba = dynamic_cast<CCNodeRGBA *>(all);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->getOpacity(), 128);
    EXPECT_EQ(rgba->getColor().r, 10);
    EXPECT_EQ(rgba->getColor().b, 300 & 0xff);
    EXPECT_EQ(all->getTag(), 9);
    EXPECT_EQ(actionTagOf(all), 42);

    struct Case
    {
        const char *options;
        bool visible;
        int opacity;
    } cases[] = {
        {R"({})", false, 255},                       // no "visible": hidden
        {R"({"visible": 1})", false, 255},           // only the JSON true counts
        {R"({"visible": true})", true, 255},
        {R"({"visible": true, "opacity": 511})", true, 255}, // low byte 255: left alone
        {R"({"visible": true, "opacity": 256})", true, 0},
        {R"({"visible": null, "opacity": null})", false, 255},
    };
    for (const Case &c : cases) {
        CCNode *node = nodeWith(c.options);
        ASSERT_NE(node, nullptr) << c.options;
        EXPECT_EQ(node->isVisible(), c.visible) << c.options;
        EXPECT_EQ(dynamic_cast<CCNodeRGBA *>(node)->getOpacity(), c.opacity) << c.options;
        EXPECT_EQ(node->getTag(), 0) << c.options;
        EXPECT_EQ(actionTagOf(node), 0) << c.options;
        // The file's default anchor is not applied over the node's own.
        EXPECT_TRUE(node->getAnchorPoint().equals(CCPoint(0, 0))) << c.options;
    }

    // Flips count only the JSON true.
    CCSprite *sprite = dynamic_cast<CCSprite *>(
        tree(R"({"classname": "Sprite", "options": {"visible": true, "flipX": true, "flipY": 1, "y": 2}})"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_FALSE(sprite->isFlipY());
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(0, 2)));
}

TEST_F(NodeReaderTest, BrokenTextGivesNoTreeButStillCachesAnAnimation)
{
    const char *texts[] = {"", "{", "[]", R"({"nodeTree": 5})", R"({"nodeTree": {"options": {}}})",
                           R"({"nodeTree": {"classname": "Mystery"}})",
                           R"({"nodeTree": {"classname": "Particle", "options": {"plistFile": "none.plist"}}})",
                           R"({"nodeTree": {"classname": "Particle", "options": {}}})"};
    for (const char *text : texts)
        EXPECT_EQ(reader()->loadNodeWithContent(text), nullptr) << text;

    // A reader whose init has not run knows no class names.
    NodeReader *bare = new NodeReader();
    EXPECT_EQ(bare->loadNodeWithContent(R"({"nodeTree": {"classname": "Node", "options": {}}})"), nullptr);
    bare->release();
    EXPECT_EQ(NodeCreateCallFunc::create(nullptr, nullptr), nullptr);

    EXPECT_EQ(reader()->createNode("node_tree/no_such_file.json"), nullptr);
    ActionTimeline *empty = ActionTimelineCache::getInstance()->createAction("node_tree/no_such_file.json");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getDuration(), 0);
}

// The editor never writes these; a damaged or hostile file must not recurse without end.
TEST_F(NodeReaderTest, FilesThatIncludeThemselvesYieldNoNodeForTheRepeat)
{
    for (int pass = 0; pass < 2; ++pass) {
        CCNode *root = reader()->createNode("node_tree/loop_a.json");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getTag(), 1);
        CCNode *b = root->getChildByTag(2);
        ASSERT_NE(b, nullptr) << "another file's tree loads";
        EXPECT_EQ(b->getChildByTag(21), nullptr) << "loop_a through loop_b";
        EXPECT_NE(b->getChildByTag(22), nullptr) << "a file that is not in progress";
        EXPECT_EQ(root->getChildByTag(3), nullptr) << "loop_a directly";
        EXPECT_NE(root->getChildByTag(4), nullptr);
    }
}

TEST_F(NodeReaderTest, NestingStopsAtTheDepthLimit)
{
    std::string text;
    const int levels = NodeReader::kMaxTreeDepth + 40;
    for (int i = 0; i < levels; ++i)
        text += R"({"classname": "Node", "options": {"visible": true}, "children": [)";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    CCNode *node = tree(text);
    int depth = 0;
    while (node) {
        ++depth;
        node = node->getChildrenCount() ? static_cast<CCNode *>(node->getChildren()->objectAtIndex(0)) : nullptr;
    }
    EXPECT_EQ(depth, NodeReader::kMaxTreeDepth);
    // The reader recovers: the next tree loads whole.
    EXPECT_NE(nodeWith(R"({"visible": true})"), nullptr);
}

TEST_F(NodeReaderTest, TheFileActionAnimatesTheTreeByActionTag)
{
    CCNode *root = reader()->createNode("node_tree/animated.json");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    ActionTimeline *action = ActionTimelineCache::getInstance()->createAction("node_tree/animated.json");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 60);
    root->runAction(action);
    action->gotoFrameAndPlay(0);
    frame();
    while (action->getCurrentFrame() < 30)
        frame(1.0 / 60);
    ASSERT_EQ(action->getCurrentFrame(), 30);

    CCNode *sprite = nullptr;
    for (CCObject *child : *root->getChildren())
        if (actionTagOf(static_cast<CCNode *>(child)) == 2)
            sprite = static_cast<CCNode *>(child);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(60, 40)));
    EXPECT_FLOAT_EQ(sprite->getRotation(), 90);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "node_tree/frame_30.png", 8));
}

} // namespace
