/*
 * Grid effects that shake, shuffle, hide or slide the separate tiles of a tiled grid. An update
 * typically takes a tile's rest quad from originalTile, changes that copy and writes it with
 * setTile, so offsets do not add up from frame to frame. The shuffle and turn-off effects first
 * need startWithTarget, which builds a random tile order; until then their updates do nothing. The
 * fade-outs share one update and differ in testFunc, which says how much of a tile is left, and in
 * transformTile, which shrinks it.
 */
#include "actions/CCActionTiledGrid.h"

#include <cmath>
#include <cstdlib>

#include "CCDirector.h"
#include "actions/ActionFactory.h"
#include "actions/GridEffectHelpers.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

using namespace grid_effects;

namespace {

// Moves the corners of a quad by one draw each: all x, then all y, then (when asked) all z.
void shakeQuad(ccQuad3 &q, int range, bool z)
{
    // Eight draws a tile, twelve with z. The order decides which number lands on which corner, so
    // merging the loops would change the picture that a given random sequence produces.
    ccVertex3F *corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (ccVertex3F *c : corners)
        c->x += shakeDraw(range);
    for (ccVertex3F *c : corners)
        c->y += shakeDraw(range);
    if (z) {
        for (ccVertex3F *c : corners)
            c->z += shakeDraw(range);
    }
}

// Moves all four corners of a quad by the same offset.
void offsetQuad(ccQuad3 &q, float dx, float dy, float dz)
{
    for (ccVertex3F *c : {&q.bl, &q.br, &q.tl, &q.tr}) {
        c->x += dx;
        c->y += dy;
        c->z += dz;
    }
}

// Every tile at its rest position, shaken when the range allows a draw.
void shakeTiles(CCTiledGrid3DAction *effect, const CCSize &gridSize, int range, bool z)
{
    forEachTile(gridSize, [&](int, int, const CCPoint &pos) {
        // Starting from the rest quad keeps a tile within one shake of its place; starting from
        // the last shaken quad would let it drift away.
        ccQuad3 q = effect->originalTile(pos);
        if (range >= 1)
            shakeQuad(q, range, z);
        effect->setTile(pos, q);
    });
}

// Slides the tiles of a one-tile-wide grid apart: the `count` rows of a 1 x count grid along x, or the
// `count` columns of a count x 1 grid along y; even ones by -distance, odd ones by +distance.
void slideAlternately(CCTiledGrid3DAction *effect, float count, bool rows, float distance)
{
    for (int k = 0; k < count; ++k) {
        const CCPoint pos = rows ? CCPoint(0, static_cast<float>(k)) : CCPoint(static_cast<float>(k), 0);
        ccQuad3 q = effect->originalTile(pos);
        // With a distance of 100, strips 0 and 2 move by -100 and strip 1 by +100.
        const float d = (k % 2 == 0) ? -distance : distance;
        offsetQuad(q, rows ? d : 0.0f, rows ? 0.0f : d, 0.0f);
        effect->setTile(pos, q);
    }
}

// Fisher-Yates from the last element down, one draw an element.
void shuffleArray(unsigned int *array, unsigned int len)
{
    // The index is signed so that the loop can end below 0, and a length of 0 starts it at -1,
    // doing nothing. An element may draw its own place and stay. The pass at 0 changes nothing in
    // the array but still uses up a draw, so dropping it would shift what later callers of rand
    // get.
    for (int i = static_cast<int>(len) - 1; i >= 0; --i) {
        const unsigned int j = rand() % (i + 1);
        const unsigned int v = array[i];
        array[i] = array[j];
        array[j] = v;
    }
}

// The tile count of a started effect: w * h when the target carries a tiled grid (whose size is then
// this effect's, whole and positive), otherwise 0 so that nothing is built or touched.
unsigned int tileCountFor(const CCSize &gridSize, bool hasGrid)
{
    return hasGrid ? static_cast<unsigned int>(gridSize.width * gridSize.height) : 0;
}

// A new array 0, 1, ..., count - 1, shuffled; null for an empty count.
unsigned int *shuffledOrder(unsigned int count)
{
    if (count == 0)
        return nullptr;
    // The caller owns the array and must free it with delete[].
    unsigned int *order = new unsigned int[count];
    for (unsigned int k = 0; k < count; ++k)
        order[k] = k;
    shuffleArray(order, count);
    return order;
}

} // namespace

