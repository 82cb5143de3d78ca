// UI action nodes over widget trees built in code: reading the JSON and binary forms, binding by action
// tag, the spawn built from the key-frame lists and played through the director's frames, posing at any
// instant, and what a node does when its widget is unknown or has been destroyed.
#include "Studio/Action/CCActionNode.h"

#include "UiActionTestSupport.h"
#include "UiTestSupport.h"
#include "support/StudioWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Studio/Action/CCActionFrame.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Json/StudioLoader.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;
using uitest::RecordingWidget;

namespace {

// Compares each axis on its own, with room for the float error that summed frame times leave in a
// position.
bool near(const CCPoint &a, const CCPoint &b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; }

// The same direction: a key frame reached without a previous one turns the short way, to 350 as -10.
bool sameAngle(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)) < 1e-3f; }

// Builds one small widget tree per test and makes action nodes that bind into it. Widgets `b` and
// `c` show that a tag is found below the first level too. The fixture owns the nodes it hands out,
// so tests never release them.
class UiActionNodeTest : public controltest::ControlSceneTest
{
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        // root (100) -> a (1), b (2) -> c (3)
        root = Widget::create();
        root->setActionTag(100);
        a = RecordingWidget::create();
        a->setActionTag(1);
        b = Widget::create();
        b->setActionTag(2);
        c = Widget::create();
        c->setActionTag(3);
        root->addChild(a);
        root->addChild(b);
        b->addChild(c);
        scene->addChild(root);
    }
    void TearDown() override
    {
        // Each node came from `new` and went through `keep`, so the list holds exactly one
        // reference per node. They are given back before the base fixture tears down.
        for (ActionNode *node : nodes)
            node->release();
        ControlSceneTest::TearDown();
    }

    // A node read from the JSON text and bound under `under` (the tree's root when null).
    ActionNode *fromJson(const std::string &text, CCObject *under = nullptr)
    {
        // The document dies when this function returns, so whatever the node needs later must have
        // been taken out of it during `initWithDictionary`.
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        // A fatal assertion needs a function returning void, so a parse error is recorded here and
        // the function goes on.
        EXPECT_FALSE(doc.HasParseError()) << text;
        ActionNode *node = keep(new ActionNode());
        node->initWithDictionary(doc, under ? under : root);
        return node;
    }

    // A node read from the same JSON written as a binary container.
    ActionNode *fromBinary(const std::string &text)
    {
        // Container and loader are locals that outlive the read. The returned node is used after
        // both are gone, so it must not depend on either.
        testsupport::StudioContainer container = testsupport::StudioWriter().write(text);
        StudioLoader loader;
        EXPECT_TRUE(loader.ReadStudioBinBuff(container.data(), container.size()));
        ActionNode *node = keep(new ActionNode());
        node->initWithBinary(&loader, loader.GetRootNode(), root);
        return node;
    }

    // Takes over the reference that `new` gave; call it once per node, or TearDown releases the
    // node twice.
    ActionNode *keep(ActionNode *node)
    {
        nodes.push_back(node);
        return node;
    }

    Widget *root = nullptr;
    RecordingWidget *a = nullptr;
    Widget *b = nullptr;
    Widget *c = nullptr;
    std::vector<ActionNode *> nodes;
};

// The lists hold plain objects, so the cast also checks the frame's class: a frame of another kind
// comes back as null.
template <class T> T *frameOf(ActionNode *node, int type, unsigned int i)
{
    return dynamic_cast<T *>(node->getFrames(type)->objectAtIndex(i));
}

// At a unit time of 0.1 the two key frames lie at 1.0 s and 2.0 s. The turn from 10 to 350 is 340
// degrees one way and 20 the other, which makes the direction of turning visible in the tests.
const char *kMoveAndTurn = R"({"ActionTag": 1, "actionframelist": [
  {"frameid": 10, "tweenType": 0, "positionx": 10, "positiony": 0, "rotation": 10},
  {"frameid": 20, "tweenType": 0, "positionx": 20, "positiony": 0, "rotation": 350}]})";

