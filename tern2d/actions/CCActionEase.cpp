#include "actions/CCActionEase.h"

#include <cmath>

#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

namespace {

const float kPi = 3.1415927f;
const float kPiOver2 = 1.5707964f;
const float kTwoPi = kPi * 2.0f;
const float kBackOvershoot = 1.70158f;
const float kDefaultPeriod = 0.3f;

// An autoreleased T around `inner`, or null (logged) when there is no inner action.
template <class T> T *makeEase(CCActionInterval *inner, const char *name)
{
    T *ret = new T();
    if (!ret->initWithAction(inner)) {
        ret->release();
        CCLog("%s::create: no inner action, refused", name);
        return nullptr;
    }
    ret->autorelease();
    return ret;
}

template <class T> T *makeRateEase(CCActionInterval *inner, float rate, const char *name)
{
    T *ret = makeEase<T>(inner, name);
    if (ret)
        ret->setRate(rate);
    return ret;
}

template <class T> T *makePeriodEase(CCActionInterval *inner, float period, const char *name)
{
    T *ret = makeEase<T>(inner, name);
    if (ret)
        ret->setPeriod(period);
    return ret;
}

// The object a subclass is filling, or a new T.
template <class T> T *copyTarget(CCZone *zone)
{
    return (zone && zone->copyObject) ? static_cast<T *>(zone->copyObject) : new T();
}

// Fills a subclass copy: a copy of the inner action and nothing of the base levels, so the tag is the
// default one.
template <class T> CCObject *copyEase(CCZone *zone, CCActionInterval *inner)
{
    T *copy = copyTarget<T>(zone);
    copy->initWithAction(autoreleasedCopy(inner));
    return copy;
}

// The inner action's reverse, or null when there is none to wrap.
CCActionInterval *innerReverse(CCActionInterval *inner)
{
    return inner ? inner->reverse() : nullptr;
}

} // namespace

// ---- CCActionEase

CCActionEase::CCActionEase() : m_pInner(nullptr) {}

CCActionEase::~CCActionEase() { CC_SAFE_RELEASE(m_pInner); }

CCActionEase *CCActionEase::create(CCActionInterval *action)
{
    return makeEase<CCActionEase>(action, "CCActionEase");
}

bool CCActionEase::initWithAction(CCActionInterval *action)
{
    if (!action)
        return false;
    if (!initWithDuration(action->getDuration()))
        return false;
    // Releasing a previously held inner action keeps a second init from leaking it.
    action->retain();
    CC_SAFE_RELEASE(m_pInner);
    m_pInner = action;
    return true;
}

CCObject *CCActionEase::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCActionEase *copy;
    if (zone && zone->copyObject) {
        copy = static_cast<CCActionEase *>(zone->copyObject);
    } else {
        copy = new CCActionEase();
        ownZone.copyObject = copy;
        zone = &ownZone;
    }
    CCActionInterval::copyWithZone(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner));
    return copy;
}

void CCActionEase::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (m_pInner)
        m_pInner->startWithTarget(m_pTarget);
}

void CCActionEase::stop()
{
    if (m_pInner)
        m_pInner->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float time)
{
    if (m_pInner)
        m_pInner->update(time);
}

CCActionInterval *CCActionEase::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCActionEase::create(rev) : nullptr;
}

CCActionInterval *CCActionEase::getInnerAction() { return m_pInner; }

// ---- CCEaseRateAction

CCEaseRateAction *CCEaseRateAction::create(CCActionInterval *action, float rate)
{
    return makeRateEase<CCEaseRateAction>(action, rate, "CCEaseRateAction");
}

bool CCEaseRateAction::initWithAction(CCActionInterval *action, float rate)
{
    if (!CCActionEase::initWithAction(action))
        return false;
    m_fRate = rate;
    return true;
}

CCObject *CCEaseRateAction::copyWithZone(CCZone *zone)
{
    CCEaseRateAction *copy = copyTarget<CCEaseRateAction>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fRate);
    return copy;
}

CCActionInterval *CCEaseRateAction::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseRateAction::create(rev, 1 / m_fRate) : nullptr;
}

// ---- CCEaseIn, CCEaseOut, CCEaseInOut

