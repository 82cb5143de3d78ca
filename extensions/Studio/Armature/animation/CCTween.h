// A bone's tween: it writes the bone's animated values (its tween data) between key frames. This holds
// the bone binding and the movement player it reports to; interpolation is added on top of it.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {
namespace extension {

class CCBone;
class CCArmatureAnimation;

class CCTween : public CCObject
{
public:
    static CCTween *create(CCBone *bone);

    virtual bool init(CCBone *bone);

    CCBone *getBone() { return m_pBone; }
    virtual void setAnimation(CCArmatureAnimation *animation) { m_pAnimation = animation; }
    virtual CCArmatureAnimation *getAnimation() { return m_pAnimation; }

protected:
    CCBone *m_pBone = nullptr;                  // not retained: the bone owns its tween
    CCArmatureAnimation *m_pAnimation = nullptr; // not retained
};

} // namespace extension
} // namespace tern2d
