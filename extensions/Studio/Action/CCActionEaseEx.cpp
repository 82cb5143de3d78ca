/*
 * Bends the progress of an interval action: a plain curve function maps the time, and the ease's
 * update passes the result to the wrapped action, m_pInner. Creation, copying and reversal go
 * through three shared templates, so the quadratic, cubic, quartic, quintic and circle classes
 * differ only in the curve they call. Those curves all map 0 to 0 and 1 to 1, which lets the inner
 * action begin and finish where it would without the ease. The Bezier ease computes its curve in
 * update from four control values, and has to hand these on when copied or reversed.
 */
#include "Studio/Action/CCActionEaseEx.h"

#include <cmath>

namespace tern2d {
namespace extension {

namespace {

// An autoreleased T around `inner`, or null when there is none.
template <class T> T *makeEase(CCActionInterval *inner)
{
    T *ease = new T();
    // On failure the release drops the only reference, so the object is deleted here. Autorelease
    // comes after success only, since doing both would release it twice.
    if (!ease->initWithAction(inner)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

// The object a subclass placed in the zone, or a new T, holding a copy of the inner action; not
// autoreleased.
template <class T> T *copyEase(CCZone *zone, CCActionInterval *inner)
{
    // The cast is unchecked, so an object that a subclass puts in the zone must be a T or derive
    // from it.
    T *copy = (zone && zone->copyObject) ? static_cast<T *>(zone->copyObject) : new T();
    // The inner action is copied rather than shared, because it keeps running state such as its
    // target and elapsed time, which two eases would overwrite for each other.
    copy->initWithAction(autoreleasedCopy(inner));
    return copy;
}

// A T around the inner action's reverse; null when the inner action has no reverse.
template <class T> T *reverseEase(CCActionInterval *inner)
{
    CCActionInterval *reversed = inner ? inner->reverse() : nullptr;
    // Building through T::create makes the result autoreleased, unlike that of copyEase, which the
    // caller owns.
    return reversed ? T::create(reversed) : nullptr;
}


float curveQuadraticActionIn(float t)
{
    return t * t;
}

float curveQuadraticActionOut(float t)
{
    // The factor t - 2 is negative here, and the leading minus turns the product positive: t = 0.5
    // gives -0.5 * -1.5 = 0.75.
    return -t * (t - 2);
}

float curveQuadraticActionInOut(float t)
{
    const float u = t * 2;
    // The halves meet at 0.5 when u is 1: t = 0.25 gives 0.125, and t = 0.75 gives -0.5 * (0.5 *
    // -1.5 - 1) = 0.875.
    if (u < 1)
        return u * u * 0.5f;
    return -0.5f * ((u - 1) * (u - 3) - 1);
}

float curveQuarticActionIn(float t)
{
    return powf(t, 4);
}

float curveQuarticActionOut(float t)
{
    // An even power loses the sign of t - 1, so it is subtracted from 1: t = 0.5 gives 1 - 0.0625
    // = 0.9375.
    return 1 - powf(t - 1, 4);
}

float curveQuarticActionInOut(float t)
{
    const float u = t * 2;
    // At u = 1 the second branch takes over with 1 - 0.5 * 1 = 0.5, the value the first one was
    // heading for, so there is no jump.
    if (u < 1)
        return 0.5f * powf(u, 4);
    return 1 - 0.5f * powf(u - 2, 4);
}

float curveQuinticActionIn(float t)
{
    return powf(t, 5);
}

float curveQuinticActionOut(float t)
{
    // An odd power keeps t - 1 negative, so it is added to 1 where the quartic is subtracted: t =
    // 0.5 gives -0.03125 + 1 = 0.96875.
    return powf(t - 1, 5) + 1;
}

float curveQuinticActionInOut(float t)
{
    const float u = t * 2;
    if (u < 1)
        return 0.5f * powf(u, 5);
    // u - 2 runs from -1 to 0 here, so the result climbs from 0.5 to 1; t = 0.75 gives 0.5 *
    // -0.03125 + 1 = 0.984375.
    return 0.5f * powf(u - 2, 5) + 1;
}

float curveCircleActionIn(float t)
{
    // Needs t within -1 to 1, because the root of a negative number is NaN, which update would
    // pass on. t = 0.6 gives 1 - 0.8 = 0.2.
    return static_cast<float>(1 - sqrt(1.0 - t * t));
}

float curveCircleActionOut(float t)
{
    // The root is real for t from 0 to 2. t = 0.4 gives sqrt(1 - 0.36) = 0.8, the mirror of the In
    // curve's 0.2 at 0.6.
    return sqrtf(1 - (t - 1) * (t - 1));
}

float curveCircleActionInOut(float t)
{
    // A choice: the editor's circular in-out, as the bone tweens bend it, rather than linear time; it still
    // starts at 0 and ends at 1.
    const float u = t * 2;
    // The first half is the In curve at half size: t = 0.3 gives u = 0.6 and -0.5 * (0.8 - 1) =
    // 0.1.
    if (u < 1)
        return static_cast<float>(-0.5 * (sqrt(1.0 - u * u) - 1));
    // Shifting by 2 brings u back into -1 to 0, which keeps the root real: t = 0.7 gives v = -0.6
    // and 0.5 * (0.8 + 1) = 0.9.
    const float v = u - 2;
    return static_cast<float>(0.5 * (sqrt(1.0 - v * v) + 1));
}

float curveCubicActionIn(float t)
{
    return powf(t, 3);
}

float curveCubicActionOut(float t)
{
    return powf(t - 1, 3) + 1;
}

float curveCubicActionInOut(float t)
{
    // A choice: the editor's cubic in-out, as the bone tweens bend it, rather than linear time.
    const float u = t * 2;
    // Both branches give 0.5 at u = 1. t = 0.25 gives 0.5 * 0.125 = 0.0625, and t = 0.75 gives 0.5
    // * (-0.125 + 2) = 0.9375.
    if (u < 1)
        return 0.5f * powf(u, 3);
    return 0.5f * (powf(u - 2, 3) + 2);
}

} // namespace

CCEaseQuadraticActionIn *CCEaseQuadraticActionIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuadraticActionIn>(action);
}

CCObject *CCEaseQuadraticActionIn::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseQuadraticActionIn>(zone, m_pInner);
}

void CCEaseQuadraticActionIn::update(float time)
{
    // An ease with no inner action has nothing to drive, so the update then does nothing.
    if (m_pInner)
        m_pInner->update(curveQuadraticActionIn(time));
}

CCActionInterval *CCEaseQuadraticActionIn::reverse() { return reverseEase<CCEaseQuadraticActionIn>(m_pInner); }

CCEaseQuadraticActionOut *CCEaseQuadraticActionOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuadraticActionOut>(action);
}

CCObject *CCEaseQuadraticActionOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseQuadraticActionOut>(zone, m_pInner);
}

void CCEaseQuadraticActionOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveQuadraticActionOut(time));
}

CCActionInterval *CCEaseQuadraticActionOut::reverse() { return reverseEase<CCEaseQuadraticActionOut>(m_pInner); }

CCEaseQuadraticActionInOut *CCEaseQuadraticActionInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuadraticActionInOut>(action);
}

CCObject *CCEaseQuadraticActionInOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseQuadraticActionInOut>(zone, m_pInner);
}

void CCEaseQuadraticActionInOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveQuadraticActionInOut(time));
}

CCActionInterval *CCEaseQuadraticActionInOut::reverse() { return reverseEase<CCEaseQuadraticActionInOut>(m_pInner); }

CCEaseQuarticActionIn *CCEaseQuarticActionIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuarticActionIn>(action);
}

CCObject *CCEaseQuarticActionIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseQuarticActionIn>(zone, m_pInner); }

void CCEaseQuarticActionIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveQuarticActionIn(time));
}

CCActionInterval *CCEaseQuarticActionIn::reverse() { return reverseEase<CCEaseQuarticActionIn>(m_pInner); }

CCEaseQuarticActionOut *CCEaseQuarticActionOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuarticActionOut>(action);
}

CCObject *CCEaseQuarticActionOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseQuarticActionOut>(zone, m_pInner);
}

void CCEaseQuarticActionOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveQuarticActionOut(time));
}

CCActionInterval *CCEaseQuarticActionOut::reverse() { return reverseEase<CCEaseQuarticActionOut>(m_pInner); }

CCEaseQuarticActionInOut *CCEaseQuarticActionInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuarticActionInOut>(action);
}

CCObject *CCEaseQuarticActionInOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseQuarticActionInOut>(zone, m_pInner);
}

void CCEaseQuarticActionInOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveQuarticActionInOut(time));
}

CCActionInterval *CCEaseQuarticActionInOut::reverse() { return reverseEase<CCEaseQuarticActionInOut>(m_pInner); }

CCEaseQuinticActionIn *CCEaseQuinticActionIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuinticActionIn>(action);
}

CCObject *CCEaseQuinticActionIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseQuinticActionIn>(zone, m_pInner); }

void CCEaseQuinticActionIn::update(float time)
{
    // Half way through its time the inner action has only reached 0.03125, the slowest start of
    // the power curves here.
    if (m_pInner)
        m_pInner->update(curveQuinticActionIn(time));
}

CCActionInterval *CCEaseQuinticActionIn::reverse() { return reverseEase<CCEaseQuinticActionIn>(m_pInner); }

CCEaseQuinticActionOut *CCEaseQuinticActionOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuinticActionOut>(action);
}

CCObject *CCEaseQuinticActionOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseQuinticActionOut>(zone, m_pInner);
}

void CCEaseQuinticActionOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveQuinticActionOut(time));
}

CCActionInterval *CCEaseQuinticActionOut::reverse() { return reverseEase<CCEaseQuinticActionOut>(m_pInner); }

CCEaseQuinticActionInOut *CCEaseQuinticActionInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseQuinticActionInOut>(action);
}

CCObject *CCEaseQuinticActionInOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseQuinticActionInOut>(zone, m_pInner);
}

void CCEaseQuinticActionInOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveQuinticActionInOut(time));
}

CCActionInterval *CCEaseQuinticActionInOut::reverse() { return reverseEase<CCEaseQuinticActionInOut>(m_pInner); }

CCEaseCircleActionIn *CCEaseCircleActionIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseCircleActionIn>(action);
}

CCObject *CCEaseCircleActionIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseCircleActionIn>(zone, m_pInner); }

void CCEaseCircleActionIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveCircleActionIn(time));
}

CCActionInterval *CCEaseCircleActionIn::reverse() { return reverseEase<CCEaseCircleActionIn>(m_pInner); }

CCEaseCircleActionOut *CCEaseCircleActionOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseCircleActionOut>(action);
}

CCObject *CCEaseCircleActionOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseCircleActionOut>(zone, m_pInner); }

void CCEaseCircleActionOut::update(float time)
{
    // This curve rises steeply at first: a tenth of the time already gives sqrt(1 - 0.81), about
    // 0.44.
    if (m_pInner)
        m_pInner->update(curveCircleActionOut(time));
}

CCActionInterval *CCEaseCircleActionOut::reverse() { return reverseEase<CCEaseCircleActionOut>(m_pInner); }

CCEaseCircleActionInOut *CCEaseCircleActionInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseCircleActionInOut>(action);
}

CCObject *CCEaseCircleActionInOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseCircleActionInOut>(zone, m_pInner);
}

void CCEaseCircleActionInOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveCircleActionInOut(time));
}

CCActionInterval *CCEaseCircleActionInOut::reverse() { return reverseEase<CCEaseCircleActionInOut>(m_pInner); }

CCEaseCubicActionIn *CCEaseCubicActionIn::create(CCActionInterval *action)
{
    return makeEase<CCEaseCubicActionIn>(action);
}

CCObject *CCEaseCubicActionIn::copyWithZone(CCZone *zone) { return copyEase<CCEaseCubicActionIn>(zone, m_pInner); }

void CCEaseCubicActionIn::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveCubicActionIn(time));
}

CCActionInterval *CCEaseCubicActionIn::reverse() { return reverseEase<CCEaseCubicActionIn>(m_pInner); }

CCEaseCubicActionOut *CCEaseCubicActionOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseCubicActionOut>(action);
}

CCObject *CCEaseCubicActionOut::copyWithZone(CCZone *zone) { return copyEase<CCEaseCubicActionOut>(zone, m_pInner); }

void CCEaseCubicActionOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveCubicActionOut(time));
}

CCActionInterval *CCEaseCubicActionOut::reverse() { return reverseEase<CCEaseCubicActionOut>(m_pInner); }

CCEaseCubicActionInOut *CCEaseCubicActionInOut::create(CCActionInterval *action)
{
    return makeEase<CCEaseCubicActionInOut>(action);
}

CCObject *CCEaseCubicActionInOut::copyWithZone(CCZone *zone)
{
    return copyEase<CCEaseCubicActionInOut>(zone, m_pInner);
}

void CCEaseCubicActionInOut::update(float time)
{
    if (m_pInner)
        m_pInner->update(curveCubicActionInOut(time));
}

CCActionInterval *CCEaseCubicActionInOut::reverse() { return reverseEase<CCEaseCubicActionInOut>(m_pInner); }

CCEaseBezierAction *CCEaseBezierAction::create(CCActionInterval *action)
{
    return makeEase<CCEaseBezierAction>(action);
}

CCObject *CCEaseBezierAction::copyWithZone(CCZone *zone)
{
    CCEaseBezierAction *copy = copyEase<CCEaseBezierAction>(zone, m_pInner);
    // copyEase knows only the inner action. Without this call a newly made copy would keep the
    // constructor's four zeros and hold its inner action at 0.
    copy->setBezierParamer(m_p0, m_p1, m_p2, m_p3);
    return copy;
}

void CCEaseBezierAction::update(float time)
{
    if (!m_pInner)
        return;
    const float s = 1 - time;
    // The four weights add up to 1 at every time. With control values 0, 0, 1, 1, time 0.25 gives
    // 3 * 0.0625 * 0.75 + 0.015625 = 0.15625.
    m_pInner->update(m_p0 * powf(s, 3) + 3 * m_p1 * time * s * s + 3 * m_p2 * time * time * s + m_p3 * powf(time, 3));
}

CCActionInterval *CCEaseBezierAction::reverse()
{
    CCEaseBezierAction *reversed = reverseEase<CCEaseBezierAction>(m_pInner);
    // The new ease starts with zeros, so its values must be set here; the test covers an inner
    // action that has no reverse.
    if (reversed)
        reversed->setBezierParamer(m_p3, m_p2, m_p1, m_p0);
    return reversed;
}

// Stores the values unchecked, and the next update uses them. Middle values outside 0 to 1 can
// push the inner action past its ends: 0, -1, 1, 1 gives about -0.27 at time 0.25.
void CCEaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3)
{
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
}

} // namespace extension
} // namespace tern2d
