// Grid action framework (install, reuse, stop, amplitude wrappers, copies) and the 3D mesh effects.
#include "actions/CCActionGrid.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionPageTurn3D.h"
#include "actions/CCActionTiledGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base_nodes/CCNode.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/EngineRef.h"
#include "support/ImageCompare.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;
using testsupport::Ref;

namespace {

// A 64 x 64 window: a 4 x 4 grid has 16-pixel cells.
class GridActionTest : public testsupport::HeadlessDirectorTest
{
protected:
    // Kept alive by the autorelease pool until the test ends.
    static CCNode *node() { return CCNode::create(); }

    // Null when the node has no grid and also when it has a tiled one, so tests can use it to
    // check the kind as well.
    static CCGrid3D *grid3D(CCNode *n) { return dynamic_cast<CCGrid3D *>(n->getGrid()); }

    // Every vertex of a (w + 1) x (h + 1) mesh: current and rest positions side by side.
    static void forEachVertex(CCGrid3D *grid, const std::function<void(const CCPoint &)> &f)
    {
        const CCSize s = grid->getGridSize();
        // Both ends are included, since n cells have n + 1 points on a side. The order is column
        // by column, x outside and y inside, and the shaky test relies on it to match its random
        // draws.
        for (int i = 0; i <= s.width; ++i)
            for (int j = 0; j <= s.height; ++j)
                f(CCPoint(i, j));
    }

    // The tolerance is absolute and applies to each axis in pixels. A NaN coordinate makes the
    // vertices unequal, because its comparison is false.
    static bool sameVertex(const ccVertex3F &a, const ccVertex3F &b, float eps = 1e-4f)
    {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
    }

    // True when every current vertex equals its rest position.
    static bool atRest(CCGrid3D *grid)
    {
        bool rest = true;
        // Rest positions are the grid's current originals, so after a reuse this compares with the
        // shape that was taken over, not with the flat mesh.
        forEachVertex(grid, [&](const CCPoint &p) { rest = rest && sameVertex(grid->vertex(p), grid->originalVertex(p)); });
        return rest;
    }

