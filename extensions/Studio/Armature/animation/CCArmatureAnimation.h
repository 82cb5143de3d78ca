// The movement player of an armature. This holds what the armature and its bones use now (the animation
// data it plays from, the per-frame step); playing movements is added on top of it.
#pragma once

#include "Studio/Armature/datas/CCDatas.h"

namespace tern2d {
namespace extension {

class CCArmature;

class CCArmatureAnimation : public CCObject
{
public:
    static CCArmatureAnimation *create(CCArmature *armature);

    ~CCArmatureAnimation() override;

    virtual bool init(CCArmature *armature);
    // Retained: a reloaded export cannot free what a living armature plays from.
    virtual void setAnimationData(CCAnimationData *data);
    virtual CCAnimationData *getAnimationData() { return m_pAnimationData; }
    // Advances the current movement; with no movement playing there is nothing to advance.
    void update(float dt) override;

    CCArmature *getArmature() { return m_pArmature; }

protected:
    CCArmature *m_pArmature = nullptr; // not retained: the armature owns the player
    CCAnimationData *m_pAnimationData = nullptr; // retained
};

} // namespace extension
} // namespace tern2d
