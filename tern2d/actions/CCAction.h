// Action bases (CCAction, CCFiniteTimeAction) and the two actions that sit directly on them:
// CCSpeed (time multiplier around an interval action) and CCFollow (keeps a node centred).
// Main thread only.
#pragma once

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {

class CCNode;
class CCActionInterval;

enum {
    // The tag of an action that has none.
    kCCActionTagInvalid = -1,
};

// Attached to one node at a time (its target, not retained), stepped once per frame, done when isDone().
class CCAction : public CCObject
{
public:
    CCAction();
    virtual ~CCAction();

    // Fills the zone's copy object, or a new CCAction when there is none, with this action's tag.
    virtual CCObject *copyWithZone(CCZone *zone);

    virtual bool isDone();
    // Sets both the original target and the target.
    virtual void startWithTarget(CCNode *target);
    // Clears the target; the original target is kept, so a manager can still find the action's list.
    virtual void stop();
    // Called once per frame with the frame's time step in seconds.
    virtual void step(float dt);
    // Progress callback: 0 at the start, 1 at the end.
    virtual void update(float time);

    CCNode *getTarget() const { return m_pTarget; }
    void setTarget(CCNode *target)
    {
        m_pTarget = target;
        m_bPlainTarget = false;
    }
    CCNode *getOriginalTarget() const { return m_pOriginalTarget; }
    void setOriginalTarget(CCNode *originalTarget) { m_pOriginalTarget = originalTarget; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

    // Whether this object's own class steps and finishes exactly as CCActionInterval does (neither step nor
    // isDone overridden), so that a per-frame caller may run that clock inline rather than through two
    // virtual calls. Known once the action has started; false before, and for any class not known to keep it.
    bool keepsIntervalClock() const { return m_uClock == kIntervalClock; }

protected:
    enum : unsigned char { kClockUnknown, kIntervalClock, kOwnClock };

    CCNode *m_pOriginalTarget; // the node the action was last started on; not retained
    CCNode *m_pTarget;         // set while running; not retained
    int m_nTag;
    unsigned char m_uClock; // decided from the exact class at the first start of an interval action
    // Set by the moves and rotations at their start when the target's exact class keeps CCNode's own position
    // and rotation setters, which they then call without the virtual call; cleared whenever the target changes.
    bool m_bPlainTarget;

private:
    CCAction(const CCAction &) = delete;
    CCAction &operator=(const CCAction &) = delete;
};

// An action with a duration in seconds and, where meaningful, a reverse.
class CCFiniteTimeAction : public CCAction
{
public:
    CCFiniteTimeAction() : m_fDuration(0.0f) {}
    virtual ~CCFiniteTimeAction() {}

    float getDuration() const { return m_fDuration; }
    // Stored as given: the zero-duration guard applies only in initWithDuration.
    void setDuration(float duration) { m_fDuration = duration; }

    // A new autoreleased action that mirrors this one, or null when the class has no reverse.
    virtual CCFiniteTimeAction *reverse();

protected:
    float m_fDuration;
};

// Runs an interval action with its time steps multiplied by a speed (0 holds it, 2 runs it twice as fast).
class CCSpeed : public CCAction
{
public:
    CCSpeed();
    virtual ~CCSpeed();

    // Null (and a logged refusal) when action is null.
    static CCSpeed *create(CCActionInterval *action, float speed);
    bool initWithAction(CCActionInterval *action, float speed);

    float getSpeed() const { return m_fSpeed; }
    void setSpeed(float speed) { m_fSpeed = speed; }

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void stop();
    virtual void step(float dt);
    virtual bool isDone();
    // A CCSpeed around the inner action's reverse with the same speed; null when the inner action has
    // no reverse.
    virtual CCSpeed *reverse();

protected:
    float m_fSpeed;
    CCActionInterval *m_pInnerAction; // retained
};

// Moves its target so that the followed node stays at the centre of the screen, optionally keeping the
// screen inside a world rectangle.
class CCFollow : public CCAction
{
public:
    CCFollow();
    virtual ~CCFollow();

    // The zero rectangle means no boundary. Null (and a logged refusal) when followedNode is null.
    static CCFollow *create(CCNode *followedNode, const CCRect &worldRect = CCRectZero);
    bool initWithTarget(CCNode *followedNode, const CCRect &worldRect = CCRectZero);

    bool isBoundarySet() const { return m_bBoundarySet; }
    // The name as scripts know it.
    void setBoudarySet(bool value) { m_bBoundarySet = value; }

    virtual CCObject *copyWithZone(CCZone *zone);
    // dt is not used: the position depends only on where the followed node is.
    virtual void step(float dt);
    // Done once the followed node is no longer running (it left the running scene).
    virtual bool isDone();
    virtual void stop();

protected:
    CCNode *m_pobFollowedNode; // retained
    bool m_bBoundarySet;
    bool m_bBoundaryFullyCovered;
    CCPoint m_obHalfScreenSize;
    CCPoint m_obFullScreenSize;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fTopBoundary;
    float m_fBottomBoundary;
};

} // namespace tern2d
