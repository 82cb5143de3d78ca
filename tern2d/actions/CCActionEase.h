// Easing actions: wrappers that run one inner interval action over the same duration but pass its
// update a time bent through a curve. Curves compute in single precision. Main thread only.
#pragma once

#include "actions/CCActionInterval.h"

namespace tern2d {

// The pass-through wrapper and the base of every curve. The inner action is started, updated and stopped
// only through the wrapper; it never runs in an action manager itself.
class CCActionEase : public CCActionInterval
{
public:
    CCActionEase();
    virtual ~CCActionEase();

    // Null (logged) when action is null.
    static CCActionEase *create(CCActionInterval *action);
    // Takes the inner action's duration and retains it (releasing one held before); false for null.
    bool initWithAction(CCActionInterval *action);

    // Keeps the tag (the copy goes through the interval copy); the subclasses' copies do not.
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    // Stops the inner action before the wrapper's own target is cleared.
    virtual void stop();
    virtual void update(float time);
    // Wraps the inner action's reverse; null when the inner action has none.
    virtual CCActionInterval *reverse();
    virtual CCActionInterval *getInnerAction();

protected:
    CCActionInterval *m_pInner; // retained
};

// A wrapper with a rate; passes time through unchanged.
class CCEaseRateAction : public CCActionEase
{
public:
    CCEaseRateAction() : m_fRate(0.0f) {}

    static CCEaseRateAction *create(CCActionInterval *action, float rate);
    using CCActionEase::initWithAction;
    bool initWithAction(CCActionInterval *action, float rate);

    float getRate() const { return m_fRate; }
    void setRate(float rate) { m_fRate = rate; }

    virtual CCObject *copyWithZone(CCZone *zone);
    // Rate 1/rate around the reversed inner action.
    virtual CCActionInterval *reverse();

protected:
    float m_fRate;
};

// t^rate.
class CCEaseIn : public CCEaseRateAction
{
public:
    static CCEaseIn *create(CCActionInterval *action, float rate);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

// t^(1/rate).
class CCEaseOut : public CCEaseRateAction
{
public:
    static CCEaseOut *create(CCActionInterval *action, float rate);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

// Ease in over the first half, out over the second; its reverse keeps the rate.
class CCEaseInOut : public CCEaseRateAction
{
public:
    static CCEaseInOut *create(CCActionInterval *action, float rate);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseExponentialIn : public CCActionEase
{
public:
    static CCEaseExponentialIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseExponentialOut : public CCActionEase
{
public:
    static CCEaseExponentialOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseExponentialInOut : public CCActionEase
{
public:
    static CCEaseExponentialInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseSineIn : public CCActionEase
{
public:
    static CCEaseSineIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseSineOut : public CCActionEase
{
public:
    static CCEaseSineOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseSineInOut : public CCActionEase
{
public:
    static CCEaseSineInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

// A wrapper with a period; passes time through unchanged and has no reverse (its subclasses do).
class CCEaseElastic : public CCActionEase
{
public:
    CCEaseElastic() : m_fPeriod(0.3f) {}

    static CCEaseElastic *create(CCActionInterval *action, float period);
    using CCActionEase::initWithAction;
    bool initWithAction(CCActionInterval *action, float period);

    float getPeriod() const { return m_fPeriod; }
    void setPeriod(float period) { m_fPeriod = period; }

    virtual CCObject *copyWithZone(CCZone *zone);
    // Null: the plain elastic wrapper has no reverse.
    virtual CCActionInterval *reverse();

protected:
    float m_fPeriod;
};

class CCEaseElasticIn : public CCEaseElastic
{
public:
    static CCEaseElasticIn *create(CCActionInterval *action, float period);
    // Period 0.3.
    static CCEaseElasticIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseElasticOut : public CCEaseElastic
{
public:
    static CCEaseElasticOut *create(CCActionInterval *action, float period);
    // Period 0.3.
    static CCEaseElasticOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseElasticInOut : public CCEaseElastic
{
public:
    static CCEaseElasticInOut *create(CCActionInterval *action, float period);
    // Period 0.3.
    static CCEaseElasticInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    // A period of 0 is replaced by 0.45 on the first update strictly between 0 and 1, and stays so.
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

// The bounce curve's home; passes time through unchanged and reverses to itself.
class CCEaseBounce : public CCActionEase
{
public:
    static CCEaseBounce *create(CCActionInterval *action);
    // Four parabolic arches: 0 at 0, exactly 1 at 1.
    float bounceTime(float time);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual CCActionInterval *reverse();
};

class CCEaseBounceIn : public CCEaseBounce
{
public:
    static CCEaseBounceIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseBounceOut : public CCEaseBounce
{
public:
    static CCEaseBounceOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseBounceInOut : public CCEaseBounce
{
public:
    static CCEaseBounceInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

// Pulls back before moving (overshoot 1.70158).
class CCEaseBackIn : public CCActionEase
{
public:
    static CCEaseBackIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseBackOut : public CCActionEase
{
public:
    static CCEaseBackOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

class CCEaseBackInOut : public CCActionEase
{
public:
    static CCEaseBackInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCActionInterval *reverse();
};

} // namespace tern2d
