/*
 * Puts a deformable grid on a node for the length of an effect and gives effects access to its
 * vertices or tiles. Starting a grid action asks the virtual getGrid() for a grid, then either
 * takes over the one on the node or installs the new one. After that the accessors reach the grid
 * through the target, so the node's grid is the state that effects, CCStopGrid and CCReuseGrid
 * share. The amplitude wrappers start another action on the same target and forward their updates
 * to it with a changing rate. CCReuseGrid must run while the grid is active, so before CCStopGrid.
 */
#include "actions/CCActionGrid.h"

#include <cmath>
#include <typeinfo>

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

// ---- CCGridAction

CCGridAction *CCGridAction::create(float duration, const CCSize &gridSize)
{
    CCGridAction *ret = new CCGridAction();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

bool CCGridAction::initWithDuration(float duration, const CCSize &gridSize)
{
    // The size is stored only after the interval level has accepted the duration; on failure the
    // previous size stays.
    if (!CCActionInterval::initWithDuration(duration))
        return false;
    m_sGridSize = gridSize;
    return true;
}

CCObject *CCGridAction::copyWithZone(CCZone *zone)
{
    CCGridAction *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize);
    return copy;
}

CCGridBase *CCGridAction::getGrid() { return nullptr; }

void CCGridAction::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (!target)
        return;

    // Built before the reuse test because its dynamic type shows which kind of grid this effect
    // needs. If the old grid is taken over, this one is never attached.
    CCGridBase *newGrid = getGrid();
    CCGridBase *targetGrid = target->getGrid();

    // A grid kept for reuse is taken over only when it can serve this effect: active, of the same size
    // and of the same kind. Anything else would have the effect address vertices the grid does not have,
    // so a fresh grid is installed instead and the old one keeps its reuse count.
    if (targetGrid && targetGrid->getReuseGrid() > 0 && targetGrid->isActive() && newGrid &&
        typeid(*targetGrid) == typeid(*newGrid) && targetGrid->getGridSize().width == m_sGridSize.width &&
        targetGrid->getGridSize().height == m_sGridSize.height) {
        targetGrid->reuse();
        return;
    }

    if (targetGrid && targetGrid->isActive())
        targetGrid->setActive(false);

    if (!newGrid) {
        // Without a grid of its own the effect draws nothing; the node is drawn plainly.
        if (typeid(*this) != typeid(CCGridAction))
            CCLog("CCGridAction::startWithTarget: no %g x %g grid could be made, the effect shows nothing",
                  m_sGridSize.width, m_sGridSize.height);
        // The old grid was switched off above and is now detached too, so the node ends up with no
        // grid.
        if (targetGrid)
            target->setGrid(nullptr);
        return;
    }
    target->setGrid(newGrid);
    newGrid->setActive(true);
}

CCActionInterval *CCGridAction::reverse() { return CCReverseTime::create(this); }

// ---- CCGrid3DAction

