#include "Studio/Armature/animation/CCTween.h"

namespace tern2d {
namespace extension {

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

bool CCTween::init(CCBone *bone)
{
    m_pBone = bone;
    return true;
}

} // namespace extension
} // namespace tern2d