    static bool allFinite(CCGrid3D *grid)
    {
        bool finite = true;
        forEachVertex(grid, [&](const CCPoint &p) {
            const ccVertex3F v = grid->vertex(p);
            finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        });
        return finite;
    }
};

// ---- Installing, reusing and stopping grids

TEST_F(GridActionTest, StartingInstallsAnActiveGridOfTheActionsKindAndSize)
{
    CCNode *n = node();
    // The action is driven by hand: startWithTarget() and update() are called directly, so time is
    // exactly what the test passes in.
    CCGrid3DAction::create(1, CCSize(5, 3))->startWithTarget(n);
    ASSERT_NE(grid3D(n), nullptr);
    EXPECT_TRUE(n->getGrid()->isActive());
    EXPECT_TRUE(n->getGrid()->getGridSize().equals(CCSize(5, 3)));

    CCNode *m = node();
    CCTiledGrid3DAction::create(1, CCSize(2, 2))->startWithTarget(m);
    ASSERT_NE(dynamic_cast<CCTiledGrid3D *>(m->getGrid()), nullptr);
    EXPECT_TRUE(m->getGrid()->isActive());
}

TEST_F(GridActionTest, AGridNotMarkedForReuseIsSwitchedOffAndReplaced)
{
    CCNode *n = node();
    CCWaves3D::create(1, CCSize(4, 4), 1, 10)->startWithTarget(n);
    Ref<CCGridBase> old(n->getGrid());
    // The node drops its old grid when the second effect starts; this reference keeps the grid
    // alive so that its active flag can still be read.
    old->retain();

    CCWaves3D::create(1, CCSize(4, 4), 1, 10)->startWithTarget(n);
    EXPECT_NE(n->getGrid(), old.get());
    EXPECT_FALSE(old->isActive());
    EXPECT_TRUE(n->getGrid()->isActive());
}

TEST_F(GridActionTest, AReusedGridCarriesTheLastShapeIntoTheNextEffect)
{
    CCNode *n = node();
    CCWaves3D *first = CCWaves3D::create(1, CCSize(15, 10), 2, 20);
    first->startWithTarget(n);
    // The waves have to move the mesh first. On a flat mesh, a reused grid and a fresh one would
    // have the same originals and the test would show nothing.
    first->update(0.3f);
    CCGrid3D *grid = grid3D(n);
    const ccVertex3F moved = grid->vertex(CCPoint(4, 5));
    ASSERT_FALSE(sameVertex(moved, grid->originalVertex(CCPoint(4, 5))));

    // Only leaves a count on the grid. The copy of the moved vertices into the originals happens
    // when the next effect starts and uses up that count, which is why it goes from 1 back to 0
    // below.
    CCReuseGrid::create(1)->startWithTarget(n);
    EXPECT_EQ(grid->getReuseGrid(), 1);

    CCWaves3D *second = CCWaves3D::create(1, CCSize(15, 10), 1, 5);
    second->startWithTarget(n);
    EXPECT_EQ(n->getGrid(), grid);
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_TRUE(sameVertex(second->originalVertex(CCPoint(4, 5)), moved));
}

// A grid kept for reuse serves only an effect it fits; otherwise the effect would address vertices the
// grid does not have. The old grid then keeps its count.
TEST_F(GridActionTest, AGridMarkedForReuseThatDoesNotFitIsReplacedByAFreshOne)
{
    // Each case breaks one condition for reuse: the grid must be active, have the size the effect
    // asks for and be of the same kind. A count above zero alone is not enough.
    struct Case
    {
        const char *name;
        bool active;
        bool tiledFirst;
        CCSize firstSize;
    } cases[] = {
        {"inactive", false, false, CCSize(4, 4)},
        {"smaller", true, false, CCSize(2, 2)},
        {"other kind", true, true, CCSize(4, 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCNode *n = node();
        if (c.tiledFirst)
            CCTiledGrid3DAction::create(1, c.firstSize)->startWithTarget(n);
        else
            CCGrid3DAction::create(1, c.firstSize)->startWithTarget(n);
        CCGridBase *old = n->getGrid();
        old->retain();
        // Set after the start, because starting the action always leaves its grid active in this
        // test.
        old->setActive(c.active);
        old->setReuseGrid(1);

        CCWaves3D *effect = CCWaves3D::create(1, CCSize(4, 4), 1, 8);
        effect->startWithTarget(n);
        // At a quarter of the time, vertex (4, 4) rests at (64, 64) and gets z = sin(pi / 2 +
        // 1.28) x 8, about 2.3. A 2 x 2 grid has no such vertex, so the check below can pass only
        // on the new mesh.
        effect->update(0.25f);

        CCGrid3D *fresh = grid3D(n);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(static_cast<CCGridBase *>(fresh), old);
        EXPECT_TRUE(fresh->isActive());
        EXPECT_TRUE(fresh->getGridSize().equals(CCSize(4, 4)));
        EXPECT_EQ(old->getReuseGrid(), 1);
        EXPECT_FALSE(old->isActive());
        // The far corner exists on the fresh grid and was moved there.
        EXPECT_NE(fresh->vertex(CCPoint(4, 4)).z, 0.0f);
        old->release();
    }
}

TEST_F(GridActionTest, ReuseAndStopOnlyActOnAnActiveGrid)
{
    // No grid: nothing happens and nothing breaks.
    CCNode *bare = node();
    CCReuseGrid::create(2)->startWithTarget(bare);
    CCStopGrid::create()->startWithTarget(bare);
    EXPECT_EQ(bare->getGrid(), nullptr);

    CCNode *n = node();
    CCGrid3DAction::create(1, CCSize(3, 3))->startWithTarget(n);
    CCGridBase *grid = n->getGrid();
    // Stopping turns the grid off but leaves it on the node, so code that wants to know whether a
    // grid is in effect must ask isActive() and not just test for null.
    CCStopGrid::create()->startWithTarget(n);
    EXPECT_EQ(n->getGrid(), grid);
    EXPECT_FALSE(grid->isActive());

    // On an inactive grid the request is dropped, not stored for later: the count stays 0 until
    // the action is run again after activation.
    CCReuseGrid::create(2)->startWithTarget(n);
    EXPECT_EQ(grid->getReuseGrid(), 0);

    grid->setActive(true);
    CCReuseGrid::create(2)->startWithTarget(n);
    EXPECT_EQ(grid->getReuseGrid(), 2);
}

TEST_F(GridActionTest, ReverseRunsTheSameEffectBackwards)
{
    CCNode *n = node();
    CCWaves3D *waves = CCWaves3D::create(2, CCSize(4, 4), 1, 10);
    CCActionInterval *rev = waves->reverse();
    ASSERT_NE(dynamic_cast<CCReverseTime *>(rev), nullptr);
    EXPECT_FLOAT_EQ(rev->getDuration(), 2.0f);

    rev->startWithTarget(n);
    // The wrapper hands its target on to the effect it contains; without that the effect would
    // have no node to take a grid from.
    EXPECT_EQ(waves->getTarget(), n);
    // A quarter of the way in reverse is 1 - 0.25 = 0.75 of the way forward, which is what the
    // second node is given.
    rev->update(0.25f);

    CCNode *m = node();
    CCWaves3D *forward = CCWaves3D::create(2, CCSize(4, 4), 1, 10);
    forward->startWithTarget(m);
    forward->update(0.75f);
    EXPECT_TRUE(sameVertex(grid3D(n)->vertex(CCPoint(1, 2)), grid3D(m)->vertex(CCPoint(1, 2))));
    // Equal vertices would also come from two flat meshes, so the shared value has to be different
    // from zero.
    EXPECT_NE(grid3D(m)->vertex(CCPoint(1, 2)).z, 0.0f);
}

// Sizes no grid can be made of: the effect logs, leaves the node without a grid and draws nothing.
TEST_F(GridActionTest, AnEffectWhoseGridCannotBeMadeRunsWithoutOne)
{
    // Between them the sizes are zero on one or both axes, fractional and negative, over
    // continuous and tiled effects. The factories still return an action; the failure shows only
    // when it starts.
    std::vector<std::pair<std::string, CCGridAction *>> effects = {
        {"waves3d 0 x 3", CCWaves3D::create(1, CCSize(0, 3), 1, 10)},
        {"page turn 2.5 x 2", CCPageTurn3D::create(1, CCSize(2.5f, 2))},
        {"shuffle 0.5 x 4", CCShuffleTiles::create(1, CCSize(0.5f, 4), 3)},
        {"turn off -2 x -3", CCTurnOffTiles::create(1, CCSize(-2, -3))},
        {"fade out 0 x 0", CCFadeOutTRTiles::create(1, CCSize(0, 0))},
        {"split rows 0", CCSplitRows::create(1, 0)},
    };
    for (auto &e : effects) {
        SCOPED_TRACE(e.first);
        ASSERT_NE(e.second, nullptr);
        CCNode *n = node();
        // The node starts with a working grid, so the test also shows that a failed start switches
        // the old grid off and removes it instead of leaving it in place.
        CCGrid3DAction::create(1, CCSize(2, 2))->startWithTarget(n);
        CCGridBase *old = n->getGrid();
        old->retain();
        e.second->startWithTarget(n);
        EXPECT_EQ(n->getGrid(), nullptr);
        EXPECT_FALSE(old->isActive());
        old->release();
        // An action goes on being updated after such a start, so every update has to cope with a
        // node that has no grid.
        for (float t : {0.0f, 0.5f, 1.0f})
            e.second->update(t);
    }
}

// ---- Amplitude wrappers

TEST_F(GridActionTest, AmplitudeWrappersSetTheRateBeforeTheEffectsUpdate)
{
    enum Kind { AccelDeccel, Accel, Deccel };
    // Expected rates: Accel is t^rate, Deccel is (1 - t)^rate, and AccelDeccel rises to 1 at half
    // time and falls again. For AccelDeccel with rate 2 at t = 0.25, the ramp is 2 x 0.25 = 0.5,
    // and 0.5^2 = 0.25. At t = 0.75 the ramp is 2 - 1.5 = 0.5.
    struct Case
    {
        Kind kind;
        float rate, t, expected;
    } cases[] = {
        {AccelDeccel, 1, 0.25f, 0.5f}, {AccelDeccel, 1, 0.5f, 1.0f}, {AccelDeccel, 1, 0.75f, 0.5f},
        {AccelDeccel, 2, 0.25f, 0.25f}, {AccelDeccel, 1, 1.0f, 0.0f}, {Accel, 2, 0.5f, 0.25f},
        {Accel, 1, 0.0f, 0.0f},         {Deccel, 1, 0.0f, 1.0f},      {Deccel, 3, 1.0f, 0.0f},
        {Deccel, 2, 0.5f, 0.25f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " rate " << c.rate << " t " << c.t);
        CCNode *n = node();
        // The effect's own 5 seconds differ from the wrapper's 1, so nothing here can depend on
        // the two durations being equal.
        CCWaves3D *waves = CCWaves3D::create(5, CCSize(4, 4), 1, 10);
        CCActionInterval *wrapper = nullptr;
        if (c.kind == AccelDeccel) {
            // Kept under its own type until the rate is set, since the common CCActionInterval
            // pointer is used only to start and update.
            CCAccelDeccelAmplitude *w = CCAccelDeccelAmplitude::create(waves, 1);
            w->setRate(c.rate);
            wrapper = w;
        } else if (c.kind == Accel) {
            CCAccelAmplitude *w = CCAccelAmplitude::create(waves, 1);
            w->setRate(c.rate);
            wrapper = w;
        } else {
            CCDeccelAmplitude *w = CCDeccelAmplitude::create(waves, 1);
            w->setRate(c.rate);
            wrapper = w;
        }
        wrapper->startWithTarget(n);
        ASSERT_NE(grid3D(n), nullptr);
        // The order inside this call matters: the rate has to be set before the effect is updated,
        // or the mesh would lag one tick behind.
        wrapper->update(c.t);
        EXPECT_NEAR(waves->getAmplitudeRate(), c.expected, 1e-6);
        // The same tick's vertices already carry the new rate (the effect runs on the wrapper's time).
        const ccVertex3F v = grid3D(n)->vertex(CCPoint(2, 3));
        // Vertex (2, 3) rests at (32, 48), which gives the phase offset 0.8. With t = 0.25 and
        // rate 0.5, z is sin(pi / 2 + 0.8) x 10 x 0.5, about 3.48.
        const float z = sinf(2 * 3.1415927f * c.t + (32 + 48) * 0.01f) * 10 * c.expected;
        EXPECT_NEAR(v.z, z, 1e-4);
    }
}

TEST_F(GridActionTest, AWrapperDrivesAnActionWithoutAmplitudeAndRefusesNone)
{
    CCNode *n = node();
    // The wrapper's duration of 1 replaces the 9 of the move, and half of the wrapper's time is
    // half of the way: 50 of 100.
    CCAccelDeccelAmplitude *wrapper = CCAccelDeccelAmplitude::create(CCMoveBy::create(9, CCPoint(100, 0)), 1);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_FLOAT_EQ(wrapper->getDuration(), 1.0f);
    wrapper->startWithTarget(n);
    wrapper->update(0.5f);
    EXPECT_FLOAT_EQ(n->getPosition().x, 50.0f);

    // With nothing to drive, or only an instant action, the factories return null, so callers have
    // to check the result before using it.
    EXPECT_EQ(CCAccelAmplitude::create(nullptr, 1), nullptr);
    EXPECT_EQ(CCDeccelAmplitude::create(CCStopGrid::create(), 1), nullptr);
}

TEST_F(GridActionTest, CopiesReproduceTheActionWithFactoryState)
{
    CCWaves3D *waves = CCWaves3D::create(2, CCSize(6, 5), 3, 12);
    // The amplitude rate is running state that wrappers change on every tick. A copy starts from 1
    // again, while the amplitude, duration and grid size given at creation carry over.
    waves->setAmplitudeRate(0.5f);
    Ref<CCWaves3D> wavesCopy(static_cast<CCWaves3D *>(waves->copy()));
    EXPECT_FLOAT_EQ(wavesCopy->getAmplitudeRate(), 1.0f);
    EXPECT_FLOAT_EQ(wavesCopy->getAmplitude(), 12.0f);
    EXPECT_FLOAT_EQ(wavesCopy->getDuration(), 2.0f);
    EXPECT_TRUE(wavesCopy->getGridSize().equals(CCSize(6, 5)));

    CCLens3D *lens = CCLens3D::create(1, CCSize(4, 4), CCPoint(10, 20), 30);
    // The lens strength set here is dropped by the copy as well, which comes back with the default
    // 0.7; the position given at creation stays.
    lens->setLensEffect(2);
    Ref<CCLens3D> lensCopy(static_cast<CCLens3D *>(lens->copy()));
    EXPECT_FLOAT_EQ(lensCopy->getLensEffect(), 0.7f);
    EXPECT_TRUE(lensCopy->getPosition().equals(CCPoint(10, 20)));

    Ref<CCObject> flipY(CCFlipY3D::create(3)->copy());
    ASSERT_NE(dynamic_cast<CCFlipY3D *>(flipY.get()), nullptr);
    EXPECT_FLOAT_EQ(static_cast<CCFlipY3D *>(flipY.get())->getDuration(), 3.0f);
    Ref<CCObject> page(CCPageTurn3D::create(2, CCSize(3, 4))->copy());
    ASSERT_NE(dynamic_cast<CCPageTurn3D *>(page.get()), nullptr);

    // The wrappers and the instant grid actions copy as themselves too.
    CCDeccelAmplitude *wrapper = CCDeccelAmplitude::create(CCWaves3D::create(1, CCSize(4, 4), 1, 10), 2);
    // Unlike the amplitude rate of an effect, the exponent of a wrapper is part of its setup and
    // has to survive the copy.
    wrapper->setRate(3);
    Ref<CCDeccelAmplitude> wrapperCopy(static_cast<CCDeccelAmplitude *>(wrapper->copy()));
    EXPECT_FLOAT_EQ(wrapperCopy->getRate(), 3.0f);
    CCNode *n = node();
    wrapperCopy->startWithTarget(n);
    ASSERT_NE(grid3D(n), nullptr);
    // At t = 0 the rate is (1 - 0)^3 = 1, so the waves run at full height. A moved mesh proves
    // that the copied wrapper has a working effect of its own inside.
    wrapperCopy->update(0.0f);
    EXPECT_FALSE(atRest(grid3D(n)));

    Ref<CCObject> stop(CCStopGrid::create()->copy());
    EXPECT_NE(dynamic_cast<CCStopGrid *>(stop.get()), nullptr);
    Ref<CCReuseGrid> reuse(static_cast<CCReuseGrid *>(CCReuseGrid::create(3)->copy()));
    // Works because the copied wrapper's start left an active grid on the node; a reuse request is
    // ignored on an inactive one.
    reuse->startWithTarget(n);
    EXPECT_EQ(n->getGrid()->getReuseGrid(), 3);
}

// ---- 3D effects

TEST_F(GridActionTest, EffectsWithAmplitudeRateZeroLeaveTheMeshAtRest)
{
    std::vector<std::pair<std::string, CCGrid3DAction *>> effects = {
        {"waves3d", CCWaves3D::create(1, CCSize(4, 4), 2, 15)},
        {"ripple", CCRipple3D::create(1, CCSize(4, 4), CCPoint(32, 32), 40, 2, 15)},
        {"liquid", CCLiquid::create(1, CCSize(4, 4), 2, 15)},
        {"waves", CCWaves::create(1, CCSize(4, 4), 2, 15, true, true)},
        {"twirl", CCTwirl::create(1, CCSize(4, 4), CCPoint(32, 32), 2, 15)},
    };
    for (auto &e : effects) {
        SCOPED_TRACE(e.first);
        CCNode *n = node();
        e.second->startWithTarget(n);
        // The rate scales every offset, so with 0 each effect must put vertices back at their rest
        // positions, whatever the time.
        e.second->setAmplitudeRate(0);
        for (float t : {0.0f, 0.3f, 1.0f}) {
            e.second->update(t);
            EXPECT_TRUE(atRest(grid3D(n))) << "t " << t;
        }
        // And with the full rate they do move.
        e.second->setAmplitudeRate(1);
        e.second->update(0.3f);
        EXPECT_FALSE(atRest(grid3D(n)));
    }
}

TEST_F(GridActionTest, Waves3DOffsetsDepthAlongTheDiagonal)
{
    CCNode *n = node();
    CCWaves3D *waves = CCWaves3D::create(1, CCSize(4, 4), 1, 10);
    waves->startWithTarget(n);
    waves->update(0);
    // Vertex (2, 3) rests at (32, 48).
    const ccVertex3F v = grid3D(n)->vertex(CCPoint(2, 3));
    EXPECT_FLOAT_EQ(v.x, 32);
    EXPECT_FLOAT_EQ(v.y, 48);
    // At time 0 only the position counts: (32 + 48) x 0.01 = 0.8, and sin(0.8) x 10 is about 7.17.
    // A wave is therefore already visible on the first tick.
    EXPECT_NEAR(v.z, std::sin(0.8) * 10, 1e-4);
    waves->update(0.25f);
    // One wave over the whole duration adds pi / 2 at a quarter of the time, which gives about
    // 6.97.
    EXPECT_NEAR(grid3D(n)->vertex(CCPoint(2, 3)).z, std::sin(M_PI / 2 + 0.8) * 10, 1e-4);
}

TEST_F(GridActionTest, FlipsStartFlatAndEndMirrored)
{
    CCNode *n = node();
    CCFlipX3D *flipX = CCFlipX3D::create(1);
    flipX->startWithTarget(n);
    CCGrid3D *grid = grid3D(n);
    ASSERT_NE(grid, nullptr);
    // The flips move the four corners of one single cell, so they make their own 1 x 1 grid and
    // take no size from the caller.
    EXPECT_TRUE(grid->getGridSize().equals(CCSize(1, 1)));
    flipX->update(0);
    EXPECT_TRUE(atRest(grid));

    flipX->update(0.5f);
    // Half way the left edge has come in by 64 (1 - cos 45deg) and stands 16 pixels out of the plane.
    EXPECT_NEAR(grid->vertex(CCPoint(0, 0)).x, 64 - 64 * std::cos(M_PI / 4), 1e-3);
    // The depth peaks half way at a quarter of the width, 64 / 4 = 16. One edge comes forward
    // while the other goes back by the same amount.
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(0, 1)).z, 16);
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(1, 0)).z, -16);

    // At the end the cosine has reached zero: the left edge lies at 64 and the right edge at 0, so
    // the picture is mirrored within the same area.
    flipX->update(1);
    EXPECT_NEAR(grid->vertex(CCPoint(0, 0)).x, 64, 1e-3);
    EXPECT_NEAR(grid->vertex(CCPoint(1, 1)).x, 0, 1e-3);

    CCNode *m = node();
    CCFlipY3D *flipY = CCFlipY3D::create(1);
    flipY->startWithTarget(m);
    flipY->update(0);
    EXPECT_TRUE(atRest(grid3D(m)));
    flipY->update(1);
    EXPECT_NEAR(grid3D(m)->vertex(CCPoint(0, 0)).y, 64, 1e-3);
    EXPECT_NEAR(grid3D(m)->vertex(CCPoint(1, 1)).y, 0, 1e-3);
    EXPECT_NEAR(grid3D(m)->vertex(CCPoint(1, 1)).x, 64, 1e-3);

    CCFlipX3D probe;
    // Any other size is refused, because the effect addresses only the corners of one cell.
    EXPECT_FALSE(probe.initWithSize(CCSize(2, 1), 1));
    EXPECT_TRUE(probe.initWithSize(CCSize(1, 1), 1));
}

