/*
 * Lets nodes and GL calls draw into a texture, shows that texture through a child sprite and reads
 * its pixels back into images. Initialisation wraps the texture in a framebuffer, with a depth or
 * stencil buffer on request. begin() saves the current framebuffer, viewport and matrices and
 * redirects drawing; end() restores them, so the two must be paired, and pairs may nest. The
 * clearing overloads, automatic drawing of children and newCCImage build on that pair, and both
 * saveToFile variants go through newCCImage.
 */
#include "misc_nodes/CCRenderTexture.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <new>
#include <string>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "support/ccUtils.h"

namespace tern2d {

namespace {

// Adreno drivers keep stale tiles unless the framebuffer's colour buffer is swapped before drawing.
const char *kCopyTextureExtension = "GL_QCOM";

// Returns a texture whose single reference belongs to the caller, or null. The caller keeps
// ownership of the pixel data.
CCTexture2D *newBlankTexture(const void *zeros, CCTexture2DPixelFormat format, unsigned int pw, unsigned int ph,
                             const CCSize &contentSizeInPixels)
{
    CCTexture2D *texture = new CCTexture2D();
    if (!texture->initWithData(zeros, format, pw, ph, contentSizeInPixels)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

} // namespace

CCRenderTexture::CCRenderTexture()
    : m_pSprite(nullptr)
    , m_uFBO(0)
    , m_uDepthRenderBufffer(0)
    , m_nOldFBO(0)
    , m_pTexture(nullptr)
    , m_pTextureCopy(nullptr)
    , m_ePixelFormat(kCCTexture2DPixelFormat_RGBA8888)
    , m_uClearFlags(0)
    , m_sClearColor(ccc4f(0, 0, 0, 0))
    , m_fClearDepth(0.0f)
    , m_nClearStencil(0)
    , m_bAutoDraw(false)
{
}

CCRenderTexture::~CCRenderTexture()
{
    CC_SAFE_RELEASE(m_pSprite);
    releaseGLObjects();
}

// Shared by the destructor and a failed initialisation. Names are zeroed after deletion, so a
// second call does nothing, and begin() refuses to run once m_uFBO is 0.
void CCRenderTexture::releaseGLObjects()
{
    CC_SAFE_RELEASE_NULL(m_pTextureCopy);
    if (m_uFBO) {
        glDeleteFramebuffers(1, &m_uFBO);
        m_uFBO = 0;
    }
    if (m_uDepthRenderBufffer) {
        glDeleteRenderbuffers(1, &m_uDepthRenderBufffer);
        m_uDepthRenderBufffer = 0;
    }
}

CCRenderTexture *CCRenderTexture::create(int w, int h)
{
    // A depth/stencil format of 0 means that no such buffer is created.
    return create(w, h, kCCTexture2DPixelFormat_RGBA8888, 0);
}

CCRenderTexture *CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat format)
{
    return create(w, h, format, 0);
}

CCRenderTexture *CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat)
{
    CCRenderTexture *texture = new CCRenderTexture();
    if (texture->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        texture->autorelease();
        return texture;
    }
    // Nobody else holds a reference yet, so a direct delete is enough; the destructor copes with a
    // half-initialised object because unused names and pointers are still zero.
    delete texture;
    return nullptr;
}

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat)
{
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float widthInPixels = w * scale, heightInPixels = h * scale;
    // Written as a negated condition so that a NaN size is refused too. The bounds also keep the
    // float to integer conversions below in range.
    if (!(widthInPixels >= 1.0f && heightInPixels >= 1.0f && widthInPixels <= 65535.0f &&
          heightInPixels <= 65535.0f)) {
        CCLog("CCRenderTexture: a size of %d x %d points is refused", w, h);
        return false;
    }
    const unsigned int W = static_cast<unsigned int>(widthInPixels);
    const unsigned int H = static_cast<unsigned int>(heightInPixels);

    // The framebuffer in use need not be number 0, since some platforms draw the screen through
    // one of their own, so the current binding is looked up and put back later.
    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    m_nOldFBO = oldFBO;

    unsigned int PW = W, PH = H;
    // Without support for other sizes the storage is padded to powers of two while the content
    // size stays exact: 200 x 100 pixels are stored as 256 x 128.
    if (!CCConfiguration::sharedConfiguration()->supportsNPOT()) {
        PW = ccNextPOT(W);
        PH = ccNextPOT(H);
    }

    // Zeroed so that the texture starts out transparent black. Four bytes per pixel also cover the
    // narrower formats, and the cast makes the multiplication run in size_t.
    unsigned char *zeros = new (std::nothrow) unsigned char[static_cast<size_t>(PW) * PH * 4]();
    if (!zeros) {
        CCLog("CCRenderTexture: out of memory for %u x %u pixels", PW, PH);
        return false;
    }

    m_ePixelFormat = format;
    const CCSize contentSize(static_cast<float>(W), static_cast<float>(H));
    CCTexture2D *texture = newBlankTexture(zeros, format, PW, PH, contentSize);
    if (!texture) {
        delete[] zeros;
        CCLog("CCRenderTexture: no texture of %u x %u pixels in format %d", PW, PH, static_cast<int>(format));
        return false;
    }

    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    // If this second texture cannot be created the pointer stays null and begin() skips the swap;
    // initialisation still goes on.
    if (CCConfiguration::sharedConfiguration()->checkForGLExtension(kCopyTextureExtension)) {
        m_pTextureCopy = newBlankTexture(zeros, format, PW, PH, contentSize);
    }
    delete[] zeros;

    glGenFramebuffers(1, &m_uFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);

    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &m_uDepthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthRenderBufffer);
        // Sized like the padded texture rather than the content, because OpenGL ES 2 requires all
        // attachments of a framebuffer to have the same dimensions.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(PW),
                              static_cast<GLsizei>(PH));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthRenderBufffer);
        // The packed format holds depth and stencil in one buffer, which must be attached at both
        // points. Other formats are attached for depth alone.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_uDepthRenderBufffer);
        }
    }

    // A framebuffer GL cannot draw into would swallow everything drawn into it: refuse it here.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Both bindings are restored before the status is examined, so success and failure alike leave
    // the caller's state in place.
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        CCLog("CCRenderTexture: the framebuffer is incomplete (status 0x%x) for format %d with depth/stencil "
              "format 0x%x",
              status, static_cast<int>(format), depthStencilFormat);
        releaseGLObjects();
        // The texture has not reached m_pTexture or a sprite yet, so releaseGLObjects does not
        // cover it and it is released here.
        texture->release();
        // A failed attachment may leave a GL error behind; it belongs to this call, not the next caller.
        while (glGetError() != GL_NO_ERROR) {
        }
        return false;
    }

    texture->setAliasTexParameters();
    m_pTexture = texture;
    setSprite(CCSprite::createWithTexture(texture));
    // Drops the creation reference. From here on the sprite's reference keeps the texture alive;
    // m_pTexture does not hold one of its own.
    texture->release();

    // GL fills the texture from the bottom row up, while sprites expect the top row first, so the
    // sprite is mirrored vertically.
    m_pSprite->setScaleY(-1);
    // Treats the stored colours as already multiplied by alpha: a texel of 0.3 with alpha 0.5 over
    // a background of 0.8 gives 0.3 + 0.8 * 0.5 = 0.7.
    ccBlendFunc blend = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_pSprite->setBlendFunc(blend);

    m_bAutoDraw = false;
    addChild(m_pSprite);
    return true;
}

