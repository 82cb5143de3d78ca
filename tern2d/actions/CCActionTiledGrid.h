// Effects on the loose tiles of a tiled grid: shake, shatter, shuffle, fade out towards a corner or an
// edge, turn off in random order, wave and jump in depth, and split rows or columns apart.
// Main (GL) thread only.
#pragma once

#include "actions/CCActionGrid.h"

namespace tern2d {

// One tile of CCShuffleTiles, in tiles.
struct Tile
{
    CCPoint position;      // current offset
    CCPoint startPosition;
    CCSize delta;          // how far the tile travels
};

// Every tile jitters by up to `range` pixels, each corner on its own, on every update.
class CCShakyTiles3D : public CCTiledGrid3DAction
{
public:
    CCShakyTiles3D() : m_nRandrange(0), m_bShakeZ(false) {}

    // A range below 1 leaves the tiles at rest.
    static CCShakyTiles3D *create(float duration, const CCSize &gridSize, int range, bool shakeZ);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize &gridSize, int range, bool shakeZ);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    int m_nRandrange;
    bool m_bShakeZ;
};

// Throws the tiles apart once, on the first update of the object's life; later updates change nothing.
class CCShatteredTiles3D : public CCTiledGrid3DAction
{
public:
    CCShatteredTiles3D() : m_nRandrange(0), m_bOnce(false), m_bShatterZ(false) {}

    // A range below 1 leaves the tiles at rest.
    static CCShatteredTiles3D *create(float duration, const CCSize &gridSize, int range, bool shatterZ);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize &gridSize, int range, bool shatterZ);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    int m_nRandrange;
    bool m_bOnce;
    bool m_bShatterZ;
};

// Moves every tile to a random other place. The seed 0xFFFFFFFF keeps the current random sequence.
class CCShuffleTiles : public CCTiledGrid3DAction
{
public:
    CCShuffleTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr), m_pTiles(nullptr) {}
    // Frees the arrays.
    virtual ~CCShuffleTiles();

    static CCShuffleTiles *create(float duration, const CCSize &gridSize, unsigned int seed);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize &gridSize, unsigned int seed);

    // Fisher-Yates from the last element down, one rand() a element.
    void shuffle(unsigned int *array, unsigned int len);
    // How far the tile at pos travels, in tiles.
    CCSize getDelta(const CCSize &pos);
    // Writes the tile at pos moved by the tile's current offset.
    void placeTile(const CCPoint &pos, Tile *tile);

    virtual CCObject *copyWithZone(CCZone *zone);
    // Builds the order and the tiles afresh, freeing those of an earlier start.
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);

protected:
    unsigned int m_nSeed;
    unsigned int m_nTilesCount;
    unsigned int *m_pTilesOrder; // owned, m_nTilesCount long
    Tile *m_pTiles;              // owned, m_nTilesCount long
};

// Tiles vanish, shrinking first, in a wave that starts at the bottom-left corner.
class CCFadeOutTRTiles : public CCTiledGrid3DAction
{
public:
    static CCFadeOutTRTiles *create(float duration, const CCSize &gridSize);

    // 0 turns the tile off, below 1 shrinks it, 1 or more shows it whole.
    virtual float testFunc(const CCSize &pos, float time);
    virtual void transformTile(const CCPoint &pos, float distance);
    void turnOnTile(const CCPoint &pos);
    void turnOffTile(const CCPoint &pos);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
};

// From the top-right corner towards the bottom left; tile (0, 0) always stays.
class CCFadeOutBLTiles : public CCFadeOutTRTiles
{
public:
    static CCFadeOutBLTiles *create(float duration, const CCSize &gridSize);

    virtual float testFunc(const CCSize &pos, float time);
    virtual CCObject *copyWithZone(CCZone *zone);
};

// Rows vanish from the bottom up, shrinking vertically.
class CCFadeOutUpTiles : public CCFadeOutTRTiles
{
public:
    static CCFadeOutUpTiles *create(float duration, const CCSize &gridSize);

    virtual float testFunc(const CCSize &pos, float time);
    virtual void transformTile(const CCPoint &pos, float distance);
    virtual CCObject *copyWithZone(CCZone *zone);
};

// Rows vanish from the top down; row 0 always stays.
class CCFadeOutDownTiles : public CCFadeOutUpTiles
{
public:
    static CCFadeOutDownTiles *create(float duration, const CCSize &gridSize);

    virtual float testFunc(const CCSize &pos, float time);
    virtual CCObject *copyWithZone(CCZone *zone);
};

// Tiles disappear one by one in a random order; all are gone at the end.
class CCTurnOffTiles : public CCTiledGrid3DAction
{
public:
    CCTurnOffTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr) {}
    // Frees the order.
    virtual ~CCTurnOffTiles();

    // Seed 0: the same order on every run.
    static CCTurnOffTiles *create(float duration, const CCSize &gridSize);
    static CCTurnOffTiles *create(float duration, const CCSize &gridSize, unsigned int seed);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize &gridSize, unsigned int seed);

    void shuffle(unsigned int *array, unsigned int len);
    void turnOnTile(const CCPoint &pos);
    void turnOffTile(const CCPoint &pos);

    virtual CCObject *copyWithZone(CCZone *zone);
    // Builds the order afresh, freeing that of an earlier start.
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);

protected:
    unsigned int m_nSeed;
    unsigned int m_nTilesCount;
    unsigned int *m_pTilesOrder; // owned, m_nTilesCount long
};

// Tiles ride depth waves; every corner of a tile gets the same depth.
class CCWavesTiles3D : public CCAmplitudeEffect<CCTiledGrid3DAction>
{
public:
    CCWavesTiles3D() : m_nWaves(0) {}

    static CCWavesTiles3D *create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    unsigned int m_nWaves;
};

// Tiles jump in depth, neighbours in opposite phase.
class CCJumpTiles3D : public CCAmplitudeEffect<CCTiledGrid3DAction>
{
public:
    CCJumpTiles3D() : m_nJumps(0) {}

    static CCJumpTiles3D *create(float duration, const CCSize &gridSize, unsigned int numberOfJumps,
                                 float amplitude);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, unsigned int numberOfJumps, float amplitude);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    unsigned int m_nJumps;
};

// Even rows slide out to the left, odd rows to the right, one window width by the end.
class CCSplitRows : public CCTiledGrid3DAction
{
public:
    CCSplitRows() : m_nRows(0), m_winSize(CCSizeZero) {}

    // The grid is 1 x rows.
    static CCSplitRows *create(float duration, unsigned int rows);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, unsigned int rows);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);

protected:
    unsigned int m_nRows;
    CCSize m_winSize; // in pixels, taken at start
};

// Even columns slide out downwards, odd columns upwards, one window height by the end.
class CCSplitCols : public CCTiledGrid3DAction
{
public:
    CCSplitCols() : m_nCols(0), m_winSize(CCSizeZero) {}

    // The grid is cols x 1.
    static CCSplitCols *create(float duration, unsigned int cols);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, unsigned int cols);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);

protected:
    unsigned int m_nCols;
    CCSize m_winSize; // in pixels, taken at start
};

} // namespace tern2d
