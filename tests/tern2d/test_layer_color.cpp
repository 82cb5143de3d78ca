// Colour and gradient layers (corner colours and what they draw on the headless surface) and the
// multiplex layer's switching.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCString.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "layers_scenes_transitions_nodes/CCLayerMultiplex.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "shaders/CCShaderCache.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

// A 64 x 64 view given to the director with the 2D projection: scene points are surface pixels, origin
// bottom-left, and the window is 64 x 64.
class LayerColorTest : public testsupport::HeadlessDirectorTest
{
protected:
    // glPixel subtracts from this value, so it has to equal the surface height: scene row 0 is
    // read as row 63 of pixelAt, which counts rows from the top.
    static constexpr int kSide = 64;

    // Runs a scene holding `layer` for one frame.
    void show(CCNode *layer)
    {
        CCScene *scene = CCScene::create();
        scene->addChild(layer);
        // The first call in a test finds no running scene and has to start one. Later calls, as in
        // the loop over gradient cases, replace the scene so that each case is drawn without the
        // layers of the one before.
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // The scene handed to the director is drawn by this frame. glFinish then blocks until the
        // GL commands are complete, so a pixel read afterwards belongs to this scene.
        frame();
        glFinish();
    }

    // Pixel (x, y) with the origin bottom-left, as the scene places it.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }
};

// Compares red, green and blue and leaves alpha out. A tolerance of 0 demands an exact match;
// callers pass more where blending or interpolation has to round.
void expectNear(const Pixel &got, const std::array<int, 3> &want, int tolerance, const std::string &where)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << where << " channel " << i;
    }
}

// ---- Colour layer ---------------------------------------------------------------------------------------