TEST_F(GridActionTest, LensIsComputedOnlyWhenItsPositionChangesOrItStarts)
{
    CCNode *n = node();
    CCLens3D *lens = CCLens3D::create(1, CCSize(4, 4), CCPoint(32, 32), 20);
    lens->startWithTarget(n);
    lens->update(0);
    CCGrid3D *grid = grid3D(n);
    // (2, 1) rests at (32, 16), 16 from the centre: it rises to ((20 - 16) / 20)^0.7 * 20 * 0.7.
    EXPECT_NEAR(grid->vertex(CCPoint(2, 1)).z, std::pow(0.2, 0.7) * 20 * 0.7, 1e-3);
    // The centre itself has no direction and stays; (0, 0) is outside the radius.
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(2, 2)).z, 0);
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(0, 0)).z, 0);

    // A marker on the mesh survives updates until something asks for a recomputation.
    const ccVertex3F marker = vertex3(1, 2, 3);
    grid->setVertex(CCPoint(2, 1), marker);
    lens->update(0.5f);
    // Setting the position it already has does not ask for a new computation, and neither does a
    // new lens strength. The strength takes effect only when the position changes or the lens
    // starts again.
    lens->setPosition(CCPoint(32, 32));
    lens->setLensEffect(1.5f);
    lens->update(0.7f);
    EXPECT_TRUE(sameVertex(grid->vertex(CCPoint(2, 1)), marker));

    // The lens now sits exactly on vertex (2, 1). The recomputation starts from the rest
    // positions, so the marker disappears.
    lens->setPosition(CCPoint(32, 16));
    lens->update(0.8f);
    EXPECT_FALSE(sameVertex(grid->vertex(CCPoint(2, 1)), marker));

    // Started again it draws on its new grid instead of leaving it flat.
    CCNode *m = node();
    // The position has not changed since the last update, so the start itself has to ask for the
    // computation; otherwise the new mesh would stay flat.
    lens->startWithTarget(m);
    lens->update(0);
    EXPECT_FALSE(atRest(grid3D(m)));
}

