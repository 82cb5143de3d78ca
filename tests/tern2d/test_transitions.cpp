// The concrete scene transitions, run headless over their whole duration between two coloured scenes:
// golden frames at the start, half way and at the end, the scenes' placement at those moments, touches
// off while a transition runs and the in scene reset and running after the hand-over. Tolerance 3 per
// channel: llvmpipe is deterministic, the slack covers filtering along turned and scaled edges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "CCCamera.h"
#include "CCDirector.h"
#include "actions/CCActionGrid.h"
#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "layers_scenes_transitions_nodes/CCTransitionPageTurn.h"
#include "layers_scenes_transitions_nodes/CCTransitionProgress.h"
#include "misc_nodes/CCProgressTimer.h"
#include "misc_nodes/CCRenderTexture.h"
#include "sprite_nodes/CCSprite.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr float kDuration = 1.0f;
constexpr int kTolerance = 3;
// EaseOut with rate 2 half way: 0.5^(1/2).
const float kEaseOutHalf = std::sqrt(0.5f);

// A window-sized scene in `background` with a 24 x 24 marker square at `marker`, so that turns, flips
// and moves show in the pictures.
CCScene *colouredScene(const ccColor4B &background, const ccColor4B &markerColour, const CCPoint &marker)
{
    CCScene *scene = CCScene::create();
    scene->addChild(CCLayerColor::create(background));
    CCLayerColor *square = CCLayerColor::create(markerColour, 24, 24);
    square->setPosition(marker);
    scene->addChild(square);
    return scene;
}

struct Stage
{
    CCTransitionScene *transition;
    CCScene *in;
    CCScene *out;
};

using Check = std::function<void(const Stage &)>;

struct TransitionCase
{
    const char *name;
    std::function<CCTransitionScene *(float, CCScene *)> make;
    Check atStart;  // the first frame, before any action stepped
    Check atMiddle; // half the duration
    // Also a golden at three quarters, where the half-way frame shows nothing (both scenes turned
    // edge-on, shrunk away or split off-screen).
    bool lateGolden = false;
};

void PrintTo(const TransitionCase &c, std::ostream *os) { *os << c.name; }

void expectAt(CCNode *node, float x, float y)
{
    EXPECT_NEAR(node->getPosition().x, x, 0.01f);
    EXPECT_NEAR(node->getPosition().y, y, 0.01f);
}

bool quadsEqual(const ccQuad3 &a, const ccQuad3 &b)
{
    const ccVertex3F va[] = {a.bl, a.br, a.tl, a.tr};
    const ccVertex3F vb[] = {b.bl, b.br, b.tl, b.tr};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(va[i].x - vb[i].x) > 1e-3f || std::fabs(va[i].y - vb[i].y) > 1e-3f ||
            std::fabs(va[i].z - vb[i].z) > 1e-3f)
            return false;
    }
    return true;
}

// The active tiled grid of `node` and its size.
CCTiledGrid3D *tiledGrid(CCNode *node, const CCSize &size)
{
    CCTiledGrid3D *grid = dynamic_cast<CCTiledGrid3D *>(node->getGrid());
    EXPECT_NE(grid, nullptr);
    if (grid) {
        EXPECT_TRUE(grid->isActive());
        EXPECT_TRUE(grid->getGridSize().equals(size)) << grid->getGridSize().width << "x" << grid->getGridSize().height;
    }
    return grid;
}

bool tileAtRest(CCTiledGrid3D *grid, float x, float y)
{
    return quadsEqual(grid->tile(CCPoint(x, y)), grid->originalTile(CCPoint(x, y)));
}

// Tiles collapsed to a point (turned off).
int tilesOff(CCTiledGrid3D *grid)
{
    const ccQuad3 zero = {};
    int off = 0;
    for (int x = 0; x < grid->getGridSize().width; ++x)
        for (int y = 0; y < grid->getGridSize().height; ++y)
            off += quadsEqual(grid->tile(CCPoint(x, y)), zero);
    return off;
}

// The wipe node of a progress transition.
CCProgressTimer *wipe(const Stage &s)
{
    CCProgressTimer *timer = dynamic_cast<CCProgressTimer *>(s.transition->getChildByTag(kCCSceneRadial));
    EXPECT_NE(timer, nullptr);
    return timer;
}

