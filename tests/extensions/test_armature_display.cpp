// Bone displays: switching by index, sprite skins and their frames, particle and child armature displays,
// and the collision bodies that follow a sprite display.
#include "ArmatureTestSupport.h"

#include <cmath>

#include "Studio/Armature/display/CCSkin.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

// Checks what a bone shows and where it ends up. The fixture tests create the "knight" armature,
// switch or add displays through a bone and its display manager, and read the resulting nodes,
// quads or collision vertices. Switching takes effect at once, but positions and collision
// outlines follow only when the armature is updated, so the tests call update between moving
// something and measuring it. The collider test needs no armature and builds its detector from a
// contour by hand.
class ArmatureDisplayTest : public ArmatureSceneTest
{
};

// Makes a sprite display record that holds nothing but a frame name. It is autoreleased, so the
// tests pass it straight to addDisplay and have nothing to release.
CCSpriteDisplayData *spriteRecord(const char *name)
{
    CCSpriteDisplayData *record = new CCSpriteDisplayData();
    record->autorelease();
    record->displayName = name;
    return record;
}

// Walks one display manager through valid, out-of-range and hiding indexes. The order matters: the
// force flag set by the first call is what the loop relies on.
TEST_F(ArmatureDisplayTest, SwitchingByIndexHidesShowsAndIgnoresIndexesPastTheList)
{
    CCArmature *knight = CCArmature::create("knight");
    CCBone *arm = knight->getBone("arm");
    CCDisplayManager *displays = arm->getDisplayManager();
    CCNode *blue = arm->getDisplayRenderNode();
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(arm->getDisplayRenderNodeType(), DISPLAY_SPRITE);

    displays->changeDisplayWithIndex(0, true); // the same index: only the force flag changes
    EXPECT_TRUE(displays->getForceChangeDisplay());
    EXPECT_EQ(arm->getDisplayRenderNode(), blue);

    // The arm has two displays, so 2 is the first index past the end.
    for (int index : {2, 5, 1000}) {
        displays->changeDisplayWithIndex(index, false);
        EXPECT_EQ(displays->getCurrentDisplayIndex(), 0) << index;
        // The call passed false, yet the flag is still true from the first call: an index past the
        // list is turned away before the flag is written.
        EXPECT_TRUE(displays->getForceChangeDisplay()) << index;
        EXPECT_EQ(displays->getDecorativeDisplayByIndex(index), nullptr) << index;
        displays->removeDisplay(index);
        EXPECT_EQ(displays->getDecorativeDisplayList()->count(), 2u) << index;
    }
    // As a lookup -1 finds no entry, while changeDisplayWithIndex takes the same value as a
    // request to show nothing.
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(-1), nullptr);

    displays->changeDisplayWithIndex(1, false);
    EXPECT_EQ(static_cast<CCSkin *>(arm->getDisplayRenderNode())->getDisplayName(), "knight1/star.png");
    displays->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(arm->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(arm->getDisplayRenderNodeType(), DISPLAY_UNSET);
    displays->changeDisplayWithIndex(0, false);
    EXPECT_EQ(arm->getDisplayRenderNode(), blue); // entries keep their nodes

    // Visibility needs a render node to change.
    arm->changeDisplayWithIndex(-1, false);
    displays->setVisible(false);
    EXPECT_TRUE(displays->isVisible());
}

