/*
 * Moves a node along a smooth curve through a list of control points. The point array owns its
 * points as separate heap objects. An action keeps a reference to such an array, sets the share of
 * time per segment at its start, and on each update picks a segment, blends four neighbouring
 * points and sets the position. Movement of the node by others between updates is measured against
 * the last position set and added on. The relative variants also add the start position, and the
 * Catmull-Rom ones fix the tension.
 */
#include "actions/CCActionCatmullRom.h"

#include <algorithm>

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

namespace {

// An autoreleased spline action, or null (logged) when it has no control points.
template <class T, class... Args> T *createSpline(const char *name, float duration, CCPointArray *points, Args... rest)
{
    // A null array or a failed base initialiser is refused, but an empty array passes, and update
    // then leaves the target alone. `rest` carries the tension, or nothing for the Catmull-Rom
    // classes.
    T *ret = new T();
    ret = autoreleasedOrNull(ret, ret->initWithDuration(duration, points, rest...));
    if (!ret)
        CCLog("%s::create: no control points, refused", name);
    return ret;
}

} // namespace

// ---- CCPointArray

CCPointArray::CCPointArray() : m_pControlPoints(new std::vector<CCPoint *>()) {}

CCPointArray::~CCPointArray()
{
    deletePoints();
    delete m_pControlPoints;
}

CCPointArray *CCPointArray::create(unsigned int capacity)
{
    CCPointArray *ret = new CCPointArray();
    return autoreleasedOrNull(ret, ret->initWithCapacity(capacity));
}

bool CCPointArray::initWithCapacity(unsigned int capacity)
{
    (void)capacity;
    deletePoints();
    return true;
}

void CCPointArray::addControlPoint(CCPoint controlPoint) { m_pControlPoints->push_back(new CCPoint(controlPoint)); }

void CCPointArray::insertControlPoint(CCPoint &controlPoint, unsigned int index)
{
    // An index equal to the count is allowed and appends.
    if (index > count()) {
        CCLog("CCPointArray::insertControlPoint: index %u beyond count %u, ignored", index, count());
        return;
    }
    m_pControlPoints->insert(m_pControlPoints->begin() + index, new CCPoint(controlPoint));
}

CCPoint CCPointArray::getControlPointAtIndex(unsigned int index)
{
    if (m_pControlPoints->empty()) {
        CCLog("CCPointArray::getControlPointAtIndex: the array is empty");
        return CCPointZero;
    }
    // An index past the end gives the last point: index 5 of 4 points reads point 3. The spline
    // update relies on this near the end of the path. The empty case is handled first because
    // count() - 1 would wrap around.
    index = std::min(index, count() - 1);
    return *(*m_pControlPoints)[index];
}

void CCPointArray::replaceControlPoint(CCPoint &controlPoint, unsigned int index)
{
    if (index >= count()) {
        CCLog("CCPointArray::replaceControlPoint: index %u out of range (count %u), ignored", index, count());
        return;
    }
    *(*m_pControlPoints)[index] = controlPoint;
}

void CCPointArray::removeControlPointAtIndex(unsigned int index)
{
    if (index >= count()) {
        CCLog("CCPointArray::removeControlPointAtIndex: index %u out of range (count %u), ignored", index,
              count());
        return;
    }
    // The list holds bare pointers, so erasing alone would leak the point.
    delete (*m_pControlPoints)[index];
    m_pControlPoints->erase(m_pControlPoints->begin() + index);
}

unsigned int CCPointArray::count() { return static_cast<unsigned int>(m_pControlPoints->size()); }

CCPointArray *CCPointArray::reverse()
{
    std::vector<CCPoint *> *reversed = new std::vector<CCPoint *>();
    reversed->reserve(m_pControlPoints->size());
    for (auto it = m_pControlPoints->rbegin(); it != m_pControlPoints->rend(); ++it)
        reversed->push_back(new CCPoint(**it));
    CCPointArray *ret = new CCPointArray();
    ret->setControlPoints(reversed);
    ret->autorelease();
    return ret;
}

void CCPointArray::reverseInline() { std::reverse(m_pControlPoints->begin(), m_pControlPoints->end()); }

std::vector<CCPoint *> *CCPointArray::getControlPoints() { return m_pControlPoints; }

// Takes ownership of the list and its points, so both must come from new; null just empties the
// array.
void CCPointArray::setControlPoints(std::vector<CCPoint *> *controlPoints)
{
    // Without this check the array would delete its own points and then its own list.
    if (controlPoints == m_pControlPoints)
        return;
    deletePoints();
    // The array's own list stays for its life (references to it never dangle): the points move into it.
    if (controlPoints) {
        m_pControlPoints->swap(*controlPoints);
        delete controlPoints;
    }
}

