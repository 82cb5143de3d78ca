// The second editor's easing curves that the engine's eases lack, and a one-dimensional cubic Bezier
// curve with four designer-supplied control values. Each wraps one inner interval action and hands its
// update the bent time, unclamped. Powers of 3, 4 and 5 are single-precision powf, squares products.
// Made by the UI action frames; main thread only.
#pragma once

#include "actions/CCActionEase.h"

namespace tern2d {
namespace extension {

// Every class: create answers an autoreleased ease, or null for a null inner action; a copy runs the same
// curve over a copy of the inner action; reverse keeps the curve (an In stays an In) over the inner
// action's reverse, and is null when the inner action has none.

// t^2
class CCEaseQuadraticActionIn : public CCActionEase
{
public:
    static CCEaseQuadraticActionIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// -t(t - 2)
class CCEaseQuadraticActionOut : public CCActionEase
{
public:
    static CCEaseQuadraticActionOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// u = 2t: u^2 / 2 below 1, else -((u - 1)(u - 3) - 1) / 2
class CCEaseQuadraticActionInOut : public CCActionEase
{
public:
    static CCEaseQuadraticActionInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// t^4
class CCEaseQuarticActionIn : public CCActionEase
{
public:
    static CCEaseQuarticActionIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// 1 - (t - 1)^4: the editor's easing type 11, the bone tweens' quartic out
class CCEaseQuarticActionOut : public CCActionEase
{
public:
    static CCEaseQuarticActionOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// u = 2t: u^4 / 2 below 1, else 1 - (u - 2)^4 / 2
class CCEaseQuarticActionInOut : public CCActionEase
{
public:
    static CCEaseQuarticActionInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// t^5
class CCEaseQuinticActionIn : public CCActionEase
{
public:
    static CCEaseQuinticActionIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// (t - 1)^5 + 1
class CCEaseQuinticActionOut : public CCActionEase
{
public:
    static CCEaseQuinticActionOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// u = 2t: u^5 / 2 below 1, else (u - 2)^5 / 2 + 1
class CCEaseQuinticActionInOut : public CCActionEase
{
public:
    static CCEaseQuinticActionInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// 1 - sqrt(1 - t^2)
class CCEaseCircleActionIn : public CCActionEase
{
public:
    static CCEaseCircleActionIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// sqrt(1 - (t - 1)^2)
class CCEaseCircleActionOut : public CCActionEase
{
public:
    static CCEaseCircleActionOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// the bone tweens' circular in-out
class CCEaseCircleActionInOut : public CCActionEase
{
public:
    static CCEaseCircleActionInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// t^3
class CCEaseCubicActionIn : public CCActionEase
{
public:
    static CCEaseCubicActionIn *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// (t - 1)^3 + 1
class CCEaseCubicActionOut : public CCActionEase
{
public:
    static CCEaseCubicActionOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// the bone tweens' cubic in-out
class CCEaseCubicActionInOut : public CCActionEase
{
public:
    static CCEaseCubicActionInOut *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
};

// P0 (1 - t)^3 + 3 P1 t (1 - t)^2 + 3 P2 t^2 (1 - t) + P3 t^3: starts at P0 and ends at P3, which need not
// be 0 and 1. The reverse takes the control values backwards.
class CCEaseBezierAction : public CCActionEase
{
public:
    CCEaseBezierAction() : m_p0(0), m_p1(0), m_p2(0), m_p3(0) {}

    static CCEaseBezierAction *create(CCActionInterval *action);
    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;
    virtual CCActionInterval *reverse() override;
    // The editor's spelling.
    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

private:
    float m_p0;
    float m_p1;
    float m_p2;
    float m_p3;
};

} // namespace extension
} // namespace tern2d
