// Motion streak: capacity, which head positions are recorded, fading, colours and drawing.
#include "misc_nodes/CCMotionStreak.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

// Reads the recorded ribbon.
class ProbedStreak : public CCMotionStreak
{
public:
    // Mirrors the two-step creation of the engine's own create functions: a failed init drops the
    // one reference from new and returns null, while a successful streak is autoreleased, so a
    // test must not release it.
    static ProbedStreak *create(float fade, float minSeg, float stroke, const ccColor3B &color, CCTexture2D *texture)
    {
        ProbedStreak *streak = new ProbedStreak();
        if (!streak->initWithFade(fade, minSeg, stroke, color, texture)) {
            streak->release();
            return nullptr;
        }
        streak->autorelease();
        return streak;
    }
    // The readers below go straight to the inherited members without a range check. An index is
    // only meaningful below count() for points and below 2 * count() for vertices.
    unsigned int capacity() const { return m_uMaxPoints; }
    unsigned int count() const { return m_uNuPoints; }
    CCPoint point(unsigned int i) const { return m_vPoints[i]; }
    // RGBA of vertex v (two per point).
    std::array<int, 4> color(unsigned int v) const
    {
        // Four colour components are stored per vertex, so vertex v starts at v * 4. Point 1 owns
        // vertices 2 and 3, which are components 8 to 15. Elements of type int are compared and
        // printed as numbers when an assertion fails.
        return {m_vColors[v * 4], m_vColors[v * 4 + 1], m_vColors[v * 4 + 2], m_vColors[v * 4 + 3]};
    }
    ccTex2F texCoord(unsigned int v) const { return m_vTexCoords[v]; }
    ccVertex2F vertex(unsigned int v) const { return m_vVertices[v]; }
};

class MotionStreakTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        // The director fixture is set up before the texture is made and torn down after the
        // texture is released, so the texture lives wholly inside it.
        HeadlessDirectorTest::SetUp();
        // Sixteen bytes of 255 make a 2 x 2 opaque white image, so the colours seen in the drawing
        // test come from the streak and not from its texture.
        const std::vector<unsigned char> white(2 * 2 * 4, 255);
        texture.reset(new CCTexture2D());
        ASSERT_TRUE(texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
    }
    void TearDown() override
    {
        texture.reset();
        HeadlessDirectorTest::TearDown();
    }

    // With minSeg -1 the streak derives the minimum distance from the stroke, here 10 / 5 = 2. The
    // default fade of 0.5 gives room for 32 points.
    ProbedStreak *streak(float fade = 0.5f, float minSeg = -1, float stroke = 10, ccColor3B color = ccWHITE)
    {
        return ProbedStreak::create(fade, minSeg, stroke, color, texture.get());
    }

    Ref<CCTexture2D> texture;
};

TEST_F(MotionStreakTest, CapacityIsSixtyPointsASecondOfFadePlusTwo)
{
    ProbedStreak *s = streak(0.5f);
    ASSERT_NE(nullptr, s);
    // 0.5 s * 60 + 2 = 32.
    EXPECT_EQ(32u, s->capacity());
    // Without time passing nothing fades, so the arrays fill up and then stop recording.
    for (int i = 0; i < 40; ++i) {
        // Steps of 10 are well over the minimum distance of 2, so only a full array can stop a
        // head from being recorded.
        s->setPosition(CCPoint(i * 10.0f, 0));
        s->update(0);
    }
    EXPECT_EQ(32u, s->count());
    // Heads 0 to 31 were stored and the last eight dropped, so the last point is 31 * 10 = 310 and
    // not 390.
    EXPECT_TRUE(s->point(31).equals(CCPoint(310, 0)));
}

TEST_F(MotionStreakTest, MovedEveryFrameItKeepsAboutHalfASecondOfPoints)
{
    ProbedStreak *s = streak(0.5f);
    // Ninety frames are 1.5 s, three times the fade, so the count has settled: points expire as
    // fast as new ones arrive.
    for (int i = 0; i < 90; ++i) {
        s->setPosition(CCPoint(i * 3.0f, 0));
        s->update(1.0f / 60);
    }
    // A point lives 0.5 s, which is 30 frames. One more or less is allowed, because summed steps
    // of 1/60 may cross the limit a frame early or late.
    EXPECT_GE(s->count(), 29u);
    EXPECT_LE(s->count(), 31u);
    EXPECT_TRUE(s->point(s->count() - 1).equals(CCPoint(89 * 3.0f, 0))) << "the newest point is the head";
    // The oldest point has about one frame of its 30 left, and 255 / 30 is roughly 8, well under
    // 20.
    EXPECT_LT(s->color(0)[3], 20) << "the oldest is nearly transparent";
    // Index 2 * count - 1 is the second vertex of the newest point. Its full alpha shows that a
    // head recorded in this update is not faded by the same update.
    EXPECT_EQ(255, s->color(2 * s->count() - 1)[3]);
}

