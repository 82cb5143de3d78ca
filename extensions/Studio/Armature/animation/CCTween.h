// A bone's tween: while a movement plays it walks the bone's key frames, writes the interpolated pose into
// the bone's tween data, switches display, z order and blend on each key frame reached, starts movements
// on the bone's child armature, and reports key-frame events to the movement player.
#pragma once

#include "Studio/Armature/animation/CCProcessBase.h"
#include "Studio/Armature/datas/CCDatas.h"

namespace tern2d {
namespace extension {

class CCBone;
class CCArmatureAnimation;

class CCTween : public CCProcessBase
{
public:
    static CCTween *create(CCBone *bone);

    CCTween();
    ~CCTween() override;

    virtual bool init(CCBone *bone);

    // Starts the bone's track with values the movement player has already resolved.
    virtual void play(CCMovementBoneData *movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    using CCProcessBase::play;

    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setMovementBoneData(CCMovementBoneData *data) { m_pMovementBoneData = data; }
    virtual CCMovementBoneData *getMovementBoneData() { return m_pMovementBoneData; }

    CCBone *getBone() { return m_pBone; }
    virtual void setAnimation(CCArmatureAnimation *animation) { m_pAnimation = animation; }
    virtual CCArmatureAnimation *getAnimation() const { return m_pAnimation; }

    // The interpolation state, readable for tests and tools.
    const CCFrameData *getFrom() const { return m_pFrom; }
    const CCFrameData *getBetween() const { return m_pBetween; }
    int getFrameTweenEasing() const { return m_eFrameTweenEasing; }

protected:
    void updateHandler() override;
    // The eased progress between the key frames around the current time.
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(CCFrameData *from, CCFrameData *to, bool limit = true);
    // Writes from + percent x between into `node` (the tween data by default) and returns it.
    virtual CCFrameData *tweenNodeTo(float percent, CCFrameData *node = nullptr);
    virtual void tweenColorTo(float percent, CCFrameData *node);
    virtual void arriveKeyFrame(CCFrameData *keyFrame);

private:
    // The clock's finish of a play-once body.
    void complete();

    CCMovementBoneData *m_pMovementBoneData = nullptr; // not retained: the player's animation data holds it
    CCFrameData *m_pTweenData = nullptr;  // the bone's
    CCFrameData *m_pFrom = nullptr;       // owned
    CCFrameData *m_pBetween = nullptr;    // owned
    CCBone *m_pBone = nullptr;            // not retained: the bone owns its tween
    CCTweenType m_eFrameTweenEasing = 0;
    int m_iBetweenDuration = 0;
    int m_iTotalDuration = 0;
    int m_iFromIndex = 0;
    int m_iToIndex = 0;
    CCArmatureAnimation *m_pAnimation = nullptr; // not retained
    bool m_bPassLastFrame = false;
};

} // namespace extension
} // namespace tern2d
