// Armatures drawn: goldens of the knight export (two sheets and a child armature) posed, moved, rotated,
// scaled and tinted; the number of GL draws per texture run, blend function and batch node; and atlas
// growth. Goldens use a tolerance of 2 per channel (llvmpipe is deterministic; the margin absorbs edge
// rounding of rotated quads).
#include "ArmatureTestSupport.h"

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/ImageCompare.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

using Rgba = std::array<uint8_t, 4>;
constexpr int kTolerance = 2;

class ArmatureRenderTest : public ArmatureSceneTest
{
protected:
    CCArmature *knightAt(CCPoint position, CCNode *parent = nullptr)
    {
        CCArmature *knight = CCArmature::create("knight");
        knight->setPosition(position);
        if (parent) {
            parent->addChild(knight);
        } else {
            scene->addChild(knight);
        }
        return knight;
    }
};

struct GoldenCase
{
    const char *golden;
    float rotation;
    float scale;
    ccColor3B colour;
    CCPoint position;
};

TEST_F(ArmatureRenderTest, KnightGoldens)
{
    const GoldenCase cases[] = {
        {"armature/golden/knight_posed.png", 0, 1, ccc3(255, 255, 255), CCPoint(50, 50)},
        {"armature/golden/knight_moved_rotated_scaled.png", 30, 0.75f, ccc3(255, 255, 255), CCPoint(62, 54)},
        {"armature/golden/knight_tinted.png", 0, 1, ccc3(255, 128, 255), CCPoint(50, 50)},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.golden);
        CCArmature *knight = knightAt(c.position);
        knight->setRotation(c.rotation);
        knight->setScale(c.scale);
        knight->setColor(c.colour);
        EXPECT_TRUE(testsupport::matchesGolden(drawScene(), c.golden, kTolerance));
        knight->removeFromParent();
    }
}