CCGrid3DAction *CCGrid3DAction::create(float duration, const CCSize &gridSize)
{
    CCGrid3DAction *ret = new CCGrid3DAction();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

CCGridBase *CCGrid3DAction::getGrid() { return CCGrid3D::create(m_sGridSize); }

CCGrid3D *CCGrid3DAction::targetGrid() const
{
    // Looked up on every call, not cached: if another action puts a different kind of grid on the
    // target meanwhile, the cast gives null and the accessors take their fallback.
    return m_pTarget ? dynamic_cast<CCGrid3D *>(m_pTarget->getGrid()) : nullptr;
}

ccVertex3F CCGrid3DAction::vertex(const CCPoint &position)
{
    CCGrid3D *grid = targetGrid();
    return grid ? grid->vertex(position) : vertex3(0, 0, 0);
}

ccVertex3F CCGrid3DAction::originalVertex(const CCPoint &position)
{
    CCGrid3D *grid = targetGrid();
    return grid ? grid->originalVertex(position) : vertex3(0, 0, 0);
}

void CCGrid3DAction::setVertex(const CCPoint &position, const ccVertex3F &vertex)
{
    if (CCGrid3D *grid = targetGrid())
        grid->setVertex(position, vertex);
}

// ---- CCTiledGrid3DAction

CCTiledGrid3DAction *CCTiledGrid3DAction::create(float duration, const CCSize &gridSize)
{
    CCTiledGrid3DAction *ret = new CCTiledGrid3DAction();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

CCGridBase *CCTiledGrid3DAction::getGrid() { return CCTiledGrid3D::create(m_sGridSize); }

CCTiledGrid3D *CCTiledGrid3DAction::targetGrid() const
{
    return m_pTarget ? dynamic_cast<CCTiledGrid3D *>(m_pTarget->getGrid()) : nullptr;
}

ccQuad3 CCTiledGrid3DAction::tile(const CCPoint &position)
{
    CCTiledGrid3D *grid = targetGrid();
    return grid ? grid->tile(position) : ccQuad3();
}

ccQuad3 CCTiledGrid3DAction::originalTile(const CCPoint &position)
{
    CCTiledGrid3D *grid = targetGrid();
    return grid ? grid->originalTile(position) : ccQuad3();
}

void CCTiledGrid3DAction::setTile(const CCPoint &position, const ccQuad3 &coords)
{
    if (CCTiledGrid3D *grid = targetGrid())
        grid->setTile(position, coords);
}

// ---- Amplitude wrappers

namespace {

template <class W> W *createWrapper(const char *name, CCAction *action, float duration)
{
    // The cast gives null both for a null action and for one of another kind, so one test covers
    // both and the log tells them apart. Testing before the allocation means a refused action
    // creates no wrapper.
    if (!dynamic_cast<CCActionInterval *>(action)) {
        CCLog("%s::create: %s, refused", name, action ? "the action is not an interval action" : "no action");
        return nullptr;
    }
    W *ret = new W();
    return autoreleasedOrNull(ret, ret->initWithAction(action, duration));
}

template <class W> CCActionInterval *reverseWrapper(CCActionInterval *other, float duration)
{
    // A missing wrapped action, or one whose reverse() gives null, ends here with null; create()
    // is not reached, so no refusal is logged.
    CCActionInterval *inner = other ? other->reverse() : nullptr;
    return inner ? W::create(inner, duration) : nullptr;
}

// The accelerate-decelerate curve: 0 -> 1 over the first half, back to 0 over the second.
float accelDeccel(float t, float rate)
{
    // Doubles the time and folds the part above 1 back down. With rate 1, t = 0.25 gives 0.5, t =
    // 0.5 gives 1, and t = 0.75 gives f = 1.5, folded to 1 - 0.5 = 0.5. With rate 2 both 0.5
    // values become 0.25, a sharper peak.
    float f = t * 2.0f;
    if (f > 1.0f)
        f = 1.0f - (t * 2.0f - 1.0f);
    return powf(f, rate);
}

} // namespace

CCAmplitudeWrapper::~CCAmplitudeWrapper() { CC_SAFE_RELEASE(m_pOther); }

bool CCAmplitudeWrapper::initWithAction(CCAction *action, float duration)
{
    CCActionInterval *other = dynamic_cast<CCActionInterval *>(action);
    if (!other || !CCActionInterval::initWithDuration(duration))
        return false;
    // Every initialisation puts the rate back to 1, so setRate() has to come after it.
    m_fRate = 1.0f;
    // Reached only when both checks passed, so a failed call keeps the action wrapped before.
    replaceRetained(m_pOther, other);
    return true;
}

CCObject *CCAmplitudeWrapper::fillWrapperCopy(CCAmplitudeWrapper *copy)
{
    // The wrapped action is copied, not shared, because it holds its own target and amplitude
    // rate; a shared one would be driven by two wrappers at once. With nothing wrapped, only the
    // rate is set here.
    if (m_pOther)
        copy->initWithAction(autoreleasedCopy(m_pOther), m_fDuration);
    // Must follow initWithAction(), which resets the rate to 1.
    copy->setRate(m_fRate);
    return copy;
}

void CCAmplitudeWrapper::startWithTarget(CCNode *target)
{
    // The wrapped action gets the same target; when it is a grid effect, this is where its grid is
    // installed or taken over.
    CCActionInterval::startWithTarget(target);
    if (m_pOther)
        m_pOther->startWithTarget(target);
}

void CCAmplitudeWrapper::stop()
{
    // Only a wrapped action that still has a target is stopped, so stopping a wrapper that was
    // never started does not stop its inner action.
    if (m_pOther && m_pOther->getTarget())
        m_pOther->stop();
    CCActionInterval::stop();
}

void CCAmplitudeWrapper::updateWrapped(float time, float amplitudeRate)
{
    if (!m_pOther)
        return;
    // The rate goes first because the effect's update() multiplies by it; in the other order each
    // frame would use the previous frame's rate. The time passed on is the wrapper's, so the
    // wrapped action's own duration does not pace it.
    m_pOther->setAmplitudeRate(amplitudeRate);
    m_pOther->update(time);
}

CCAccelDeccelAmplitude *CCAccelDeccelAmplitude::create(CCAction *action, float duration)
{
    return createWrapper<CCAccelDeccelAmplitude>("CCAccelDeccelAmplitude", action, duration);
}

CCObject *CCAccelDeccelAmplitude::copyWithZone(CCZone *zone)
{
    return fillWrapperCopy(copyWithBase<CCAmplitudeWrapper>(this, zone));
}

void CCAccelDeccelAmplitude::update(float time) { updateWrapped(time, accelDeccel(time, m_fRate)); }

CCActionInterval *CCAccelDeccelAmplitude::reverse()
{
    return reverseWrapper<CCAccelDeccelAmplitude>(m_pOther, m_fDuration);
}

CCAccelAmplitude *CCAccelAmplitude::create(CCAction *action, float duration)
{
    return createWrapper<CCAccelAmplitude>("CCAccelAmplitude", action, duration);
}

CCObject *CCAccelAmplitude::copyWithZone(CCZone *zone)
{
    return fillWrapperCopy(copyWithBase<CCAmplitudeWrapper>(this, zone));
}

// With rate 2 the half-way value is 0.25, a slow start; with 0.5 it is about 0.71. A rate of 0
// gives 1 throughout, also at time 0, since powf(0, 0) is 1.
void CCAccelAmplitude::update(float time) { updateWrapped(time, powf(time, m_fRate)); }

CCActionInterval *CCAccelAmplitude::reverse() { return reverseWrapper<CCAccelAmplitude>(m_pOther, m_fDuration); }

CCDeccelAmplitude *CCDeccelAmplitude::create(CCAction *action, float duration)
{
    return createWrapper<CCDeccelAmplitude>("CCDeccelAmplitude", action, duration);
}

CCObject *CCDeccelAmplitude::copyWithZone(CCZone *zone)
{
    return fillWrapperCopy(copyWithBase<CCAmplitudeWrapper>(this, zone));
}

// With rate 2 a quarter of the way in gives 0.75 * 0.75 = 0.5625. The value reaches 0 at time 1
// for positive rates only.
void CCDeccelAmplitude::update(float time) { updateWrapped(time, powf(1.0f - time, m_fRate)); }

CCActionInterval *CCDeccelAmplitude::reverse() { return reverseWrapper<CCDeccelAmplitude>(m_pOther, m_fDuration); }

// ---- CCStopGrid

CCStopGrid *CCStopGrid::create() { return autoreleased(new CCStopGrid()); }

CCObject *CCStopGrid::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInstant>(this, zone); }

void CCStopGrid::startWithTarget(CCNode *target)
{
    CCActionInstant::startWithTarget(target);
    CCGridBase *grid = target ? target->getGrid() : nullptr;
    if (grid && grid->isActive())
        grid->setActive(false);
}

// ---- CCReuseGrid

CCReuseGrid *CCReuseGrid::create(int times)
{
    CCReuseGrid *ret = new CCReuseGrid();
    return autoreleasedOrNull(ret, ret->initWithTimes(times));
}

bool CCReuseGrid::initWithTimes(int times)
{
    m_nTimes = times;
    return true;
}

CCObject *CCReuseGrid::copyWithZone(CCZone *zone)
{
    CCReuseGrid *copy = copyWithBase<CCActionInstant>(this, zone);
    copy->initWithTimes(m_nTimes);
    return copy;
}

void CCReuseGrid::startWithTarget(CCNode *target)
{
    CCActionInstant::startWithTarget(target);
    // A null target, a target without a grid and a switched-off grid are all left alone; marking
    // the last would be useless, as CCGridAction takes over only active grids.
    CCGridBase *grid = target ? target->getGrid() : nullptr;
    // Adds to the count already there: times 2 on a grid with 1 left makes 3.
    if (grid && grid->isActive())
        grid->setReuseGrid(grid->getReuseGrid() + m_nTimes);
}

} // namespace tern2d
