// The animation node's drawing on the headless context: goldens of a posed animation in texture and
// sprite-sheet mode and mirrored, the vertex rewrite, and replacement images.
#include <gtest/gtest.h>

#include <string>

#include "KeyAnimNode.h"
#include "KeyAnimTestFixture.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/ImageCompare.h"

using namespace KeyAnim;
using namespace tern2d;
using datafiletest::KeyAnimTest;

namespace {

// 32 x 32 px at 10 fps. Object 1 (image a) slides from (4, 4) to (16, 4); object 2 (image b) is turned by
// 45 degrees at (20, 16), tinted orange and partly transparent. File y runs downward.
const char *kPose = R"({"frame_rate": 10, "rect": [0, 0, 640, 640],
    "images": [{"name": "a.png", "width": 8, "height": 8}, {"name": "b.png", "width": 8, "height": 8}],
    "frames": [
      {"label": "pose", "add": [{"object": 1, "image": 0}, {"object": 2, "image": 1}],
       "move": [{"object": 1, "x": 80, "y": 80},
                {"object": 2, "rotation": 785, "x": 400, "y": 320, "colour": [255, 128, 0, 200]}]},
      {"move": [{"object": 1, "x": 320, "y": 80},
                {"object": 2, "rotation": 785, "x": 400, "y": 320, "colour": [255, 128, 0, 200]}]},
      {}]})";

const char *kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>rotated</key><false/>
<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict>
<key>b.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>rotated</key><false/>
<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>
)";

class KeyAnimRenderTest : public KeyAnimTest
{
protected:
    // A node of the file posed halfway between frames 0 and 1, paused, alone in a scene at the centre.
    KeyAnimNode *show(const std::string &file)
    {
        KeyAnimNode *n = KeyAnimNode::create(scratch.path(file), 1, nullptr);
        EXPECT_NE(n, nullptr);
        if (!n)
            return nullptr;
        EXPECT_TRUE(n->PlaySection("pose", false));
        n->update(0.05f);
        n->Pause();
        n->setPosition(CCPoint(32, 32));
        CCScene *scene = CCScene::create();
        scene->addChild(n);
        runScene(scene);
        return n;
    }

    void texturePose()
    {
        ASSERT_TRUE(datafiletest::writeSolidPng(scratch.path("a.png"), 8, 8, 0xff0000ff));
        ASSERT_TRUE(datafiletest::writeSolidPng(scratch.path("b.png"), 8, 8, 0xffffffff));
        anim("pose.sam", kPose);
    }
};

TEST_F(KeyAnimRenderTest, TextureModeAndItsMirrors)
{
    texturePose();
    KeyAnimNode *n = show("pose.sam");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "vantor_game/keyanim_texture.png", 2));
    n->setFlipX(true);
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "vantor_game/keyanim_flip_x.png", 2));
    n->setFlipX(false);
    n->setFlipY(true);
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "vantor_game/keyanim_flip_y.png", 2));
}

TEST_F(KeyAnimRenderTest, SpriteSheetMode)
{
    ASSERT_TRUE(datafiletest::writeFile(scratch.path("sheet/pose.plist"), kSheet));
    ASSERT_TRUE(datafiletest::writeSolidPng(scratch.path("sheet/pose.png"), 16, 8, 0xffffffff));
    anim("sheet/pose.sam", kPose);
    KeyAnimNode *n = show("sheet/pose.sam");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->UsesSpriteSheet());
    EXPECT_TRUE(alertsSaying("a.png is missing.").empty()) << "the images came from the sheet";
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "vantor_game/keyanim_sheet.png", 2));
}

TEST_F(KeyAnimRenderTest, AMissingReplacementStopsDrawingAtItsObjectUntilResumed)
{
    texturePose();
    ASSERT_TRUE(datafiletest::writeSolidPng(scratch.path("g.png"), 4, 4, 0x00ff00ff));
    KeyAnimNode *n = show("pose.sam");
    ASSERT_NE(n, nullptr);
    const host::RgbaImage plain = capture();
    // Object 1 sits at (10, 4)..(18, 12) of the file, so its centre is surface pixel (16 + 14, 16 + 8).
    EXPECT_EQ(pixelAt(30, 24)[0], 255);

    n->replaceSprite("a.png", "g.png");
    frame();
    EXPECT_EQ(pixelAt(30, 24)[1], 255) << "the replacement is drawn, centred where the image was";
    EXPECT_EQ(pixelAt(27, 24)[1], 0) << "at its own size";

    n->replaceSprite("a.png", "nope.png");
    EXPECT_EQ(alertsSaying("nope.png is missing.").size(), 1u);
    const unsigned int before = g_uNumberOfDraws;
    frame();
    EXPECT_EQ(pixelAt(30, 24)[0], 0);
    EXPECT_EQ(pixelAt(38, 36)[0], 0) << "nothing after the missing object is drawn either";
    EXPECT_EQ(g_uNumberOfDraws - before, 0u);

    n->resumeSprite("a.png");
    frame();
    EXPECT_TRUE(testsupport::imagesMatch(capture(), plain, 0, "keyanim_resumed"));
}

TEST_F(KeyAnimRenderTest, FlipXMirrorsInsideTheNodesPixelWidth)
{
    // 200 px wide at content scale 2: 100 points, W = 200.
    anim("wide.sam", R"({"frame_rate": 10, "rect": [0, 0, 4000, 400], "frames": [{"label": "w"}]})");
    director->setContentScaleFactor(2);
    KeyAnimNode *n = KeyAnimNode::create(scratch.path("wide.sam"), 1, nullptr);
    director->setContentScaleFactor(1);
    ASSERT_NE(n, nullptr);
    const float W = n->getContentSize().width * 2;
    EXPECT_EQ(n->getContentSize().width, 100.0f);

    // A 4 x 4 quad whose centre is placed at x 32: its left edge at 30 lands on 170.
    ccV3F_C4B_T2F_Quad quad = {};
    quad.tl.vertices = vertex3(0, 4, 0);
    quad.bl.vertices = vertex3(0, 0, 0);
    quad.tr.vertices = vertex3(4, 4, 0);
    quad.br.vertices = vertex3(4, 0, 0);
    KeyAnimObjDrawInfo info;
    info.transform.matrix.m02 = 32;
    info.transform.matrix.m12 = 10;
    info.color = Color(0x1FF, 2, 3, 4); // the low 8 bits of each channel
    ccV3F_C4B_T2F_Quad flipped = quad;
    PlaceKeyAnimQuad(flipped, info, 4, 4, false, W, 50, true, false);
    EXPECT_EQ(flipped.bl.vertices.x, 170.0f);
    EXPECT_EQ(flipped.br.vertices.x, 166.0f);
    EXPECT_EQ(flipped.bl.vertices.y, 8.0f);
    EXPECT_EQ(flipped.tl.colors.r, 0xFF);
    EXPECT_EQ(flipped.tl.colors.a, 4);

    // Flip y mirrors inside H; sprite-sheet mode spans twice the size around the origin.
    ccV3F_C4B_T2F_Quad sheet = quad;
    PlaceKeyAnimQuad(sheet, info, 4, 4, true, W, 50, false, true);
    EXPECT_EQ(sheet.bl.vertices.x, 28.0f);
    EXPECT_EQ(sheet.br.vertices.x, 36.0f);
    EXPECT_EQ(sheet.bl.vertices.y, 50.0f - 6.0f);
    EXPECT_EQ(sheet.tl.vertices.y, 50.0f - 14.0f);
}

} // namespace
