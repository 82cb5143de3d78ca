// Tiled grid effects: shaking, shattering, shuffling, fading, turning off, waving, jumping, splitting.
#include "actions/CCActionTiledGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base_nodes/CCNode.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;
using testsupport::Ref;

namespace {

// The order the effects draw: Fisher-Yates from the last element down, from the seeded sequence.
std::vector<unsigned int> referenceOrder(unsigned int seed, unsigned int count)
{
    // Both this helper and the effects draw from the one rand() sequence of the C library, so a
    // call leaves that sequence count draws past the seed. Code that depends on the position must
    // seed again afterwards.
    srand(seed);
    std::vector<unsigned int> order(count);
    // Element k starts out holding k, so the result tells which tile number ends up at each
    // position.
    for (unsigned int k = 0; k < count; ++k)
        order[k] = k;
    // The pass for k = 0 swaps an element with itself but still draws, which makes exactly count
    // draws: for 4 elements the moduli are 4, 3, 2, 1. The counter is signed so that it can reach
    // -1 and stop, and so that count 0 skips the loop.
    for (int k = static_cast<int>(count) - 1; k >= 0; --k)
        std::swap(order[k], order[rand() % (k + 1)]);
    return order;
}

// A 64 x 64 window: a 4 x 4 grid has 16-pixel tiles.
class TiledActionTest : public testsupport::HeadlessDirectorTest
{
protected:
    // The cast gives null both for a node with no grid and for a grid of another kind, so one null
    // check covers the two.
    static CCTiledGrid3D *tiled(CCNode *n) { return dynamic_cast<CCTiledGrid3D *>(n->getGrid()); }

    // Starts the action on a fresh node and returns it with its own type, so that creation and
    // start fit in one expression; the node, needed to reach the grid, comes back through target.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    template <class A> A *started(A *action, CCNode **target = nullptr)
    {
        CCNode *n = CCNode::create();
        action->startWithTarget(n);
        EXPECT_NE(tiled(n), nullptr);
        if (target)
            *target = n;
        return action;
    }

    // Visits column by column with j running fastest, which is the order of the tile numbers i *
    // height + j. The shaking test relies on this when it matches tiles to consecutive draws.
    static void forEachTile(CCTiledGrid3D *grid, const std::function<void(int, int, const CCPoint &)> &f)
    {
        const CCSize s = grid->getGridSize();
        for (int i = 0; i < s.width; ++i)
            for (int j = 0; j < s.height; ++j)
                f(i, j, CCPoint(i, j));
    }

    // The pointers lead into q itself, so the quad has to outlive the vector. Callers therefore
    // keep the quad in a named variable first and do not pass the result of tile() directly.
    static std::vector<const ccVertex3F *> corners(const ccQuad3 &q) { return {&q.bl, &q.br, &q.tl, &q.tr}; }

    // The tolerance is absolute and applies to each coordinate alone; a difference of exactly eps
    // still counts as the same.
    static bool sameQuad(const ccQuad3 &a, const ccQuad3 &b, float eps = 1e-4f)
    {
        const auto ca = corners(a), cb = corners(b);
        for (int k = 0; k < 4; ++k) {
            if (std::fabs(ca[k]->x - cb[k]->x) > eps || std::fabs(ca[k]->y - cb[k]->y) > eps ||
                std::fabs(ca[k]->z - cb[k]->z) > eps)
                return false;
        }
        return true;
    }

    // A tile is switched off by giving it a value-initialised quad, so the test compares with one
    // instead of looking for a flag.
    static bool isOff(const ccQuad3 &q) { return sameQuad(q, ccQuad3()); }

    // Compares with the position stored in the grid itself, so the answer holds for every grid
    // size and also for a reused grid with its own rest position.
    static bool isOn(CCTiledGrid3D *grid, const CCPoint &p) { return sameQuad(grid->tile(p), grid->originalTile(p)); }

    static bool atRest(CCTiledGrid3D *grid)
    {
        bool rest = true;
        forEachTile(grid, [&](int, int, const CCPoint &p) { rest = rest && isOn(grid, p); });
        return rest;
    }

