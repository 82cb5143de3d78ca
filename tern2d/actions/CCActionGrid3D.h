// Effects that move the vertices of a 3D grid mesh: waves, flips, lens, ripple, shake, liquid, waves
// along the axes and twirl. Every update recomputes the mesh from the grid's rest vertices, so the
// result depends only on the time (and, for the shake, on rand()). Main (GL) thread only.
#pragma once

#include "actions/CCActionGrid.h"

namespace tern2d {

// Depth waves travelling across the mesh.
class CCWaves3D : public CCAmplitudeEffect<CCGrid3DAction>
{
public:
    CCWaves3D() : m_nWaves(0) {}

    static CCWaves3D *create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    unsigned int m_nWaves;
};

// Turns the target over about the vertical axis (grid always 1 x 1).
class CCFlipX3D : public CCGrid3DAction
{
public:
    static CCFlipX3D *create(float duration);
    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration);
    // False unless the size is exactly 1 x 1.
    virtual bool initWithSize(const CCSize &gridSize, float duration);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
};

// Turns the target over about the horizontal axis.
class CCFlipY3D : public CCFlipX3D
{
public:
    static CCFlipY3D *create(float duration);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
};

// A lens bulging out of the mesh around a position. Computed only when the position changed (and once
// after each start), not on every frame.
class CCLens3D : public CCGrid3DAction
{
public:
    CCLens3D()
        : m_position(CCPointZero), m_fRadius(0.0f), m_fLensEffect(0.7f), m_bConcave(false), m_bDirty(true)
    {
    }

    static CCLens3D *create(float duration, const CCSize &gridSize, const CCPoint &position, float radius);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, const CCPoint &position, float radius);

    float getLensEffect() const { return m_fLensEffect; }
    // Takes effect at the next recomputation (a new position or a new start).
    void setLensEffect(float lensEffect) { m_fLensEffect = lensEffect; }
    const CCPoint &getPosition() const { return m_position; }
    // Marks the lens for recomputation when the position really changes.
    void setPosition(const CCPoint &position);

    virtual CCObject *copyWithZone(CCZone *zone);
    // A fresh grid holds none of the lens's earlier work, so a start always recomputes.
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);

protected:
    CCPoint m_position;
    float m_fRadius;
    float m_fLensEffect;
    bool m_bConcave;
    bool m_bDirty;
};

// Circular depth ripples around a position, fading towards the radius.
class CCRipple3D : public CCAmplitudeEffect<CCGrid3DAction>
{
public:
    CCRipple3D() : m_position(CCPointZero), m_fRadius(0.0f), m_nWaves(0) {}

    static CCRipple3D *create(float duration, const CCSize &gridSize, const CCPoint &position, float radius,
                              unsigned int waves, float amplitude);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, const CCPoint &position, float radius,
                          unsigned int waves, float amplitude);

    const CCPoint &getPosition() const { return m_position; }
    void setPosition(const CCPoint &position) { m_position = position; }

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    CCPoint m_position;
    float m_fRadius;
    unsigned int m_nWaves;
};

// Every vertex jitters by up to `range` pixels around its rest position on every update.
class CCShaky3D : public CCGrid3DAction
{
public:
    CCShaky3D() : m_nRandrange(0), m_bShakeZ(false) {}

    // A range below 1 leaves the mesh at rest.
    static CCShaky3D *create(float duration, const CCSize &gridSize, int range, bool shakeZ);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, int range, bool shakeZ);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    int m_nRandrange;
    bool m_bShakeZ;
};

// The inner vertices sway in both axes; the border stays put.
class CCLiquid : public CCAmplitudeEffect<CCGrid3DAction>
{
public:
    CCLiquid() : m_nWaves(0) {}

    static CCLiquid *create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    unsigned int m_nWaves;
};

// Waves along x (vertical) and/or y (horizontal).
class CCWaves : public CCAmplitudeEffect<CCGrid3DAction>
{
public:
    CCWaves() : m_nWaves(0), m_bVertical(false), m_bHorizontal(false) {}

    static CCWaves *create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude,
                           bool horizontal, bool vertical);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude,
                          bool horizontal, bool vertical);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    unsigned int m_nWaves;
    bool m_bVertical;
    bool m_bHorizontal;
};

// Rotates the mesh about a position, more the further a vertex lies from the grid's centre.
class CCTwirl : public CCAmplitudeEffect<CCGrid3DAction>
{
public:
    CCTwirl() : m_position(CCPointZero), m_nTwirls(0) {}

    static CCTwirl *create(float duration, const CCSize &gridSize, CCPoint position, unsigned int twirls,
                           float amplitude);
    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize &gridSize, CCPoint position, unsigned int twirls,
                          float amplitude);

    const CCPoint &getPosition() const { return m_position; }
    void setPosition(const CCPoint &position) { m_position = position; }

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    CCPoint m_position;
    unsigned int m_nTwirls;
};

} // namespace tern2d