TEST_F(UiActionNodeTest, AJsonEntryGivesOneFramePerKindPresentWithItsIndexEasingAndParameters)
{
    ActionNode *node = fromJson(R"({"ActionTag": 3, "actionframelist": [
      {"frameid": 7, "tweenType": 5, "tweenParameter": [1, null, 3], "positionx": 4, "rotation": 30,
       "colorr": 300, "scalex": 2}]})");
    EXPECT_EQ(node->getActionTag(), 3);
    // Tag 3 sits two levels below the root, so the search has to go down through `b` to find it.
    EXPECT_EQ(node->getActionNode(), c);
    // The counts are asserted fatally because the lines below index into these lists.
    ASSERT_EQ(node->getFrames(kKeyframeMove)->count(), 1u);
    ASSERT_EQ(node->getFrames(kKeyframeScale)->count(), 1u);
    ASSERT_EQ(node->getFrames(kKeyframeRotate)->count(), 1u);
    ASSERT_EQ(node->getFrames(kKeyframeTint)->count(), 1u);
    // The entry has no opacity, so the fade list exists but stays empty.
    EXPECT_EQ(node->getFrames(kKeyframeFade)->count(), 0u);
    // Companion keys that are missing read as 0; colours keep their low 8 bits.
    EXPECT_TRUE(near(frameOf<ActionMoveFrame>(node, kKeyframeMove, 0)->getPosition(), CCPoint(4, 0)));
    EXPECT_FLOAT_EQ(frameOf<ActionScaleFrame>(node, kKeyframeScale, 0)->getScaleY(), 0);
    EXPECT_FLOAT_EQ(frameOf<ActionRotationFrame>(node, kKeyframeRotate, 0)->getRotation(), 30);
    const ccColor3B tint = frameOf<ActionTintFrame>(node, kKeyframeTint, 0)->getColor();
    // 300 is 256 + 44, so the low 8 bits leave 44.
    EXPECT_EQ(tint.r, 44);
    EXPECT_EQ(tint.g, 0);
    EXPECT_EQ(tint.b, 0);
    // The four frames come from one entry and must agree on index, easing and parameters. The null
    // in the parameter list reads as 0 and keeps its place, so 3 remains the third value.
    for (int type : {kKeyframeMove, kKeyframeScale, kKeyframeRotate, kKeyframeTint}) {
        ActionFrame *frame = frameOf<ActionFrame>(node, type, 0);
        EXPECT_EQ(frame->getFrameIndex(), 7);
        EXPECT_EQ(frame->getEasingType(), 5);
        EXPECT_EQ(frame->getEasingParameter(), (std::vector<float>{1, 0, 3}));
    }
}

TEST_F(UiActionNodeTest, FramesAtTenAndTwentyGiveAnInstantMoveThenAOneSecondMove)
{
    ActionNode *node = fromJson(kMoveAndTurn);
    node->setUnitTime(0.1f);
    ASSERT_NE(node->getSpawn(), nullptr);
    // Only the gap between key frames counts: (20 - 10) * 0.1 = 1 s. The ten units before the
    // first key frame add no waiting time.
    EXPECT_NEAR(node->getSpawn()->getDuration(), 1.0f, 1e-5f);
    // The spawn exists as soon as the unit time is set, but there is no sequence before
    // `playAction`.
    EXPECT_EQ(node->getSequence(), nullptr);
    EXPECT_EQ(node->getFirstFrameIndex(), 10);
    EXPECT_EQ(node->getLastFrameIndex(), 20);

    node->playAction();
    EXPECT_FALSE(node->isActionDoneOnce());
    frame();      // the first step starts the sequence at time 0
    frame(0.5);   // the instant move is over, the second is halfway
    EXPECT_TRUE(near(a->getPosition(), CCPoint(15, 0)));
    // A key frame with a previous one turns by the plain difference: 10 + 340 / 2 = 180. Turning
    // the short way would pass through 0 here instead.
    EXPECT_NEAR(a->getRotation(), 180, 1e-3);
    frame(0.25);
    EXPECT_TRUE(near(a->getPosition(), CCPoint(17.5f, 0)));
    frame(0.25);
    EXPECT_TRUE(near(a->getPosition(), CCPoint(20, 0)));
    EXPECT_NEAR(a->getRotation(), 350, 1e-3);
    // The instant first step lasts the engine's smallest duration, so the end comes one frame later.
    frame();
    EXPECT_TRUE(node->isActionDoneOnce());
}

