// Actions spread over a duration: the interval base, the composites that build timelines out of other
// actions, and the actions that animate one property of a node (position, rotation, skew, scale,
// visibility, opacity, colour). Main thread only. Defined by family: the base and the actions that only
// keep time in CCActionInterval.cpp, the composites in CCActionIntervalComposite.cpp, the moves,
// rotations, skews and scales in CCActionIntervalTransform.cpp, the blinks, fades, tints and frame
// animation in CCActionIntervalVisual.cpp.
#pragma once

#include <cfloat>
#include <vector>

#include "actions/CCAction.h"
#include "cocoa/CCGeometry.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCArray;

// Base of the actions spread over a duration: turns elapsed seconds into update(t), t in [0, 1].
class CCActionInterval : public CCFiniteTimeAction
{
public:
    CCActionInterval();
    virtual ~CCActionInterval() {}

    // A bare interval action of duration d (its update does nothing), autoreleased.
    static CCActionInterval *create(float d);
    // A duration of exactly 0 becomes 2^-23, so that progress never divides by zero.
    bool initWithDuration(float d);

    float getElapsed() const { return m_elapsed; }
    // Actions without an amplitude ignore the rate and answer 0. Virtual so that an amplitude wrapper
    // holding a CCActionInterval* reaches the rate of the effect it wraps.
    virtual void setAmplitudeRate(float amp);
    virtual float getAmplitudeRate();

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual bool isDone();
    // The first step after a start calls update(0) whatever dt is; later steps add dt to elapsed.
    virtual void step(float dt);
    // Decides keepsIntervalClock() on the first start, when the object's class is final.
    virtual void startWithTarget(CCNode *target);
    // No reverse at this level: null.
    virtual CCActionInterval *reverse();

    // This class's step and isDone, inline, for callers that checked keepsIntervalClock().
    void stepClock(float dt)
    {
        if (m_bFirstTick) {
            m_bFirstTick = false;
            m_elapsed = 0.0f;
        } else {
            m_elapsed += dt;
        }
        // The divisor guard covers a duration set to 0 (or below) after initialisation. A comparison rather
        // than fmax, which is a library call on the per-frame path.
        float t = m_elapsed / (m_fDuration > FLT_EPSILON ? m_fDuration : FLT_EPSILON);
        // Clamped into [0, 1] with NaN taken as 1 and -0 as +0, in two selects without branches: a NaN fails
        // the first comparison, -0 the second.
        t = t < 1.0f ? t : 1.0f;
        t = t > 0.0f ? t : 0.0f;
        update(t);
    }
    bool clockDone() const { return m_elapsed >= m_fDuration; }

protected:
    float m_elapsed;
    bool m_bFirstTick;
};

// An action's step and isDone, run inline when its class keeps the interval clock.
inline void stepAction(CCAction *action, float dt)
{
    if (action->keepsIntervalClock())
        static_cast<CCActionInterval *>(action)->stepClock(dt);
    else
        action->step(dt);
}
inline bool actionDone(CCAction *action)
{
    return action->keepsIntervalClock() ? static_cast<CCActionInterval *>(action)->clockDone() : action->isDone();
}

// ---------------------------------------------------------------------------------------------------
// Composites. They drive their inner actions through update(t), except CCRepeatForever, which steps
// its inner action. Every factory refuses a missing inner action with a log line and answers null, and
// a reverse answers null when an inner action has no reverse.

// Two actions one after the other; the longer list forms fold from the left: ((a, b), c), ...
class CCSequence : public CCActionInterval
{
public:
    CCSequence();
    virtual ~CCSequence();

    static CCSequence *createWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two);
    // A null-terminated list. A single action is paired with an ExtraAction; a null first action gives null.
    static CCSequence *create(CCFiniteTimeAction *first, ...);
    // Null for a null or empty array or one holding anything but finite-time actions.
    static CCSequence *create(CCArray *actions);
    bool initWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void stop();
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    // Moves to the other action (or starts the first): the previous one is finished or rewound first.
    __attribute__((noinline)) void switchTo(int found, float local);

    CCFiniteTimeAction *m_pActions[2]; // retained
    float m_split;                     // the first action's share of the total duration, set at start
    int m_last;                        // -1 none yet, else the action that received the previous update
};