TEST_F(ArmatureDisplayTest, NamesWithAndWithoutExtensionFindOneFrameAndOneTextureRecord)
{
    CCArmature *knight = CCArmature::create("knight");
    CCBone *arm = knight->getBone("arm");
    // Index -1 appends. The arm starts with two displays, so the new entries land at 2 and 3.
    arm->addDisplay(spriteRecord("hero0/arm.png"), -1);
    arm->addDisplay(spriteRecord("hero0/arm"), -1);
    CCDisplayManager *displays = arm->getDisplayManager();
    ASSERT_EQ(displays->getDecorativeDisplayList()->count(), 4u);
    CCSkin *withExtension = dynamic_cast<CCSkin *>(displays->getDecorativeDisplayByIndex(2)->getDisplay());
    CCSkin *without = dynamic_cast<CCSkin *>(displays->getDecorativeDisplayByIndex(3)->getDisplay());
    ASSERT_TRUE(withExtension && without);
    EXPECT_TRUE(withExtension->getTextureRect().equals(without->getTextureRect()));
    EXPECT_EQ(withExtension->getTexture(), without->getTexture());
    // Both take the texture record "hero0/arm": its pivot and its contour.
    EXPECT_NE(displays->getDecorativeDisplayByIndex(2)->getColliderDetector(), nullptr);
    EXPECT_NE(displays->getDecorativeDisplayByIndex(3)->getColliderDetector(), nullptr);

    // A frame the cache lacks leaves the entry without a node: selecting it shows nothing.
    arm->addDisplay(spriteRecord("hero0/missing.png"), -1);
    // The entry is still added and takes index 4; only its node is null. Indexes handed out for
    // later displays therefore do not depend on whether a frame was found.
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(4)->getDisplay(), nullptr);
    arm->changeDisplayWithIndex(4, false);
    EXPECT_EQ(arm->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(arm->getDisplayRenderNodeType(), DISPLAY_UNSET);

    // A skin given directly replaces the entry and, being current, shows at once.
    arm->changeDisplayWithIndex(0, false);
    CCSkin *leg = CCSkin::createWithSpriteFrameName("hero0/leg.png");
    ASSERT_NE(leg, nullptr);
    arm->addDisplay(leg, 0);
    EXPECT_EQ(arm->getDisplayRenderNode(), leg);
    // The skin came without a record, so the entry's record takes its name from the skin's frame.
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(0)->getDisplayData()->displayName, "hero0/leg.png");
    EXPECT_EQ(CCSkin::createWithSpriteFrameName("hero0/none.png"), nullptr);
}

TEST_F(ArmatureDisplayTest, SkinsTakeTheirOffsetAndWriteTheirQuad)
{
    CCArmature *knight = CCArmature::create("knight");
    CCSkin *skin = static_cast<CCSkin *>(knight->getBone("body")->getDisplayRenderNode());
    CCBaseData offset;
    offset.skewX = 0.5f;
    offset.skewY = 0.25f;
    offset.x = 3;
    skin->setSkinData(offset);
    // Skin data is in radians and node rotation in degrees, and the second axis changes sign: 0.5
    // becomes about 28.65 and 0.25 about -14.32.
    EXPECT_NEAR(skin->getRotationX(), 0.5f * 57.29578f, 1e-4f);
    EXPECT_NEAR(skin->getRotationY(), 0.25f * -57.29578f, 1e-4f);

    // Corners from the node transform and the 32 x 32 frame.
    CCTextureAtlas *atlas = skin->getTextureAtlas();
    ASSERT_NE(atlas, nullptr);
    // updateTransform appends a quad to the atlas. Emptying it first puts this skin's quad at
    // index 0.
    atlas->removeAllQuads();
    skin->updateTransform();
    ASSERT_EQ(atlas->getTotalQuads(), 1u);
    const CCAffineTransform t = skin->nodeToParentTransform();
    // Taken by value, so that it does not depend on the atlas's storage once more quads are
    // appended.
    const ccV3F_C4B_T2F_Quad quad = atlas->getQuads()[0];
    EXPECT_NEAR(quad.bl.vertices.x, t.tx, 1e-4f);
    EXPECT_NEAR(quad.bl.vertices.y, t.ty, 1e-4f);
    // The top right corner is the point (32, 32) sent through the transform. The bottom left is
    // (0, 0), which leaves only tx and ty, and the other two corners have one coordinate at 0.
    EXPECT_NEAR(quad.tr.vertices.x, t.a * 32 + t.c * 32 + t.tx, 1e-3f);
    EXPECT_NEAR(quad.tr.vertices.y, t.b * 32 + t.d * 32 + t.ty, 1e-3f);
    EXPECT_NEAR(quad.br.vertices.x, t.a * 32 + t.tx, 1e-3f);
    EXPECT_NEAR(quad.tl.vertices.y, t.d * 32 + t.ty, 1e-3f);

    skin->setVisible(false);
    skin->updateTransform();
    // A hidden skin still takes a place in the atlas, but all four corners collapse to the origin,
    // so the quad covers no area.
    ASSERT_EQ(atlas->getTotalQuads(), 2u);
    const ccV3F_C4B_T2F_Quad hidden = atlas->getQuads()[1];
    for (const ccV3F_C4B_T2F *corner : {&hidden.bl, &hidden.br, &hidden.tl, &hidden.tr}) {
        EXPECT_EQ(corner->vertices.x, 0.0f);
        EXPECT_EQ(corner->vertices.y, 0.0f);
    }
    atlas->removeAllQuads();
}