    // The quad of a tile moved whole by (dx, dy).
    static ccQuad3 shifted(ccQuad3 q, float dx, float dy)
    {
        // The quad was passed by value, so the moves change a copy and the original passed by the
        // caller stays as it was. Depth is left alone.
        for (ccVertex3F *c : {&q.bl, &q.br, &q.tl, &q.tr}) {
            c->x += dx;
            c->y += dy;
        }
        return q;
    }
};

// ---- Shaking and shattering

// Per tile: the four x, then the four y, then (when asked) the four z, corner order bl, br, tl, tr.
TEST_F(TiledActionTest, ShakyAndShatteredTilesDrawEveryCornerInOrder)
{
    // One body serves both effects, since with the same range and z shaking they must consume the
    // random numbers in the same pattern.
    for (bool shatter : {false, true}) {
        SCOPED_TRACE(shatter ? "shattered" : "shaky");
        CCNode *n = nullptr;
        // The two effect classes do not convert to each other, so one branch is cast to the shared
        // base to give the conditional a type.
        CCTiledGrid3DAction *effect = shatter
                                          ? static_cast<CCTiledGrid3DAction *>(
                                                started(CCShatteredTiles3D::create(1, CCSize(2, 2), 4, true), &n))
                                          : started(CCShakyTiles3D::create(1, CCSize(2, 2), 4, true), &n);
        // The expected numbers are drawn here first; seeding again with the same value before the
        // update makes the effect draw the very same ones.
        srand(1234);
        std::vector<int> draws;
        // Four tiles of 12 draws make 48. Range 4 gives rand() % 8 - 4, that is whole offsets from
        // -4 to 3.
        for (int k = 0; k < 4 * 12; ++k)
            draws.push_back(rand() % 8 - 4);
        // The 49th number. If the effect took one draw too many or too few, the rand() at the end
        // of the loop body would return something else.
        const int after = rand();

        srand(1234);
        effect->update(0.3f);
        CCTiledGrid3D *grid = tiled(n);
        // Running offset into draws, 12 further for each tile: tile (1, 0) is visited third and so
        // begins at draw 24.
        int k = 0;
        forEachTile(grid, [&](int, int, const CCPoint &p) {
            const ccQuad3 q = grid->tile(p), o = grid->originalTile(p);
            const auto cq = corners(q), co = corners(o);
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(cq[c]->x - co[c]->x, draws[k + c]);
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(cq[c]->y - co[c]->y, draws[k + 4 + c]);
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(cq[c]->z - co[c]->z, draws[k + 8 + c]);
            k += 12;
        });
        EXPECT_EQ(rand(), after);
    }
}

// Covers two ways of drawing nothing: a shatter effect that has already thrown its tiles, and a
// range that leaves no offsets to choose from. Both are seen by checking that the random sequence
// has not moved.
TEST_F(TiledActionTest, ShatteringHappensOnceAndZeroRangesMoveNothing)
{
    CCNode *n = nullptr;
    CCShatteredTiles3D *shatter = started(CCShatteredTiles3D::create(1, CCSize(3, 3), 5, false), &n);
    // The first update throws the tiles whatever its time is. The sequence is not seeded here, as
    // the following assertion only needs some corner of the nine tiles to have moved.
    shatter->update(0.1f);
    CCTiledGrid3D *grid = tiled(n);
    ASSERT_FALSE(atRest(grid));
    const ccQuad3 thrown = grid->tile(CCPoint(1, 1));

    // Holds the first number after seed 8. The two later updates run on a fresh seed 8, so even
    // one draw by them would make the next rand() return a later number.
    srand(8);
    const int expected = rand();
    srand(8);
    shatter->update(0.6f);
    shatter->update(1.0f);
    EXPECT_EQ(rand(), expected);
    EXPECT_TRUE(sameQuad(grid->tile(CCPoint(1, 1)), thrown));

    // With range 0 the modulus 2 * range would be 0, so the effects have to leave out the draw
    // altogether, and a negative range is treated alike.
    for (int range : {0, -3}) {
        SCOPED_TRACE(range);
        std::vector<CCTiledGrid3DAction *> still = {CCShakyTiles3D::create(1, CCSize(3, 3), range, true),
                                                    CCShatteredTiles3D::create(1, CCSize(3, 3), range, true)};
        for (CCTiledGrid3DAction *effect : still) {
            CCNode *m = nullptr;
            started(effect, &m);
            srand(8);
            effect->update(0.5f);
            EXPECT_EQ(rand(), expected);
            EXPECT_TRUE(atRest(tiled(m)));
        }
    }
}

// ---- Shuffling

TEST_F(TiledActionTest, ShuffledTilesTravelToTheirPlaceInTheSeededPermutation)
{
    // Width and height differ so that swapping them in the tile numbering would show. Tile (2, 1)
    // has number 2 * 2 + 1 = 5.
    const CCSize size(3, 2);
    const unsigned int h = 2;
    const std::vector<unsigned int> order = referenceOrder(42, 6);
    const float step = 64.0f / 3.0f, stepY = 32.0f;

    CCNode *n = nullptr;
    CCShuffleTiles *shuffle = started(CCShuffleTiles::create(1, size, 42), &n);
    CCTiledGrid3D *grid = tiled(n);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        shuffle->update(t);
        forEachTile(grid, [&](int i, int j, const CCPoint &p) {
            // The entry is the number of the destination. If tile (0, 1), number 1, held 4, its
            // target would be column 4 / 2 = 2 and row 4 % 2 = 0, so dx = 2 and dy = -1. The casts
            // come before the subtraction because unsigned values would wrap below zero.
            const unsigned int v = order[i * h + j];
            const int dx = static_cast<int>(v / h) - i, dy = static_cast<int>(v % h) - j;
            // Offsets are cut to whole pixels towards zero: one column at half time is 10.67,
            // which gives 10 to the right or -10 to the left.
            const ccQuad3 expected =
                shifted(grid->originalTile(p), static_cast<int>(dx * t * step), static_cast<int>(dy * t * stepY));
            EXPECT_TRUE(sameQuad(grid->tile(p), expected)) << "tile " << i << "," << j << " t " << t;
        });
    }

