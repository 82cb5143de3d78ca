// UI animations as the UI readers hand them over: the "animation" part of a file, JSON or binary, read
// into the shared manager under the file's bare name, then played by name through the director's frames:
// once, looping, with a changed unit time, after the screen closed, and drawn halfway as a golden image.
#include "Studio/Action/CCActionManager.h"

#include "UiTestSupport.h"
#include "support/ImageCompare.h"
#include "support/StudioWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Studio/Action/CCActionNode.h"
#include "Studio/Action/CCActionObject.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/Json/StudioLoader.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;
using uitest::RecordingWidget;

namespace {

bool near(const CCPoint &a, const CCPoint &b, float slack = 1e-3f)
{
    return std::fabs(a.x - b.x) < slack && std::fabs(a.y - b.y) < slack;
}

std::string fixtureText(const std::string &relative)
{
    std::ifstream in(testsupport::fixturePath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UiActionManagerTest : public controltest::ControlSceneTest
{
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        root = Widget::create();
        root->setActionTag(100);
        a = RecordingWidget::create();
        a->setActionTag(1);
        b = RecordingWidget::create();
        b->setActionTag(2);
        root->addChild(a);
        root->addChild(b);
        scene->addChild(root);
        manager = ActionManager::shareManager();
    }
    void TearDown() override
    {
        ActionManager::purge();
        ControlSceneTest::TearDown();
    }

    // Hands the file's "animation" part to the manager as the JSON UI reader does.
    void loadJson(const char *fileName, const std::string &animation, CCObject *under = nullptr)
    {
        rapidjson::Document doc;
        doc.Parse(("{\"widgetTree\": {}, \"animation\": " + animation + "}").c_str());
        ASSERT_FALSE(doc.HasParseError());
        manager->initWithDictionary(fileName, doc["animation"], under ? under : root);
    }

    // Writes the UI file as a binary container and hands its "animation" child over as the binary UI
    // reader does, walking the top-level children.
    void loadBinary(const char *fileName, const std::string &animation)
    {
        testsupport::StudioContainer container =
            testsupport::StudioWriter().write("{\"widgetTree\": {}, \"animation\": " + animation + "}");
        StudioLoader loader;
        ASSERT_TRUE(loader.ReadStudioBinBuff(container.data(), container.size()));
        stExpStudioNode *top = loader.GetRootNode();
        stExpStudioNode *children = top->GetChildArray(&loader);
        for (int i = 0; children && i < top->GetChildNum(); ++i)
            if (std::string(children[i].GetName(&loader)) == "animation")
                manager->initWithBinary(fileName, root, &loader, &children[i]);
    }

    // Frames of 1/60 s until `done` holds or `limit` frames have run; the number run.
    template <class Done> int framesUntil(Done done, int limit)
    {
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (done())
                return n;
        }
        return -1;
    }

    Widget *root = nullptr;
    RecordingWidget *a = nullptr;
    RecordingWidget *b = nullptr;
    ActionManager *manager = nullptr;
};

TEST_F(UiActionManagerTest, AFilesAnimationsAreFoundUnderItsBareNameOnly)
{
    loadJson("ui/shop.json", fixtureText("ui_action/shop_animation.json"));
    EXPECT_EQ(manager->getActionByName("ui/shop.json", "open"), nullptr);
    EXPECT_EQ(manager->playActionByName("ui/shop.json", "open"), nullptr);
    EXPECT_EQ(manager->getActionByName("shop.json", "close"), nullptr);
    EXPECT_EQ(manager->getActionByName("menu.json", "open"), nullptr);

    ActionObject *open = manager->playActionByName("shop.json", "open");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isPlaying());
    EXPECT_FALSE(open->getLoop());
    EXPECT_FLOAT_EQ(open->getUnitTime(), 0.1f);
    ASSERT_EQ(open->getActionNodeList()->count(), 2u);
    EXPECT_EQ(a->numberOfRunningActions(), 1u);
    EXPECT_EQ(b->numberOfRunningActions(), 1u);
    // Playing poses at time 0 first.
    EXPECT_TRUE(near(a->getPosition(), CCPoint(0, 10)));
    EXPECT_EQ(a->getOpacity(), 0);

