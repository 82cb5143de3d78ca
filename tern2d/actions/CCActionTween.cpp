/*
 * Moves a float from one value to another over a duration and hands each step, with its key, to a
 * target that implements CCActionTweenDelegate. The span is computed in startWithTarget, which
 * must therefore run before update.
 */
#include "actions/CCActionTween.h"

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "platform/CCCommon.h"

namespace tern2d {

CCActionTween *CCActionTween::create(float duration, const char *key, float from, float to)
{
    CCActionTween *ret = new CCActionTween();
    ret = autoreleasedOrNull(ret, ret->initWithDuration(duration, key, from, to));
    if (!ret)
        CCLog("CCActionTween::create: no key, refused");
    return ret;
}

bool CCActionTween::initWithDuration(float duration, const char *key, float from, float to)
{
    if (!key)
        return false;
    if (!CCActionInterval::initWithDuration(duration))
        return false;
    m_strKey = key;
    m_fFrom = from;
    m_fTo = to;
    return true;
}

CCObject *CCActionTween::copyWithZone(CCZone *zone)
{
    CCActionTween *copy = copyWithBase<CCActionInterval>(this, zone);
    // m_fDelta is not passed on; the copy computes its own when it is started.
    copy->initWithDuration(m_fDuration, m_strKey.c_str(), m_fFrom, m_fTo);
    return copy;
}

void CCActionTween::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (target && !dynamic_cast<CCActionTweenDelegate *>(target))
        CCLog("CCActionTween: the target is not a tween delegate, \"%s\" will not change", m_strKey.c_str());
    m_fDelta = m_fTo - m_fFrom;
}

void CCActionTween::update(float time)
{
    // Counting back from the end makes time 1 yield m_fTo with no rounding. From 2 to 10, time
    // 0.25 gives 10 - 8 * 0.75 = 4.
    if (CCActionTweenDelegate *delegate = dynamic_cast<CCActionTweenDelegate *>(m_pTarget))
        delegate->updateTweenAction(m_fTo - m_fDelta * (1 - time), m_strKey.c_str());
}

CCActionInterval *CCActionTween::reverse()
{
    return CCActionTween::create(m_fDuration, m_strKey.c_str(), m_fTo, m_fFrom);
}

} // namespace tern2d