    // The all-ones seed keeps the sequence as it stands: seeding 42 first gives the same places.
    CCNode *m = nullptr;
    // Nothing may draw between this seed and the start of the effect, because the order is drawn
    // on start. The comparison works since the first grid was last updated at t = 1.
    srand(42);
    CCShuffleTiles *unseeded = CCShuffleTiles::create(1, size, 0xFFFFFFFFu);
    unseeded->startWithTarget(m = CCNode::create());
    unseeded->update(1);
    forEachTile(tiled(m), [&](int, int, const CCPoint &p) {
        EXPECT_TRUE(sameQuad(tiled(m)->tile(p), grid->tile(p)));
    });

    // A single tile has only its own place to go to.
    CCNode *single = nullptr;
    CCShuffleTiles *one = started(CCShuffleTiles::create(1, CCSize(1, 1), 9), &single);
    one->update(1);
    EXPECT_TRUE(atRest(tiled(single)));
}

// Calls shuffle directly on a plain array, without starting the effect, to count its draws for an
// empty, a single and a longer array.
TEST_F(TiledActionTest, ShuffleDrawsOnceAnElement)
{
    CCShuffleTiles *shuffle = CCShuffleTiles::create(1, CCSize(2, 2), 0);
    for (unsigned int len : {0u, 1u, 7u}) {
        srand(77);
        std::vector<int> sequence;
        // One number more than len is recorded: after exactly len draws the next rand() must be
        // sequence[len], for 7 elements the eighth number.
        for (unsigned int k = 0; k <= len; ++k)
            sequence.push_back(rand());
        // The extra element keeps data() pointing at real storage when len is 0.
        std::vector<unsigned int> array(len + 1, 0);
        srand(77);
        shuffle->shuffle(array.data(), len);
        EXPECT_EQ(rand(), sequence[len]) << "len " << len;
    }
}

