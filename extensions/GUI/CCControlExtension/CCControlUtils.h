// Helpers the controls share: sprites placed from a sprite sheet, HSV / RGB conversion, rectangle union,
// and a colour boxed for the engine's containers.
#pragma once

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCNode;
class CCSprite;

namespace extension {

// Components in [0, 1].
struct RGBA
{
    double r;
    double g;
    double b;
    double a;
};

// Hue in degrees, normally [0, 360): -1 for black, not a number for the other greys. Saturation and value
// in [0, 1].
struct HSV
{
    double h;
    double s;
    double v;
};

// One ccColor3B, so that colours can be stored in a CCDictionary.
class CCColor3bObject : public CCObject
{
public:
    explicit CCColor3bObject(ccColor3B color) : value(color) {}

    ccColor3B value;
};

// A colour component in [0, 1] as a byte, truncated; out of range and not-a-number values are clamped.
GLubyte colourByte(double component);

class CCControlUtils
{
public:
    // A sprite of the cached frame, placed at `pos` with `anchor` and added to `target`; null when the
    // frame cache holds no such frame or the target is null.
    static CCSprite *addSpriteToTargetWithPosAndAnchor(const char *spriteName, CCNode *target, CCPoint pos,
                                                       CCPoint anchor);
    // Alpha is ignored.
    static HSV HSVfromRGB(RGBA value);
    // Alpha is always 1. A grey comes back from the not-a-number hue HSVfromRGB gives it.
    static RGBA RGBfromHSV(HSV value);
    // The smallest rectangle containing both.
    static CCRect CCRectUnion(const CCRect &src1, const CCRect &src2);
};

} // namespace extension
} // namespace tern2d