TEST_F(UiActionNodeTest, PlayingAgainReplacesTheRunningSequence)
{
    ActionNode *node = fromJson(kMoveAndTurn);
    node->setUnitTime(0.1f);
    node->playAction();
    frame();
    node->playAction();
    // Had the second call left the first sequence running, two actions would be moving the same
    // widget and the count would be 2.
    EXPECT_EQ(a->numberOfRunningActions(), 1u);
    node->stopAction();
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
}

TEST_F(UiActionNodeTest, ANodeWithoutFramesHasNothingToPlayAndIsDone)
{
    ActionNode *node = fromJson(R"({"ActionTag": 1})");
    node->setUnitTime(0.1f);
    EXPECT_EQ(node->getActionNode(), a);
    // Bound to a widget but without key frames, the node has no spawn, and this is what makes
    // `playAction` start nothing.
    EXPECT_EQ(node->getSpawn(), nullptr);
    node->playAction();
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
    // Done is the answer when nothing can play, so code waiting for the end does not wait forever.
    EXPECT_TRUE(node->isActionDoneOnce());
    // With no frames both indexes fall back to 0, which is also a valid key-frame index; 0 alone
    // does not tell that the node is empty.
    EXPECT_EQ(node->getFirstFrameIndex(), 0);
    EXPECT_EQ(node->getLastFrameIndex(), 0);
}

TEST_F(UiActionNodeTest, PosingSetsKeyFramesAndTheShareBetweenThem)
{
    ActionNode *node = fromJson(kMoveAndTurn);
    node->setUnitTime(0.1f);
    struct Case
    {
        float time;
        CCPoint position;
        float rotation;
    };
    // The times go forwards and back on purpose: a pose depends on the time asked for and not on
    // the pose before it.
    const Case cases[] = {
        {1.0f, CCPoint(10, 0), 10},   // exactly at a key frame
        {1.5f, CCPoint(15, 0), 180},  // halfway: 10, then half of +340
        {0.2f, CCPoint(10, 0), 10},   // before the first key frame
        {2.0f, CCPoint(20, 0), 350},  // exactly at the last
    };
    for (const Case &k : cases) {
        // Neither coordinate is expected by any case, so a pose that failed to write the position
        // cannot pass on a value left by the previous case.
        a->setPosition(CCPoint(77, 77));
        a->setRotation(0);
        EXPECT_TRUE(node->updateActionToTimeLine(k.time));
        EXPECT_TRUE(near(a->getPosition(), k.position)) << k.time << ": " << a->getPosition().x;
        EXPECT_TRUE(sameAngle(a->getRotation(), k.rotation)) << k.time << ": " << a->getRotation();
    }
    // After the last key frame every property stays as it is.
    a->setPosition(CCPoint(77, 77));
    a->setRotation(5);
    // 3.0 s at 0.1 s per index is index 30, beyond the last key frame at 20.
    node->updateActionToTimeLine(3.0f);
    EXPECT_TRUE(near(a->getPosition(), CCPoint(77, 77)));
    EXPECT_FLOAT_EQ(a->getRotation(), 5);

    // The later frame's easing bends the share: quadratic in puts a quarter of the way at halfway.
    ActionNode *eased = fromJson(R"({"ActionTag": 2, "actionframelist": [
      {"frameid": 0, "positionx": 0, "positiony": 0},
      {"frameid": 10, "tweenType": 4, "positionx": 40, "positiony": 8}]})");
    eased->setUnitTime(0.1f);
    eased->updateActionToTimeLine(0.5f);
    // Halfway the eased share is 0.5 * 0.5 = 0.25, giving 40 * 0.25 = 10 and 8 * 0.25 = 2.
    EXPECT_TRUE(near(b->getPosition(), CCPoint(10, 2)));
}