// Starting again builds new arrays; the sanitizer build would report the earlier ones if they leaked.
TEST_F(TiledActionTest, RestartedShuffleAndTurnOffRebuildTheirOrder)
{
    CCShuffleTiles *shuffle = CCShuffleTiles::create(1, CCSize(4, 4), 5);
    CCTurnOffTiles *turnOff = CCTurnOffTiles::create(1, CCSize(4, 4), 5);
    std::vector<CCNode *> nodes;
    // The same two action objects are started again on new nodes in each round.
    for (int round = 0; round < 3; ++round) {
        CCNode *a = CCNode::create(), *b = CCNode::create();
        shuffle->startWithTarget(a);
        turnOff->startWithTarget(b);
        shuffle->update(1);
        turnOff->update(1);
        nodes.push_back(a);
        nodes.push_back(b);
    }
    // Each start reseeds, so every round gives the same result.
    for (size_t k = 2; k < nodes.size(); ++k) {
        forEachTile(tiled(nodes[k]), [&](int, int, const CCPoint &p) {
            EXPECT_TRUE(sameQuad(tiled(nodes[k])->tile(p), tiled(nodes[k % 2])->tile(p)));
        });
    }
}

// ---- Turning tiles off

TEST_F(TiledActionTest, TurnOffTilesFollowsTheSeededOrder)
{
    const std::vector<unsigned int> order = referenceOrder(0, 16);
    CCNode *n = nullptr;
    CCTurnOffTiles *turnOff = started(CCTurnOffTiles::create(1, CCSize(4, 4)), &n);
    CCTiledGrid3D *grid = tiled(n);

    struct Case
    {
        // The count is 16 * t cut to a whole number, so 0.99 gives 15.84 and then 15. Times below
        // 0 and above 1 behave like 0 and 1.
        float t;
        unsigned int off;
    } cases[] = {{0, 0}, {0.5f, 8}, {0.99f, 15}, {1, 16}, {-0.3f, 0}, {1.4f, 16}};
    // One effect runs through all the cases, and time also goes backwards: after every tile is off
    // at 1, the update at -0.3 has to bring them all back.
    for (const Case &c : cases) {
        turnOff->update(c.t);
        for (unsigned int k = 0; k < 16; ++k) {
            // Divisor and modulus are the grid height, so number 7 means tile (1, 3). Both are
            // whole-number operations, done before the conversion to a point.
            const CCPoint p(order[k] / 4, order[k] % 4);
            if (k < c.off)
                EXPECT_TRUE(isOff(grid->tile(p))) << "t " << c.t << " k " << k;
            else
                EXPECT_TRUE(isOn(grid, p)) << "t " << c.t << " k " << k;
        }
    }

    // The two-argument factory uses seed 0: a second effect switches off in the same order.
    rand();
    CCNode *m = nullptr;
    // The shared sequence stands at some other position by now, so the orders can agree only if
    // the effect seeds itself on start.
    CCTurnOffTiles *again = started(CCTurnOffTiles::create(1, CCSize(4, 4)), &m);
    again->update(0.25f);
    for (unsigned int k = 0; k < 16; ++k)
        EXPECT_EQ(isOff(tiled(m)->tile(CCPoint(order[k] / 4, order[k] % 4))), k < 4) << k;

    // The all-ones seed follows the sequence as it stands.
    const std::vector<unsigned int> fromThree = referenceOrder(3, 16);
    // Needed although the reference has just used seed 3, because building it took 16 draws.
    srand(3);
    CCNode *u = CCNode::create();
    CCTurnOffTiles *unseeded = CCTurnOffTiles::create(1, CCSize(4, 4), 0xFFFFFFFFu);
    unseeded->startWithTarget(u);
    unseeded->update(0.25f);
    for (unsigned int k = 0; k < 16; ++k)
        EXPECT_EQ(isOff(tiled(u)->tile(CCPoint(fromThree[k] / 4, fromThree[k] % 4))), k < 4) << k;
}

