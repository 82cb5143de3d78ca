// Reader of PVR texture files (format versions 2 and 3, plain, gzip or CCZ): finds the level data of every
// mipmap and uploads them as one GL texture. CCTexture2D::initWithPVRFile takes the texture over.
#pragma once

#include <GLES2/gl2.h>

#include "cocoa/CCObject.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

// The most levels a file may give; further data is ignored.
enum
{
    CC_PVRMIPMAP_MAX = 16,
};

// One level inside the file data: valid only while initWithContentsOfFile runs.
struct CCPVRMipmap
{
    unsigned char *address;
    unsigned int len;
};

// GL parameters of one pixel layout a PVR file may hold.
struct ccPVRTexturePixelFormatInfo
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    unsigned int bpp;
    bool compressed;
    bool alpha;
    CCTexture2DPixelFormat ccPixelFormat;
};

// Main (GL) thread only.
class CCTexturePVR : public CCObject
{
public:
    CCTexturePVR();
    // Deletes the GL texture unless it was handed over (setRetainName).
    virtual ~CCTexturePVR();

    // Reads the file at `path` and uploads it. On failure the reader releases itself, so the caller must
    // not touch it again; on success the caller owns it with one reference. A name containing ".ccz" is
    // read through the CCZ container, ".gz" through gzip (the path is used as given), anything else
    // through CCFileUtils::getFileData (descrambled when the switch is on).
    bool initWithContentsOfFile(const char *path);

    // Fill the fields and the level table from whole-file data. Every level lies inside the data, and an
    // uncompressed level holds all of its pixels: a header that promises more than the file holds fails.
    bool unpackPVRv2Data(unsigned char *data, unsigned int length);
    bool unpackPVRv3Data(unsigned char *data, unsigned int length);
    // Uploads the levels found by an unpacker (nothing to do without levels). False on any GL error or
    // for a compressed format this GL cannot take, with no GL texture left behind.
    bool createGLTexture();

    // The level table; an index past numberOfMipmaps gives an empty level.
    CCPVRMipmap getMipmap(unsigned int index) const;
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    GLuint getName() const { return m_uName; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool isForcePremultipliedAlpha() const { return m_bForcePremultipliedAlpha; }
    bool isRetainName() const { return m_bRetainName; }
    // When true, the destructor leaves the GL texture to whoever took it over.
    void setRetainName(bool retainName) { m_bRetainName = retainName; }
    CCTexture2DPixelFormat getFormat() const { return m_eFormat; }
    const ccPVRTexturePixelFormatInfo *getPixelFormatInfo() const { return m_pPixelFormatInfo; }

private:
    CCTexturePVR(const CCTexturePVR &) = delete;
    CCTexturePVR &operator=(const CCTexturePVR &) = delete;

    void clearFields();
    // Records the levels of `levelCount` (at most CC_PVRMIPMAP_MAX) from `data` + `start`, for the
    // version 2 reader (levels until `dataLength` bytes are used) or the version 3 reader (exactly
    // `levelCount` levels). `pvrtcBitsPerPixel` is 0 for uncompressed layouts.
    bool recordLevels(unsigned char *data, unsigned long long length, unsigned long long start,
                      unsigned long long dataLength, unsigned int levelCount, bool byCount,
                      unsigned int pvrtcBitsPerPixel);

    CCPVRMipmap m_asMipmaps[CC_PVRMIPMAP_MAX];
    unsigned int m_uNumberOfMipmaps;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
    GLuint m_uName;
    bool m_bHasAlpha;
    bool m_bHasPremultipliedAlpha;
    bool m_bForcePremultipliedAlpha;
    bool m_bRetainName;
    CCTexture2DPixelFormat m_eFormat;
    const ccPVRTexturePixelFormatInfo *m_pPixelFormatInfo;
};

} // namespace tern2d