    // Two animations of one name: the first. Loading the file again replaces its list.
    ActionObject *pulse = manager->getActionByName("shop.json", "pulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->getLoop());
    open->stop();
    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    EXPECT_NE(manager->getActionByName("shop.json", "pulse"), pulse);
    EXPECT_NE(manager->getActionByName("shop.json", "pulse"), nullptr);
}

TEST_F(UiActionManagerTest, AOnceAnimationEndsPosedAtItsLastKeyFrames)
{
    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    ActionObject *open = manager->playActionByName("shop.json", "open");
    ASSERT_NE(open, nullptr);
    frame();
    frame(0.5);
    // The quadratic-out move is three quarters of the way at half its time.
    EXPECT_TRUE(near(a->getPosition(), CCPoint(45, 10), 0.05f)) << a->getPosition().x;
    const int n = framesUntil([&] { return !open->isPlaying(); }, 120);
    ASSERT_GT(n, 0) << "a once-animation stops playing when every node is done";
    EXPECT_TRUE(near(a->getPosition(), CCPoint(60, 10)));
    EXPECT_EQ(a->getOpacity(), 255);
    EXPECT_FLOAT_EQ(b->getScaleX(), 2);
    EXPECT_FLOAT_EQ(b->getScaleY(), 0.5f);
    EXPECT_EQ(b->getColor().g, 0);
    for (unsigned int i = 0; i < open->getActionNodeList()->count(); ++i)
        EXPECT_TRUE(static_cast<ActionNode *>(open->getActionNodeList()->objectAtIndex(i))->isActionDoneOnce());
    frames(0.5);
    EXPECT_TRUE(near(a->getPosition(), CCPoint(60, 10)));
}

TEST_F(UiActionManagerTest, ALoopRestartsAtTheFirstCheckAfterItsLongestNode)
{
    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    ActionObject *pulse = manager->playActionByName("shop.json", "pulse");
    ASSERT_NE(pulse, nullptr);
    float lastX = a->getPositionX();
    auto restarted = [&] {
        const bool back = a->getPositionX() < lastX;
        lastX = a->getPositionX();
        return back;
    };
    // a's move lasts 1 s, b's turn 0.5 s: only the longer one decides. Its end comes with the frame whose
    // elapsed time reaches 1 s (the first frame only starts it; float sums of 1/60 decide the last one).
    const int n = framesUntil(restarted, 200);
    EXPECT_GE(n, 60);
    EXPECT_LE(n, 62);
    EXPECT_FLOAT_EQ(a->getPositionX(), 0);
    EXPECT_FLOAT_EQ(b->getRotation(), 0);
    EXPECT_TRUE(pulse->isPlaying());
    const int again = framesUntil(restarted, 200);
    EXPECT_GE(again, 60) << "later passes last as long";
    EXPECT_LE(again, 62);

    pulse->stop();
    EXPECT_FALSE(pulse->isPlaying());
    const float stoppedAt = a->getPositionX();
    frames(0.2);
    EXPECT_FLOAT_EQ(a->getPositionX(), stoppedAt);
}

TEST_F(UiActionManagerTest, ChangingTheUnitTimeWhilePlayingRestartsALoopWithTheNewTiming)
{
    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    ActionObject *pulse = manager->playActionByName("shop.json", "pulse");
    frame();
    frames(0.25);
    pulse->setUnitTime(0.05f);
    CCArray *nodes = pulse->getActionNodeList();
    for (unsigned int i = 0; i < nodes->count(); ++i)
        EXPECT_TRUE(static_cast<ActionNode *>(nodes->objectAtIndex(i))->isActionDoneOnce());

    // The next check restarts it; the sequence the rebuild dropped stops with the restart instead of
    // fighting the new one.
    frame();
    EXPECT_FLOAT_EQ(a->getPositionX(), 0);
    EXPECT_EQ(a->numberOfRunningActions(), 1u);
    frame();
    frame(0.25);
    EXPECT_NEAR(a->getPositionX(), 30, 0.01);
}

TEST_F(UiActionManagerTest, WithoutAUnitTimeEveryStepIsInstant)
{
    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    ActionObject *instant = manager->playActionByName("shop.json", "instant");
    ASSERT_NE(instant, nullptr);
    EXPECT_EQ(instant->getUnitTime(), 0.0f);
    EXPECT_STREQ(instant->getName(), "instant");
    frame();
    frame();
    EXPECT_TRUE(near(a->getPosition(), CCPoint(50, 5)));
    frame();
    EXPECT_FALSE(instant->isPlaying());
}

TEST_F(UiActionManagerTest, BinaryEntriesGiveOneObjectEachReadFromItsOwnEntry)
{
    loadBinary("ui/bag.csb", R"({"actionlist": [
      {"name": "one", "loop": true, "unittime": 0.5, "actionnodelist": [
        {"ActionTag": 1, "actionframelist": [{"frameid": 0, "positionx": 3, "positiony": 4},
                                             {"frameid": 2, "positionx": 13, "positiony": 4}]}]},
      {"name": "two", "loop": false, "unittime": 0.25, "actionnodelist": [
        {"ActionTag": 2, "actionframelist": [{"frameid": 0, "colorr": 9}]}]},
      {"loop": true, "unittime": -1}]})");
    ActionObject *one = manager->getActionByName("bag.csb", "one");
    ActionObject *two = manager->getActionByName("bag.csb", "two");
    ActionObject *unnamed = manager->getActionByName("bag.csb", "");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(unnamed, nullptr) << "an animation without a name is called \"\"";
    EXPECT_TRUE(one->getLoop());
    EXPECT_FALSE(two->getLoop());
    EXPECT_FLOAT_EQ(one->getUnitTime(), 0.5f);
    EXPECT_FLOAT_EQ(two->getUnitTime(), 0.25f);
    EXPECT_EQ(unnamed->getActionNodeList()->count(), 0u);

    one->play();
    frame();
    frame(0.5);
    EXPECT_TRUE(near(a->getPosition(), CCPoint(8, 4)));
    two->play();
    EXPECT_EQ(b->getColor().r, 9);
    EXPECT_EQ(b->getColor().g, 255);
    unnamed->play();
    frames(0.1);
}

