/*
 * Converts stored document values into node values by switching on their type code. Positions and
 * sizes are returned to the caller, while scales are written straight to the node. The functions
 * keep no state of their own; the resolution scale is asked from CCBReader at each call that needs
 * it.
 */
#include "CCBReader/CCBRelativePositioning.h"

#include "CCBReader/CCBReader.h"
#include "platform/CCCommon.h"

#include <cmath>

namespace tern2d {
namespace extension {

namespace {

// Percentages end on whole points, cut toward zero (trunc rather than an int cast, which a hostile
// document's huge values would overflow).
float percentOf(float value, float extent)
{
    // 50 percent of 75 is 37.5 and gives 37; -50 percent gives -37, since the cut goes toward zero
    // and not down.
    return std::trunc(value * extent / 100.0f);
}

} // namespace

CCPoint getAbsolutePosition(const CCPoint &pt, int type, const CCSize &containerSize, const char *propertyName)
{
    (void)propertyName;
    const float w = containerSize.width;
    const float h = containerSize.height;
    switch (type) {
    case kCCBPositionTypeRelativeBottomLeft:
        return pt;
    case kCCBPositionTypeRelativeTopLeft:
        return CCPoint(pt.x, h - pt.y);
    case kCCBPositionTypeRelativeTopRight:
        // Offsets run inward from the named corner: in a 480 by 320 container, (10, 20) from the
        // top right becomes (470, 300).
        return CCPoint(w - pt.x, h - pt.y);
    case kCCBPositionTypeRelativeBottomRight:
        return CCPoint(w - pt.x, pt.y);
    case kCCBPositionTypePercent:
        return CCPoint(percentOf(pt.x, w), percentOf(pt.y, h));
    case kCCBPositionTypeMultiplyResolution: {
        const float scale = CCBReader::getResolutionScale();
        return CCPoint(pt.x * scale, pt.y * scale);
    }
    // The result looks the same as a real origin, and nothing is logged here, unlike in
    // getRelativeSize.
    default:
        return CCPoint(0, 0);
    }
}

void setRelativeScale(CCNode *node, float scaleX, float scaleY, int type, const char *propertyName)
{
    (void)propertyName;
    if (!node)
        return;
    // Any other type, known or not, applies the factors as stored.
    if (type == kCCBScaleTypeMultiplyResolution) {
        const float scale = CCBReader::getResolutionScale();
        scaleX *= scale;
        scaleY *= scale;
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
}

CCSize getRelativeSize(const CCSize &size, int type, const CCSize &containerSize, const char *propertyName)
{
    (void)propertyName;
    const float w = containerSize.width;
    const float h = containerSize.height;
    switch (type) {
    case kCCBSizeTypeAbsolute:
        return size;
    case kCCBSizeTypePercent:
        return CCSize(percentOf(size.width, w), percentOf(size.height, h));
    case kCCBSizeTypeRelativeContainer:
        // The stored size is what to leave free: (20, 40) in 480 by 320 gives (460, 280). A stored
        // size larger than the container gives a negative result.
        return CCSize(w - size.width, h - size.height);
    case kCCBSizeTypeHorizontalPercent:
        return CCSize(percentOf(size.width, w), size.height);
    case kCCBSizeTypeVerticalPercent:
        return CCSize(size.width, percentOf(size.height, h));
    case kCCBSizeTypeMultiplyResolution: {
        const float scale = CCBReader::getResolutionScale();
        return CCSize(size.width * scale, size.height * scale);
    }
    default:
        CCLog("Unknown CCB type.");
        return size;
    }
}

} // namespace extension
} // namespace tern2d