// Two actions side by side; the shorter one is padded with a delay so that both last as long as the spawn.
class CCSpawn : public CCActionInterval
{
public:
    CCSpawn();
    virtual ~CCSpawn();

    static CCSpawn *createWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two);
    // Folded from the left like CCSequence::create, with the same single-action pairing and null results.
    static CCSpawn *create(CCFiniteTimeAction *first, ...);
    static CCSpawn *create(CCArray *actions);
    bool initWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void stop();
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    CCFiniteTimeAction *m_pOne; // retained
    CCFiniteTimeAction *m_pTwo; // retained
};

// Runs an action a fixed number of rounds.
class CCRepeat : public CCActionInterval
{
public:
    CCRepeat();
    virtual ~CCRepeat();

    static CCRepeat *create(CCFiniteTimeAction *action, unsigned int times);
    // An instant action only runs at round boundaries, so it runs times - 1 times (never below 0).
    bool initWithAction(CCFiniteTimeAction *action, unsigned int times);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void stop();
    virtual void update(float t);
    virtual bool isDone();
    virtual CCActionInterval *reverse();

protected:
    // The normalised time at which the round after `total` rounds ends.
    void advanceSplit();

    unsigned int m_uTimes;    // stored count of rounds
    unsigned int m_uTotal;    // rounds completed
    float m_fNextDt;          // normalised time at which the current round ends
    bool m_bActionInstant;
    CCFiniteTimeAction *m_pInnerAction; // retained
    unsigned int m_uRequested; // the count the repeat was created with, for copies and reverses
};

// Runs an interval action again and again; never done.
class CCRepeatForever : public CCActionInterval
{
public:
    CCRepeatForever();
    virtual ~CCRepeatForever();

    static CCRepeatForever *create(CCActionInterval *action);
    bool initWithAction(CCActionInterval *action);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    // Steps the inner action; when it finishes, restarts it and carries the overshoot into the new round.
    virtual void step(float dt);
    virtual bool isDone();
    virtual CCActionInterval *reverse();

protected:
    CCActionInterval *m_pInnerAction; // retained
};

// Runs an action backwards in time: update(t) drives it at 1 - t.
class CCReverseTime : public CCActionInterval
{
public:
    CCReverseTime();
    virtual ~CCReverseTime();

    static CCReverseTime *create(CCFiniteTimeAction *action);
    bool initWithAction(CCFiniteTimeAction *action);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void stop();
    virtual void update(float t);
    // An autoreleased copy of the action it wraps.
    virtual CCActionInterval *reverse();

protected:
    CCFiniteTimeAction *m_pOther; // retained
};

// Runs an action on another node (the forced target) while itself being run on any node.
class CCTargetedAction : public CCActionInterval
{
public:
    CCTargetedAction();
    virtual ~CCTargetedAction();

    // The target may be null (the action then runs without a node); the action may not.
    static CCTargetedAction *create(CCNode *target, CCFiniteTimeAction *action);
    bool initWithTarget(CCNode *target, CCFiniteTimeAction *action);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void stop();
    virtual void update(float t);

    virtual CCNode *getForcedTarget() { return m_pForcedTarget; }
    // Retains the new node and releases the old one.
    virtual void setForcedTarget(CCNode *target);

protected:
    CCNode *m_pForcedTarget;       // retained, may be null
    CCFiniteTimeAction *m_pAction; // retained
};

// Fills time and does nothing.
class CCDelayTime : public CCActionInterval
{
public:
    static CCDelayTime *create(float d);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float t);
    virtual CCActionInterval *reverse();
};

// The zero-length partner of a sequence or spawn built from a single action.
class ExtraAction : public CCFiniteTimeAction
{
public:
    static ExtraAction *create();

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual ExtraAction *reverse();
    virtual void update(float time);
    virtual void step(float dt);
    virtual bool isDone();
};

// ---------------------------------------------------------------------------------------------------
// Moves. They are stackable: whatever else moved the node since the previous update (another move,
// or code setting its position) is kept, so two moves running together add up.