TEST_F(GridActionTest, RippleMovesOnlyInsideItsRadius)
{
    CCNode *n = node();
    CCRipple3D *ripple = CCRipple3D::create(1, CCSize(4, 4), CCPoint(0, 0), 40, 1, 10);
    ripple->startWithTarget(n);
    ripple->update(0.25f);
    CCGrid3D *grid = grid3D(n);
    // (2, 0) lies 32 away: q = 8, falloff 0.04.
    EXPECT_NEAR(grid->vertex(CCPoint(2, 0)).z, std::sin(M_PI / 2 + 0.8) * 10 * 0.04, 1e-4);
    // Their distances from the centre are 48, about 45.3 and about 90.5, all beyond the radius of
    // 40.
    for (CCPoint far : {CCPoint(3, 0), CCPoint(2, 2), CCPoint(4, 4)})
        EXPECT_FLOAT_EQ(grid->vertex(far).z, 0) << far.x << "," << far.y;
}

TEST_F(GridActionTest, DegenerateRadiiAndTheEndOfAPageTurnStayFinite)
{
    // A zero radius turns the falloff into a division by zero; on the vertex at the centre it
    // would even be 0 / 0, and the NaN would spread into the mesh.
    std::vector<std::pair<std::string, CCGrid3DAction *>> effects = {
        {"lens radius 0", CCLens3D::create(1, CCSize(4, 4), CCPoint(0, 0), 0)},
        {"lens radius 0 off the mesh", CCLens3D::create(1, CCSize(4, 4), CCPoint(32, 32), 0)},
        {"ripple radius 0", CCRipple3D::create(1, CCSize(4, 4), CCPoint(0, 0), 0, 2, 10)},
        {"page turn", CCPageTurn3D::create(1, CCSize(4, 4))},
    };
    for (auto &e : effects) {
        SCOPED_TRACE(e.first);
        CCNode *n = node();
        e.second->startWithTarget(n);
        // The values 0.999 and 1 approach the end of the page turn closely, where the cone of the
        // turn narrows to nothing.
        for (float t : {0.0f, 0.5f, 0.999f, 1.0f}) {
            e.second->update(t);
            EXPECT_TRUE(allFinite(grid3D(n))) << "t " << t;
        }
    }
}

