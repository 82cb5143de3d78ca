// One rectangle of a texture, with what a texture packer did to it: stored turned by 90 degrees, and
// trimmed of transparent borders (then the untrimmed size and the offset of the trimmed centre from the
// untrimmed centre are kept). Geometry is held in points and in pixels (pixels = points x the director's
// content scale factor). Main thread only.
#pragma once

#include <string>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {

class CCTexture2D;

class CCSpriteFrame : public CCObject
{
public:
    CCSpriteFrame();
    // Releases the texture.
    virtual ~CCSpriteFrame();

    // `rect` in points; upright, untrimmed.
    static CCSpriteFrame *create(const char *filename, const CCRect &rect);
    // Everything in pixels.
    static CCSpriteFrame *create(const char *filename, const CCRect &rect, bool rotated, const CCPoint &offset,
                                 const CCSize &originalSize);
    static CCSpriteFrame *createWithTexture(CCTexture2D *texture, const CCRect &rect);
    static CCSpriteFrame *createWithTexture(CCTexture2D *texture, const CCRect &rect, bool rotated,
                                            const CCPoint &offset, const CCSize &originalSize);

    // `rect` in points: its pixel form becomes the rectangle and the untrimmed size, the offset is zero.
    bool initWithTexture(CCTexture2D *texture, const CCRect &rect);
    bool initWithTextureFilename(const char *filename, const CCRect &rect);
    // Everything in pixels. The texture (retained, may be null) or the file it is loaded from on demand.
    bool initWithTexture(CCTexture2D *texture, const CCRect &rect, bool rotated, const CCPoint &offset,
                         const CCSize &originalSize);
    bool initWithTextureFilename(const char *filename, const CCRect &rect, bool rotated, const CCPoint &offset,
                                 const CCSize &originalSize);

    // A new frame owned by the caller: the same texture object or file name and equal geometry.
    virtual CCObject *copyWithZone(CCZone *zone) override;

    // Each setter in one unit derives the other.
    const CCRect &getRect() const { return m_obRect; }
    void setRect(const CCRect &rect);
    const CCRect &getRectInPixels() const { return m_obRectInPixels; }
    void setRectInPixels(const CCRect &rectInPixels);
    const CCPoint &getOffset() const { return m_obOffset; }
    void setOffset(const CCPoint &offset);
    const CCPoint &getOffsetInPixels() const { return m_obOffsetInPixels; }
    void setOffsetInPixels(const CCPoint &offsetInPixels);

    // These set their own field only.
    const CCSize &getOriginalSize() const { return m_obOriginalSize; }
    void setOriginalSize(const CCSize &size) { m_obOriginalSize = size; }
    const CCSize &getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    void setOriginalSizeInPixels(const CCSize &size) { m_obOriginalSizeInPixels = size; }
    bool isRotated() const { return m_bRotated; }
    void setRotated(bool rotated) { m_bRotated = rotated; }

    // The texture when set; else the texture cache's texture for the file name (loaded on first use,
    // asked again on every call); else null.
    CCTexture2D *getTexture();
    void setTexture(CCTexture2D *texture);
    const std::string &getTextureFilename() const { return m_strTextureFilename; }

protected:
    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
    CCRect m_obRectInPixels;
    bool m_bRotated;
    CCRect m_obRect;
    CCPoint m_obOffsetInPixels;
    CCSize m_obOriginalSizeInPixels;
    CCTexture2D *m_pobTexture; // retained, may be null
    std::string m_strTextureFilename;

private:
    CCSpriteFrame(const CCSpriteFrame &) = delete;
    CCSpriteFrame &operator=(const CCSpriteFrame &) = delete;
};

} // namespace tern2d