void CCRenderTexture::setSprite(CCSprite *sprite)
{
    // Retaining first keeps the object alive when the same sprite is set again. The child list is
    // not touched here.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
}

// --- Drawing into the texture ----------------------------------------------------------------------------

void CCRenderTexture::begin()
{
    // Returns before any matrix or saved target is pushed, so a refused call leaves nothing to
    // undo.
    if (!m_uFBO || !m_pTexture) {
        CCLog("CCRenderTexture::begin: the render texture was not initialised");
        return;
    }
    SavedTarget saved = {};
    glGetIntegerv(GL_VIEWPORT, saved.viewport);

    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();

    CCDirector *director = CCDirector::sharedDirector();
    // Comes after the pushes, so that end() can undo the matrices it loads, and before glViewport,
    // so that the texture's viewport is the one that stays.
    director->setProjection(director->getProjection());

    const CCSize texSize = m_pTexture->getContentSizeInPixels();
    const CCSize winSize = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));

    // The projection covers the window; scaled by these ratios it covers the texture instead.
    const float widthRatio = winSize.width / texSize.width;
    const float heightRatio = winSize.height / texSize.height;
    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1, 1);
    kmGLMultMatrix(&orthoMatrix);

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.fbo);
    m_nOldFBO = saved.fbo;
    // Each begin() stacks its own record, which is what allows nesting; m_nOldFBO remembers just
    // the latest binding.
    m_savedTargets.push_back(saved);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);

    if (m_pTextureCopy) {
        // The colour clear hits the copy while the real texture is detached, so the picture
        // survives. A depth buffer stays attached throughout and is cleared for real on this path.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTextureCopy->getName(), 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    }
}

