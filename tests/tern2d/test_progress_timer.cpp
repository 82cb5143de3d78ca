// Progress timer: radial and bar vertices, colour, drawing, and the progress actions that drive it.
#include "misc_nodes/CCProgressTimer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "CCDirector.h"
#include "actions/CCActionProgressTimer.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

using testsupport::Ref;
using Pixel = std::array<uint8_t, 4>;

// Channels are in red, green, blue, alpha order, matching the RGBA8888 data uploaded in SetUp.
// Black is also what the drawing tests expect wherever the timer leaves the surface uncovered.
const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// Reads the vertex data the timer draws.
class ProbedTimer : public CCProgressTimer
{
public:
    // Follows the library's two-step construction and leaves the timer to the autorelease pool, so
    // tests don't release it. A timer that must outlast the pool needs another owner, such as the
    // scene in draw().
    static ProbedTimer *create(CCSprite *sprite)
    {
        ProbedTimer *timer = new ProbedTimer();
        timer->initWithSprite(sprite);
        timer->autorelease();
        return timer;
    }
    // This is a reference to the live buffer, which is emptied or rebuilt by later setters. Tests
    // that need an old value copy the vertex first.
    const std::vector<ccV2F_C4B_T2F> &vertices() const { return m_vVertexData; }
    std::vector<CCPoint> positions() const
    {
        std::vector<CCPoint> result;
        for (const ccV2F_C4B_T2F &v : m_vVertexData)
            result.push_back(CCPoint(v.vertices.x, v.vertices.y));
        return result;
    }
};

std::string describe(const std::vector<CCPoint> &points)
{
    std::string out;
    for (const CCPoint &p : points)
        out += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return out;
}

::testing::AssertionResult samePoints(const std::vector<CCPoint> &actual, const std::vector<CCPoint> &expected)
{
    // The sizes are compared first, so the loop can index both lists with the same i. It stops at
    // the first point that differs by more than the tolerance, which absorbs float rounding in the
    // computed hits.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].fuzzyEquals(expected[i], 1e-3f);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual) << "expected " << describe(expected);
}

::testing::AssertionResult near(const Pixel &actual, const Pixel &expected, int tolerance = 3)
{
    // All four channels must be within the tolerance, alpha included. The int casts in the message
    // matter because a uint8_t would be streamed as a character instead of a number.
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure() << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", "
                                                 << int(actual[2]) << ", " << int(actual[3]) << ")";
    return ::testing::AssertionSuccess();
}

// A 32 x 32 sprite in four quadrants: red top-left, green top-right, blue bottom-left, white
// bottom-right.
class ProgressTimerTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the texture is made and torn down after it is dropped,
        // so the texture exists only while the headless director does.
        HeadlessDirectorTest::SetUp();
        std::vector<unsigned char> rgba;
        // Rows are written from the top down, so y below 16 is the upper half of the picture.
        // Pixel (20, 4), for example, is green.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Pixel p = y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
                rgba.insert(rgba.end(), p.begin(), p.end());
            }
        texture.reset(new CCTexture2D());
        ASSERT_TRUE(texture->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CCSize(32, 32)));
    }
    void TearDown() override
    {
        texture.reset();
        HeadlessDirectorTest::TearDown();
    }

    // The type is set before any percentage, so the timer comes back with no vertices and the
    // first setPercentage to a new value builds them. Positions are in the sprite's own space, 0
    // to 32 on both axes.
    ProbedTimer *timer(CCProgressTimerType type = kCCProgressTimerTypeRadial)
    {
        ProbedTimer *t = ProbedTimer::create(CCSprite::createWithTexture(texture.get()));
        t->setType(type);
        return t;
    }

    // The timer centred on the 64 x 64 surface (covering 16..48 on both axes) and one frame drawn.
    void draw(CCProgressTimer *t)
    {
        t->setPosition(CCPoint(32, 32));
        // The scene stays on the director after this returns, so a test that changes the timer
        // later needs only another frame() to see it drawn.
        CCScene *scene = CCScene::create();
        scene->addChild(t);
        runScene(scene);
    }

    Ref<CCTexture2D> texture;
};

// ---- radial

