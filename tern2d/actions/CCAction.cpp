/*
 * Attaches actions to nodes: a start stores the target, each step does the work and a stop clears
 * the target. The plain base does nothing when stepped and reports done at once, so lasting
 * actions override both. The speed wrapper passes start, scaled steps and stop on to a retained
 * inner action. The follower works out its scroll limits once, at initialisation, then places its
 * target from the followed node's position on each step.
 */
#include "actions/CCAction.h"

#include "CCDirector.h"
#include "actions/ActionFactory.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "support/CCPointExtension.h"

namespace tern2d {

// ---- CCAction

CCAction::CCAction()
    : m_pOriginalTarget(nullptr), m_pTarget(nullptr), m_nTag(kCCActionTagInvalid), m_uClock(kClockUnknown),
      m_bPlainTarget(false)
{
}

CCAction::~CCAction() {}

CCObject *CCAction::copyWithZone(CCZone *zone)
{
    // A subclass that is copying itself has already put its own object in the zone; a new object
    // here would take the tag and leave that one without it.
    CCAction *copy = (zone && zone->copyObject) ? static_cast<CCAction *>(zone->copyObject) : new CCAction();
    copy->m_nTag = m_nTag;
    return copy;
}

bool CCAction::isDone() { return true; }

void CCAction::startWithTarget(CCNode *target)
{
    m_pOriginalTarget = target;
    m_pTarget = target;
    // The flag describes the previous target's class, so it must not outlive a change of target.
    m_bPlainTarget = false;
}

void CCAction::stop()
{
    m_pTarget = nullptr;
    m_bPlainTarget = false;
}

void CCAction::step(float dt) { (void)dt; }

void CCAction::update(float time) { (void)time; }

// ---- CCFiniteTimeAction

CCFiniteTimeAction *CCFiniteTimeAction::reverse() { return nullptr; }

// ---- CCSpeed

CCSpeed::CCSpeed() : m_fSpeed(0.0f), m_pInnerAction(nullptr) {}

CCSpeed::~CCSpeed() { CC_SAFE_RELEASE(m_pInnerAction); }

CCSpeed *CCSpeed::create(CCActionInterval *action, float speed)
{
    if (!action) {
        CCLog("CCSpeed::create: no inner action, refused");
        return nullptr;
    }
    CCSpeed *ret = new CCSpeed();
    return autoreleasedOrNull(ret, ret->initWithAction(action, speed));
}

bool CCSpeed::initWithAction(CCActionInterval *action, float speed)
{
    if (!action)
        return false;
    // Retained before the old one is released: when the same action is passed in again, releasing
    // first could destroy it.
    action->retain();
    CC_SAFE_RELEASE(m_pInnerAction);
    m_pInnerAction = action;
    m_fSpeed = speed;
    return true;
}

CCObject *CCSpeed::copyWithZone(CCZone *zone)
{
    CCSpeed *copy = copyWithBase<CCAction>(this, zone);
    copy->m_fSpeed = m_fSpeed;
    if (m_pInnerAction) {
        // The inner action holds a target of its own, so the copy needs a separate one for both to
        // run at once. The autorelease gives up the reference from copy(), since initWithAction
        // takes its own.
        CCObject *inner = m_pInnerAction->copy();
        inner->autorelease();
        copy->initWithAction(static_cast<CCActionInterval *>(inner), m_fSpeed);
    }
    return copy;
}

void CCSpeed::startWithTarget(CCNode *target)
{
    CCAction::startWithTarget(target);
    if (m_pInnerAction)
        m_pInnerAction->startWithTarget(target);
}

void CCSpeed::stop()
{
    if (m_pInnerAction)
        m_pInnerAction->stop();
    CCAction::stop();
}

void CCSpeed::step(float dt)
{
    // The speed is read on every step, so a change applies from the next one. With dt 0.02 and
    // speed 2 the inner action advances 0.04 seconds.
    if (m_pInnerAction)
        m_pInnerAction->step(dt * m_fSpeed);
}

// Without an inner action there is nothing to run, so it is done at once rather than held forever.
bool CCSpeed::isDone() { return m_pInnerAction ? m_pInnerAction->isDone() : true; }

CCSpeed *CCSpeed::reverse()
{
    CCActionInterval *innerReverse = m_pInnerAction ? m_pInnerAction->reverse() : nullptr;
    if (!innerReverse)
        return nullptr;
    return CCSpeed::create(innerReverse, m_fSpeed);
}

// ---- CCFollow

CCFollow::CCFollow()
    : m_pobFollowedNode(nullptr), m_bBoundarySet(false), m_bBoundaryFullyCovered(false), m_fLeftBoundary(0.0f),
      m_fRightBoundary(0.0f), m_fTopBoundary(0.0f), m_fBottomBoundary(0.0f)
{
}

CCFollow::~CCFollow() { CC_SAFE_RELEASE(m_pobFollowedNode); }

CCFollow *CCFollow::create(CCNode *followedNode, const CCRect &worldRect)
{
    if (!followedNode) {
        CCLog("CCFollow::create: no node to follow, refused");
        return nullptr;
    }
    CCFollow *ret = new CCFollow();
    return autoreleasedOrNull(ret, ret->initWithTarget(followedNode, worldRect));
}

bool CCFollow::initWithTarget(CCNode *followedNode, const CCRect &worldRect)
{
    if (!followedNode)
        return false;
    followedNode->retain();
    CC_SAFE_RELEASE(m_pobFollowedNode);
    m_pobFollowedNode = followedNode;

    m_bBoundarySet = !worldRect.equals(CCRectZero);
    m_bBoundaryFullyCovered = false;

    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    m_obFullScreenSize = CCPoint(winSize.width, winSize.height);
    m_obHalfScreenSize = m_obFullScreenSize * 0.5f;

    if (m_bBoundarySet) {
        // The limits apply to the target's position, which moves against the view. A world at (0,
        // 0) of 1000 by 800 on a 480 by 320 screen gives left -520, right 0, top 0 and bottom
        // -480.
        m_fLeftBoundary = -((worldRect.origin.x + worldRect.size.width) - m_obFullScreenSize.x);
        m_fRightBoundary = -worldRect.origin.x;
        m_fTopBoundary = -worldRect.origin.y;
        m_fBottomBoundary = -((worldRect.origin.y + worldRect.size.height) - m_obFullScreenSize.y);

        // A world narrower or lower than the screen is centred on that axis.
        if (m_fRightBoundary < m_fLeftBoundary)
            m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2;
        // Crossed limits mean the world is lower than the screen: a height of 200 on a screen of
        // 320 gives bottom 120 and top 0, so both become 60.
        if (m_fTopBoundary < m_fBottomBoundary)
            m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2;

        // True when neither axis has room to scroll; step then returns without setting a position.
        m_bBoundaryFullyCovered =
            (m_fTopBoundary == m_fBottomBoundary) && (m_fLeftBoundary == m_fRightBoundary);
    }
    return true;
}

CCObject *CCFollow::copyWithZone(CCZone *zone)
{
    CCFollow *copy = copyWithBase<CCAction>(this, zone);
    CC_SAFE_RETAIN(m_pobFollowedNode);
    CC_SAFE_RELEASE(copy->m_pobFollowedNode);
    copy->m_pobFollowedNode = m_pobFollowedNode;
    // Copied rather than worked out again, so the copy keeps the screen size and the boundary flag
    // the original has now.
    copy->m_bBoundarySet = m_bBoundarySet;
    copy->m_bBoundaryFullyCovered = m_bBoundaryFullyCovered;
    copy->m_obHalfScreenSize = m_obHalfScreenSize;
    copy->m_obFullScreenSize = m_obFullScreenSize;
    copy->m_fLeftBoundary = m_fLeftBoundary;
    copy->m_fRightBoundary = m_fRightBoundary;
    copy->m_fTopBoundary = m_fTopBoundary;
    copy->m_fBottomBoundary = m_fBottomBoundary;
    return copy;
}

void CCFollow::step(float dt)
{
    (void)dt;
    if (!m_pTarget || !m_pobFollowedNode)
        return;
    if (m_bBoundarySet) {
        if (m_bBoundaryFullyCovered)
            return;
        // Puts the followed node at mid-screen, provided its position is measured in the target's
        // unscaled space. With half screen (240, 160) and the node at (100, 200) this is (140,
        // -40); limits of -520 to 0 and -480 to 0 turn it into (0, -40).
        CCPoint p = m_obHalfScreenSize - m_pobFollowedNode->getPosition();
        m_pTarget->setPosition(CCPoint(clampf(p.x, m_fLeftBoundary, m_fRightBoundary),
                                       clampf(p.y, m_fBottomBoundary, m_fTopBoundary)));
    } else {
        m_pTarget->setPosition(m_obHalfScreenSize - m_pobFollowedNode->getPosition());
    }
}

bool CCFollow::isDone() { return !m_pobFollowedNode || !m_pobFollowedNode->isRunning(); }

void CCFollow::stop() { CCAction::stop(); }

} // namespace tern2d
