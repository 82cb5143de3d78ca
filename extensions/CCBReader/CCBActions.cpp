/*
 * Supplies the frame switch, sound effect and instant ease that CCBAnimationManager puts into its
 * timelines. Each factory builds an action, initialises it and returns it autoreleased, so a
 * caller that keeps it must retain it. The work happens in update, which ignores the time in the
 * two instant actions. Copies are filled through the same init methods, so a new field has to pass
 * through them or copies lose it.
 */
#include "CCBReader/CCBActions.h"

#include "SimpleAudioEngine.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

CCBSetSpriteFrame::~CCBSetSpriteFrame()
{
    if (spriteFrame)
        spriteFrame->release();
}

CCBSetSpriteFrame *CCBSetSpriteFrame::create(CCSpriteFrame *frame)
{
    CCBSetSpriteFrame *ret = new CCBSetSpriteFrame();
    ret->initWithSpriteFrame(frame);
    ret->autorelease();
    return ret;
}

bool CCBSetSpriteFrame::initWithSpriteFrame(CCSpriteFrame *frame)
{
    replaceRetained(spriteFrame, frame);
    return true;
}

CCObject *CCBSetSpriteFrame::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCBSetSpriteFrame *copy = copyObjectFor<CCBSetSpriteFrame>(zone, ownZone);
    CCActionInstant::copyWithZone(zone);
    copy->initWithSpriteFrame(spriteFrame);
    return copy;
}

void CCBSetSpriteFrame::update(float time)
{
    (void)time;
    // A document may animate "displayFrame" on a node that is no sprite, or name a frame the cache
    // lacks; neither has anything to show.
    if (CCSprite *sprite = dynamic_cast<CCSprite *>(m_pTarget)) {
        if (spriteFrame)
            sprite->setDisplayFrame(spriteFrame);
    }
}

CCBSoundEffect *CCBSoundEffect::actionWithSoundFile(const std::string &file, float pitch, float pan, float gain)
{
    CCBSoundEffect *ret = new CCBSoundEffect();
    ret->initWithSoundFile(file, pitch, pan, gain);
    ret->autorelease();
    return ret;
}

bool CCBSoundEffect::initWithSoundFile(const std::string &file, float newPitch, float newPan, float newGain)
{
    soundFile = file;
    pitch = newPitch;
    pan = newPan;
    gain = newGain;
    return true;
}

CCObject *CCBSoundEffect::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCBSoundEffect *copy = copyObjectFor<CCBSoundEffect>(zone, ownZone);
    CCActionInstant::copyWithZone(zone);
    copy->initWithSoundFile(soundFile, pitch, pan, gain);
    return copy;
}

void CCBSoundEffect::update(float time)
{
    (void)time;
    TernAudio::SimpleAudioEngine::sharedEngine()->playEffect(soundFile.c_str(), false);
}

CCBEaseInstant *CCBEaseInstant::create(CCActionInterval *action)
{
    CCBEaseInstant *ret = new CCBEaseInstant();
    // On failure the object has not been autoreleased yet, so the reference from new is dropped
    // here.
    if (!ret->initWithAction(action)) {
        ret->release();
        return nullptr;
    }
    ret->autorelease();
    return ret;
}

void CCBEaseInstant::update(float time)
{
    // Any time from 0 up gives the inner action 1, so even a first step at 0 shows the end value;
    // a time of -0.1 gives it 0, the start value.
    if (time < 0)
        m_pInner->update(0);
    else
        m_pInner->update(1);
}

} // namespace extension
} // namespace tern2d