CCEaseIn *CCEaseIn::create(CCActionInterval *action, float rate)
{
    return makeRateEase<CCEaseIn>(action, rate, "CCEaseIn");
}

CCObject *CCEaseIn::copyWithZone(CCZone *zone)
{
    CCEaseIn *copy = copyTarget<CCEaseIn>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fRate);
    return copy;
}

void CCEaseIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(powf(time, m_fRate));
}

CCActionInterval *CCEaseIn::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseIn::create(rev, 1 / m_fRate) : nullptr;
}

CCEaseOut *CCEaseOut::create(CCActionInterval *action, float rate)
{
    return makeRateEase<CCEaseOut>(action, rate, "CCEaseOut");
}

CCObject *CCEaseOut::copyWithZone(CCZone *zone)
{
    CCEaseOut *copy = copyTarget<CCEaseOut>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fRate);
    return copy;
}

void CCEaseOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(powf(time, 1 / m_fRate));
}

CCActionInterval *CCEaseOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseOut::create(rev, 1 / m_fRate) : nullptr;
}

CCEaseInOut *CCEaseInOut::create(CCActionInterval *action, float rate)
{
    return makeRateEase<CCEaseInOut>(action, rate, "CCEaseInOut");
}

CCObject *CCEaseInOut::copyWithZone(CCZone *zone)
{
    CCEaseInOut *copy = copyTarget<CCEaseInOut>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fRate);
    return copy;
}

void CCEaseInOut::update(float time)
{
    if (!m_pInner)
        return;
    float u = time * 2;
    if (u < 1)
        m_pInner->update(0.5f * powf(u, m_fRate));
    else
        m_pInner->update(1.0f - 0.5f * powf(2 - u, m_fRate));
}

CCActionInterval *CCEaseInOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseInOut::create(rev, m_fRate) : nullptr;
}

// ---- exponential

CCEaseExponentialIn *CCEaseExponentialIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseExponentialIn>(action, "CCEaseExponentialIn");
}

CCObject *CCEaseExponentialIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseExponentialIn>(zone, m_pInner); }

void CCEaseExponentialIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(time == 0 ? 0 : exp2f(10 * (time - 1)) - 0.001f);
}

CCActionInterval *CCEaseExponentialIn::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseExponentialOut::create(rev) : nullptr;
}

CCEaseExponentialOut *CCEaseExponentialOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseExponentialOut>(action, "CCEaseExponentialOut");
}

CCObject *CCEaseExponentialOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseExponentialOut>(zone, m_pInner); }

void CCEaseExponentialOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(time == 1 ? 1 : 1 - exp2f(-10 * time));
}

CCActionInterval *CCEaseExponentialOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseExponentialIn::create(rev) : nullptr;
}

CCEaseExponentialInOut *CCEaseExponentialInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseExponentialInOut>(action, "CCEaseExponentialInOut");
}

CCObject *CCEaseExponentialInOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseExponentialInOut>(zone, m_pInner);
}

void CCEaseExponentialInOut::update(float time)
{
    if (!m_pInner)
        return;
    float u = time * 2;
    if (u < 1)
        m_pInner->update(0.5f * exp2f(10 * (u - 1)));
    else
        m_pInner->update(0.5f * (2 - exp2f(-10 * (u - 1))));
}

CCActionInterval *CCEaseExponentialInOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseExponentialInOut::create(rev) : nullptr;
}

// ---- sine

CCEaseSineIn *CCEaseSineIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseSineIn>(action, "CCEaseSineIn");
}

CCObject *CCEaseSineIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseSineIn>(zone, m_pInner); }

void CCEaseSineIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(1 - cosf(time * kPiOver2));
}

CCActionInterval *CCEaseSineIn::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseSineOut::create(rev) : nullptr;
}

CCEaseSineOut *CCEaseSineOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseSineOut>(action, "CCEaseSineOut");
}

CCObject *CCEaseSineOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseSineOut>(zone, m_pInner); }

void CCEaseSineOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(sinf(time * kPiOver2));
}

CCActionInterval *CCEaseSineOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseSineIn::create(rev) : nullptr;
}