TEST_F(MotionStreakTest, RecordingRules)
{
    struct Case
    {
        const char *name;
        std::vector<CCPoint> heads; // one per frame
        unsigned int count;
    };
    // minSeg -1 with stroke 10: the minimum distance is 2 (squared 4).
    const Case cases[] = {
        {"first point always", {{5, 5}}, 1},
        {"closer than the minimum to the last", {{0, 0}, {1, 1}, {1.9f, 0}}, 1},
        {"exactly the minimum is enough", {{0, 0}, {2, 0}}, 2},
        {"a jump is one point, not a line", {{0, 0}, {100, 0}}, 2},
        {"doubling back near the one before the last", {{0, 0}, {10, 0}, {0, 1.5f}}, 2},
        {"a standing head records once", {{3, 3}, {3, 3}, {3, 3}}, 1},
    };
    // Each case gets a fresh streak and a zero time step, so distance alone decides the count. In
    // the second case the squared distances are 2 and 3.61, both under 4. In the doubling back
    // case the head is far from the last point, but only 2.25 squared from the one before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProbedStreak *s = streak();
        for (const CCPoint &head : c.heads) {
            s->setPosition(head);
            s->update(0);
        }
        EXPECT_EQ(c.count, s->count());
    }
}

TEST_F(MotionStreakTest, PositionMovesTheHeadNotTheNode)
{
    ProbedStreak *s = streak();
    s->update(1.0f / 60);
    EXPECT_EQ(0u, s->count()) << "nothing is recorded before the position is set";
    EXPECT_FALSE(s->isStartingPositionInitialized());

    s->setPosition(CCPoint(40, 50));
    EXPECT_TRUE(s->isStartingPositionInitialized());
    // setPosition stores the head and leaves the node at zero. The ribbon's vertices are therefore
    // in the parent's coordinates, and moving the head does not drag older points along.
    EXPECT_TRUE(s->getPosition().equals(CCPointZero));
    EXPECT_TRUE(s->getAnchorPoint().equals(CCPointZero));
    EXPECT_TRUE(s->isIgnoreAnchorPointForPosition());
    s->update(0);
    EXPECT_TRUE(s->point(0).equals(CCPoint(40, 50)));

    s->reset();
    // The count must be checked here as well as at the end: had the old point stayed, it would
    // have refused the new head at distance 1, and the final count would be 1 all the same.
    EXPECT_EQ(0u, s->count());
    s->setPosition(CCPoint(41, 50)); // close to the forgotten point, but a new ribbon starts
    s->update(0);
    EXPECT_EQ(1u, s->count());
}

TEST_F(MotionStreakTest, OutlineAndTextureCoordinates)
{
    ProbedStreak *s = streak(1, -1, 10);
    for (int i = 0; i < 4; ++i) {
        s->setPosition(CCPoint(i * 10.0f, 20));
        s->update(0);
    }
    ASSERT_EQ(4u, s->count());
    // A straight horizontal ribbon: both outline vertices 5 above and below each point.
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Point i owns vertices 2i and 2i + 1. Which of them lies above is left open, so the
        // checks use the distance between them and their midpoint.
        const ccVertex2F a = s->vertex(2 * i), b = s->vertex(2 * i + 1);
        EXPECT_NEAR(i * 10.0f, a.x, 1e-4f);
        EXPECT_NEAR(i * 10.0f, b.x, 1e-4f);
        EXPECT_NEAR(10.0f, std::fabs(a.y - b.y), 1e-4f);
        EXPECT_NEAR(20.0f, (a.y + b.y) / 2, 1e-4f);
    }
    // The texture stretches over the whole ribbon: v = i / count, u = 0 and 1 across.
    EXPECT_EQ(0.0f, s->texCoord(0).v);
    EXPECT_EQ(0.0f, s->texCoord(0).u);
    EXPECT_EQ(1.0f, s->texCoord(1).u);
    // Vertices 6 and 7 belong to point 3, so v = 3 / 4. Dividing by the count means the head stays
    // short of 1.
    EXPECT_EQ(0.75f, s->texCoord(6).v);
    EXPECT_EQ(0.75f, s->texCoord(7).v);

    // Without fast mode the whole outline is recomputed every frame, to the same result here.
    ProbedStreak *slow = streak(1, -1, 10);
    slow->setFastMode(false);
    for (int i = 0; i < 4; ++i) {
        slow->setPosition(CCPoint(i * 10.0f, 20));
        slow->update(0);
    }
    for (unsigned int v = 0; v < 8; ++v) {
        EXPECT_NEAR(s->vertex(v).x, slow->vertex(v).x, 1e-4f);
        EXPECT_NEAR(s->vertex(v).y, slow->vertex(v).y, 1e-4f);
    }
}

