// The actions an editor timeline is built from beyond the engine's own: rotations that turn the long
// way round, a display-frame switch, a sound effect and an instant ease.
#pragma once

#include <string>

#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "sprite_nodes/CCSpriteFrame.h"

namespace tern2d {
namespace extension {

// Turns one rotation of the target from its value at start to the destination, by the plain difference
// (not reduced to the shorter way round). Derived says which rotation.
template <class Derived, float (CCNode::*Get)(), void (CCNode::*Set)(float)>
class CCBRotateAction : public CCActionInterval
{
public:
    static Derived *create(float duration, float angle)
    {
        Derived *ret = new Derived();
        if (!ret->initWithDuration(duration, angle)) {
            ret->release();
            return nullptr;
        }
        ret->autorelease();
        return ret;
    }

    bool initWithDuration(float duration, float angle)
    {
        if (!CCActionInterval::initWithDuration(duration))
            return false;
        dstAngle = angle;
        return true;
    }

    virtual CCObject *copyWithZone(CCZone *zone) override
    {
        CCZone ownZone;
        Derived *copy = copyObjectFor<Derived>(zone, ownZone);
        CCActionInterval::copyWithZone(zone);
        copy->initWithDuration(m_fDuration, dstAngle);
        return copy;
    }

    virtual void startWithTarget(CCNode *target) override
    {
        CCActionInterval::startWithTarget(target);
        startAngle = target ? (target->*Get)() : 0;
        diffAngle = dstAngle - startAngle;
    }

    virtual void update(float t) override
    {
        if (m_pTarget)
            (m_pTarget->*Set)(startAngle + diffAngle * t);
    }

protected:
    float dstAngle = 0;
    float startAngle = 0;
    float diffAngle = 0;
};

class CCBRotateTo : public CCBRotateAction<CCBRotateTo, &CCNode::getRotation, &CCNode::setRotation>
{
};

class CCBRotateXTo : public CCBRotateAction<CCBRotateXTo, &CCNode::getRotationX, &CCNode::setRotationX>
{
};

class CCBRotateYTo : public CCBRotateAction<CCBRotateYTo, &CCNode::getRotationY, &CCNode::setRotationY>
{
};

// Shows a sprite frame on the target sprite.
class CCBSetSpriteFrame : public CCActionInstant
{
public:
    virtual ~CCBSetSpriteFrame();
    static CCBSetSpriteFrame *create(CCSpriteFrame *spriteFrame);
    bool initWithSpriteFrame(CCSpriteFrame *spriteFrame);

    virtual CCObject *copyWithZone(CCZone *zone) override;
    // Nothing unless the target is a sprite and there is a frame.
    virtual void update(float time) override;

private:
    CCSpriteFrame *spriteFrame = nullptr; // retained
};

// Plays a sound effect through the audio facade. Pitch, pan and gain are carried, not applied.
class CCBSoundEffect : public CCActionInstant
{
public:
    static CCBSoundEffect *actionWithSoundFile(const std::string &file, float pitch, float pan, float gain);
    bool initWithSoundFile(const std::string &file, float pitch, float pan, float gain);

    virtual CCObject *copyWithZone(CCZone *zone) override;
    virtual void update(float time) override;

    const std::string &getSoundFile() const { return soundFile; }

private:
    std::string soundFile;
    float pitch = 0;
    float pan = 0;
    float gain = 0;
};

// Jumps to the inner action's end value at the first step of the interval and holds it.
class CCBEaseInstant : public CCActionEase
{
public:
    static CCBEaseInstant *create(CCActionInterval *action);
    virtual void update(float time) override;
};

} // namespace extension
} // namespace tern2d