// ---- CCShakyTiles3D

CCShakyTiles3D *CCShakyTiles3D::create(float duration, const CCSize &gridSize, int range, bool shakeZ)
{
    CCShakyTiles3D *ret = new CCShakyTiles3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, range, shakeZ));
}

bool CCShakyTiles3D::initWithDuration(float duration, const CCSize &gridSize, int range, bool shakeZ)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nRandrange = range;
    m_bShakeZ = shakeZ;
    return true;
}

CCObject *CCShakyTiles3D::copyWithZone(CCZone *zone)
{
    CCShakyTiles3D *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    return copy;
}

void CCShakyTiles3D::update(float time)
{
    (void)time;
    // A range below 1 has no offsets to draw from: the tiles stay at rest.
    shakeTiles(this, m_sGridSize, m_nRandrange, m_bShakeZ);
}

// ---- CCShatteredTiles3D

CCShatteredTiles3D *CCShatteredTiles3D::create(float duration, const CCSize &gridSize, int range, bool shatterZ)
{
    CCShatteredTiles3D *ret = new CCShatteredTiles3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, range, shatterZ));
}

bool CCShatteredTiles3D::initWithDuration(float duration, const CCSize &gridSize, int range, bool shatterZ)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    // Cleared by init, so a copy, which goes through init as well, shatters its own tiles.
    m_bOnce = false;
    m_nRandrange = range;
    m_bShatterZ = shatterZ;
    return true;
}

CCObject *CCShatteredTiles3D::copyWithZone(CCZone *zone)
{
    CCShatteredTiles3D *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShatterZ);
    return copy;
}

void CCShatteredTiles3D::update(float time)
{
    (void)time;
    // The offsets are drawn on the first update only. Without this check the tiles would get new
    // offsets on each frame and tremble as in CCShakyTiles3D.
    if (m_bOnce)
        return;
    shakeTiles(this, m_sGridSize, m_nRandrange, m_bShatterZ);
    m_bOnce = true;
}

// ---- CCShuffleTiles

CCShuffleTiles::~CCShuffleTiles()
{
    CC_SAFE_DELETE_ARRAY(m_pTilesOrder);
    CC_SAFE_DELETE_ARRAY(m_pTiles);
}

CCShuffleTiles *CCShuffleTiles::create(float duration, const CCSize &gridSize, unsigned int seed)
{
    CCShuffleTiles *ret = new CCShuffleTiles();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, seed));
}

bool CCShuffleTiles::initWithDuration(float duration, const CCSize &gridSize, unsigned int seed)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nSeed = seed;
    return true;
}

CCObject *CCShuffleTiles::copyWithZone(CCZone *zone)
{
    CCShuffleTiles *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    // Only the settings are passed on here. The order and tile arrays belong to one started
    // action, and the copy builds its own in startWithTarget.
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    return copy;
}

void CCShuffleTiles::shuffle(unsigned int *array, unsigned int len) { shuffleArray(array, len); }

CCSize CCShuffleTiles::getDelta(const CCSize &pos)
{
    // Only meaningful while started: the order exists and covers the position (checked before the
    // conversion, which a negative, huge or not-a-number index would make undefined).
    const float at = pos.width * m_sGridSize.height + pos.height;
    if (!m_pTilesOrder || !(at >= 0 && at < static_cast<float>(m_nTilesCount)))
        return CCSizeZero;
    // Tiles are numbered column by column: in a grid 4 wide and 3 high, tile (2, 1) has index 2 *
    // 3 + 1 = 7. If the order holds 11 there, the destination is column 11 / 3 = 3 and row 11 % 3
    // = 2, and the result is the way to go, (1, 1). The range check above also shields the
    // division, because a count above 0 needs a height of at least 1.
    const unsigned int idx = static_cast<unsigned int>(at);
    const unsigned int v = m_pTilesOrder[idx];
    const unsigned int h = static_cast<unsigned int>(static_cast<int>(m_sGridSize.height));
    const float destX = static_cast<float>(v / h);
    const float destY = static_cast<float>(v % h);
    return CCSize(static_cast<float>(static_cast<int>(destX - pos.width)),
                  static_cast<float>(static_cast<int>(destY - pos.height)));
}