TEST_F(MotionStreakTest, TintRecoloursTheRibbonWhileSetColorOnlyColoursNewPoints)
{
    ProbedStreak *s = streak(1, -1, 10, ccc3(255, 255, 255));
    s->setPosition(CCPoint(0, 0));
    s->update(0);
    s->setPosition(CCPoint(10, 0));
    // One quarter of a 1 s fade leaves 0.75, and 255 * 0.75 = 191.25 is stored as 191.
    s->update(0.25f); // the first point fades to 0.75

    s->setColor(ccc3(255, 0, 0));
    s->setPosition(CCPoint(20, 0));
    s->update(0);
    ASSERT_EQ(3u, s->count());
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 191}), s->color(0)) << "older points keep their colour";
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), s->color(4));
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), s->color(5));

    // The tint rewrites the colour of the six vertices already recorded and also becomes the
    // node's colour for later points, while alpha is left to the fade.
    s->tintWithColor(ccc3(0, 0, 200));
    for (unsigned int v = 0; v < 6; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(0, s->color(v)[0]);
        EXPECT_EQ(200, s->color(v)[2]);
    }
    EXPECT_EQ(191, s->color(1)[3]) << "tint keeps the fade";
    EXPECT_EQ(200, s->getColor().b);

    // Alpha belongs to the fade of each point, so the streak ignores the node-wide opacity setters
    // and keeps reporting 0 and false.
    s->setOpacity(10);
    EXPECT_EQ(0, s->getOpacity());
    s->setOpacityModifyRGB(true);
    EXPECT_FALSE(s->isOpacityModifyRGB());
}

TEST_F(MotionStreakTest, BadFadeTimesAreRefused)
{
    // Besides zero, negative and non-finite times, 1e9 is refused: at 60 points a second it would
    // need about 6e10 points, more than a 32-bit count can hold.
    const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         1e9f};
    for (float fade : bad) {
        SCOPED_TRACE(fade);
        // The capture is restarted for each value, so every refusal has to log its own message.
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, CCMotionStreak::create(fade, -1, 10, ccWHITE, texture.get()));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, log.find("Tern2d: CCMotionStreak: fade time")) << log;
    }
}

TEST_F(MotionStreakTest, AMissingImageGivesAStreakThatDrawsNothing)
{
    testing::internal::CaptureStdout();
    CCMotionStreak *s = CCMotionStreak::create(1, -1, 10, ccWHITE, "no/such/streak.png");
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(nullptr, s->getTexture());
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCMotionStreak: cannot load \"no/such/streak.png\"")) << log;
    // Two points far enough apart are recorded, so the missing texture, and not a ribbon too short
    // to draw, is what keeps the draw count unchanged.
    s->setPosition(CCPoint(0, 0));
    s->update(0);
    s->setPosition(CCPoint(20, 0));
    s->update(0);
    // The draw counter is global, so it is compared with a snapshot and not with zero.
    const unsigned int draws = g_uNumberOfDraws;
    s->draw();
    EXPECT_EQ(draws, g_uNumberOfDraws);
}

TEST_F(MotionStreakTest, DrawnRibbonFollowsTheHeadAndFades)
{
    // A streak in a scene is updated by the scheduler each frame; its ribbon is in scene coordinates.
    CCMotionStreak *s = CCMotionStreak::create(0.5f, -1, 8, ccc3(255, 0, 0), texture.get());
    ASSERT_NE(nullptr, s);
    CCScene *scene = CCScene::create();
    scene->addChild(s);
    s->setPosition(CCPoint(4, 32));
    runScene(scene);
    // Fourteen frames take about 0.23 s, less than half of the 0.5 s fade, so the oldest part is
    // dimmer but still visible.
    for (int x = 8; x <= 60; x += 4) {
        s->setPosition(CCPoint(static_cast<float>(x), 32));
        frame(1.0f / 60);
    }
    // Pixels are top-left origin; the ribbon runs along y = 32, 8 wide.
    const auto head = pixelAt(56, 32);
    EXPECT_GT(head[0], 200);
    EXPECT_LT(head[1], 10);
    EXPECT_LT(head[2], 10);
    const auto tail = pixelAt(10, 32);
    EXPECT_LT(tail[0], head[0]) << "older parts have faded";
    EXPECT_GT(tail[0], 0);
    // Row 45 is 13 away from the centre line, far outside the half width of 4.
    const auto off = pixelAt(56, 45);
    EXPECT_EQ(0, off[0]) << "nothing beside the ribbon";

    // Kept still, it fades away completely.
    for (int i = 0; i < 40; ++i)
        frame(1.0f / 60);
    // Forty frames last 0.67 s, longer than the 0.5 s fade, so the points recorded during the
    // movement have all run out.
    EXPECT_EQ(0, pixelAt(56, 32)[0]);
}

} // namespace
