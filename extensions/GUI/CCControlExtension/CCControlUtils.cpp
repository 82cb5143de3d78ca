/*
 * Converts colours between RGB and HSV and to bytes, places sprite-sheet frames and joins
 * rectangles. The functions keep no state. The two conversions are a pair: HSVfromRGB marks
 * colours without a hue by special hue values, and RGBfromHSV reads those marks, so a change to
 * one has to be matched in the other.
 */
#include "GUI/CCControlExtension/CCControlUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

// The bounds are tested before the cast because converting a double outside the byte's range is
// undefined. 0.5 scales to 127.5 and gives 127.
GLubyte colourByte(double component)
{
    const double scaled = component * 255.0;
    if (!(scaled > 0.0)) {
        return 0; // also not a number
    }
    return scaled >= 255.0 ? 255 : static_cast<GLubyte>(scaled);
}

CCSprite *CCControlUtils::addSpriteToTargetWithPosAndAnchor(const char *spriteName, CCNode *target, CCPoint pos,
                                                            CCPoint anchor)
{
    if (!target) {
        return nullptr;
    }
    CCSprite *sprite = CCSprite::createWithSpriteFrameName(spriteName);
    if (!sprite) {
        return nullptr;
    }
    sprite->setPosition(pos);
    sprite->setAnchorPoint(anchor);
    // The target now keeps the sprite alive; the caller gets a plain pointer with no reference to
    // release.
    target->addChild(sprite);
    return sprite;
}

HSV CCControlUtils::HSVfromRGB(RGBA value)
{
    HSV out;
    const double max = std::max(value.r, std::max(value.g, value.b));
    const double min = std::min(value.r, std::min(value.g, value.b));
    out.v = max;
    if (max <= 0.0) {
        // Black: no saturation and an undefined hue, marked -1.
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    const double delta = max - min;
    out.s = delta / max;
    if (delta == 0.0) {
        // Any other grey has no hue either; it is marked "not a number", which RGBfromHSV turns back into
        // the grey (and no division by zero is made to get it).
        out.h = std::numeric_limits<double>::quiet_NaN();
        return out;
    }
    // The largest component picks the base (red 0, green 2, blue 4) and the other two shift it by
    // up to 1 either way, in units of 60 degrees. For (0.2, 0.4, 0.8), delta is 0.6 and the hue is
    // (4 - 0.333) * 60 = 220.
    if (value.r >= max) {
        out.h = (value.g - value.b) / delta;
    } else if (value.g >= max) {
        out.h = 2.0 + (value.b - value.r) / delta;
    } else {
        out.h = 4.0 + (value.r - value.g) / delta;
    }
    out.h *= 60.0;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, stored as 330.
    if (out.h < 0.0) {
        out.h += 360.0;
    }
    return out;
}

RGBA CCControlUtils::RGBfromHSV(HSV value)
{
    RGBA out;
    out.a = 1.0;
    if (value.s <= 0.0) {
        if (std::isnan(value.h)) {
            out.r = out.g = out.b = value.v;
        } else {
            out.r = out.g = out.b = 0.0;
        }
        return out;
    }
    double hh = value.h < 360.0 ? value.h : 0.0; // 360 and not-a-number count as 0
    if (hh < 0.0) {
        // Round the circle: a negative hue taken as it stands would give components outside [0, 1].
        hh = std::fmod(hh, 360.0) + 360.0;
        // Reached for exact negative turns such as -360, and when a tiny negative hue rounds up to
        // 360 in the addition.
        if (hh >= 360.0) {
            hh = 0.0;
        }
    }
    hh /= 60.0;
    // Splits the hue into a sector from 0 to 5 and the fraction within it. Hue 220, saturation
    // 0.75 and value 0.8 give sector 3 and f = 0.667, so p = 0.2 and q = 0.4, and the result is
    // (0.2, 0.4, 0.8).
    const double whole = std::trunc(hh);
    const int i = static_cast<int>(whole);
    const double f = hh - whole;
    const double p = value.v * (1.0 - value.s);
    const double q = value.v * (1.0 - value.s * f);
    const double t = value.v * (1.0 - value.s * (1.0 - f));
    switch (i) {
    case 0:
        out.r = value.v, out.g = t, out.b = p;
        break;
    case 1:
        out.r = q, out.g = value.v, out.b = p;
        break;
    case 2:
        out.r = p, out.g = value.v, out.b = t;
        break;
    case 3:
        out.r = p, out.g = q, out.b = value.v;
        break;
    case 4:
        out.r = t, out.g = p, out.b = value.v;
        break;
    default:
        out.r = value.v, out.g = p, out.b = q;
        break;
    }
    return out;
}

// Any gap between the two is covered as well, and an empty rectangle still counts by its position:
// one of zero size at (0, 0) joined with (20, 5, 10, 10) gives (0, 0, 30, 15).
CCRect CCControlUtils::CCRectUnion(const CCRect &src1, const CCRect &src2)
{
    const float x1 = std::min(src1.getMinX(), src2.getMinX());
    const float y1 = std::min(src1.getMinY(), src2.getMinY());
    const float x2 = std::max(src1.getMaxX(), src2.getMaxX());
    const float y2 = std::max(src1.getMaxY(), src2.getMaxY());
    return CCRect(x1, y1, x2 - x1, y2 - y1);
}

} // namespace extension
} // namespace tern2d
