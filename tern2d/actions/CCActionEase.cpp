#include "actions/CCActionEase.h"

#include <cmath>

#include "actions/ActionFactory.h"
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
    ret = autoreleasedOrNull(ret, ret->initWithAction(inner));
    if (!ret)
        CCLog("%s::create: no inner action, refused", name);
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

// Fills a subclass copy: a copy of the inner action (with the subclass's rate or period, when it has one)
// and nothing of the base levels, so the tag is the default one.
template <class T, class... Extra> CCObject *copyEase(CCZone *zone, CCActionInterval *inner, Extra... extra)
{
    T *copy = (zone && zone->copyObject) ? static_cast<T *>(zone->copyObject) : new T();
    copy->initWithAction(autoreleasedCopy(inner), extra...);
    return copy;
}

// A T around the inner action's reverse, or null when there is none to wrap.
template <class T, class... Extra> CCActionInterval *reverseEase(CCActionInterval *inner, Extra... extra)
{
    CCActionInterval *rev = inner ? inner->reverse() : nullptr;
    return rev ? T::create(rev, extra...) : nullptr;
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
    CCActionEase *copy = copyWithBase<CCActionInterval>(this, zone);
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

CCActionInterval *CCActionEase::reverse() { return reverseEase<CCActionEase>(m_pInner); }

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

CCObject *CCEaseRateAction::copyWithZone(CCZone *zone) { return copyEase<CCEaseRateAction>(zone, m_pInner, m_fRate); }

CCActionInterval *CCEaseRateAction::reverse() { return reverseEase<CCEaseRateAction>(m_pInner, 1 / m_fRate); }

// ---- CCEaseIn, CCEaseOut, CCEaseInOut

CCEaseIn *CCEaseIn::create(CCActionInterval *action, float rate)
{
    return makeRateEase<CCEaseIn>(action, rate, "CCEaseIn");
}

CCObject *CCEaseIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseIn>(zone, m_pInner, m_fRate); }

void CCEaseIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(powf(time, m_fRate));
}

CCActionInterval *CCEaseIn::reverse() { return reverseEase<CCEaseIn>(m_pInner, 1 / m_fRate); }

CCEaseOut *CCEaseOut::create(CCActionInterval *action, float rate)
{
    return makeRateEase<CCEaseOut>(action, rate, "CCEaseOut");
}

CCObject *CCEaseOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseOut>(zone, m_pInner, m_fRate); }

void CCEaseOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(powf(time, 1 / m_fRate));
}

CCActionInterval *CCEaseOut::reverse() { return reverseEase<CCEaseOut>(m_pInner, 1 / m_fRate); }

CCEaseInOut *CCEaseInOut::create(CCActionInterval *action, float rate)
{
    return makeRateEase<CCEaseInOut>(action, rate, "CCEaseInOut");
}

CCObject *CCEaseInOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseInOut>(zone, m_pInner, m_fRate); }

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

CCActionInterval *CCEaseInOut::reverse() { return reverseEase<CCEaseInOut>(m_pInner, m_fRate); }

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

CCActionInterval *CCEaseExponentialIn::reverse() { return reverseEase<CCEaseExponentialOut>(m_pInner); }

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

CCActionInterval *CCEaseExponentialOut::reverse() { return reverseEase<CCEaseExponentialIn>(m_pInner); }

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

CCActionInterval *CCEaseExponentialInOut::reverse() { return reverseEase<CCEaseExponentialInOut>(m_pInner); }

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

CCActionInterval *CCEaseSineIn::reverse() { return reverseEase<CCEaseSineOut>(m_pInner); }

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

CCActionInterval *CCEaseSineOut::reverse() { return reverseEase<CCEaseSineIn>(m_pInner); }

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

CCActionInterval *CCEaseSineInOut::reverse() { return reverseEase<CCEaseSineInOut>(m_pInner); }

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

CCObject *CCEaseElastic::copyWithZone(CCZone *zone) { return copyEase<CCEaseElastic>(zone, m_pInner, m_fPeriod); }

CCActionInterval *CCEaseElastic::reverse() { return nullptr; }

CCEaseElasticIn *CCEaseElasticIn::create(CCActionInterval *action, float period)
{
    return makePeriodEase<CCEaseElasticIn>(action, period, "CCEaseElasticIn");
}

CCEaseElasticIn *CCEaseElasticIn::create(CCActionInterval *action) { return create(action, kDefaultPeriod); }

CCObject *CCEaseElasticIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseElasticIn>(zone, m_pInner, m_fPeriod); }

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

CCActionInterval *CCEaseElasticIn::reverse() { return reverseEase<CCEaseElasticOut>(m_pInner, m_fPeriod); }

CCEaseElasticOut *CCEaseElasticOut::create(CCActionInterval *action, float period)
{
    return makePeriodEase<CCEaseElasticOut>(action, period, "CCEaseElasticOut");
}

CCEaseElasticOut *CCEaseElasticOut::create(CCActionInterval *action) { return create(action, kDefaultPeriod); }

CCObject *CCEaseElasticOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseElasticOut>(zone, m_pInner, m_fPeriod); }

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

CCActionInterval *CCEaseElasticOut::reverse() { return reverseEase<CCEaseElasticIn>(m_pInner, m_fPeriod); }

CCEaseElasticInOut *CCEaseElasticInOut::create(CCActionInterval *action, float period)
{
    return makePeriodEase<CCEaseElasticInOut>(action, period, "CCEaseElasticInOut");
}

CCEaseElasticInOut *CCEaseElasticInOut::create(CCActionInterval *action) { return create(action, kDefaultPeriod); }

CCObject *CCEaseElasticInOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseElasticInOut>(zone, m_pInner, m_fPeriod);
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

CCActionInterval *CCEaseElasticInOut::reverse() { return reverseEase<CCEaseElasticInOut>(m_pInner, m_fPeriod); }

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

CCActionInterval *CCEaseBounce::reverse() { return reverseEase<CCEaseBounce>(m_pInner); }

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

CCActionInterval *CCEaseBounceIn::reverse() { return reverseEase<CCEaseBounceOut>(m_pInner); }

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

CCActionInterval *CCEaseBounceOut::reverse() { return reverseEase<CCEaseBounceIn>(m_pInner); }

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

CCActionInterval *CCEaseBounceInOut::reverse() { return reverseEase<CCEaseBounceInOut>(m_pInner); }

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

CCActionInterval *CCEaseBackIn::reverse() { return reverseEase<CCEaseBackOut>(m_pInner); }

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

CCActionInterval *CCEaseBackOut::reverse() { return reverseEase<CCEaseBackIn>(m_pInner); }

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

CCActionInterval *CCEaseBackInOut::reverse() { return reverseEase<CCEaseBackInOut>(m_pInner); }

} // namespace tern2d
