// A node that owns an offscreen framebuffer with a texture as its colour buffer: nodes draw into it
// between begin() and end(), a sprite child shows it, and its pixels can be read back or saved.
// Main thread only, with the GL context current.
#pragma once

#include <GLES2/gl2.h>

#include <vector>

#include "base_nodes/CCNode.h"
#include "include/ccTypes.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

class CCImage;
class CCSprite;

typedef enum eImageFormat
{
    kCCImageFormatJPEG = 0,
    kCCImageFormatPNG = 1,
} tCCImageFormat;

class CCRenderTexture : public CCNode
{
public:
    CCRenderTexture();
    // Releases the sprite and the copy texture, deletes the framebuffer and the depth buffer.
    virtual ~CCRenderTexture();

    // `w` x `h` points; no depth or stencil buffer unless a renderbuffer format is given
    // (GL_DEPTH24_STENCIL8_OES gives both). Autoreleased, or null when initialisation fails.
    static CCRenderTexture *create(int w, int h);
    static CCRenderTexture *create(int w, int h, CCTexture2DPixelFormat format);
    static CCRenderTexture *create(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat);

    // False (logged, nothing left behind) for a size of no pixels, a texture that cannot be made, or a
    // framebuffer GL cannot draw into with this format and depth/stencil format.
    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat);

    // Draws the sprite only; the other children are drawn into the texture by automatic drawing.
    virtual void draw();
    virtual void visit();

    CCSprite *getSprite() { return m_pSprite; }
    // Retains the new sprite; the children stay as they are, and drawing still goes into the texture.
    void setSprite(CCSprite *sprite);

    // Drawing from begin() to end() goes into the texture, with the director's projection scaled so
    // that the texture's size in points fills it. Pairs nest, on one render texture or several: each
    // end() puts back the framebuffer, viewport and matrices found by its begin(). An end() without a
    // begin() is refused (logged).
    void begin();
    void end();
    // begin() and a clear of the colour buffer (and of the depth and stencil buffers, in the longer
    // forms); the GL clear values are left as they were.
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);
    // beginWithClear(r, g, b, a) and end().
    void clear(float r, float g, float b, float a);
    // Clears the depth buffer between a begin() and an end() of its own.
    void clearDepth(float depthValue);
    // Clears the stencil of the bound framebuffer: call it between begin() and end().
    void clearStencil(int stencilValue);

    // The texture's picture as an image the caller releases, the top row first when `flipImage` is set
    // (the framebuffer's first row is the bottom one). Null when there is nothing to read or memory runs
    // out.
    CCImage *newCCImage(bool flipImage = true);
    // PNG with alpha when the path contains ".png", otherwise JPEG; replaced atomically. False when the
    // image cannot be made or written.
    bool saveToFile(const char *szFilePath);
    // Into the writable directory under `name`, without alpha. The name's extension decides the encoding;
    // `format` takes no part.
    bool saveToFile(const char *name, tCCImageFormat format);

    // Automatic drawing: each draw() clears with these settings (when the flags are not 0) and draws the
    // children other than the sprite into the texture. Off after creation.
    bool isAutoDraw() const { return m_bAutoDraw; }
    void setAutoDraw(bool autoDraw) { m_bAutoDraw = autoDraw; }
    GLbitfield getClearFlags() const { return m_uClearFlags; }
    void setClearFlags(GLbitfield clearFlags) { m_uClearFlags = clearFlags; }
    const ccColor4F &getClearColor() const { return m_sClearColor; }
    void setClearColor(const ccColor4F &clearColor) { m_sClearColor = clearColor; }
    float getClearDepth() const { return m_fClearDepth; }
    void setClearDepth(float clearDepth) { m_fClearDepth = clearDepth; }
    int getClearStencil() const { return m_nClearStencil; }
    void setClearStencil(int clearStencil) { m_nClearStencil = clearStencil; }

protected:
    // What a begin() found, for its end().
    struct SavedTarget
    {
        GLint fbo;
        GLint viewport[4];
    };

    // Sets the clear values of the bits in `flags`, clears, and puts the old values back.
    void clearBuffers(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);
    // Deletes the GL objects and the textures made so far by a failed initialisation.
    void releaseGLObjects();

    CCSprite *m_pSprite; // retained
    GLuint m_uFBO;
    GLuint m_uDepthRenderBufffer;
    GLint m_nOldFBO;
    CCTexture2D *m_pTexture;     // held by the sprite
    CCTexture2D *m_pTextureCopy; // retained; only with the "GL_QCOM" extension
    CCTexture2DPixelFormat m_ePixelFormat;
    GLbitfield m_uClearFlags;
    ccColor4F m_sClearColor;
    float m_fClearDepth;
    int m_nClearStencil;
    bool m_bAutoDraw;
    std::vector<SavedTarget> m_savedTargets;
};

} // namespace tern2d