void CCRenderTexture::end()
{
    if (m_savedTargets.empty()) {
        CCLog("CCRenderTexture::end: no begin() to end");
        return;
    }
    // What this pair's begin() found, even when other pairs nested inside it or around it.
    const SavedTarget saved = m_savedTargets.back();
    m_savedTargets.pop_back();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.fbo));
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);

    // Pops the two matrices pushed by begin() and leaves the modelview stack selected, as begin()
    // did after its own pushes.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

// Clears whichever framebuffer is bound. Clear values are global GL state, so those selected by
// the flags are saved and put back; the others are neither read nor changed.
void CCRenderTexture::clearBuffers(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags)
{
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(r, g, b, a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(depthValue);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(stencilValue);
    }

    glClear(flags);

    if (flags & GL_COLOR_BUFFER_BIT) {
        glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glClearDepthf(oldDepth);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glClearStencil(oldStencil);
    }
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a)
{
    // Depth and stencil values are ignored here because their flags are not set.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue)
{
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue)
{
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     GLbitfield flags)
{
    // The clear has to follow begin(), or it would hit the previous target. The target stays open
    // afterwards, and the caller must finish with end().
    begin();
    clearBuffers(r, g, b, a, depthValue, stencilValue, flags);
}

void CCRenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a);
    end();
}

void CCRenderTexture::clearDepth(float depthValue)
{
    begin();
    GLfloat oldDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glClearDepthf(depthValue);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(oldDepth);
    end();
}

void CCRenderTexture::clearStencil(int stencilValue)
{
    // Acts on the framebuffer bound at the time of the call, without opening a begin() and end()
    // pair of its own.
    GLint oldStencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glClearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(oldStencil);
}

// --- Showing the texture ---------------------------------------------------------------------------------

void CCRenderTexture::visit()
{
    if (!m_bVisible) {
        return;
    }
    kmGLPushMatrix();
    CCGridBase *grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        // Held for the whole visit, so that beforeDraw and afterDraw reach the same live grid even
        // if the node's grid is replaced in between.
        grid->retain();
        grid->beforeDraw();
        transformAncestors();
    }
    transform();
    // Of the children, just the sprite is visited here; others are reached through draw(). Since
    // the sprite comes first, what draw() renders into the texture shows on the next visit.
    if (m_pSprite) {
        m_pSprite->visit();
    }
    draw();
    if (grid) {
        grid->afterDraw(this);
        grid->release();
    }
    kmGLPopMatrix();
    m_uOrderOfArrival = 0;
}