TEST_F(UiActionNodeTest, BinaryEntriesAreReadInStoredOrderWithCarriedValues)
{
    ActionNode *node = fromBinary(R"({"ActionTag": 2, "actionframelist": [
      {"frameid": 4, "tweenType": -1, "tweenParameter": [0.1, 0.2, 0.3, 0.4],
       "positionx": 8, "positiony": 9, "scalex": 2, "scaley": 3, "colorr": 10},
      {"positiony": 5, "scaley": 6, "colorg": 20, "colorb": 30, "colorr": 40, "opacity": 100},
      {"positionx": 1},
      {"frameid": 9, "rotation": 45}]})");
    EXPECT_EQ(node->getActionTag(), 2);
    EXPECT_EQ(node->getActionNode(), b);

    // A "colorr" alone gives green and blue 255; the four parameters reach the frames.
    ActionTintFrame *firstTint = frameOf<ActionTintFrame>(node, kKeyframeTint, 0);
    // This differs from the JSON form, where missing green and blue read as 0.
    EXPECT_EQ(firstTint->getColor().r, 10);
    EXPECT_EQ(firstTint->getColor().g, 255);
    EXPECT_EQ(firstTint->getColor().b, 255);
    EXPECT_EQ(firstTint->getEasingType(), -1);
    EXPECT_EQ(firstTint->getEasingParameter(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    // The second entry states no index, easing, x or scale x: the first entry's carry over, but the
    // parameters start empty.
    ASSERT_EQ(node->getFrames(kKeyframeMove)->count(), 2u) << "an entry with x alone makes no move frame";
    ActionMoveFrame *move = frameOf<ActionMoveFrame>(node, kKeyframeMove, 1);
    // The y of 5 is the entry's own and the x of 8 comes from the entry before it.
    EXPECT_TRUE(near(move->getPosition(), CCPoint(8, 5)));
    EXPECT_EQ(move->getFrameIndex(), 4);
    EXPECT_EQ(move->getEasingType(), -1);
    EXPECT_TRUE(move->getEasingParameter().empty());
    ActionScaleFrame *scale = frameOf<ActionScaleFrame>(node, kKeyframeScale, 1);
    EXPECT_FLOAT_EQ(scale->getScaleX(), 2);
    EXPECT_FLOAT_EQ(scale->getScaleY(), 6);
    ActionTintFrame *tint = frameOf<ActionTintFrame>(node, kKeyframeTint, 1);
    // Red is stored after green and blue in this entry, and all three still end up in one frame.
    EXPECT_EQ(tint->getColor().r, 40);
    EXPECT_EQ(tint->getColor().g, 20);
    EXPECT_EQ(tint->getColor().b, 30);
    // Lists are counted per kind: the opacity stands in the second entry, yet it is the first fade
    // frame.
    EXPECT_EQ(frameOf<ActionFadeFrame>(node, kKeyframeFade, 0)->getOpacity(), 100);
    ActionRotationFrame *turn = frameOf<ActionRotationFrame>(node, kKeyframeRotate, 0);
    // An index the entry states itself replaces the carried 4.
    EXPECT_EQ(turn->getFrameIndex(), 9);
    EXPECT_FLOAT_EQ(turn->getRotation(), 45);
}

TEST_F(UiActionNodeTest, UnsortedFramesAndANegativeUnitTimeGiveInstantStepsNeverNegativeOnes)
{
    ActionNode *unsorted = fromJson(R"({"ActionTag": 1, "actionframelist": [
      {"frameid": 20, "positionx": 20}, {"frameid": 10, "positionx": 10}]})");
    unsorted->setUnitTime(0.1f);
    ASSERT_NE(unsorted->getSpawn(), nullptr);
    // The raw step would be (10 - 20) * 0.1 = -1 s and has to be held at zero. The upper bound is
    // not exactly 0 because an instant action still lasts the engine's smallest duration.
    EXPECT_GE(unsorted->getSpawn()->getDuration(), 0);
    EXPECT_LT(unsorted->getSpawn()->getDuration(), 1e-4f);

    ActionNode *backwards = fromJson(kMoveAndTurn);
    // Here the indexes rise but the unit is negative, so 10 * -0.1 gives the same -1 s by another
    // route.
    backwards->setUnitTime(-0.1f);
    ASSERT_NE(backwards->getSpawn(), nullptr);
    EXPECT_GE(backwards->getSpawn()->getDuration(), 0);
    EXPECT_LT(backwards->getSpawn()->getDuration(), 1e-4f);
    backwards->playAction();
    // One frame starts the sequence at time 0 and the next runs through its instant steps, ending
    // on the last key frame.
    frame();
    frame();
    EXPECT_TRUE(near(a->getPosition(), CCPoint(20, 0)));
    EXPECT_TRUE(backwards->isActionDoneOnce());
    // With the negative unit, -1.5 s falls at index 15, between the key frames, and 1.5 s at index
    // -15. No pose is expected; the calls just have to return.
    for (float t : {-1.5f, 0.0f, 1.5f})
        backwards->updateActionToTimeLine(t);
}