class CCMoveBy : public CCActionInterval
{
public:
    static CCMoveBy *create(float duration, const CCPoint &delta);
    bool initWithDuration(float duration, const CCPoint &delta);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    CCPoint m_positionDelta;
    CCPoint m_startPosition;
    CCPoint m_previousPosition;
};

// The delta is taken at every start from the node's position to the end position; (0, 0) before.
class CCMoveTo : public CCMoveBy
{
public:
    static CCMoveTo *create(float duration, const CCPoint &position);
    bool initWithDuration(float duration, const CCPoint &position);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);

protected:
    CCPoint m_endPosition;
};

class CCJumpBy : public CCActionInterval
{
public:
    CCJumpBy();

    static CCJumpBy *create(float duration, const CCPoint &delta, float height, unsigned int jumps);
    bool initWithDuration(float duration, const CCPoint &delta, float height, unsigned int jumps);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    CCPoint m_startPosition;
    CCPoint m_delta;
    float m_height;
    unsigned int m_nJumps;
    CCPoint m_previousPos;
};

// Lands on the destination: the delta is recomputed from the node's position at every start (before
// the first start it is the destination itself).
class CCJumpTo : public CCJumpBy
{
public:
    static CCJumpTo *create(float duration, const CCPoint &position, float height, unsigned int jumps);
    bool initWithDuration(float duration, const CCPoint &position, float height, unsigned int jumps);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);

protected:
    CCPoint m_destination;
};

// A cubic Bezier curve: the end point and two control points.
struct ccBezierConfig
{
    CCPoint endPosition;
    CCPoint controlPoint_1;
    CCPoint controlPoint_2;
};

// Follows a curve from the node's start position; the configuration is relative to that start.
class CCBezierBy : public CCActionInterval
{
public:
    static CCBezierBy *create(float duration, const ccBezierConfig &config);
    bool initWithDuration(float duration, const ccBezierConfig &config);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    ccBezierConfig m_sConfig;
    CCPoint m_startPosition;
    CCPoint m_previousPosition;
};

// The configuration is absolute; the relative one is recomputed at every start (all zero before).
class CCBezierTo : public CCBezierBy
{
public:
    static CCBezierTo *create(float duration, const ccBezierConfig &config);
    bool initWithDuration(float duration, const ccBezierConfig &config);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);

protected:
    ccBezierConfig m_sToConfig;
};

// ---------------------------------------------------------------------------------------------------
// Rotation, skew and scale.

// Turns the shorter way round to an angle (degrees, clockwise).
class CCRotateTo : public CCActionInterval
{
public:
    CCRotateTo();

    static CCRotateTo *create(float duration, float angle);
    bool initWithDuration(float duration, float angle);
    virtual bool initWithDuration(float duration, float angleX, float angleY);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);

protected:
    float m_fDstAngleX;
    float m_fStartAngleX;
    float m_fDiffAngleX;
    float m_fDstAngleY;
    float m_fStartAngleY;
    float m_fDiffAngleY;
};

class CCRotateBy : public CCActionInterval
{
public:
    CCRotateBy();

    static CCRotateBy *create(float duration, float angle);
    static CCRotateBy *create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angle);
    bool initWithDuration(float duration, float angleX, float angleY);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    float m_fAngleX;
    float m_fStartAngleX;
    float m_fAngleY;
    float m_fStartAngleY;
};

// Skews to end values (degrees). The start skew X is reduced modulo 180, the start skew Y modulo 360.
class CCSkewTo : public CCActionInterval
{
public:
    CCSkewTo();

    static CCSkewTo *create(float duration, float sx, float sy);
    // End skews here; the amounts in CCSkewBy.
    virtual bool initWithDuration(float duration, float sx, float sy);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);

protected:
    float m_fSkewX; // the amounts of a skew-by
    float m_fSkewY;
    float m_fStartSkewX;
    float m_fStartSkewY;
    float m_fEndSkewX;
    float m_fEndSkewY;
    float m_fDeltaX;
    float m_fDeltaY;
};

class CCSkewBy : public CCSkewTo
{
public:
    static CCSkewBy *create(float duration, float deltaSkewX, float deltaSkewY);
    virtual bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual CCActionInterval *reverse();
};