TEST_F(GridActionTest, PageTurnLiftsEveryVertexAndLaysThePageOnItsBackAtTheEnd)
{
    CCNode *n = node();
    CCPageTurn3D *page = CCPageTurn3D::create(1, CCSize(4, 4));
    page->startWithTarget(n);
    CCGrid3D *grid = grid3D(n);

    page->update(0);
    forEachVertex(grid, [&](const CCPoint &p) {
        const ccVertex3F v = grid->vertex(p), o = grid->originalVertex(p);
        EXPECT_NEAR(v.x, o.x, 1e-3);
        EXPECT_NEAR(v.y, o.y, 1e-3);
        // Even the flat page is lifted by 0.5, and 0.5 is also the lowest depth that a vertex may
        // have at the later times.
        EXPECT_FLOAT_EQ(v.z, 0.5f);
    });
    for (float t : {0.1f, 0.4f, 0.8f, 0.99f}) {
        page->update(t);
        forEachVertex(grid, [&](const CCPoint &p) { EXPECT_GE(grid->vertex(p).z, 0.5f) << "t " << t; });
    }

    // At the end every vertex lies on the axis, as far from the cone's apex (0, -381.25) as it rested.
    page->update(1);
    forEachVertex(grid, [&](const CCPoint &p) {
        const ccVertex3F v = grid->vertex(p), o = grid->originalVertex(p);
        EXPECT_FLOAT_EQ(v.x, 0);
        // For example, the corner (64, 0) is hypot(64, 381.25) = 386.58 from the apex and ends at
        // y = 5.33. The corner (64, 64) ends at about 68.58.
        EXPECT_NEAR(v.y, std::hypot(o.x, o.y + 381.25) - 381.25, 1e-2);
        EXPECT_FLOAT_EQ(v.z, 0.5f);
    });
}