void CCShuffleTiles::placeTile(const CCPoint &pos, Tile *tile)
{
    CCTiledGrid3D *grid = targetGrid();
    if (!grid || !tile)
        return;
    // The tile's position is an offset from its rest place, counted in tiles. It is scaled by the
    // grid step and cut to a whole number towards zero: 1.5 tiles at a step of 33 is 49.5, which
    // becomes 49.
    ccQuad3 q = originalTile(pos);
    const CCPoint step = grid->getStep();
    const float ox = static_cast<float>(static_cast<int>(tile->position.x * step.x));
    const float oy = static_cast<float>(static_cast<int>(tile->position.y * step.y));
    offsetQuad(q, ox, oy, 0.0f);
    setTile(pos, q);
}

void CCShuffleTiles::startWithTarget(CCNode *target)
{
    CCTiledGrid3DAction::startWithTarget(target);

    // Seeding comes before the shuffle, so one seed and grid size give the same order on each
    // start. The seed 0xFFFFFFFF leaves the running random sequence alone. Note that srand resets
    // rand for the whole program, not just for this action.
    if (m_nSeed != 0xFFFFFFFFu)
        srand(m_nSeed);

    // A restart builds everything afresh; the arrays of the earlier start go now.
    CC_SAFE_DELETE_ARRAY(m_pTilesOrder);
    CC_SAFE_DELETE_ARRAY(m_pTiles);
    // Counted only after the base start, because targetGrid has to reflect the new target. With a
    // count of 0 no arrays are built, and update returns at once.
    m_nTilesCount = tileCountFor(m_sGridSize, targetGrid() != nullptr);
    if (m_nTilesCount == 0)
        return;
    // The order has to be in place before the loop below, since getDelta returns zero without it
    // and the tiles would then never move.
    m_pTilesOrder = shuffledOrder(m_nTilesCount);
    m_pTiles = new Tile[m_nTilesCount]();

    // The pointer advances one entry per visited tile. This relies on forEachTile visiting exactly
    // the counted tiles, and on update walking them in the same order, so that each tile meets its
    // own delta again.
    Tile *tile = m_pTiles;
    forEachTile(m_sGridSize, [&](int i, int j, const CCPoint &) {
        tile->position = CCPoint(static_cast<float>(i), static_cast<float>(j));
        tile->startPosition = CCPoint(static_cast<float>(i), static_cast<float>(j));
        tile->delta = getDelta(CCSize(static_cast<float>(i), static_cast<float>(j)));
        ++tile;
    });
}

void CCShuffleTiles::update(float time)
{
    if (!m_pTiles)
        return;
    Tile *tile = m_pTiles;
    forEachTile(m_sGridSize, [&](int, int, const CCPoint &pos) {
        // From here on position holds the distance covered, not a grid cell: a delta of (2, -1) at
        // time 0.5 gives (1, -0.5).
        tile->position = CCPoint(tile->delta.width, tile->delta.height) * time;
        placeTile(pos, tile);
        ++tile;
    });
}

// ---- CCFadeOutTRTiles and its family