CCObject *CCPointArray::copyWithZone(CCZone *zone)
{
    CCPointArray *copy =
        (zone && zone->copyObject) ? static_cast<CCPointArray *>(zone->copyObject) : new CCPointArray();
    std::vector<CCPoint *> *points = new std::vector<CCPoint *>();
    points->reserve(m_pControlPoints->size());
    for (CCPoint *p : *m_pControlPoints)
        points->push_back(new CCPoint(*p));
    copy->setControlPoints(points);
    return copy;
}

void CCPointArray::deletePoints()
{
    for (CCPoint *p : *m_pControlPoints)
        delete p;
    m_pControlPoints->clear();
}

// ---- ccCardinalSplineAt

CCPoint ccCardinalSplineAt(CCPoint &p0, CCPoint &p1, CCPoint &p2, CCPoint &p3, float tension, float t)
{
    // Goes from p1 at t 0 to p2 at t 1, with p0 and p3 only bending the path. The weights add up
    // to 1: for t 0.5 and tension 0 they are -0.0625, 0.5625, 0.5625 and -0.0625, so x values 0,
    // 10, 20 and 30 give 15.
    float t2 = t * t;
    float t3 = t2 * t;
    // Tension 1 makes this 0, which removes p0 and p3 and leaves straight segments.
    float s = (1 - tension) / 2;

    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);

    float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return CCPoint(x, y);
}

// ---- CCCardinalSplineTo

CCCardinalSplineTo::CCCardinalSplineTo() : m_pPoints(nullptr), m_fDeltaT(0.0f), m_fTension(0.0f) {}

CCCardinalSplineTo::~CCCardinalSplineTo() { CC_SAFE_RELEASE(m_pPoints); }

CCCardinalSplineTo *CCCardinalSplineTo::create(float duration, CCPointArray *points, float tension)
{
    return createSpline<CCCardinalSplineTo>("CCCardinalSplineTo", duration, points, tension);
}

bool CCCardinalSplineTo::initWithDuration(float duration, CCPointArray *points, float tension)
{
    if (!points)
        return false;
    if (!CCActionInterval::initWithDuration(duration))
        return false;
    // The array is shared, not copied, so later changes to its points show up in a running action.
    setPoints(points);
    m_fTension = tension;
    return true;
}

void CCCardinalSplineTo::setPoints(CCPointArray *points)
{
    if (!points) {
        CCLog("CCCardinalSplineTo::setPoints: null points, ignored");
        return;
    }
    points->retain();
    CC_SAFE_RELEASE(m_pPoints);
    m_pPoints = points;
}

CCObject *CCCardinalSplineTo::copyWithZone(CCZone *zone)
{
    CCCardinalSplineTo *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_pPoints, m_fTension);
    return copy;
}

void CCCardinalSplineTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    unsigned int n = m_pPoints ? m_pPoints->count() : 0;
    if (n < 2)
        CCLog("CCCardinalSplineTo: %u control point(s), the spline needs two", n);
    // The share of the run each segment gets: five points give 0.25. Zero marks a path that is not
    // a curve, and update tests for it.
    m_fDeltaT = n >= 2 ? 1.0f / (n - 1) : 0.0f;
    m_previousPosition = target ? target->getPosition() : CCPointZero;
    m_accumulatedDiff = CCPointZero;
}

void CCCardinalSplineTo::update(float time)
{
    if (!m_pTarget || !m_pPoints)
        return;
    unsigned int n = m_pPoints->count();
    if (n == 0)
        return;

    CCPoint newPos;
    if (n < 2 || !(m_fDeltaT > 0)) {
        // Not a curve (the array had fewer than two points at start): hold the first point.
        newPos = m_pPoints->getControlPointAtIndex(0);
    } else {
        unsigned int p;
        float lt;
        // Five points at time 0.6 give q 2.4, so segment 2 with local time 0.4. Time 1 uses the
        // last index with local time 1; pp2 is then clamped to the last point, so the run ends on
        // it.
        if (time == 1) {
            p = n - 1;
            lt = 1;
        } else {
            // Times outside [0, 1] come from overshooting eases; keep the segment index in range and let
            // the local time extrapolate.
            float q = time / m_fDeltaT;
            // A negative q stays at segment 0, because converting a negative float to unsigned is
            // undefined.
            p = 0;
            if (q >= static_cast<float>(n - 1))
                p = n - 1;
            else if (q > 0)
                p = static_cast<unsigned int>(q);
            lt = (time - m_fDeltaT * p) / m_fDeltaT;
        }
        // The end points stand in for missing neighbours: index 0 here, and the clamp in
        // getControlPointAtIndex for p + 1 and p + 2.
        CCPoint pp0 = m_pPoints->getControlPointAtIndex(p == 0 ? 0 : p - 1);
        CCPoint pp1 = m_pPoints->getControlPointAtIndex(p);
        CCPoint pp2 = m_pPoints->getControlPointAtIndex(p + 1);
        CCPoint pp3 = m_pPoints->getControlPointAtIndex(p + 2);
        newPos = ccCardinalSplineAt(pp0, pp1, pp2, pp3, m_fTension, lt);
    }

    // Whatever moved the target since the last update keeps its share for the rest of the run.
    CCPoint diff = m_pTarget->getPosition() - m_previousPosition;
    // A push of (5, 0) from outside becomes an offset that is added to this and each later
    // position of the run.
    if (diff.x != 0 || diff.y != 0)
        m_accumulatedDiff = m_accumulatedDiff + diff;
    newPos = newPos + m_accumulatedDiff;

    updatePosition(newPos);
}

