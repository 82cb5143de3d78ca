// The value types and records of the game's animation definitions: matrices, transforms, colours, and
// the frames, objects, images and labelled sections a file is read into (KeyAnimDefMgr reads them).
#pragma once

#include <string>
#include <vector>

namespace KeyAnim {

// A sprite of the image sprite store (KeyAnimSpriteMgr); kNoSprite stands for none.
typedef unsigned int KeyAnimSpriteId;
const KeyAnimSpriteId kNoSprite = 0;

// Row-major 3 x 3: (x, y) maps to (m00 x + m01 y + m02, m10 x + m11 y + m12).
struct KeyAnimMatrix3
{
    float m00 = 1, m01 = 0, m02 = 0;
    float m10 = 0, m11 = 1, m12 = 0;
    float m20 = 0, m21 = 0, m22 = 1;

    // The full product this x other.
    KeyAnimMatrix3 operator*(const KeyAnimMatrix3 &other) const;
};

// An affine placement; default-constructed it is the identity.
struct KeyAnimTransform
{
    KeyAnimMatrix3 matrix;

    // this x src, with the bottom row (0, 0, 1).
    KeyAnimTransform TransformSrc(const KeyAnimTransform &src) const;
    // The six upper entries blended linearly towards other; bottom row (0, 0, 1).
    KeyAnimTransform InterpolateTo(const KeyAnimTransform &other, float t) const;
};

struct Color
{
    int r = 0, g = 0, b = 0, a = 255;

    Color() = default;
    Color(int red, int green, int blue, int alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Each channel blended in single precision and truncated toward zero.
    Color InterpolateTo(const Color &other, float t) const;
    bool operator==(const Color &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct KeyAnimImage
{
    KeyAnimSpriteId spriteId = kNoSprite; // none when the image file was not found
    std::string imageName;
    int width = 0;
    int height = 0;
    KeyAnimTransform transform; // where the image sits inside its object
};

struct KeyAnimObject
{
    int objectNumber = 0;
    int imageNumber = 0;
    KeyAnimTransform transform;
    Color color;
};

// The objects on display at one frame, in ascending object number.
struct KeyAnimFrame
{
    std::vector<KeyAnimObject> objects;
};

// A section: first to last frame, both included.
struct KeyAnimLabel
{
    std::string name;
    int firstFrame = 0;
    int lastFrame = 0;
};

// One animation file.
struct KeyAnimMainDef
{
    std::vector<KeyAnimFrame> frames;
    int firstFrame = 0;
    int lastFrame = -1;
    int frameRate = 0;
    std::vector<KeyAnimLabel> labels; // ascending first frame
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<KeyAnimImage> images;

    // The frame at `index`, or null outside the definition.
    const KeyAnimFrame *GetFrame(int index) const;
    // The image an object's image number names, or null past the image table.
    const KeyAnimImage *GetImage(int imageNumber) const;
    // The sprite of that image; kNoSprite past the image table or when the image has none.
    KeyAnimSpriteId GetImageSprite(int imageNumber) const;
};

// Orders labels by first frame.
bool KeyAnimLabelLess(const KeyAnimLabel &a, const KeyAnimLabel &b);

} // namespace KeyAnim
