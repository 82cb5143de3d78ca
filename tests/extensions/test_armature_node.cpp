// The armature node and its bones: building by name, the bone tree, transforms composed from the records,
// bounding box and anchor, colour cascade, and what the armature must survive (store changes, unknown
// names, display cycles, singular parents).
#include "ArmatureTestSupport.h"

#include <cmath>

#include "Studio/Armature/display/CCSkin.h"
#include "Studio/Armature/utils/CCTransformHelp.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

// Writes fresh animated values into a bone (as its tween does every frame) and marks it moved.
void poseBone(CCBone *bone, float x, float y, float skewX = 0, float skewY = 0)
{
    CCFrameData fresh;
    fresh.x = x;
    fresh.y = y;
    fresh.skewX = skewX;
    fresh.skewY = skewY;
    bone->getTweenData()->copy(&fresh);
    bone->setTransformDirty(true);
}

// Every bone of the armature back to its record's rest pose, then `moved` applied.
void restPose(CCArmature *armature)
{
    CCDICT_FOREACH(armature->getBoneDic(), element)
    {
        poseBone(static_cast<CCBone *>(element->getObject()), 0, 0);
    }
}

class ArmatureNodeTest : public ArmatureSceneTest
{
};

TEST_F(ArmatureNodeTest, AnEmptyNameBuildsNewArmatureAndStoresItsEmptyData)
{
    CCArmature *armature = CCArmature::create();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "new_armature");
    EXPECT_EQ(armature->getBoneDic()->count(), 0u);
    EXPECT_EQ(armature->getArmatureData(), store()->getArmatureData("new_armature"));
    EXPECT_EQ(armature->getAnimation()->getAnimationData(), store()->getAnimationData("new_armature"));
    EXPECT_EQ(store()->getArmatureData("new_armature")->boneDataDictionary.count(), 0u);
    EXPECT_EQ(armature->getVersion(), 0.0f);
    armature->setVersion(1.5f);
    EXPECT_EQ(armature->getVersion(), 1.5f);
}

TEST_F(ArmatureNodeTest, TheArmatureKeepsItsDataAliveWhatTheStoreDoes)
{
    CCArmature *knight = CCArmature::create("knight");
    ASSERT_NE(knight, nullptr);
    knight->retain();
    CCArmature *first = CCArmature::create();
    first->retain();
    CCArmature *second = CCArmature::create(); // re-registers "new_armature", replacing first's records
    EXPECT_NE(first->getArmatureData(), second->getArmatureData());

    store()->removeArmatureFileInfo(knightPath.c_str());
    EXPECT_EQ(store()->getArmatureData("knight"), nullptr);
    store()->addArmatureFileInfo(knightPath.c_str()); // a same-named export replaces the records again
    frame(); // drains the autorelease pool: whatever only the store held is gone now

    // Under ASan a freed record would be reported here.
    EXPECT_EQ(knight->getArmatureData()->name, "knight");
    EXPECT_EQ(knight->getAnimation()->getAnimationData()->movementNames.at(0), "pose");
    EXPECT_EQ(first->getArmatureData()->name, "new_armature");
    scene->addChild(knight);
    knight->setPosition(CCPoint(50, 50));
    drawScene();
    knight->removeFromParent();
    knight->release();
    first->release();
}

TEST_F(ArmatureNodeTest, UnknownNamesAndDisplayCyclesAreRefused)
{
    EXPECT_EQ(CCArmature::create("nobody"), nullptr);

    registerArmature("loop", {{"b", "", 0, {"armature:loop"}, 0}});
    registerArmature("cycA", {{"b", "", 0, {"armature:cycB"}, 0}});
    registerArmature("cycB", {{"b", "", 0, {"armature:cycA"}, 0}});

    CCArmature *loop = CCArmature::create("loop");
    ASSERT_NE(loop, nullptr);
    CCBone *bone = loop->getBone("b");
    EXPECT_EQ(bone->getDisplayManager()->getDecorativeDisplayByIndex(0)->getDisplay(), nullptr);
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);

    CCArmature *a = CCArmature::create("cycA");
    ASSERT_NE(a, nullptr);
    CCArmature *b = dynamic_cast<CCArmature *>(a->getBone("b")->getDisplayRenderNode());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getName(), "cycB");
    EXPECT_EQ(b->getBone("b")->getDisplayManager()->getDecorativeDisplayByIndex(0)->getDisplay(), nullptr);
}