CCFadeOutTRTiles *CCFadeOutTRTiles::create(float duration, const CCSize &gridSize)
{
    CCFadeOutTRTiles *ret = new CCFadeOutTRTiles();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

CCObject *CCFadeOutTRTiles::copyWithZone(CCZone *zone) { return copyWithBase<CCTiledGrid3DAction>(this, zone); }

// Compares the tile's column plus row with a front that moves away from tile (0, 0) as time grows.
// In a 10 x 10 grid at time 0.5 the front is at 10: tile (4, 4) gives 0.8 to the sixth power,
// about 0.26, and is shrunk, while tile (5, 5) gives 1 and stays whole. The high power keeps the
// band of shrinking tiles narrow.
float CCFadeOutTRTiles::testFunc(const CCSize &pos, float time)
{
    const CCPoint n = CCPoint(m_sGridSize.width, m_sGridSize.height) * time;
    // At time 0 the front is at 0 and the division has no usable result; 1 shows each tile whole.
    if ((n.x + n.y) == 0.0f)
        return 1.0f;
    return powf((pos.width + pos.height) / (n.x + n.y), 6);
}

void CCFadeOutTRTiles::turnOnTile(const CCPoint &pos) { setTile(pos, originalTile(pos)); }

// Only the displayed quad is replaced. The rest quad is still there for turnOnTile to restore.
void CCFadeOutTRTiles::turnOffTile(const CCPoint &pos) { setTile(pos, ccQuad3()); }

void CCFadeOutTRTiles::transformTile(const CCPoint &pos, float distance)
{
    CCTiledGrid3D *grid = targetGrid();
    if (!grid)
        return;
    ccQuad3 q = originalTile(pos);
    const CCPoint step = grid->getStep();
    // Each edge moves towards the centre by half a step times the missing share. With a step of 32
    // and a distance of 0.25 that is 12 from each side, leaving a tile 8 wide; a distance of 1
    // would leave it whole.
    const float dx = (step.x / 2) * (1.0f - distance);
    const float dy = (step.y / 2) * (1.0f - distance);
    q.bl.x += dx;
    q.bl.y += dy;
    q.br.x -= dx;
    q.br.y += dy;
    q.tl.x += dx;
    q.tl.y -= dy;
    q.tr.x -= dx;
    q.tr.y -= dy;
    setTile(pos, q);
}

void CCFadeOutTRTiles::update(float time)
{
    forEachTile(m_sGridSize, [&](int i, int j, const CCPoint &pos) {
        const float distance = testFunc(CCSize(static_cast<float>(i), static_cast<float>(j)), time);
        // Zero hides the tile, a value between 0 and 1 shrinks it, and 1 or more leaves it whole.
        // A testFunc must keep to this scale, as the fade-outs below supply their own and rely on
        // this update.
        if (distance == 0.0f)
            turnOffTile(pos);
        else if (distance < 1.0f)
            transformTile(pos, distance);
        else
            turnOnTile(pos);
    });
}

CCFadeOutBLTiles *CCFadeOutBLTiles::create(float duration, const CCSize &gridSize)
{
    CCFadeOutBLTiles *ret = new CCFadeOutBLTiles();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

CCObject *CCFadeOutBLTiles::copyWithZone(CCZone *zone) { return copyWithBase<CCFadeOutTRTiles>(this, zone); }

float CCFadeOutBLTiles::testFunc(const CCSize &pos, float time)
{
    // The front runs the other way, from the far corner back to tile (0, 0). In a 10 x 10 grid at
    // time 0.5 it is at 10: tile (8, 8) gives 0.625 to the sixth power, about 0.06, and tile (3,
    // 3) is above 1 and whole. Tile (0, 0) would divide by zero, so it gets 1.
    const CCPoint m = CCPoint(m_sGridSize.width, m_sGridSize.height) * (1.0f - time);
    if ((pos.width + pos.height) == 0.0f)
        return 1.0f;
    return powf((m.x + m.y) / (pos.width + pos.height), 6);
}

CCFadeOutUpTiles *CCFadeOutUpTiles::create(float duration, const CCSize &gridSize)
{
    CCFadeOutUpTiles *ret = new CCFadeOutUpTiles();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

CCObject *CCFadeOutUpTiles::copyWithZone(CCZone *zone) { return copyWithBase<CCFadeOutTRTiles>(this, zone); }

float CCFadeOutUpTiles::testFunc(const CCSize &pos, float time)
{
    // The column plays no part, so a whole row fades together. With 10 rows at time 0.5 the front
    // is at 5: row 4 gives about 0.26 and row 5 is whole.
    const float ny = m_sGridSize.height * time;
    if (ny == 0.0f)
        return 1.0f;
    return powf(pos.height / ny, 6);
}

void CCFadeOutUpTiles::transformTile(const CCPoint &pos, float distance)
{
    CCTiledGrid3D *grid = targetGrid();
    if (!grid)
        return;
    ccQuad3 q = originalTile(pos);
    // Only the top and bottom edges close in; the tile keeps its full width and narrows to a
    // horizontal strip. CCFadeOutDownTiles inherits this shape.
    const float dy = (grid->getStep().y / 2) * (1.0f - distance);
    q.bl.y += dy;
    q.br.y += dy;
    q.tl.y -= dy;
    q.tr.y -= dy;
    setTile(pos, q);
}

CCFadeOutDownTiles *CCFadeOutDownTiles::create(float duration, const CCSize &gridSize)
{
    CCFadeOutDownTiles *ret = new CCFadeOutDownTiles();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

CCObject *CCFadeOutDownTiles::copyWithZone(CCZone *zone) { return copyWithBase<CCFadeOutUpTiles>(this, zone); }

float CCFadeOutDownTiles::testFunc(const CCSize &pos, float time)
{
    // Starts at the full height and falls to 0, so the highest rows fade first. Row 0 cannot be
    // divided by and gets 1.
    const float my = m_sGridSize.height * (1.0f - time);
    if (pos.height == 0.0f)
        return 1.0f;
    return powf(my / pos.height, 6);
}

// ---- CCTurnOffTiles

CCTurnOffTiles::~CCTurnOffTiles() { CC_SAFE_DELETE_ARRAY(m_pTilesOrder); }

CCTurnOffTiles *CCTurnOffTiles::create(float duration, const CCSize &gridSize)
{
    // Seed 0 is a real seed, not a request for chance: startWithTarget passes it to srand, so this
    // overload repeats its order for a given grid size.
    return create(duration, gridSize, 0);
}

CCTurnOffTiles *CCTurnOffTiles::create(float duration, const CCSize &gridSize, unsigned int seed)
{
    CCTurnOffTiles *ret = new CCTurnOffTiles();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, seed));
}

bool CCTurnOffTiles::initWithDuration(float duration, const CCSize &gridSize, unsigned int seed)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nSeed = seed;
    return true;
}

CCObject *CCTurnOffTiles::copyWithZone(CCZone *zone)
{
    CCTurnOffTiles *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    return copy;
}

void CCTurnOffTiles::shuffle(unsigned int *array, unsigned int len) { shuffleArray(array, len); }

void CCTurnOffTiles::turnOnTile(const CCPoint &pos) { setTile(pos, originalTile(pos)); }

void CCTurnOffTiles::turnOffTile(const CCPoint &pos) { setTile(pos, ccQuad3()); }

void CCTurnOffTiles::startWithTarget(CCNode *target)
{
    CCTiledGrid3DAction::startWithTarget(target);

    if (m_nSeed != 0xFFFFFFFFu)
        srand(m_nSeed);

    // A restart builds the order afresh; the order of the earlier start goes now.
    CC_SAFE_DELETE_ARRAY(m_pTilesOrder);
    m_nTilesCount = tileCountFor(m_sGridSize, targetGrid() != nullptr);
    // Null when the count is 0, which is why update tests both before it reads the order.
    m_pTilesOrder = shuffledOrder(m_nTilesCount);
}

void CCTurnOffTiles::update(float time)
{
    if (m_nTilesCount == 0 || !m_pTilesOrder)
        return;
    // Eased times can leave [0, 1]: before the start nothing is off, past the end everything is.
    const float clamped = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
    // The number of tiles that are off, rounded down: of 12 tiles, 6 at time 0.5, 11 at 0.99 and
    // all 12 only at 1.
    const unsigned int l = static_cast<unsigned int>(m_nTilesCount * clamped);
    const unsigned int h = static_cast<unsigned int>(m_sGridSize.height);
    // All tiles are written on each update, not just the newly hidden ones, so a time that runs
    // backwards shows tiles again.
    for (unsigned int k = 0; k < m_nTilesCount; ++k) {
        // Turns the number back into a cell, column by column as in CCShuffleTiles: with a height
        // of 3, number 7 is column 2, row 1.
        const unsigned int v = m_pTilesOrder[k];
        const CCPoint pos(static_cast<float>(static_cast<unsigned int>(v / m_sGridSize.height)),
                          static_cast<float>(v % h));
        if (k < l)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

// ---- CCWavesTiles3D

CCWavesTiles3D *CCWavesTiles3D::create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    CCWavesTiles3D *ret = new CCWavesTiles3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCWavesTiles3D::initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    m_nWaves = waves;
    return true;
}

CCObject *CCWavesTiles3D::copyWithZone(CCZone *zone)
{
    CCWavesTiles3D *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return copy;
}

void CCWavesTiles3D::update(float time)
{
    // The phase has two parts. Time runs through m_nWaves full periods over the action, and the
    // rest position of the bottom-left corner adds 0.01 radians per unit of x + y, so neighbouring
    // tiles lag slightly and the wave seems to travel across the grid.
    forEachTile(m_sGridSize, [&](int, int, const CCPoint &pos) {
        ccQuad3 q = originalTile(pos);
        // The whole tile rides at one depth, replacing the depth it had.
        const float z = sinf(time * kPi * m_nWaves * 2 + (q.bl.y + q.bl.x) * 0.01f) * m_fAmplitude *
                        m_fAmplitudeRate;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
        setTile(pos, q);
    });
}

// ---- CCJumpTiles3D

CCJumpTiles3D *CCJumpTiles3D::create(float duration, const CCSize &gridSize, unsigned int numberOfJumps,
                                     float amplitude)
{
    CCJumpTiles3D *ret = new CCJumpTiles3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, numberOfJumps, amplitude));
}

