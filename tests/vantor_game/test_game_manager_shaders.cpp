// The game manager's node helpers on the headless GL context: the grey and half-brightness programs
// by pixel, switching back to the normal program, opacity down a tree, and the line node by probes.
// Probes are exact pixels with a tolerance of 1 per channel: the shaders compute in floats and the
// result is rounded to 8 bits once.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "GameManager.h"
#include "draw_nodes/CCDrawNode.h"
#include "label_nodes/CCLabelBMFont.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "sprite_nodes/CCSprite.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;
using testsupport::Ref;

namespace {

using Rgb = std::array<int, 3>;

// The 2 x 2 texture's texels, first row on top.
const Rgb kTexels[4] = {{200, 100, 50}, {10, 220, 30}, {0, 0, 255}, {255, 255, 255}};
// Where each texel lands on the 64 x 64 surface (top-left origin): the sprite is scaled to 32 x 32 at
// the centre, so each texel covers a 16 x 16 block.
const int kProbe[4][2] = {{24, 24}, {40, 24}, {24, 40}, {40, 40}};

class GameManagerShaderTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(gm.buildShaderPrograms());
    }
    void TearDown() override
    {
        // The programs belong to this test's context.
        gm.releaseShaderPrograms();
        HeadlessDirectorTest::TearDown();
    }

    // A scene holding the four-texel sprite, nearest filtering so every probe sees one texel.
    CCSprite *spriteScene()
    {
        std::vector<unsigned char> rgba;
        for (const Rgb &t : kTexels) {
            rgba.insert(rgba.end(), {static_cast<unsigned char>(t[0]), static_cast<unsigned char>(t[1]),
                                     static_cast<unsigned char>(t[2]), 255});
        }
        Ref<CCTexture2D> texture(new CCTexture2D());
        EXPECT_TRUE(texture->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
        texture->setAliasTexParameters();
        CCSprite *sprite = CCSprite::createWithTexture(texture.get());
        sprite->setScale(16);
        sprite->setPosition(CCPoint(32, 32));
        CCScene *scene = CCScene::create();
        scene->addChild(sprite);
        runScene(scene);
        return sprite;
    }

    void expectProbes(const std::array<Rgb, 4> &expected, const char *what)
    {
        for (int i = 0; i < 4; ++i) {
            const std::array<uint8_t, 4> p = pixelAt(kProbe[i][0], kProbe[i][1]);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(p[c], expected[i][c], 1) << what << ", texel " << i << ", channel " << c;
            }
        }
    }

    static CCGLProgram *normal()
    {
        return CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    }

    GameManager &gm = GameManager::GetSingleton();
};

TEST_F(GameManagerShaderTest, GreyAndHalfProgramsByPixelAndBackToNormal)
{
    CCSprite *sprite = spriteScene();
    std::array<Rgb, 4> plain;
    std::array<Rgb, 4> grey;
    std::array<Rgb, 4> half;
    for (int i = 0; i < 4; ++i) {
        const Rgb &t = kTexels[i];
        plain[i] = t;
        const double g = (0.299 * t[0] + 0.587 * t[1] + 0.114 * t[2]) / 255.0;
        const int level = static_cast<int>(std::lround(g * 255.0));
        grey[i] = {level, level, level};
        for (int c = 0; c < 3; ++c) {
            half[i][c] = static_cast<int>(std::lround(t[c] / 2.0));
        }
    }
    expectProbes(plain, "normal program");

    gm.setGray(sprite, true);
    EXPECT_EQ(sprite->getShaderProgram(), gm.getGrayProgram());
    frame();
    expectProbes(grey, "grey program");

    gm.setHalfColor(sprite, true);
    EXPECT_EQ(sprite->getShaderProgram(), gm.getHalfProgram());
    frame();
    expectProbes(half, "half program");

    // Switching the grey off restores the normal program even though the half one was on.
    gm.setGray(sprite, false);
    EXPECT_EQ(sprite->getShaderProgram(), normal());
    frame();
    expectProbes(plain, "normal program again");

    gm.setHalfColor(sprite, true);
    gm.setHalfColor(sprite, false);
    EXPECT_EQ(sprite->getShaderProgram(), normal());
}

TEST_F(GameManagerShaderTest, BeforeTheProgramsAreBuiltANodeKeepsItsProgram)
{
    CCSprite *sprite = spriteScene();
    gm.releaseShaderPrograms();
    ASSERT_EQ(gm.getGrayProgram(), nullptr);
    testing::internal::CaptureStdout();
    gm.setGray(sprite, true);
    gm.setHalfColor(sprite, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sprite->getShaderProgram(), normal());
    EXPECT_NE(out.find("GameManager: shader program not built"), std::string::npos) << out;
}

TEST_F(GameManagerShaderTest, ABitmapLabelTurnsGreyButIgnoresHalf)
{
    CCLabelBMFont *label = CCLabelBMFont::create();
    ASSERT_NE(label, nullptr);
    CCGLProgram *before = label->getShaderProgram();
    gm.setHalfColor(label, true);
    EXPECT_EQ(label->getShaderProgram(), before);

    gm.setGray(label, true);
    EXPECT_EQ(label->getShaderProgram(), gm.getGrayProgram());
    gm.setGray(label, false);
    EXPECT_EQ(label->getShaderProgram(), normal());
}

TEST_F(GameManagerShaderTest, OpacityReachesColouredDescendantsThroughPlainNodes)
{
    CCSprite *sprite = spriteScene();
    CCNode *root = sprite->getParent();
    CCNode *plain = CCNode::create();
    CCSprite *deep = CCSprite::createWithTexture(sprite->getTexture());
    root->addChild(plain);
    plain->addChild(deep);
    deep->setOpacity(10);

    gm.setNodeOpacity(root, 128);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(deep->getOpacity(), 128);
    frame();
    // The texture is opaque, so the sprite's opacity alone scales its colour over the black clear.
    const std::array<uint8_t, 4> p = pixelAt(kProbe[3][0], kProbe[3][1]);
    EXPECT_NEAR(p[0], 128, 1);

    // Only the low byte counts.
    gm.setNodeOpacity(root, 256);
    EXPECT_EQ(sprite->getOpacity(), 0);
    gm.setNodeOpacity(deep, -1);
    EXPECT_EQ(deep->getOpacity(), 255);
    EXPECT_EQ(sprite->getOpacity(), 0);
}

TEST_F(GameManagerShaderTest, ALineNodeDrawsItsSegment)
{
    CCDrawNode *line = gm.CreateLineNode(CCPoint(8, 20), CCPoint(56, 20), 3.0f, ccc4f(1, 0, 0, 1));
    ASSERT_NE(line, nullptr);
    CCScene *scene = CCScene::create();
    scene->addChild(line);
    runScene(scene);

    // Scene y 20 is surface row 43 from the top.
    for (int x : {10, 32, 54}) {
        const std::array<uint8_t, 4> on = pixelAt(x, 43);
        EXPECT_GE(on[0], 250) << "x " << x;
        EXPECT_LE(on[1], 5) << "x " << x;
    }
    for (const std::array<int, 2> &off : {std::array<int, 2>{32, 32}, {32, 52}, {2, 43}, {62, 43}}) {
        const std::array<uint8_t, 4> p = pixelAt(off[0], off[1]);
        EXPECT_LE(p[0], 5) << off[0] << "," << off[1];
    }
}

} // namespace