TEST_F(ArmatureRenderTest, PixelsOfThePosedAndTintedKnight)
{
    CCArmature *knight = knightAt(CCPoint(50, 50));
    drawScene();
    EXPECT_EQ(glPixel(58, 50), (Rgba{0, 255, 0, 255}));   // body
    EXPECT_EQ(glPixel(42, 70), (Rgba{255, 0, 0, 255}));   // head
    EXPECT_EQ(glPixel(62, 86), (Rgba{255, 0, 255, 255})); // gem, second sheet, over the head
    EXPECT_EQ(glPixel(40, 50), (Rgba{0, 0, 255, 255}));   // arm over body
    EXPECT_EQ(glPixel(70, 34), (Rgba{0, 255, 255, 255})); // squire's torso, second sheet
    EXPECT_EQ(glPixel(90, 34), (Rgba{255, 255, 0, 255})); // squire's hand over it

    // Armature colour x animated colour: body's key frame has green 200.
    knight->setColor(ccc3(255, 128, 255));
    drawScene();
    EXPECT_EQ(glPixel(58, 50), (Rgba{0, 128 * 200 / 255, 0, 255}));
    EXPECT_EQ(glPixel(42, 70), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(glPixel(70, 34), (Rgba{0, 128, 255, 255})); // the tint reaches the child armature
}

TEST_F(ArmatureRenderTest, OneDrawPerTextureRun)
{
    registerArmature("mono", {{"a", "", 0, {"hero0/head.png"}, 0, -20, 0},
                              {"b", "a", 1, {"hero0/body.png"}, 0, 20, 0},
                              {"c", "", 2, {"hero0/leg.png"}, 0, 0, 20}});
    CCArmature *mono = CCArmature::create("mono");
    EXPECT_EQ(drawsOf(mono), 1u);

    // In z order: body, head (hero0), gem (knight1), arm (hero0), then squire's torso (knight1) and hand
    // (hero0): five runs.
    CCArmature *knight = CCArmature::create("knight");
    knight->setPosition(CCPoint(50, 50));
    EXPECT_EQ(drawsOf(knight), 5u);
    EXPECT_EQ(drawsOf(knight), 5u);

    // A node child that is no bone ends the run before it and draws on its own.
    CCSprite *marker = controltest::plainSprite(4, 4, {255, 255, 255, 255});
    knight->addChild(marker, 100);
    EXPECT_EQ(drawsOf(knight), 6u);
    marker->removeFromParent();

    // A bone with another blend function is drawn alone: what came before it is flushed first, and the
    // armature's own blend function is back afterwards.
    knight->getBone("head")->setBlendFunc({774, 771});
    EXPECT_EQ(drawsOf(knight), 6u);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    // On screen: destination colour times the red head over black is black; body and gem are unchanged.
    scene->addChild(knight);
    drawScene();
    EXPECT_EQ(glPixel(42, 70), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(glPixel(58, 50), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(glPixel(62, 86), (Rgba{255, 0, 255, 255}));
}

TEST_F(ArmatureRenderTest, AtlasesDoubleFromFourAsSkinsFillThem)
{
    const std::pair<int, unsigned int> cases[] = {{4, 4}, {5, 8}, {9, 16}, {20, 32}};
    for (const auto &[skins, capacity] : cases) {
        const std::string name = "many" + std::to_string(skins);
        std::vector<BoneSetup> bones;
        for (int i = 0; i < skins; ++i) {
            bones.push_back({"b" + std::to_string(i), "", i, {"hero0/leg.png"}, 0, float(i), 0});
        }
        registerArmature(name, bones);
        CCArmature *armature = CCArmature::create(name.c_str());
        ASSERT_NE(armature, nullptr);
        CCNode *skin = armature->getBone("b0")->getDisplayRenderNode();
        CCTextureAtlas *atlas = static_cast<CCSprite *>(skin)->getTextureAtlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getCapacity(), 4u);
        EXPECT_EQ(drawsOf(armature), 1u) << skins;
        EXPECT_EQ(atlas->getCapacity(), capacity) << skins;
        EXPECT_EQ(atlas->getTotalQuads(), 0u); // emptied after the draw, storage kept
    }
}

TEST_F(ArmatureRenderTest, BatchedArmaturesOfOneTextureShareOneDrawAndTheirPixels)
{
    registerArmature("mono", {{"a", "", 0, {"hero0/head.png"}, 0}, {"b", "", 1, {"hero0/leg.png"}, 0, 10, 10}});
    CCArmature *left = CCArmature::create("mono");
    CCArmature *right = CCArmature::create("mono");
    left->setPosition(CCPoint(30, 50));
    right->setPosition(CCPoint(80, 40));
    scene->addChild(left);
    scene->addChild(right);
    const host::RgbaImage alone = drawScene();
    left->retain();
    right->retain();
    left->removeFromParent();
    right->removeFromParent();

    CCBatchNode *batch = CCBatchNode::create();
    batch->addChild(left);
    batch->addChild(right);
    left->release();
    right->release();
    EXPECT_EQ(left->getBatchNode(), batch);
    EXPECT_EQ(drawsOf(batch), 1u);

    scene->addChild(batch);
    EXPECT_TRUE(testsupport::imagesMatch(drawScene(), alone, 0, "armature-batch-one-texture"));

    // An armature that outlives its batch node draws with its own atlases again.
    left->retain();
    batch->removeFromParent();
    frame();
    scene->addChild(left);
    left->release();
    EXPECT_EQ(left->getBatchNode(), nullptr);
    drawScene();
    EXPECT_EQ(glPixel(18, 40), (Rgba{255, 0, 0, 255})); // head, clear of the leg over it
    EXPECT_EQ(glPixel(50, 70), (Rgba{255, 255, 0, 255}));
}

TEST_F(ArmatureRenderTest, ABatchNodeNeverTransformsQuadsTwice)
{
    // Two textures and a child armature: the flushes in the middle of the armature's draw happen under
    // the batch node's matrix just like the last one.
    CCArmature *knight = knightAt(CCPoint(50, 50));
    knight->setRotation(10);
    knight->setScale(0.9f);
    const host::RgbaImage alone = drawScene();
    knight->removeFromParent();

    CCBatchNode *batch = CCBatchNode::create();
    batch->setPosition(CCPoint(10, 4));
    scene->addChild(batch);
    CCArmature *batched = knightAt(CCPoint(40, 46), batch);
    batched->setRotation(10);
    batched->setScale(0.9f);
    EXPECT_TRUE(testsupport::imagesMatch(drawScene(), alone, 1, "armature-batch-knight"));
    // Every texture run of the tree is still one draw.
    EXPECT_EQ(drawsOf(batch), 5u);

    // A node that is not an armature is visited between armatures: the pending run is drawn before it.
    CCSprite *marker = controltest::plainSprite(4, 4, {255, 255, 255, 255});
    marker->setPosition(CCPoint(100, 90));
    batch->addChild(marker);
    knightAt(CCPoint(0, 0), batch)->setVisible(false);
    EXPECT_EQ(drawsOf(batch), 6u);
    drawScene();
    EXPECT_EQ(glPixel(110, 94), (Rgba{255, 255, 255, 255}));
}

} // namespace