bool CCJumpTiles3D::initWithDuration(float duration, const CCSize &gridSize, unsigned int numberOfJumps,
                                     float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    m_nJumps = numberOfJumps;
    return true;
}

CCObject *CCJumpTiles3D::copyWithZone(CCZone *zone)
{
    CCJumpTiles3D *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nJumps, m_fAmplitude);
    return copy;
}

void CCJumpTiles3D::update(float time)
{
    // The two heights are half a period apart and so are opposites. With 3 jumps, time 1/12 gives
    // an angle of a quarter turn: one set of tiles is at plus the full scaled amplitude, the other
    // at minus.
    const float sinz = sinf(kPi * time * m_nJumps * 2) * m_fAmplitude * m_fAmplitudeRate;
    const float sinz2 = sinf(kPi * (time * m_nJumps * 2 + 1)) * m_fAmplitude * m_fAmplitudeRate;
    forEachTile(m_sGridSize, [&](int i, int j, const CCPoint &pos) {
        ccQuad3 q = originalTile(pos);
        // An even column plus row picks the first height, so tiles that share an edge move against
        // each other like the colours of a chessboard.
        offsetQuad(q, 0.0f, 0.0f, ((i + j) % 2 == 0) ? sinz : sinz2);
        setTile(pos, q);
    });
}

