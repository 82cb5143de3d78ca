// One GL texture and what the engine needs to draw from it: storage format, size in pixels, the part
// that holds the picture, premultiplied alpha, mipmaps and the program that draws it directly.
// Main (GL) thread only, with the GL context current.
#pragma once

#include <GLES2/gl2.h>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {

class CCGLProgram;
class CCImage;
struct _ccFontDefinition;

// Fixed to int: formats arrive as plain numbers (scripts, settings), and unknown ones must be held safely
// to be refused.
enum CCTexture2DPixelFormat : int
{
    kCCTexture2DPixelFormat_RGBA8888,
    kCCTexture2DPixelFormat_RGB888,
    kCCTexture2DPixelFormat_RGB565,
    kCCTexture2DPixelFormat_A8,
    kCCTexture2DPixelFormat_I8,
    kCCTexture2DPixelFormat_AI88,
    kCCTexture2DPixelFormat_RGBA4444,
    kCCTexture2DPixelFormat_RGB5A1,
    kCCTexture2DPixelFormat_PVRTC4,
    kCCTexture2DPixelFormat_PVRTC2,

    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
};

// GL enumerants applied by setTexParameters, in this order.
struct ccTexParams
{
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

class CCTexture2D : public CCObject
{
public:
    // Empty: no GL texture until an initialiser succeeds.
    CCTexture2D();
    // Deletes the GL texture through the state cache (so no texture unit keeps it recorded) and
    // releases the shader program.
    virtual ~CCTexture2D();

    // Returns `data`; nothing is kept.
    void *keepData(void *data, unsigned int length);
    // Frees memory from the C allocator.
    void releaseData(void *data);

    // Uploads `pixelsWide` x `pixelsHigh` pixels of `format`, rows tightly packed, the first row being
    // the one drawAtPoint shows at the top (null data leaves the pixels undefined). `contentSize` is the part holding the picture, in
    // pixels. Compressed formats cannot be uploaded this way, and a zero size or an upload GL rejects
    // fails: then false, no GL texture is left behind and the texture keeps what it had.
    bool initWithData(const void *data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize &contentSize);

    // The whole image, repacked into the default alpha pixel format (or RGB888 / RGB565 for an image
    // without alpha). False for a null or empty image and for one wider or higher than the GL's maximum
    // texture size, with nothing uploaded.
    bool initWithImage(CCImage *image);
    // The first `width` x `height` pixels of the image, repacked as initWithImage describes; the
    // premultiplied flag comes from the image. Does not check the maximum texture size.
    bool initPremultipliedATextureWithImage(CCImage *image, unsigned int width, unsigned int height);
    // The text rasterised with the record's font, size, box, alignment, fill, shadow and stroke (sizes in
    // pixels). False for null text or definition, a vertical alignment other than top, centre and bottom,
    // or text the rasteriser refuses; a missing font falls back to the default family.
    bool initWithString(const char *text, _ccFontDefinition *textDefinition);

    // Takes over the GL texture of a PVR file read by CCTexturePVR: the whole texture is the picture, the
    // premultiplied flag is the process-wide PVR setting, and several levels count as mipmaps. False when
    // the file cannot be read or uploaded, or holds no level data; the texture then keeps what it had.
    bool initWithPVRFile(const char *path);
    // ETC files cannot be used on this platform: always false.
    bool initWithETCFile(const char *path);

    // Draws the picture with its lower-left corner at `point`, one pixel per unit.
    void drawAtPoint(const CCPoint &point);
    // Stretches the picture over `rect`.
    void drawInRect(const CCRect &rect);

    // Builds the mipmap chain (meant for power-of-two sizes). Refused, with hasMipmaps() unchanged, for
    // an empty texture or when GL cannot build it.
    void generateMipmap();
    // Min filter, mag filter, S wrap, T wrap, as given.
    void setTexParameters(ccTexParams *texParams);
    // Linear filtering (nearest mipmap when there are mipmaps).
    void setAntiAliasTexParameters();
    // Nearest filtering (nearest mipmap when there are mipmaps).
    void setAliasTexParameters();

    // 32 for RGB888 (its rows are packed as 24 bits per pixel); all bits set for an unknown format.
    static unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);
    unsigned int bitsPerPixelForFormat();
    // The name of this texture's format, or null for an unknown one.
    const char *stringForFormat();

    // The format for images with alpha; RGBA8888 at start. Unknown formats are refused (logged).
    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();
    // Whether textures taken over from PVR files count as premultiplied; false at start.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    virtual CCTexture2DPixelFormat getPixelFormat() { return m_ePixelFormat; }
    virtual unsigned int getPixelsWide() { return m_uPixelsWide; }
    virtual unsigned int getPixelsHigh() { return m_uPixelsHigh; }
    virtual GLuint getName() { return m_uName; }
    virtual GLfloat getMaxS() { return m_fMaxS; }
    virtual void setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
    virtual GLfloat getMaxT() { return m_fMaxT; }
    virtual void setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
    // The picture's size in points: pixels divided by the director's content scale factor.
    virtual CCSize getContentSize();
    virtual CCGLProgram *getShaderProgram() { return m_pShaderProgram; }
    // Retains the new program before releasing the old one; null is allowed (nothing then draws).
    virtual void setShaderProgram(CCGLProgram *program);

    const CCSize &getContentSizeInPixels() { return m_tContentSize; }
    bool hasPremultipliedAlpha() { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() { return m_bHasMipmaps; }

protected:
    // Binds the texture on unit 0 and makes unit 0 the active one, so parameter and image calls reach
    // this texture even when a draw left another unit active. False for an empty texture (logged).
    bool bindForChange(const char *caller);
    void drawQuad(const GLfloat vertices[8]);

    CCTexture2DPixelFormat m_ePixelFormat;
    unsigned int m_uPixelsWide;
    unsigned int m_uPixelsHigh;
    GLuint m_uName;
    GLfloat m_fMaxS;
    GLfloat m_fMaxT;
    CCSize m_tContentSize;
    bool m_bHasPremultipliedAlpha;
    bool m_bHasMipmaps;
    CCGLProgram *m_pShaderProgram; // retained, may be null

private:
    CCTexture2D(const CCTexture2D &) = delete;
    CCTexture2D &operator=(const CCTexture2D &) = delete;
};

} // namespace tern2d