TEST_F(LayerColorTest, AColourLayerStartsTransparentBlackAtWindowSize)
{
    CCLayerColor *layer = CCLayerColor::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->getContentSize().equals(CCSize(64, 64)));
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(layer->getColor().r, 0);
    EXPECT_EQ(layer->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(layer->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(layer->getShaderProgram(), CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));

    // Only a layer made without a factory keeps the constructor's premultiplied blend.
    CCLayerColor *bare = new CCLayerColor();
    EXPECT_EQ(bare->getBlendFunc().src, GLenum(GL_ONE));
    // The layer came from new and was not autoreleased, so the test owns the one reference and
    // gives it back here.
    bare->release();

    CCLayerColor *sized = CCLayerColor::create(ccc4(1, 2, 3, 4), 320, 480);
    sized->changeWidth(100);
    // Corners run bottom-left, bottom-right, top-left, top-right. changeWidth(100) has to move
    // corners 1 and 3 and keep the height of 480 from the factory.
    const CCPoint expected[4] = {{0, 0}, {100, 0}, {0, 480}, {100, 480}};
    for (unsigned int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(sized->getSquareVertex(i).x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(sized->getSquareVertex(i).y, expected[i].y) << i;
    }
    // The height changes while the width of 100 set before stays, and the content size has to
    // follow the corners.
    sized->changeHeight(10);
    EXPECT_TRUE(sized->getContentSize().equals(CCSize(100, 10)));
    sized->changeWidthAndHeight(5, 6);
    EXPECT_FLOAT_EQ(sized->getSquareVertex(3).x, 5);
    EXPECT_FLOAT_EQ(sized->getSquareVertex(3).y, 6);
}

// Separates two values that can drift apart: the displayed opacity, which a parent can change, and
// the corner colours used for drawing, which are rewritten when the layer's own opacity or colour
// is set.
TEST_F(LayerColorTest, CornerColoursFollowOwnSettersNotACascade)
{
    CCLayerRGBA *parent = CCLayerRGBA::create();
    CCLayerColor *layer = CCLayerColor::create(ccc4(255, 0, 0, 255));
    layer->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(layer);
    // Own opacity 255 under a parent at 51 displays as 255 x 51 / 255 = 51. That reaches the layer
    // at once, but the corner alpha still holds 1.0 from creation.
    parent->setOpacity(51); // pushed into the layer's displayed opacity

    EXPECT_EQ(layer->getDisplayedOpacity(), 51);
    EXPECT_FLOAT_EQ(layer->getSquareColor(0).a, 1.0f) << "the corners wait for the layer's own setter";
    // Setting the same 255 again looks idle, yet it rewrites the corners from the displayed
    // opacity: 51 / 255 = 0.2.
    layer->setOpacity(255);
    EXPECT_FLOAT_EQ(layer->getSquareColor(0).a, 0.2f);
    // Colour channels are converted in the same way, so green 51 becomes 0.2. Corner 3 is read
    // here to show that the far corner is rewritten as well as corner 0.
    layer->setColor(ccc3(0, 51, 255));
    EXPECT_FLOAT_EQ(layer->getSquareColor(3).g, 0.2f);
    EXPECT_FLOAT_EQ(layer->getSquareColor(3).r, 0.0f);
}

TEST_F(LayerColorTest, AColourLayerFillsItsRectangleWithSourceAlphaBlending)
{
    CCNode *holder = CCNode::create();
    CCLayerColor *red = CCLayerColor::create(ccc4(255, 0, 0, 255), 32, 16);
    // The position is the layer's bottom-left corner, so 32 x 16 at (8, 8) covers pixels 8..39
    // across and 8..23 up. The samples below sit on the last pixel inside and the first one
    // outside.
    red->setPosition(8, 8);
    CCLayerColor *halfBlue = CCLayerColor::create(ccc4(0, 0, 255, 128), 16, 16);
    halfBlue->setPosition(40, 40);
    holder->addChild(red);
    holder->addChild(halfBlue);
    // The draw counter is a global that other tests also advance, so only its growth counts. Two
    // layers need at least two draws; the check is a lower bound because the frame may draw more.
    const unsigned int drawsBefore = g_uNumberOfDraws;
    show(holder);
    EXPECT_GE(g_uNumberOfDraws - drawsBefore, 2u);

    expectNear(glPixel(8, 8), {255, 0, 0}, 0, "red bottom-left");
    expectNear(glPixel(39, 23), {255, 0, 0}, 0, "red top-right");
    expectNear(glPixel(40, 8), {0, 0, 0}, 0, "right of red");
    expectNear(glPixel(8, 24), {0, 0, 0}, 0, "above red");
    // 255 x 128/255 over black.
    expectNear(glPixel(48, 48), {0, 0, 128}, 1, "half blue");
    expectNear(glPixel(39, 48), {0, 0, 0}, 0, "left of half blue");
}

// ---- Gradient layer -------------------------------------------------------------------------------------

// t of corners 0 (0, 0), 1 (w, 0), 2 (0, h), 3 (w, h): the share of the start colour.
struct GradientCase
{
    const char *name;
    CCPoint vector;
    bool compressed;
    // Expected share for each corner, in the order of getSquareVertex. A corner's colour is t x
    // start + (1 - t) x end, so 1 is the pure start colour and 0 the pure end colour.
    std::array<float, 4> t;
};

const float kSqrt2 = std::sqrt(2.0f);
// Without compression the direction keeps length 1 while the corners lie at distance sqrt 2 along
// a diagonal. For a unit vector (x, y), corner 0 gets (sqrt 2 + x + y) / (2 sqrt 2); the sign of x
// flips for corner 1, that of y for corner 2, and both for corner 3. With (1, 0), corner 0 gives
// 2.414 / 2.828 = 0.854 and corner 1 gives 0.414 / 2.828 = 0.146.
const float kNear = (kSqrt2 + 1) / (2 * kSqrt2); // ~0.854
const float kFar = (kSqrt2 - 1) / (2 * kSqrt2);  // ~0.146

// Compression stretches the direction until the extreme corners reach exactly 0 and 1. A diagonal
// already does so, because its unit components add up to sqrt 2; that is why the last two rows
// expect the same values.
const GradientCase kGradientCases[] = {
    {"down, compressed: start on top", CCPoint(0, -1), true, {0, 0, 1, 1}},
    {"down, not compressed", CCPoint(0, -1), false, {kFar, kFar, kNear, kNear}},
    {"right, compressed: start on the left", CCPoint(1, 0), true, {1, 0, 1, 0}},
    {"right, not compressed", CCPoint(1, 0), false, {kNear, kFar, kNear, kFar}},
    {"diagonal, compressed", CCPoint(1, 1), true, {1, 0.5f, 0.5f, 0}},
    {"diagonal, not compressed", CCPoint(1, 1), false, {1, 0.5f, 0.5f, 0}},
};

TEST_F(LayerColorTest, GradientCornersInterpolateAlongTheVector)
{
    // Start red, opaque; end blue, transparent: the alpha of a corner is its t.
    for (const GradientCase &c : kGradientCases) {
        SCOPED_TRACE(c.name);
        CCLayerGradient *layer = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 0), c.vector);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->isCompressedInterpolation());
        EXPECT_EQ(layer->getOpacity(), 255) << "the start's alpha is the start opacity only";
        // Creation leaves compression on, as checked just above, so the uncompressed cases depend
        // on this setter recomputing the corners.
        layer->setCompressedInterpolation(c.compressed);
        for (unsigned int i = 0; i < 4; ++i) {
            const ccColor4F &corner = layer->getSquareColor(i);
            // An absolute tolerance is used because many expected values are 0, where
            // EXPECT_FLOAT_EQ would accept hardly any rounding error.
            EXPECT_NEAR(corner.r, c.t[i], 1e-6) << "corner " << i;
            EXPECT_NEAR(corner.g, 0.0f, 1e-6) << "corner " << i;
            EXPECT_NEAR(corner.b, 1.0f - c.t[i], 1e-6) << "corner " << i;
            EXPECT_NEAR(corner.a, c.t[i], 1e-6) << "corner " << i;
        }
    }
}

