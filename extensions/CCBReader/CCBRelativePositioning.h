// Positions, sizes and scales stored relative to a corner of the parent, a percentage of its size, or the
// resolution scale, turned into node values.
#pragma once

#include "base_nodes/CCNode.h"
#include "cocoa/CCGeometry.h"

namespace tern2d {
namespace extension {

enum
{
    kCCBPositionTypeRelativeBottomLeft = 0,
    kCCBPositionTypeRelativeTopLeft = 1,
    kCCBPositionTypeRelativeTopRight = 2,
    kCCBPositionTypeRelativeBottomRight = 3,
    kCCBPositionTypePercent = 4,
    kCCBPositionTypeMultiplyResolution = 5,
};

enum
{
    kCCBSizeTypeAbsolute = 0,
    kCCBSizeTypePercent = 1,
    kCCBSizeTypeRelativeContainer = 2,
    kCCBSizeTypeHorizontalPercent = 3,
    kCCBSizeTypeVerticalPercent = 4,
    kCCBSizeTypeMultiplyResolution = 5,
};

enum
{
    kCCBScaleTypeAbsolute = 0,
    kCCBScaleTypeMultiplyResolution = 1,
};

// The point measured against `containerSize`; an unknown type gives (0, 0). The name is not used.
CCPoint getAbsolutePosition(const CCPoint &pt, int type, const CCSize &containerSize, const char *propertyName);

// Sets the node's scale X and Y, multiplied by the resolution scale when the type is 1.
void setRelativeScale(CCNode *node, float scaleX, float scaleY, int type, const char *propertyName);

// The stored size measured against `containerSize`; an unknown type logs "Unknown CCB type." and keeps
// the stored size.
CCSize getRelativeSize(const CCSize &size, int type, const CCSize &containerSize, const char *propertyName);

} // namespace extension
} // namespace tern2d
