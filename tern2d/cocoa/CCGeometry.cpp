/*
 * Arithmetic and comparisons for the point, size and rectangle values, which are plain floats with
 * no shared state. The equals() methods all come down to nearlyEqual(), and the rectangle tests
 * are built on the min and max accessors, so a change to either carries over to them.
 */
#include "cocoa/CCGeometry.h"

#include <cfloat>
#include <cmath>

namespace tern2d {

// constexpr constructors make these constant initialisation, done before any dynamic initialiser runs
const CCPoint CCPointZero(0.0f, 0.0f);
const CCSize CCSizeZero(0.0f, 0.0f);
const CCRect CCRectZero(0.0f, 0.0f, 0.0f, 0.0f);

namespace {

bool nearlyEqual(float a, float b)
{
    // The tolerance is absolute: from magnitude 1 upwards neighbouring floats are at least
    // FLT_EPSILON apart, so only identical values pass there. Infinity minus infinity is NaN, so
    // two infinities compare unequal.
    return fabsf(a - b) < FLT_EPSILON;
}

// Unit vector in the direction of v; the zero vector gives (1, 0).
CCPoint normalized(const CCPoint &v)
{
    float length = sqrtf(v.x * v.x + v.y * v.y);
    if (length == 0.0f)
    {
        return CCPoint(1.0f, 0.0f);
    }
    return v / length;
}

} // namespace

// ---- CCPoint

CCPoint::CCPoint(const CCSize &size) : x(size.width), y(size.height) {}

CCPoint &CCPoint::operator=(const CCSize &size)
{
    setPoint(size.width, size.height);
    return *this;
}

void CCPoint::setPoint(float newX, float newY)
{
    x = newX;
    y = newY;
}

bool CCPoint::equals(const CCPoint &target) const
{
    return nearlyEqual(x, target.x) && nearlyEqual(y, target.y);
}

bool CCPoint::fuzzyEquals(const CCPoint &b, float variance) const
{
    return x - variance <= b.x && b.x <= x + variance && y - variance <= b.y && b.y <= y + variance;
}

float CCPoint::getAngle(const CCPoint &other) const
{
    CCPoint a2 = normalized(*this);
    CCPoint b2 = normalized(other);
    // The arguments are the cross and dot products: from (1, 0) to (0, 1) that is atan2f(1, 0),
    // about 1.571, and the opposite order gives about -1.571.
    float angle = atan2f(a2.x * b2.y - a2.y * b2.x, a2.x * b2.x + a2.y * b2.y);
    if (fabsf(angle) < FLT_EPSILON)
    {
        return 0.0f;
    }
    return angle;
}

CCPoint CCPoint::rotateByAngle(const CCPoint &pivot, float angle) const
{
    float s = sinf(angle);
    float c = cosf(angle);
    float dx = x - pivot.x;
    float dy = y - pivot.y;
    // For point (2, 0), pivot (1, 0) and a quarter turn, the offset (1, 0) becomes (0, 1), giving
    // about (1, 1).
    return CCPoint(pivot.x + c * dx - s * dy, pivot.y + s * dx + c * dy);
}

// ---- CCSize

void CCSize::setSize(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
}

bool CCSize::equals(const CCSize &target) const
{
    return nearlyEqual(width, target.width) && nearlyEqual(height, target.height);
}

// ---- CCRect

void CCRect::setRect(float x, float y, float width, float height)
{
    origin.setPoint(x, y);
    size.setSize(width, height);
}

bool CCRect::equals(const CCRect &rect) const
{
    return origin.equals(rect.origin) && size.equals(rect.size);
}

float CCRect::getMinX() const { return origin.x; }
float CCRect::getMaxX() const { return origin.x + size.width; }
// 0.5 is a double, so the result is rounded to float only at the end.
float CCRect::getMidX() const { return static_cast<float>(origin.x + size.width * 0.5); }
float CCRect::getMinY() const { return origin.y; }
float CCRect::getMaxY() const { return origin.y + size.height; }
float CCRect::getMidY() const { return static_cast<float>(origin.y + size.height * 0.5); }

bool CCRect::containsPoint(const CCPoint &point) const
{
    // With x 10 and width -5 the minimum is 10 and the maximum 5, so no point is inside.
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool CCRect::intersectsRect(const CCRect &rect) const
{
    // Looks for a gap on either axis and negates: spans 0 to 10 and 10 to 20 leave none, so they
    // intersect.
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
             rect.getMaxY() < getMinY());
}

} // namespace tern2d