TEST_F(ProgressTimerTest, RadialQuarterForwardAndReversed)
{
    // A fan lists the midpoint, the 12 o'clock point, the corners passed and finally the hit on
    // the edge. 25 percent is 90 degrees clockwise, which passes the top-right corner and hits the
    // right edge at (32, 16). Reversing mirrors this to the left.
    ProbedTimer *forward = timer();
    forward->setPercentage(25);
    EXPECT_TRUE(samePoints(forward->positions(), {{16, 16}, {16, 32}, {32, 32}, {32, 16}}));
    // Texture coordinates follow the same alpha points: v runs downwards in this texture.
    const ccTex2F hitTex = forward->vertices()[3].texCoords;
    // The hit at (32, 16) is halfway up the right edge, and the sprite covers the whole texture,
    // so u is 1 and v is 0.5.
    EXPECT_FLOAT_EQ(1.0f, hitTex.u);
    EXPECT_FLOAT_EQ(0.5f, hitTex.v);

    ProbedTimer *reversed = timer();
    reversed->setReverseProgress(true);
    reversed->setPercentage(25);
    EXPECT_TRUE(samePoints(reversed->positions(), {{16, 16}, {16, 32}, {0, 32}, {0, 16}}));
}

TEST_F(ProgressTimerTest, RadialVertexCountGrowsWithEachCornerPassed)
{
    // The count is 3 plus the corners passed: 20 percent has passed one and gives 4, 70 has passed
    // three and gives 6.
    struct Case
    {
        float percentage;
        size_t count;
    };
    // Corners are passed at 12.5, 37.5, 62.5 and 87.5 percent.
    const Case cases[] = {{5, 3}, {10, 3}, {20, 4}, {50, 5}, {70, 6}, {95, 7}, {100, 7}, {0, 3}};
    // One timer goes through all the rows, so the buffer has to shrink as well as grow: from 100
    // to 0 it drops from 7 vertices to 3. The 0 row must stay last because the next check reads
    // the timer as that row left it.
    ProbedTimer *t = timer();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percentage);
        t->setPercentage(c.percentage);
        EXPECT_EQ(c.count, t->vertices().size());
    }
    // At 0 the fan is empty: midpoint, top, top.
    EXPECT_TRUE(samePoints(t->positions(), {{16, 16}, {16, 32}, {16, 32}}));

    // Full: 12 o'clock, all four corners clockwise, back to 12 o'clock.
    t->setPercentage(100);
    EXPECT_TRUE(samePoints(t->positions(), {{16, 16}, {16, 32}, {32, 32}, {32, 0}, {0, 0}, {0, 32}, {16, 32}}));

    // Within the top edge only the hit moves: 10 percent is 36 degrees past 12 o'clock.
    t->setPercentage(5);
    // Both 5 and 10 percent give three vertices, so this step covers an update where the count
    // stays the same. The hit is at 16 + 16 * tan(36 degrees), about 27.6.
    t->setPercentage(10);
    EXPECT_TRUE(samePoints(t->positions(), {{16, 16}, {16, 32}, {16 + 16 * 0.72654253f, 32}}));
}

TEST_F(ProgressTimerTest, RadialFollowsAMovedMidpointEvenWhenTheCountStays)
{
    ProbedTimer *t = timer();
    t->setPercentage(20); // hit on the right edge: 4 vertices
    t->setMidpoint(CCPoint(0.25f, 0.5f));
    EXPECT_TRUE(t->getMidpoint().equals(CCPoint(0.25f, 0.5f)));
    // A midpoint of 0.25 puts both the centre and the 12 o'clock point at x = 8. Since the count
    // stays at 4, rewriting only the hit vertex would leave those two at 16.
    t->setPercentage(25); // still 4 vertices, now around the new centre
    EXPECT_TRUE(samePoints(t->positions(), {{8, 16}, {8, 32}, {32, 32}, {32, 16}}));

    t->setMidpoint(CCPoint(-3, 7));
    EXPECT_TRUE(t->getMidpoint().equals(CCPoint(0, 1))) << "clamped to the unit square";
}