// ---- CCSplitRows

CCSplitRows *CCSplitRows::create(float duration, unsigned int rows)
{
    CCSplitRows *ret = new CCSplitRows();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, rows));
}

bool CCSplitRows::initWithDuration(float duration, unsigned int rows)
{
    // Kept as a whole number for copyWithZone; the grid itself is one column wide with a tile per
    // row, the shape slideAlternately expects.
    m_nRows = rows;
    return CCTiledGrid3DAction::initWithDuration(duration, CCSize(1, static_cast<float>(rows)));
}

CCObject *CCSplitRows::copyWithZone(CCZone *zone)
{
    CCSplitRows *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_nRows);
    return copy;
}

void CCSplitRows::startWithTarget(CCNode *target)
{
    CCTiledGrid3DAction::startWithTarget(target);
    // Taken once at the start, so a window resized during the action does not alter the distance.
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitRows::update(float time)
{
    // In a window 960 pixels wide, time 0.5 puts even rows at -480 and odd rows at +480; at time 1
    // each has moved by the full width.
    slideAlternately(this, m_sGridSize.height, true, m_winSize.width * time);
}

// ---- CCSplitCols

CCSplitCols *CCSplitCols::create(float duration, unsigned int cols)
{
    CCSplitCols *ret = new CCSplitCols();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, cols));
}

bool CCSplitCols::initWithDuration(float duration, unsigned int cols)
{
    m_nCols = cols;
    // The mirror of CCSplitRows: one row, with a tile per column.
    return CCTiledGrid3DAction::initWithDuration(duration, CCSize(static_cast<float>(cols), 1));
}

CCObject *CCSplitCols::copyWithZone(CCZone *zone)
{
    CCSplitCols *copy = copyWithBase<CCTiledGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_nCols);
    return copy;
}

void CCSplitCols::startWithTarget(CCNode *target)
{
    CCTiledGrid3DAction::startWithTarget(target);
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitCols::update(float time)
{
    // Columns part vertically, so the window height sets the distance: at 640 pixels and time
    // 0.25, even columns are at -160 and odd ones at +160.
    slideAlternately(this, m_sGridSize.width, false, m_winSize.height * time);
}

} // namespace tern2d
