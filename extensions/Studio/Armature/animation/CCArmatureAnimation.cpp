#include "Studio/Armature/animation/CCArmatureAnimation.h"

#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

CCArmatureAnimation *CCArmatureAnimation::create(CCArmature *armature)
{
    CCArmatureAnimation *animation = new CCArmatureAnimation();
    if (animation->init(armature)) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

CCArmatureAnimation::~CCArmatureAnimation()
{
    CC_SAFE_RELEASE(m_pAnimationData);
}

bool CCArmatureAnimation::init(CCArmature *armature)
{
    m_pArmature = armature;
    return true;
}

void CCArmatureAnimation::setAnimationData(CCAnimationData *data)
{
    if (data == m_pAnimationData) {
        return;
    }
    CC_SAFE_RETAIN(data);
    CC_SAFE_RELEASE(m_pAnimationData);
    m_pAnimationData = data;
}

void CCArmatureAnimation::update(float)
{
}

} // namespace extension
} // namespace tern2d
