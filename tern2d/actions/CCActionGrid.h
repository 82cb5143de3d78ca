// Grid actions: the base that installs or reuses a grid on its target, the 3D and tiled families with
// their vertex and tile accessors, the base of the effects with an amplitude, the amplitude wrappers,
// and the instant actions that stop a grid or keep it for the next effect. Main (GL) thread only.
#pragma once

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "effects/CCGrid.h"

namespace tern2d {

class CCNode;

// An interval action drawn through a grid of `gridSize` cells laid over its target.
class CCGridAction : public CCActionInterval
{
public:
    CCGridAction() : m_sGridSize(CCSizeZero) {}
    virtual ~CCGridAction() {}

    static CCGridAction *create(float duration, const CCSize &gridSize);

    virtual CCObject *copyWithZone(CCZone *zone);
    // Reuses the target's grid when it was kept for reuse, is active and is of this action's size and
    // kind; otherwise switches the old grid off and installs a fresh active one.
    virtual void startWithTarget(CCNode *target);
    // The same action played backwards (a CCReverseTime).
    virtual CCActionInterval *reverse();

    virtual bool initWithDuration(float duration, const CCSize &gridSize);
    // A fresh autoreleased grid of this action's size and kind; null for the bare base.
    virtual CCGridBase *getGrid();

    const CCSize &getGridSize() const { return m_sGridSize; }

protected:
    CCSize m_sGridSize;
};

// Effects on one connected mesh of (w + 1) x (h + 1) vertices.
class CCGrid3DAction : public CCGridAction
{
public:
    static CCGrid3DAction *create(float duration, const CCSize &gridSize);

    virtual CCGridBase *getGrid();

    // On the target's current grid. Without a 3D grid on the target the getters give (0, 0, 0) and the
    // setter does nothing.
    ccVertex3F vertex(const CCPoint &position);
    ccVertex3F originalVertex(const CCPoint &position);
    void setVertex(const CCPoint &position, const ccVertex3F &vertex);

protected:
    // The target's grid when it is a 3D grid, else null.
    CCGrid3D *targetGrid() const;
};

// Effects on w x h independent tiles of four vertices each.
class CCTiledGrid3DAction : public CCGridAction
{
public:
    static CCTiledGrid3DAction *create(float duration, const CCSize &gridSize);

    virtual CCGridBase *getGrid();

    // On the target's current grid. Without a tiled grid on the target the getters give an all-zero quad
    // and the setter does nothing.
    ccQuad3 tile(const CCPoint &position);
    ccQuad3 originalTile(const CCPoint &position);
    void setTile(const CCPoint &position, const ccQuad3 &coords);

protected:
    // The target's grid when it is a tiled grid, else null.
    CCTiledGrid3D *targetGrid() const;
};

// An effect with an amplitude (in pixels) and an amplitude rate, which the amplitude wrappers vary.
// Base is CCGrid3DAction or CCTiledGrid3DAction.
template <class Base> class CCAmplitudeEffect : public Base
{
public:
    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }
    virtual float getAmplitudeRate() { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float amplitudeRate) { m_fAmplitudeRate = amplitudeRate; }

protected:
    CCAmplitudeEffect() : m_fAmplitude(0.0f), m_fAmplitudeRate(1.0f) {}

    // The grid level's initialisation, then the amplitude at the full rate.
    bool initWithAmplitude(float duration, const CCSize &gridSize, float amplitude)
    {
        if (!Base::initWithDuration(duration, gridSize))
            return false;
        m_fAmplitude = amplitude;
        m_fAmplitudeRate = 1.0f;
        return true;
    }

    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// What the three amplitude wrappers share: a wrapped effect, driven with the wrapper's own time while
// the wrapper's curve (shaped by the rate) sets the effect's amplitude rate.
class CCAmplitudeWrapper : public CCActionInterval
{
public:
    virtual ~CCAmplitudeWrapper();

    // False unless the action is an interval action.
    bool initWithAction(CCAction *action, float duration);

    float getRate() const { return m_fRate; }
    void setRate(float rate) { m_fRate = rate; }

    virtual void startWithTarget(CCNode *target);
    // Stops the wrapped action too.
    virtual void stop();

protected:
    CCAmplitudeWrapper() : m_fRate(1.0f), m_pOther(nullptr) {}

    // Fills a copy's wrapper level: a copy of the wrapped action, the duration and the rate.
    CCObject *fillWrapperCopy(CCAmplitudeWrapper *copy);
    // Sets the wrapped action's amplitude rate, then updates it with the wrapper's time.
    void updateWrapped(float time, float amplitudeRate);

    float m_fRate;
    CCActionInterval *m_pOther; // retained
};

// Amplitude rate rising to 1 at half time and falling back to 0.
class CCAccelDeccelAmplitude : public CCAmplitudeWrapper
{
public:
    // Null (logged) when there is no action.
    static CCAccelDeccelAmplitude *create(CCAction *action, float duration);

    // A wrapper of the same class and rate around a copy of the wrapped action.
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    // A wrapper around the wrapped action's reverse, or null when it has none.
    virtual CCActionInterval *reverse();
};

// Amplitude rate rising from 0 to 1: t^rate.
class CCAccelAmplitude : public CCAmplitudeWrapper
{
public:
    static CCAccelAmplitude *create(CCAction *action, float duration);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

// Amplitude rate falling from 1 to 0: (1 - t)^rate.
class CCDeccelAmplitude : public CCAmplitudeWrapper
{
public:
    static CCDeccelAmplitude *create(CCAction *action, float duration);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

// Switches the target's active grid off; the grid stays attached.
class CCStopGrid : public CCActionInstant
{
public:
    virtual ~CCStopGrid() {}

    static CCStopGrid *create();

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
};

// Marks the target's active grid to be taken over by the next `times` effects of its size.
class CCReuseGrid : public CCActionInstant
{
public:
    CCReuseGrid() : m_nTimes(0) {}
    virtual ~CCReuseGrid() {}

    static CCReuseGrid *create(int times);
    bool initWithTimes(int times);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);

protected:
    int m_nTimes;
};

} // namespace tern2d
