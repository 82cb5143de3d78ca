/*
 * Holds one counted reference to the keyframe's value, swapped by setValue, dropped on
 * destruction.
 */
#include "CCBReader/CCBKeyframe.h"

namespace tern2d {
namespace extension {

CCBKeyframe::~CCBKeyframe()
{
    if (value)
        value->release();
}

void CCBKeyframe::setValue(CCObject *newValue)
{
    replaceRetained(value, newValue);
}

} // namespace extension
} // namespace tern2d