// One draw per coordinate, x then y then z, vertex by vertex; a range below 1 draws nothing.
TEST_F(GridActionTest, ShakyMeshFollowsTheRandomSequenceAndKeepsStillWithoutARange)
{
    CCNode *n = node();
    CCShaky3D *shaky = CCShaky3D::create(1, CCSize(2, 2), 3, true);
    shaky->startWithTarget(n);
    CCGrid3D *grid = grid3D(n);

    // Works out the expected offsets with the same generator: 3 x 3 vertices with three
    // coordinates take 27 numbers, and rand() % 6 - 3 lies between -3 and 2, so the positive end
    // of the range is never reached.
    srand(99);
    std::vector<int> draws;
    for (int k = 0; k < 27; ++k)
        draws.push_back(rand() % 6 - 3);
    // The 28th number. If it comes next after the update as well, the effect has drawn exactly 27
    // and not one more.
    const int after = rand();

    // The same seed again, so that the update sees the sequence recorded above. No other rand()
    // call may come between this line and the update.
    srand(99);
    shaky->update(0.5f);
    int k = 0;
    forEachVertex(grid, [&](const CCPoint &p) {
        const ccVertex3F v = grid->vertex(p), o = grid->originalVertex(p);
        EXPECT_FLOAT_EQ(v.x - o.x, draws[k++]);
        EXPECT_FLOAT_EQ(v.y - o.y, draws[k++]);
        EXPECT_FLOAT_EQ(v.z - o.z, draws[k++]);
    });
    EXPECT_EQ(rand(), after);

    CCShaky3D *one = CCShaky3D::create(1, CCSize(4, 4), 1, false);
    // The grid in use is not marked for reuse, so this start puts a new one on the node. From here
    // on the mesh must be read through grid3D(n), not through the earlier pointer.
    one->startWithTarget(n);
    for (int round = 0; round < 5; ++round) {
        one->update(0.5f);
        forEachVertex(grid3D(n), [&](const CCPoint &p) {
            const ccVertex3F v = grid3D(n)->vertex(p), o = grid3D(n)->originalVertex(p);
            // With range 1 the draw is rand() % 2 - 1, which can only be -1 or 0. The last
            // argument was false, so z stays at rest.
            EXPECT_TRUE(v.x - o.x == -1 || v.x - o.x == 0);
            EXPECT_TRUE(v.y - o.y == -1 || v.y - o.y == 0);
            EXPECT_EQ(v.z, o.z);
        });
    }

    // The range is doubled to form a divisor, and 0 would mean a remainder by zero. The update has
    // to return before it draws, which the untouched random sequence proves.
    for (int range : {0, -4}) {
        CCShaky3D *still = CCShaky3D::create(1, CCSize(4, 4), range, true);
        still->startWithTarget(n);
        srand(5);
        const int expected = rand();
        srand(5);
        still->update(0.5f);
        EXPECT_TRUE(atRest(grid3D(n))) << "range " << range;
        EXPECT_EQ(rand(), expected) << "range " << range;
    }
}