TEST_F(UiActionManagerTest, ReleasingAndPurgingEmptyTheRegistry)
{
    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    ActionObject *pulse = manager->playActionByName("shop.json", "pulse");
    pulse->retain();
    manager->releaseActions();
    EXPECT_EQ(manager->getActionByName("shop.json", "pulse"), nullptr);
    // A playing object is still scheduled and goes on until stopped.
    frames(0.2);
    EXPECT_TRUE(pulse->isPlaying());
    pulse->stop();
    pulse->release();

    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    ActionManager::purge();
    manager = ActionManager::shareManager();
    EXPECT_EQ(manager->getActionByName("shop.json", "open"), nullptr);
}

TEST_F(UiActionManagerTest, ACloseScreensAnimationsDoNothing)
{
    bool destroyed = false;
    Widget *screen = Widget::create();
    RecordingWidget *panel = RecordingWidget::create();
    panel->setActionTag(1);
    panel->destroyed = &destroyed;
    screen->addChild(panel);
    scene->addChild(screen);
    loadJson("popup.json", fixtureText("ui_action/shop_animation.json"), screen);
    manager->playActionByName("popup.json", "pulse");
    frames(0.2);

    screen->removeFromParentAndCleanup(true);
    frame();
    ASSERT_TRUE(destroyed);
    ActionObject *pulse = manager->playActionByName("popup.json", "pulse");
    ASSERT_NE(pulse, nullptr);
    frames(0.3);
    pulse->updateToFrameByTime(0.5f);
    pulse->stop();
    manager->playActionByName("popup.json", "open");
    frames(0.1);
    // The other tree, bound through its own file, still plays.
    loadJson("shop.json", fixtureText("ui_action/shop_animation.json"));
    manager->playActionByName("shop.json", "instant");
    frame();
    frame();
    EXPECT_TRUE(near(a->getPosition(), CCPoint(50, 5)));
}

TEST_F(UiActionManagerTest, NodesAddedByHandTakeTheObjectsUnitTime)
{
    ActionObject *object = new ActionObject();
    object->setUnitTime(0.5f);
    ActionNode *node = new ActionNode();
    object->addActionNode(node);
    object->addActionNode(nullptr);
    EXPECT_FLOAT_EQ(node->getUnitTime(), 0.5f);
    EXPECT_EQ(object->getActionNodeList()->count(), 1u);
    object->removeActionNode(node);
    object->removeActionNode(nullptr);
    EXPECT_EQ(object->getActionNodeList()->count(), 0u);
    object->setCurrentTime(2.5f);
    EXPECT_FLOAT_EQ(object->getCurrentTime(), 2.5f);
    object->updateToFrameByTime(1.0f);
    EXPECT_FLOAT_EQ(object->getCurrentTime(), 1.0f);
    node->release();
    object->release();
}