class CCScaleTo : public CCActionInterval
{
public:
    CCScaleTo();

    static CCScaleTo *create(float duration, float scale);
    static CCScaleTo *create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);

protected:
    float m_fStartScaleX;
    float m_fStartScaleY;
    float m_fEndScaleX;
    float m_fEndScaleY;
    float m_fDeltaX;
    float m_fDeltaY;
};

// Multiplies the node's scale by the factors.
class CCScaleBy : public CCScaleTo
{
public:
    static CCScaleBy *create(float duration, float scale);
    static CCScaleBy *create(float duration, float scaleX, float scaleY);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    // Scales by the inverse factors; null when a factor is 0, which has no inverse.
    virtual CCActionInterval *reverse();
};

// ---------------------------------------------------------------------------------------------------
// Visibility, opacity and colour. Fade and tint act only on nodes with colour and opacity
// (CCRGBAProtocol) and leave other nodes alone. Values are computed as floats, truncated toward zero and
// stored as their low 8 bits, so a tint-by beyond 0-255 wraps.

// Hidden for the first half and visible for the second half of each of `times` slices; the node gets its
// original visibility back when the action stops.
class CCBlink : public CCActionInterval
{
public:
    CCBlink();

    static CCBlink *create(float duration, unsigned int times);
    bool initWithDuration(float duration, unsigned int times);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void stop();
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    unsigned int m_nTimes;
    bool m_bOriginalState;
};

// Opacity from 0 to 255.
class CCFadeIn : public CCActionInterval
{
public:
    static CCFadeIn *create(float d);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float t);
    virtual CCActionInterval *reverse();
};

// Opacity from 255 to 0.
class CCFadeOut : public CCActionInterval
{
public:
    static CCFadeOut *create(float d);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float t);
    virtual CCActionInterval *reverse();
};

// Opacity from the node's own to a given value.
class CCFadeTo : public CCActionInterval
{
public:
    CCFadeTo();

    static CCFadeTo *create(float duration, GLubyte opacity);
    bool initWithDuration(float duration, GLubyte opacity);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);

protected:
    GLubyte m_toOpacity;
    GLubyte m_fromOpacity;
};

class CCTintTo : public CCActionInterval
{
public:
    static CCTintTo *create(float duration, GLubyte red, GLubyte green, GLubyte blue);
    bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);

protected:
    ccColor3B m_to;
    ccColor3B m_from;
};

// Adds signed deltas to the node's colour channels.
class CCTintBy : public CCActionInterval
{
public:
    CCTintBy();

    static CCTintBy *create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);
    bool initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float t);
    virtual CCActionInterval *reverse();

protected:
    GLshort m_deltaR;
    GLshort m_deltaG;
    GLshort m_deltaB;
    GLshort m_fromR;
    GLshort m_fromG;
    GLshort m_fromB;
};

// ---------------------------------------------------------------------------------------------------
// Frame animation.

class CCAnimation;
class CCSpriteFrame;

// Plays a frame animation on a sprite: each frame is shown from its split time (its start as a share of
// one pass) on, pass after pass for the animation's loops. A target that is not a sprite is left alone.
class CCAnimate : public CCActionInterval
{
public:
    CCAnimate();
    virtual ~CCAnimate();

    // Null for a null animation.
    static CCAnimate *create(CCAnimation *animation);
    // False for a null animation. Duration = one pass x loops.
    bool initWithAnimation(CCAnimation *animation);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    // Puts the sprite's earlier frame back when the animation asks for it.
    virtual void stop();
    virtual void update(float t);
    // The frames from last to first (copies), with the same timing, loops and restore setting.
    virtual CCActionInterval *reverse();

    virtual CCAnimation *getAnimation() { return m_pAnimation; }
    // Retains the new animation and releases the old one; the split times stay those of the animation
    // the action was made with.
    virtual void setAnimation(CCAnimation *animation);

protected:
    CCAnimation *m_pAnimation;     // retained
    std::vector<float> m_splitTimes; // one per frame, in [0, 1]
    int m_nNextFrame;
    CCSpriteFrame *m_pOrigFrame;   // retained while the animation restores it
    unsigned int m_uExecutedLoops;
};

} // namespace tern2d
