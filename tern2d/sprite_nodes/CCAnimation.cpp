/*
 * Holds a list of sprite frames with their display times and works out how long one pass lasts.
 * Each animation frame carries a delay in units, and the animation stores the seconds per unit, so
 * changing that one number rescales the whole animation. The running total of units is kept beside
 * the array: the initialisers reset it and add to it, and addSpriteFrame() extends it. The two
 * file and texture variants end in addSpriteFrame().
 */
#include "sprite_nodes/CCAnimation.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

// ---- CCAnimationFrame

CCAnimationFrame::CCAnimationFrame() : m_pSpriteFrame(nullptr), m_fDelayUnits(0.0f), m_pUserInfo(nullptr) {}

CCAnimationFrame::~CCAnimationFrame()
{
    CC_SAFE_RELEASE(m_pSpriteFrame);
    CC_SAFE_RELEASE(m_pUserInfo);
}

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame *spriteFrame, float delayUnits, CCDictionary *userInfo)
{
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame *spriteFrame) { replaceRetained(m_pSpriteFrame, spriteFrame); }

void CCAnimationFrame::setUserInfo(CCDictionary *userInfo) { replaceRetained(m_pUserInfo, userInfo); }

// If the zone carries an object, that one is filled in instead of a new one; the cast is
// unchecked, so it must be a CCAnimationFrame. A newly made copy is not autoreleased, so the
// caller owns it.
CCObject *CCAnimationFrame::copyWithZone(CCZone *zone)
{
    CCAnimationFrame *copy =
        zone && zone->copyObject ? static_cast<CCAnimationFrame *>(zone->copyObject) : new CCAnimationFrame();
    copy->initWithSpriteFrame(autoreleasedCopy(m_pSpriteFrame), m_fDelayUnits, autoreleasedCopy(m_pUserInfo));
    return copy;
}

// ---- CCAnimation

CCAnimation::CCAnimation()
    : m_fTotalDelayUnits(0.0f)
    , m_fDelayPerUnit(0.0f)
    , m_pFrames(nullptr)
    , m_bRestoreOriginalFrame(false)
    , m_uLoops(0)
{
}

CCAnimation::~CCAnimation() { CC_SAFE_RELEASE(m_pFrames); }

CCAnimation *CCAnimation::create()
{
    CCAnimation *animation = new CCAnimation();
    animation->init();
    animation->autorelease();
    return animation;
}

CCAnimation *CCAnimation::createWithSpriteFrames(CCArray *spriteFrames, float delayPerUnit)
{
    CCAnimation *animation = new CCAnimation();
    animation->initWithSpriteFrames(spriteFrames, delayPerUnit);
    animation->autorelease();
    return animation;
}

CCAnimation *CCAnimation::create(CCArray *animationFrames, float delayPerUnit, unsigned int loops)
{
    CCAnimation *animation = new CCAnimation();
    animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

bool CCAnimation::init() { return initWithSpriteFrames(nullptr, 0.0f); }

// Every frame gets one unit, so the total equals the number of frames accepted: four frames at
// 0.25 last 1 second. The loop count is set to 1.
bool CCAnimation::initWithSpriteFrames(CCArray *spriteFrames, float delayPerUnit)
{
    m_uLoops = 1;
    m_fDelayPerUnit = delayPerUnit;
    m_fTotalDelayUnits = 0.0f;
    setFrames(CCArray::create());
    if (spriteFrames) {
        for (CCObject *object : *spriteFrames) {
            // A null entry also fails the cast and is skipped.
            CCSpriteFrame *spriteFrame = dynamic_cast<CCSpriteFrame *>(object);
            if (!spriteFrame) {
                CCLog("CCAnimation::initWithSpriteFrames: an entry is not a sprite frame, skipped");
                continue;
            }
            addSpriteFrame(spriteFrame);
        }
    }
    return true;
}

bool CCAnimation::initWithAnimationFrames(CCArray *animationFrames, float delayPerUnit, unsigned int loops)
{
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;
    m_fTotalDelayUnits = 0.0f;
    // The frame objects are shared with the caller's array, not copied: a frame changed through one
    // animation changes in every animation that holds it.
    CCArray *frames = CCArray::create();
    if (animationFrames) {
        for (CCObject *object : *animationFrames) {
            CCAnimationFrame *frame = dynamic_cast<CCAnimationFrame *>(object);
            if (!frame) {
                CCLog("CCAnimation::initWithAnimationFrames: an entry is not an animation frame, skipped");
                continue;
            }
            frames->addObject(frame);
            m_fTotalDelayUnits += frame->getDelayUnits();
        }
    }
    // Installed only after the loop, so the input may be this animation's own current array: it is
    // read to the end before the old one is released.
    setFrames(frames);
    return true;
}

void CCAnimation::addSpriteFrame(CCSpriteFrame *spriteFrame)
{
    if (!spriteFrame) {
        CCLog("CCAnimation::addSpriteFrame: no sprite frame, refused");
        return;
    }
    // The array is missing if no initialiser has run or setFrames() was given null.
    if (!m_pFrames)
        setFrames(CCArray::create());
    CCAnimationFrame *frame = new CCAnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
    m_pFrames->addObject(frame);
    // The array keeps the frame alive from here on; this drops the reference from new.
    frame->release();
    m_fTotalDelayUnits += 1.0f;
}

void CCAnimation::addSpriteFrameWithFileName(const char *fileName)
{
    CCTexture2D *texture = fileName ? CCTextureCache::sharedTextureCache()->addImage(fileName) : nullptr;
    if (!texture) {
        CCLog("CCAnimation::addSpriteFrameWithFileName: cannot load image '%s'", fileName ? fileName : "(null)");
        return;
    }
    // The rectangle starts at the origin and takes the texture's content size, so the frame shows
    // the whole image.
    CCRect rect(0.0f, 0.0f, 0.0f, 0.0f);
    rect.size = texture->getContentSize();
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, rect));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D *texture, const CCRect &rect)
{
    if (!texture) {
        CCLog("CCAnimation::addSpriteFrameWithTexture: no texture, refused");
        return;
    }
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, rect));
}

// Covers one pass, without the loop count: frames of 1, 2 and 0.5 units make 3.5, and at 0.2 per
// unit that is 0.7 seconds.
float CCAnimation::getDuration() { return m_fTotalDelayUnits * m_fDelayPerUnit; }

// Replaces the array and nothing else; the total of delay units is left to the caller.
void CCAnimation::setFrames(CCArray *frames) { replaceRetained(m_pFrames, frames); }

// The copy gets its own array but shares the frame objects, unlike a copied CCAnimationFrame,
// which copies its contents. The total is added up again from the frames. The restore flag is set
// separately because the initialiser does not touch it.
CCObject *CCAnimation::copyWithZone(CCZone *zone)
{
    CCAnimation *copy = zone && zone->copyObject ? static_cast<CCAnimation *>(zone->copyObject) : new CCAnimation();
    copy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

} // namespace tern2d