// The binary fixture (the fuzz target's seed too) is the JSON fixture written as a container; with
// VANTOR_UPDATE_GOLDENS=1 it is written again. Both forms give the same animations when the JSON keys
// stand in the editor's order (colours blue, green, red).
TEST_F(UiActionManagerTest, TheBinaryFixtureReadsAsItsJsonDoes)
{
    const std::string json = fixtureText("ui_action/shop_animation.json");
    const std::string binaryPath = testsupport::fixturePath("ui_action/shop_animation.csb");
    if (testsupport::updatingGoldens()) {
        testsupport::StudioContainer written = testsupport::StudioWriter().write(json);
        std::ofstream(binaryPath, std::ios::binary).write(written.data(), written.size());
    }
    std::string bytes = fixtureText("ui_action/shop_animation.csb");
    ASSERT_FALSE(bytes.empty());
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(&bytes[0], bytes.size()));
    manager->initWithBinary("shop.csb", root, &loader, loader.GetRootNode());
    loadJson("shop.json", json);

    // The binary reader sets the unit time only when the entry states one: without it the object keeps
    // its first 0.1, where the JSON reader reads 0.
    EXPECT_FLOAT_EQ(manager->getActionByName("shop.csb", "instant")->getUnitTime(), 0.1f);
    EXPECT_FLOAT_EQ(manager->getActionByName("shop.json", "instant")->getUnitTime(), 0.0f);
    for (const char *name : {"open", "pulse"}) {
        SCOPED_TRACE(name);
        ActionObject *fromJson = manager->getActionByName("shop.json", name);
        ActionObject *fromBinary = manager->getActionByName("shop.csb", name);
        ASSERT_NE(fromJson, nullptr);
        ASSERT_NE(fromBinary, nullptr);
        EXPECT_EQ(fromBinary->getLoop(), fromJson->getLoop());
        EXPECT_FLOAT_EQ(fromBinary->getUnitTime(), fromJson->getUnitTime());
        ASSERT_EQ(fromBinary->getActionNodeList()->count(), fromJson->getActionNodeList()->count());
        // The same poses along the whole time line.
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f}) {
            fromJson->updateToFrameByTime(t);
            const CCPoint position = a->getPosition();
            const GLubyte opacity = a->getOpacity();
            const float scale = b->getScaleX();
            const ccColor3B colour = b->getColor();
            const float rotation = b->getRotation();
            fromBinary->updateToFrameByTime(t);
            EXPECT_TRUE(near(a->getPosition(), position)) << t;
            EXPECT_EQ(a->getOpacity(), opacity) << t;
            EXPECT_FLOAT_EQ(b->getScaleX(), scale) << t;
            EXPECT_EQ(b->getColor().g, colour.g) << t;
            EXPECT_FLOAT_EQ(b->getRotation(), rotation) << t;
        }
    }
}

// An image widget moved, turned, tinted and faded by a UI animation, drawn halfway through. Tolerance 8 per
// channel: llvmpipe is deterministic, the slack covers filtering along the turned image's edges.
class UiActionGoldenTest : public controltest::ControlSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {96, 64}; }
    void TearDown() override
    {
        ActionManager::purge();
        ControlSceneTest::TearDown();
    }
    controltest::ScratchDir scratch{"ui-action-golden"};
};

TEST_F(UiActionGoldenTest, HalfwayThroughAMoveTurnTintAndFade)
{
    const std::string image = uitest::writeQuadrants(scratch, "quadrants.png", 16, 16);
    Widget *root = Widget::create();
    ui::ImageView *view = ui::ImageView::create();
    view->loadTexture(image.c_str());
    view->setActionTag(5);
    root->addChild(view);
    scene->addChild(root);

    rapidjson::Document doc;
    doc.Parse(R"({"actionlist": [{"name": "show", "unittime": 0.1, "actionnodelist": [
      {"ActionTag": 5, "actionframelist": [
        {"frameid": 0, "positionx": 24, "positiony": 32, "rotation": 0, "colorr": 255, "colorg": 255,
         "colorb": 255, "opacity": 255},
        {"frameid": 10, "positionx": 72, "positiony": 32, "rotation": 90, "colorr": 255, "colorg": 64,
         "colorb": 64, "opacity": 128}]}]}]})");
    ActionManager::shareManager()->initWithDictionary("ui/golden.json", doc, root);
    ASSERT_NE(ActionManager::shareManager()->playActionByName("golden.json", "show"), nullptr);
    frame();
    frame(0.5);
    EXPECT_TRUE(near(view->getPosition(), CCPoint(48, 32), 0.01f));
    EXPECT_NEAR(view->getRotation(), 45, 0.01);
    EXPECT_NEAR(view->getColor().g, 159, 1);
    EXPECT_NEAR(view->getOpacity(), 191, 1);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui_action/halfway.png", 8));
}

} // namespace