void expectWipe(const Stage &s, CCProgressTimerType type, float percentage)
{
    if (CCProgressTimer *timer = wipe(s)) {
        EXPECT_EQ(timer->getType(), type);
        EXPECT_NEAR(timer->getPercentage(), percentage, 0.01f);
    }
}

// The camera's eye points from its centre along angle Z (from the z axis) and angle X (around it from
// the x axis), both in degrees.
void expectEyeTowards(CCNode *node, float angleZ, float angleX)
{
    const float rad = 3.14159265f / 180.0f;
    float x, y, z;
    node->getCamera()->getEyeXYZ(&x, &y, &z);
    const float r = std::sqrt(x * x + y * y + z * z);
    ASSERT_GT(r, 0.0f);
    EXPECT_NEAR(x / r, std::sin(angleZ * rad) * std::cos(angleX * rad), 1e-3f);
    EXPECT_NEAR(y / r, std::sin(angleZ * rad) * std::sin(angleX * rad), 1e-3f);
    EXPECT_NEAR(z / r, std::cos(angleZ * rad), 1e-3f);
}

const Check nothing = [](const Stage &) {};

// In scene hidden, out scene shown: the start of the swapping transitions.
const Check inHidden = [](const Stage &s) {
    EXPECT_FALSE(s.in->isVisible());
    EXPECT_TRUE(s.out->isVisible());
};
// The swap done: the in scene shows, the out scene is gone.
const Check swapped = [](const Stage &s) {
    EXPECT_TRUE(s.in->isVisible());
    EXPECT_FALSE(s.out->isVisible());
};

