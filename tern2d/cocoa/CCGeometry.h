// Single-precision point, size and rectangle values used by every layout and drawing computation.
#pragma once

namespace tern2d {

class CCSize;

class CCPoint
{
public:
    float x;
    float y;

    constexpr CCPoint() : x(0.0f), y(0.0f) {}
    constexpr CCPoint(float x, float y) : x(x), y(y) {}
    constexpr CCPoint(const CCPoint &other) = default;
    // x = width, y = height.
    explicit CCPoint(const CCSize &size);
    CCPoint &operator=(const CCPoint &other) = default;
    CCPoint &operator=(const CCSize &size);

    CCPoint operator+(const CCPoint &right) const { return CCPoint(x + right.x, y + right.y); }
    CCPoint operator-(const CCPoint &right) const { return CCPoint(x - right.x, y - right.y); }
    CCPoint operator-() const { return CCPoint(-x, -y); }
    CCPoint operator*(float a) const { return CCPoint(x * a, y * a); }
    // Division by 0 is not guarded: the float arithmetic's infinities come out.
    CCPoint operator/(float a) const { return CCPoint(x / a, y / a); }

    void setPoint(float x, float y);
    // Both components differ by less than 2^-23.
    bool equals(const CCPoint &target) const;
    // Inclusive: x - variance <= target.x <= x + variance, and the same for y.
    bool fuzzyEquals(const CCPoint &target, float variance) const;
    // Signed angle in radians from this vector to the other (positive counter-clockwise); zero
    // vectors count as (1, 0).
    float getAngle(const CCPoint &other) const;
    // This point rotated counter-clockwise by angle radians about the pivot.
    CCPoint rotateByAngle(const CCPoint &pivot, float angle) const;
};

class CCSize
{
public:
    float width;
    float height;

    constexpr CCSize() : width(0.0f), height(0.0f) {}
    constexpr CCSize(float width, float height) : width(width), height(height) {}
    constexpr CCSize(const CCSize &other) = default;
    CCSize &operator=(const CCSize &other) = default;

    void setSize(float width, float height);
    bool equals(const CCSize &target) const;
};

// Not normalised: a negative width or height is kept, and the min and max accessors then swap.
class CCRect
{
public:
    CCPoint origin;
    CCSize size;

    constexpr CCRect() : origin(), size() {}
    constexpr CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr CCRect(const CCRect &other) = default;
    CCRect &operator=(const CCRect &other) = default;

    void setRect(float x, float y, float width, float height);
    bool equals(const CCRect &rect) const;

    float getMinX() const;
    float getMidX() const;
    float getMaxX() const;
    float getMinY() const;
    float getMidY() const;
    float getMaxY() const;

    // The edges belong to the rectangle.
    bool containsPoint(const CCPoint &point) const;
    // Rectangles that only touch along an edge intersect.
    bool intersectsRect(const CCRect &rect) const;
};

inline CCPoint CCPointMake(float x, float y) { return CCPoint(x, y); }
inline CCSize CCSizeMake(float width, float height) { return CCSize(width, height); }
inline CCRect CCRectMake(float x, float y, float width, float height) { return CCRect(x, y, width, height); }

// Constant-initialised, so usable from other files' static initialisers.
extern const CCPoint CCPointZero;
extern const CCSize CCSizeZero;
extern const CCRect CCRectZero;

} // namespace tern2d
