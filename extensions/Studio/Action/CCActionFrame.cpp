/*
 * Turns key frames of a UI animation into engine actions. Each subclass builds the plain action
 * for its own property and passes it through getEasingAction, which wraps it in the ease chosen by
 * m_easingType. Callers that know the preceding frame use the two-argument getAction; it falls
 * back to the one-argument form except for rotation, which works from the difference. The easing
 * type and its parameters must therefore be set before an action is requested.
 */
#include "Studio/Action/CCActionFrame.h"

#include <cstdint>

#include "Studio/Action/CCActionEaseEx.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInterval.h"
#include "platform/CCCommon.h"

namespace tern2d {
namespace extension {

namespace {

// Parameter i of an easing, 0 when the editor stored fewer.
float parameterAt(const std::vector<float> &parameters, size_t i)
{
    // A choice: a custom curve with fewer than four parameters reads the missing ones as 0.
    return i < parameters.size() ? parameters[i] : 0.0f;
}

} // namespace

// Easing type 0 leaves the action unwrapped. The frame type of 0 equals kKeyframeMove until a
// subclass constructor puts in its own.
ActionFrame::ActionFrame() : m_frameType(0), m_easingType(0), m_frameIndex(0) {}

CCActionInterval *ActionFrame::getAction(float duration)
{
    (void)duration;
    CCLog("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

CCActionInterval *ActionFrame::getAction(float duration, ActionFrame *previous)
{
    (void)previous;
    // This call is virtual, so a subclass that overrides only the one-argument form is still
    // reached.
    return getAction(duration);
}

void ActionFrame::setEasingParameter(std::vector<float> parameters)
{
    // The argument is already a separate copy, so clearing first is harmless even when a frame is
    // given its own list.
    m_easingParameter.clear();
    m_easingParameter.insert(m_easingParameter.end(), parameters.begin(), parameters.end());
}

CCActionInterval *ActionFrame::getEasingAction(CCActionInterval *action)
{
    if (!action)
        return nullptr;
    // Types 1 to 30 run in threes of in, out and in-out. Type 8 is (8 - 1) / 3 = 2 with remainder
    // 1, so the third family, cubic, and its out form.
    switch (m_easingType) {
    case -1: {
        CCEaseBezierAction *bezier = CCEaseBezierAction::create(action);
        // Only the first four parameters count. With an empty list all control values are 0, and
        // the inner action receives 0 throughout.
        if (bezier)
            bezier->setBezierParamer(parameterAt(m_easingParameter, 0), parameterAt(m_easingParameter, 1),
                                     parameterAt(m_easingParameter, 2), parameterAt(m_easingParameter, 3));
        return bezier;
    }
    case 1: return CCEaseSineIn::create(action);
    case 2: return CCEaseSineOut::create(action);
    case 3: return CCEaseSineInOut::create(action);
    case 4: return CCEaseQuadraticActionIn::create(action);
    case 5: return CCEaseQuadraticActionOut::create(action);
    case 6: return CCEaseQuadraticActionInOut::create(action);
    case 7: return CCEaseCubicActionIn::create(action);
    case 8: return CCEaseCubicActionOut::create(action);
    case 9: return CCEaseCubicActionInOut::create(action);
    case 10: return CCEaseQuarticActionIn::create(action);
    case 11: return CCEaseQuarticActionOut::create(action);
    case 12: return CCEaseQuarticActionInOut::create(action);
    case 13: return CCEaseQuinticActionIn::create(action);
    case 14: return CCEaseQuinticActionOut::create(action);
    case 15: return CCEaseQuinticActionInOut::create(action);
    case 16: return CCEaseExponentialIn::create(action);
    case 17: return CCEaseExponentialOut::create(action);
    case 18: return CCEaseExponentialInOut::create(action);
    case 19: return CCEaseCircleActionIn::create(action);
    case 20: return CCEaseCircleActionOut::create(action);
    case 21: return CCEaseCircleActionInOut::create(action);
    case 22: return CCEaseElasticIn::create(action);
    case 23: return CCEaseElasticOut::create(action);
    case 24: return CCEaseElasticInOut::create(action);
    case 25: return CCEaseBackIn::create(action);
    case 26: return CCEaseBackOut::create(action);
    case 27: return CCEaseBackInOut::create(action);
    case 28: return CCEaseBounceIn::create(action);
    case 29: return CCEaseBounceOut::create(action);
    case 30: return CCEaseBounceInOut::create(action);
    default: return action;
    }
}

// m_frameType belongs to the base class, so it can't be in this initializer list and is assigned
// once the base constructor has run.
ActionMoveFrame::ActionMoveFrame() : m_position(0, 0) { m_frameType = kKeyframeMove; }

CCActionInterval *ActionMoveFrame::getAction(float duration)
{
    return getEasingAction(CCMoveTo::create(duration, m_position));
}

ActionScaleFrame::ActionScaleFrame() : m_scaleX(1), m_scaleY(1) { m_frameType = kKeyframeScale; }

CCActionInterval *ActionScaleFrame::getAction(float duration)
{
    return getEasingAction(CCScaleTo::create(duration, m_scaleX, m_scaleY));
}

ActionRotationFrame::ActionRotationFrame() : m_rotation(0) { m_frameType = kKeyframeRotate; }

CCActionInterval *ActionRotationFrame::getAction(float duration)
{
    return getEasingAction(CCRotateTo::create(duration, m_rotation));
}

// With 90 degrees in the previous frame and 30 in this one, the action turns by -60. It ends at
// this frame's angle only if the widget stands at the previous one when it starts.
CCActionInterval *ActionRotationFrame::getAction(float duration, ActionFrame *previous)
{
    // The cast gives null for a null previous frame and for one of another type; both then turn to
    // the absolute angle.
    ActionRotationFrame *from = dynamic_cast<ActionRotationFrame *>(previous);
    if (!from)
        return getAction(duration);
    return getEasingAction(CCRotateBy::create(duration, m_rotation - from->m_rotation));
}

ActionFadeFrame::ActionFadeFrame() : m_opacity(255) { m_frameType = kKeyframeFade; }

// The mask keeps the result within 0 to 255 by wrapping, not clamping: 300 becomes 44 and -1
// becomes 255.
int ActionFadeFrame::getOpacity() const
{
    // The float came from an int, so it lies within +-2^31, which int64 holds even where int would not.
    return static_cast<int>(static_cast<int64_t>(m_opacity) & 0xff);
}

CCActionInterval *ActionFadeFrame::getAction(float duration)
{
    // getOpacity has already reduced the value to 8 bits, so narrowing it to GLubyte loses
    // nothing.
    return getEasingAction(CCFadeTo::create(duration, static_cast<GLubyte>(getOpacity())));
}

ActionTintFrame::ActionTintFrame() : m_color(ccc3(255, 255, 255)) { m_frameType = kKeyframeTint; }

CCActionInterval *ActionTintFrame::getAction(float duration)
{
    return getEasingAction(CCTintTo::create(duration, m_color.r, m_color.g, m_color.b));
}

} // namespace extension
} // namespace tern2d