const TransitionCase kCases[] = {
    {"rotozoom", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionRotoZoom::create(d, s); },
     [](const Stage &s) {
         EXPECT_FLOAT_EQ(s.in->getScale(), 0.001f);
         EXPECT_FLOAT_EQ(s.out->getScale(), 1.0f);
         EXPECT_TRUE(s.in->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
     },
     [](const Stage &s) {
         // The out scene has shrunk and spun twice; the in scene waits to start its way back.
         EXPECT_NEAR(s.out->getScale(), 0.001f, 1e-6f);
         EXPECT_NEAR(s.out->getRotation(), 720.0f, 0.01f);
         EXPECT_NEAR(s.in->getScale(), 0.001f, 1e-6f);
     },
     true},
    {"jumpzoom", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionJumpZoom::create(d, s); },
     [](const Stage &s) {
         EXPECT_FLOAT_EQ(s.in->getScale(), 0.5f);
         expectAt(s.in, kWidth, 0);
     },
     [](const Stage &s) {
         // The out scene has shrunk and jumped off to the left; the in scene is about to jump in.
         EXPECT_FLOAT_EQ(s.out->getScale(), 0.5f);
         expectAt(s.out, -kWidth, 0);
         expectAt(s.in, kWidth, 0);
     },
     true},
    {"movein_l", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionMoveInL::create(d, s); },
     [](const Stage &s) { expectAt(s.in, -kWidth, 0); },
     [](const Stage &s) {
         expectAt(s.in, -kWidth * (1 - kEaseOutHalf), 0);
         expectAt(s.out, 0, 0);
     }},
    {"movein_r", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionMoveInR::create(d, s); },
     [](const Stage &s) { expectAt(s.in, kWidth, 0); },
     [](const Stage &s) { expectAt(s.in, kWidth * (1 - kEaseOutHalf), 0); }},
    {"movein_t", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionMoveInT::create(d, s); },
     [](const Stage &s) { expectAt(s.in, 0, kHeight); },
     [](const Stage &s) { expectAt(s.in, 0, kHeight * (1 - kEaseOutHalf)); }},
    {"movein_b", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionMoveInB::create(d, s); },
     [](const Stage &s) { expectAt(s.in, 0, -kHeight); },
     [](const Stage &s) { expectAt(s.in, 0, -kHeight * (1 - kEaseOutHalf)); }},
    {"slidein_l", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionSlideInL::create(d, s); },
     [](const Stage &s) { expectAt(s.in, -(kWidth - 0.5f), 0); },
     [](const Stage &s) {
         // Both scenes move together, the in scene half a point under the out scene's edge.
         const float moved = (kWidth - 0.5f) * kEaseOutHalf;
         expectAt(s.in, -(kWidth - 0.5f) + moved, 0);
         expectAt(s.out, moved, 0);
     }},
    {"slidein_r", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionSlideInR::create(d, s); },
     [](const Stage &s) { expectAt(s.in, kWidth - 0.5f, 0); },
     [](const Stage &s) {
         const float moved = (kWidth - 0.5f) * kEaseOutHalf;
         expectAt(s.in, kWidth - 0.5f - moved, 0);
         expectAt(s.out, -moved, 0);
     }},
    {"slidein_t", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionSlideInT::create(d, s); },
     [](const Stage &s) { expectAt(s.in, 0, kHeight - 0.5f); },
     [](const Stage &s) { expectAt(s.out, 0, -(kHeight - 0.5f) * kEaseOutHalf); }},
    {"slidein_b", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionSlideInB::create(d, s); },
     [](const Stage &s) { expectAt(s.in, 0, -(kHeight - 0.5f)); },
     [](const Stage &s) { expectAt(s.out, 0, (kHeight - 0.5f) * kEaseOutHalf); }},
    {"shrinkgrow", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionShrinkGrow::create(d, s); },
     [](const Stage &s) {
         EXPECT_FLOAT_EQ(s.in->getScale(), 0.001f);
         EXPECT_TRUE(s.in->getAnchorPoint().equals(CCPoint(2 / 3.0f, 0.5f)));
         EXPECT_TRUE(s.out->getAnchorPoint().equals(CCPoint(1 / 3.0f, 0.5f)));
     },
     [](const Stage &s) {
         EXPECT_NEAR(s.in->getScale(), 0.001f + 0.999f * kEaseOutHalf, 1e-4f);
         EXPECT_NEAR(s.out->getScale(), 1.0f - 0.99f * kEaseOutHalf, 1e-4f);
     }},
    {"flipx_left",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionFlipX::create(d, s, kCCTransitionOrientationLeftOver);
     },
     inHidden,
     [](const Stage &s) {
         swapped(s);
         // The in scene starts its turn at 90 degrees; the turn goes back to 0.
         expectEyeTowards(s.in, 90, 0);
     },
     true},
    {"flipx_right",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionFlipX::create(d, s, kCCTransitionOrientationRightOver);
     },
     inHidden,
     [](const Stage &s) {
         swapped(s);
         // From 270 degrees, the other way round.
         expectEyeTowards(s.in, 270, 0);
     },
     true},
    {"flipy",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionFlipY::create(d, s, kCCTransitionOrientationUpOver);
     },
     inHidden,
     [](const Stage &s) {
         swapped(s);
         expectEyeTowards(s.in, 270, 90);
     },
     true},
    {"flipangular",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionFlipAngular::create(d, s, kCCTransitionOrientationRightOver);
     },
     inHidden,
     [](const Stage &s) {
         swapped(s);
         expectEyeTowards(s.in, 270, -45);
     },
     true},
    {"zoomflipx",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionZoomFlipX::create(d, s, kCCTransitionOrientationLeftOver);
     },
     [](const Stage &s) {
         inHidden(s);
         EXPECT_FLOAT_EQ(s.in->getScale(), 0.5f);
     },
     [](const Stage &s) {
         swapped(s);
         EXPECT_FLOAT_EQ(s.out->getScale(), 0.5f);
         EXPECT_FLOAT_EQ(s.in->getScale(), 0.5f);
         expectEyeTowards(s.in, 90, 0);
     },
     true},
    {"zoomflipy",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionZoomFlipY::create(d, s, kCCTransitionOrientationDownOver);
     },
     inHidden,
     [](const Stage &s) {
         swapped(s);
         expectEyeTowards(s.in, 90, 90);
     },
     true},
    {"zoomflipangular",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionZoomFlipAngular::create(d, s, kCCTransitionOrientationLeftOver);
     },
     inHidden,
     [](const Stage &s) {
         swapped(s);
         expectEyeTowards(s.in, 90, -45);
     },
     true},
    {"fade_white",
     [](float d, CCScene *s) -> CCTransitionScene * {
         return CCTransitionFade::create(d, s, ccColor3B{255, 255, 255});
     },
     [](const Stage &s) {
         inHidden(s);
         auto *layer = dynamic_cast<CCLayerColor *>(s.transition->getChildByTag(kSceneFade));
         ASSERT_NE(layer, nullptr);
         EXPECT_EQ(layer->getZOrder(), 2);
         EXPECT_EQ(layer->getOpacity(), 0);
         EXPECT_TRUE(layer->getContentSize().equals(CCSize(kWidth, kHeight)));
     },
     [](const Stage &s) {
         // The colour covers everything while the scenes swap.
         auto *layer = dynamic_cast<CCLayerColor *>(s.transition->getChildByTag(kSceneFade));
         ASSERT_NE(layer, nullptr);
         EXPECT_EQ(layer->getOpacity(), 255);
         swapped(s);
     }},
    {"crossfade", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionCrossFade::create(d, s); },
     [](const Stage &s) { EXPECT_NE(s.transition->getChildByTag(kSceneFade), nullptr); },
     [](const Stage &s) {
         // The two pictures: in under out, the out picture half faded.
         CCNode *layer = s.transition->getChildByTag(kSceneFade);
         ASSERT_NE(layer, nullptr);
         ASSERT_EQ(layer->getChildrenCount(), 2u);
         auto *outTexture = dynamic_cast<CCRenderTexture *>(layer->getChildren()->objectAtIndex(1));
         ASSERT_NE(outTexture, nullptr);
         EXPECT_NEAR(outTexture->getSprite()->getOpacity(), 127, 1);
     }},
    {"turnofftiles",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionTurnOffTiles::create(d, s); }, nothing,
     [](const Stage &s) {
         // 12 rows and 12 x 96 / 64 = 18 columns; half of the 216 tiles are off.
         if (CCTiledGrid3D *grid = tiledGrid(s.out, CCSize(18, 12))) {
             EXPECT_EQ(tilesOff(grid), 108);
         }
     }},
    {"splitcols", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionSplitCols::create(d, s); },
     inHidden,
     [](const Stage &s) {
         tiledGrid(s.transition, CCSize(3, 1));
         swapped(s);
     },
     true},
    {"splitrows", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionSplitRows::create(d, s); },
     inHidden,
     [](const Stage &s) {
         tiledGrid(s.transition, CCSize(1, 3));
         swapped(s);
     },
     true},
    {"fade_tr", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionFadeTR::create(d, s); },
     nothing,
     [](const Stage &s) {
         if (CCTiledGrid3D *grid = tiledGrid(s.out, CCSize(18, 12))) {
             EXPECT_FALSE(tileAtRest(grid, 0, 0));
             EXPECT_TRUE(tileAtRest(grid, 17, 11));
         }
     }},
    {"fade_bl", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionFadeBL::create(d, s); },
     nothing,
     [](const Stage &s) {
         if (CCTiledGrid3D *grid = tiledGrid(s.out, CCSize(18, 12))) {
             EXPECT_TRUE(tileAtRest(grid, 0, 0));
             EXPECT_FALSE(tileAtRest(grid, 17, 11));
         }
     }},
    {"fade_up", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionFadeUp::create(d, s); },
     nothing,
     [](const Stage &s) {
         if (CCTiledGrid3D *grid = tiledGrid(s.out, CCSize(18, 12))) {
             EXPECT_FALSE(tileAtRest(grid, 9, 0));
             EXPECT_TRUE(tileAtRest(grid, 9, 11));
         }
     }},
    {"fade_down", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionFadeDown::create(d, s); },
     nothing,
     [](const Stage &s) {
         if (CCTiledGrid3D *grid = tiledGrid(s.out, CCSize(18, 12))) {
             EXPECT_TRUE(tileAtRest(grid, 9, 0));
             EXPECT_FALSE(tileAtRest(grid, 9, 11));
         }
     }},
    {"pageturn",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionPageTurn::create(d, s, false); },
     nothing,
     [](const Stage &s) {
         // A wide window: 16 x 12 cells on the out scene, the page half turned.
         auto *grid = dynamic_cast<CCGrid3D *>(s.out->getGrid());
         ASSERT_NE(grid, nullptr);
         EXPECT_TRUE(grid->isActive());
         EXPECT_TRUE(grid->getGridSize().equals(CCSize(16, 12)));
         const ccVertex3F corner = grid->vertex(CCPoint(16, 0));
         const ccVertex3F rest = grid->originalVertex(CCPoint(16, 0));
         EXPECT_GT(std::fabs(corner.x - rest.x) + std::fabs(corner.z - rest.z), 1.0f);
     }},
    {"pageturn_back",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionPageTurn::create(d, s, true); },
     // The first frame shows only the out scene.
     inHidden,
     [](const Stage &s) {
         EXPECT_TRUE(s.in->isVisible());
         auto *grid = dynamic_cast<CCGrid3D *>(s.in->getGrid());
         ASSERT_NE(grid, nullptr);
         EXPECT_TRUE(grid->isActive());
     }},
    {"progress_radial_ccw",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressRadialCCW::create(d, s); },
     [](const Stage &s) {
         swapped(s); // only the out scene's picture remains
         expectWipe(s, kCCProgressTimerTypeRadial, 100);
         if (CCProgressTimer *timer = wipe(s)) {
             EXPECT_FALSE(timer->isReverseDirection());
         }
     },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeRadial, 50); }},
    {"progress_radial_cw",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressRadialCW::create(d, s); },
     [](const Stage &s) {
         expectWipe(s, kCCProgressTimerTypeRadial, 100);
         if (CCProgressTimer *timer = wipe(s)) {
             EXPECT_TRUE(timer->isReverseDirection());
         }
     },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeRadial, 50); }},
    {"progress_horizontal",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressHorizontal::create(d, s); },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeBar, 100); },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeBar, 50); }},
    {"progress_vertical",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressVertical::create(d, s); },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeBar, 100); },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeBar, 50); }},
    {"progress_inout",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressInOut::create(d, s); },
     [](const Stage &s) {
         // The in scene is pictured; both live scenes stay.
         EXPECT_TRUE(s.in->isVisible() && s.out->isVisible());
         expectWipe(s, kCCProgressTimerTypeBar, 0);
     },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeBar, 50); }},
    {"progress_outin",
     [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressOutIn::create(d, s); },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeBar, 100); },
     [](const Stage &s) { expectWipe(s, kCCProgressTimerTypeBar, 50); }},
};

class TransitionTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {kWidth, kHeight}; }

    // Out: red with a yellow square bottom-left. In: blue with a green square top-right.
    CCScene *outScene() { return colouredScene({200, 40, 40, 255}, {240, 220, 40, 255}, CCPoint(8, 8)); }
    CCScene *inScene() { return colouredScene({40, 60, 200, 255}, {40, 200, 80, 255}, CCPoint(64, 32)); }

    bool touchesOn() { return director->getTouchDispatcher()->isDispatchEvents(); }

    // Frames of a quarter of the duration until the director runs `scene`, at most `limit` of them.
    bool runUntilRunning(CCScene *scene, int limit = 8)
    {
        for (int i = 0; i < limit && director->getRunningScene() != scene; ++i)
            frame(kDuration / 4);
        return director->getRunningScene() == scene;
    }
};

class EveryTransition : public TransitionTest, public ::testing::WithParamInterface<TransitionCase>
{
};

TEST_P(EveryTransition, RunsOverItsDurationAndHandsOver)
{
    const TransitionCase &c = GetParam();
    const std::string golden = std::string("transitions/") + c.name;

    CCScene *out = outScene();
    Ref<CCScene> in(inScene());
    in->retain();
    runScene(out);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "transitions/out_scene.png", kTolerance));

    Ref<CCTransitionScene> transition(c.make(kDuration, in.get()));
    ASSERT_NE(transition, nullptr);
    transition->retain();
    director->replaceScene(transition.get());
    const Stage stage{transition.get(), in.get(), out};

    // Frames of a quarter of the duration: the first enters the transition, the next gives its actions
    // their first step (time 0), two more reach half time, two more the end.
    frame(kDuration / 4);
    ASSERT_EQ(director->getRunningScene(), transition.get());
    EXPECT_FALSE(touchesOn());
    {
        SCOPED_TRACE("start");
        c.atStart(stage);
        EXPECT_TRUE(testsupport::matchesGolden(capture(), golden + "_start.png", kTolerance));
    }

    for (int i = 0; i < 3; ++i)
        frame(kDuration / 4);
    EXPECT_FALSE(touchesOn());
    {
        SCOPED_TRACE("middle");
        c.atMiddle(stage);
        EXPECT_TRUE(testsupport::matchesGolden(capture(), golden + "_mid.png", kTolerance));
    }

    frame(kDuration / 4);
    if (c.lateGolden) {
        EXPECT_TRUE(testsupport::matchesGolden(capture(), golden + "_late.png", kTolerance)) << "three quarters";
    }
    // The last step calls finish: the out scene is hidden and the in scene shows alone, reset.
    frame(kDuration / 4);
    EXPECT_EQ(director->getRunningScene(), transition.get()) << "the hand-over waits a tick after finish";
    EXPECT_FALSE(touchesOn());
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "transitions/in_scene.png", kTolerance)) << "the end";

    // The next tick hands over.
    frame(kDuration / 4);
    ASSERT_EQ(director->getRunningScene(), in.get());
    EXPECT_TRUE(touchesOn());
    EXPECT_TRUE(in->isRunning());
    EXPECT_TRUE(in->isVisible());
    EXPECT_TRUE(in->getPosition().equals(CCPointZero));
    EXPECT_EQ(in->getScale(), 1.0f);
    EXPECT_EQ(in->getRotation(), 0.0f);
    EXPECT_FALSE(out->isRunning());
    EXPECT_EQ(transition->getChildByTag(kSceneFade), nullptr);
    EXPECT_EQ(transition->getChildByTag(kCCSceneRadial), nullptr);
    // Grids used on the scenes are switched off.
    for (CCNode *node : {static_cast<CCNode *>(in.get()), static_cast<CCNode *>(out),
                         static_cast<CCNode *>(transition.get())})
        EXPECT_TRUE(!node->getGrid() || !node->getGrid()->isActive());
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "transitions/in_scene.png", kTolerance)) << "handed over";
}