TEST_F(GridActionTest, LiquidKeepsItsBorderAndWavesMoveOneAxisEach)
{
    CCNode *n = node();
    CCLiquid *liquid = CCLiquid::create(1, CCSize(4, 4), 1, 10);
    liquid->startWithTarget(n);
    liquid->update(0.1f);
    CCGrid3D *grid = grid3D(n);
    forEachVertex(grid, [&](const CCPoint &p) {
        // The border has to stay still so that the picture's outline keeps its shape; only the
        // points from 1 to 3 on both axes move.
        const bool border = p.x == 0 || p.y == 0 || p.x == 4 || p.y == 4;
        if (border) {
            EXPECT_TRUE(sameVertex(grid->vertex(p), grid->originalVertex(p))) << p.x << "," << p.y;
        }
    });
    // (1, 2) rests at (16, 32).
    const float phase = 2 * 3.1415927f * 0.1f;
    // Each axis is shifted by its own coordinate: x by sin(0.628 + 0.16) x 10, to about 23.09, and
    // y by sin(0.628 + 0.32) x 10, to about 40.12.
    EXPECT_NEAR(grid->vertex(CCPoint(1, 2)).x, 16 + std::sin(phase + 0.16) * 10, 1e-3);
    EXPECT_NEAR(grid->vertex(CCPoint(1, 2)).y, 32 + std::sin(phase + 0.32) * 10, 1e-3);

    // With a single cell across, every point belongs to the border, so there is nothing left to
    // move.
    for (CCSize thin : {CCSize(1, 4), CCSize(4, 1)}) {
        CCNode *m = node();
        CCLiquid *flat = CCLiquid::create(1, thin, 3, 10);
        flat->startWithTarget(m);
        flat->update(0.3f);
        EXPECT_TRUE(atRest(grid3D(m)));
    }

    // Vertical waves move x by y; horizontal ones then move y by the new x.
    CCNode *v = node();
    CCWaves *vertical = CCWaves::create(1, CCSize(4, 4), 1, 10, false, true);
    vertical->startWithTarget(v);
    vertical->update(0.1f);
    const ccVertex3F vv = grid3D(v)->vertex(CCPoint(1, 2));
    // The shift of x depends on the resting y of 32, which gives 16 + 8.12 = 24.12.
    EXPECT_NEAR(vv.x, 16 + std::sin(phase + 0.32) * 10, 1e-3);
    EXPECT_FLOAT_EQ(vv.y, 32);

    CCNode *h = node();
    CCWaves *both = CCWaves::create(1, CCSize(4, 4), 1, 10, true, true);
    both->startWithTarget(h);
    both->update(0.1f);
    const ccVertex3F hv = grid3D(h)->vertex(CCPoint(1, 2));
    // The order of the two shifts matters. From the new x = 24.12, y becomes about 39.64; from the
    // resting x = 16 it would be about 39.09, far outside the tolerance.
    EXPECT_NEAR(hv.y, 32 + std::sin(phase + vv.x * 0.01) * 10, 1e-3);
}