TEST_F(UiActionNodeTest, AnUnknownTagOrARootThatIsNoWidgetLeavesTheNodeUnboundAndIdle)
{
    CCNode *plain = CCNode::create();
    // The first node has a tag that no widget carries. The second has a tag that exists in the
    // fixture's tree, but it searches under a plain node instead.
    for (ActionNode *node : {fromJson(R"({"ActionTag": 42, "actionframelist": [{"frameid": 1, "positionx": 5}]})"),
                             fromJson(kMoveAndTurn, plain)}) {
        EXPECT_EQ(node->getActionNode(), nullptr);
        node->setUnitTime(0.1f);
        EXPECT_EQ(node->getSpawn(), nullptr);
        EXPECT_EQ(node->refreshActionProperty(), nullptr);
        node->playAction();
        node->updateActionToTimeLine(1.5f);
        node->stopAction();
        EXPECT_TRUE(node->isActionDoneOnce());
    }
    // Widget `a` carries the second node's tag, so a search that strayed outside the given root
    // would have moved it.
    EXPECT_TRUE(near(a->getPosition(), CCPoint(0, 0)));
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
}

TEST_F(UiActionNodeTest, DestroyingTheWidgetUnbindsItsNodes)
{
    // Declared before the widget that gets its address, and it stays valid until the test ends.
    bool destroyed = false;
    RecordingWidget *doomed = RecordingWidget::create();
    doomed->destroyed = &destroyed;
    doomed->setActionTag(7);
    root->addChild(doomed);
    const std::string json = R"({"ActionTag": 7, "actionframelist": [
      {"frameid": 0, "positionx": 0, "opacity": 10}, {"frameid": 10, "positionx": 30, "opacity": 200}]})";
    // Two nodes share one widget, as with two animations of one screen. The first is playing when
    // the widget goes and the second is merely bound; both must let go.
    ActionNode *first = fromJson(json);
    ActionNode *second = fromJson(json);
    first->setUnitTime(0.1f);
    second->setUnitTime(0.1f);
    ASSERT_EQ(first->getActionNode(), doomed);
    first->playAction();
    frame();
    frame(0.25);

    // The screen closes while its animation runs.
    doomed->removeFromParentAndCleanup(true);
    frame();
    // Checked first and fatally: if something still kept the widget alive, the null bindings below
    // would mean nothing.
    ASSERT_TRUE(destroyed);
    for (ActionNode *node : {first, second}) {
        EXPECT_EQ(node->getActionNode(), nullptr);
        EXPECT_EQ(node->getSpawn(), nullptr);
        node->playAction();
        node->stopAction();
        node->updateActionToTimeLine(0.5f);
        // Setting the unit time must also cope with the missing widget. It leaves the unit at 0.2,
        // which matters for the rebinding below.
        node->setUnitTime(0.2f);
        EXPECT_TRUE(node->isActionDoneOnce());
    }
    // A new tree with the tag binds again.
    RecordingWidget *reopened = RecordingWidget::create();
    reopened->setActionTag(7);
    root->addChild(reopened);
    // Binding again needs no second read of the JSON, as the key frames stay with the node.
    first->initActionNodeFromRoot(root);
    // Back from 0.2 to 0.1: 0.5 s is then index 5, halfway to x 30. At 0.2 it would be index 2.5
    // and x 7.5.
    first->setUnitTime(0.1f);
    first->updateActionToTimeLine(0.5f);
    EXPECT_TRUE(near(reopened->getPosition(), CCPoint(15, 0)));
}

} // namespace