CCEaseSineInOut *CCEaseSineInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseSineInOut>(action, "CCEaseSineInOut");
}

CCObject *CCEaseSineInOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseSineInOut>(zone, m_pInner); }

void CCEaseSineInOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(-0.5f * (cosf(kPi * time) - 1));
}

CCActionInterval *CCEaseSineInOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseSineInOut::create(rev) : nullptr;
}

// ---- elastic

CCEaseElastic *CCEaseElastic::create(CCActionInterval *action, float period)
{
    return makePeriodEase<CCEaseElastic>(action, period, "CCEaseElastic");
}

bool CCEaseElastic::initWithAction(CCActionInterval *action, float period)
{
    if (!CCActionEase::initWithAction(action))
        return false;
    m_fPeriod = period;
    return true;
}

CCObject *CCEaseElastic::copyWithZone(CCZone *zone)
{
    CCEaseElastic *copy = copyTarget<CCEaseElastic>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fPeriod);
    return copy;
}

CCActionInterval *CCEaseElastic::reverse() { return nullptr; }

CCEaseElasticIn *CCEaseElasticIn::create(CCActionInterval *action, float period)
{
    return makePeriodEase<CCEaseElasticIn>(action, period, "CCEaseElasticIn");
}

CCEaseElasticIn *CCEaseElasticIn::create(CCActionInterval *action) { return create(action, kDefaultPeriod); }

CCObject *CCEaseElasticIn::copyWithZone(CCZone *zone)
{
    CCEaseElasticIn *copy = copyTarget<CCEaseElasticIn>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fPeriod);
    return copy;
}

void CCEaseElasticIn::update(float time)
{
    if (!m_pInner)
        return;
    float value = time;
    if (time != 0 && time != 1) {
        float s = m_fPeriod / 4;
        float v = time - 1;
        value = -exp2f(10 * v) * sinf((v - s) * kTwoPi / m_fPeriod);
    }
    m_pInner->update(value);
}

CCActionInterval *CCEaseElasticIn::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseElasticOut::create(rev, m_fPeriod) : nullptr;
}

CCEaseElasticOut *CCEaseElasticOut::create(CCActionInterval *action, float period)
{
    return makePeriodEase<CCEaseElasticOut>(action, period, "CCEaseElasticOut");
}

CCEaseElasticOut *CCEaseElasticOut::create(CCActionInterval *action) { return create(action, kDefaultPeriod); }

CCObject *CCEaseElasticOut::copyWithZone(CCZone *zone)
{
    CCEaseElasticOut *copy = copyTarget<CCEaseElasticOut>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fPeriod);
    return copy;
}

void CCEaseElasticOut::update(float time)
{
    if (!m_pInner)
        return;
    float value = time;
    if (time != 0 && time != 1) {
        float s = m_fPeriod / 4;
        value = exp2f(-10 * time) * sinf((time - s) * kTwoPi / m_fPeriod) + 1;
    }
    m_pInner->update(value);
}

CCActionInterval *CCEaseElasticOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseElasticIn::create(rev, m_fPeriod) : nullptr;
}

CCEaseElasticInOut *CCEaseElasticInOut::create(CCActionInterval *action, float period)
{
    return makePeriodEase<CCEaseElasticInOut>(action, period, "CCEaseElasticInOut");
}

CCEaseElasticInOut *CCEaseElasticInOut::create(CCActionInterval *action) { return create(action, kDefaultPeriod); }

CCObject *CCEaseElasticInOut::copyWithZone(CCZone *zone)
{
    CCEaseElasticInOut *copy = copyTarget<CCEaseElasticInOut>(zone);
    copy->initWithAction(autoreleasedCopy(m_pInner), m_fPeriod);
    return copy;
}

void CCEaseElasticInOut::update(float time)
{
    if (!m_pInner)
        return;
    float value = time;
    if (time != 0 && time != 1) {
        if (m_fPeriod == 0)
            m_fPeriod = 0.3f * 1.5f;
        float s = m_fPeriod / 4;
        float u = time * 2 - 1;
        if (u < 0)
            value = -0.5f * exp2f(10 * u) * sinf((u - s) * kTwoPi / m_fPeriod);
        else
            value = exp2f(-10 * u) * sinf((u - s) * kTwoPi / m_fPeriod) * 0.5f + 1;
    }
    m_pInner->update(value);
}

