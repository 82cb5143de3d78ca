/*
 * Alternates a node's colour by cutting the action's 0 to 1 progress into equal periods, one for
 * each blink. startWithTarget() saves the node's colour, update() switches between it and the
 * blink colour, and stop() puts it back. Targets without the colour protocol are left alone.
 */
#include "CCColorBlink.h"

#include <cmath>

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "include/CCProtocols.h"

using namespace tern2d;

namespace {
CCRGBAProtocol *colourOf(CCNode *node) { return dynamic_cast<CCRGBAProtocol *>(node); }
} // namespace

CCColorBlink::CCColorBlink() : m_times(0), m_savedColour{0, 0, 0}, m_blinkColour{0, 0, 0} {}

CCColorBlink *CCColorBlink::create(float duration, unsigned int times, const ccColor3B &colour)
{
    CCColorBlink *action = new CCColorBlink();
    return autoreleasedOrNull(action, action->initWithDuration(duration, times, colour));
}

bool CCColorBlink::initWithDuration(float duration, unsigned int times, const ccColor3B &colour)
{
    if (!CCActionInterval::initWithDuration(duration)) {
        return false;
    }
    m_times = times;
    m_blinkColour = colour;
    return true;
}

// The saved colour is not copied, since it belongs to the running target and is taken again at the
// next start.
CCObject *CCColorBlink::copyWithZone(CCZone *zone)
{
    CCColorBlink *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_times, m_blinkColour);
    return copy;
}

void CCColorBlink::startWithTarget(CCNode *target)
{
    CCRGBAProtocol *rgba = colourOf(target);
    // Returning before the base call means this start attaches no target.
    if (rgba == nullptr) {
        return;
    }
    CCActionInterval::startWithTarget(target);
    m_savedColour = rgba->getColor();
}

void CCColorBlink::update(float t)
{
    // At t = 1 the remainder is about 0 and would select the blink colour once more, so a finished
    // action changes nothing.
    if (m_pTarget == nullptr || isDone()) {
        return;
    }
    CCRGBAProtocol *rgba = colourOf(m_pTarget);
    if (rgba == nullptr) {
        return;
    }
    // 0 blinks: an endless period, whose first half lasts the whole action.
    if (m_times == 0) {
        rgba->setColor(m_blinkColour);
        return;
    }
    const float period = 1.0f / static_cast<float>(m_times);
    // With 2 blinks the period is 0.5: t = 0.3 is past 0.25 and shows the saved colour, while t =
    // 0.6 leaves 0.1 and shows the blink colour.
    const float m = std::fmod(t, period);
    rgba->setColor(m > period / 2 ? m_savedColour : m_blinkColour);
}

void CCColorBlink::stop()
{
    // The colour is restored before the base stop(), while m_pTarget is still known to be set.
    if (CCRGBAProtocol *rgba = colourOf(m_pTarget)) {
        rgba->setColor(m_savedColour);
    }
    CCActionInterval::stop();
}

CCActionInterval *CCColorBlink::reverse() { return CCColorBlink::create(m_fDuration, m_times, m_blinkColour); }
