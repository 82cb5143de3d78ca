/*
 * Makes GL textures from raw pixels, images, rendered text and PVR files, then draws them and sets
 * their sampling. Text is rasterised to an image, the image is checked against the GPU's size
 * limit and repacked to a pixel format, and initWithData uploads the result; a PVR file skips this
 * path and hands over a GL texture its reader has made. Two file-level settings, the default
 * format for images with alpha and the premultiplied flag for PVR files, affect only textures made
 * after they change. Mipmaps should be generated before the alias or anti-alias setters are
 * called, because those pick a filter by m_bHasMipmaps.
 */
#include "textures/CCTexture2D.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "include/ccTextTypes.h"
#include "platform/CCCommon.h"
#include "platform/CCGLCalls.h"
#include "platform/CCImage.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTextureETC.h"
#include "textures/CCTexturePVR.h"

namespace tern2d {

namespace {

CCTexture2DPixelFormat s_eDefaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
// Read when a PVR file's texture is taken over.
bool s_bPVRHaveAlphaPremultiplied = false;

// One row per pixel format. A format of 0 marks the compressed ones, which initWithData refuses.
// The order of the rows must follow the enum, since the enum value is the index.
struct FormatInfo
{
    const char *name;
    unsigned int bitsPerPixel;
    // Format and type of an upload from memory; 0 for the compressed formats.
    GLenum format;
    GLenum type;
};

// Indexed by CCTexture2DPixelFormat.
const FormatInfo kFormats[] = {
    {"RGBA8888", 32, GL_RGBA, GL_UNSIGNED_BYTE},
    {"RGB888", 32, GL_RGB, GL_UNSIGNED_BYTE},
    {"RGB565", 16, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {"A8", 8, GL_ALPHA, GL_UNSIGNED_BYTE},
    {"I8", 8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {"AI88", 16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {"RGBA4444", 16, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {"RGB5A1", 16, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {"PVRTC4", 4, 0, 0},
    {"PVRTC2", 2, 0, 0},
};
const unsigned int kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

const FormatInfo *formatInfo(CCTexture2DPixelFormat format)
{
    // The unsigned cast turns a negative value into a very large one, so a single comparison
    // rejects values on both sides of the table.
    const unsigned int index = static_cast<unsigned int>(format);
    return index < kFormatCount ? &kFormats[index] : nullptr;
}

// The largest of 8, 4, 2 and 1 that divides the row size, so tightly packed rows need no padding.
GLint unpackAlignmentForRow(unsigned long long bytesPerRow)
{
    // A row of five RGB888 pixels has 15 bytes and gets 1; a row of four has 12 and gets 4. With
    // GL's default of 4, the 15-byte rows would be read as 16 bytes each, and the picture would
    // shear.
    if (bytesPerRow % 8 == 0)
        return 8;
    if (bytesPerRow % 4 == 0)
        return 4;
    if (bytesPerRow % 2 == 0)
        return 2;
    return 1;
}

// Errors raised before an upload are not the upload's: drop them, so the check after it is its own.
void discardGLErrors()
{
    // glGetError gives back and clears one recorded error per call, so it is called until none is
    // left.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void put16(unsigned char *out, size_t index, uint16_t value)
{
    // `index` counts texels, not bytes. The value is copied in the machine's own byte order, which
    // is how GL reads the packed 16-bit types, and memcpy avoids writing a uint16_t through a byte
    // pointer.
    std::memcpy(out + index * 2, &value, sizeof(value));
}

// Repacks `count` source pixels (R, G, B, A bytes when `hasAlpha`, else R, G, B) into `format`.
// Leaves `out` empty when the source is uploaded as it stands. Throws std::bad_alloc.
void repackPixels(const unsigned char *source, size_t count, bool hasAlpha, CCTexture2DPixelFormat format,
                  std::vector<unsigned char> &out)
{
    // Source pixels are taken as tightly packed, with no padding between rows. The one caller
    // picks RGB888 or RGB565 for images without alpha, so among the early exits below it reaches
    // only RGB888's.
    const size_t stride = hasAlpha ? 4 : 3;
    switch (format) {
    case kCCTexture2DPixelFormat_RGB565:
        out.resize(count * 2);
        for (size_t i = 0; i < count; ++i) {
            const unsigned char *p = source + i * stride;
            // Keeps the top 5, 6 and 5 bits. Red 255, green 128, blue 0 become 31, 32 and 0,
            // packed as 0xFC00. The low bits are cut off, not rounded or dithered.
            put16(out.data(), i, static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3)));
        }
        break;
    case kCCTexture2DPixelFormat_RGBA4444:
        if (!hasAlpha)
            break;
        out.resize(count * 2);
        for (size_t i = 0; i < count; ++i) {
            const unsigned char *p = source + i * 4;
            // Keeps the top four bits of each channel: 255, 128, 0 with alpha 255 packs to 0xF80F.
            put16(out.data(), i,
                  static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4)));
        }
        break;
    case kCCTexture2DPixelFormat_RGB5A1:
        if (!hasAlpha)
            break;
        out.resize(count * 2);
        for (size_t i = 0; i < count; ++i) {
            const unsigned char *p = source + i * 4;
            // Alpha shrinks to one bit: 127 and below become transparent, 128 and above opaque.
            // 255, 128, 0 with alpha 255 packs to 0xFC01.
            put16(out.data(), i,
                  static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | (p[3] >> 7)));
        }
        break;
    case kCCTexture2DPixelFormat_A8:
        if (!hasAlpha)
            break;
        // Only the fourth byte of each pixel, the alpha, is kept; the colours are lost.
        out.resize(count);
        for (size_t i = 0; i < count; ++i)
            out[i] = source[i * 4 + 3];
        break;
    case kCCTexture2DPixelFormat_RGB888:
        if (!hasAlpha)
            break; // already three bytes a pixel
        // Drops each fourth byte. The alpha is discarded, not blended into the colours.
        out.resize(count * 3);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(&out[i * 3], source + i * 4, 3);
        break;
    // Uploading the four-byte pixels unchanged as one- or two-byte texels would smear every pixel over
    // several texels. Decoded grey pictures have R = G = B, so R serves as the intensity.
    case kCCTexture2DPixelFormat_I8:
        if (!hasAlpha)
            break;
        out.resize(count);
        for (size_t i = 0; i < count; ++i)
            out[i] = source[i * 4];
        break;
    case kCCTexture2DPixelFormat_AI88:
        if (!hasAlpha)
            break;
        out.resize(count * 2);
        for (size_t i = 0; i < count; ++i) {
            out[i * 2] = source[i * 4];
            out[i * 2 + 1] = source[i * 4 + 3];
        }
        break;
    default:
        break; // RGBA8888 as it stands; the compressed formats are refused by the upload
    }
}

} // namespace

CCTexture2D::CCTexture2D()
    : m_ePixelFormat(kCCTexture2DPixelFormat_Default)
    , m_uPixelsWide(0)
    , m_uPixelsHigh(0)
    , m_uName(0)
    , m_fMaxS(0.0f)
    , m_fMaxT(0.0f)
    , m_tContentSize()
    , m_bHasPremultipliedAlpha(false)
    , m_bHasMipmaps(false)
    , m_pShaderProgram(nullptr)
{
}

CCTexture2D::~CCTexture2D()
{
    // GL must still be usable when the last reference goes, because the texture is deleted here.
    if (m_uName)
        ccGLDeleteTexture(m_uName);
    CC_SAFE_RELEASE(m_pShaderProgram);
}

void *CCTexture2D::keepData(void *data, unsigned int length)
{
    (void)length;
    return data;
}

void CCTexture2D::releaseData(void *data)
{
    // The block must come from malloc or one of its relatives, not from new.
    std::free(data);
}

CCSize CCTexture2D::getContentSize()
{
    // Turns the stored pixel size into points: 200 pixels at a scale factor of 2 give 100 points.
    // The size in pixels itself stays in m_tContentSize.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    return CCSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

void CCTexture2D::setShaderProgram(CCGLProgram *program)
{
    // Retained before the old one is released, so setting the program already held cannot destroy
    // it halfway through.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = program;
}

// --- Upload ------------------------------------------------------------------------------------------------

bool CCTexture2D::initWithData(const void *data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize &contentSize)
{
    const FormatInfo *info = formatInfo(pixelFormat);
    if (!info || info->format == 0) {
        // Compressed textures only come from their files' readers; this GL has no PVRTC.
        CCLog("CCTexture2D: pixel format %s cannot be uploaded from memory", info ? info->name : "(unknown)");
        return false;
    }
    // GL takes sizes as signed integers, so anything above INT_MAX would turn negative in the
    // casts below.
    if (pixelsWide == 0 || pixelsHigh == 0 || pixelsWide > INT_MAX || pixelsHigh > INT_MAX) {
        CCLog("CCTexture2D: cannot make a texture of %u x %u pixels", pixelsWide, pixelsHigh);
        return false;
    }

    // RGB888 rows are packed at 24 bits a pixel, whatever the table counts.
    const unsigned int bitsPerPixel = pixelFormat == kCCTexture2DPixelFormat_RGB888 ? 24 : info->bitsPerPixel;
    // Computed in 64 bits, as a wide row's bit count can exceed 32. For five RGB888 pixels, the
    // table's 32 bits would give 20 bytes and an alignment of 4, while the real rows have 15 bytes
    // and need 1.
    const unsigned long long bytesPerRow = static_cast<unsigned long long>(pixelsWide) * bitsPerPixel / 8;
    // The alignment is state of the GL context, not of the texture, and stays set after this call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(bytesPerRow));

    discardGLErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    ccGLBindTexture2D(name);
    gl::activeTexture(GL_TEXTURE0);

    // GL's default minifying filter expects mipmaps, and a texture with a single level would count
    // as incomplete under it. Linear filtering needs no other level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The internal format equals the upload format, as OpenGL ES 2 demands. Null data is allowed
    // by GL: it reserves storage whose contents are undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->format), static_cast<GLsizei>(pixelsWide),
                 static_cast<GLsizei>(pixelsHigh), 0, info->format, info->type, data);

    const GLenum error = glGetError();
    if (name == 0 || error != GL_NO_ERROR) {
        // An empty texture reported as made would draw nothing and hide the cause.
        CCLog("CCTexture2D: GL refused a %u x %u %s texture (error 0x%04X)", pixelsWide, pixelsHigh, info->name,
              error);
        if (name)
            ccGLDeleteTexture(name);
        return false;
    }

    // A texture initialised again lets go of its earlier GL texture only once the new one exists.
    if (m_uName)
        ccGLDeleteTexture(m_uName);
    m_uName = name;
    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = pixelFormat;
    // The share of the texture that the content covers: content 48 pixels wide in a texture of 64
    // gives 0.75. Drawing uses it to leave the unused margin out.
    m_fMaxS = contentSize.width / static_cast<float>(pixelsWide);
    m_fMaxT = contentSize.height / static_cast<float>(pixelsHigh);
    // Raw data says nothing about its alpha, and only the base level has been uploaded. Callers
    // that know better set the flag after this method returns.
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;

    // Replaces any program set before, so a custom one has to be set after initialisation.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    return true;
}

bool CCTexture2D::initWithImage(CCImage *image)
{
    if (!image || !image->getData() || image->getWidth() == 0 || image->getHeight() == 0) {
        CCLog("CCTexture2D: cannot make a texture from %s", image ? "an empty image" : "a null image");
        return false;
    }

    CCConfiguration *configuration = CCConfiguration::sharedConfiguration();
    int maxTextureSize = configuration->getMaxTextureSize();
    if (maxTextureSize <= 0) {
        // The GPU was not asked yet (no GL view was set): ask it now, since a limit of 0 would refuse
        // every image.
        configuration->gatherGPUInfo();
        maxTextureSize = configuration->getMaxTextureSize();
    }
    const unsigned int width = image->getWidth();
    const unsigned int height = image->getHeight();
    // The limit is tested for zero or less before the casts, since a negative limit would become a
    // huge unsigned one and let every size pass.
    if (maxTextureSize <= 0 || width > static_cast<unsigned int>(maxTextureSize) ||
        height > static_cast<unsigned int>(maxTextureSize)) {
        CCLog("CCTexture2D: image (%u x %u) is bigger than the supported %d x %d", width, height, maxTextureSize,
              maxTextureSize);
        return false;
    }
    return initPremultipliedATextureWithImage(image, width, height);
}

bool CCTexture2D::initPremultipliedATextureWithImage(CCImage *image, unsigned int width, unsigned int height)
{
    // Guards the reads in the repacking step, which goes through width * height pixels in
    // sequence. The products are taken in 64 bits so that large sizes cannot wrap round and pass.
    if (!image || !image->getData() || width == 0 || height == 0 ||
        static_cast<unsigned long long>(width) * height >
            static_cast<unsigned long long>(image->getWidth()) * image->getHeight()) {
        CCLog("CCTexture2D: the image does not hold %u x %u pixels", width, height);
        return false;
    }

    const bool hasAlpha = image->hasAlpha();
    CCTexture2DPixelFormat format;
    // Images with alpha take the application-wide default format. The others follow their depth: 8
    // or more bits per component give RGB888, fewer give RGB565.
    if (hasAlpha)
        format = s_eDefaultAlphaPixelFormat;
    else
        format = image->getBitsPerComponent() >= 8 ? kCCTexture2DPixelFormat_RGB888 : kCCTexture2DPixelFormat_RGB565;

    std::vector<unsigned char> repacked;
    // Callers are told of failure by a false result, so running out of memory is turned into one
    // here and does not escape as an exception.
    try {
        repackPixels(image->getData(), static_cast<size_t>(width) * height, hasAlpha, format, repacked);
    } catch (const std::bad_alloc &) {
        CCLog("CCTexture2D: out of memory repacking a %u x %u image", width, height);
        return false;
    }
    // Width and height are not zero here, so an empty buffer can only mean that no repacking was
    // needed and the image's own bytes go up.
    const void *pixels = repacked.empty() ? static_cast<const void *>(image->getData()) : repacked.data();
    if (!initWithData(pixels, format, width, height, CCSize(static_cast<float>(width), static_cast<float>(height))))
        return false;

    // Has to follow initWithData, which resets the flag. The pixels are not multiplied here; the
    // image's own statement is recorded.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

bool CCTexture2D::initWithString(const char *text, _ccFontDefinition *textDefinition)
{
    if (!text || !textDefinition)
        return false;
    // Rows go by vertical alignment (0 top, 1 centre, 2 bottom), columns by horizontal. Vertical 2
    // with centred text gives kAlignBottom.
    static const CCImage::ETextAlign kAlignments[3][3] = {
        {CCImage::kAlignTopLeft, CCImage::kAlignTop, CCImage::kAlignTopRight},
        {CCImage::kAlignLeft, CCImage::kAlignCenter, CCImage::kAlignRight},
        {CCImage::kAlignBottomLeft, CCImage::kAlignBottom, CCImage::kAlignBottomRight},
    };
    const int vertical = textDefinition->m_vertAlignment;
    // Checked because it indexes the table directly. The horizontal value needs no check: whatever
    // is neither left nor centre takes the right-hand column.
    if (vertical < 0 || vertical > 2)
        return false;
    const int horizontal = textDefinition->m_alignment;
    const int column = horizontal == kCCTextAlignmentLeft ? 0 : horizontal == kCCTextAlignmentCenter ? 1 : 2;

    // Truncated to whole pixels; sizes no image can have stay too large, so the rasteriser refuses them.
    auto pixels = [](float value) {
        // Written as a negation so that NaN, for which every comparison is false, also gives 0.
        if (!(value > 0.0f))
            return 0;
        // The cap comes before the cast, because converting a float too large for int is
        // undefined. 12.9 gives 12.
        return value >= static_cast<float>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(value);
    };
    const ccFontShadow &shadow = textDefinition->m_shadow;
    const ccFontStroke &stroke = textDefinition->m_stroke;
    const ccColor3B &fill = textDefinition->m_fontFillColor;

    CCImage *image = new (std::nothrow) CCImage();
    if (!image)
        return false;
    // A disabled shadow or stroke is passed as zeros, so leftover values in the definition have no
    // effect. Colour bytes are scaled from 0..255 to 0..1.
    bool ok = image->initWithStringShadowStroke(
        text, pixels(textDefinition->m_dimensions.width), pixels(textDefinition->m_dimensions.height),
        kAlignments[vertical][column], textDefinition->m_fontName.c_str(), textDefinition->m_fontSize,
        fill.r / 255.0f, fill.g / 255.0f, fill.b / 255.0f, shadow.m_shadowEnabled,
        shadow.m_shadowEnabled ? shadow.m_shadowOffset.width : 0.0f,
        shadow.m_shadowEnabled ? shadow.m_shadowOffset.height : 0.0f,
        shadow.m_shadowEnabled ? shadow.m_shadowOpacity : 0.0f, shadow.m_shadowEnabled ? shadow.m_shadowBlur : 0.0f,
        stroke.m_strokeEnabled, stroke.m_strokeEnabled ? stroke.m_strokeColor.r / 255.0f : 0.0f,
        stroke.m_strokeEnabled ? stroke.m_strokeColor.g / 255.0f : 0.0f,
        stroke.m_strokeEnabled ? stroke.m_strokeColor.b / 255.0f : 0.0f,
        stroke.m_strokeEnabled ? stroke.m_strokeSize : 0.0f);
    if (ok)
        ok = initWithImage(image);
    // Reached on success and on failure alike. The upload has copied the pixels into GL, so the
    // texture does not need the image any more.
    image->release();
    return ok;
}

// --- PVR and ETC files -------------------------------------------------------------------------------------

bool CCTexture2D::initWithPVRFile(const char *path)
{
    CCTexturePVR *pvr = new CCTexturePVR();
    if (!pvr->initWithContentsOfFile(path))
        return false; // the reader has released itself
    if (pvr->getName() == 0) {
        // A file without level data uploads nothing; an empty texture would pass for a loaded one.
        CCLog("CCTexture2D: \"%s\" holds no texture data", path);
        pvr->release();
        return false;
    }

    // Has to come before the reader is released: from here on this object owns the GL texture and
    // deletes it. The earlier texture goes only after the file has loaded, so a failed load keeps
    // it.
    pvr->setRetainName(true);
    if (m_uName)
        ccGLDeleteTexture(m_uName);
    m_uName = pvr->getName();
    // The content is taken to fill the whole PVR texture, so both maxima are 1 and the content
    // size equals the pixel size.
    m_fMaxS = 1.0f;
    m_fMaxT = 1.0f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    // Taken from the setting made through PVRImagesHavePremultipliedAlpha, not from the file, so
    // that setting must be right before the load.
    m_bHasPremultipliedAlpha = s_bPVRHaveAlphaPremultiplied;
    m_ePixelFormat = pvr->getFormat();
    m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
    // Without a program drawAtPoint and drawInRect would draw nothing.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    pvr->release();
    return true;
}

bool CCTexture2D::initWithETCFile(const char *path)
{
    // The reader refuses every file on this platform (it has no decoder); nothing to take over.
    CCTextureETC *etc = new CCTextureETC();
    etc->initWithFile(path);
    etc->release();
    return false;
}

// --- Drawing -----------------------------------------------------------------------------------------------

void CCTexture2D::drawAtPoint(const CCPoint &point)
{
    // Gives the content size in pixels, without the content scale factor: 64 pixels with m_fMaxS
    // at 0.75 draw 48 units wide. The point is the quad's corner with the smallest x and y.
    const GLfloat width = static_cast<GLfloat>(m_uPixelsWide) * m_fMaxS;
    const GLfloat height = static_cast<GLfloat>(m_uPixelsHigh) * m_fMaxT;
    const GLfloat vertices[8] = {point.x,         point.y,          point.x + width, point.y,
                                 point.x,         point.y + height, point.x + width, point.y + height};
    drawQuad(vertices);
}

void CCTexture2D::drawInRect(const CCRect &rect)
{
    const GLfloat left = rect.origin.x;
    const GLfloat bottom = rect.origin.y;
    const GLfloat right = rect.origin.x + rect.size.width;
    const GLfloat top = rect.origin.y + rect.size.height;
    // Corner order is left-bottom, right-bottom, left-top, right-top, matching the texture
    // coordinates in drawQuad. The picture is stretched to the rectangle, whatever its own
    // proportions.
    const GLfloat vertices[8] = {left, bottom, right, bottom, left, top, right, top};
    drawQuad(vertices);
}

void CCTexture2D::drawQuad(const GLfloat vertices[8])
{
    if (!m_uName || !m_pShaderProgram) {
        CCLog("CCTexture2D: nothing to draw with: %s", m_uName ? "no shader program" : "the texture is empty");
        return;
    }
    // Triangle strip: the first row of the pixels is the top of the picture.
    const GLfloat coordinates[8] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLBindTexture2D(m_uName);

    // The arrays live in client memory: a buffer left bound by other drawing would turn the pointers
    // into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // GL reads both arrays during glDrawArrays, so it is enough that these local arrays live until
    // that call returns.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// --- Parameters and mipmaps --------------------------------------------------------------------------------

bool CCTexture2D::bindForChange(const char *caller)
{
    // Shared first step of the methods that change the bound texture: without it their GL calls
    // would alter whichever texture was bound last. A false result means nothing was bound and the
    // caller must stop.
    if (!m_uName) {
        CCLog("CCTexture2D::%s: the texture is empty", caller);
        return false;
    }
    // The state cache records bindings per unit but not the active unit, which a draw with several
    // textures may have left elsewhere.
    ccGLBindTexture2D(m_uName);
    gl::activeTexture(GL_TEXTURE0);
    return true;
}

void CCTexture2D::generateMipmap()
{
    if (!bindForChange("generateMipmap"))
        return;
    // An older error left standing would be taken for a mipmap failure below.
    discardGLErrors();
    glGenerateMipmap(GL_TEXTURE_2D);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        CCLog("CCTexture2D::generateMipmap: GL cannot build mipmaps for a %u x %u texture (error 0x%04X)",
              m_uPixelsWide, m_uPixelsHigh, error);
        return;
    }
    // Set only on success, since the filter setters trust it. The current filter is left alone, so
    // the new levels are not sampled until a mipmap filter is chosen.
    m_bHasMipmaps = true;
}

void CCTexture2D::setTexParameters(ccTexParams *texParams)
{
    if (!texParams) {
        CCLog("CCTexture2D::setTexParameters: no parameters given");
        return;
    }
    if (!bindForChange("setTexParameters"))
        return;
    // The values go to GL unchecked. A mipmap filter on a texture without mipmaps makes it
    // incomplete, so the caller has to match the filter to the texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams->wrapT));
}

void CCTexture2D::setAntiAliasTexParameters()
{
    if (!bindForChange("setAntiAliasTexParameters"))
        return;
    // Smooth sampling. The mipmap variant is used only when the levels exist; the magnifying
    // filter has no such variants, as enlarging reads the base level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CCTexture2D::setAliasTexParameters()
{
    if (!bindForChange("setAliasTexParameters"))
        return;
    // Nearest-texel sampling for hard pixel edges, with the same choice by m_bHasMipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// --- Formats -----------------------------------------------------------------------------------------------

unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format)
{
    const FormatInfo *info = formatInfo(format);
    // UINT_MAX marks an unknown format, so test for it before calculating with the result. RGB888
    // answers 32 although initWithData reads its rows at 24 bits a pixel, so this is no measure
    // for an upload buffer.
    return info ? info->bitsPerPixel : UINT_MAX;
}

unsigned int CCTexture2D::bitsPerPixelForFormat()
{
    return bitsPerPixelForFormat(m_ePixelFormat);
}

const char *CCTexture2D::stringForFormat()
{
    const FormatInfo *info = formatInfo(m_ePixelFormat);
    // Null for a format outside the table; check it before printing.
    return info ? info->name : nullptr;
}

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format)
{
    // Refusing unknown values keeps the stored default a valid index into kFormats, which the log
    // message relies on.
    if (!formatInfo(format)) {
        CCLog("CCTexture2D: unknown pixel format %d, keeping %s", static_cast<int>(format),
              kFormats[s_eDefaultAlphaPixelFormat].name);
        return;
    }
    s_eDefaultAlphaPixelFormat = format;
}

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat()
{
    return s_eDefaultAlphaPixelFormat;
}

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    // Textures already loaded keep the flag they were given; only later PVR loads read the new
    // value.
    s_bPVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

} // namespace tern2d