TEST_F(ProgressTimerTest, RotatedFrameKeepsThePictureUpright)
{
    // The texture gets no pixel data because only coordinates are compared here, and nothing is
    // drawn.
    Ref<CCTexture2D> big(new CCTexture2D());
    ASSERT_TRUE(big->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 64, 64, CCSize(64, 64)));
    // The frame is marked as rotated, has unequal sides and lies away from the texture's origin,
    // so swapped axes or a lost offset would change the expected coordinates.
    CCSpriteFrame *frame = CCSpriteFrame::createWithTexture(big.get(), CCRect(8, 4, 32, 16), true, CCPointZero,
                                                            CCSize(32, 16));
    CCSprite *sprite = CCSprite::createWithSpriteFrame(frame);
    ASSERT_NE(nullptr, sprite);
    ProbedTimer *t = ProbedTimer::create(sprite);
    t->setPercentage(100);
    ASSERT_EQ(7u, t->vertices().size());
    // Each corner vertex samples the texture where the sprite's own quad has that corner.
    const ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    struct Corner
    {
        size_t vertex;
        ccV3F_C4B_T2F expected;
    };
    // In a full radial fan, vertices 2 to 5 are the corners clockwise from the top right. Vertex 0
    // is the midpoint, and 1 and 6 are both 12 o'clock.
    const Corner corners[] = {{2, quad.tr}, {3, quad.br}, {4, quad.bl}, {5, quad.tl}};
    for (const Corner &c : corners) {
        SCOPED_TRACE(c.vertex);
        EXPECT_FLOAT_EQ(c.expected.texCoords.u, t->vertices()[c.vertex].texCoords.u);
        EXPECT_FLOAT_EQ(c.expected.texCoords.v, t->vertices()[c.vertex].texCoords.v);
        EXPECT_FLOAT_EQ(c.expected.vertices.x, t->vertices()[c.vertex].vertices.x);
        EXPECT_FLOAT_EQ(c.expected.vertices.y, t->vertices()[c.vertex].vertices.y);
    }
}

// ---- bar

