/*
 * Turns elapsed seconds into a percent of the current phase. play opens a phase, update steps it
 * and calls updateHandler, where a subclass decides what follows once the percent reaches 1. The
 * complete and pause flags each block update, so resume alone does not restart a clock that stop
 * ended.
 */
#include "Studio/Armature/animation/CCProcessBase.h"

#include <cmath>

#include "Studio/Armature/utils/CCUtilMath.h"

namespace tern2d {
namespace extension {

void CCProcessBase::play(int durationTo, int, int, int tweenEasing)
{
    m_bIsComplete = false;
    m_bIsPause = false;
    m_bIsPlaying = true;
    m_fCurrentFrame = 0;
    // The blend-in phase lasts durationTo frames.
    m_iNextFrameIndex = durationTo;
    m_eTweenEasing = tweenEasing;
}

void CCProcessBase::pause()
{
    m_bIsPause = true;
    m_bIsPlaying = false;
}

void CCProcessBase::resume()
{
    m_bIsPause = false;
    m_bIsPlaying = true;
}

void CCProcessBase::stop()
{
    m_bIsComplete = true;
    m_bIsPlaying = false;
}

void CCProcessBase::update(float dt)
{
    // A step longer than a second (a stall, a debugger) is dropped rather than skipping the movement ahead.
    if (m_bIsComplete || m_bIsPause || m_iRawDuration <= 0 || dt > 1) {
        return;
    }
    // A phase of no frames is over at once; this also keeps the division below away from zero.
    if (m_iNextFrameIndex <= 0) {
        m_fCurrentPercent = 1;
        m_fCurrentFrame = 0;
    } else {
        m_fCurrentFrame += m_fProcessScale * (dt / m_fAnimationInternal);
        // Taken before the wrap to keep the overshoot: 5.5 of 5 frames gives 1.1, and 0.5 stays in
        // the counter.
        m_fCurrentPercent = m_fCurrentFrame / m_iNextFrameIndex;
        m_fCurrentFrame = fmodf(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
    }
    updateHandler();
}

void CCProcessBase::gotoFrame(int frameIndex)
{
    if (m_eLoopType == ANIMATION_NO_LOOP) {
        m_eLoopType = ANIMATION_MAX;
    } else if (m_eLoopType == ANIMATION_TO_LOOP_FRONT) {
        m_eLoopType = ANIMATION_LOOP_FRONT;
    }
    m_iCurFrameIndex = frameIndex;
    m_iNextFrameIndex = m_iDurationTween;
}

int CCProcessBase::getCurrentFrameIndex()
{
    // With a duration of 11, percent 0.5 gives frame 5.
    m_iCurFrameIndex = truncToInt(m_fCurrentPercent * static_cast<float>(m_iRawDuration - 1));
    return m_iCurFrameIndex;
}

} // namespace extension
} // namespace tern2d
