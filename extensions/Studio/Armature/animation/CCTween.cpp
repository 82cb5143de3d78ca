/*
 * Moves one bone through the key frames of its track by writing poses into the bone's tween data.
 * play sets up a blend-in toward the movement; afterwards each clock step enters updateHandler,
 * which changes phase when the percent reaches 1. In the body of a movement updateFrameData finds
 * the pair of key frames around the current time, setBetween stores the first pose and the
 * difference to the second, and tweenNodeTo mixes them. Reaching a key frame also switches the
 * bone's display, draw order and blend function, and can start a movement on a child armature.
 */
#include "Studio/Armature/animation/CCTween.h"

#include <cmath>

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/animation/CCArmatureAnimation.h"
#include "Studio/Armature/utils/CCTransformHelp.h"
#include "Studio/Armature/utils/CCTweenFunction.h"
#include "Studio/Armature/utils/CCUtilMath.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

namespace {

// Data from 0.3 on keeps key frames relative to the bone's record.
constexpr float kRelativeFramesVersion = 0.3f;
constexpr int kNoTween = 10000;

// The index is not checked here, so callers must keep it between 0 and the frame count less one.
CCFrameData *frameAt(CCMovementBoneData *data, int index)
{
    return static_cast<CCFrameData *>(data->frameList.objectAtIndex(static_cast<unsigned int>(index)));
}

} // namespace

// The tween comes back autoreleased, so a caller that keeps it must retain it. Returns null when
// there is no bone.
CCTween *CCTween::create(CCBone *bone)
{
    CCTween *tween = new CCTween();
    if (tween->init(bone)) {
        tween->autorelease();
        return tween;
    }
    delete tween;
    return nullptr;
}

CCTween::CCTween() = default;

CCTween::~CCTween()
{
    CC_SAFE_RELEASE(m_pFrom);
    CC_SAFE_RELEASE(m_pBetween);
}