void CCRenderTexture::draw()
{
    if (!m_bAutoDraw) {
        return;
    }
    begin();
    // Flags of 0 keep the existing contents, so each frame is drawn on top of the last.
    if (m_uClearFlags) {
        clearBuffers(m_sClearColor.r, m_sClearColor.g, m_sClearColor.b, m_sClearColor.a, m_fClearDepth,
                     m_nClearStencil, m_uClearFlags);
    }
    sortAllChildren();
    if (CCArray *children = getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            CCNode *child = static_cast<CCNode *>(children->objectAtIndex(i));
            // The sprite shows this very texture, and GL leaves the result undefined when a
            // texture is sampled while being drawn into.
            if (child != m_pSprite) {
                child->visit();
            }
        }
    }
    end();
}

// --- Reading back ----------------------------------------------------------------------------------------

CCImage *CCRenderTexture::newCCImage(bool flipImage)
{
    if (!m_pTexture) {
        return nullptr;
    }
    const CCSize size = m_pTexture->getContentSizeInPixels();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // Both buffers are allocated before begin(), so running out of memory can return without a
    // target to restore.
    unsigned char *buffer = new (std::nothrow) unsigned char[rowBytes * h];
    unsigned char *flipped = flipImage ? new (std::nothrow) unsigned char[rowBytes * h] : nullptr;
    if (!buffer || (flipImage && !flipped)) {
        delete[] buffer;
        delete[] flipped;
        CCLog("CCRenderTexture::newCCImage: out of memory for %d x %d pixels", w, h);
        return nullptr;
    }

    begin();
    GLint oldPackAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldPackAlignment);
    // Makes rows follow each other without gaps. With an alignment of 8, a row of 3 pixels, 12
    // bytes, would be padded to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, oldPackAlignment);
    end();

    unsigned char *rows = buffer;
    if (flipImage) {
        for (int i = 0; i < h; ++i) {
            // GL returns the bottom row first. With four rows, output row 0 is copied from row 3
            // and output row 3 from row 0.
            std::memcpy(flipped + i * rowBytes, buffer + (h - 1 - i) * rowBytes, rowBytes);
        }
        rows = flipped;
    }

    // The returned image carries its creation reference, which the caller must release, as both
    // saveToFile variants do.
    CCImage *image = new CCImage();
    const bool ok = image->initWithImageData(rows, static_cast<int>(rowBytes * h), CCImage::kFmtRawData, w, h, 8);
    delete[] buffer;
    delete[] flipped;
    if (!ok) {
        image->release();
        return nullptr;
    }
    return image;
}

bool CCRenderTexture::saveToFile(const char *szFilePath)
{
    if (!szFilePath || !*szFilePath) {
        CCLog("CCRenderTexture::saveToFile: no path given");
        return false;
    }
    CCImage *image = newCCImage(true);
    if (!image) {
        return false;
    }
    // A relative name goes where the named-format variant puts it, the writable directory, rather than
    // wherever the process happens to run.
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    const std::string path = files->isAbsolutePath(szFilePath) ? std::string(szFilePath)
                                                                : files->getWritablePath() + szFilePath;
    const bool saved = image->saveToFile(path.c_str(), false);
    image->release();
    return saved;
}

// The format argument is not read. The name is appended to the writable directory without a check
// for an absolute path.
bool CCRenderTexture::saveToFile(const char *name, tCCImageFormat)
{
    if (!name || !*name) {
        CCLog("CCRenderTexture::saveToFile: no file name given");
        return false;
    }
    CCImage *image = newCCImage(true);
    if (!image) {
        return false;
    }
    const std::string fullPath = CCFileUtils::sharedFileUtils()->getWritablePath() + name;
    const bool saved = image->saveToFile(fullPath.c_str(), true);
    image->release();
    return saved;
}

} // namespace tern2d