// ---- Fading out

TEST_F(TiledActionTest, FadeOutTilesSweepFromTheirStartingSide)
{
    struct Case
    {
        const char *name;
        // Returning the TR type works for all four effects because the others derive from it.
        std::function<CCFadeOutTRTiles *()> make;
        float t;
        // For TR, i + j is measured against a front at (4 + 4) * t. At 0.01 the front is at 0.08
        // and only tile (0, 0) lies behind it; at 1 it is at 8, past the largest sum of 6, so the
        // tiles other than (0, 0) are shrunk.
        std::function<char(int, int)> expected; // 'on', 'off' or 'shrunk' as '1', '0', 's'
    } cases[] = {
        {"TR at 0", [] { return CCFadeOutTRTiles::create(1, CCSize(4, 4)); }, 0, [](int, int) { return '1'; }},
        {"TR early", [] { return CCFadeOutTRTiles::create(1, CCSize(4, 4)); }, 0.01f,
         [](int i, int j) { return i + j == 0 ? '0' : '1'; }},
        {"TR at 1", [] { return CCFadeOutTRTiles::create(1, CCSize(4, 4)); }, 1,
         [](int i, int j) { return i + j >= 8 ? '1' : (i + j == 0 ? '0' : 's'); }},
        {"BL at 1", [] { return CCFadeOutBLTiles::create(1, CCSize(4, 4)); }, 1,
         [](int i, int j) { return i + j == 0 ? '1' : '0'; }},
        {"Down at 1", [] { return CCFadeOutDownTiles::create(1, CCSize(4, 4)); }, 1,
         [](int, int j) { return j == 0 ? '1' : '0'; }},
        {"Up at 1", [] { return CCFadeOutUpTiles::create(1, CCSize(4, 4)); }, 1,
         [](int, int j) { return j == 0 ? '0' : 's'; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCNode *n = nullptr;
        CCFadeOutTRTiles *fade = started(c.make(), &n);
        fade->update(c.t);
        forEachTile(tiled(n), [&](int i, int j, const CCPoint &p) {
            const char want = c.expected(i, j);
            const ccQuad3 q = tiled(n)->tile(p);
            if (want == '1')
                EXPECT_TRUE(isOn(tiled(n), p)) << i << "," << j;
            else if (want == '0')
                EXPECT_TRUE(isOff(q)) << i << "," << j;
            else
                EXPECT_TRUE(!isOff(q) && !isOn(tiled(n), p)) << i << "," << j;
        });
    }
}

TEST_F(TiledActionTest, FadingTilesShrinkTowardsTheirCentre)
{
    // Up at half time on ten rows: row 5 whole, row 4 shrunk vertically by (1 - 0.8^6) of half a step.
    CCNode *n = nullptr;
    // Tiles are 64 / 10 = 6.4 high, so half a step is 3.2, and at half time the front stands at
    // row 5.
    CCFadeOutUpTiles *up = started(CCFadeOutUpTiles::create(1, CCSize(2, 10)), &n);
    up->update(0.5f);
    CCTiledGrid3D *grid = tiled(n);
    EXPECT_TRUE(isOn(grid, CCPoint(1, 5)));
    EXPECT_TRUE(isOff(grid->tile(CCPoint(1, 0))));
    // 0.8 is 4 / 5, the row over the front. 0.8^6 is about 0.262, so each horizontal edge moves
    // about 2.36 towards the middle.
    const float dy = 3.2f * (1 - std::pow(0.8f, 6));
    const ccQuad3 o = grid->originalTile(CCPoint(1, 4)), q = grid->tile(CCPoint(1, 4));
    EXPECT_NEAR(q.bl.y, o.bl.y + dy, 1e-4);
    EXPECT_NEAR(q.br.y, o.br.y + dy, 1e-4);
    EXPECT_NEAR(q.tl.y, o.tl.y - dy, 1e-4);
    EXPECT_NEAR(q.tr.y, o.tr.y - dy, 1e-4);
    // Up closes tiles like a blind: only the y values change.
    EXPECT_FLOAT_EQ(q.bl.x, o.bl.x);
    EXPECT_FLOAT_EQ(q.tr.x, o.tr.x);

    // TR at half time on 4 x 4: tile (1, 2) has distance (3 / 4)^6 and shrinks in both axes.
    CCNode *m = nullptr;
    CCFadeOutTRTiles *tr = started(CCFadeOutTRTiles::create(1, CCSize(4, 4)), &m);
    tr->update(0.5f);
    // Half of a 16-pixel tile is 8, and 0.75^6 is about 0.178, so every edge moves in by about
    // 6.58.
    const float d = 8 * (1 - std::pow(0.75f, 6));
    const ccQuad3 to = tiled(m)->originalTile(CCPoint(1, 2)), tq = tiled(m)->tile(CCPoint(1, 2));
    EXPECT_NEAR(tq.bl.x, to.bl.x + d, 1e-4);
    EXPECT_NEAR(tq.bl.y, to.bl.y + d, 1e-4);
    EXPECT_NEAR(tq.br.x, to.br.x - d, 1e-4);
    EXPECT_NEAR(tq.tl.y, to.tl.y - d, 1e-4);
    EXPECT_NEAR(tq.tr.x, to.tr.x - d, 1e-4);
    EXPECT_NEAR(tq.tr.y, to.tr.y - d, 1e-4);
}

// ---- Depth effects

TEST_F(TiledActionTest, WavingTilesReplaceDepthWhileJumpingTilesAddToIt)
{
    // A grid whose rest depth is 5 everywhere, made through reuse.
    auto liftedGrid = [&](CCNode *n) {
        // The plain grid action has no effect of its own; it only gives the node a grid whose
        // quads can be raised.
        CCTiledGrid3DAction::create(1, CCSize(4, 4))->startWithTarget(n);
        CCTiledGrid3D *grid = tiled(n);
        forEachTile(grid, [&](int, int, const CCPoint &p) {
            ccQuad3 q = grid->tile(p);
            q.bl.z = q.br.z = q.tl.z = q.tr.z = 5;
            grid->setTile(p, q);
        });
        // Lets the next effect take over this grid, with the raised quads as its rest position.
        // That effect has to ask for the same grid size.
        grid->setReuseGrid(1);
        return grid;
    };

    CCNode *a = CCNode::create();
    CCTiledGrid3D *wavesGrid = liftedGrid(a);
    CCWavesTiles3D *waves = CCWavesTiles3D::create(1, CCSize(4, 4), 1, 10);
    waves->startWithTarget(a);
    ASSERT_EQ(tiled(a), wavesGrid);
    waves->update(0.25f);
    // Tile (1, 2) rests with its bottom-left corner at (16, 32).
    const float z = std::sin(3.1415927f / 2 + 0.48f) * 10;
    // All four corners take one depth worked out from the bottom-left corner, where (16 + 32) /
    // 100 gives the 0.48. The result is about 8.87; were the rest depth of 5 added it would be
    // 13.87.
    const ccQuad3 w = wavesGrid->tile(CCPoint(1, 2));
    for (const ccVertex3F *c : corners(w))
        EXPECT_NEAR(c->z, z, 1e-4);

    CCNode *b = CCNode::create();
    CCTiledGrid3D *jumpGrid = liftedGrid(b);
    CCJumpTiles3D *jump = CCJumpTiles3D::create(1, CCSize(4, 4), 1, 10);
    jump->startWithTarget(b);
    jump->update(0.25f);
    // A quarter of a jump: even tiles up by the amplitude, odd tiles down by it.
    forEachTile(jumpGrid, [&](int i, int j, const CCPoint &p) {
        // Gives 15 for even tiles and -5 for odd ones, so the rest depth of 5 must still be in the
        // sum.
        const float want = 5 + ((i + j) % 2 == 0 ? 10 : -10);
        const ccQuad3 q = jumpGrid->tile(p);
        for (const ccVertex3F *c : corners(q))
            EXPECT_NEAR(c->z, want, 1e-4) << i << "," << j;
    });
}

// ---- Splitting

TEST_F(TiledActionTest, SplitRowsAndColumnsLeaveByAWholeWindow)
{
    CCNode *r = nullptr;
    CCSplitRows *rows = started(CCSplitRows::create(1, 3), &r);
    EXPECT_TRUE(tiled(r)->getGridSize().equals(CCSize(1, 3)));
    rows->update(0);
    EXPECT_TRUE(atRest(tiled(r)));
    rows->update(1);
    // Neighbouring rows leave in opposite directions: rows 0 and 2 go 64 pixels to the left, row 1
    // goes 64 to the right.
    for (int j = 0; j < 3; ++j) {
        const CCPoint p(0, j);
        EXPECT_TRUE(sameQuad(tiled(r)->tile(p), shifted(tiled(r)->originalTile(p), j % 2 ? 64 : -64, 0))) << j;
    }

    CCNode *c = nullptr;
    CCSplitCols *cols = started(CCSplitCols::create(1, 2), &c);
    EXPECT_TRUE(tiled(c)->getGridSize().equals(CCSize(2, 1)));
    // Half of the 64-pixel window height is 32, with column 0 going down and column 1 up.
    cols->update(0.5f);
    EXPECT_TRUE(sameQuad(tiled(c)->tile(CCPoint(0, 0)), shifted(tiled(c)->originalTile(CCPoint(0, 0)), 0, -32)));
    EXPECT_TRUE(sameQuad(tiled(c)->tile(CCPoint(1, 0)), shifted(tiled(c)->originalTile(CCPoint(1, 0)), 0, 32)));
}

TEST_F(TiledActionTest, CopiesKeepClassAndFactoryArguments)
{
    Ref<CCObject> down(CCFadeOutDownTiles::create(2, CCSize(3, 3))->copy());
    // A copy made by a parent class would be an object of that parent, and this cast would then
    // give null.
    ASSERT_NE(dynamic_cast<CCFadeOutDownTiles *>(down.get()), nullptr);
    EXPECT_TRUE(static_cast<CCFadeOutDownTiles *>(down.get())->getGridSize().equals(CCSize(3, 3)));

    Ref<CCSplitRows> rows(static_cast<CCSplitRows *>(CCSplitRows::create(2, 5)->copy()));
    EXPECT_TRUE(rows->getGridSize().equals(CCSize(1, 5)));
    EXPECT_FLOAT_EQ(rows->getDuration(), 2.0f);

    // A copied shuffle uses the same seed, so it moves the tiles to the same places.
    CCShuffleTiles *original = CCShuffleTiles::create(1, CCSize(4, 4), 31);
    Ref<CCShuffleTiles> copy(static_cast<CCShuffleTiles *>(original->copy()));
    CCNode *a = CCNode::create(), *b = CCNode::create();
    original->startWithTarget(a);
    original->update(1);
    copy->startWithTarget(b);
    copy->update(1);
    forEachTile(tiled(a), [&](int, int, const CCPoint &p) { EXPECT_TRUE(sameQuad(tiled(a)->tile(p), tiled(b)->tile(p))); });
    // Makes sure that the comparison above was not between two grids that had never moved.
    EXPECT_FALSE(atRest(tiled(a)));

    // Shattering restarts as not yet done in a copy.
    CCNode *m = nullptr;
    CCShatteredTiles3D *shatter = started(CCShatteredTiles3D::create(1, CCSize(2, 2), 3, false), &m);
    // The original has thrown its tiles before it is copied. If the copy took over that state, its
    // own update would leave the grid at rest.
    shatter->update(0);
    Ref<CCShatteredTiles3D> shatterCopy(static_cast<CCShatteredTiles3D *>(shatter->copy()));
    CCNode *k = CCNode::create();
    shatterCopy->startWithTarget(k);
    shatterCopy->update(0);
    EXPECT_FALSE(atRest(tiled(k)));
}

} // namespace