CCActionInterval *CCEaseElasticInOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseElasticInOut::create(rev, m_fPeriod) : nullptr;
}

// ---- bounce

CCEaseBounce *CCEaseBounce::create(CCActionInterval *action)
{
    return makeEase<CCEaseBounce>(action, "CCEaseBounce");
}

float CCEaseBounce::bounceTime(float time)
{
    // Thresholds compare in double, the arch offsets are single precision.
    if (time < 1 / 2.75) {
        return 7.5625f * time * time;
    } else if (time < 2 / 2.75) {
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    } else if (time < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

CCObject *CCEaseBounce::copyWithZone(CCZone *zone) { return copyEase<CCEaseBounce>(zone, m_pInner); }

CCActionInterval *CCEaseBounce::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseBounce::create(rev) : nullptr;
}

CCEaseBounceIn *CCEaseBounceIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseBounceIn>(action, "CCEaseBounceIn");
}

CCObject *CCEaseBounceIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseBounceIn>(zone, m_pInner); }

void CCEaseBounceIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(1 - bounceTime(1 - time));
}

CCActionInterval *CCEaseBounceIn::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseBounceOut::create(rev) : nullptr;
}

CCEaseBounceOut *CCEaseBounceOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseBounceOut>(action, "CCEaseBounceOut");
}

CCObject *CCEaseBounceOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseBounceOut>(zone, m_pInner); }

void CCEaseBounceOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(bounceTime(time));
}

CCActionInterval *CCEaseBounceOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseBounceIn::create(rev) : nullptr;
}

CCEaseBounceInOut *CCEaseBounceInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseBounceInOut>(action, "CCEaseBounceInOut");
}

CCObject *CCEaseBounceInOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseBounceInOut>(zone, m_pInner); }

void CCEaseBounceInOut::update(float time)
{
    if (!m_pInner)
        return;
    if (time < 0.5f)
        m_pInner->update((1 - bounceTime(1 - time * 2)) * 0.5f);
    else
        m_pInner->update(bounceTime(time * 2 - 1) * 0.5f + 0.5f);
}

CCActionInterval *CCEaseBounceInOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseBounceInOut::create(rev) : nullptr;
}

// ---- back

CCEaseBackIn *CCEaseBackIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseBackIn>(action, "CCEaseBackIn");
}

CCObject *CCEaseBackIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseBackIn>(zone, m_pInner); }

void CCEaseBackIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(time * time * ((kBackOvershoot + 1) * time - kBackOvershoot));
}

CCActionInterval *CCEaseBackIn::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseBackOut::create(rev) : nullptr;
}

CCEaseBackOut *CCEaseBackOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseBackOut>(action, "CCEaseBackOut");
}

CCObject *CCEaseBackOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseBackOut>(zone, m_pInner); }

void CCEaseBackOut::update(float time)
{
    if (!m_pInner)
        return;
    float v = time - 1;
    m_pInner->update(v * v * ((kBackOvershoot + 1) * v + kBackOvershoot) + 1);
}

CCActionInterval *CCEaseBackOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseBackIn::create(rev) : nullptr;
}

CCEaseBackInOut *CCEaseBackInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseBackInOut>(action, "CCEaseBackInOut");
}

CCObject *CCEaseBackInOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseBackInOut>(zone, m_pInner); }

void CCEaseBackInOut::update(float time)
{
    if (!m_pInner)
        return;
    const float overshoot = kBackOvershoot * 1.525f;
    float u = time * 2;
    if (u < 1) {
        m_pInner->update(u * u * ((overshoot + 1) * u - overshoot) * 0.5f);
    } else {
        float v = u - 2;
        m_pInner->update(v * v * ((overshoot + 1) * v + overshoot) * 0.5f + 1);
    }
}

CCActionInterval *CCEaseBackInOut::reverse()
{
    CCActionInterval *rev = innerReverse(m_pInner);
    return rev ? CCEaseBackInOut::create(rev) : nullptr;
}

} // namespace tern2d