void CCCardinalSplineTo::updatePosition(CCPoint &newPos)
{
    m_pTarget->setPosition(newPos);
    // Must match the position just set, or the next update would take the difference for outside
    // movement.
    m_previousPosition = newPos;
}

CCActionInterval *CCCardinalSplineTo::reverse()
{
    if (!m_pPoints)
        return nullptr;
    return CCCardinalSplineTo::create(m_fDuration, m_pPoints->reverse(), m_fTension);
}

// ---- CCCardinalSplineBy

CCCardinalSplineBy::CCCardinalSplineBy() {}

CCCardinalSplineBy *CCCardinalSplineBy::create(float duration, CCPointArray *points, float tension)
{
    return createSpline<CCCardinalSplineBy>("CCCardinalSplineBy", duration, points, tension);
}

CCObject *CCCardinalSplineBy::copyWithZone(CCZone *zone) { return copyWithBase<CCCardinalSplineTo>(this, zone); }

void CCCardinalSplineBy::startWithTarget(CCNode *target)
{
    CCCardinalSplineTo::startWithTarget(target);
    m_startPosition = target ? target->getPosition() : CCPointZero;
}

CCActionInterval *CCCardinalSplineBy::reverse()
{
    if (!m_pPoints)
        return nullptr;
    // An empty array has no last index; count() - 1 would wrap around further down.
    if (m_pPoints->count() == 0)
        return CCCardinalSplineBy::create(m_fDuration, m_pPoints->reverse(), m_fTension);

    // Absolute points to steps between them (the first stays as it is).
    CCPointArray *steps = static_cast<CCPointArray *>(m_pPoints->copy());
    CCPoint previous = steps->getControlPointAtIndex(0);
    for (unsigned int i = 1; i < steps->count(); ++i) {
        CCPoint current = steps->getControlPointAtIndex(i);
        CCPoint diff = current - previous;
        steps->replaceControlPoint(diff, i);
        // Keeps the absolute value, since the array entry has just been overwritten with the step.
        previous = current;
    }

    CCPointArray *reversed = steps->reverse();
    // Drops the reference that copy() gave; `reversed` has its own points and is not affected.
    steps->release();

    // The first point moves to the front negated; then running sums of the negated steps.
    unsigned int last = reversed->count() - 1;
    // For x values 0, 10, 30 the steps are 0, 10, 20, and reversed 20, 10, 0. Moving the negated
    // first point to the front gives 0, 20, 10, and the running sums give 0, -20, -30: the way
    // back, measured from the old end.
    CCPoint p = -reversed->getControlPointAtIndex(last);
    reversed->removeControlPointAtIndex(last);
    reversed->insertControlPoint(p, 0);
    for (unsigned int i = 1; i < reversed->count(); ++i) {
        CCPoint abs = -reversed->getControlPointAtIndex(i) + p;
        reversed->replaceControlPoint(abs, i);
        p = abs;
    }
    return CCCardinalSplineBy::create(m_fDuration, reversed, m_fTension);
}

void CCCardinalSplineBy::updatePosition(CCPoint &newPos)
{
    // Control points are offsets from the start position, while m_previousPosition holds the
    // absolute result because update compares it with the node's position.
    CCPoint p = newPos + m_startPosition;
    m_pTarget->setPosition(p);
    m_previousPosition = p;
}

// ---- Catmull-Rom

CCCatmullRomTo *CCCatmullRomTo::create(float duration, CCPointArray *points)
{
    return createSpline<CCCatmullRomTo>("CCCatmullRomTo", duration, points);
}

bool CCCatmullRomTo::initWithDuration(float duration, CCPointArray *points)
{
    // Tension 0.5 gives a factor `s` of 0.25 in ccCardinalSplineAt.
    return CCCardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CCObject *CCCatmullRomTo::copyWithZone(CCZone *zone) { return copyWithBase<CCCardinalSplineTo>(this, zone); }

CCCatmullRomBy *CCCatmullRomBy::create(float duration, CCPointArray *points)
{
    return createSpline<CCCatmullRomBy>("CCCatmullRomBy", duration, points);
}

bool CCCatmullRomBy::initWithDuration(float duration, CCPointArray *points)
{
    return CCCardinalSplineBy::initWithDuration(duration, points, 0.5f);
}

CCObject *CCCatmullRomBy::copyWithZone(CCZone *zone) { return copyWithBase<CCCardinalSplineBy>(this, zone); }

} // namespace tern2d