TEST_F(LayerColorTest, AZeroVectorKeepsThePlainStartColourOpaque)
{
    // A zero vector has no direction to interpolate along, so the corners keep the plain layer's
    // colour. The start alpha of 10 and the blue end are there to show up if either leaked into a
    // corner: alpha would drop to about 0.04, or blue would rise above 0.
    CCLayerGradient *layer = CCLayerGradient::create(ccc4(0, 255, 0, 10), ccc4(0, 0, 255, 255), CCPointZero);
    for (unsigned int i = 0; i < 4; ++i) {
        const ccColor4F &corner = layer->getSquareColor(i);
        EXPECT_FLOAT_EQ(corner.g, 1.0f);
        EXPECT_FLOAT_EQ(corner.b, 0.0f);
        EXPECT_FLOAT_EQ(corner.a, 1.0f);
    }
    show(layer);
    // Naming std::pair once fixes the element type for the other braces. Tolerance 0 works because
    // four equal corners leave nothing to interpolate.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
        expectNear(glPixel(x, y), {0, 255, 0}, 0, "corner " + std::to_string(x) + "," + std::to_string(y));
    }
}

TEST_F(LayerColorTest, GradientCornerPixelsMatchTheirCornerColours)
{
    // Opaque start red and end blue over black: a corner pixel shows t x red + (1 - t) x blue, give or
    // take the half pixel between a corner and the centre of its pixel.
    const int corners[4][2] = {{0, 0}, {63, 0}, {0, 63}, {63, 63}};
    // Half a pixel on a 64 pixel side shifts a compressed gradient by 0.5 / 64 x 255, about 2
    // steps, so a tolerance of 6 leaves room for rounding and still tells 0.854 from 1.
    for (const GradientCase &c : kGradientCases) {
        SCOPED_TRACE(c.name);
        CCLayerGradient *layer = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), c.vector);
        layer->setCompressedInterpolation(c.compressed);
        show(layer);
        for (int i = 0; i < 4; ++i) {
            // For a share of 0.854 this is 218 red and 37 blue. Blue is taken as the remainder so
            // that the two expected values add up to 255.
            const int red = static_cast<int>(std::lround(255 * c.t[i]));
            expectNear(glPixel(corners[i][0], corners[i][1]), {red, 0, 255 - red}, 6,
                       "corner " + std::to_string(i));
        }
    }
}

TEST_F(LayerColorTest, GradientSettersRecomputeTheCorners)
{
    // The setters run on one layer and each step builds on the state left by the last. With the
    // vector pointing down, corners 2 and 3 show the start and corners 0 and 1 the end.
    CCLayerGradient *layer = CCLayerGradient::create(); // opaque black to opaque black, downwards
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->getVector().equals(CCPoint(0, -1)));
    EXPECT_EQ(layer->getStartOpacity(), 255);
    EXPECT_EQ(layer->getEndOpacity(), 255);

    layer->setStartColor(ccc3(255, 0, 0));
    EXPECT_EQ(layer->getStartColor().r, 255);
    EXPECT_FLOAT_EQ(layer->getSquareColor(2).r, 1.0f) << "top-left shows the start";
    EXPECT_FLOAT_EQ(layer->getSquareColor(0).r, 0.0f);

    layer->setEndColor(ccc3(0, 0, 255));
    EXPECT_FLOAT_EQ(layer->getSquareColor(0).b, 1.0f);
    // Corner 0 is a pure end corner here, so its alpha equals the end opacity.
    layer->setEndOpacity(0);
    EXPECT_FLOAT_EQ(layer->getSquareColor(0).a, 0.0f);
    layer->setVector(CCPoint(0, 1));
    EXPECT_FLOAT_EQ(layer->getSquareColor(0).r, 1.0f) << "flipped: the start is at the bottom";
    EXPECT_FLOAT_EQ(layer->getSquareColor(2).a, 0.0f);

    // The layer's opacity scales both ends.
    layer->setOpacity(51);
    EXPECT_NEAR(layer->getSquareColor(0).a, 0.2f, 1e-6);
    // Corner 0 is a start corner since the flip, so a start opacity of 0 clears it whatever the
    // layer's opacity is.
    layer->setStartOpacity(0);
    EXPECT_NEAR(layer->getSquareColor(0).a, 0.0f, 1e-6);
}