TEST_F(ProgressTimerTest, BarBoxes)
{
    struct Case
    {
        const char *name;
        CCPoint midpoint, rate;
        float percentage;
        std::vector<CCPoint> expected; // tl, bl, tr, br
    };
    // On each axis the rate says how much of the size follows the percentage. In the first row 50
    // percent gives width 0.5; centred on 0 it would span -0.25 to 0.25, so it slides to 0 to 0.5,
    // or x from 0 to 16. Rate 0 in y keeps the full height.
    const Case cases[] = {
        {"from the left edge, full height", {0, 0.5f}, {1, 0}, 50, {{0, 32}, {0, 0}, {16, 32}, {16, 0}}},
        {"from the centre outwards", {0.5f, 0.5f}, {1, 1}, 50, {{8, 24}, {8, 8}, {24, 24}, {24, 8}}},
        {"rate 0 is always whole", {0.5f, 0.5f}, {0, 0}, 10, {{0, 32}, {0, 0}, {32, 32}, {32, 0}}},
        // half width 0.2 around 0.9 would reach 1.1: slid back to 0.6..1
        {"slides back inside", {0.9f, 0.5f}, {1, 0}, 40, {{19.2f, 32}, {19.2f, 0}, {32, 32}, {32, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new timer because an unchanged percentage recomputes nothing, and the
        // first two rows both use 50. Midpoint and rate are set first so that the percentage
        // change picks them up.
        ProbedTimer *t = timer(kCCProgressTimerTypeBar);
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setPercentage(c.percentage);
        EXPECT_TRUE(samePoints(t->positions(), c.expected));
    }
}

TEST_F(ProgressTimerTest, ReversedBarIsTwoStripsAroundTheBar)
{
    // The midpoint is left at its default, the centre, so at 50 percent the bar would cover x from
    // 8 to 24. The eight vertices are two strips of four, one for 0 to 8 and one for 24 to 32.
    ProbedTimer *t = timer(kCCProgressTimerTypeBar);
    t->setReverseProgress(true);
    t->setBarChangeRate(CCPoint(1, 0));
    t->setPercentage(50);
    EXPECT_TRUE(samePoints(t->positions(),
                           {{0, 32}, {0, 0}, {8, 32}, {8, 0}, {24, 32}, {24, 0}, {32, 32}, {32, 0}}));
    t->setPercentage(100); // the bar covers everything: both strips collapse on the edges
    EXPECT_TRUE(samePoints(t->positions(),
                           {{0, 32}, {0, 0}, {0, 32}, {0, 0}, {32, 32}, {32, 0}, {32, 32}, {32, 0}}));
}

// ---- percentage, type and sprite changes

TEST_F(ProgressTimerTest, OnlyAChangeOfPercentageRecomputes)
{
    ProbedTimer *t = timer();
    EXPECT_TRUE(t->vertices().empty()) << "a new timer shows nothing";
    EXPECT_TRUE(t->getContentSize().equals(CCSize(32, 32)));
    EXPECT_TRUE(t->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));

    t->setPercentage(150);
    EXPECT_EQ(100.0f, t->getPercentage());
    t->setPercentage(-5);
    EXPECT_EQ(0.0f, t->getPercentage());

    t->setPercentage(25);
    // Changing the type drops the radial vertices without building bar ones. The stored percentage
    // is still 25, so setting 25 again is ignored and it takes a different value to bring the
    // timer back.
    t->setType(kCCProgressTimerTypeBar);
    EXPECT_TRUE(t->vertices().empty()) << "hidden until the percentage changes";
    t->setPercentage(25);
    EXPECT_TRUE(t->vertices().empty()) << "the same value recomputes nothing";
    t->setPercentage(50);
    EXPECT_EQ(4u, t->vertices().size());

    // Reversing clears the vertices in the same way. The next new percentage gives 8 of them,
    // where the plain bar had 4.
    t->setReverseProgress(true);
    EXPECT_TRUE(t->vertices().empty());
    t->setPercentage(60);
    EXPECT_EQ(8u, t->vertices().size());

    // Losing the sprite keeps the size and draws nothing.
    t->setSprite(nullptr);
    EXPECT_TRUE(t->vertices().empty());
    // A new percentage normally rebuilds the vertices, so this checks that the rebuild copes with
    // having no sprite to measure.
    t->setPercentage(70);
    EXPECT_TRUE(t->vertices().empty());
    EXPECT_TRUE(t->getContentSize().equals(CCSize(32, 32)));
    t->draw(); // nothing to draw, and no crash

    // The sprite shows only a 10 x 6 part of the texture, so the content size must follow the
    // sprite and not the texture.
    CCSprite *small = CCSprite::createWithTexture(texture.get(), CCRect(0, 0, 10, 6));
    t->setSprite(small);
    EXPECT_EQ(small, t->getSprite());
    EXPECT_TRUE(t->getContentSize().equals(CCSize(10, 6)));
}

TEST_F(ProgressTimerTest, ColourAndOpacityAreTheSpritesOnly)
{
    ProbedTimer *t = timer();
    // The percentage comes first so that vertices exist. The colour and opacity set afterwards
    // must then reach them without another percentage change.
    t->setPercentage(30);
    t->setColor(ccc3(10, 20, 30));
    t->setOpacity(128);
    const ccColor4B c = t->vertices()[0].colors;
    EXPECT_EQ((std::array<int, 4>{10, 20, 30, 128}), (std::array<int, 4>{c.r, c.g, c.b, c.a}));
    // The pointer to const matters: through it getColor() reports the sprite's colour, 10, while
    // the same call on the non-const timer below reports the node's own, 255.
    const CCProgressTimer *constTimer = t;
    EXPECT_EQ(10, constTimer->getColor().r);
    EXPECT_EQ(128, constTimer->getOpacity());
    EXPECT_EQ(255, t->getColor().r) << "the node's own colour is untouched";

    // A parent's cascade reaches the node, not the vertices.
    CCNodeRGBA *parent = CCNodeRGBA::create();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(t);
    parent->setColor(ccc3(0, 0, 0));
    parent->setOpacity(0);
    // The new percentage rebuilds the vertices after the cascade, so they would turn black and
    // transparent here if their colour came from the node.
    t->setPercentage(40);
    const ccColor4B after = t->vertices()[0].colors;
    EXPECT_EQ((std::array<int, 4>{10, 20, 30, 128}), (std::array<int, 4>{after.r, after.g, after.b, after.a}));
}

// ---- drawing

TEST_F(ProgressTimerTest, DrawnRadialShowsTheSweptQuarter)
{
    ProbedTimer *t = timer();
    t->setPercentage(25);
    draw(t);
    // Pixels are top-left origin: the sprite spans 16..48, its top-right quarter is x 32..48, y 16..32.
    EXPECT_TRUE(near(pixelAt(40, 24), kGreen));
    EXPECT_TRUE(near(pixelAt(24, 24), kBlack)) << "top-left quarter not yet swept";
    EXPECT_TRUE(near(pixelAt(40, 40), kBlack));
    EXPECT_TRUE(near(pixelAt(24, 40), kBlack));

    // 75 percent sweeps 270 degrees clockwise, through green, white and blue, and stops before red
    // at the top left. The scene from draw() is still running, so a frame is enough.
    t->setPercentage(75); // all but the top-left quarter
    frame();
    EXPECT_TRUE(near(pixelAt(40, 40), kWhite));
    EXPECT_TRUE(near(pixelAt(24, 40), kBlue));
    EXPECT_TRUE(near(pixelAt(24, 24), kBlack));
}

TEST_F(ProgressTimerTest, DrawnBarAndReversedBar)
{
    ProbedTimer *t = timer(kCCProgressTimerTypeBar);
    // With the midpoint on the left edge, 50 percent covers surface x from 16 to 32. The samples
    // at x = 24 fall inside it and the one at x = 40 outside.
    t->setMidpoint(CCPoint(0, 0.5f));
    t->setBarChangeRate(CCPoint(1, 0));
    t->setPercentage(50);
    draw(t);
    EXPECT_TRUE(near(pixelAt(24, 20), kRed));
    EXPECT_TRUE(near(pixelAt(24, 44), kBlue));
    EXPECT_TRUE(near(pixelAt(40, 20), kBlack));

    t->setMidpoint(CCPoint(0.5f, 0.5f));
    t->setReverseProgress(true);
    t->setPercentage(50.5f); // a new value: the bar now spans about 0.25..0.75 of the width
    // The counter is read after all the setters and right before the frame, so the difference is
    // that frame's draws alone. The timer is the only thing in the scene that draws.
    const unsigned int drawsBefore = g_uNumberOfDraws;
    frame();
    EXPECT_EQ(drawsBefore + 2, g_uNumberOfDraws) << "two strips, two draw calls";
    EXPECT_TRUE(near(pixelAt(20, 20), kRed));
    EXPECT_TRUE(near(pixelAt(32, 20), kBlack)) << "the bar itself is left out";
    EXPECT_TRUE(near(pixelAt(44, 44), kWhite));
}

// ---- progress actions

TEST_F(ProgressTimerTest, ProgressToStartsFromTheTimerAndAFullTimerStartsOver)
{
    struct Case
    {
        const char *name;
        float start;
        float to;
        std::vector<float> expected; // at t = 0, 0.5, 1
    };
    // The last row aims at 150, so halfway the action already gives 100, and at the end the timer
    // cuts 150 down to 100. The first row shows the special case: starting from 100 would leave
    // nothing to animate, so the action begins at 0.
    const std::vector<Case> cases = {
        {"full timer runs from 0", 100, 100, {0, 50, 100}},
        {"from where it is", 10, 40, {10, 25, 40}},
        {"downwards", 80, 20, {80, 50, 20}},
        {"past the end is clamped by the timer", 50, 150, {50, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProbedTimer *t = timer();
        t->setPercentage(c.start);
        CCProgressTo *action = CCProgressTo::create(1, c.to);
        // The action takes its starting value from the timer at this call, so the percentage has
        // to be set before it.
        action->startWithTarget(t);
        std::vector<float> seen;
        // update() takes the fraction of the action that has passed, so no clock or scheduler is
        // involved.
        for (float time : {0.0f, 0.5f, 1.0f}) {
            action->update(time);
            seen.push_back(t->getPercentage());
        }
        EXPECT_EQ(c.expected, seen);
    }
    EXPECT_EQ(nullptr, CCProgressTo::create(1, 50)->reverse());
}

TEST_F(ProgressTimerTest, ProgressFromToItsReverseAndCopies)
{
    ProbedTimer *t = timer();
    t->setPercentage(90); // ignored: from-to does not read the timer
    CCProgressFromTo *action = CCProgressFromTo::create(2, 30, 70);
    action->startWithTarget(t);
    std::vector<float> seen;
    // A quarter of the way from 30 to 70 is 30 + 40 * 0.25 = 40, and the timer's earlier 90 plays
    // no part.
    for (float time : {0.0f, 0.25f, 1.0f}) {
        action->update(time);
        seen.push_back(t->getPercentage());
    }
    EXPECT_EQ((std::vector<float>{30, 40, 70}), seen);

    CCActionInterval *rev = action->reverse();
    ASSERT_NE(nullptr, rev);
    // reverse() is declared to return the base interval type, so typeid on the object checks what
    // was really built. It then runs from 70 down to 30 and passes 50 halfway.
    EXPECT_EQ(typeid(CCProgressFromTo), typeid(*rev));
    EXPECT_EQ(2.0f, rev->getDuration());
    rev->startWithTarget(t);
    rev->update(0.5f);
    EXPECT_EQ(50.0f, t->getPercentage());
    rev->update(1);
    EXPECT_EQ(30.0f, t->getPercentage());

    CCProgressTo *to = CCProgressTo::create(2, 60);
    to->setTag(3);
    // copy() hands the caller an object to own, which the Ref releases at the end of the test. The
    // duration, tag and target percentage must all have come across.
    Ref<CCProgressTo> toCopy(static_cast<CCProgressTo *>(to->copy()));
    EXPECT_EQ(2.0f, toCopy->getDuration());
    EXPECT_EQ(3, toCopy->getTag());
    toCopy->startWithTarget(t);
    toCopy->update(1);
    EXPECT_EQ(60.0f, t->getPercentage());

    Ref<CCProgressFromTo> fromToCopy(static_cast<CCProgressFromTo *>(action->copy()));
    fromToCopy->startWithTarget(t);
    fromToCopy->update(0.5f);
    EXPECT_EQ(50.0f, t->getPercentage());
}

TEST_F(ProgressTimerTest, ProgressActionsRunByTheDirectorMoveTheDrawing)
{
    ProbedTimer *t = timer();
    draw(t);
    // The action runs from 0 to 100 in one second, so elapsed time reads directly as a percentage:
    // 0.25 s gives 25, and another 0.5 s gives 75. Those checks allow a small error because frame
    // times are added up in floating point.
    t->runAction(CCProgressFromTo::create(1, 0, 100));
    frame(); // an action's first step is at its start
    EXPECT_EQ(0.0f, t->getPercentage());
    frame(0.25);
    EXPECT_NEAR(25.0f, t->getPercentage(), 0.01f);
    EXPECT_TRUE(near(pixelAt(40, 24), kGreen));
    EXPECT_TRUE(near(pixelAt(40, 40), kBlack));
    frame(0.5);
    EXPECT_NEAR(75.0f, t->getPercentage(), 0.01f);
    EXPECT_TRUE(near(pixelAt(40, 40), kWhite));
}

TEST_F(ProgressTimerTest, ProgressActionsOnANodeThatIsNotAProgressTimerDoNothing)
{
    CCNode *node = CCNode::create();
    node->setPosition(CCPoint(1, 2));
    // Capture starts before the actions are given their target, so the messages are caught. It
    // ends before the checks, so that failure output still reaches the console.
    testing::internal::CaptureStdout();
    CCProgressTo *to = CCProgressTo::create(1, 50);
    to->startWithTarget(node);
    // The first step only marks the start, whatever time it is given. The second then covers the
    // full one-second duration, so the action is done even though it changed nothing.
    to->step(0);
    to->step(1);
    CCProgressFromTo *fromTo = CCProgressFromTo::create(1, 0, 50);
    fromTo->startWithTarget(node);
    fromTo->update(0.5f);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(to->isDone());
    EXPECT_EQ(1.0f, node->getPosition().x);
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCProgressTo: the target is not a progress timer")) << log;
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCProgressFromTo: the target is not a progress timer")) << log;

    // The same action then drives a real timer normally.
    ProbedTimer *t = timer();
    t->setPercentage(20);
    // Starting again reads the new target's percentage, so halfway from 20 to 50 is 35. Nothing is
    // left over from the run on the plain node.
    to->startWithTarget(t);
    to->update(0.5f);
    EXPECT_EQ(35.0f, t->getPercentage());
}

} // namespace
