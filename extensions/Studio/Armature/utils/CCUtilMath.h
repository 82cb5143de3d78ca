// Small geometry helpers of the armature runtime.
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {
class CCSprite;
namespace extension {

// Whether `point` (world space) falls inside the sprite's content rectangle; `outPoint` gets the point in
// the sprite's own space.
bool isSpriteContainPoint(CCSprite *sprite, CCPoint point, CCPoint &outPoint);
bool isSpriteContainPoint(CCSprite *sprite, CCPoint point);

} // namespace extension
} // namespace tern2d

namespace tern2d {
namespace extension {

// A float truncated toward zero, saturated at the int range, with NaN giving 0: frame arithmetic on
// values from files must never overflow a conversion.
int truncToInt(double value);

} // namespace extension
} // namespace tern2d