// ---- Multiplex ------------------------------------------------------------------------------------------

using Lines = std::vector<std::string>;

// Logs its enter, exit and death; counts the ticks of a schedule it runs while shown.
class LogLayer : public CCLayer
{
public:
    static LogLayer *create(const std::string &name, Lines *log)
    {
        // The log is attached after init, so nothing may log before this function returns. The
        // layer keeps a bare pointer to the caller's log, which has to outlive it because the
        // destructor writes there too.
        LogLayer *layer = new LogLayer();
        layer->init();
        layer->autorelease();
        layer->name = name;
        layer->log = log;
        return layer;
    }
    ~LogLayer() override { log->push_back(name + ".dealloc"); }
    void onEnter() override
    {
        // Each override logs before calling the base class, so the lines appear in the order the
        // calls arrive, ahead of anything the base call sets off.
        log->push_back(name + ".onEnter");
        CCLayer::onEnter();
    }
    void onExit() override
    {
        log->push_back(name + ".onExit");
        CCLayer::onExit();
    }
    void cleanup() override
    {
        log->push_back(name + ".cleanup");
        CCLayer::cleanup();
    }

    std::string name;
    Lines *log = nullptr;
};

class MultiplexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::purgeDirector();
        // The test gets its own autorelease pool, so objects made in the body die when TearDown
        // pops it, while the log they write to still exists. The root is retained separately
        // because a test may clear the pool early.
        CCPoolManager::sharedPoolManager()->push();
        root = CCScene::create();
        root->retain();
    }
    void TearDown() override
    {
        // Tests enter the root by hand instead of running it through the director, so it has to be
        // exited by hand before its last reference goes.
        if (root->isRunning()) {
            root->onExit();
        }
        root->release();
        CCPoolManager::sharedPoolManager()->pop();
        testsupport::purgeDirector();
    }
    Lines take()
    {
        // Swapping hands over the lines and empties the log in one step, so each check sees just
        // what happened since the previous take.
        Lines out;
        out.swap(log);
        return out;
    }
    CCNode *shown(CCLayerMultiplex *multiplex)
    {
        CCArray *children = multiplex->getChildren();
        EXPECT_TRUE(children && children->count() == 1) << "exactly one layer is shown";
        // Returns null when nothing is shown, so the caller's comparison fails without reading
        // past an empty array.
        return children && children->count() ? static_cast<CCNode *>(children->objectAtIndex(0)) : nullptr;
    }

    CCScene *root = nullptr;
    Lines log;
};

TEST_F(MultiplexTest, SwitchingShowsOneLayerAndCleansUpTheOneLeft)
{
    LogLayer *a = LogLayer::create("a", &log), *b = LogLayer::create("b", &log), *c = LogLayer::create("c", &log);
    CCLayerMultiplex *multiplex = CCLayerMultiplex::create(a, b, c, nullptr);
    ASSERT_NE(multiplex, nullptr);
    EXPECT_EQ(multiplex->getLayerCount(), 3u);
    EXPECT_EQ(shown(multiplex), a);
    root->addChild(multiplex);
    // Without this the pool would still hold a reference to each layer; the retain count of 1 and
    // the b.dealloc line expected below would both be wrong.
    CCPoolManager::sharedPoolManager()->getCurrentPool()->clear(); // the list and the tree hold them now
    root->onEnter();
    take();

    multiplex->switchTo(1);
    EXPECT_EQ(shown(multiplex), b);
    EXPECT_EQ(multiplex->getEnabledLayer(), 1u);
    // The old layer has left and been cleaned up before the new one enters, so the two are not on
    // stage together.
    EXPECT_EQ(take(), (Lines{"a.onExit", "a.cleanup", "b.onEnter"}));
    EXPECT_EQ(a->retainCount(), 1u) << "the list keeps a layer that is not shown";

    // Switching to the shown layer takes it out (with cleanup) and puts it back.
    multiplex->switchTo(1);
    EXPECT_EQ(take(), (Lines{"b.onExit", "b.cleanup", "b.onEnter"}));

    // Releasing the layer left: its slot stays, empty; the others keep their indexes.
    multiplex->switchToAndReleaseMe(2);
    // The dealloc falls between the two layers: the tree has already let go of b, and emptying its
    // slot drops the last reference before c enters.
    EXPECT_EQ(take(), (Lines{"b.onExit", "b.cleanup", "b.dealloc", "c.onEnter"}));
    EXPECT_EQ(multiplex->getLayerCount(), 3u);
    EXPECT_EQ(multiplex->getLayerAt(1), nullptr);
    EXPECT_EQ(multiplex->getLayerAt(2), c);

    multiplex->switchTo(0);
    EXPECT_EQ(shown(multiplex), a);
    EXPECT_EQ(take(), (Lines{"c.onExit", "c.cleanup", "a.onEnter"}));
}