INSTANTIATE_TEST_SUITE_P(Transitions, EveryTransition, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TransitionCase> &info) { return info.param.name; });

// Of no duration, every transition still enters, finishes and hands over within a few ticks.
TEST_F(TransitionTest, EveryTransitionOfNoDurationHandsOver)
{
    for (const TransitionCase &c : kCases) {
        SCOPED_TRACE(c.name);
        runScene(outScene());
        CCScene *in = inScene();
        CCTransitionScene *transition = c.make(0, in);
        ASSERT_NE(transition, nullptr);
        director->replaceScene(transition);
        for (int i = 0; i < 4 && director->getRunningScene() != in; ++i)
            frame(1.0f / 60);
        ASSERT_EQ(director->getRunningScene(), in);
        EXPECT_TRUE(touchesOn());
        EXPECT_TRUE(in->isVisible());
        EXPECT_TRUE(in->getPosition().equals(CCPointZero));
        EXPECT_EQ(in->getScale(), 1.0f);
    }
}

// A transition replaced by another before it finished: the second one enters, runs and hands over to
// its own scene, though the first one finishes (as the second's outgoing scene) while it runs.
TEST_F(TransitionTest, ATransitionReplacingARunningTransitionRunsAndHandsOver)
{
    runScene(outScene());
    Ref<CCScene> first(inScene());
    first->retain();
    director->replaceScene(CCTransitionMoveInL::create(kDuration, first.get()));
    frame(kDuration / 4);
    frame(kDuration / 4);
    frame(kDuration / 4);
    CCScene *firstTransition = director->getRunningScene();
    ASSERT_NE(firstTransition, first.get());

    Ref<CCScene> second(colouredScene({20, 20, 20, 255}, {255, 255, 255, 255}, CCPoint(36, 20)));
    second->retain();
    CCTransitionFade *fade = CCTransitionFade::create(kDuration, second.get(), ccColor3B{0, 0, 0});
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getOutScene(), firstTransition);
    director->replaceScene(fade);
    frame(kDuration / 4);
    ASSERT_EQ(director->getRunningScene(), fade);
    EXPECT_TRUE(second->isRunning()) << "the second transition entered its scene";
    EXPECT_NE(fade->getChildByTag(kSceneFade), nullptr);
    EXPECT_FALSE(touchesOn());

    // The first transition ends half way through the second and must not take the stage back.
    for (int i = 0; i < 4; ++i) {
        frame(kDuration / 4);
        EXPECT_EQ(director->getRunningScene(), fade);
        EXPECT_FALSE(touchesOn());
    }
    ASSERT_TRUE(runUntilRunning(second.get()));
    EXPECT_TRUE(touchesOn());
    EXPECT_TRUE(second->isRunning());
    EXPECT_TRUE(second->isVisible());
    frame(kDuration / 4);
    EXPECT_EQ(director->getRunningScene(), second.get());
}

