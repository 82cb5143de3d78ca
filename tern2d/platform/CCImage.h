// A decoded picture in memory: 8-bit RGBA pixels from a PNG, JPEG, TIFF or WebP file, raw bytes or text.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {

class CCImage : public CCObject
{
public:
    enum EImageFormat
    {
        kFmtJpg = 0,
        kFmtPng,
        kFmtTiff,
        kFmtWebp,
        kFmtRawData,
        kFmtUnKnown
    };

    // Text alignment: the high nibble is vertical (1 top, 2 bottom, 3 centre), the low nibble
    // horizontal (1 left, 2 right, 3 centre).
    enum ETextAlign
    {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11,
    };

    // Neither side of an image may exceed this many pixels. Decoding also runs on the texture loader's
    // thread, where the GL limit cannot be asked, so the bound is fixed: the largest texture side that
    // GL ES 2.0 hardware offers, which still fits the 16-bit size fields. Textures check the real limit.
    static constexpr unsigned int kMaxImageSide = 16384;

    CCImage();
    virtual ~CCImage();

    // Resolves `path` through the file utilities, reads it (descrambled when the switch is on) and
    // decodes it. False, with the image unchanged, when the file is missing, empty or undecodable.
    bool initWithImageFile(const char *path, EImageFormat imageType = kFmtPng);
    // The same for a full path, without the lookup; for the texture loader's thread.
    bool initWithImageFileThreadSafe(const char *fullPath, EImageFormat imageType = kFmtPng);

    // kFmtWebp decodes WebP; kFmtRawData copies width x height RGBA pixels (`length` must cover them);
    // any other format decodes PNG, JPEG, TIFF or WebP recognised by content. Images with an alpha
    // channel or transparency come out premultiplied from that path; WebP through kFmtWebp is straight.
    // On failure the image is left exactly as it was.
    bool initWithImageData(void *data, int length, EImageFormat format = kFmtUnKnown, int width = 0,
                           int height = 0, int bitsPerComponent = 8);

    // Rasterises text with a system font: white, no shadow, no stroke. See initWithStringShadowStroke.
    bool initWithString(const char *text, int width = 0, int height = 0, ETextAlign alignMask = kAlignCenter,
                        const char *fontName = 0, int size = 0);
    // Rasterises text into premultiplied RGBA, lines split at line feeds and word-wrapped to `width`
    // (0 or less: unbounded), laid out in a box of at least `width` x `height` with the alignment, plus
    // margins for the stroke and shadow. Colours are 0..1; `shadowOpacity` is accepted and not used.
    // Fails for null text, a bitmap of zero or over kMaxImageSide pixels a side, or no font at all.
    // Text that is not UTF-8 draws nothing into a box of the measured size. Main thread only.
    bool initWithStringShadowStroke(const char *text, int width, int height, ETextAlign alignMask,
                                    const char *fontName, int size, float textTintR, float textTintG,
                                    float textTintB, bool shadow, float shadowDeltaX, float shadowDeltaY,
                                    float shadowOpacity, float shadowBlur, bool stroke, float strokeR,
                                    float strokeG, float strokeB, float strokeSize);

    // Writes a PNG when the path contains ".png" anywhere, otherwise a JPEG (quality 100). A PNG keeps
    // alpha only when `isToRGB` is false. The file is replaced atomically; false when the image is empty,
    // encoding fails or the file cannot be written, and then an existing file is left as it was.
    bool saveToFile(const char *path, bool isToRGB = true);

    virtual unsigned short getWidth() { return m_nWidth; }
    virtual unsigned short getHeight() { return m_nHeight; }
    virtual int getBitsPerComponent() { return m_nBitsPerComponent; }

    // Rows top to bottom, 4 bytes per pixel in R, G, B, A order; null before a successful init.
    unsigned char *getData() { return m_pData; }
    // The number of pixels (width x height), not bytes.
    int getDataLen() { return static_cast<int>(m_nWidth) * static_cast<int>(m_nHeight); }
    bool hasAlpha() { return m_bHasAlpha; }
    bool isPremultipliedAlpha() { return m_bPreMulti; }

protected:
    bool initWithRawData(const void *data, int length, int width, int height, int bitsPerComponent);
    bool initWithWebpData(const void *data, int length);
    bool initWithPlatformData(const void *data, int length);
    // Takes ownership of `pixels` (array new) and replaces the current picture.
    void adopt(unsigned char *pixels, unsigned int width, unsigned int height, bool preMulti);

    unsigned short m_nWidth;
    unsigned short m_nHeight;
    int m_nBitsPerComponent;
    unsigned char *m_pData;
    bool m_bHasAlpha;
    bool m_bPreMulti;

private:
    CCImage(const CCImage &) = delete;
    CCImage &operator=(const CCImage &) = delete;
};

} // namespace tern2d