TEST_F(ArmatureDisplayTest, AParticleDisplayFollowsPositionAndScaleNotRotation)
{
    CCArmature *knight = CCArmature::create("knight");
    CCBone *fx = knight->getBone("fx");
    EXPECT_EQ(fx->getDisplayRenderNode(), nullptr); // hidden by its first key frame
    fx->changeDisplayWithIndex(0, true);
    CCParticleSystemQuad *particles = dynamic_cast<CCParticleSystemQuad *>(fx->getDisplayRenderNode());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(fx->getDisplayRenderNodeType(), DISPLAY_PARTICLE);
    EXPECT_EQ(particles->getParent(), knight);
    // The armature is the parent for transforms, but the node is not in its child list, so code
    // that walks the children will not meet it.
    EXPECT_FALSE(knight->getChildren()->containsObject(particles));

    CCFrameData moved;
    moved.x = 5;
    moved.y = 6;
    moved.scaleX = 2;
    moved.scaleY = 3;
    // Opposite skews of the same size are a plain rotation of 0.6 radians, about 34.4 degrees. A
    // skin would turn by that; the particle node must stay at 0.
    moved.skewX = 0.6f;
    moved.skewY = -0.6f;
    fx->getTweenData()->copy(&moved);
    // The pose was written straight into the tween data, which does not tell the bone about it, so
    // the bone is marked by hand before the update.
    fx->setTransformDirty(true);
    knight->update(1.0f / 60);
    EXPECT_NEAR(particles->getPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(particles->getPositionY(), 6.0f, 1e-4f);
    EXPECT_NEAR(particles->getScaleX(), 2.0f, 1e-4f);
    EXPECT_NEAR(particles->getScaleY(), 3.0f, 1e-4f);
    EXPECT_EQ(particles->getRotationX(), 0.0f);
    EXPECT_EQ(particles->getRotationY(), 0.0f);
    // Drawn between the atlas runs without upsetting them.
    knight->setPosition(CCPoint(50, 50));
    scene->addChild(knight);
    // Drawn twice so that the second frame starts from the state the first one left behind.
    drawScene();
    drawScene();
}

TEST_F(ArmatureDisplayTest, MovingABatchedArmatureReTransformsItsSkins)
{
    CCArmature *knight = CCArmature::create("knight");
    CCBatchNode *batch = CCBatchNode::create();
    batch->addChild(knight);
    CCSkin *body = static_cast<CCSkin *>(knight->getBone("body")->getDisplayRenderNode());
    // A step of 0 works out the transforms without moving time on, so the position set next is the
    // only difference between the two measurements.
    knight->update(0);
    const CCAffineTransform before = body->nodeToParentTransform();
    knight->setPosition(CCPoint(30, 40));
    knight->update(0);
    const CCAffineTransform after = body->nodeToParentTransform();
    // Inside a batch node a skin's transform includes the armature's own position, so the skin
    // moves by exactly the same 30 and 40.
    EXPECT_NEAR(after.tx - before.tx, 30.0f, 1e-3f);
    EXPECT_NEAR(after.ty - before.ty, 40.0f, 1e-3f);
    // The child armature's skins follow too.
    CCSkin *torso = static_cast<CCSkin *>(
        knight->getBone("rider")->getChildArmature()->getBone("torso")->getDisplayRenderNode());
    knight->update(0);
    const CCAffineTransform torsoBefore = torso->nodeToParentTransform();
    // Only x changes, from 30 to 31, so the child's skin has to move by 1.
    knight->setPosition(CCPoint(31, 40));
    knight->update(0);
    EXPECT_NEAR(torso->nodeToParentTransform().tx - torsoBefore.tx, 1.0f, 1e-3f);

    // Out of the batch node the skins are in armature space again and use the armature's own atlases.
    batch->removeChild(knight, false);
    EXPECT_EQ(knight->getBatchNode(), nullptr);
    // The armature and the batch node keep separate atlases for the same texture. A skin still
    // pointing at the batch's atlas would write its quads where this armature does not draw them.
    EXPECT_EQ(body->getTextureAtlas(), knight->getTexureAtlasWithTexture(body->getTexture()));
    EXPECT_NE(body->getTextureAtlas(), batch->getTexureAtlasWithTexture(body->getTexture()));
}

TEST(ArmatureCollider, BodiesStartAtTheOriginAndFollowOnlyWhileActive)
{
    CCContourData *contour = new CCContourData();
    contour->init();
    for (CCPoint point : {CCPoint(0, 0), CCPoint(10, 0), CCPoint(0, 10)}) {
        contour->addVertex(&point);
    }
    CCColliderDetector *detector = CCColliderDetector::create(nullptr);
    // create returns an autoreleased object. The test keeps its own reference and gives it back at
    // the end.
    detector->retain();
    detector->addContourData(contour);
    contour->release();
    ASSERT_EQ(detector->getColliderBodyList()->count(), 1u);
    CCArray *calculated = static_cast<ColliderBody *>(detector->getColliderBodyList()->objectAtIndex(0))
                              ->getCalculatedVertexList();
    ASSERT_EQ(calculated->count(), 3u);
    auto vertex = [&](unsigned int i) { return static_cast<CCContourVertex2 *>(calculated->objectAtIndex(i)); };

    // This maps (x, y) to (5 - y, 7 + x), so (10, 0) lands on (5, 17) and (0, 10) on (-5, 7).
    CCAffineTransform t = CCAffineTransformMake(0, 1, -1, 0, 5, 7); // a quarter turn, then (5, 7)
    detector->updateTransform(t); // inactive: nothing moves
    for (unsigned int i = 0; i < 3; ++i) {
        // Two of the contour points are not at the origin, so zeros here show that the calculated
        // list does not begin as a copy of the outline.
        EXPECT_EQ(vertex(i)->x, 0.0f);
        EXPECT_EQ(vertex(i)->y, 0.0f);
    }
    detector->setActive(true);
    // The transform is passed again because the call made while inactive had no effect.
    detector->updateTransform(t);
    EXPECT_FLOAT_EQ(vertex(1)->x, 5.0f);
    EXPECT_FLOAT_EQ(vertex(1)->y, 17.0f);
    EXPECT_FLOAT_EQ(vertex(2)->x, -5.0f);
    EXPECT_FLOAT_EQ(vertex(2)->y, 7.0f);
    // A null list is accepted and adds no body.
    detector->addContourDataList(nullptr);
    EXPECT_EQ(detector->getColliderBodyList()->count(), 1u);
    detector->release();
}

TEST_F(ArmatureDisplayTest, TheCurrentDisplaysBodiesFollowTheArmature)
{
    CCArmature *knight = CCArmature::create("knight");
    CCBone *arm = knight->getBone("arm");
    CCArray *bodies = arm->getColliderBodyList();
    ASSERT_NE(bodies, nullptr);
    // This list belongs to the detector of display 0. The test holds on to it past the switch
    // below, to see whether it still moves.
    CCArray *calculated = static_cast<ColliderBody *>(bodies->objectAtIndex(0))->getCalculatedVertexList();
    auto at = [&](unsigned int i) {
        CCContourVertex2 *v = static_cast<CCContourVertex2 *>(calculated->objectAtIndex(i));
        return CCPoint(v->x, v->y);
    };
    // The export lists (0,10), (10,0), (0,0); the reader keeps them reversed. The arm's 32 x 32 display is
    // centred on its bone at (-20, 0), so the outline's origin sits at the bone.
    ASSERT_EQ(calculated->count(), 3u);
    // The outline points (0, 0), (10, 0) and (0, 10) are shifted by the bone's (-20, 0), which
    // gives (-20, 0), (-10, 0) and (-20, 10).
    EXPECT_NEAR(at(0).x, -20, 1e-3f);
    EXPECT_NEAR(at(1).x, -10, 1e-3f);
    EXPECT_NEAR(at(2).y, 10, 1e-3f);

    knight->setPosition(CCPoint(50, 50));
    knight->update(0);
    // The armature's position is added on top: -20 + 50 = 30 and 0 + 50 = 50, while the third
    // point reaches 10 + 50 = 60.
    EXPECT_NEAR(at(0).x, 30, 1e-3f);
    EXPECT_NEAR(at(0).y, 50, 1e-3f);
    EXPECT_NEAR(at(2).x, 30, 1e-3f);
    EXPECT_NEAR(at(2).y, 60, 1e-3f);

    // Another display without a contour: no bodies; the old detector keeps its last values.
    arm->changeDisplayWithIndex(1, false);
    EXPECT_EQ(arm->getColliderBodyList(), nullptr);
    knight->setPosition(CCPoint(0, 0));
    knight->update(0);
    // Had the old detector still followed, the move back to the origin would have given -20.
    EXPECT_NEAR(at(0).x, 30, 1e-3f);
    knight->drawContour(); // nothing current has bodies: draws nothing, and must not fail
}

} // namespace
