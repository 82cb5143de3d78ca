/*
 * Does the arithmetic on placements and colours and the guarded look-ups into a definition's
 * tables. An object's transform is blended towards the next frame with InterpolateTo, then joined
 * to its image's transform with TransformSrc. The look-ups answer null or kNoSprite for a number
 * outside the table, so callers can pass numbers straight from a file.
 */
#include "KeyAnimCore.h"

namespace KeyAnim {

KeyAnimMatrix3 KeyAnimMatrix3::operator*(const KeyAnimMatrix3 &o) const
{
    KeyAnimMatrix3 r;
    r.m00 = m00 * o.m00 + m01 * o.m10 + m02 * o.m20;
    r.m01 = m00 * o.m01 + m01 * o.m11 + m02 * o.m21;
    r.m02 = m00 * o.m02 + m01 * o.m12 + m02 * o.m22;
    r.m10 = m10 * o.m00 + m11 * o.m10 + m12 * o.m20;
    r.m11 = m10 * o.m01 + m11 * o.m11 + m12 * o.m21;
    r.m12 = m10 * o.m02 + m11 * o.m12 + m12 * o.m22;
    r.m20 = m20 * o.m00 + m21 * o.m10 + m22 * o.m20;
    r.m21 = m20 * o.m01 + m21 * o.m11 + m22 * o.m21;
    r.m22 = m20 * o.m02 + m21 * o.m12 + m22 * o.m22;
    return r;
}

KeyAnimTransform KeyAnimTransform::TransformSrc(const KeyAnimTransform &src) const
{
    const KeyAnimMatrix3 &a = matrix;
    const KeyAnimMatrix3 &s = src.matrix;
    KeyAnimTransform result;
    KeyAnimMatrix3 &r = result.matrix;
    // Both bottom rows are taken as (0, 0, 1), so their terms are left out. src acts first: a
    // scale of 2 with translation 10 over a src translation of 3 gives 2 * 3 + 10 = 16.
    r.m00 = a.m00 * s.m00 + a.m01 * s.m10;
    r.m01 = a.m00 * s.m01 + a.m01 * s.m11;
    r.m02 = a.m00 * s.m02 + a.m01 * s.m12 + a.m02;
    r.m10 = a.m10 * s.m00 + a.m11 * s.m10;
    r.m11 = a.m10 * s.m01 + a.m11 * s.m11;
    r.m12 = a.m10 * s.m02 + a.m11 * s.m12 + a.m12;
    r.m20 = 0;
    r.m21 = 0;
    r.m22 = 1;
    return result;
}

KeyAnimTransform KeyAnimTransform::InterpolateTo(const KeyAnimTransform &other, float t) const
{
    const KeyAnimMatrix3 &a = matrix;
    const KeyAnimMatrix3 &b = other.matrix;
    // Entries are blended one by one, not as an angle: halfway between no turn and a half turn m00
    // is 0.5 * 1 + 0.5 * -1 = 0.
    const float u = 1 - t;
    KeyAnimTransform result;
    KeyAnimMatrix3 &r = result.matrix;
    r.m00 = u * a.m00 + t * b.m00;
    r.m01 = u * a.m01 + t * b.m01;
    r.m02 = u * a.m02 + t * b.m02;
    r.m10 = u * a.m10 + t * b.m10;
    r.m11 = u * a.m11 + t * b.m11;
    r.m12 = u * a.m12 + t * b.m12;
    r.m20 = 0;
    r.m21 = 0;
    r.m22 = 1;
    return result;
}

Color Color::InterpolateTo(const Color &other, float t) const
{
    // 255 towards 0 at t = 0.5 gives 127.5, stored as 127.
    const float u = 1 - t;
    return Color(static_cast<int>(u * r + t * other.r), static_cast<int>(u * g + t * other.g),
                 static_cast<int>(u * b + t * other.b), static_cast<int>(u * a + t * other.a));
}

const KeyAnimFrame *KeyAnimMainDef::GetFrame(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= frames.size())
        return nullptr;
    // Points into the vector, so it holds only until the definition is reloaded or unloaded.
    return &frames[static_cast<size_t>(index)];
}

const KeyAnimImage *KeyAnimMainDef::GetImage(int imageNumber) const
{
    if (imageNumber < 0 || static_cast<size_t>(imageNumber) >= images.size())
        return nullptr;
    return &images[static_cast<size_t>(imageNumber)];
}

KeyAnimSpriteId KeyAnimMainDef::GetImageSprite(int imageNumber) const
{
    const KeyAnimImage *image = GetImage(imageNumber);
    return image ? image->spriteId : kNoSprite;
}

bool KeyAnimLabelLess(const KeyAnimLabel &a, const KeyAnimLabel &b)
{
    return a.firstFrame < b.firstFrame;
}

} // namespace KeyAnim
