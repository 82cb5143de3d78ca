// The clock shared by the movement player and the bone tweens: a frame counter that advances at 60
// frames a second times a scale, split into phases (blend-in, body, single frame), and a handler run
// with the progress of the current phase after each step.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {
namespace extension {

// Phase and loop mode of a clock; -1 is never used. Negative values are blend-in (or single-frame) phases.
enum AnimationType : int
{
    SINGLE_FRAME = -4,            // duration 0, or a bone of one key frame
    ANIMATION_NO_LOOP = -3,       // blend-in of a movement played once
    ANIMATION_TO_LOOP_FRONT = -2, // blend-in of a looping movement
    ANIMATION_LOOP_FRONT = 0,     // body of a looping movement
    ANIMATION_LOOP_BACK = 1,      // the value before anything plays; handled like 0
    ANIMATION_MAX = 2,            // body of a movement played once; it completes at its end
};

// An easing curve number (see CCTweenFunction); 10000 means no tweening.
typedef int CCTweenType;

class CCProcessBase : public CCObject
{
public:
    CCProcessBase() = default;
    ~CCProcessBase() override = default;

    // Starts the blend-in phase of `durationTo` frames; the subclasses use the other numbers.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();

    // Advances the clock by dt seconds; a step of more than one second is skipped.
    void update(float dt) override;

    // The frame reached in the body, from the current percent (truncated toward zero).
    virtual int getCurrentFrameIndex();
    // Jumps into the body (skipping any blend-in) at `frameIndex`.
    virtual void gotoFrame(int frameIndex);

    virtual void setProcessScale(float scale) { m_fProcessScale = scale; }
    virtual float getProcessScale() { return m_fProcessScale; }
    virtual void setIsPause(bool pause) { m_bIsPause = pause; }
    virtual bool getIsPause() { return m_bIsPause; }
    virtual void setIsComplete(bool complete) { m_bIsComplete = complete; }
    virtual bool getIsComplete() { return m_bIsComplete; }
    virtual void setIsPlaying(bool playing) { m_bIsPlaying = playing; }
    virtual bool getIsPlaying() { return m_bIsPlaying; }
    virtual void setCurrentPercent(float percent) { m_fCurrentPercent = percent; }
    virtual float getCurrentPercent() { return m_fCurrentPercent; }
    virtual void setRawDuration(int duration) { m_iRawDuration = duration; }
    virtual int getRawDuration() { return m_iRawDuration; }
    virtual void setLoopType(int type) { m_eLoopType = type; }
    virtual int getLoopType() { return m_eLoopType; }
    virtual void setTweenEasing(CCTweenType easing) { m_eTweenEasing = easing; }
    virtual CCTweenType getTweenEasing() { return m_eTweenEasing; }

    // Phase bookkeeping, readable for tests and tools.
    float getCurrentFrame() const { return m_fCurrentFrame; }
    int getNextFrameIndex() const { return m_iNextFrameIndex; }
    int getDurationTween() const { return m_iDurationTween; }

protected:
    // Runs after each clock step with the phase progress in the current percent.
    virtual void updateHandler() {}

    float m_fProcessScale = 1.0f;
    bool m_bIsPause = true;
    bool m_bIsComplete = true;
    bool m_bIsPlaying = false;
    float m_fCurrentPercent = 0.0f;
    int m_iRawDuration = 0;
    int m_eLoopType = ANIMATION_LOOP_BACK;
    CCTweenType m_eTweenEasing = 0;
    int m_iDurationTween = 0;
    float m_fCurrentFrame = 0.0f;
    int m_iCurFrameIndex = 0;
    int m_iNextFrameIndex = 0;
    float m_fAnimationInternal = 1.0f / 60;
};

} // namespace extension
} // namespace tern2d