bool CCTween::init(CCBone *bone)
{
    // A tween belongs to a bone: without one there is nothing to drive.
    if (!bone) {
        return false;
    }
    // Releasing first lets init run again on the same tween without leaking the two frames it
    // owns.
    CC_SAFE_RELEASE(m_pFrom);
    CC_SAFE_RELEASE(m_pBetween);
    m_pFrom = new CCFrameData();
    m_pBetween = new CCFrameData();
    // The bone is not retained, so it must outlive the tween's use of it.
    m_pBone = bone;
    m_pTweenData = bone ? bone->getTweenData() : nullptr;
    if (m_pTweenData) {
        m_pTweenData->displayIndex = -1;
    }
    // Looked up once, here. Without an armature it stays null, and the tween then raises no
    // key-frame events.
    m_pAnimation = bone && bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

// ---- Playing ------------------------------------------------------------------------------------------------

void CCTween::play(CCMovementBoneData *movementBoneData, int durationTo, int durationTween, int loop,
                   int tweenEasing)
{
    // Leaves the tween as it was when there is nothing to play. The count check also guarantees
    // that key frame 0, read below, exists.
    if (!movementBoneData || movementBoneData->frameList.count() == 0 || !m_pBone || !m_pTweenData) {
        return;
    }
    CCProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    m_eLoopType = loop ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;

    m_iTotalDuration = 0;
    m_iBetweenDuration = 0;
    m_iFromIndex = m_iToIndex = 0;

    // Must be compared before the pointer is replaced. Replaying the same track without a delay
    // skips the blend and starts on its first pose.
    const bool difMovement = movementBoneData != m_pMovementBoneData;
    m_pMovementBoneData = movementBoneData;

    m_iRawDuration = truncToInt(m_pMovementBoneData->duration);
    CCFrameData *first = frameAt(m_pMovementBoneData, 0);
    // With both ends of the blend sharing this index, setBetween does not take one of them for a
    // hidden frame, and the new display appears as the blend begins.
    m_pTweenData->displayIndex = first->displayIndex;

    // The blend starts from the values the bone last showed, relative to its record again. Only values the
    // bone combined with its record are taken apart: values the tween wrote since are relative already.
    if (m_pBone->getDataVersion() >= kRelativeFramesVersion && m_pBone->isTweenDataCombined()) {
        CCTransformHelp::nodeSub(*m_pTweenData, *m_pBone->getBoneData());
        m_pTweenData->scaleX += 1;
        m_pTweenData->scaleY += 1;
        m_pBone->setTransformDirty(true);
    }

    if (m_iRawDuration == 0 || m_pMovementBoneData->frameList.count() == 1) {
        m_eLoopType = SINGLE_FRAME;
        // A movement of duration 0 never runs the clock, so a blend toward its pose could never progress:
        // its pose applies at once whatever the blend-in.
        if (durationTo == 0 || m_iRawDuration == 0) {
            setBetween(first, first);
        } else {
            setBetween(m_pTweenData, first);
        }
        // Any value but 10000 would do: it makes updateHandler keep writing the pose.
        m_eFrameTweenEasing = 0;
    } else {
        // The track's scale stretches the body: 30 frames at scale 0.5 last 15.
        m_iDurationTween = truncToInt(durationTween * m_pMovementBoneData->scale);
        if (loop && m_pMovementBoneData->delay != 0) {
            // The blend-in heads for the pose at the delayed start.
            setBetween(m_pTweenData, tweenNodeTo(updateFrameData(1 - m_pMovementBoneData->delay), m_pBetween));
        } else if (difMovement && durationTo != 0) {
            setBetween(m_pTweenData, first);
        } else {
            // Identical ends give no difference, so the bone stays on the first pose through the
            // blend-in.
            setBetween(first, first);
        }
    }
    // Writes the starting pose now instead of waiting for the next clock step.
    tweenNodeTo(0);
}

void CCTween::gotoAndPlay(int frameIndex)
{
    CCProcessBase::gotoFrame(frameIndex);
    m_iTotalDuration = 0;
    m_iBetweenDuration = 0;
    // Clearing the span and the key indexes makes the next step search from key frame 0, so a jump
    // backward works too.
    m_iFromIndex = m_iToIndex = 0;
    m_bIsPlaying = true;
    m_bIsComplete = m_bIsPause = false;
    // A track of one frame has no span to divide: its only frame is percent 0.
    m_fCurrentPercent = m_iRawDuration > 1 ? static_cast<float>(m_iCurFrameIndex) / (m_iRawDuration - 1) : 0.0f;
    // Puts the counter where the percent says: frame 5 of a track of 11 is 0.5, which is counter
    // 10 when the body lasts 20.
    m_fCurrentFrame = m_iNextFrameIndex * m_fCurrentPercent;
}

void CCTween::gotoAndPause(int frameIndex)
{
    // The pause has to come second, because gotoAndPlay clears the pause flag.
    gotoAndPlay(frameIndex);
    pause();
}

// ---- The clock's handler ------------------------------------------------------------------------------------

void CCTween::complete()
{
    // Drops any overshoot, so the last pose is computed for exactly the end of the track.
    m_fCurrentPercent = 1;
    m_bIsComplete = true;
    m_bIsPlaying = false;
}

void CCTween::updateHandler()
{
    if (!m_pMovementBoneData) {
        return;
    }
    if (m_fCurrentPercent >= 1) {
        switch (m_eLoopType) {
        case SINGLE_FRAME:
            // Not complete: the clock keeps calling, and the pose holds.
            m_fCurrentPercent = 1;
            m_bIsPlaying = false;
            break;
        case ANIMATION_NO_LOOP:
            m_eLoopType = ANIMATION_MAX;
            if (m_iDurationTween <= 0) {
                complete();
                break;
            }
            // Carries the blend-in's overshoot into the body: 1.2 of 5 frames is one frame over,
            // which is 0.05 of a body of 20. An overshoot longer than the whole body completes the
            // movement directly.
            m_fCurrentPercent = m_iNextFrameIndex * (m_fCurrentPercent - 1) / m_iDurationTween;
            if (m_fCurrentPercent >= 1) {
                complete();
                break;
            }
            m_iNextFrameIndex = m_iDurationTween;
            m_fCurrentFrame = m_fCurrentPercent * m_iNextFrameIndex;
            // An empty span forces updateFrameData to search, and zero indexes make it start at
            // the first key frame.
            m_iTotalDuration = m_iBetweenDuration = 0;
            m_iFromIndex = m_iToIndex = 0;
            break;
        case ANIMATION_MAX:
            complete();
            break;
        case ANIMATION_TO_LOOP_FRONT:
            m_eLoopType = ANIMATION_LOOP_FRONT;
            // At least one frame, since the looping case below divides by this length in fmodf.
            m_iNextFrameIndex = m_iDurationTween > 0 ? m_iDurationTween : 1;
            if (m_pMovementBoneData->delay != 0) {
                // A delay of 0.25 with a body of 20 starts the loop at frame 15, percent 0.75.
                // Unlike a movement played once, a loop drops the blend-in's overshoot.
                m_fCurrentFrame = (1 - m_pMovementBoneData->delay) * static_cast<float>(m_iNextFrameIndex);
                m_fCurrentPercent = m_fCurrentFrame / m_iNextFrameIndex;
            } else {
                m_fCurrentPercent = 0;
                m_fCurrentFrame = 0;
            }
            m_iTotalDuration = m_iBetweenDuration = 0;
            m_iFromIndex = m_iToIndex = 0;
            break;
        default:
            // The key indexes are kept here, so the walk goes on from the key frame it had reached
            // and those left before the end still raise their events.
            m_fCurrentFrame = fmodf(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
            m_iTotalDuration = m_iBetweenDuration = 0;
            break;
        }
    }

    float percent = m_fCurrentPercent;
    if (percent < 1 && m_eLoopType < 0) {
        // The blend-in follows a sine-out curve.
        percent = static_cast<float>(std::sin(percent * 1.5707963267948966));
        // Storing the curved value does not compound it, because the clock recomputes the percent
        // from its frame counter on the next step.
        m_fCurrentPercent = percent;
    }
    // In the body, the percent of the whole track becomes a percent between two key frames. During
    // a blend-in the ends set by play are used as they are.
    if (m_eLoopType >= 0) {
        percent = updateFrameData(percent);
    }
    if (m_eFrameTweenEasing != kNoTween) {
        tweenNodeTo(percent);
    }
}

// ---- Key frames ---------------------------------------------------------------------------------------------

float CCTween::updateFrameData(float currentPercent)
{
    // Only a delayed track wraps here, 1.1 becoming 0.1. Without a delay the time runs past the
    // last key frame, so the walk below gets to it.
    if (currentPercent > 1 && m_pMovementBoneData->delay != 0) {
        currentPercent = fmodf(currentPercent, 1);
    }
    const float playedTime = static_cast<float>(m_iRawDuration - 1) * currentPercent;
    CCArray &frames = m_pMovementBoneData->frameList;
    const int count = static_cast<int>(frames.count());

    // The search runs only when the time has left the current span; a span of length 0 always
    // triggers it.
    if (count > 0 && (playedTime < m_iTotalDuration || playedTime >= m_iTotalDuration + m_iBetweenDuration)) {
        CCFrameData *firstFrame = frameAt(m_pMovementBoneData, 0);
        CCFrameData *lastFrame = frameAt(m_pMovementBoneData, count - 1);
        if (playedTime < firstFrame->frameIndex) {
            setBetween(firstFrame, firstFrame);
            return m_fCurrentPercent;
        }
        // The first step at or past the last key frame still does the walk, so that frame's event
        // is raised. Later steps just hold its pose.
        if (playedTime >= lastFrame->frameIndex) {
            if (m_bPassLastFrame) {
                setBetween(lastFrame, lastFrame);
                return m_fCurrentPercent;
            }
            m_bPassLastFrame = true;
        } else {
            m_bPassLastFrame = false;
        }

        CCFrameData *from = nullptr;
        CCFrameData *to = nullptr;
        // Every key frame passed raises its event, even when one step skips several. Key frames out of
        // order (or a time that is no number) could keep the walk from ever settling: one lap is the most.
        for (int steps = 0; steps <= count; ++steps) {
            m_iFromIndex = m_iToIndex < count ? m_iToIndex : 0;
            from = frameAt(m_pMovementBoneData, m_iFromIndex);
            m_iTotalDuration = from->frameIndex;
            m_iToIndex = m_iFromIndex + 1;
            if (m_iToIndex >= count) {
                m_iToIndex = 0;
            }
            to = frameAt(m_pMovementBoneData, m_iToIndex);

            // With key frames at 0, 5 and 10, a step from time 3 to time 11 visits 5 and 10 and
            // raises both events. The player's ignore flag silences them during a jump.
            if (!from->eventName.empty() && m_pAnimation && !m_pAnimation->isIgnoreFrameEvent()) {
                m_pAnimation->frameEvent(m_pBone, from->eventName.c_str(), from->frameIndex, truncToInt(playedTime));
            }
            if (playedTime == from->frameIndex || (m_bPassLastFrame && m_iFromIndex == count - 1)) {
                break;
            }
            if (playedTime >= from->frameIndex && playedTime < to->frameIndex) {
                break;
            }
        }

        m_iBetweenDuration = to->frameIndex - from->frameIndex;
        m_eFrameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    // Between key frames 5 and 10, time 7 gives 0.4. An empty span gives 0 instead of a division
    // by zero.
    float percent = m_iBetweenDuration == 0 ? 0 : (playedTime - m_iTotalDuration) / m_iBetweenDuration;

    // A key frame of easing 0 takes the movement's.
    const CCTweenType type = m_eFrameTweenEasing != 0 ? m_eFrameTweenEasing : m_eTweenEasing;
    if (type != 0 && type != kNoTween && !m_bPassLastFrame) {
        percent = CCTweenFunction::tweenTo(percent, type, m_pFrom->easingParams, m_pFrom->easingParamCount);
    }
    return percent;
}

// Stores the starting pose in m_pFrom and the change toward the other frame in m_pBetween, the two
// values tweenNodeTo mixes, then applies what belongs to arriving at the starting frame.
void CCTween::setBetween(CCFrameData *from, CCFrameData *to, bool limit)
{
    // A frame that hides the bone is neither moved from nor toward: the bone holds the visible frame's pose.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        m_pFrom->copy(to);
        // Subtracting a frame from itself leaves no movement, whatever percent follows.
        m_pBetween->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        m_pFrom->copy(from);
        m_pBetween->subtract(to, to, limit);
    } else {
        m_pFrom->copy(from);
        m_pBetween->subtract(from, to, limit);
    }
    if (!from->tweenFrame) {
        m_pTweenData->copy(from);
        // The tween data can be the start of a later blend; a false flag copied from the key frame
        // would freeze that blend at percent 0.
        m_pTweenData->tweenFrame = true;
        m_pBone->setTransformDirty(true);
    }
    arriveKeyFrame(from);
}

// Writes start plus percent times difference: x 10 with a difference of 20 gives 15 at 0.25. With
// no node given, the result goes to the bone's tween data; play passes another node to compute a
// pose to blend toward.
CCFrameData *CCTween::tweenNodeTo(float percent, CCFrameData *node)
{
    if (!node) {
        node = m_pTweenData;
    }
    // A frame that does not tween steps: its pose holds until the next key frame.
    if (!m_pFrom->tweenFrame) {
        percent = 0;
    }
    node->x = m_pFrom->x + percent * m_pBetween->x;
    node->y = m_pFrom->y + percent * m_pBetween->y;
    node->scaleX = m_pFrom->scaleX + percent * m_pBetween->scaleX;
    node->scaleY = m_pFrom->scaleY + percent * m_pBetween->scaleY;
    node->skewX = m_pFrom->skewX + percent * m_pBetween->skewX;
    node->skewY = m_pFrom->skewY + percent * m_pBetween->skewY;
    m_pBone->setTransformDirty(true);
    if (m_pBetween->useColor) {
        tweenColorTo(percent, node);
    }
    return node;
}

void CCTween::tweenColorTo(float percent, CCFrameData *node)
{
    // Channels are whole numbers, so fractions are cut: 255 with a difference of -101 gives 204 at
    // 0.5.
    node->a = truncToInt(m_pFrom->a + percent * m_pBetween->a);
    node->r = truncToInt(m_pFrom->r + percent * m_pBetween->r);
    node->g = truncToInt(m_pFrom->g + percent * m_pBetween->g);
    node->b = truncToInt(m_pFrom->b + percent * m_pBetween->b);
    m_pBone->updateColor();
}

void CCTween::arriveKeyFrame(CCFrameData *keyFrame)
{
    if (!keyFrame) {
        return;
    }
    CCDisplayManager *displayManager = m_pBone->getDisplayManager();
    // A display forced on the bone wins over the one the key frame names.
    if (!displayManager->getForceChangeDisplay()) {
        displayManager->changeDisplayWithIndex(keyFrame->displayIndex, false);
    }
    m_pTweenData->zOrder = keyFrame->zOrder;
    m_pBone->updateZOrder();
    m_pBone->setBlendFunc(keyFrame->blendFunc);

    CCArmature *childArmature = m_pBone->getChildArmature();
    if (childArmature && !keyFrame->movementName.empty()) {
        // The -1 values and 10000 make the child use its movement's stored settings; as an
        // argument to the player's play, 10000 does not switch tweening off.
        childArmature->getAnimation()->play(keyFrame->movementName.c_str(), -1, -1, -1, kNoTween);
    }
}

} // namespace extension
} // namespace tern2d