// A plain scene replacing a running transition (not the one it was bringing in) is entered.
TEST_F(TransitionTest, APlainSceneReplacingARunningTransitionIsEntered)
{
    runScene(outScene());
    Ref<CCScene> abandoned(inScene());
    abandoned->retain();
    director->replaceScene(CCTransitionMoveInL::create(kDuration, abandoned.get()));
    frame(kDuration / 4);
    frame(kDuration / 4);
    EXPECT_FALSE(touchesOn());
    EXPECT_EQ(abandoned->numberOfRunningActions(), 1u);

    Ref<CCScene> other(colouredScene({20, 20, 20, 255}, {255, 255, 255, 255}, CCPoint(36, 20)));
    other->retain();
    director->replaceScene(other.get());
    frame(kDuration / 4);
    ASSERT_EQ(director->getRunningScene(), other.get());
    EXPECT_TRUE(other->isRunning());
    EXPECT_TRUE(touchesOn());
    // The interrupted move stops and the scene it was bringing in is put back at rest.
    EXPECT_EQ(abandoned->numberOfRunningActions(), 0u);
    EXPECT_TRUE(abandoned->getPosition().equals(CCPointZero));
    EXPECT_FALSE(abandoned->isRunning()) << "the scene it was bringing in leaves with it";
    for (int i = 0; i < 6; ++i)
        frame(kDuration / 4);
    EXPECT_EQ(director->getRunningScene(), other.get()) << "the old transition never hands over";
}