TEST_F(ArmatureNodeTest, BonesAreCreatedAfterTheirParentsAndPosedOnTheFirstMovement)
{
    // "child" comes first in the records; "lost" has no key frame; "past" names a display index past its list.
    registerArmature("tree", {{"child", "root", 1, {"hero0/leg.png"}, 0},
                              {"root", "", 0, {"hero0/head.png"}, 0},
                              {"lost", "root", 2, {"hero0/arm.png"}, kNoTrack},
                              {"past", "", 3, {"hero0/arm.png"}, 4}});
    CCArmature *tree = CCArmature::create("tree");
    ASSERT_NE(tree, nullptr);
    CCBone *root = tree->getBone("root");
    CCBone *child = tree->getBone("child");
    ASSERT_TRUE(root && child);
    CCArray *nodes = tree->getChildren();
    EXPECT_LT(nodes->indexOfObject(root), nodes->indexOfObject(child));
    EXPECT_EQ(child->getParentBone(), root);
    EXPECT_TRUE(tree->getTopBoneList()->containsObject(root));
    EXPECT_FALSE(tree->getTopBoneList()->containsObject(child));

    EXPECT_EQ(root->getDisplayManager()->getCurrentDisplayIndex(), 0);
    EXPECT_NE(root->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(tree->getBone("lost")->getDisplayManager()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(tree->getBone("lost")->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(tree->getBone("past")->getDisplayManager()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(tree->getBone("past")->getDisplayRenderNode(), nullptr);
}

TEST_F(ArmatureNodeTest, TreeEditsFollowTheBoneList)
{
    CCArmature *knight = CCArmature::create("knight");
    CCBone *body = knight->getBone("body");
    CCBone *head = knight->getBone("head");
    CCBone *gem = knight->getBone("gem");

    body->addChildBone(head); // already there: one entry
    EXPECT_EQ(body->getChildBones()->count(), 4u);

    // Removing a child bone with recursion detaches and hides its whole subtree.
    body->removeChildBone(head, true);
    EXPECT_EQ(head->getParentBone(), nullptr);
    EXPECT_EQ(gem->getParentBone(), nullptr);
    EXPECT_EQ(head->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(gem->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(body->getChildBones()->count(), 3u);

    knight->changeBoneParent(head, "body");
    EXPECT_EQ(head->getParentBone(), body);
    knight->changeBoneParent(head, "nobody");
    EXPECT_EQ(head->getParentBone(), nullptr);
    EXPECT_TRUE(knight->getTopBoneList()->containsObject(head));
    knight->changeBoneParent(head, "body");
    EXPECT_FALSE(knight->getTopBoneList()->containsObject(head));

    CCBone *arm = knight->getBone("arm");
    knight->removeBone(arm, true);
    EXPECT_EQ(knight->getBone("arm"), nullptr);
    EXPECT_FALSE(knight->getChildren()->containsObject(arm));
    EXPECT_FALSE(body->getChildBones()->containsObject(arm));
}

void expectTransform(const CCAffineTransform &actual, const CCAffineTransform &expected, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.a, expected.a, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.c, expected.c, 1e-4f);
    EXPECT_NEAR(actual.d, expected.d, 1e-4f);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-3f);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-3f);
}

TEST_F(ArmatureNodeTest, BoneTransformsComposeInArmatureSpace)
{
    CCArmature *knight = CCArmature::create("knight");
    CCArmature *squire = knight->getBone("rider")->getChildArmature();
    ASSERT_NE(squire, nullptr);
    restPose(knight);
    restPose(squire);
    poseBone(knight->getBone("body"), 10, 5);
    const float turn = 0.5f;
    poseBone(knight->getBone("head"), 0, 0, turn, -turn);
    const float riderTurn = 0.3f;
    poseBone(knight->getBone("rider"), 0, 0, riderTurn, -riderTurn);
    knight->update(0);

    // The records: head at (0, 24) on body, gem at (8, 8) on head, rider at (24, -16) on body; squire's hand
    // at (16, 0) on its torso. A pure rotation by t has (a, b, c, d) = (cos t, -sin t, sin t, cos t).
    const float c = std::cos(turn), s = std::sin(turn);
    expectTransform(knight->getBone("body")->nodeToArmatureTransform(), CCAffineTransformMake(1, 0, 0, 1, 10, 5),
                    "body");
    expectTransform(knight->getBone("head")->nodeToArmatureTransform(), CCAffineTransformMake(c, -s, s, c, 10, 29),
                    "head");
    expectTransform(knight->getBone("gem")->nodeToArmatureTransform(),
                    CCAffineTransformMake(c, -s, s, c, 10 + c * 8 + s * 8, 29 - s * 8 + c * 8), "gem");

    // The child armature's bones hang from rider, in the knight's space.
    const CCAffineTransform squireToKnight = squire->nodeToParentTransform();
    const float rc = std::cos(riderTurn), rs = std::sin(riderTurn);
    const CCAffineTransform torso = CCAffineTransformMake(rc, -rs, rs, rc, 34, -11);
    expectTransform(squire->getBone("torso")->nodeToArmatureTransform(), CCAffineTransformConcat(torso, squireToKnight),
                    "torso");
    const CCAffineTransform hand = CCAffineTransformMake(rc, -rs, rs, rc, 34 + rc * 16, -11 - rs * 16);
    expectTransform(squire->getBone("hand")->nodeToArmatureTransform(), CCAffineTransformConcat(hand, squireToKnight),
                    "hand");

    // Only the parent moves again: the children recompute from their unchanged animated values, and their
    // records are not added a second time.
    const CCAffineTransform gemBefore = knight->getBone("gem")->nodeToArmatureTransform();
    const CCAffineTransform handBefore = squire->getBone("hand")->nodeToArmatureTransform();
    poseBone(knight->getBone("body"), 10, 5);
    knight->update(0);
    knight->update(0);
    expectTransform(knight->getBone("gem")->nodeToArmatureTransform(), gemBefore, "gem again");
    expectTransform(squire->getBone("hand")->nodeToArmatureTransform(), handBefore, "hand again");
}

TEST_F(ArmatureNodeTest, BoundingBoxContentSizeAndAnchorComeFromTheDisplays)
{
    CCArmature *knight = CCArmature::create("knight");
    // Displays at rest (32 x 32 frames centred on their bones unless the texture data says otherwise):
    // body (-16,-16)..(16,16); head (-16,8)..(16,40); gem, pivot (0,0), (8,32)..(24,48); arm (-36,-16)..(-4,16);
    // squire's torso (16,-24)..(32,-8) and hand (24,-32)..(56,0); fx hidden.
    const CCRect expected(-36, -32, 92, 80);
    EXPECT_NEAR(knight->getContentSize().width, expected.size.width, 1e-3f);
    EXPECT_NEAR(knight->getContentSize().height, expected.size.height, 1e-3f);
    EXPECT_NEAR(knight->getAnchorPoint().x, 36.0f / 92.0f, 1e-5f);
    EXPECT_NEAR(knight->getAnchorPoint().y, 32.0f / 80.0f, 1e-5f);

    knight->setPosition(CCPoint(50, 50));
    const CCRect box = knight->boundingBox();
    EXPECT_NEAR(box.origin.x, 50 + expected.origin.x, 1e-3f);
    EXPECT_NEAR(box.origin.y, 50 + expected.origin.y, 1e-3f);
    EXPECT_NEAR(box.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(box.size.height, expected.size.height, 1e-3f);

    // An armature without displays has the empty box at its position.
    CCArmature *empty = CCArmature::create();
    empty->setPosition(CCPoint(7, 9));
    const CCRect none = empty->boundingBox();
    EXPECT_EQ(none.size.width, 0.0f);
    EXPECT_EQ(none.origin.x, 7.0f);
}

TEST_F(ArmatureNodeTest, ColourCascadesTimesTheAnimatedColourClamped)
{
    CCArmature *knight = CCArmature::create("knight");
    CCSkin *body = static_cast<CCSkin *>(knight->getBone("body")->getDisplayRenderNode());
    // The first key frame of body carries green 200.
    knight->setColor(ccc3(255, 128, 64));
    EXPECT_EQ(body->getColor().r, 255);
    EXPECT_EQ(body->getColor().g, 128 * 200 / 255);
    EXPECT_EQ(body->getColor().b, 64);
    knight->setOpacity(100);
    EXPECT_EQ(body->getOpacity(), 100);

    // A colour set on the bone tints until the armature cascades again.
    CCBone *head = knight->getBone("head");
    CCSkin *headSkin = static_cast<CCSkin *>(head->getDisplayRenderNode());
    head->setColor(ccc3(10, 20, 30));
    EXPECT_EQ(headSkin->getColor().r, 10 * 255 / 255);
    knight->setColor(ccc3(255, 255, 255));
    EXPECT_EQ(headSkin->getColor().r, 255);

    // Values outside a byte, as a file may give them, are clamped when applied.
    CCFrameData *animated = head->getTweenData();
    animated->r = 300;
    animated->g = -20;
    animated->b = 128;
    animated->a = 999;
    head->updateColor();
    EXPECT_EQ(headSkin->getColor().r, 255);
    EXPECT_EQ(headSkin->getColor().g, 0);
    EXPECT_EQ(headSkin->getColor().b, 128);
    EXPECT_EQ(headSkin->getOpacity(), 100); // the armature's 100 x 255 / 255
}

TEST_F(ArmatureNodeTest, BoneAtPointPrefersTheBoneDrawnLast)
{
    CCArmature *knight = CCArmature::create("knight");
    knight->setPosition(CCPoint(50, 50));
    scene->addChild(knight);
    // arm (z 3) overlaps body (z 0) at x -16..-4.
    EXPECT_EQ(knight->getBoneAtPoint(50 - 10, 50), knight->getBone("arm"));
    EXPECT_EQ(knight->getBoneAtPoint(50 + 10, 50), knight->getBone("body"));
    EXPECT_EQ(knight->getBoneAtPoint(50 - 8, 50 + 20), knight->getBone("head"));
    knight->getBone("head")->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(knight->getBoneAtPoint(50 - 8, 50 + 20), nullptr);
    EXPECT_EQ(knight->getBoneAtPoint(1, 1), nullptr);
    // A child armature's display is no sprite: the rider never answers.
    EXPECT_NE(knight->getBoneAtPoint(50 + 40, 50 - 16), knight->getBone("rider"));
}

TEST(ArmatureTransformHelp, MatrixAndRecordConvertBothWays)
{
    CCBaseData rotated;
    rotated.skewX = 0.7f;
    rotated.skewY = -0.7f;
    rotated.scaleX = 2;
    rotated.scaleY = 3;
    rotated.x = 5;
    rotated.y = -4;
    CCAffineTransform m;
    CCTransformHelp::nodeToMatrix(rotated, m);
    // A rotation and scale: orthogonal columns, lengths the scales.
    EXPECT_NEAR(m.a * m.c + m.b * m.d, 0.0f, 1e-5f);
    EXPECT_NEAR(m.a, 2 * std::cos(0.7f), 1e-5f);
    EXPECT_NEAR(m.b, -2 * std::sin(0.7f), 1e-5f);
    EXPECT_NEAR(m.c, 3 * std::sin(0.7f), 1e-5f);
    EXPECT_NEAR(m.d, 3 * std::cos(0.7f), 1e-5f);

    CCBaseData back;
    CCTransformHelp::matrixToNode(m, back);
    EXPECT_NEAR(back.skewX, 0.7f, 1e-5f);
    EXPECT_NEAR(back.skewY, -0.7f, 1e-5f);
    EXPECT_NEAR(back.scaleX, 2.0f, 1e-5f);
    EXPECT_NEAR(back.scaleY, 3.0f, 1e-5f);
    EXPECT_EQ(back.x, 5.0f);
    EXPECT_EQ(back.y, -4.0f);

    // Relative to a parent and back again gives the record.
    CCBaseData parent;
    parent.x = 3;
    parent.skewX = 0.2f;
    parent.skewY = -0.2f;
    CCBaseData child = rotated;
    CCTransformHelp::transformFromParent(child, parent);
    CCAffineTransform parentMatrix, childMatrix;
    CCTransformHelp::nodeToMatrix(parent, parentMatrix);
    CCTransformHelp::nodeToMatrix(child, childMatrix);
    const CCAffineTransform world = CCAffineTransformConcat(childMatrix, parentMatrix);
    EXPECT_NEAR(world.tx, m.tx, 1e-4f);
    EXPECT_NEAR(world.ty, m.ty, 1e-4f);
    EXPECT_NEAR(world.a, m.a, 1e-4f);
}

TEST(ArmatureTransformHelp, ASingularParentLeavesTheRecordUnchanged)
{
    CCBaseData parent;
    parent.scaleX = 0;
    CCBaseData node;
    node.x = 4;
    node.y = 6;
    node.skewX = 0.25f;
    node.scaleY = 2;
    CCTransformHelp::transformFromParent(node, parent);
    EXPECT_EQ(node.x, 4.0f);
    EXPECT_EQ(node.y, 6.0f);
    EXPECT_EQ(node.skewX, 0.25f);
    EXPECT_EQ(node.scaleY, 2.0f);
    EXPECT_FALSE(std::isnan(node.skewY));
}

} // namespace