TEST_F(MultiplexTest, BadSwitchesAreIgnored)
{
    LogLayer *a = LogLayer::create("a", &log), *b = LogLayer::create("b", &log);
    CCLayerMultiplex *multiplex = CCLayerMultiplex::createWithLayer(a);
    multiplex->addLayer(b);
    // A null layer adds no slot; otherwise the count would be 3 and index 2 below would be in
    // range.
    multiplex->addLayer(nullptr);
    EXPECT_EQ(multiplex->getLayerCount(), 2u);
    root->addChild(multiplex);
    root->onEnter();
    multiplex->switchToAndReleaseMe(1); // a's slot is emptied
    take();

    multiplex->switchTo(2);       // out of range
    multiplex->switchTo(0);       // emptied
    multiplex->switchToAndReleaseMe(0);
    multiplex->switchToAndReleaseMe(1); // the shown layer itself would be released
    // An empty log shows more than an unchanged child: even taking b out and putting it back would
    // have left lines.
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(shown(multiplex), b);
    EXPECT_EQ(multiplex->getEnabledLayer(), 1u);
    EXPECT_EQ(multiplex->getLayerAt(1), b);
}

TEST_F(MultiplexTest, AMultiplexWithoutAListMakesOneOnTheFirstAdd)
{
    CCLayerMultiplex *multiplex = CCLayerMultiplex::create();
    ASSERT_NE(multiplex, nullptr);
    EXPECT_EQ(multiplex->getLayerCount(), 0u);
    // With no list yet, both kinds of switch have to return without touching a layer.
    multiplex->switchTo(0);
    multiplex->switchToAndReleaseMe(0);
    EXPECT_EQ(multiplex->getChildrenCount(), 0u);

    LogLayer *a = LogLayer::create("a", &log), *b = LogLayer::create("b", &log);
    multiplex->addLayer(a);
    multiplex->addLayer(b);
    EXPECT_EQ(multiplex->getChildrenCount(), 0u) << "added, not shown";
    // The first switch has no shown layer to take out, and it may go to an index other than 0.
    multiplex->switchTo(1);
    EXPECT_EQ(shown(multiplex), b);
    multiplex->switchTo(0);
    EXPECT_EQ(shown(multiplex), a);
}

TEST_F(MultiplexTest, FactoriesRefuseMissingLayers)
{
    EXPECT_EQ(CCLayerMultiplex::createWithLayer(nullptr), nullptr);
    EXPECT_EQ(CCLayerMultiplex::create(nullptr), nullptr);
    EXPECT_EQ(CCLayerMultiplex::createWithArray(nullptr), nullptr);
    EXPECT_EQ(CCLayerMultiplex::createWithArray(CCArray::create()), nullptr);

    CCArray *mixed = CCArray::create();
    mixed->addObject(LogLayer::create("a", &log));
    // One object that is not a layer makes the factory refuse the whole array, even though the
    // first entry is usable.
    mixed->addObject(CCString::create("not a layer"));
    EXPECT_EQ(CCLayerMultiplex::createWithArray(mixed), nullptr);

    CCArray *layers = CCArray::create();
    LogLayer *a = LogLayer::create("a", &log), *b = LogLayer::create("b", &log);
    layers->addObject(a);
    layers->addObject(b);
    CCLayerMultiplex *multiplex = CCLayerMultiplex::createWithArray(layers);
    ASSERT_NE(multiplex, nullptr);
    EXPECT_EQ(shown(multiplex), a);
    // Emptying the caller's array would also empty the multiplex if the two shared it.
    layers->removeAllObjects();
    EXPECT_EQ(multiplex->getLayerAt(1), b) << "the multiplex keeps its own list";
}

} // namespace
