/*
 * Tests a point against a sprite's content rectangle, and converts doubles to int without
 * overflow. A null sprite counts as not hit and leaves outPoint unchanged.
 */
#include "Studio/Armature/utils/CCUtilMath.h"

#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

bool isSpriteContainPoint(CCSprite *sprite, CCPoint point, CCPoint &outPoint)
{
    if (!sprite) {
        return false;
    }
    outPoint = sprite->convertToNodeSpace(point);
    const CCSize &size = sprite->getContentSize();
    return CCRect(0, 0, size.width, size.height).containsPoint(outPoint);
}

bool isSpriteContainPoint(CCSprite *sprite, CCPoint point)
{
    CCPoint out;
    return isSpriteContainPoint(sprite, point, out);
}

} // namespace extension
} // namespace tern2d

namespace tern2d {
namespace extension {

int truncToInt(double value)
{
    // Only NaN differs from itself. It would fail both range tests below and reach the cast, so it
    // is caught first.
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

} // namespace extension
} // namespace tern2d