// Replacing a running transition with its own in-scene: the scene was entered by the transition and stays
// running, entered once.
TEST_F(TransitionTest, ItsOwnInSceneReplacingARunningTransitionStaysEntered)
{
    runScene(outScene());
    Ref<CCScene> in(inScene());
    in->retain();
    director->replaceScene(CCTransitionMoveInL::create(kDuration, in.get()));
    frame(kDuration / 4);
    frame(kDuration / 4);
    director->replaceScene(in.get());
    frame(kDuration / 4);
    ASSERT_EQ(director->getRunningScene(), in.get());
    EXPECT_TRUE(in->isRunning());
    EXPECT_TRUE(touchesOn());
}

// Transitions that picture a scene hand over at once when the picture cannot be taken (here a render
// texture too large to make), and so does the progress base, which has no wipe of its own.
TEST_F(TransitionTest, WithoutAPictureTheTransitionHandsOverAtOnce)
{
    struct Case
    {
        const char *name;
        std::function<CCTransitionScene *(float, CCScene *)> make;
        bool pictureFails;
    };
    const Case cases[] = {
        {"crossfade", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionCrossFade::create(d, s); },
         true},
        {"radial",
         [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressRadialCW::create(d, s); }, true},
        {"inout", [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgressInOut::create(d, s); },
         true},
        {"progress base",
         [](float d, CCScene *s) -> CCTransitionScene * { return CCTransitionProgress::create(d, s); }, false},
    };
    runScene(outScene());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCScene> in(inScene());
        in->retain();
        Ref<CCTransitionScene> transition(c.make(kDuration, in.get()));
        ASSERT_NE(transition, nullptr);
        transition->retain();
        if (c.pictureFails) {
            // 96 x 64 points of 1000 pixels each cannot be a texture.
            director->setContentScaleFactor(1000);
        }
        director->replaceScene(transition.get());
        frame(kDuration / 4);
        director->setContentScaleFactor(1);
        ASSERT_EQ(director->getRunningScene(), transition.get());
        EXPECT_EQ(transition->getChildByTag(kSceneFade), nullptr);
        EXPECT_EQ(transition->getChildByTag(kCCSceneRadial), nullptr);

        // finish ran outside a scheduler tick: the first tick arms the hand-over, the second makes it.
        EXPECT_TRUE(runUntilRunning(in.get(), 2));
        EXPECT_TRUE(touchesOn());
        EXPECT_TRUE(in->isVisible() && in->isRunning());
    }
}

} // namespace
