// Frame animations: a timed sequence of sprite frames that CCAnimate plays on a sprite. Each frame lasts
// a number of delay units; the animation gives the seconds per unit, the passes to play and whether the
// sprite gets its earlier frame back at the end. Main thread only.
#pragma once

#include "cocoa/CCObject.h"
#include "cocoa/CCGeometry.h"

namespace tern2d {

class CCArray;
class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

// One step of an animation: a sprite frame, its length in delay units and optional user information
// (the "notification" dictionary of an animation file).
class CCAnimationFrame : public CCObject
{
public:
    CCAnimationFrame();
    // Releases the sprite frame and the user information.
    virtual ~CCAnimationFrame();

    // Always true. Both objects are retained; either may be null.
    bool initWithSpriteFrame(CCSpriteFrame *spriteFrame, float delayUnits, CCDictionary *userInfo);

    virtual CCSpriteFrame *getSpriteFrame() { return m_pSpriteFrame; }
    virtual void setSpriteFrame(CCSpriteFrame *spriteFrame);
    virtual float getDelayUnits() { return m_fDelayUnits; }
    virtual void setDelayUnits(float delayUnits) { m_fDelayUnits = delayUnits; }
    virtual CCDictionary *getUserInfo() { return m_pUserInfo; }
    virtual void setUserInfo(CCDictionary *userInfo);

    // A new frame owned by the caller, holding copies of the sprite frame and the user information.
    virtual CCObject *copyWithZone(CCZone *zone) override;

protected:
    CCSpriteFrame *m_pSpriteFrame; // retained, may be null
    float m_fDelayUnits;
    CCDictionary *m_pUserInfo; // retained, may be null

private:
    CCAnimationFrame(const CCAnimationFrame &) = delete;
    CCAnimationFrame &operator=(const CCAnimationFrame &) = delete;
};

// The frames of an animation with their timing. The duration of one pass is totalDelayUnits x
// delayPerUnit; only the adding operations and the initialisers keep totalDelayUnits, the setters are
// plain stores.
class CCAnimation : public CCObject
{
public:
    CCAnimation();
    virtual ~CCAnimation();

    // Factories return autoreleased animations.
    // No frames, delay 0, one loop.
    static CCAnimation *create();
    // One delay unit per sprite frame.
    static CCAnimation *createWithSpriteFrames(CCArray *spriteFrames, float delayPerUnit = 0.0f);
    // The CCAnimationFrame objects themselves are shared, not copied.
    static CCAnimation *create(CCArray *animationFrames, float delayPerUnit, unsigned int loops = 1);

    bool init();
    // `spriteFrames` may be null; entries that are not sprite frames are skipped.
    bool initWithSpriteFrames(CCArray *spriteFrames, float delayPerUnit = 0.0f);
    // `animationFrames` may be null; entries that are not animation frames are skipped.
    bool initWithAnimationFrames(CCArray *animationFrames, float delayPerUnit, unsigned int loops);

    // Appends a frame of one delay unit. A null frame is refused.
    void addSpriteFrame(CCSpriteFrame *spriteFrame);
    // The whole image as a frame; refused (logged) when the texture cache cannot load it.
    void addSpriteFrameWithFileName(const char *fileName);
    // `rect` in points. A null texture is refused.
    void addSpriteFrameWithTexture(CCTexture2D *texture, const CCRect &rect);

    virtual float getTotalDelayUnits() { return m_fTotalDelayUnits; }
    virtual float getDelayPerUnit() { return m_fDelayPerUnit; }
    virtual void setDelayPerUnit(float delayPerUnit) { m_fDelayPerUnit = delayPerUnit; }
    // Seconds of one pass.
    virtual float getDuration();
    // The array of CCAnimationFrame (never null unless set so).
    virtual CCArray *getFrames() { return m_pFrames; }
    virtual void setFrames(CCArray *frames);
    virtual bool getRestoreOriginalFrame() { return m_bRestoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool restore) { m_bRestoreOriginalFrame = restore; }
    virtual unsigned int getLoops() { return m_uLoops; }
    virtual void setLoops(unsigned int loops) { m_uLoops = loops; }

    // A new animation owned by the caller, sharing this one's frame objects (totals recomputed).
    virtual CCObject *copyWithZone(CCZone *zone) override;

protected:
    float m_fTotalDelayUnits;
    float m_fDelayPerUnit;
    CCArray *m_pFrames; // retained
    bool m_bRestoreOriginalFrame;
    unsigned int m_uLoops;

private:
    CCAnimation(const CCAnimation &) = delete;
    CCAnimation &operator=(const CCAnimation &) = delete;
};

} // namespace tern2d