TEST_F(GridActionTest, TwirlTurnsVerticesAboutItsPositionKeepingTheirDistance)
{
    CCNode *n = node();
    const CCPoint c(32, 32);
    CCTwirl *twirl = CCTwirl::create(1, CCSize(4, 4), c, 1, 5);
    twirl->startWithTarget(n);
    twirl->update(0.25f);
    CCGrid3D *grid = grid3D(n);
    int moved = 0;
    forEachVertex(grid, [&](const CCPoint &p) {
        const ccVertex3F v = grid->vertex(p), o = grid->originalVertex(p);
        // A pure turn keeps the distance from the centre, whatever the angle, so this holds
        // without repeating the twist formula.
        EXPECT_NEAR(std::hypot(v.x - c.x, v.y - c.y), std::hypot(o.x - c.x, o.y - c.y), 1e-3);
        // Counted because an effect that did nothing would also keep every distance.
        moved += sameVertex(v, o) ? 0 : 1;
    });
    EXPECT_GT(moved, 0);
    // The grid's centre has no twist.
    EXPECT_TRUE(sameVertex(grid->vertex(CCPoint(2, 2)), grid->originalVertex(CCPoint(2, 2))));
}

// ---- Drawing through the grid

// A 128 x 128 window seen through the 3D projection, where the depth the waves give the mesh shows.
class GridActionDrawTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {128, 128}; }
};

TEST_F(GridActionDrawTest, Waves3DDrawsTheCapturedNodeThroughTheMovedMesh)
{
    // Set before the scene runs, since depth has no visible effect on the shape under the flat
    // projection.
    director->setProjection(kCCDirectorProjection3D);
    CCScene *scene = CCScene::create();
    // A checkerboard of 16-pixel cells in four colours, so that the bending shows on every border.
    const ccColor4B colors[] = {{220, 40, 40, 255}, {40, 200, 60, 255}, {50, 80, 230, 255}, {240, 220, 60, 255}};
    CCNode *picture = CCNode::create();
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Neighbours never share a colour: one step in j changes the index by 1 and one step
            // in i by 3, both modulo 4. The 8 x 8 cells of 16 pixels fill the 128 x 128 surface
            // exactly.
            CCLayerColor *cell = CCLayerColor::create(colors[(i * 3 + j) % 4], 16, 16);
            cell->setPosition(CCPoint(i * 16, j * 16));
            picture->addChild(cell);
        }
    }
    scene->addChild(picture);
    picture->runAction(CCWaves3D::create(1, CCSize(8, 8), 1, 40));
    runScene(scene);
    // Taken before any frame() call, as the picture that the waved one has to differ from.
    const host::RgbaImage flat = capture();

    frame(0.25);
    ASSERT_NE(picture->getGrid(), nullptr);
    EXPECT_TRUE(picture->getGrid()->isActive());
    const host::RgbaImage waved = capture();
    // The match has to fail at a tolerance of 8, so small rounding differences cannot pass for a
    // moved mesh.
    EXPECT_FALSE(testsupport::imagesMatch(waved, flat, 8, "grid_actions_waves3d_moved"));
    // Rasterising a perspective mesh may differ by a step on edges between drivers.
    EXPECT_TRUE(testsupport::matchesGolden(waved, "grid_actions/waves3d.png", 4));

    // Stopping the grid draws the node plainly again.
    picture->runAction(CCStopGrid::create());
    // The waves themselves are not stopped and may still be updating the mesh, so this frame also
    // shows that their update does not switch the grid on again.
    frame(0.01);
    EXPECT_FALSE(picture->getGrid()->isActive());
}

} // namespace
