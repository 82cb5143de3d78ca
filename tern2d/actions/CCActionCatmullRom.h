// Spline actions: move a node along a cardinal spline (or its tension-0.5 case, Catmull-Rom) through
// the control points of a CCPointArray. Main thread only.
#pragma once

#include <vector>

#include "actions/CCActionInterval.h"
#include "cocoa/CCGeometry.h"

namespace tern2d {

// An owned, ordered list of separately allocated points; duplicates allowed. Operations with an index
// out of range are refused with a log line and change nothing.
class CCPointArray : public CCObject
{
public:
    CCPointArray();
    virtual ~CCPointArray();

    // Autoreleased and empty; the capacity is only a hint and is not used.
    static CCPointArray *create(unsigned int capacity);
    // Empties the array.
    bool initWithCapacity(unsigned int capacity);

    void addControlPoint(CCPoint controlPoint);
    // Inserts before index; index == count() appends.
    void insertControlPoint(CCPoint &controlPoint, unsigned int index);
    // The point at min(index, count() - 1); the zero point (logged) when the array is empty.
    CCPoint getControlPointAtIndex(unsigned int index);
    void replaceControlPoint(CCPoint &controlPoint, unsigned int index);
    void removeControlPointAtIndex(unsigned int index);
    unsigned int count();

    // A new autoreleased array with copies of the points in reverse order.
    CCPointArray *reverse();
    void reverseInline();

    // The array's own list: the same list for the array's whole life.
    std::vector<CCPoint *> *getControlPoints();
    // Deletes the held points, moves the points of `controlPoints` into the array's own list and deletes
    // `controlPoints` (null means empty).
    void setControlPoints(std::vector<CCPoint *> *controlPoints);

    // A new array owned by the caller, with copies of all points.
    virtual CCObject *copyWithZone(CCZone *zone);

private:
    void deletePoints();

    std::vector<CCPoint *> *m_pControlPoints; // owned, points owned
};

// The point at t of the cardinal spline segment from p1 (t = 0) to p2 (t = 1); p0 and p3 are the
// neighbours. Single precision.
CCPoint ccCardinalSplineAt(CCPoint &p0, CCPoint &p1, CCPoint &p2, CCPoint &p3, float tension, float t);

// Moves the target through absolute points. Moves made to the target by anything else while it runs
// are kept: they accumulate and are added to every later position.
class CCCardinalSplineTo : public CCActionInterval
{
public:
    CCCardinalSplineTo();
    virtual ~CCCardinalSplineTo();

    // Null (logged) when points is null.
    static CCCardinalSplineTo *create(float duration, CCPointArray *points, float tension);
    // Retains the points (releasing any held before); false for null points.
    bool initWithDuration(float duration, CCPointArray *points, float tension);

    CCPointArray *getPoints() { return m_pPoints; }
    // Retains the new array and releases the old; null is refused.
    void setPoints(CCPointArray *points);
    float getTension() const { return m_fTension; }

    // Copies share the point array.
    virtual CCObject *copyWithZone(CCZone *zone);
    // The segment time comes from the point count at start. With fewer than two points the action moves
    // nothing, except that a single point places the target there.
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
    // Places the target at the computed position.
    virtual void updatePosition(CCPoint &newPos);

protected:
    CCPointArray *m_pPoints; // retained
    float m_fDeltaT;         // normalised time of one segment
    float m_fTension;
    CCPoint m_previousPosition;
    CCPoint m_accumulatedDiff;
};

// Moves the target through points relative to where it started.
class CCCardinalSplineBy : public CCCardinalSplineTo
{
public:
    CCCardinalSplineBy();

    static CCCardinalSplineBy *create(float duration, CCPointArray *points, float tension);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    // The same path run backwards, relative to where the forward run ended.
    virtual CCActionInterval *reverse();
    virtual void updatePosition(CCPoint &newPos);

protected:
    CCPoint m_startPosition;
};

// A cardinal spline with tension 0.5 through absolute points.
class CCCatmullRomTo : public CCCardinalSplineTo
{
public:
    static CCCatmullRomTo *create(float duration, CCPointArray *points);
    bool initWithDuration(float duration, CCPointArray *points);
    virtual CCObject *copyWithZone(CCZone *zone);
};

// A cardinal spline with tension 0.5 through points relative to the start.
class CCCatmullRomBy : public CCCardinalSplineBy
{
public:
    static CCCatmullRomBy *create(float duration, CCPointArray *points);
    bool initWithDuration(float duration, CCPointArray *points);
    virtual CCObject *copyWithZone(CCZone *zone);
};

} // namespace tern2d
